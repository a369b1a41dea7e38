// Graphics objects: the handle table, stock objects, selection and deletion.
#include "platform/gdi/internal.h"
#include "platform/internal/handle_table.h"
#include "platform/internal/live.h"
#include "platform/seams.h"

namespace win::gdi {

// Brushes, pens, fonts, bitmaps and palettes live as one Object type in a single handle table.
// Creation routines fill an Object and pass it to AddObject, which counts it as live, or to
// AddStockObject, which marks it as undeletable and leaves it uncounted. SelectObject puts a
// handle into the matching field of a device context and returns the one it replaces, so that the
// caller can restore it. DeleteObject removes the table entry and takes the count back down.
constinit internal::HandleTable<Object> objectTable(internal::kKindGdi);

namespace {

internal::HandleTable<Object>& Table() {
  return objectTable;
}

// Filled by MakeStockObjects; a null first entry means that the set has not been made yet.
HGDIOBJ stockObjects[9];

Object MakeBrush(COLORREF color, bool null) {
  Object o{ObjectKind::Brush};
  o.color = color;
  o.null = null;
  return o;
}
Object MakePen(COLORREF color, bool null) {
  Object o{ObjectKind::Pen};
  o.color = color;
  o.null = null;
  o.penStyle = null ? PS_NULL : PS_SOLID;
  return o;
}

void MakeStockObjects() {
  // The order is the index GetStockObject takes: 0 to 4 are brushes from white to black, 5 the
  // null brush, 6 the white pen, 7 the black pen and 8 the null pen.
  const Object stock[9] = {MakeBrush(RGB(255, 255, 255), false),
                           MakeBrush(RGB(192, 192, 192), false),
                           MakeBrush(RGB(128, 128, 128), false),
                           MakeBrush(RGB(64, 64, 64), false),
                           MakeBrush(RGB(0, 0, 0), false),
                           MakeBrush(0, true),
                           MakePen(RGB(255, 255, 255), false),
                           MakePen(RGB(0, 0, 0), false),
                           MakePen(0, true)};
  for (int i = 0; i < 9; ++i) {
    Object o = stock[i];
    o.stock = true;
    stockObjects[i] = HGDIOBJ(Table().Add(std::make_unique<Object>(o)));
  }
}

}  // namespace

HGDIOBJ AddObject(Object object) {
  uint32_t h = Table().Add(std::make_unique<Object>(std::move(object)));
  // A zero handle means the table took nothing, so only a real entry is counted.
  if (h) ++internal::live.gdiObjects;
  return HGDIOBJ(h);
}

HGDIOBJ AddStockObject(Object object) {
  object.stock = true;
  return HGDIOBJ(Table().Add(std::make_unique<Object>(std::move(object))));
}

}  // namespace win::gdi

namespace win {

HGDIOBJ GetStockObject(int index) {
  // Runs before the range check, so even a bad index creates the set.
  if (!gdi::stockObjects[0]) gdi::MakeStockObjects();
  if (index < 0 || index > 8) return HGDIOBJ();
  return gdi::stockObjects[index];
}

HBRUSH CreateSolidBrush(COLORREF color) {
  if (seam::ShouldFail("CreateSolidBrush")) return HBRUSH();
  return HBRUSH(gdi::AddObject(gdi::MakeBrush(color & 0xFFFFFF, false)));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (seam::ShouldFail("CreatePen")) return HPEN();
  gdi::Object o = gdi::MakePen(color & 0xFFFFFF, style == PS_NULL);
  // Replaces the solid or null style MakePen chose with the caller's own; a width of 0 or less
  // becomes 1.
  o.penStyle = style;
  o.penWidth = width < 1 ? 1 : width;
  return HPEN(gdi::AddObject(o));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  gdi::Object* o = gdi::FindObject(object);
  if (!d || !o) return HGDIOBJ();
  HGDIOBJ previous;
  switch (o->kind) {
    case gdi::ObjectKind::Bitmap:
      // Only a memory context can change its bitmap; other kinds are left untouched.
      if (d->kind != gdi::DcKind::Memory) return HGDIOBJ();
      previous = d->bitmap;
      d->bitmap = HBITMAP(object);
      // The target resolved earlier belongs to the previous bitmap, so it is dropped here.
      gdi::ForgetTarget(*d);
      break;
    case gdi::ObjectKind::Brush:
      previous = d->brush;
      d->brush = HBRUSH(object);
      break;
    case gdi::ObjectKind::Pen:
      previous = d->pen;
      d->pen = HPEN(object);
      break;
    case gdi::ObjectKind::Font:
      previous = d->font;
      d->font = HFONT(object);
      break;
    case gdi::ObjectKind::Palette: return HGDIOBJ();  // palettes go through SelectPalette
  }
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  gdi::Object* o = gdi::FindObject(object);
  if (!o) return FALSE;
  // Reports success but keeps the object, so shared stock handles stay valid.
  if (o->stock) return TRUE;
  // A context may still hold the bitmap; it must not draw into freed pixels.
  if (o->kind == gdi::ObjectKind::Bitmap) gdi::InvalidateTargets();
  gdi::Table().Remove(object.value);
  --internal::live.gdiObjects;
  return TRUE;
}

int GetObject(HGDIOBJ object, int bytes, void* out) {
  gdi::Object* o = gdi::FindObject(object);
  if (!o || !out) return 0;
  if (o->kind == gdi::ObjectKind::Bitmap && bytes >= static_cast<int>(sizeof(BITMAP))) {
    BITMAP* b = static_cast<BITMAP*>(out);
    *b = BITMAP{};
    b->bmWidth = o->bitmap.width;
    b->bmHeight = o->bitmap.height;
    // Four bytes a pixel without padding: a width of 10 gives 40.
    b->bmWidthBytes = o->bitmap.width * 4;
    b->bmPlanes = 1;
    b->bmBitsPixel = 32;
    return sizeof(BITMAP);
  }
  if (o->kind == gdi::ObjectKind::Palette && bytes >= static_cast<int>(sizeof(WORD))) {
    *static_cast<WORD*>(out) = static_cast<WORD>(o->palette.size());
    return sizeof(WORD);
  }
  return 0;
}

}  // namespace win
