// Basic types of the platform layer: integers, handles, points, rectangles, messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace win {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using BOOL = int;
using LONG = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR
using ATOM = uint16_t;

// BOOL is a plain int, so a function may return a nonzero value other than 1 as true; test results
// for nonzero rather than with == TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Tags name the kind of object a handle stands for; gdi tags convert to HGDIOBJ.
struct GdiObjectTag {};
// Handle's conversion to HGDIOBJ looks for a member named isGdi, so a tag that declares it true
// makes its handles pass wherever an HGDIOBJ is taken.
struct BitmapTag {
  static constexpr bool isGdi = true;
};
struct PaletteTag {
  static constexpr bool isGdi = true;
};
struct BrushTag {
  static constexpr bool isGdi = true;
};
struct PenTag {
  static constexpr bool isGdi = true;
};
struct FontTag {
  static constexpr bool isGdi = true;
};
// Without isGdi the conversion drops out, and handing an HWND to a function that takes HGDIOBJ
// does not compile.
struct WindowTag {};
struct DcTag {};
struct GlobalTag {};
struct InstanceTag {};
struct CursorTag {};
struct IconTag {};
struct HookTag {};
struct MenuTag {};
struct FileTag {};
struct ResourceTag {};

// A handle is a number the layer looks up; 0 is none. Distinct kinds do not mix
// without an explicit conversion.
template <class Tag>
struct Handle {
  uint32_t value = 0;
  constexpr Handle() = default;
  // Left implicit so that nullptr can be assigned, returned or compared as the none value, while a
  // bare number needs the explicit constructor below.
  constexpr Handle(std::nullptr_t) {}
  constexpr explicit Handle(uint32_t v) : value(v) {}
  // Recasts between kinds, such as an HGDIOBJ back to an HBRUSH. Just the number is carried over;
  // nothing checks that it stands for an object of the new kind.
  template <class Other>
  constexpr explicit Handle(Handle<Other> other) : value(other.value) {}
  // Explicit, so a handle works in a condition but does not turn into an integer that could be
  // compared with another kind.
  constexpr explicit operator bool() const { return value != 0; }
  constexpr bool operator!() const { return value == 0; }
  friend constexpr bool operator==(Handle a, Handle b) { return a.value == b.value; }
  friend constexpr bool operator!=(Handle a, Handle b) { return a.value != b.value; }
  // Orders by number, which lets handles serve as keys in ordered containers.
  friend constexpr bool operator<(Handle a, Handle b) { return a.value < b.value; }

  // T repeats Tag so that a missing isGdi is a substitution failure that removes this operator;
  // naming Tag directly would stop Handle<WindowTag> from compiling at all.
  template <class T = Tag, class = std::enable_if_t<T::isGdi>>
  constexpr operator Handle<GdiObjectTag>() const {
    return Handle<GdiObjectTag>(value);
  }
};

using HGDIOBJ = Handle<GdiObjectTag>;
using HBITMAP = Handle<BitmapTag>;
using HPALETTE = Handle<PaletteTag>;
using HBRUSH = Handle<BrushTag>;
using HPEN = Handle<PenTag>;
using HFONT = Handle<FontTag>;
using HWND = Handle<WindowTag>;
using HDC = Handle<DcTag>;
using HGLOBAL = Handle<GlobalTag>;
using HINSTANCE = Handle<InstanceTag>;
using HCURSOR = Handle<CursorTag>;
using HICON = Handle<IconTag>;
using HHOOK = Handle<HookTag>;
using HMENU = Handle<MenuTag>;
using HRSRC = Handle<ResourceTag>;
using HFILE = int;  // a file number; HFILE_ERROR when none
// HFILE is an int, not a Handle, so test it against this value: the check for zero used with
// handles does not apply.
constexpr HFILE HFILE_ERROR = -1;

// Handles travel in wParam and lParam as their numbers.
template <class H>
constexpr H HandleFromParam(uintptr_t param) {
  // Bits above the low 32 are dropped. ToParam puts none there, so a handle survives the trip, but
  // the caller must name the right kind in H.
  return H(static_cast<uint32_t>(param));
}
template <class Tag>
constexpr WPARAM ToParam(Handle<Tag> h) {
  return h.value;
}

struct POINT {
  int32_t x = 0;
  int32_t y = 0;
  friend constexpr bool operator==(POINT, POINT) = default;
};

struct SIZE {
  int32_t cx = 0;
  int32_t cy = 0;
};

// The drawing helpers take right and bottom as one past the last pixel, so the width is right -
// left and the last column is right - 1.
struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

struct MSG {
  HWND hwnd;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using HOOKPROC = LRESULT (*)(int, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);
using FARPROC = void (*)();

// Each part is cut to its low byte, so 256 becomes 0 rather than 255. RGB(255, 128, 0) gives
// 0x000080FF, red lowest.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
  return c & 0xFF;
}
constexpr int GetGValue(COLORREF c) {
  return (c >> 8) & 0xFF;
}
constexpr int GetBValue(COLORREF c) {
  return (c >> 16) & 0xFF;
}

constexpr WORD LOWORD(uintptr_t v) {
  return static_cast<WORD>(v & 0xFFFF);
}
// Takes bits 16 to 31 and ignores higher ones: 0x00030007 gives 3 here and 7 from LOWORD. A signed
// coordinate needs a cast to int16_t afterwards.
constexpr WORD HIWORD(uintptr_t v) {
  return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// The step through uint32_t prevents sign extension where LPARAM has 64 bits: (-1, -1) packs to
// 0xFFFFFFFF with the upper half zero.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}

}  // namespace win
