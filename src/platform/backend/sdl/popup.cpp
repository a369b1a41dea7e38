// Popups without a caption (the preview's picture windows: up to thirty of them, each as large
// as the screen) are shown straight from the layer's pixels with XPutImage. They keep no
// framebuffer of their own, and the layer keeps no pixels for them either: it presents what a
// paint drew and lets it go. What X loses of such a window (it keeps none of it: no backing
// store) is reported as a Repaint, and the window paints it anew.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/backend/sdl/internal.h"

namespace win::sdl {
namespace {

struct Target {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  bool usable = false;  // a 24-bit visual whose pixels are the layer's 0x00RRGGBB
};
std::map<backend::SurfaceId, Target> targets;

bool IsPlainPopup(const SurfaceState& s) {
  return (s.flags & backend::SurfacePopup) && !(s.flags & backend::SurfaceGrab);
}

Target* TargetOf(backend::SurfaceId id, const SurfaceState& s) {
  auto found = targets.find(id);
  if (found != targets.end()) return found->second.usable ? &found->second : nullptr;
  Target& t = targets[id];
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(s.window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  t.display = info.info.x11.display;
  t.window = info.info.x11.window;
  XWindowAttributes a;
  if (!XGetWindowAttributes(t.display, t.window, &a) || a.depth != 24 || !a.visual ||
      a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 ||
      a.visual->blue_mask != 0xFF)
    return nullptr;
  // The layer's rows go out as they are only where a 24-bit image takes 32 bits a pixel.
  XImage* probe = XCreateImage(t.display, a.visual, 24, ZPixmap, 0, nullptr, 1, 1, 32, 0);
  const bool layout = probe && probe->bits_per_pixel == 32;
  if (probe) XDestroyImage(probe);
  if (!layout) return nullptr;
  t.visual = a.visual;
  t.gc = XCreateGC(t.display, t.window, 0, nullptr);
  t.usable = t.gc != nullptr;
  return t.usable ? &t : nullptr;
}

}  // namespace

bool PresentPopup(backend::SurfaceId id, const uint32_t* pixels, int stride, int width,
                  int height, const backend::PresentRect* rects, int count) {
  SurfaceState* s = FindSurface(id);
  if (!s || !IsPlainPopup(*s)) return false;
  Target* t = TargetOf(id, *s);
  if (!t) return false;
  // A hidden window is presented whole when it is shown.
  if (!s->visible) return true;
  XImage* image = XCreateImage(t->display, t->visual, 24, ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)),
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                               stride * 4);
  if (!image) return false;
  bool layout = image->bits_per_pixel == 32;
  for (int k = 0; layout && k < count; ++k) {
    int x0 = std::max(0, rects[k].x), y0 = std::max(0, rects[k].y);
    int x1 = std::min(width, rects[k].x + rects[k].w), y1 = std::min(height, rects[k].y + rects[k].h);
    if (x1 > x0 && y1 > y0)
      XPutImage(t->display, t->window, t->gc, image, x0, y0, x0, y0,
                static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0));
  }
  image->data = nullptr;  // the layer's pixels
  XDestroyImage(image);
  if (!layout) {
    targets[id].usable = false;
    return false;
  }
  XFlush(t->display);
  s->presented = true;
  return true;
}

bool PresentsItself(backend::SurfaceId id) {
  SurfaceState* s = FindSurface(id);
  return s && IsPlainPopup(*s) && TargetOf(id, *s);
}

void ForgetPopup(backend::SurfaceId id) {
  auto found = targets.find(id);
  if (found == targets.end()) return;
  if (found->second.gc) XFreeGC(found->second.display, found->second.gc);
  targets.erase(found);
}

}  // namespace win::sdl
