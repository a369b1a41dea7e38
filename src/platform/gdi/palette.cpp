// Logical palettes. The display is true colour: selecting and realising change nothing on
// the screen, and colours are drawn exactly.
#include "platform/gdi/internal.h"
#include "platform/seams.h"

namespace win {
namespace {

// The palette every context starts with: the 20 static colours.
HPALETTE DefaultPalette() {
  // Made on first use and then shared. Being a stock object, it survives DeleteObject.
  static HPALETTE palette;
  if (!palette) {
    static const uint32_t colors[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                        0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
                                        0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                        0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // The table holds 0xRRGGBB, so the shifts split 0xA6CAF0 into red A6, green CA and blue F0.
    gdi::Object o{gdi::ObjectKind::Palette};
    for (uint32_t c : colors)
      o.palette.push_back(PALETTEENTRY{BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0});
    palette = HPALETTE(gdi::AddStockObject(o));
  }
  return palette;
}

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (seam::ShouldFail("CreatePalette")) return HPALETTE();
  // The count must be 1 to 256 and the vector must really hold that many entries, or the copy
  // below would run past its end.
  if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256 ||
      palette->palPalEntry.size() < palette->palNumEntries)
    return HPALETTE();
  gdi::Object o{gdi::ObjectKind::Palette};
  o.palette.assign(palette->palPalEntry.begin(),
                   palette->palPalEntry.begin() + palette->palNumEntries);
  return HPALETTE(gdi::AddObject(std::move(o)));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
  (void)forceBackground;
  gdi::DeviceContext* d = gdi::FindDC(dc);
  if (!d || !gdi::FindObject(palette, gdi::ObjectKind::Palette)) return HPALETTE();
  // A context that has had no palette selected reports the default one, so success gives a handle
  // that can be selected back.
  HPALETTE previous = d->palette ? d->palette : DefaultPalette();
  d->palette = palette;
  return previous;
}

UINT RealizePalette(HDC dc) {
  (void)dc;
  // No entries are ever remapped, whatever the context.
  return 0;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out) {
  gdi::Object* o = gdi::FindObject(palette, gdi::ObjectKind::Palette);
  if (!o || !out) return 0;
  UINT n = 0;
  // Stops at the count or at the palette's end: start 250 and count 10 on 256 entries copy 6. A
  // start past the end copies none.
  for (; n < count && start + n < o->palette.size(); ++n) out[n] = o->palette[start + n];
  return n;
}

}  // namespace win
