// Letting go of a connection or a screenful of shared memory takes a while, and nothing need
// wait for it: it runs on a thread of its own. But Xlib frees its locks as the process ends,
// and a thread still closing a connection then would crash the saver on its way out, so the
// video's close waits for these threads (not for ever: a server that no longer answers must
// not keep the program from ending).
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/backend/sdl/internal.h"

namespace win::sdl {
namespace {

constexpr auto kPatience = std::chrono::seconds(2);

std::mutex guard;
std::condition_variable finished;
int running = 0;

void Done() {
  std::lock_guard<std::mutex> lock(guard);
  if (--running == 0) finished.notify_all();
}

}  // namespace

void InBackground(std::function<void()> work) {
  auto job = std::make_shared<std::function<void()>>(std::move(work));
  {
    std::lock_guard<std::mutex> lock(guard);
    ++running;
  }
  try {
    std::thread([job] {
      (*job)();
      Done();
    }).detach();
  } catch (...) {
    (*job)();
    Done();
  }
}

void AwaitBackground() {
  std::unique_lock<std::mutex> lock(guard);
  finished.wait_for(lock, kPatience, [] { return running == 0; });
}

}  // namespace win::sdl
