// Screen-sized copies and fills split across a few threads: one core alone cannot fault in and
// fill a screenful of fresh memory as fast as the memory allows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>

namespace win::internal {

// Calls work(begin, end) for consecutive parts of [0, count), each at least `smallest` long,
// on up to four threads (the calling thread takes the first part); returns when all are done.
template <class Work>
void InBands(size_t count, size_t smallest, const Work& work) {
  constexpr size_t kMaxBands = 4;
  static const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  size_t bands = std::min({kMaxBands, cores, count / std::max<size_t>(smallest, 1)});
  if (bands <= 1) {
    if (count) work(size_t{0}, count);
    return;
  }
  std::thread helpers[kMaxBands - 1];
  for (size_t b = 1; b < bands; ++b) {
    size_t begin = count * b / bands, end = count * (b + 1) / bands;
    try {
      helpers[b - 1] = std::thread([&work, begin, end] { work(begin, end); });
    } catch (...) {
      work(begin, end);  // no thread to be had: the caller does this part itself
    }
  }
  work(size_t{0}, count / bands);
  for (size_t b = 0; b < bands - 1; ++b)
    if (helpers[b].joinable()) helpers[b].join();
}

}  // namespace win::internal
