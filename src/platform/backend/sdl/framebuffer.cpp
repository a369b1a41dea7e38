// Presenting: the dirty rectangles of the layer's pixels go into the window's framebuffer (an
// X shared-memory image) and only those rectangles are sent to the X server.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/backend/sdl/internal.h"
#include "platform/internal/bands.h"

namespace win::sdl {
namespace {

// The layer's pixels are 0x00RRGGBB, which is SDL's RGB888.
bool SameLayout(Uint32 format) {
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

void CopyRect(const uint32_t* pixels, int stride, SDL_Surface* fb, const SDL_Rect& r) {
  const uint32_t* src = pixels + static_cast<size_t>(r.y) * stride + r.x;
  uint8_t* dst = static_cast<uint8_t*>(fb->pixels) + static_cast<size_t>(r.y) * fb->pitch +
                 static_cast<size_t>(r.x) * fb->format->BytesPerPixel;
  if (SameLayout(fb->format->format)) {
    // A screenful (the first frame) is shared out among a few threads; a tile's rows are not.
    internal::InBands(
        static_cast<size_t>(r.h), std::max(1, (1 << 18) / r.w), [&](size_t first, size_t last) {
          for (size_t y = first; y < last; ++y)
            std::memcpy(dst + y * fb->pitch, src + y * stride, static_cast<size_t>(r.w) * 4);
        });
    return;
  }
  SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, src, stride * 4, fb->format->format, dst,
                    fb->pitch);
}

}  // namespace

void PresentSurface(backend::SurfaceId id, const uint32_t* pixels, int stride, int width,
                    int height, const backend::PresentRect* rects, int count) {
  SurfaceState* s = FindSurface(id);
  if (!s || !pixels || count <= 0) return;
  ReleaseSpareBlocks();
  if (PresentPopup(id, pixels, stride, width, height, rects, count)) return;
  std::vector<SDL_Rect> shown;
  shown.reserve(count);
  auto clip = [&](int w, int h) {
    shown.clear();
    for (int k = 0; k < count; ++k) {
      int x0 = std::max(0, rects[k].x), y0 = std::max(0, rects[k].y);
      int x1 = std::min(w, rects[k].x + rects[k].w), y1 = std::min(h, rects[k].y + rects[k].h);
      if (x1 > x0 && y1 > y0) shown.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
    }
  };
  clip(width, height);
  if (shown.empty()) return;
  if (PresentShared(id, pixels, stride, width, height, shown.data(),
                    static_cast<int>(shown.size())))
    return;
  // Fetched every time: SDL makes a new one after the window changed size.
  SDL_Surface* fb = SDL_GetWindowSurface(s->window);
  if (!fb) return;
  clip(std::min(width, fb->w), std::min(height, fb->h));
  if (shown.empty()) return;
  bool copied = false, locked = true;
  auto copy = [&] {
    if (copied) return;
    copied = true;
    if (SDL_MUSTLOCK(fb) && SDL_LockSurface(fb) != 0) {
      locked = false;
      return;
    }
    for (const SDL_Rect& r : shown) CopyRect(pixels, stride, fb, r);
    if (SDL_MUSTLOCK(fb)) SDL_UnlockSurface(fb);
  };
  if (!s->visible) {
    copy();
    return;
  }
  s->presented = true;
  CountFrame();
  // The framebuffer is kept up to date all the same: SDL shows it again after an exposure.
  if (PresentThroughCapture(s->window, pixels, stride, shown.data(), static_cast<int>(shown.size()),
                            copy))
    return;
  copy();
  if (locked) SDL_UpdateWindowSurfaceRects(s->window, shown.data(), static_cast<int>(shown.size()));
}

void PrepareFramebuffer(SDL_Window* window) {
  SDL_Surface* fb = SDL_GetWindowSurface(window);
  // Small windows fault in quickly enough.
  if (!fb || static_cast<size_t>(fb->pitch) * fb->h < (size_t{4} << 20)) return;
#ifdef MADV_POPULATE_WRITE
  // Only page tables change, never the contents, so it is harmless even if the window (and
  // the mapping) should go before the thread is done.
  uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  uintptr_t start = reinterpret_cast<uintptr_t>(fb->pixels) & ~(page - 1);
  size_t length =
      reinterpret_cast<uintptr_t>(fb->pixels) + static_cast<size_t>(fb->pitch) * fb->h - start;
  std::thread([start, length] {
    madvise(reinterpret_cast<void*>(start), length, MADV_POPULATE_WRITE);
  }).detach();
#endif
}

void Reshow(backend::SurfaceId id) {
  SurfaceState* s = FindSurface(id);
  // A window just mapped is exposed before its first frame, which the layer presents whole
  // anyway; showing the empty framebuffer first would flash black.
  if (!s || !s->visible || !s->presented) return;
  if (ReshowShared(id)) return;
  SDL_Surface* fb = SDL_GetWindowSurface(s->window);
  if (fb) SDL_UpdateWindowSurface(s->window);
}

}  // namespace win::sdl
