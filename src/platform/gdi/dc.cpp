// Device contexts of windows, of the screen and of memory.
#include "platform/backend/driver.h"
#include "platform/gdi/internal.h"
#include "platform/internal/handle_table.h"
#include "platform/internal/live.h"
#include "platform/seams.h"
#include "platform/user/user.h"

namespace win::gdi {

// Hands out drawing contexts for windows, the screen and memory bitmaps, and turns each into a
// pixel buffer with an origin and a clip. A context enters the table through AddDC and leaves it
// through ReleaseDC or DeleteDC, which keep the live count in step. Resolving stores the target in
// the context, stamped with the epoch below. Screen contexts share one composed buffer, which is
// filled at the first resolve after it goes stale.
constinit internal::HandleTable<DeviceContext> dcTable(internal::kKindDc);
uint32_t targetEpoch = 1;

namespace {

internal::HandleTable<DeviceContext>& Table() {
  return dcTable;
}

// What a screen context shows: composed afresh when one is taken and then drawn into or read,
// and given back when the last one is released (a context taken only to convert a picture
// never costs a screenful).
std::vector<uint32_t> screenPixels;
int screenWidth = 0, screenHeight = 0;
bool screenStale = true;
int screenContexts = 0;

// A one-pixel bitmap made on first use and shared by new memory contexts, so that they resolve to
// real pixels before another bitmap is selected.
HBITMAP DefaultBitmap() {
  static HBITMAP one;
  if (!one) {
    Object o{ObjectKind::Bitmap};
    o.bitmap.width = 1;
    o.bitmap.height = 1;
    o.bitmap.pixels.assign(1, 0);
    one = HBITMAP(AddStockObject(o));
  }
  return one;
}

HDC AddDC(DeviceContext dc) {
  dc.brush = HBRUSH(GetStockObject(WHITE_BRUSH));
  dc.pen = HPEN(GetStockObject(BLACK_PEN));
  uint32_t h = Table().Add(std::make_unique<DeviceContext>(dc));
  if (h) {
    // The handle exists only once the table has taken the context, so it is written into the
    // stored copy; a failed add is neither stamped nor counted.
    Table().Find(h)->handle = h;
    ++internal::live.deviceContexts;
  }
  return HDC(h);
}

}  // namespace

HDC CreateWindowDC(HWND window, bool client) {
  DeviceContext dc;
  dc.kind = DcKind::Window;
  dc.window = window;
  dc.client = client;
  return AddDC(dc);
}

// Fills `t` and, only on success, the context's cached copy. A false return can leave `t` partly
// written.
bool ResolveTargetAfresh(const DeviceContext& dc, Target* t) {
  switch (dc.kind) {
    case DcKind::Memory: {
      Bitmap* b = FindBitmap(dc.bitmap);
      if (!b) return false;
      t->pixels = b->pixels.data();
      // Strides count pixels, not bytes.
      t->stride = b->width;
      t->width = b->width;
      t->height = b->height;
      t->originX = 0;
      t->originY = 0;
      t->clip = RECT{0, 0, b->width, b->height};
      break;
    }
    case DcKind::Window:
      if (!user::WindowTarget(dc.window, dc.client, t)) return false;
      break;
    case DcKind::Screen:
      if (screenStale) {
        user::ComposeScreen(screenPixels, &screenWidth, &screenHeight);
        screenStale = false;
      }
      t->pixels = screenPixels.data();
      t->stride = screenWidth;
      t->width = screenWidth;
      t->height = screenHeight;
      t->originX = 0;
      t->originY = 0;
      t->clip = RECT{0, 0, screenWidth, screenHeight};
      break;
  }
  // The paint clip is relative to the context's origin, the target's clip to the buffer: with
  // origin (4, 23), a paint clip of {10, 10, 50, 40} becomes {14, 33, 54, 63}. The cached target
  // holds the narrowed clip.
  if (dc.hasPaintClip) {
    RECT pc = dc.paintClip;
    OffsetRect(&pc, t->originX, t->originY);
    IntersectRect(&t->clip, &t->clip, &pc);
  }
  if (!t->pixels) return false;
  dc.cached = *t;
  dc.cachedDirty = dc.kind == DcKind::Window ? user::WindowDirtyList(dc.window) : nullptr;
  dc.cachedEpoch = targetEpoch;
  return true;
}

void MarkDrawnAfresh(const DeviceContext& dc, const RECT& bufferRect) {
  if (dc.kind == DcKind::Window) user::MarkWindowDrawn(dc.window, bufferRect);
}

// Takes `r` relative to the context and gives `out` in buffer coordinates, right and bottom
// exclusive. With origin (3, 20) and clip {0, 0, 100, 25}, {-5, 2, 10, 8} becomes {0, 22, 13, 25}.
// An empty or reversed rectangle gives false.
bool ClipToTarget(const DeviceContext&, const Target& t, RECT r, RECT* out) {
  // Every line and fill passes here: plain arithmetic rather than calls, in 64 bits, since a
  // rectangle near the limits of int plus a window's origin would wrap round.
  const int64_t left = std::max<int64_t>(int64_t{r.left} + t.originX, t.clip.left);
  const int64_t top = std::max<int64_t>(int64_t{r.top} + t.originY, t.clip.top);
  const int64_t right = std::min<int64_t>(int64_t{r.right} + t.originX, t.clip.right);
  const int64_t bottom = std::min<int64_t>(int64_t{r.bottom} + t.originY, t.clip.bottom);
  if (left >= right || top >= bottom) {
    *out = RECT{};
    return false;
  }
  // Within the clip now.
  *out = RECT{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
              static_cast<int>(bottom)};
  return true;
}

}  // namespace win::gdi

namespace win {

HDC GetDC(HWND window) {
  if (seam::ShouldFail("GetDC")) return HDC();
  gdi::DeviceContext dc;
  if (!window) {
    dc.kind = gdi::DcKind::Screen;
    gdi::screenStale = true;
    gdi::InvalidateTargets();  // older screen contexts read the new composition
  } else {
    if (!IsWindow(window)) return HDC();
    return gdi::CreateWindowDC(window, true);
  }
  HDC made = gdi::AddDC(dc);
  // Window contexts returned earlier, so this counts screen contexts alone, matching the decrement
  // in ReleaseDC.
  if (made) ++gdi::screenContexts;
  return made;
}

int ReleaseDC(HWND window, HDC dc) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  if (!d || d->kind == gdi::DcKind::Memory || d->window != window) return 0;
  // Read before Remove, which destroys the context that `d` points to.
  const bool ofWindow = d->kind == gdi::DcKind::Window;
  const bool ofScreen = d->kind == gdi::DcKind::Screen;
  gdi::DropPixelSlot(dc.value);
  gdi::Table().Remove(dc.value);
  --internal::live.deviceContexts;
  if (ofWindow) user::ContextReleased(window);
  if (ofScreen && --gdi::screenContexts <= 0) {
    gdi::screenContexts = 0;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint32_t>().swap(gdi::screenPixels);
    gdi::screenStale = true;
    gdi::InvalidateTargets();
  }
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  if (seam::ShouldFail("CreateCompatibleDC")) return HDC();
  // A null `dc` is accepted; any other must be live, but nothing is copied from it.
  if (dc && !gdi::FindDC(dc)) return HDC();
  gdi::DeviceContext m;
  m.kind = gdi::DcKind::Memory;
  m.bitmap = gdi::DefaultBitmap();
  return gdi::AddDC(m);
}

BOOL DeleteDC(HDC dc) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  // Window and screen contexts are refused, since ReleaseDC does further bookkeeping for them.
  if (!d || d->kind != gdi::DcKind::Memory) return FALSE;
  gdi::DropPixelSlot(dc.value);
  gdi::Table().Remove(dc.value);
  --internal::live.deviceContexts;
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!gdi::FindDC(dc)) return 0;
  int w, h, dx, dy;
  backend::CurrentDriver().screenSize(&w, &h);
  backend::CurrentDriver().screenDpi(&dx, &dy);
  switch (index) {
    case HORZRES: return w;
    case VERTRES: return h;
    case LOGPIXELSX: return dx;
    case LOGPIXELSY: return dy;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return 0;  // no palette device
    case SIZEPALETTE: return 0;
    default: return 0;
  }
}

}  // namespace win
