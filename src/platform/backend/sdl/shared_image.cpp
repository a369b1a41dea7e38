// The saver window shown from an X shared-memory image of its own, on a connection of its own.
// SDL's framebuffer waits for the server at every present (a round trip to the server and back
// for each frame); here a frame is a few requests that are sent and not waited for. Before the
// image is written again the server must have taken the last frame out of it: it has, nearly
// always, by the time the next frame is drawn, and its completion event is read then.
//
// The image starts as the capture's segment, which the server has mapped already. Where the
// server has no shared memory, or the window's pixels are not 32-bit 0x00RRGGBB, SDL's
// framebuffer is used as before.
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/backend/sdl/internal.h"
#include "platform/internal/bands.h"

namespace win::sdl {
namespace {

// How long a frame may wait for the server to take the one before (a server that stalls must
// not stall the saver with it; the frame is then sent all the same).
constexpr int kTakenPatienceMs = 100;

// --- module state ---
struct Shared {
  backend::SurfaceId surface = 0;
  bool refused = false;  // the window cannot be shown this way: SDL's framebuffer shows it
  Display* d = nullptr;
  XImage* image = nullptr;
  std::shared_ptr<void> segment;  // the XShmSegmentInfo the image points to
  int windowWidth = 0, windowHeight = 0;  // the window's size (SDL's figure) at the making
  Window target = 0;
  GC gc = nullptr;
  unsigned long lastSent = 0;  // the request number of the last frame's last request
  bool pending = false;        // a frame was sent whose taking has not been seen
};
Shared shared;

int Width() {
  return shared.image ? shared.image->width : 0;
}
int Height() {
  return shared.image ? shared.image->height : 0;
}

bool Direct(const XImage* img) {
  return img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->green_mask == 0x00FF00 &&
         img->blue_mask == 0x0000FF && img->byte_order == LSBFirst;
}

void Release() {
  if (shared.d && shared.gc) XFreeGC(shared.d, shared.gc);
  Display* d = shared.d;
  char* address = nullptr;
  if (shared.image) {
    address = shared.image->data;
    shared.image->data = nullptr;
    XDestroyImage(shared.image);
  }
  std::shared_ptr<void> segment = std::move(shared.segment);
  const backend::SurfaceId surface = shared.surface;
  const bool refused = shared.refused;
  shared = Shared{};
  shared.surface = surface;
  shared.refused = refused;
  if (!d && !address) return;
  // Closing detaches the segment; unmapping a screenful takes a while on both sides.
  InBackground([d, address, segment] {
    if (d) XCloseDisplay(d);
    if (address) shmdt(address);
  });
}

// A segment of our own, when the capture's cannot serve (another size, or none).
bool MakeImage(Display* d, const XWindowAttributes& a) {
  if (!XShmQueryExtension(d)) return false;
  auto info = std::make_shared<XShmSegmentInfo>();
  XImage* img = XShmCreateImage(d, a.visual, a.depth, ZPixmap, nullptr, info.get(), a.width,
                                a.height);
  if (!img) return false;
  bool ok = Direct(img);
  if (ok) {
    info->shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * img->height,
                         IPC_CREAT | 0600);
    ok = info->shmid >= 0;
  }
  if (ok) {
    info->shmaddr = img->data = static_cast<char*>(shmat(info->shmid, nullptr, 0));
    // Gone once both sides have let go.
    shmctl(info->shmid, IPC_RMID, nullptr);
    ok = info->shmaddr != reinterpret_cast<char*>(-1);
    if (!ok) info->shmaddr = img->data = nullptr;
  }
  info->readOnly = True;
  if (ok) ok = WithoutXErrors(d, [&] { return XShmAttach(d, info.get()) != 0; });
  if (!ok) {
    if (info->shmaddr) shmdt(info->shmaddr);
    img->data = nullptr;
    XDestroyImage(img);
    return false;
  }
  shared.image = img;
  shared.segment = info;
  return true;
}

// The image and connection for the window as the server has it now; false when it cannot be
// shown this way.
bool Prepare(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  CaptureSegment capture;
  if (TakeCaptureSegment(width, height, &capture)) {
    shared.d = capture.owner;
    shared.image = capture.image;
    shared.segment = capture.info;
  } else {
    shared.d = XOpenDisplay(DisplayString(wm.info.x11.display));
    if (!shared.d) return false;
  }
  IgnoreXErrorsOf(shared.d);
  XWindowAttributes a;
  bool ok = XGetWindowAttributes(shared.d, wm.info.x11.window, &a) &&
            a.visual->red_mask == 0xFF0000 && a.visual->green_mask == 0x00FF00 &&
            a.visual->blue_mask == 0x0000FF;
  if (ok && shared.image)
    ok = shared.image->depth == a.depth && Direct(shared.image) && a.width == Width() &&
         a.height == Height();
  if (ok && !shared.image) ok = MakeImage(shared.d, a);
  if (!ok) {
    Release();
    return false;
  }
  shared.windowWidth = width, shared.windowHeight = height;
  shared.target = wm.info.x11.window;
  shared.gc = XCreateGC(shared.d, shared.target, 0, nullptr);
  return true;
}

// Whether the window has changed size since its image was made.
bool Outgrown(SDL_Window* window) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  return width != shared.windowWidth || height != shared.windowHeight;
}

// The server has taken the last frame out of the image (or failed to: the window is gone);
// waits a while for it.
void AwaitTaken() {
  if (!shared.pending) return;
  Display* d = shared.d;
  // Reading an event or an error tells how far the server has gone.
  auto taken = [&] {
    while (XEventsQueued(d, QueuedAlready) > 0) {
      XEvent e;
      XNextEvent(d, &e);
    }
    return static_cast<long>(LastKnownRequestProcessed(d) - shared.lastSent) >= 0;
  };
  XEventsQueued(d, QueuedAfterReading);
  if (!taken()) {
    // The monotonic clock itself: the tick count may stand still while the saver starts.
    const auto start = std::chrono::steady_clock::now();
    while (!taken()) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      const int left = kTakenPatienceMs - static_cast<int>(waited.count());
      if (left <= 0) break;
      pollfd fd{ConnectionNumber(d), POLLIN, 0};
      poll(&fd, 1, left);
      XEventsQueued(d, QueuedAfterReading);
    }
  }
  shared.pending = false;
}

void CopyIn(const uint32_t* pixels, int stride, const SDL_Rect& r) {
  XImage* img = shared.image;
  // A screenful (the first frame) is shared out among a few threads; a tile's rows are not.
  internal::InBands(
      static_cast<size_t>(r.h), std::max(1, (1 << 18) / r.w), [&](size_t first, size_t last) {
        for (size_t y = first; y < last; ++y)
          std::memcpy(img->data + (r.y + y) * img->bytes_per_line + r.x * 4,
                      pixels + (r.y + y) * stride + r.x, static_cast<size_t>(r.w) * 4);
      });
}

void Fill(uint8_t byte) {
  for (int y = 0; y < Height(); ++y)
    std::memset(shared.image->data + static_cast<size_t>(y) * shared.image->bytes_per_line, byte,
                static_cast<size_t>(Width()) * 4);
}

void Send(const SDL_Rect* rects, int count) {
  for (int k = 0; k < count; ++k)
    XShmPutImage(shared.d, shared.target, shared.gc, shared.image, rects[k].x, rects[k].y,
                 rects[k].x, rects[k].y, rects[k].w, rects[k].h, k == count - 1);
  shared.lastSent = NextRequest(shared.d) - 1;
  shared.pending = true;
  XFlush(shared.d);
}

bool Ready(backend::SurfaceId id) {
  return shared.surface == id && shared.image;
}

}  // namespace

bool PresentShared(backend::SurfaceId id, const uint32_t* pixels, int stride, int width,
                   int height, const SDL_Rect* rects, int count) {
  SurfaceState* s = FindSurface(id);
  // Only the saver's window: the windows of configuration mode present seldom.
  if (!s || !(s->flags & backend::SurfaceGrab)) return false;
  if (shared.surface != id) {
    Release();
    shared = Shared{};
    shared.surface = id;
  }
  if (shared.refused) return false;
  const bool fresh = !shared.image || Outgrown(s->window);
  if (fresh) {
    Release();
    if (!Prepare(s->window)) {
      shared.refused = true;
      return false;
    }
  }
  // The layer's pixels that the window shows; what lies beyond them is black.
  const int w = std::min(width, Width()), h = std::min(height, Height());
  std::vector<SDL_Rect> inside;
  inside.reserve(count);
  for (int k = 0; k < count; ++k) {
    const int x1 = std::min(w, rects[k].x + rects[k].w), y1 = std::min(h, rects[k].y + rects[k].h);
    if (x1 > rects[k].x && y1 > rects[k].y)
      inside.push_back(SDL_Rect{rects[k].x, rects[k].y, x1 - rects[k].x, y1 - rects[k].y});
  }
  if (s->visible) AwaitTaken();
  if (fresh) {
    if (w < Width() || h < Height()) Fill(0);
    CopyIn(pixels, stride, SDL_Rect{0, 0, w, h});
  } else {
    for (const SDL_Rect& r : inside) CopyIn(pixels, stride, r);
  }
  if (!s->visible) return true;
  // SDL's requests (the window's mapping among them) must reach the server before the first
  // frame, which goes by the other connection.
  if (!s->presented) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(s->window, &wm) && wm.subsystem == SDL_SYSWM_X11)
      XSync(wm.info.x11.display, False);
  }
  s->presented = true;
  CountFrame();
  if (fresh) {
    // Everything, so that the window shows the image whole from the start.
    const SDL_Rect all{0, 0, Width(), Height()};
    Send(&all, 1);
  } else if (!inside.empty()) {
    Send(inside.data(), static_cast<int>(inside.size()));
  }
  return true;
}

bool SharedLikely() {
  if (!state.x) return false;
  const int screen = DefaultScreen(state.x);
  const Visual* v = DefaultVisual(state.x, screen);
  return v && v->red_mask == 0xFF0000 && v->green_mask == 0x00FF00 && v->blue_mask == 0x0000FF &&
         XShmQueryExtension(state.x);
}

bool ReshowShared(backend::SurfaceId id) {
  if (!Ready(id)) return false;
  AwaitTaken();
  const SDL_Rect all{0, 0, Width(), Height()};
  Send(&all, 1);
  return true;
}

bool BlackenShared(backend::SurfaceId id) {
  SurfaceState* s = FindSurface(id);
  if (!s || shared.surface != id || shared.refused) return false;
  // A window of another size gets an image of its size, black beyond the layer's pixels, at
  // the repaint that follows.
  if (!shared.image || Outgrown(s->window)) {
    Release();
    return true;
  }
  AwaitTaken();
  Fill(0);
  const SDL_Rect all{0, 0, Width(), Height()};
  Send(&all, 1);
  return true;
}

void ForgetShared(backend::SurfaceId id) {
  if (shared.surface != id) return;
  Release();
  shared = Shared{};
}

}  // namespace win::sdl
