// The screen: the desktop as captured at start, one surface per top-level window, and the
// composition of both that a screen context and a new window's first contents read.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/gdi/internal.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {

// Not a vector: the capture overwrites every pixel, so filling it with zeros first would only
// cost a pass over a screenful of fresh memory.
std::unique_ptr<uint32_t[]> desktop;
int desktopWidth = 0, desktopHeight = 0;

// Copies the part of a source picture (sw x sh, placed at sx,sy on the screen) that falls in the
// region of `out` (width x height at x0,y0 on the screen), row by row.
void CopyOverlap(std::vector<uint32_t>& out, int width, int height, int x0, int y0,
                 const uint32_t* source, int sw, int sh, int sx, int sy) {
  int left = std::max(x0, sx), right = std::min(x0 + width, sx + sw);
  int top = std::max(y0, sy), bottom = std::min(y0 + height, sy + sh);
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y)
    std::memcpy(&out[static_cast<size_t>(y - y0) * width + (left - x0)],
                &source[static_cast<size_t>(y - sy) * sw + (left - sx)],
                static_cast<size_t>(right - left) * 4);
}

// What the screen shows in a region now: the desktop, then each shown window from the bottom.
void CopyRegion(std::vector<uint32_t>& out, int width, int height, int x0, int y0) {
  if (x0 >= 0 && y0 >= 0 && x0 + width <= desktopWidth && y0 + height <= desktopHeight) {
    // The desktop covers it all (the saver's window): its rows go straight in, with no zeros
    // written first.
    out.clear();
    out.reserve(static_cast<size_t>(width) * height);
    for (int y = y0; y < y0 + height; ++y) {
      const uint32_t* row = &desktop[static_cast<size_t>(y) * desktopWidth + x0];
      out.insert(out.end(), row, row + width);
    }
  } else {
    out.assign(static_cast<size_t>(width) * height, 0);
    CopyOverlap(out, width, height, x0, y0, desktop.get(), desktopWidth, desktopHeight, 0, 0);
  }
  const std::vector<HWND>& tops = TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* w = Find(*it);
    if (!w || !w->surface || !(w->style & WS_VISIBLE) || w->surface->keepsNoPixels) continue;
    const Surface& s = *w->surface;
    CopyOverlap(out, width, height, x0, y0, s.pixels.data(), s.width, s.height, w->rect.left,
                w->rect.top);
  }
}

}  // namespace

void InitScreen() {
  // A new run (a new backend) starts with no windows, messages or input state of an old one.
  for (HWND h : std::vector<HWND>(TopLevelWindows())) DestroyWindow(h);
  ResetMessages();
  ResetInput();
  ResetWindowManager();
  const backend::Driver& d = backend::CurrentDriver();
  d.screenSize(&desktopWidth, &desktopHeight);
  size_t count = static_cast<size_t>(std::max(desktopWidth, 0)) * std::max(desktopHeight, 0);
  desktop.reset(new uint32_t[count]);
  if (!d.captureDesktop(desktop.get(), desktopWidth, desktopHeight))
    std::fill(desktop.get(), desktop.get() + count, 0u);
}

void ComposeScreen(std::vector<uint32_t>& pixels, int* width, int* height) {
  *width = desktopWidth;
  *height = desktopHeight;
  pixels.assign(desktop.get(), desktop.get() + static_cast<size_t>(desktopWidth) * desktopHeight);
  const std::vector<HWND>& tops = TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* w = Find(*it);
    // What a window that keeps no pixels shows is the backend's alone.
    if (!w || !w->surface || !(w->style & WS_VISIBLE) || w->surface->keepsNoPixels) continue;
    const Surface& s = *w->surface;
    for (int y = 0; y < s.height; ++y) {
      int sy = w->rect.top + y;
      if (sy < 0 || sy >= desktopHeight) continue;
      int x0 = std::max(0, -w->rect.left);
      int x1 = std::min(s.width, desktopWidth - w->rect.left);
      if (x1 <= x0) continue;
      std::memcpy(&pixels[static_cast<size_t>(sy) * desktopWidth + w->rect.left + x0],
                  &s.pixels[static_cast<size_t>(y) * s.width + x0],
                  static_cast<size_t>(x1 - x0) * 4);
    }
  }
}

namespace {

// The grabbing window whose backend surface shows an owned window, if any.
HWND HostFor(const Window& w) {
  for (Window* o = Find(w.owner); o; o = Find(o->owner)) {
    if (!o->surface) return HWND();
    if (o->surface->host) return o->surface->host;
    if (o->surface->flags & backend::SurfaceGrab) return o->self;
  }
  return HWND();
}

void AddHostDirty(Window& w, RECT r) {
  Window* h = Find(w.surface->host);
  if (!h || !h->surface) return;
  OffsetRect(&r, w.rect.left - h->rect.left, w.rect.top - h->rect.top);
  RECT all{0, 0, h->surface->width, h->surface->height};
  if (IntersectRect(&r, &r, &all)) h->surface->hostDirty.push_back(r);
}

}  // namespace

uint32_t* SurfaceBits(Surface& s) {
  const size_t count = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
  if (s.pixels.size() != count) s.pixels.assign(count, 0);
  return s.pixels.data();
}

namespace {

void DropPixels(Surface& s) {
  s.dirty.clear();
  if (s.pixels.empty()) return;
  std::vector<uint32_t>().swap(s.pixels);
  gdi::InvalidateTargets();  // contexts that drew into them make them anew
}

}  // namespace

void CreateSurfaceFor(Window& w) {
  auto s = std::make_unique<Surface>();
  s->width = std::max(1, static_cast<int>(w.rect.right - w.rect.left));
  s->height = std::max(1, static_cast<int>(w.rect.bottom - w.rect.top));
  uint32_t flags = 0;
  if (w.exStyle & WS_EX_TOPMOST) flags |= backend::SurfaceTopmost;
  if ((w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION) flags |= backend::SurfacePopup;
  int sw = desktopWidth, sh = desktopHeight;
  // A topmost popup over the whole screen is a screen saver: it takes all input for itself.
  if ((w.exStyle & WS_EX_TOPMOST) && (w.style & WS_POPUP) && w.rect.left <= 0 && w.rect.top <= 0 &&
      w.rect.right >= sw && w.rect.bottom >= sh)
    flags |= backend::SurfaceGrab;
  s->flags = flags;
  s->host = HostFor(w);
  if (!s->host) {
    const backend::Driver& d = backend::CurrentDriver();
    s->id = d.createSurface(w.rect.left, w.rect.top, s->width, s->height, flags, w.text.c_str());
    s->keepsNoPixels = s->id && d.keepsNoPixels(s->id);
    if (s->keepsNoPixels) gdi::KeepDirtyExact(&s->dirty, true);
  }
  // Until the window draws, its context reads what the screen shows beneath it.
  if (!s->keepsNoPixels) CopyRegion(s->pixels, s->width, s->height, w.rect.left, w.rect.top);
  w.surface = std::move(s);
}

void DestroySurfaceOf(Window& w) {
  if (!w.surface) return;
  gdi::KeepDirtyExact(&w.surface->dirty, false);
  if (w.surface->host) {
    if (w.style & WS_VISIBLE) AddHostDirty(w, RECT{0, 0, w.surface->width, w.surface->height});
  } else {
    backend::CurrentDriver().destroySurface(w.surface->id);
  }
  w.surface.reset();
}

void ShowSurfaceOf(Window& w, bool visible) {
  if (!w.surface) return;
  const backend::Driver& d = backend::CurrentDriver();
  if (w.surface->keepsNoPixels) {
    // Shown, it paints anew (ShowWindow invalidates it); hidden, it needs nothing.
    if (!visible) DropPixels(*w.surface);
  } else if (visible) {
    // The whole surface is shown once, as it stands.
    w.surface->dirty.assign(1, RECT{0, 0, w.surface->width, w.surface->height});
  }
  if (w.surface->host) {
    AddHostDirty(w, RECT{0, 0, w.surface->width, w.surface->height});
    return;
  }
  d.showSurface(w.surface->id, visible);
}

void ShowSurfaceAgain(HWND window) {
  Window* w = Find(window);
  if (!w || !w->surface || w->surface->host) return;
  if (w->surface->keepsNoPixels)
    InvalidateAll(window, true);
  else
    w->surface->dirty.assign(1, RECT{0, 0, w->surface->width, w->surface->height});
}

void ResizeSurfaceOf(Window& w) {
  if (!w.surface) return;
  Surface& s = *w.surface;
  int width = std::max(1, static_cast<int>(w.rect.right - w.rect.left));
  int height = std::max(1, static_cast<int>(w.rect.bottom - w.rect.top));
  if (s.host) AddHostDirty(w, RECT{0, 0, s.width, s.height});  // where it was (old rect)
  if (s.keepsNoPixels) {
    // Whatever it shows at its new size it paints anew.
    DropPixels(s);
    s.width = width;
    s.height = height;
    backend::CurrentDriver().moveSurface(s.id, w.rect.left, w.rect.top, width, height);
    return;
  }
  if (width != s.width || height != s.height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xC0C0C0);
    for (int y = 0; y < std::min(height, s.height); ++y)
      std::memcpy(&pixels[static_cast<size_t>(y) * width],
                  &s.pixels[static_cast<size_t>(y) * s.width],
                  static_cast<size_t>(std::min(width, s.width)) * 4);
    s.pixels = std::move(pixels);
    s.width = width;
    s.height = height;
  }
  s.dirty.assign(1, RECT{0, 0, width, height});
  if (!s.host) backend::CurrentDriver().moveSurface(s.id, w.rect.left, w.rect.top, width, height);
}

void RaiseSurfaceOf(Window& w) {
  if (!w.surface) return;
  if (w.surface->host) {
    if (w.style & WS_VISIBLE) AddHostDirty(w, RECT{0, 0, w.surface->width, w.surface->height});
    return;
  }
  backend::CurrentDriver().raiseSurface(w.surface->id);
}

void LowerSurfaceOf(Window& w) {
  if (!w.surface) return;
  if (w.surface->host) {
    if (w.style & WS_VISIBLE) AddHostDirty(w, RECT{0, 0, w.surface->width, w.surface->height});
    return;
  }
  backend::CurrentDriver().lowerSurface(w.surface->id);
}

// Moves an embedded window's dirty rectangles to its host, and presents each host's rectangles
// composed of its own pixels and the embedded windows above them.
void ComposeHostedSurfaces() {
  const std::vector<HWND>& tops = TopLevelWindows();
  for (HWND h : tops) {
    Window* w = Find(h);
    if (!w || !w->surface || !w->surface->host) continue;
    if (w->style & WS_VISIBLE)
      for (const RECT& r : w->surface->dirty) AddHostDirty(*w, r);
    w->surface->dirty.clear();
  }
  for (HWND h : tops) {
    Window* host = Find(h);
    if (!host || !host->surface || host->surface->host) continue;
    Surface& s = *host->surface;
    bool hasGuests = false;
    for (HWND g : tops)
      if (Window* gw = Find(g); gw && gw->surface && gw->surface->host == h) hasGuests = true;
    if (!hasGuests && s.hostDirty.empty()) continue;
    for (const RECT& r : s.dirty) s.hostDirty.push_back(r);
    s.dirty.clear();
    if (s.hostDirty.empty()) continue;
    // Only the dirty rectangles are composed: the host's pixels, then each guest, bottom first.
    s.composed.resize(s.pixels.size());
    for (const RECT& d : s.hostDirty) {
      for (int y = d.top; y < d.bottom; ++y)
        std::memcpy(&s.composed[static_cast<size_t>(y) * s.width + d.left],
                    &s.pixels[static_cast<size_t>(y) * s.width + d.left],
                    static_cast<size_t>(d.right - d.left) * 4);
      for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* g = Find(*it);
        if (!g || !g->surface || g->surface->host != h || !(g->style & WS_VISIBLE)) continue;
        const Surface& gs = *g->surface;
        RECT at{g->rect.left - host->rect.left, g->rect.top - host->rect.top, 0, 0};
        at.right = at.left + gs.width;
        at.bottom = at.top + gs.height;
        RECT part;
        if (!IntersectRect(&part, &at, &d)) continue;
        for (int y = part.top; y < part.bottom; ++y)
          std::memcpy(
              &s.composed[static_cast<size_t>(y) * s.width + part.left],
              &gs.pixels[static_cast<size_t>(y - at.top) * gs.width + (part.left - at.left)],
              static_cast<size_t>(part.right - part.left) * 4);
      }
    }
    if (host->style & WS_VISIBLE) {
      std::vector<backend::PresentRect> rects;
      for (const RECT& r : s.hostDirty)
        rects.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
      backend::CurrentDriver().presentSurface(s.id, s.composed.data(), s.width, s.width, s.height,
                                              rects.data(), static_cast<int>(rects.size()));
    }
    s.hostDirty.clear();
  }
}

bool WindowTarget(HWND window, bool client, gdi::Target* t) {
  // A top-level window draws into its own surface, with no ancestors to clip it: the saver's
  // animation takes this path for every line and block it draws.
  Window* self = Find(window);
  if (self && !(self->style & WS_CHILD)) {
    if (!self->surface) return false;
    Surface& s = *self->surface;
    RECT r{0, 0, s.width, s.height};
    if (client) {
      int cw = (self->rect.right - self->rect.left) - self->insets.left - self->insets.right;
      int ch = (self->rect.bottom - self->rect.top) - self->insets.top - self->insets.bottom;
      r = RECT{self->insets.left, self->insets.top, self->insets.left + std::max(cw, 0),
               self->insets.top + std::max(ch, 0)};
    }
    t->pixels = SurfaceBits(s);
    t->stride = s.width;
    t->width = s.width;
    t->height = s.height;
    t->originX = r.left;
    t->originY = r.top;
    t->clip = RECT{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, s.width),
                   std::min(r.bottom, s.height)};
    if (t->clip.left >= t->clip.right || t->clip.top >= t->clip.bottom) t->clip = RECT{};
    return true;
  }
  HWND top = TopLevelOf(window);
  Window* tw = Find(top);
  if (!tw || !tw->surface) return false;
  Surface& s = *tw->surface;
  RECT r = RectInSurface(window, client);
  t->pixels = SurfaceBits(s);
  t->stride = s.width;
  t->width = s.width;
  t->height = s.height;
  t->originX = r.left;
  t->originY = r.top;
  RECT clip = r;
  RECT all{0, 0, s.width, s.height};
  IntersectRect(&clip, &clip, &all);
  // A child draws only within each of its ancestors' client areas.
  for (Window* w = Find(window); w && (w->style & WS_CHILD);) {
    RECT pc = RectInSurface(w->parent, true);
    IntersectRect(&clip, &clip, &pc);
    w = Find(w->parent);
  }
  t->clip = clip;
  return true;
}

std::vector<RECT>* WindowDirtyList(HWND window) {
  Window* tw = Find(window);
  if (tw && (tw->style & WS_CHILD)) tw = Find(TopLevelOf(window));
  if (!tw || !tw->surface) return nullptr;
  return &tw->surface->dirty;
}

void MarkWindowDrawn(HWND window, const RECT& r) {
  if (std::vector<RECT>* dirty = WindowDirtyList(window)) gdi::AddDirty(*dirty, r);
}

}  // namespace win::user
