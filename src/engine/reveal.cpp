// The picture reveal and darkening. Units are painted onto the tiles of the planned end state,
// so the picture stands whole when the pass's last move ends. Random probing first; towards the
// end a precomputed interleaved list (or, for plain darkening, an inward spiral) takes over, so
// no unit waits for a long scan.
//
// A step works in two halves: it picks its units (random draws, scans, state counts, thresholds,
// phase changes) into a short batch and then paints the batch in the same order. Picking never
// looks at a pixel and painting never looks at a state, so the result is that of painting unit
// by unit, while the painting asks for all of the batch's pixels before it reads any, so that
// their waits for memory overlap instead of coming one after another. It finds each context's
// pixels once per batch, not once per pixel, and reads and writes them as stored. Picking stays
// a short loop of its own for the same reason: the processor overlaps several probes' reads of
// their states only while a turn of the loop is short (placing each unit as it was picked ran
// fewer instructions but took longer).
#include "engine/reveal.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/channel_mix.h"
#include "engine/grid.h"
#include "engine/picture.h"
#include "engine/planning.h"
#include "engine/slide.h"
#include "settings/settings.h"

using namespace win;

// --- module state ---
uint16_t revealPhase = 0;
uint32_t revealRemaining = 0;
uint32_t revealTotal = 0;
uint16_t revealQuota = 0;
uint16_t darkenSteps = 0;
uint16_t spiralX = 0;
uint16_t spiralY = 0;
uint16_t spiralDir = 0;
uint16_t spiralLeft = 0;
uint16_t spiralTop = 0;
uint16_t spiralRight = 0;
uint16_t spiralBottom = 0;

namespace {

enum class Writer { Copy, Halve, Blend, FadeToHalf };

struct Threshold {
  uint32_t remaining;
  uint32_t total;
  uint16_t k;
};
constexpr Threshold kThresholds[] = {{32761, 60000, 181}, {19881, 35000, 141}, {10000, 20000, 100},
                                     {2500, 5000, 50},    {400, 800, 20},      {100, 200, 10}};
constexpr uint32_t kHighestThreshold = 32761;

struct Surfaces {
  HDC screen;
  HDC copy;
  HDC picture;
};

constexpr bool Fading(Writer writer) {
  return writer == Writer::Blend || writer == Writer::FadeToHalf;
}

// Division by a 16-bit divisor as a multiply: with m = 2^32 / d + 1, (n * m) >> 32 is n / d
// exactly for every n and d below 2^16 (the error n * (m * d - 2^32) / 2^32 stays below 1).
struct Divisor {
  uint32_t d = 1;
  uint64_t m = (uint64_t(1) << 32) + 1;
};

inline uint32_t Quotient(const Divisor& v, uint32_t n) {
  return static_cast<uint32_t>((n * v.m) >> 32);
}

inline uint32_t Remainder(const Divisor& v, uint32_t n) {
  return n - Quotient(v, n) * v.d;
}

// The multiplier is itself a division, so each use keeps its own and makes it anew only when
// the divisor changes (a new picture or grid), not at every step.
const Divisor& DivisorFor(Divisor* kept, uint32_t d) {
  if (kept->d != d) *kept = Divisor{d, (uint64_t(1) << 32) / d + 1};
  return *kept;
}

// --- state bytes ---

int8_t* StateByte(uint16_t x, uint16_t y) {
  int b = 0;
  while (b < kBandCount - 1 && y >= bandFirstRow[b + 1]) ++b;
  return bandData[b] + uint32_t(y - bandFirstRow[b]) * pictureWidth + x;
}

// The bands in use: every band up to the one that holds the picture's last row.
int BandsInUse() {
  int n = 1;
  while (n < kBandCount && bandFirstRow[n] < pictureHeight) ++n;
  return n;
}

// Each row's band and first state, made anew only when the bands change (a new picture): a
// probe's state is then one lookup.
struct RowStarts {
  int8_t* data[kBandCount] = {};
  uint16_t firstRow[kBandCount + 1] = {};
  uint32_t bytes[kBandCount] = {};
  uint16_t width = 0, height = 0;
  int bands = 1;
  std::vector<int8_t*> row;
  std::vector<uint8_t> band;
  std::vector<uint32_t> left;  // each row's states from its first to its band's end
};

const RowStarts& CurrentRowStarts() {
  static RowStarts kept;
  if (kept.width == pictureWidth && kept.height == pictureHeight &&
      std::equal(std::begin(kept.data), std::end(kept.data), bandData) &&
      std::equal(std::begin(kept.firstRow), std::end(kept.firstRow), bandFirstRow) &&
      std::equal(std::begin(kept.bytes), std::end(kept.bytes), bandBytes))
    return kept;
  std::memcpy(kept.data, bandData, sizeof kept.data);
  std::memcpy(kept.firstRow, bandFirstRow, sizeof kept.firstRow);
  std::memcpy(kept.bytes, bandBytes, sizeof kept.bytes);
  kept.width = pictureWidth;
  kept.height = pictureHeight;
  kept.bands = BandsInUse();
  kept.row.assign(pictureHeight, nullptr);
  kept.band.assign(pictureHeight, 0);
  kept.left.assign(pictureHeight, 0);
  int b = 0;
  for (uint16_t y = 0; y < pictureHeight; ++y) {
    while (b < kBandCount - 1 && y >= bandFirstRow[b + 1]) ++b;
    kept.band[y] = static_cast<uint8_t>(b);
    const uint32_t offset = uint32_t(y - bandFirstRow[b]) * pictureWidth;
    kept.row[y] = bandData[b] + offset;
    kept.left[y] = bandBytes[b] > offset ? bandBytes[b] - offset : 0;
  }
  return kept;
}

// The bands as one step sees them; rows below the picture's height only.
struct StateMap {
  int bands;
  uint16_t width;
  int8_t* const* rows;    // each row's first state
  const uint8_t* bandOf;  // each row's band
  const uint32_t* left;   // each row's states from its first to its band's end
};

StateMap MapStates() {
  const RowStarts& r = CurrentRowStarts();
  return StateMap{r.bands, pictureWidth, r.row.data(), r.band.data(), r.left.data()};
}

inline int BandOf(const StateMap& map, uint16_t y) {
  return map.bandOf[y];
}

inline int8_t* StateAt(const StateMap& map, uint16_t x, uint16_t y) {
  return map.rows[y] + x;
}

// States are 0..limit and limit is at most 32, so a window of states is checked at once: where
// the processor has 128-bit lanes sixteen states by a signed byte compare, otherwise eight in a
// word, which has one below limit exactly when (v - limit * 0x01..01) & ~v & 0x80..80 is not 0
// (a borrow only runs upward from a byte below limit). Either way the lowest flag is the first
// state below limit.
#if defined(__SSE2__)
constexpr uint32_t kWindow = 16;
constexpr int kFlagBits = 0;  // one flag bit per state
using Limits = __m128i;

inline Limits LimitsOf(int limit) {
  return _mm_set1_epi8(static_cast<char>(limit));
}

inline uint64_t BelowFlags(const int8_t* p, Limits limits) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(limits, v)));
}
#else
constexpr uint32_t kWindow = 8;
constexpr int kFlagBits = 3;  // eight flag bits per state
using Limits = uint64_t;

inline Limits LimitsOf(int limit) {
  return 0x0101010101010101ull * static_cast<uint64_t>(limit);
}

inline uint64_t BelowFlags(const int8_t* p, Limits limits) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return (v - limits) & ~v & 0x8080808080808080ull;
}
#endif

// The window offset of the first state that a non-zero BelowFlags flags.
inline uint32_t FirstFlagged(uint64_t below) {
  return static_cast<uint32_t>(__builtin_ctzll(below)) >> kFlagBits;
}

// Offset of the first state byte below limit in p[from, to), or to. A window at a time.
uint32_t FirstBelow(const int8_t* p, uint32_t from, uint32_t to, int limit) {
  const Limits limits = LimitsOf(limit);
  uint32_t i = from;
  for (; i + kWindow <= to; i += kWindow) {
    const uint64_t below = BelowFlags(p + i, limits);
    if (below) return i + FirstFlagged(below);
  }
  for (; i < to; ++i)
    if (p[i] < limit) return i;
  return to;
}

// The first pixel at or after (x, y) in scan order, wrapping at the end, whose state is below
// limit; false when there is none.
bool NextUnfinished(const StateMap& map, uint16_t* x, uint16_t* y, int limit) {
  const uint16_t w = map.width;
  const int bands = map.bands;
  const int b = BandOf(map, *y);
  const uint32_t start = uint32_t(*y - bandFirstRow[b]) * w + *x;
  for (int k = 0; k <= bands; ++k) {
    const int band = b + k < bands ? b + k : b + k - bands;
    const uint32_t from = k == 0 ? start : 0;
    const uint32_t to = k == bands ? start : bandBytes[band];
    const uint32_t at = FirstBelow(bandData[band], from, to, limit);
    if (at < to) {
      *y = static_cast<uint16_t>(bandFirstRow[band] + at / w);
      *x = static_cast<uint16_t>(at % w);
      return true;
    }
  }
  return false;
}

// --- colours ---

// Pixels as stored, 0x00RRGGBB. Every writer treats the three channels alike, so it needs no
// colour made of them.

uint32_t Halve(uint32_t pixel) {
  return (pixel >> 1) & 0x7F7F7F;
}

inline uint32_t NewPixel(Writer writer, uint32_t picture, uint32_t current, uint16_t level) {
  switch (writer) {
    case Writer::Copy: return picture & 0xFFFFFF;
    case Writer::Halve: return Halve(picture);
    case Writer::Blend: return mix::Mix(current, picture, uint16_t(saverSettings.numFade - level));
    case Writer::FadeToHalf:
      return mix::Mix(current, Halve(picture), uint16_t(darkenSteps - level));
  }
  return picture;
}

// --- painting ---

struct Unit {
  uint16_t x, y, level;
};

// Units placed at a time: their pixels are asked for together, so the batch's waits for memory
// overlap; small enough for the first-level cache.
constexpr int kBatchUnits = 128;

// Units that may wait to be painted. The slide lets all the steps between two of its frames
// pick their units and paints them when it shows the frame: nothing looks at the tiles' pixels
// in between, and painting many at once pays the step's fixed costs once. A move at the
// largest tiles picks about twice this many.
constexpr int kPendingUnits = 32768;

// CLR_INVALID as a stored pixel, for a picture pixel that is not there.
const uint32_t kNoPixel = 0xFFFFFF;

inline void Prefetch(const void* p) {
  __builtin_prefetch(p);
}

// The pixels of a rectangle that a view holds whole: points in it need no clip check each.
struct Plane {
  uint32_t* first = nullptr;  // the rectangle's top-left pixel; null: not held whole
  ptrdiff_t stride = 0;
};

inline Plane PlaneOf(const PixelView& v, int left, int top, int width, int height) {
  const int64_t x = int64_t(left) - v.left, y = int64_t(top) - v.top;
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > v.width || y + height > v.height)
    return Plane{};
  return Plane{v.corner + y * v.stride + x, v.stride};
}

// Point (x, y) of the rectangle, from its top-left.
inline uint32_t* At(const Plane& p, int x, int y) {
  return p.first + y * p.stride + x;
}

// A unit that lands on the sliding tile, at (px, py) of the tile's bitmap.
struct TileUnit {
  const uint32_t* picture;
  uint16_t px, py;
  uint16_t level;
};

// The sliding tile's units of a painting, gathered while the others are painted.
TileUnit tileUnits[kPendingUnits];
uint32_t tileColours[kPendingUnits];

// The sliding tile's bitmap is a surface of its own, so its units keep their order among
// themselves only; the slide shows the tile on the screen after the step.
template <Writer writer>
void PaintTileUnits(const Surfaces& s, const TileUnit* units, int count) {
  if (count == 0) return;
  constexpr bool reads = Fading(writer);
  // The picture's pixels are read while the views still hold.
  for (int i = 0; i < count; ++i) tileColours[i] = *units[i].picture;
  HGDIOBJ previous = SelectObject(s.copy, slidingTileBitmap);
  if (!previous) return;
  const PixelView tile = ViewPixels(s.copy);
  for (int i = 0; i < count; ++i) {
    uint32_t* d = PixelAt(tile, units[i].px, units[i].py);
    const uint32_t color =
        NewPixel(writer, tileColours[i], reads ? (d ? *d : kNoPixel) : 0, units[i].level);
    if (d) *d = color;
  }
  SelectObject(s.copy, previous);
}

// The slide's form: the sliding tile's image stays in the copy at the tile's cell until the move
// ends, so its units are painted there, and not on the window.
template <Writer writer>
void PaintTileUnitsInCopy(const PixelView& copy, const TileUnit* units, int count) {
  constexpr bool reads = Fading(writer);
  const int left = grid.tileColumn[slidingTile] * grid.tileWidth;
  const int top = grid.tileRow[slidingTile] * grid.tileHeight;
  for (int i = 0; i < count; ++i) {
    uint32_t* d = PixelAt(copy, left + units[i].px, top + units[i].py);
    const uint32_t color =
        NewPixel(writer, *units[i].picture, reads ? (d ? *d : kNoPixel) : 0, units[i].level);
    if (d) *d = color;
  }
}

// Where the sliding tile's units go: its bitmap, or the copy at the tile's cell.
enum class TileImage { Bitmap, Copy };

template <Writer writer>
void PaintOnTile(const Surfaces& s, TileImage image, const PixelView& copy, const TileUnit* units,
                 int count) {
  if (image == TileImage::Copy)
    PaintTileUnitsInCopy<writer>(copy, units, count);
  else
    PaintTileUnits<writer>(s, units, count);
}

// Where each picture column (or row) falls on the grid: its cell and its place in the cell.
// Made anew only when the picture or the grid changes, so that finding a unit's cell is a
// lookup, not a division.
constexpr uint16_t kOffGrid = 0xFFFF;  // right of (or below) the grid: no tile's
struct AxisPlace {
  uint16_t cell, offset;
};

struct AxisPlaces {
  uint64_t key = 0;  // first, count, tile and cells of the table
  std::vector<AxisPlace> place;
};

inline const AxisPlace* PlacesOf(AxisPlaces* kept, uint16_t first, uint16_t count, uint16_t tile,
                                 uint16_t cells) {
  const uint64_t key =
      uint64_t(first) | uint64_t(count) << 16 | uint64_t(tile) << 32 | uint64_t(cells) << 48;
  if (kept->key == key && kept->place.size() == count) return kept->place.data();
  kept->key = key;
  kept->place.resize(count);
  for (uint16_t i = 0; i < count; ++i) {
    // Screen coordinates are 16 bits wide.
    const uint16_t at = static_cast<uint16_t>(first + i);
    const uint32_t cell = at / tile;
    kept->place[i] = cell < cells ? AxisPlace{uint16_t(cell), uint16_t(at - cell * tile)}
                                  : AxisPlace{kOffGrid, 0};
  }
  return kept->place.data();
}

// A unit on the window and the copy, at the same place of each.
struct WindowUnit {
  const uint32_t* picture;
  ptrdiff_t at;
  uint16_t level;
};

// The usual case: the picture's window lies in its bitmap and the grid in the window and the
// copy, which are laid out alike. No pixel then needs a check of its own, and a unit's place in
// the window is its place in the copy.
template <Writer writer>
void PaintWhole(const Surfaces& s, TileImage image, const Unit* units, int count,
                const Plane& picturePlane, const Plane& copyPlane, uint32_t* screenFirst,
                const PixelView& screen, const PixelView& copy) {
  static AxisPlaces keptColumns, keptRows;
  const AxisPlace* columns =
      PlacesOf(&keptColumns, pictureScreenX, pictureWidth, grid.tileWidth, grid.columns);
  const AxisPlace* rows =
      PlacesOf(&keptRows, pictureScreenY, pictureHeight, grid.tileHeight, grid.rows);
  const uint16_t width = pictureWidth, height = pictureHeight, sliding = slidingTile;
  const uint32_t tileWidth = grid.tileWidth, tileHeight = grid.tileHeight;
  const ptrdiff_t stride = copyPlane.stride, tileStep = ptrdiff_t(tileHeight) * stride;
  uint32_t* const copyFirst = copyPlane.first;
  WindowUnit onWindow[kBatchUnits];
  TileUnit* onTileEnd = tileUnits;
  // The grid columns (low half) and rows (high half) of the tiles drawn on: the drawn rectangle
  // is reported as whole tiles, as a batch's units lie scattered over them anyway.
  uint64_t tiles = 0;
  for (const Unit *batch = units, *last = units + count; batch != last;) {
    const Unit* const end = batch + std::min<ptrdiff_t>(kBatchUnits, last - batch);
    WindowUnit* onWindowEnd = onWindow;
    // Places first, each with its pixels asked for at once: the pixels lie scattered over
    // screen-sized buffers, so each is a wait for memory, and the batch's waits then overlap.
    for (const Unit* u = batch; u != end; ++u) {
      if (u->x >= width || u->y >= height) continue;  // not a pixel of the picture
      const AxisPlace column = columns[u->x], row = rows[u->y];
      // The strip right of or below the grid belongs to no tile; the hole's cell is not drawn.
      if (column.cell == kOffGrid || row.cell == kOffGrid) continue;
      const uint16_t t = grid.plannedCells[column.cell][row.cell];
      if (t == 0) continue;
      const uint32_t* picture = At(picturePlane, u->x, u->y);
      Prefetch(picture);
      if (t == sliding) {
        *onTileEnd++ = TileUnit{picture, column.offset, row.offset, u->level};
        continue;
      }
      const uint32_t tileColumn = grid.tileColumn[t], tileRow = grid.tileRow[t];
      static_assert(kMaxColumns <= 32 && kMaxRows <= 32);
      tiles |= uint64_t(1) << tileColumn | uint64_t(1) << (tileRow + 32);
      const ptrdiff_t at = tileRow * tileStep + ptrdiff_t(row.offset) * stride +
                           (tileColumn * tileWidth + column.offset);
      Prefetch(copyFirst + at);
      Prefetch(screenFirst + at);
      *onWindowEnd++ = WindowUnit{picture, at, u->level};
    }
    for (const WindowUnit* u = onWindow; u != onWindowEnd; ++u) {
      uint32_t* const copy = copyFirst + u->at;
      const uint32_t color = NewPixel(writer, *u->picture, Fading(writer) ? *copy : 0, u->level);
      screenFirst[u->at] = color;
      *copy = color;
    }
    batch = end;
  }
  if (tiles) {
    const uint32_t tileColumns = uint32_t(tiles), tileRows = uint32_t(tiles >> 32);
    const int w = tileWidth, h = tileHeight;
    NoteDrawn(screen,
              RECT{__builtin_ctz(tileColumns) * w, __builtin_ctz(tileRows) * h,
                   (32 - __builtin_clz(tileColumns)) * w, (32 - __builtin_clz(tileRows)) * h});
  }
  PaintOnTile<writer>(s, image, copy, tileUnits, int(onTileEnd - tileUnits));
}

// Otherwise every pixel is checked: a clipped pixel reads as CLR_INVALID and takes no write.
template <Writer writer>
void PaintChecked(const Surfaces& s, TileImage image, const Unit* units, int count,
                  const PixelView& picture, const PixelView& copy, const PixelView& screen) {
  constexpr bool reads = Fading(writer);
  static Divisor keptWidth, keptHeight;
  const Divisor& byWidth = DivisorFor(&keptWidth, grid.tileWidth);
  const Divisor& byHeight = DivisorFor(&keptHeight, grid.tileHeight);
  struct Spot {
    const uint32_t* picture;
    uint32_t* screen;
    uint32_t* copy;
    int px, py;
    uint16_t level;
  };
  Spot onWindow[kBatchUnits];
  int tileCount = 0;
  int left = 0x7FFFFFFF, top = 0x7FFFFFFF, right = -0x7FFFFFFF, bottom = -0x7FFFFFFF;
  for (int first = 0; first < count; first += kBatchUnits) {
    const int end = std::min(count, first + kBatchUnits);
    int windowCount = 0;
    for (int i = first; i < end; ++i) {
      const uint16_t sx = static_cast<uint16_t>(units[i].x + pictureScreenX);
      const uint16_t sy = static_cast<uint16_t>(units[i].y + pictureScreenY);
      const uint32_t column = Quotient(byWidth, sx), row = Quotient(byHeight, sy);
      if (column >= grid.columns || row >= grid.rows) continue;
      const uint16_t t = grid.plannedCells[column][row];
      if (t == 0) continue;
      const uint32_t* p =
          PixelAt(picture, units[i].x + pictureSourceX, units[i].y + pictureSourceY);
      if (!p) p = &kNoPixel;
      const int ox = sx - column * grid.tileWidth, oy = sy - row * grid.tileHeight;
      if (t == slidingTile) {
        tileUnits[tileCount++] = TileUnit{p, uint16_t(ox), uint16_t(oy), units[i].level};
        continue;
      }
      const int px = grid.tileColumn[t] * grid.tileWidth + ox;
      const int py = grid.tileRow[t] * grid.tileHeight + oy;
      onWindow[windowCount++] =
          Spot{p, PixelAt(screen, px, py), PixelAt(copy, px, py), px, py, units[i].level};
    }
    for (int i = 0; i < windowCount; ++i) {
      const Spot& spot = onWindow[i];
      const uint32_t current = reads ? (spot.copy ? *spot.copy : kNoPixel) : 0;
      const uint32_t color = NewPixel(writer, *spot.picture, current, spot.level);
      if (spot.screen) {
        *spot.screen = color;
        left = std::min(left, spot.px);
        top = std::min(top, spot.py);
        right = std::max(right, spot.px);
        bottom = std::max(bottom, spot.py);
      }
      if (spot.copy) *spot.copy = color;
    }
  }
  if (left <= right) NoteDrawn(screen, RECT{left, top, right + 1, bottom + 1});
  PaintOnTile<writer>(s, image, copy, tileUnits, tileCount);
}

// Paints picture pixels onto the tiles planned for their screen cells, wherever those tiles are
// now, in the order given. One routine per writer, so that the writer's choices are made once,
// not per unit.
template <Writer writer>
void PaintUnits(const Surfaces& s, TileImage image, const Unit* units, int count) {
  // Only single pixels are drawn until the sliding tile's turn, so the views hold till then.
  const PixelView picture = ViewPixels(s.picture), copy = ViewPixels(s.copy),
                  screen = ViewPixels(s.screen);
  const int gridWidth = grid.columns * grid.tileWidth, gridHeight = grid.rows * grid.tileHeight;
  const Plane picturePlane =
      PlaneOf(picture, pictureSourceX, pictureSourceY, pictureWidth, pictureHeight);
  const Plane copyPlane = PlaneOf(copy, 0, 0, gridWidth, gridHeight);
  const Plane screenPlane = PlaneOf(screen, 0, 0, gridWidth, gridHeight);
  if (picturePlane.first && copyPlane.first && screenPlane.first &&
      copyPlane.stride == screenPlane.stride)
    return PaintWhole<writer>(s, image, units, count, picturePlane, copyPlane, screenPlane.first,
                              screen, copy);
  PaintChecked<writer>(s, image, units, count, picture, copy, screen);
}

// The units picked and not yet painted, the writer they were picked for and where the sliding
// tile's go.
struct Pending {
  Writer writer = Writer::Copy;
  TileImage image = TileImage::Copy;
  int count = 0;
  Unit units[kPendingUnits];
};
Pending pending;

// Paints the pending units, with the picture selected.
void PaintPending(const Surfaces& s) {
  const int n = pending.count;
  pending.count = 0;
  if (n == 0) return;
  const TileImage image = pending.image;
  HGDIOBJ previous = SelectObject(s.picture, pictureBitmap);
  switch (pending.writer) {
    case Writer::Copy: PaintUnits<Writer::Copy>(s, image, pending.units, n); break;
    case Writer::Halve: PaintUnits<Writer::Halve>(s, image, pending.units, n); break;
    case Writer::Blend: PaintUnits<Writer::Blend>(s, image, pending.units, n); break;
    case Writer::FadeToHalf: PaintUnits<Writer::FadeToHalf>(s, image, pending.units, n); break;
  }
  SelectObject(s.picture, previous);
}

// A step picks into this: the surfaces to paint on when the pending units fill up.
struct Batch {
  const Surfaces* surfaces;
};

// When the pending units fill up they are painted at once.
void AddUnit(Batch* batch, uint16_t x, uint16_t y, uint16_t level) {
  pending.units[pending.count++] = Unit{x, y, level};
  if (pending.count == kPendingUnits) PaintPending(*batch->surfaces);
}


// --- picking ---

void SetPhase(uint16_t phase) {
  if (phase == revealPhase) return;
  revealPhase = phase;
  seam::TraceEvent("phase").Int("phase", phase).Emit();
}

void PickFromSpiral(const StateMap& map, Batch* batch);

// Moves a probe `skip` states on in scan order, within its band.
inline void SkipStates(const StateMap& map, uint32_t skip, uint16_t* x, uint16_t* y,
                       int8_t** state) {
  *state += skip;
  uint32_t at = *x + skip;
  // A picture narrower than the skip wraps more than one row.
  while (at >= map.width) {
    at -= map.width;
    ++*y;
  }
  *x = static_cast<uint16_t>(at);
}

// How many of the last step's probes met a finished pixel, of how many.
uint32_t finishedProbes = 0, probesMade = 0;

// Random probing: a random pixel, or the next unfinished one after it in scan order. Most scans
// end in the window of states from the probe's own, found without the scan's setup. With
// `windowFirst` every probe looks at its window before its own state: late in a phase that state
// is finished so often that a branch on it would go the wrong way at every few units.
//
// A probe's pixel does not depend on any state, so the draws are made a few units ahead and
// their states asked for at once: each is a wait for memory, and the waits then overlap. A
// probing that ends early gives back the draws of the units it did not make.
template <bool windowFirst>
void ProbeUnits(Batch* batch, uint16_t limit) {
  constexpr int kAhead = 16;
  const StateMap map = MapStates();
  static Divisor keptWidth, keptHeight;
  const Divisor& byWidth = DivisorFor(&keptWidth, pictureWidth);
  const Divisor& byHeight = DivisorFor(&keptHeight, pictureHeight);
  const bool quarterRule = pending.writer == Writer::Halve;
  const uint32_t quarter = revealTotal / 4;
  // Above this count no unit can end the pass, start the spiral or build the list.
  const uint32_t quiet = quarterRule ? quarter : kHighestThreshold;
  const uint16_t quota = revealQuota;
  // Local counts: a state byte's write could be any variable's, so a global (or the batch's
  // count) would be read back after every unit.
  uint32_t remaining = revealRemaining, finished = 0;
  int n = pending.count;
  uint16_t q = 0;
  const Limits limits = LimitsOf(limit);
  uint16_t drawnX[kAhead], drawnY[kAhead];
  uint32_t drawnState[kAhead];  // the generator's state after each unit's draws
  while (q < quota) {
    const int ahead = std::min<int>(kAhead, quota - q);
    for (int j = 0; j < ahead; ++j) {
      drawnX[j] = static_cast<uint16_t>(Remainder(byWidth, unsigned(RandomNumber())));
      drawnY[j] = static_cast<uint16_t>(Remainder(byHeight, unsigned(RandomNumber())));
      drawnState[j] = RandomState();
      Prefetch(StateAt(map, drawnX[j], drawnY[j]));
    }
    for (int j = 0; j < ahead; ++j, ++q) {
      uint16_t x = drawnX[j], y = drawnY[j];
      int8_t* state = StateAt(map, x, y);
      uint64_t below = 0;
      if (windowFirst || *state >= static_cast<int>(limit))
        below = x + kWindow <= map.left[y] ? BelowFlags(state, limits) : 0;
      if (below) {
        const uint32_t skip = FirstFlagged(below);
        finished += skip != 0;
        SkipStates(map, skip, &x, &y, &state);
      } else if (*state >= static_cast<int>(limit)) {
        ++finished;
        if (!NextUnfinished(map, &x, &y, limit)) {
          // Units left but every pixel finished: the counts are off; end the pass.
          SeedRandom(drawnState[j]);
          pending.count = n;
          revealRemaining = 0;
          SetPhase(revealPhase + 2);
          return;
        }
        state = StateAt(map, x, y);
      }
      pending.units[n++] = Unit{x, y, static_cast<uint16_t>(++*state)};
      if (n == kPendingUnits) {
        pending.count = n;
        PaintPending(*batch->surfaces);
        n = 0;
      }
      if (--remaining > quiet) continue;
      pending.count = n;
      if (remaining == 0) {
        SeedRandom(drawnState[j]);
        revealRemaining = 0;
        SetPhase(revealPhase + 2);
        return;
      }
      if (quarterRule) {
        SeedRandom(drawnState[j]);
        revealRemaining = remaining;
        SetPhase(11);
        PickFromSpiral(map, batch);
        return;
      }
      for (const Threshold& row : kThresholds) {
        if (remaining == row.remaining && revealTotal > row.total) {
          SeedRandom(drawnState[j]);
          revealRemaining = remaining;
          BuildRevealList(limit, row.k);
          return;
        }
      }
    }
  }
  pending.count = n;
  revealRemaining = remaining;
  finishedProbes = finished;
  probesMade = q;
}

// Either way the same pixels are picked; the last step's probes tell which way is quicker now.
void PickByProbing(Batch* batch, uint16_t limit) {
  if (finishedProbes * 4 > probesMade)
    ProbeUnits<true>(batch, limit);
  else
    ProbeUnits<false>(batch, limit);
}

// Units from the top of the list down.
void PickFromList(Batch* batch) {
  // Only a list that was built holds the units; nothing else may index it.
  if (!revealListX || !revealListY || revealRemaining > uint32_t(kRevealListEntries)) return;
  const StateMap map = MapStates();
  const bool fading = Fading(pending.writer);
  for (uint16_t q = 0; q < revealQuota; ++q) {
    const uint32_t p = revealRemaining - 1;
    const uint16_t x = revealListX[p], y = revealListY[p];
    // The plain reveal leaves the states alone.
    AddUnit(batch, x, y, fading ? static_cast<uint16_t>(++*StateAt(map, x, y)) : 0);
    if (--revealRemaining == 0) {
      SetPhase(revealPhase + 1);
      return;
    }
  }
}

// One position further along the clockwise inward walk; false when the walk has run out.
bool AdvanceSpiral() {
  for (int turns = 0; turns < 4; ++turns) {
    switch (spiralDir) {
      case 0:
        if (spiralX < spiralRight || spiralX == 0xFFFF) {
          ++spiralX;
          return true;
        }
        spiralDir = 1;
        ++spiralTop;
        break;
      case 1:
        if (spiralY < spiralBottom) {
          ++spiralY;
          return true;
        }
        spiralDir = 2;
        --spiralRight;
        break;
      case 2:
        if (spiralX > spiralLeft) {
          --spiralX;
          return true;
        }
        spiralDir = 3;
        --spiralBottom;
        break;
      default:
        if (spiralY > spiralTop) {
          --spiralY;
          return true;
        }
        spiralDir = 0;
        ++spiralLeft;
        break;
    }
  }
  return false;
}

// Darkens the pixels that random probing left, outside in.
void PickFromSpiral(const StateMap& map, Batch* batch) {
  for (uint16_t q = 0; q < revealQuota; ++q) {
    for (;;) {
      if (!AdvanceSpiral()) {
        revealRemaining = 0;
        SetPhase(12);
        return;
      }
      if (spiralX < pictureWidth && spiralY < pictureHeight && *StateAt(map, spiralX, spiralY) <= 0)
        break;
    }
    AddUnit(batch, spiralX, spiralY, 0);
    if (--revealRemaining == 0) {
      SetPhase(12);
      return;
    }
  }
}

// --- steps ---

enum class Source { Probing, List, Spiral };

// One step's units, picked from `source`. Units of another writer (or for another tile image)
// still waiting are painted first, so that each is painted by its own.
void PickStep(const Surfaces& s, TileImage image, Writer writer, uint16_t limit, Source source) {
  if (pending.count && (pending.writer != writer || pending.image != image)) PaintPending(s);
  pending.writer = writer;
  pending.image = image;
  Batch batch{&s};
  switch (source) {
    case Source::Probing: PickByProbing(&batch, limit); break;
    case Source::List: PickFromList(&batch); break;
    case Source::Spiral: PickFromSpiral(MapStates(), &batch); break;
  }
}

// A pass without bands, units or tiles has nothing to paint.
bool Ready() {
  return bandData[0] != nullptr && revealRemaining != 0 && pictureWidth && pictureHeight &&
         grid.tileWidth && grid.tileHeight;
}

void DarkenStepFaded(const Surfaces& s, TileImage image) {
  if (revealPhase > 11 || !Ready()) return;
  PickStep(s, image, Writer::FadeToHalf, darkenSteps,
           revealPhase == 10 ? Source::Probing : Source::List);
}

void DarkenStepPlain(const Surfaces& s, TileImage image) {
  if (revealPhase > 11 || !Ready()) return;
  PickStep(s, image, Writer::Halve, 1, revealPhase == 10 ? Source::Probing : Source::Spiral);
}

void PickFaded(const Surfaces& s, TileImage image) {
  if (revealPhase >= 10) return DarkenStepFaded(s, image);
  if (revealPhase > 1 || !Ready()) return;
  PickStep(s, image, Writer::Blend, saverSettings.numFade,
           revealPhase == 0 ? Source::Probing : Source::List);
}

void PickPlain(const Surfaces& s, TileImage image) {
  if (revealPhase >= 10) return DarkenStepPlain(s, image);
  if (revealPhase > 1 || !Ready()) return;
  PickStep(s, image, Writer::Copy, 1, revealPhase == 0 ? Source::Probing : Source::List);
}

}  // namespace

int PixelState(uint16_t x, uint16_t y) {
  return *StateByte(x, y);
}

void IncrementPixelState(uint16_t x, uint16_t y) {
  ++*StateByte(x, y);
}

void ClearPixelStates() {
  for (int b = 0; b < kBandCount; ++b)
    if (bandBlock[b] && bandData[b]) std::memset(bandData[b], 0, bandBytes[b]);
}

void BuildRevealList(uint16_t limit, uint16_t k) {
  const uint32_t capacity = uint32_t(k) * k;
  uint32_t n = 0;
  if (revealListX && revealListY && capacity <= uint32_t(kRevealListEntries)) {
    // Scan order is the bands' byte order.
    for (int b = 0, bands = BandsInUse(); b < bands; ++b) {
      const int8_t* states = bandData[b];
      uint16_t x = 0, y = bandFirstRow[b];
      for (uint32_t i = 0; i < bandBytes[b]; ++i) {
        for (int s = states[i]; s < static_cast<int>(limit) && n < capacity; ++s) {
          const uint32_t p = (n % k) * k + n / k;
          revealListX[p] = x;
          revealListY[p] = y;
          ++n;
        }
        if (++x == pictureWidth) {
          x = 0;
          ++y;
        }
      }
    }
  }
  // Without a full list there is nothing to take the units from: probing goes on.
  if (n != capacity || revealRemaining != capacity) return;
  const uint32_t stepsLeft = movePlan.plannedSteps - movePlan.stepsDone;
  // No step left in the pass: take all the units at the next step.
  const uint32_t quota = stepsLeft ? revealRemaining / stepsLeft + 1 : revealRemaining;
  revealQuota = static_cast<uint16_t>(quota);
  SetPhase(revealPhase + 1);
}

void SetRevealPhase(uint16_t phase) {
  SetPhase(phase);
}

void RevealStepFaded(HDC screenDc, HDC copyDc, HDC pictureDc) {
  const Surfaces s{screenDc, copyDc, pictureDc};
  PickFaded(s, TileImage::Bitmap);
  PaintPending(s);
}

void RevealStepPlain(HDC screenDc, HDC copyDc, HDC pictureDc) {
  const Surfaces s{screenDc, copyDc, pictureDc};
  PickPlain(s, TileImage::Bitmap);
  PaintPending(s);
}

void PickRevealStepFaded(HDC screenDc, HDC copyDc, HDC pictureDc) {
  PickFaded(Surfaces{screenDc, copyDc, pictureDc}, TileImage::Copy);
}

void PickRevealStepPlain(HDC screenDc, HDC copyDc, HDC pictureDc) {
  PickPlain(Surfaces{screenDc, copyDc, pictureDc}, TileImage::Copy);
}

void PaintPickedUnits(HDC screenDc, HDC copyDc, HDC pictureDc) {
  PaintPending(Surfaces{screenDc, copyDc, pictureDc});
}
