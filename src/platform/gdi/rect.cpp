// Rectangle arithmetic; an empty rectangle has no width or no height.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/internal/saturate.h"

namespace win {

// Computes on half-open rectangles for painting and text clipping: a point or overlap counts only
// strictly before the right and bottom edges. Functions that combine rectangles judge emptiness
// through one test, which also takes null as empty, and turn empty results into all zeros. Edge
// moves use saturating sums, so far-off coordinates stay ordered.
BOOL IsRectEmpty(const RECT* r) {
  return !r || r->right <= r->left || r->bottom <= r->top;
}

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
  // Built in a local first, so dest may be the same rectangle as a or b, as the text code's
  // clipping does.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dest = RECT{};
    return FALSE;
  }
  *dest = r;
  return TRUE;
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
  if (IsRectEmpty(a)) {
    *dest = IsRectEmpty(b) ? RECT{} : *b;
  } else if (IsRectEmpty(b)) {
    *dest = *a;
  } else {
    *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(dest);
}

void CopyRect(RECT* dest, const RECT* source) {
  *dest = *source;
}
void SetRect(RECT* r, int left, int top, int right, int bottom) {
  *r = RECT{left, top, right, bottom};
}
void SetRectEmpty(RECT* r) {
  *r = RECT{};
}

// Edges stop at the limits of int instead of wrapping round to the other side.
void OffsetRect(RECT* r, int dx, int dy) {
  using internal::SaturatingAdd;
  *r = RECT{SaturatingAdd(r->left, dx), SaturatingAdd(r->top, dy), SaturatingAdd(r->right, dx),
            SaturatingAdd(r->bottom, dy)};
}

// Negated in 64 bits, because the negative of the lowest int does not fit an int.
void InflateRect(RECT* r, int dx, int dy) {
  using internal::SaturatingAdd;
  *r = RECT{SaturatingAdd(r->left, -int64_t{dx}), SaturatingAdd(r->top, -int64_t{dy}),
            SaturatingAdd(r->right, dx), SaturatingAdd(r->bottom, dy)};
}

BOOL PtInRect(const RECT* r, POINT p) {
  return p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  return *a == *b;
}

}  // namespace win
