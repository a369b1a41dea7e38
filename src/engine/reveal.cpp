// The picture reveal and darkening. Units are painted onto the tiles of the planned end state,
// so the picture stands whole when the pass's last move ends. Random probing first; towards the
// end a precomputed interleaved list (or, for plain darkening, an inward spiral) takes over, so
// no unit waits for a long scan.
#include "engine/reveal.h"

#include <cstring>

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

struct Surfaces {
  HDC screen;
  HDC copy;
  HDC picture;
};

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

// Offset of the first state byte below limit in p[from, to), or to. Eight states at a time:
// states are 0..limit and limit is at most 128, so a word has a byte below limit exactly when
// (v - limit * 0x01..01) & ~v & 0x80..80 is not 0.
uint32_t FirstBelow(const int8_t* p, uint32_t from, uint32_t to, int limit) {
  const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  const uint64_t limits = ones * static_cast<uint64_t>(limit);
  uint32_t i = from;
  for (; i + 8 <= to; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    if ((v - limits) & ~v & highs) break;
  }
  for (; i < to; ++i)
    if (p[i] < limit) return i;
  return to;
}

// The first pixel at or after (x, y) in scan order, wrapping at the end, whose state is below
// limit; false when there is none.
bool NextUnfinished(uint16_t* x, uint16_t* y, int limit) {
  const uint16_t w = pictureWidth;
  const int bands = BandsInUse();
  int b = 0;
  while (b < bands - 1 && *y >= bandFirstRow[b + 1]) ++b;
  const uint32_t start = uint32_t(*y - bandFirstRow[b]) * w + *x;
  for (int k = 0; k <= bands; ++k) {
    const int band = (b + k) % bands;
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

// Rounded-up reciprocals 2^32 / n + 1: for dividends below 2^14 and n up to 64, multiplying by
// one and shifting gives the truncated quotient exactly, without a division per channel.
constexpr int kReciprocals = 64;
struct ReciprocalTable {
  uint64_t value[kReciprocals + 1];
  constexpr ReciprocalTable() : value() {
    for (int n = 1; n <= kReciprocals; ++n) value[n] = (uint64_t(1) << 32) / n + 1;
  }
};
constexpr ReciprocalTable kReciprocal;

// Per channel (d * D + P) / (d + 1).
COLORREF Mix(COLORREF current, COLORREF target, uint32_t d) {
  COLORREF out = 0;
  if (d + 1 > kReciprocals) {
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t dc = (current >> shift) & 0xFF, pc = (target >> shift) & 0xFF;
      out |= ((d * dc + pc) / (d + 1)) << shift;
    }
    return out;
  }
  const uint64_t reciprocal = kReciprocal.value[d + 1];
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t dc = (current >> shift) & 0xFF, pc = (target >> shift) & 0xFF;
    out |= static_cast<COLORREF>(((d * dc + pc) * reciprocal) >> 32) << shift;
  }
  return out;
}

COLORREF Halve(COLORREF color) {
  return (color >> 1) & 0x7F7F7F;
}

COLORREF NewColor(Writer writer, COLORREF picture, COLORREF current, uint16_t level) {
  switch (writer) {
    case Writer::Copy: return picture;
    case Writer::Halve: return Halve(picture);
    case Writer::Blend: return Mix(current, picture, uint16_t(saverSettings.numFade - level));
    case Writer::FadeToHalf: return Mix(current, Halve(picture), uint16_t(darkenSteps - level));
  }
  return picture;
}

// Paints picture pixel (x, y) onto the tile planned for its screen cell, wherever that tile is.
void WritePixel(const Surfaces& s, Writer writer, uint16_t x, uint16_t y, uint16_t level) {
  const uint16_t sx = static_cast<uint16_t>(x + pictureScreenX);
  const uint16_t sy = static_cast<uint16_t>(y + pictureScreenY);
  const uint16_t column = sx / grid.tileWidth, row = sy / grid.tileHeight;
  // The strip right of or below the grid belongs to no tile.
  if (column >= grid.columns || row >= grid.rows) return;
  const uint16_t t = grid.plannedCells[column][row];
  if (t == 0) return;
  const COLORREF p = GetPixel(s.picture, x + pictureSourceX, y + pictureSourceY);
  const bool reads = writer == Writer::Blend || writer == Writer::FadeToHalf;
  const int ox = sx % grid.tileWidth, oy = sy % grid.tileHeight;
  if (t == slidingTile) {
    HGDIOBJ previous = SelectObject(s.copy, slidingTileBitmap);
    COLORREF d = reads ? GetPixel(s.copy, ox, oy) : 0;
    SetPixel(s.copy, ox, oy, NewColor(writer, p, d, level));
    SelectObject(s.copy, previous);
    return;
  }
  const int px = grid.tileColumn[t] * grid.tileWidth + ox;
  const int py = grid.tileRow[t] * grid.tileHeight + oy;
  COLORREF d = reads ? GetPixel(s.copy, px, py) : 0;
  const COLORREF color = NewColor(writer, p, d, level);
  SetPixel(s.screen, px, py, color);
  SetPixel(s.copy, px, py, color);
}

void SetPhase(uint16_t phase) {
  if (phase == revealPhase) return;
  revealPhase = phase;
  seam::TraceEvent("phase").Int("phase", phase).Emit();
}

bool Fading(Writer writer) {
  return writer == Writer::Blend || writer == Writer::FadeToHalf;
}

void Spiral(const Surfaces& s);

// Random probing: a random pixel, or the next unfinished one after it in scan order.
void Probe(const Surfaces& s, uint16_t limit, Writer writer) {
  const uint16_t w = pictureWidth, h = pictureHeight;
  const bool quarterRule = writer == Writer::Halve;
  for (uint16_t q = 0; q < revealQuota; ++q) {
    uint16_t x = static_cast<uint16_t>(unsigned(RandomNumber()) % w);
    uint16_t y = static_cast<uint16_t>(unsigned(RandomNumber()) % h);
    // Units left but every pixel finished: the counts are off; end the pass.
    if (!NextUnfinished(&x, &y, limit)) {
      revealRemaining = 0;
      SetPhase(revealPhase + 2);
      return;
    }
    int8_t* state = StateByte(x, y);
    const uint16_t level = static_cast<uint16_t>(*state + 1);
    ++*state;
    WritePixel(s, writer, x, y, level);
    if (--revealRemaining == 0) {
      SetPhase(revealPhase + 2);
      return;
    }
    if (quarterRule) {
      if (revealRemaining <= revealTotal / 4) {
        SetPhase(11);
        Spiral(s);
        return;
      }
      continue;
    }
    for (const Threshold& row : kThresholds) {
      if (revealRemaining == row.remaining && revealTotal > row.total) {
        BuildRevealList(limit, row.k);
        return;
      }
    }
  }
}

// Units from the top of the list down.
void TakeFromList(const Surfaces& s, Writer writer) {
  // Only a list that was built holds the units; nothing else may index it.
  if (!revealListX || !revealListY || revealRemaining > uint32_t(kRevealListEntries)) return;
  for (uint16_t q = 0; q < revealQuota; ++q) {
    const uint32_t p = revealRemaining - 1;
    const uint16_t x = revealListX[p], y = revealListY[p];
    if (Fading(writer)) {
      int8_t* state = StateByte(x, y);
      WritePixel(s, writer, x, y, static_cast<uint16_t>(*state + 1));
      ++*state;
    } else {
      WritePixel(s, writer, x, y, 0);
    }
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
void Spiral(const Surfaces& s) {
  for (uint16_t q = 0; q < revealQuota; ++q) {
    for (;;) {
      if (!AdvanceSpiral()) {
        revealRemaining = 0;
        SetPhase(12);
        return;
      }
      if (spiralX < pictureWidth && spiralY < pictureHeight && PixelState(spiralX, spiralY) <= 0)
        break;
    }
    WritePixel(s, Writer::Halve, spiralX, spiralY, 0);
    if (--revealRemaining == 0) {
      SetPhase(12);
      return;
    }
  }
}

// Runs `body` with the picture selected into the picture context.
template <typename Body>
void WithPicture(HDC pictureDc, Body body) {
  HGDIOBJ previous = SelectObject(pictureDc, pictureBitmap);
  body();
  SelectObject(pictureDc, previous);
}

// A pass without bands or units has nothing to paint.
bool Ready() {
  return bandData[0] != nullptr && revealRemaining != 0 && pictureWidth && pictureHeight;
}

void DarkenStepFaded(const Surfaces& s) {
  if (revealPhase > 11 || !Ready()) return;
  WithPicture(s.picture, [&] {
    if (revealPhase == 10)
      Probe(s, darkenSteps, Writer::FadeToHalf);
    else
      TakeFromList(s, Writer::FadeToHalf);
  });
}

void DarkenStepPlain(const Surfaces& s) {
  if (revealPhase > 11 || !Ready()) return;
  WithPicture(s.picture, [&] {
    if (revealPhase == 10)
      Probe(s, 1, Writer::Halve);
    else
      Spiral(s);
  });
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
  if (revealPhase >= 10) return DarkenStepFaded(s);
  if (revealPhase > 1 || !Ready()) return;
  WithPicture(pictureDc, [&] {
    if (revealPhase == 0)
      Probe(s, saverSettings.numFade, Writer::Blend);
    else
      TakeFromList(s, Writer::Blend);
  });
}

void RevealStepPlain(HDC screenDc, HDC copyDc, HDC pictureDc) {
  const Surfaces s{screenDc, copyDc, pictureDc};
  if (revealPhase >= 10) return DarkenStepPlain(s);
  if (revealPhase > 1 || !Ready()) return;
  WithPicture(pictureDc, [&] {
    if (revealPhase == 0)
      Probe(s, 1, Writer::Copy);
    else
      TakeFromList(s, Writer::Copy);
  });
}
