// Desktop capture: the root window's image through Xlib on our own connection, taken before
// any window of ours is mapped. Shared memory when the server offers it (about ten times
// faster), a plain XGetImage otherwise.
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/backend/sdl/internal.h"

namespace win::sdl {
namespace {

bool xFailed = false;
int NoteError(Display*, XErrorEvent*) {
  xFailed = true;
  return 0;
}

// Runs `call` with X errors noted instead of ending the process; false when one came.
template <class F>
bool WithoutErrors(Display* d, F call) {
  XSync(d, False);
  xFailed = false;
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(NoteError);
  bool ok = call();
  XSync(d, False);
  XSetErrorHandler(previous);
  return ok && !xFailed;
}

XImage* ShmImage(Display* d, Window root, int x, int y, int w, int h, XShmSegmentInfo* info) {
  if (!XShmQueryExtension(d)) return nullptr;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, root, &a)) return nullptr;
  XImage* img = XShmCreateImage(d, a.visual, a.depth, ZPixmap, nullptr, info, w, h);
  if (!img) return nullptr;
  info->shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * h, IPC_CREAT | 0600);
  if (info->shmid < 0) {
    XDestroyImage(img);
    return nullptr;
  }
  info->shmaddr = img->data = static_cast<char*>(shmat(info->shmid, nullptr, 0));
  // Marked for removal at once: it goes when both sides have let go, even if we crash.
  shmctl(info->shmid, IPC_RMID, nullptr);
  if (info->shmaddr == reinterpret_cast<char*>(-1)) {
    img->data = nullptr;
    XDestroyImage(img);
    return nullptr;
  }
  info->readOnly = False;
  bool attached = WithoutErrors(d, [&] { return XShmAttach(d, info) != 0; });
  bool got = attached &&
             WithoutErrors(d, [&] { return XShmGetImage(d, root, img, x, y, AllPlanes) != 0; });
  if (attached) XShmDetach(d, info);
  XSync(d, False);
#ifdef MADV_POPULATE_READ
  // Mapping all pages at once halves the cost of reading them one fault at a time.
  if (got) madvise(info->shmaddr, static_cast<size_t>(img->bytes_per_line) * h, MADV_POPULATE_READ);
#endif
  if (!got) {
    shmdt(info->shmaddr);
    img->data = nullptr;
    XDestroyImage(img);
    return nullptr;
  }
  return img;
}

void FreeShmImage(XImage* img, XShmSegmentInfo* info) {
  img->data = nullptr;
  XDestroyImage(img);
  // Unmapping a screenful takes a while; the first frame need not wait for it.
  std::thread([address = info->shmaddr] { shmdt(address); }).detach();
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

void CopyImage(const XImage* img, uint32_t* pixels, int width, int w, int h) {
  bool direct = img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 &&
                img->green_mask == 0x00FF00 && img->blue_mask == 0x0000FF &&
                img->byte_order == LSBFirst;
  for (int y = 0; y < h; ++y) {
    uint32_t* out = pixels + static_cast<size_t>(y) * width;
    if (direct) {
      // 32 bpp rows copy straight; only the unused top byte is cleared.
      const uint32_t* in = reinterpret_cast<const uint32_t*>(img->data + static_cast<size_t>(y) *
                                                                             img->bytes_per_line);
      for (int x = 0; x < w; ++x) out[x] = in[x] & 0x00FFFFFF;
      continue;
    }
    for (int x = 0; x < w; ++x) {
      unsigned long p = XGetPixel(const_cast<XImage*>(img), x, y);
      out[x] = Channel(p, img->red_mask) << 16 | Channel(p, img->green_mask) << 8 |
               Channel(p, img->blue_mask);
    }
  }
}

}  // namespace

bool CaptureDesktop(uint32_t* pixels, int width, int height) {
  Display* d = state.x;
  if (!d || width <= 0 || height <= 0) return false;
  Window root = DefaultRootWindow(d);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, root, &a)) return false;
  int w = std::min(width, a.width - state.screenX), h = std::min(height, a.height - state.screenY);
  if (w <= 0 || h <= 0) return false;
  // What lies beyond the root window (it never should) is black.
  if (w < width || h < height) std::fill(pixels, pixels + static_cast<size_t>(width) * height, 0u);
  XShmSegmentInfo info{};
  if (XImage* img = ShmImage(d, root, state.screenX, state.screenY, w, h, &info)) {
    CopyImage(img, pixels, width, w, h);
    FreeShmImage(img, &info);
    return true;
  }
  XImage* img = nullptr;
  WithoutErrors(d, [&] {
    img = XGetImage(d, root, state.screenX, state.screenY, w, h, AllPlanes, ZPixmap);
    return img != nullptr;
  });
  if (!img) return false;
  CopyImage(img, pixels, width, w, h);
  XDestroyImage(img);
  return true;
}

}  // namespace win::sdl
