// Invalidation, WM_PAINT and WM_ERASEBKGND, presenting what was drawn, and the non-client frame.
#include <algorithm>

#include "platform/gdi/internal.h"
#include "platform/gdi/text.h"
#include "platform/internal/live.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {

// Keeps one bounding rectangle per window, so an update can cover more than was invalidated:
// {0,0,10,10} and {90,90,100,100} become {0,0,100,100}. A rectangle wholly outside the client area
// changes nothing, its erase request included. Once asked for, erasing stays pending until the
// update is painted or validated.
void AddUpdate(Window& w, const RECT& r, bool erase) {
  RECT client;
  GetClientRect(w.self, &client);
  RECT clipped;
  if (!IntersectRect(&clipped, &r, &client)) return;
  if (w.hasUpdate)
    UnionRect(&w.update, &w.update, &clipped);
  else
    w.update = clipped;
  w.hasUpdate = true;
  w.updateErase = w.updateErase || erase;
}

// Invalidates a rectangle of the window's client area and of the children it covers.
void Invalidate(HWND window, const RECT& r, bool erase) {
  Window* w = Find(window);
  if (!w) return;
  AddUpdate(*w, r, erase);
  for (HWND c : w->children) {
    Window* cw = Find(c);
    // A hidden child is passed over together with everything below it.
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    RECT inChild = r;
    // The child's position is taken in its parent's client coordinates, and its insets lead on to
    // its own client area. For a child at left 20 with an inset of 1, a left edge of 25 becomes 4.
    OffsetRect(&inChild, -(cw->rect.left + cw->insets.left), -(cw->rect.top + cw->insets.top));
    Invalidate(c, inChild, erase);
  }
}

// Finds a parent before its children, because a parent's drawing is not clipped around them and
// would cover theirs if it came later. A hidden window rules out its whole subtree.
bool FindIn(HWND window, HWND* found) {
  Window* w = Find(window);
  if (!w || !(w->style & WS_VISIBLE)) return false;
  if (w->hasUpdate) {
    *found = window;
    return true;
  }
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (FindIn(*it, found)) return true;
  return false;
}

// Right and bottom edges are exclusive. The rectangle is cut to the surface before it is filled
// and recorded, so the dirty list gets no pixels outside the surface from here.
void FillInSurface(Surface& s, RECT r, uint32_t pixel) {
  RECT all{0, 0, s.width, s.height};
  if (!IntersectRect(&r, &r, &all)) return;
  // This makes the pixels anew, zeroed, if the surface has given them back.
  uint32_t* bits = SurfaceBits(s);
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(s.width);
    std::fill(row + r.left, row + r.right, pixel);
  }
  s.dirty.push_back(r);
}

}  // namespace

// An update covers only the client area, so the frame has to be drawn separately.
void InvalidateAll(HWND window, bool erase) {
  RECT r;
  if (GetClientRect(window, &r)) Invalidate(window, r, erase);
  DrawNonClient(window);
}

bool FindWindowToPaint(HWND filter, HWND* window) {
  for (HWND top : TopLevelWindows()) {
    // A filter narrows the search to its top-level window; a child given as filter admits that
    // window's whole tree.
    if (filter && top != filter && TopLevelOf(filter) != top) continue;
    if (FindIn(top, window)) return true;
  }
  return false;
}

namespace {
uint32_t lastPresent = 0;
// Tells whether lastPresent holds a time yet, since 0 is itself a possible tick count.
bool presented = false;
}  // namespace

bool RefreshDue() {
  int rate = backend::CurrentDriver().refreshRate();
  if (rate <= 0 || !presented) return true;
  // The interval is whole milliseconds, rounded down: 60 frames per second gives 16 ms. A rate
  // above 1000 gives 0, so a refresh is then due at every call.
  return internal::NowTicks() - lastPresent >= static_cast<uint32_t>(1000 / rate);
}

void DrawFrame(Window& w);

// Presents what was drawn into a surface that keeps no pixels, its frame first if it is due,
// and gives the pixels back. Every drawn rectangle is presented as it is: a union of them
// would show pixels that nothing drew.
void PresentAndForget(Window& w) {
  Surface& s = *w.surface;
  if (w.style & WS_VISIBLE) {
    // A hidden window does not get here, so its frame stays due until it is presented while
    // visible.
    if (s.frameDue) {
      s.frameDue = false;
      DrawFrame(w);
    }
    if (!s.dirty.empty()) {
      std::vector<backend::PresentRect> rects;
      for (const RECT& r : s.dirty)
        rects.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
      backend::CurrentDriver().presentSurface(s.id, SurfaceBits(s), s.width, s.width, s.height,
                                              rects.data(), static_cast<int>(rects.size()));
    }
  }
  s.dirty.clear();
  if (!s.pixels.empty()) {
    // Swapping with an empty vector releases the memory, which clear() would keep as capacity.
    std::vector<uint32_t>().swap(s.pixels);
    // Drawing targets hold raw pointers into the pixels just freed, so they must be made again
    // before the next drawing.
    gdi::InvalidateTargets();
  }
}

void ContextReleased(HWND window) {
  Window* w = Find(window);
  // Children draw into the surface of their top-level window, so that is the one to present.
  if (w && (w->style & WS_CHILD)) w = Find(TopLevelOf(window));
  if (w && w->surface && w->surface->keepsNoPixels) PresentAndForget(*w);
}

void PresentDirtySurfaces() {
  lastPresent = internal::NowTicks();
  presented = true;
  // Must come before the loop: it moves embedded windows' rectangles to their hosts and presents
  // those hosts, leaving their dirty lists empty so that the loop skips them.
  ComposeHostedSurfaces();
  for (HWND top : TopLevelWindows()) {
    Window* w = Find(top);
    if (w && w->surface && w->surface->keepsNoPixels) {
      PresentAndForget(*w);
      continue;
    }
    if (!w || !w->surface || w->surface->dirty.empty()) continue;
    Surface& s = *w->surface;
    if (!(w->style & WS_VISIBLE)) {
      // Nothing is lost by this, as ShowSurfaceOf marks the whole surface dirty when the window is
      // shown.
      s.dirty.clear();
      continue;
    }
    std::vector<backend::PresentRect> rects;
    // Many small rectangles are merged into their bounding one. That is possible here because this
    // surface keeps all its pixels, so the area between them is valid too.
    if (s.dirty.size() > 32) {
      RECT all = s.dirty[0];
      for (const RECT& r : s.dirty) UnionRect(&all, &all, &r);
      s.dirty.assign(1, all);
    }
    for (const RECT& r : s.dirty)
      rects.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
    backend::CurrentDriver().presentSurface(s.id, s.pixels.data(), s.width, s.width, s.height,
                                            rects.data(), static_cast<int>(rects.size()));
    s.dirty.clear();
  }
}

RECT NonClientInsets(DWORD style, DWORD exStyle) {
  int frame = 0;
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME) || (style & WS_THICKFRAME))
    frame = 4;
  else if (style & WS_BORDER)
    frame = 1;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared. A captioned
  // window therefore also has the 4-pixel frame: with an SM_CYCAPTION of 20 the insets are 4, 23,
  // 4, 4.
  int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) - 1 : 0;
  return RECT{frame, frame + caption, frame, frame};
}

// The classic frame: a light grey border with bevels and, for captioned windows, the caption
// bar (dark blue while active). Caption text is drawn by the text service when it exists.
void DrawNonClient(HWND window) {
  Window* w = Find(window);
  if (!w || (w->style & WS_CHILD) || !w->surface) return;
  // Drawn when the window is presented: its pixels need not wait for its paint meanwhile.
  if (w->surface->keepsNoPixels)
    w->surface->frameDue = true;
  else
    DrawFrame(*w);
}

void DrawFrame(Window& frameOf) {
  Window* w = &frameOf;
  const HWND window = w->self;
  RECT in = w->insets;
  if (in.left == 0 && in.top == 0) return;
  Surface& s = *w->surface;
  int width = s.width, height = s.height;
  const uint32_t face = 0xC0C0C0, light = 0xFFFFFF, shadow = 0x808080, dark = 0x000000;
  if (in.left == 1) {
    FillInSurface(s, RECT{0, 0, width, 1}, dark);
    FillInSurface(s, RECT{0, height - 1, width, height}, dark);
    FillInSurface(s, RECT{0, 0, 1, height}, dark);
    FillInSurface(s, RECT{width - 1, 0, width, height}, dark);
  } else {
    // The face goes down first and the bevel lines over it. The dark lines follow the light ones
    // and so own the top right and bottom left corners.
    FillInSurface(s, RECT{0, 0, width, in.top}, face);
    FillInSurface(s, RECT{0, height - in.bottom, width, height}, face);
    FillInSurface(s, RECT{0, 0, in.left, height}, face);
    FillInSurface(s, RECT{width - in.right, 0, width, height}, face);
    FillInSurface(s, RECT{0, 0, width, 1}, light);
    FillInSurface(s, RECT{0, 0, 1, height}, light);
    FillInSurface(s, RECT{0, height - 1, width, height}, dark);
    FillInSurface(s, RECT{width - 1, 0, width, height}, dark);
    FillInSurface(s, RECT{1, height - 2, width - 1, height - 1}, shadow);
    FillInSurface(s, RECT{width - 2, 1, width - 1, height - 1}, shadow);
  }
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    bool active = w->ncActive;
    uint32_t bar = active ? 0x000080 : 0xFFFFFF;
    // With a width of 200 and insets 4, 23, 4, 4 the bar is {4,4,196,22}, and row 22 is left for
    // the dark line beneath it.
    RECT caption{in.left, in.left, width - in.right, in.top - 1};
    FillInSurface(s, caption, bar);
    FillInSurface(s, RECT{in.left, in.top - 1, width - in.right, in.top}, dark);
    RECT box = SystemMenuBox(window);
    if (!IsRectEmpty(&box)) {
      FillInSurface(s, box, face);
      FillInSurface(s, RECT{box.right, box.top, box.right + 1, box.bottom}, dark);
      int h = box.bottom - box.top;
      // For a box of {4,4,22,22} the light bar is {7,12,19,15}. Its shadow lies one pixel right
      // and down and is drawn first, so that only its edge shows.
      int bx = box.left + 3, by = box.top + h / 2 - 1, bw = box.right - box.left - 6;
      FillInSurface(s, RECT{bx + 1, by + 1, bx + bw + 1, by + 4}, shadow);
      FillInSurface(s, RECT{bx, by, bx + bw, by + 3}, light);
      // The title is centred in what remains to the right of the box and its dividing line.
      caption.left = box.right + 1;
    }
    if (!w->text.empty()) {
      HFONT font = gdi::CaptionFont();
      SIZE units = gdi::FontBaseUnits(font);
      // Without a buffer this call only measures the text.
      int textWidth = gdi::DrawTextIntoBuffer(nullptr, 0, RECT{}, font, 0, 0, w->text, 0);
      // A bar 173 wide and a text of 100 give an offset of 36; a text too wide to centre starts 2
      // pixels in.
      int x = caption.left +
              std::max(2, static_cast<int>((caption.right - caption.left - textWidth) / 2));
      int y = caption.top + (caption.bottom - caption.top - units.cy) / 2;
      gdi::DrawTextIntoBuffer(SurfaceBits(s), s.width, caption, font, x, y, w->text,
                              active ? 0xFFFFFF : 0x000000);
    }
  }
}

// A square as high as the caption bar, at its left end; empty without both a caption and a system
// menu, which DrawFrame takes as no box to draw.
RECT SystemMenuBox(HWND window) {
  Window* w = Find(window);
  if (!w || (w->style & WS_CAPTION) != WS_CAPTION || !(w->style & WS_SYSMENU)) return RECT{};
  int top = w->insets.left, bottom = w->insets.top - 1;
  return RECT{w->insets.left, top, w->insets.left + (bottom - top), bottom};
}

}  // namespace win::user

namespace win {

using user::Find;
using user::Window;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  Window* w = Find(window);
  if (!w) return FALSE;
  RECT r;
  if (rect)
    r = *rect;
  else
    GetClientRect(window, &r);
  user::Invalidate(window, r, erase != FALSE);
  return TRUE;
}

// Touches this window alone, whereas invalidating also reaches the visible children.
BOOL ValidateRect(HWND window, const RECT* rect) {
  Window* w = Find(window);
  if (!w) return FALSE;
  if (!rect) {
    w->hasUpdate = false;
    w->updateErase = false;
    return TRUE;
  }
  // A partial validation keeps the update whole unless it covers it.
  if (w->hasUpdate && rect->left <= w->update.left && rect->top <= w->update.top &&
      rect->right >= w->update.right && rect->bottom >= w->update.bottom) {
    w->hasUpdate = false;
    w->updateErase = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
  Window* w = Find(window);
  if (!w) return FALSE;
  if (rect) *rect = w->hasUpdate ? w->update : RECT{};
  if (erase && w->hasUpdate && w->updateErase) {
    HDC dc = gdi::CreateWindowDC(window, true);
    // A handler that returns 0 has not erased, so the request stays pending for BeginPaint. The
    // update itself is left in place.
    w->updateErase = SendMessage(window, WM_ERASEBKGND, ToParam(dc), 0) == 0;
    ReleaseDC(window, dc);
  }
  return w->hasUpdate;
}

BOOL RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags) {
  (void)region;
  Window* w = Find(window);
  if (!w) return FALSE;
  // Invalidation comes before the update, so both flags in one call paint the new rectangle at
  // once.
  if (flags & RDW_INVALIDATE) InvalidateRect(window, rect, (flags & RDW_ERASE) != 0);
  if (flags & RDW_VALIDATE) ValidateRect(window, rect);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(window);
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  Window* w = Find(window);
  if (!w) return FALSE;
  if (w->hasUpdate) SendMessage(window, WM_PAINT, 0, 0);
  // The paint handler may destroy the window or change its children, so the window is looked up
  // again and a copy of the list is walked.
  if (Window* again = Find(window))
    for (HWND c : std::vector<HWND>(again->children)) UpdateWindow(c);
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  Window* w = Find(window);
  if (!w || !paint) return HDC();
  RECT update = w->hasUpdate ? w->update : RECT{};
  bool erase = w->hasUpdate && w->updateErase;
  // Cleared before any message is sent, so that what the erase handler invalidates becomes a new
  // update instead of being wiped out.
  w->hasUpdate = false;
  w->updateErase = false;
  HDC dc = gdi::CreateWindowDC(window, true);
  if (gdi::DeviceContext* d = gdi::FindDC(dc)) {
    // The clip is set before WM_ERASEBKGND goes out, so erasing is held to the update as well.
    // With no update pending the clip is empty.
    d->hasPaintClip = true;
    d->paintClip = update;
    gdi::ForgetTarget(*d);
  }
  paint->hdc = dc;
  paint->rcPaint = update;
  paint->fErase = TRUE;
  // fErase stays TRUE when the handler returns 0, which leaves the erasing to the caller.
  if (erase) paint->fErase = SendMessage(window, WM_ERASEBKGND, ToParam(dc), 0) == 0;
  return dc;
}

// BeginPaint has already cleared the update, so only the context remains to be given back.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  return ReleaseDC(window, paint->hdc);
}

}  // namespace win
