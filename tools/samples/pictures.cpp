/*
 * Computes five pictures pixel by pixel from formulas, with no random input. The sunset stores a
 * colour per pixel; the other pictures build a palette and then store one index per pixel, row by
 * row from the top. Shared helpers blend colours and bring each channel into byte range. The
 * sunset and the rainbow scale with the requested size, while the squares, rings and waves have
 * fixed pixel dimensions, so a larger picture shows more of them.
 */
#include "pictures.h"

#include <algorithm>
#include <cmath>

namespace samples {
namespace {

// Rounds before clamping, so 127.5 gives 128 and overshoot saturates instead of wrapping. The long
// bounds match the type lround returns, as std::clamp needs.
uint8_t Byte(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {Byte(a.r + (b.r - a.r) * t), Byte(a.g + (b.g - a.g) * t), Byte(a.b + (b.b - a.b) * t)};
}

// Adds most to red and least to blue, which makes the glow warm.
Rgb Lighten(Rgb c, double amount) {
  return {Byte(c.r + 255 * amount), Byte(c.g + 230 * amount), Byte(c.b + 170 * amount)};
}

// Hue 0..1 at full saturation.
Rgb Hue(double h) {
  // Each channel is a clipped triangle over the hue circle: h = 0.25 gives r 0.5, g 1, b 0, hence
  // {128, 255, 0}.
  double r = std::clamp(std::fabs(h * 6 - 3) - 1, 0.0, 1.0);
  double g = std::clamp(2 - std::fabs(h * 6 - 2), 0.0, 1.0);
  double b = std::clamp(2 - std::fabs(h * 6 - 4), 0.0, 1.0);
  return {Byte(r * 255), Byte(g * 255), Byte(b * 255)};
}

// The sum stays within 0.105 of zero and can be negative.
double HillHeight(double x, double phase) {
  return 0.06 * std::sin(x * 5.1 + phase) + 0.03 * std::sin(x * 13.7 + phase * 2) +
         0.015 * std::sin(x * 31.0);
}

}  // namespace

TrueColour Sunset(int width, int height) {
  TrueColour img{width, height, std::vector<Rgb>(static_cast<size_t>(width) * height)};
  const double horizon = 0.62;
  const double sunX = 0.56, sunY = 0.55, sunR = 0.085;
  const Rgb zenith{18, 24, 78}, middle{150, 70, 120}, low{252, 150, 64};
  const Rgb seaTop{70, 50, 90}, seaBottom{8, 16, 44}, hill{36, 18, 44};
  for (int py = 0; py < height; ++py) {
    double y = static_cast<double>(py) / height;
    for (int px = 0; px < width; ++px) {
      double x = static_cast<double>(px) / width;
      double aspect = static_cast<double>(width) / height;
      // Scaling by the aspect measures dx in picture heights, which keeps the sun round in a wide
      // picture.
      double dx = (x - sunX) * aspect, dy = y - sunY;
      double d = std::sqrt(dx * dx + dy * dy);
      Rgb c;
      if (y < horizon) {
        double t = y / horizon;
        c = t < 0.6 ? Mix(zenith, middle, t / 0.6) : Mix(middle, low, (t - 0.6) / 0.4);
        c = Lighten(c, 0.35 * std::exp(-d / 0.12));
        // The disc reaches down to 0.55 + 0.085 = 0.635, past the horizon at 0.62, so the sea cuts
        // off its lower edge.
        if (d < sunR) c = Mix(Rgb{255, 236, 150}, Rgb{255, 190, 90}, d / sunR);
        // A few thin clouds lit from below, broken into streaks.
        double band = std::sin(y * 90 + std::sin(x * 7) * 2);
        double broken = std::sin(x * 9 + y * 37) + std::sin(x * 23 - y * 11);
        if (y < 0.45 && band > 0.9 && broken > 0.6)
          c = Mix(c, Rgb{240, 130, 110}, (band - 0.9) / 0.1 * std::min(1.0, broken - 0.6) * 0.7);
        // Two hills that slope down to the water.
        double left = std::max(0.0, 0.30 * (1 - x / 0.42)) +
                      HillHeight(x, 0.3) * std::clamp((0.42 - x) / 0.15, 0.0, 1.0);
        // The clamp fades the ripples out at the shore, so the hill meets the water at height 0.
        double right = std::max(0.0, 0.22 * (x - 0.66) / 0.34) +
                       HillHeight(x, 2.1) * std::clamp((x - 0.66) / 0.15, 0.0, 1.0);
        // Comes last so that the hills cover sky, sun and clouds. Between x = 0.42 and 0.66 both
        // heights are 0 and no hill is drawn.
        if (y > horizon - std::max(left, right)) c = hill;
      } else {
        double t = (y - horizon) / (1 - horizon);
        c = Mix(seaTop, seaBottom, t);
        // The sun's path on the water: streaks that widen towards the viewer.
        double spread = 0.04 + 0.12 * t;
        double streak = std::sin(y * 420 + std::sin(x * 40) * 3);
        // Dividing by the aspect turns dx back into a fraction of the width, the unit of spread.
        if (std::fabs(dx / aspect) < spread && streak > 0.2)
          c = Mix(c, Rgb{255, 200, 110}, (1 - std::fabs(dx / aspect) / spread) * (1 - 0.6 * t));
      }
      img.pixels[static_cast<size_t>(py) * width + px] = c;
    }
  }
  return img;
}

Indexed Rainbow(int width, int height) {
  Indexed img{width, height, {}, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  // Dividing by 256 leaves out hue 1, which is the same red as hue 0, so indices wrap from 255 to
  // 0 without a seam.
  for (int i = 0; i < 256; ++i) img.palette.push_back(Hue(i / 256.0));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      img.indices[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>((x * 256 / width + y * 96 / height) & 255);
  return img;
}

Indexed Squares(int width, int height) {
  Indexed img{width,
              height,
              {{0, 0, 0},
               {128, 0, 0},
               {0, 128, 0},
               {128, 128, 0},
               {0, 0, 128},
               {128, 0, 128},
               {0, 128, 128},
               {192, 192, 192},
               {128, 128, 128},
               {255, 0, 0},
               {0, 255, 0},
               {255, 255, 0},
               {0, 0, 255},
               {255, 0, 255},
               {0, 255, 255},
               {255, 255, 255}},
              std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  const int cell = 32;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int cx = x / cell, cy = y / cell;
      int inX = x % cell, inY = y % cell;
      // Yields 1 to 15, keeping 0 for the grout: cx = 3, cy = 2 gives 14.
      uint8_t c = static_cast<uint8_t>((cx + cy * 5) % 15 + 1);
      if (inX < 2 || inY < 2) c = 0;                                         // grout
      // Moving half the palette on makes the inner square differ from its surround: 14 becomes 6.
      if (inX >= 10 && inX < 22 && inY >= 10 && inY < 22) c = (c + 8) % 16;  // an inner square
      img.indices[static_cast<size_t>(y) * width + x] = c;
    }
  }
  return img;
}

Indexed Rings(int width, int height) {
  Indexed img{width, height, {}, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  for (int i = 0; i < 256; ++i) {
    // The ramp runs from gold to dark red and back within 32 entries, so entries 31 and 0 match
    // where the indices wrap.
    double t = (i % 32) / 31.0;
    img.palette.push_back(Mix(Rgb{120, 20, 30}, Rgb{255, 210, 80}, std::fabs(t * 2 - 1)));
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double dx = x - width / 2.0, dy = y - height / 2.0;
      int ring = static_cast<int>(std::sqrt(dx * dx + dy * dy) / 9);
      // Ring 10 gets 30 and ring 11 gets 1.
      img.indices[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((ring * 3) % 32);
    }
  }
  return img;
}

Indexed Waves(int width, int height) {
  Indexed img{width, height, {}, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  for (int i = 0; i < 256; ++i)
    img.palette.push_back(Mix(Rgb{0, 40, 90}, Rgb{170, 240, 230}, i / 255.0));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The product stays within -1 to 1, which the next line maps onto 0 to 255.
      double v = std::sin(x / 14.0 + 2.2 * std::sin(y / 23.0)) * std::cos(y / 31.0 - x / 57.0);
      img.indices[static_cast<size_t>(y) * width + x] = Byte(127.5 + 127.5 * v);
    }
  }
  return img;
}

}  // namespace samples
