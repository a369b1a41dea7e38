// Desktop capture: the root window's image through Xlib on a connection of its own, taken
// before any window of ours is mapped. Shared memory when the server offers it (about ten times
// faster), a plain XGetImage otherwise.
//
// The capture starts on a thread as soon as the backend starts, while SDL sets itself up; the
// layer's request then only waits for it and copies the pixels out. The segment stays attached
// until the first frame has been shown, and that frame goes out through it: the server has
// mapped its pages for the capture already, where a first touch of SDL's framebuffer would cost
// it a page fault every 4 KiB (about 20 ms for a 3840x2160 screenful).
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "platform/backend/sdl/internal.h"
#include "platform/internal/bands.h"
#include "platform/internal/pages.h"

namespace win::sdl {
namespace {

// --- X errors ---
// One handler for the whole run, installed before SDL's own: errors of the connection being
// watched are noted, all others are reported and survived. Swapping handlers around each
// request would race with SDL, which sets its own while the capture runs. Xlib's default would
// end the process: a request that reaches a window just gone (as at the end of a run, when the
// window manager and SDL still talk about it) must not turn the saver's exit status into 1.
std::atomic<Display*> watched{nullptr};
std::atomic<bool> xFailed{false};
std::atomic<Display*> quiet{nullptr};

int NoteError(Display* d, XErrorEvent* e) {
  if (d == watched.load()) {
    xFailed = true;
    return 0;
  }
  if (d == quiet.load()) return 0;
  char text[128] = "";
  XGetErrorText(d, e->error_code, text, sizeof text);
  std::fprintf(stderr, "bildsvep: X error ignored: %s (request %d.%d, resource 0x%lx)\n", text,
               e->request_code, e->minor_code, e->resourceid);
  return 0;
}

void InstallErrorHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  XSetErrorHandler(NoteError);
}

// Runs `call` with X errors of `d` noted instead of ending the process; false when one came.
template <class F>
bool WithoutErrors(Display* d, F call) {
  XSync(d, False);
  xFailed = false;
  watched = d;
  bool ok = call();
  XSync(d, False);
  watched = nullptr;
  return ok && !xFailed;
}

// --- the root window's image ---
struct Shot {
  XImage* image = nullptr;
  // Where the image lies in shared memory (shmaddr set). Apart from the shot, as the image
  // keeps a pointer to it and shots are copied.
  std::shared_ptr<XShmSegmentInfo> info;
  Display* owner = nullptr;  // our connection the segment is still attached on, if any
  int width = 0, height = 0;
};

// Maps the segment's pages on our side, several threads at once, while the server writes into
// it: the copy out afterwards then faults nothing. The touch leaves the server's bytes be.
void MapSegment(char* address, size_t bytes) {
  constexpr size_t kBand = size_t{1} << 20;
  internal::InBands((bytes + kBand - 1) / kBand, 2, [address, bytes](size_t first, size_t last) {
    size_t from = first * kBand, to = std::min(bytes, last * kBand);
    internal::TouchPages(address + from, to - from);
  });
}

void DropImage(XImage* img) {
  img->data = nullptr;
  XDestroyImage(img);
}

// `keep`: the segment stays attached on `d`, which the shot then owns.
bool ShmShot(Display* d, Window root, const XWindowAttributes& a, bool keep, Shot* shot) {
  if (!XShmQueryExtension(d)) return false;
  shot->info = std::make_shared<XShmSegmentInfo>();
  XShmSegmentInfo* info = shot->info.get();
  XImage* img = XShmCreateImage(d, a.visual, a.depth, ZPixmap, nullptr, info, a.width, a.height);
  if (!img) return false;
  size_t bytes = static_cast<size_t>(img->bytes_per_line) * a.height;
  info->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (info->shmid < 0) {
    DropImage(img);
    return false;
  }
  info->shmaddr = img->data = static_cast<char*>(shmat(info->shmid, nullptr, 0));
  // Marked for removal at once: it goes when both sides have let go, even if we crash.
  shmctl(info->shmid, IPC_RMID, nullptr);
  if (info->shmaddr == reinterpret_cast<char*>(-1)) {
    info->shmaddr = nullptr;
    DropImage(img);
    return false;
  }
  info->readOnly = False;
  bool attached = WithoutErrors(d, [&] { return XShmAttach(d, info) != 0; });
  std::thread mapper;
  try {
    mapper = std::thread([address = info->shmaddr, bytes] { MapSegment(address, bytes); });
  } catch (...) {
    // Not mapped ahead: the copy out faults the pages in.
  }
  bool got = attached &&
             WithoutErrors(d, [&] { return XShmGetImage(d, root, img, 0, 0, AllPlanes) != 0; });
  if (mapper.joinable()) mapper.join();
  if (attached && !(got && keep)) {
    XShmDetach(d, info);
    XSync(d, False);
  }
  if (!got) {
    shmdt(info->shmaddr);
    info->shmaddr = nullptr;
    DropImage(img);
    return false;
  }
  shot->image = img;
  if (keep) shot->owner = d;
  return true;
}

// The whole root window; false when it cannot be had.
bool TakeShot(Display* d, bool keep, Shot* shot) {
  Window root = DefaultRootWindow(d);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, root, &a) || a.width <= 0 || a.height <= 0) return false;
  shot->width = a.width;
  shot->height = a.height;
  if (ShmShot(d, root, a, keep, shot)) return true;
  XImage* img = nullptr;
  WithoutErrors(d, [&] {
    img = XGetImage(d, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    return img != nullptr;
  });
  shot->image = img;
  return img != nullptr;
}

// Frees the image; a connection the shot owns is closed with it.
void FreeShot(Shot* shot) {
  Display* owner = shot->owner;
  char* address = shot->info ? shot->info->shmaddr : nullptr;
  if (shot->image) {
    if (address)
      DropImage(shot->image);
    else
      XDestroyImage(shot->image);
  }
  *shot = Shot{};
  if (!owner && !address) return;
  // Closing detaches the segment; unmapping a screenful takes a while on both sides. Neither
  // need hold up the frames.
  InBackground([owner, address] {
    if (owner) XCloseDisplay(owner);
    if (address) shmdt(address);
  });
}

bool Direct(const XImage* img) {
  return img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->green_mask == 0x00FF00 &&
         img->blue_mask == 0x0000FF && img->byte_order == LSBFirst;
}

int Shift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

// 8 bits of a channel from the masked pixel value.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  unsigned long v = (pixel & mask) >> Shift(mask);
  unsigned long max = mask >> Shift(mask);
  return static_cast<uint32_t>(v * 255 / max);
}

// Rows [first, last) of the part at x0,y0 of the image, w wide, into `pixels` (stride `width`).
void CopyRows(XImage* img, int x0, int y0, int w, uint32_t* pixels, int width, int first,
              int last) {
  bool direct = Direct(img);
  for (int y = first; y < last; ++y) {
    uint32_t* out = pixels + static_cast<size_t>(y) * width;
    if (direct) {
      // 32 bpp rows copy straight; only the unused top byte is cleared.
      const uint32_t* in = reinterpret_cast<const uint32_t*>(
                               img->data + static_cast<size_t>(y + y0) * img->bytes_per_line) +
                           x0;
      for (int x = 0; x < w; ++x) out[x] = in[x] & 0x00FFFFFF;
      continue;
    }
    for (int x = 0; x < w; ++x) {
      unsigned long p = XGetPixel(img, x + x0, y + y0);
      out[x] = Channel(p, img->red_mask) << 16 | Channel(p, img->green_mask) << 8 |
               Channel(p, img->blue_mask);
    }
  }
}

// --- the capture started early ---
// Never destroyed: a process that ends while the thread still runs must not be stopped by the
// thread's destructor.
struct Early {
  std::thread worker;
  Shot shot;
  bool taken = false;
};
Early* early = nullptr;

// The early capture's result, once its thread is done; false when there was none.
bool TakeEarly(Shot* shot) {
  if (!early || !early->worker.joinable()) return false;
  early->worker.join();
  bool taken = early->taken;
  *shot = early->shot;
  early->shot = Shot{};
  if (!taken) FreeShot(shot);
  return taken;
}

// The capture whose segment is still attached, for the first frame.
Shot firstFrame;

}  // namespace

void StartCapture() {
  InstallErrorHandler();
  if (!early) early = new Early;
  if (early->worker.joinable()) return;
  early->taken = false;
  try {
    early->worker = std::thread([e = early] {
      Display* d = XOpenDisplay(nullptr);
      if (!d) return;
      e->taken = TakeShot(d, true, &e->shot);
      if (!e->shot.owner) XCloseDisplay(d);
    });
  } catch (...) {
    // No thread: the capture is taken when it is asked for.
  }
}

void FinishCapture() {
  Shot shot;
  if (TakeEarly(&shot)) FreeShot(&shot);
  FreeShot(&firstFrame);
}

void IgnoreXErrorsOf(_XDisplay* d) {
  InstallErrorHandler();
  quiet = d;
}

bool TakeCaptureSegment(int width, int height, CaptureSegment* segment) {
  if (!firstFrame.owner || !firstFrame.info || firstFrame.width != width ||
      firstFrame.height != height || state.screenX != 0 || state.screenY != 0)
    return false;
  segment->owner = firstFrame.owner;
  segment->image = firstFrame.image;
  segment->info = firstFrame.info;
  firstFrame = Shot{};
  return true;
}

bool WithoutXErrors(Display* d, const std::function<bool()>& call) {
  return WithoutErrors(d, call);
}

bool CaptureDesktop(uint32_t* pixels, int width, int height) {
  if (!state.x || width <= 0 || height <= 0) return false;
  Shot shot;
  bool taken = TakeEarly(&shot);
  if (!taken) {
    InstallErrorHandler();
    taken = TakeShot(state.x, false, &shot);
  }
  if (!taken) {
    FreeShot(&shot);
    return false;
  }
  int w = std::min(width, shot.width - state.screenX);
  int h = std::min(height, shot.height - state.screenY);
  if (w <= 0 || h <= 0 || state.screenX < 0 || state.screenY < 0) {
    FreeShot(&shot);
    return false;
  }
  // What lies beyond the root window (it never should) is black.
  if (w < width || h < height) std::fill(pixels, pixels + static_cast<size_t>(width) * height, 0u);
  internal::InBands(static_cast<size_t>(h), 64, [&](size_t first, size_t last) {
    CopyRows(shot.image, state.screenX, state.screenY, w, pixels, width, static_cast<int>(first),
             static_cast<int>(last));
  });
  FreeShot(&firstFrame);
  if (shot.owner && Direct(shot.image))
    firstFrame = shot;
  else
    FreeShot(&shot);
  return true;
}

bool PresentThroughCapture(SDL_Window* window, const uint32_t* pixels, int stride,
                           const SDL_Rect* rects, int count,
                           const std::function<void()>& meanwhile) {
  if (!firstFrame.owner) return false;
  // Used once, whatever happens.
  Shot shot = firstFrame;
  firstFrame = Shot{};
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  Display* d = shot.owner;
  XImage* img = shot.image;
  XWindowAttributes a;
  bool fits = SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11 &&
              XGetWindowAttributes(d, wm.info.x11.window, &a) && a.depth == img->depth;
  for (int k = 0; fits && k < count; ++k)
    fits = rects[k].x >= 0 && rects[k].y >= 0 && rects[k].x + rects[k].w <= img->width &&
           rects[k].y + rects[k].h <= img->height;
  if (!fits) {
    FreeShot(&shot);
    return false;
  }
  for (int k = 0; k < count; ++k) {
    const SDL_Rect& r = rects[k];
    internal::InBands(
        static_cast<size_t>(r.h), std::max(1, (1 << 18) / r.w), [&](size_t first, size_t last) {
          for (size_t y = first; y < last; ++y)
            std::memcpy(img->data + (r.y + y) * img->bytes_per_line + r.x * 4,
                        pixels + (r.y + y) * stride + r.x, static_cast<size_t>(r.w) * 4);
        });
  }
  // SDL's own requests (the mapping among them) reach the server first; and the frame is in
  // before SDL's next one, which goes by the other connection.
  XSync(wm.info.x11.display, False);
  Window target = wm.info.x11.window;
  GC gc = XCreateGC(d, target, 0, nullptr);
  bool shown = WithoutErrors(d, [&] {
    for (int k = 0; k < count; ++k)
      XShmPutImage(d, target, gc, img, rects[k].x, rects[k].y, rects[k].x, rects[k].y, rects[k].w,
                   rects[k].h, False);
    // The server copies the frame in while we go on.
    XFlush(d);
    meanwhile();
    return true;
  });
  XFreeGC(d, gc);
  FreeShot(&shot);
  return shown;
}

}  // namespace win::sdl
