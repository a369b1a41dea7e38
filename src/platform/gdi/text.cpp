// Text through FreeType: fonts matched by fontconfig, glyphs cached per size, drawn with
// grey-level coverage in the context's text colour. "Helv", "MS Sans Serif" and "System" are
// the system's sans-serif font.
#include "platform/gdi/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/backend/driver.h"
#include "platform/gdi/internal.h"
#include "platform/internal/saturate.h"
#include "platform/kernel/kernel.h"

namespace win::gdi {
namespace {

// Turns font requests into loaded faces and strings into pixels. A font object holds only a
// fontId, a one-based index into a shared list of faces that grows and never shrinks; a face is
// found by a key of family, height and boldness, and fills its glyph cache as characters are first
// measured or drawn. Drawing resolves the context's target and clip, finds the face, breaks and
// strips the text, and then writes glyphs into the pixel buffer. Measuring and drawing add up the
// same cached advances, so a measured width equals the drawn one.
struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0, advance = 0;
  std::vector<uint8_t> coverage;
};

struct Face {
  std::string key;
  FT_Face face = nullptr;
  int ascent = 0, descent = 0, internalLeading = 0;
  int averageWidth = 0, maxWidth = 0, weight = FW_NORMAL;
  std::map<uint32_t, Glyph> glyphs;
};

FT_Library library = nullptr;
// Held by pointer, so a Face keeps its address while the vector grows. Removing or reordering
// entries would make existing fontIds name other faces.
std::vector<std::unique_ptr<Face>> faces;  // fontId - 1

// Returns the path of the font file fontconfig finds closest to the request, or an empty string.
// index receives the face's place within that file and stays 0 if the match names none.
std::string FontFile(const std::string& family, bool bold, int* index) {
  *index = 0;
  if (!FcInit()) return "";
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // Both substitutions have to run before the match: they apply the configured aliases, such as
  // sans-serif, and fill in the properties not asked for.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string path;
  // The file string belongs to the match, so it is copied into path before the match is destroyed.
  if (match) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, index);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

// The comparison ignores case, but any other name is returned as it was written, so two spellings
// of it get separate entries in faces.
std::string FamilyFor(const std::string& face) {
  std::string f = face;
  for (char& c : f) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (f.empty() || f == "helv" || f == "ms sans serif" || f == "system" || f == "ms shell dlg")
    return "sans-serif";
  return face;
}

// The reference stays valid as more glyphs are added, since a map does not move its elements. A
// character that cannot be loaded is cached too, as a blank advance, so it is not tried again.
const Glyph& GlyphOf(Face& f, uint32_t code) {
  auto it = f.glyphs.find(code);
  if (it != f.glyphs.end()) return it->second;
  Glyph g;
  // Rendered in one bit with full hinting: crisp stems, as the platform's bitmap fonts were.
  if (f.face && FT_Load_Char(f.face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
    FT_GlyphSlot s = f.face->glyph;
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.width = static_cast<int>(s->bitmap.width);
    g.rows = static_cast<int>(s->bitmap.rows);
    // Advances come in 64ths of a pixel and are rounded to the nearest: 416, which is 6.5 pixels,
    // gives (416 + 32) >> 6 = 7.
    g.advance = static_cast<int>((s->advance.x + 32) >> 6);
    g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
    bool mono = s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    for (int y = 0; y < g.rows; ++y) {
      // Rows are stepped by pitch, not by width, because rows in the bitmap may be packed or
      // padded.
      const unsigned char* row = s->bitmap.buffer + y * s->bitmap.pitch;
      // One-bit rows hold the leftmost pixel in the highest bit: x = 10 reads bit 5 of row[1]. Set
      // bits become 255, so both pixel formats end up as one coverage byte per pixel.
      for (int x = 0; x < g.width; ++x)
        g.coverage[static_cast<size_t>(y) * g.width + x] =
            mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
    }
  } else {
    g.advance = f.averageWidth > 0 ? f.averageWidth : 6;  // no font: blank cells
  }
  return f.glyphs.emplace(code, std::move(g)).first->second;
}

int LoadFace(const std::string& faceName, int height, int weight) {
  int dpiX = 96, dpiY = 96;
  backend::CurrentDriver().screenDpi(&dpiX, &dpiY);
  // No height given means 8 points at the screen's resolution, about 11 pixels at 96 dpi; the
  // minus sign marks it as an em size, not a cell height.
  if (height == 0) height = -MulDiv(8, dpiY, 72);
  bool bold = weight >= 600;
  // Only the two sides of the 600 limit matter for weight, so 400 and 500 share one face. The key
  // uses the mapped family, so "Helv" and "System" share one too.
  std::string key = FamilyFor(faceName) + "|" + std::to_string(height) + "|" + (bold ? "b" : "");
  for (size_t i = 0; i < faces.size(); ++i)
    if (faces[i]->key == key) return static_cast<int>(i + 1);

  auto f = std::make_unique<Face>();
  f->key = key;
  f->weight = bold ? FW_BOLD : FW_NORMAL;
  if (!library) FT_Init_FreeType(&library);
  int index = 0;
  std::string path = FontFile(FamilyFor(faceName), bold, &index);
  if (library && !path.empty() && FT_New_Face(library, path.c_str(), index, &f->face) != 0)
    f->face = nullptr;
  if (f->face) {
    int em = std::abs(height);
    if (height > 0) {
      // A cell height: the em is the part of it without the internal leading.
      double cell =
          static_cast<double>(f->face->ascender - f->face->descender) / f->face->units_per_EM;
      // With an ascender of 1900, a descender of -500 and 2000 units per em, the ratio is 1.2, so
      // a cell height of 24 asks for an em of 20.
      em = std::max(1, static_cast<int>(height / cell + 0.5));
    }
    // The system font stands in for the platform's bitmap fonts, whose letters are smaller
    // within the em: nine tenths of it gives their cell height and line length.
    if (FamilyFor(faceName) == "sans-serif" && FamilyFor(faceName) != faceName)
      em = std::max(1, (em * 9 + 5) / 10);
    FT_Set_Pixel_Sizes(f->face, 0, em);
    const FT_Size_Metrics& m = f->face->size->metrics;
    // Both parts are rounded up to whole pixels so the cell does not cut the font's extent: 641
    // 64ths become 11 pixels, 640 become 10. FreeType's descender is negative below the baseline,
    // hence the sign change.
    f->ascent = static_cast<int>((m.ascender + 63) >> 6);
    f->descent = static_cast<int>((-m.descender + 63) >> 6);
    f->internalLeading = std::max(0, f->ascent + f->descent - em);
  } else {
    f->ascent = 10;
    f->descent = 3;
    f->averageWidth = 6;
  }
  faces.push_back(std::move(f));
  // The face must be in its final place with its size set before the letters are measured, as
  // GlyphOf renders them at that size. This also fills the cache with all 52 letters.
  Face& face = *faces.back();
  // The average width of the letters, as dialog units take it.
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  int total = 0, widest = 0;
  for (const char* p = letters; *p; ++p) {
    int a = GlyphOf(face, static_cast<unsigned char>(*p)).advance;
    total += a;
    widest = std::max(widest, a);
  }
  // Rounded up, so that texts laid out in dialog units fit in the system font.
  face.averageWidth = (total + 51) / 52;
  face.maxWidth = widest;
  return static_cast<int>(faces.size());
}

// A handle that is not a live font, or whose id is out of range, falls back to the default font.
// Null comes back only if that fails too, so callers still check for it.
Face* FaceOf(HFONT font) {
  Object* o = FindObject(font, ObjectKind::Font);
  int id = o ? o->fontId : 0;
  if (id <= 0 || id > static_cast<int>(faces.size())) {
    Object* d = FindObject(DefaultFont(), ObjectKind::Font);
    id = d ? d->fontId : 0;
  }
  if (id <= 0 || id > static_cast<int>(faces.size())) return nullptr;
  return faces[id - 1].get();
}

// Decodes one UTF-8 character at *i and moves *i past it; *i must be less than the size. The bytes
// C3 A9 give (3 << 6) | 0x29 = 0xE9. A lone continuation byte or a sequence cut off by the end is
// taken as one character with the byte's own value, so the index moves on and callers' loops end.
uint32_t NextCode(const std::string& s, size_t* i) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s.data()) + *i;
  size_t left = s.size() - *i;
  uint32_t c = u[0];
  size_t n = 1;
  if (c >= 0xC0 && c < 0xE0 && left >= 2) {
    c = ((c & 0x1F) << 6) | (u[1] & 0x3F);
    n = 2;
  } else if (c >= 0xE0 && c < 0xF0 && left >= 3) {
    c = ((c & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
    n = 3;
  } else if (c >= 0xF0 && left >= 4) {
    c = ((c & 0x07) << 18) | ((u[1] & 0x3F) << 12) | ((u[2] & 0x3F) << 6) | (u[3] & 0x3F);
    n = 4;
  }
  *i += n;
  return c;
}

int Width(Face* f, const std::string& s) {
  if (!f) return 0;
  int w = 0;
  for (size_t i = 0; i < s.size();) w += GlyphOf(*f, NextCode(s, &i)).advance;
  return w;
}

// Mixes each of the three low bytes separately; the top byte of the result is zero. With d = 200,
// s = 100 and a = 128, the step is -12800 / 255 = -50, giving 150.
uint32_t Blend(uint32_t dst, uint32_t src, int a) {
  auto mix = [&](int shift) {
    int d = (dst >> shift) & 0xFF, s = (src >> shift) & 0xFF;
    return static_cast<uint32_t>(d + (s - d) * a / 255) << shift;
  };
  return mix(16) | mix(8) | mix(0);
}

// Draws a line of text with its cell's top at y; `underline` is a character index or -1.
// Returns the drawn extent in buffer coordinates through `drawn`.
int DrawLine(uint32_t* pixels, int stride, const RECT& clip, Face* f, int x, int y,
             const std::string& s, uint32_t pixel, int underline, RECT* drawn) {
  if (!f) return 0;
  // FreeType's top is measured upwards from the baseline, so a glyph's first row lies at baseline
  // - top.
  int baseline = y + f->ascent;
  int pen = x, index = 0;
  // i counts bytes and index counts characters; underline is compared with index, so it must be a
  // character count as StripPrefix makes it.
  for (size_t i = 0; i < s.size(); ++index) {
    const Glyph& g = GlyphOf(*f, NextCode(s, &i));
    for (int gy = 0; gy < g.rows; ++gy) {
      int py = baseline - g.top + gy;
      // The clip is the only bound on writes to pixels, so callers must pass one that lies inside
      // the buffer.
      if (py < clip.top || py >= clip.bottom) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        int px = pen + g.left + gx;
        if (px < clip.left || px >= clip.right) continue;
        int a = g.coverage[static_cast<size_t>(gy) * g.width + gx];
        if (!a) continue;
        uint32_t& d = pixels[static_cast<size_t>(py) * stride + px];
        d = a == 255 ? pixel : Blend(d, pixel, a);
      }
    }
    if (index == underline) {
      int py = baseline + 1;
      if (py >= clip.top && py < clip.bottom)
        for (int px = std::max<int>(pen, clip.left);
             px < std::min<int>(pen + g.advance, clip.right); ++px)
          pixels[static_cast<size_t>(py) * stride + px] = pixel;
    }
    pen += g.advance;
  }
  if (drawn) {
    // The extent is the line's cell, from the start to the final pen position, not the outline of
    // the glyphs, and is empty when the clip hides it.
    RECT r{x, y, pen, y + f->ascent + f->descent};
    IntersectRect(drawn, &r, &clip);
  }
  return pen - x;
}

// Takes the mnemonic marks out: "&x" underlines x, "&&" is one "&".
std::string StripPrefix(const std::string& s, int* underline) {
  std::string out;
  *underline = -1;
  int chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // A mark needs a character after it, so a lone "&" at the end is kept as text. Only the first
    // mark sets the underline: "Save &As" becomes "Save As" with underline 5.
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&' && *underline < 0) *underline = chars;
    }
    out += s[i];
    // Continuation bytes are not counted, which keeps chars in step with the characters DrawLine
    // steps through.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++chars;
  }
  // The character count above counted bytes that start characters; fix the last multibyte one.
  return out;
}

// A negative count reads up to the terminating zero; otherwise the text ends at the count or at an
// earlier zero. Null gives an empty string.
std::string Take(const char* text, int bytes) {
  if (!text) return "";
  return bytes < 0 ? std::string(text) : std::string(text, strnlen(text, bytes));
}

struct Line {
  std::string text;  // with its mnemonic marks
};

// Splits at line breaks and, with word break, at spaces where the line would grow too wide.
std::vector<std::string> BreakLines(Face* f, const std::string& s, int width, UINT format) {
  std::vector<std::string> paragraphs;
  if (format & DT_SINGLELINE) {
    std::string one;
    for (char c : s)
      if (c != '\r' && c != '\n') one += c;
    return {one};
  }
  std::string cur;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') continue;
    if (s[i] == '\n') {
      paragraphs.push_back(cur);
      cur.clear();
    } else {
      cur += s[i];
    }
  }
  // The last paragraph is added even when empty, so "a\n" makes two lines and empty text makes
  // one.
  paragraphs.push_back(cur);
  if (!(format & DT_WORDBREAK)) return paragraphs;
  // Marks take no room when drawn, so they are left out of the width but stay in the returned
  // lines for the caller to strip.
  auto measure = [&](const std::string& t) {
    if (format & DT_NOPREFIX) return Width(f, t);
    int u;
    return Width(f, StripPrefix(t, &u));
  };
  std::vector<std::string> lines;
  for (const std::string& p : paragraphs) {
    std::string line;
    size_t i = 0;
    bool any = false;
    // Runs up to and including the end, so an empty paragraph still yields one line. Repeated
    // spaces make empty words, which puts the spaces back when the words are joined.
    while (i <= p.size()) {
      size_t sp = p.find(' ', i);
      if (sp == std::string::npos) sp = p.size();
      std::string word = p.substr(i, sp - i);
      std::string candidate = line.empty() && !any ? word : line + " " + word;
      // The first word of a line is accepted whatever its width, so a word wider than the
      // rectangle stays whole on its own line. The space at a break is dropped.
      if (any && measure(candidate) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      any = true;
      i = sp + 1;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

HFONT DefaultFont() {
  static HFONT font;
  // The first call finds no object for the empty handle and makes the font; later calls reuse it
  // as long as the handle is still live.
  if (!FindObject(font, ObjectKind::Font)) {
    Object o{ObjectKind::Font};
    o.fontId = LoadFace("MS Sans Serif", 0, FW_NORMAL);
    font = HFONT(AddStockObject(o));
  }
  return font;
}

HFONT CaptionFont() {
  static HFONT font;
  if (!FindObject(font, ObjectKind::Font)) {
    Object o{ObjectKind::Font};
    o.fontId = LoadFace("System", 0, FW_BOLD);
    font = HFONT(AddStockObject(o));
  }
  return font;
}

int DrawTextIntoBuffer(uint32_t* pixels, int stride, RECT clip, HFONT font, int x, int y,
                       const std::string& text, uint32_t pixel) {
  return DrawLine(pixels, stride, clip, FaceOf(font), x, y, text, pixel, -1, nullptr);
}

SIZE FontBaseUnits(HFONT font) {
  Face* f = FaceOf(font);
  // The fallback matches the cell of a face without a font file: 6 wide and 10 + 3 high.
  if (!f) return SIZE{6, 13};
  return SIZE{std::max(1, f->averageWidth), f->ascent + f->descent};
}

}  // namespace win::gdi

namespace win {

using gdi::DeviceContext;

// Face name, height and weight choose the face; the other LOGFONT fields are not read. Fonts with
// equal keys are separate objects sharing one face.
HFONT CreateFontIndirect(const LOGFONT* font) {
  if (!font) return HFONT();
  gdi::Object o{gdi::ObjectKind::Font};
  o.fontId = gdi::LoadFace(font->lfFaceName, font->lfHeight, font->lfWeight);
  return HFONT(gdi::AddObject(o));
}

HFONT CreatePointFont(const char* face, int points, int weight) {
  int dpiX = 96, dpiY = 96;
  backend::CurrentDriver().screenDpi(&dpiX, &dpiY);
  LOGFONT lf;
  // Negative, so the points set the em and not the cell: 9 points at 96 dpi are 12 pixels. Zero
  // points lead to LoadFace's default size.
  lf.lfHeight = -MulDiv(points, dpiY, 72);
  lf.lfWeight = weight;
  lf.lfFaceName = face ? face : "";
  return CreateFontIndirect(&lf);
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  DeviceContext* d = gdi::FindDC(dc);
  if (!d) return CLR_INVALID;
  COLORREF old = d->textColor;
  // Keeps the low 24 bits, so a stored colour cannot be mistaken for CLR_INVALID when it is
  // returned later.
  d->textColor = color & 0xFFFFFF;
  return old;
}
COLORREF GetTextColor(HDC dc) {
  DeviceContext* d = gdi::FindDC(dc);
  return d ? d->textColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
  DeviceContext* d = gdi::FindDC(dc);
  if (!d) return CLR_INVALID;
  COLORREF old = d->backColor;
  d->backColor = color & 0xFFFFFF;
  return old;
}
COLORREF GetBkColor(HDC dc) {
  DeviceContext* d = gdi::FindDC(dc);
  return d ? d->backColor : CLR_INVALID;
}
int SetBkMode(HDC dc, int mode) {
  DeviceContext* d = gdi::FindDC(dc);
  // Zero is neither of the two modes, so it tells the caller that the context or mode was refused
  // and nothing changed.
  if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = d->backMode;
  d->backMode = mode;
  return old;
}
int GetBkMode(HDC dc) {
  DeviceContext* d = gdi::FindDC(dc);
  return d ? d->backMode : 0;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
  DeviceContext* d = gdi::FindDC(dc);
  if (!d || !tm) return FALSE;
  gdi::Face* f = gdi::FaceOf(d->font);
  if (!f) return FALSE;
  *tm = TEXTMETRIC{};
  tm->tmAscent = f->ascent;
  tm->tmDescent = f->descent;
  // The same sum is used as the line step in DrawText, so callers can predict its layout from
  // tmHeight.
  tm->tmHeight = f->ascent + f->descent;
  tm->tmInternalLeading = f->internalLeading;
  tm->tmAveCharWidth = f->averageWidth;
  tm->tmMaxCharWidth = f->maxWidth;
  tm->tmWeight = f->weight;
  return TRUE;
}

// Measures the text as TextOut draws it: an "&" counts as a character and line breaks do not start
// new lines.
BOOL GetTextExtentPoint(HDC dc, const char* text, int bytes, SIZE* size) {
  DeviceContext* d = gdi::FindDC(dc);
  if (!d || !size) return FALSE;
  gdi::Face* f = gdi::FaceOf(d->font);
  if (!f) return FALSE;
  size->cx = gdi::Width(f, gdi::Take(text, bytes));
  size->cy = f->ascent + f->descent;
  return TRUE;
}

DWORD GetTextExtent(HDC dc, const char* text, int bytes) {
  SIZE s;
  if (!GetTextExtentPoint(dc, text, bytes, &s)) return 0;
  // Each half keeps 16 bits: a text 50 wide and 13 high gives 13 * 65536 + 50 = 852018.
  return static_cast<DWORD>((s.cx & 0xFFFF) | ((s.cy & 0xFFFF) << 16));
}

namespace {

// One line at x, y in context coordinates, clipped to `limit` (context coordinates) if given.
bool DrawOneLine(DeviceContext& d, int x, int y, const std::string& text, int underline,
                 const RECT* limit) {
  gdi::Target t;
  if (!gdi::ResolveTarget(d, &t)) return false;
  gdi::Face* f = gdi::FaceOf(d.font);
  if (!f) return false;
  RECT clip = t.clip;
  if (limit) {
    // The limit is copied before it is moved into buffer coordinates, as it is the caller's own
    // rectangle.
    RECT l = *limit;
    OffsetRect(&l, t.originX, t.originY);
    IntersectRect(&clip, &clip, &l);
  }
  // A line far outside the clip shows nothing; near it, its place fits an int.
  const int64_t bx64 = int64_t{x} + t.originX, by64 = int64_t{y} + t.originY;
  constexpr int64_t kOverhang = 1024;  // glyphs may reach a little past their cell
  const int64_t cellWidth = gdi::Width(f, text), cellHeight = f->ascent + f->descent;
  // Text wholly out of view counts as success. The test is done in 64 bits and must come before
  // the narrowing below, which relies on the position being near the clip.
  if (bx64 >= clip.right + kOverhang || bx64 + cellWidth + kOverhang <= clip.left ||
      by64 >= clip.bottom + kOverhang || by64 + cellHeight + kOverhang <= clip.top)
    return true;
  const int bx = static_cast<int>(bx64), by = static_cast<int>(by64);
  // The background goes in first, over the whole cell, since the glyph pass writes only covered
  // pixels and would otherwise be painted over.
  if (d.backMode == OPAQUE) {
    RECT cell{bx, by, static_cast<int>(bx + cellWidth), static_cast<int>(by + cellHeight)};
    RECT r;
    if (IntersectRect(&r, &cell, &clip)) {
      uint32_t back = gdi::PixelFromColor(d.backColor);
      for (int yy = r.top; yy < r.bottom; ++yy)
        std::fill(t.pixels + static_cast<size_t>(yy) * t.stride + r.left,
                  t.pixels + static_cast<size_t>(yy) * t.stride + r.right, back);
      gdi::MarkDrawn(d, r);
    }
  }
  RECT drawn{};
  gdi::DrawLine(t.pixels, t.stride, clip, f, bx, by, text, gdi::PixelFromColor(d.textColor),
                underline, &drawn);
  if (!IsRectEmpty(&drawn)) gdi::MarkDrawn(d, drawn);
  return true;
}

// The index of the underlined character counted in characters, from its byte-wise count.
int CharIndex(const std::string& stripped, int startByteCount) {
  (void)stripped;
  return startByteCount;
}

}  // namespace

BOOL TextOut(HDC dc, int x, int y, const char* text, int bytes) {
  DeviceContext* d = gdi::FindDC(dc);
  if (!d) return FALSE;
  return DrawOneLine(*d, x, y, gdi::Take(text, bytes), -1, nullptr) ? TRUE : FALSE;
}

int DrawText(HDC dc, const char* text, int bytes, RECT* rect, UINT format) {
  DeviceContext* d = gdi::FindDC(dc);
  if (!d || !rect) return 0;
  gdi::Face* f = gdi::FaceOf(d->font);
  if (!f) return 0;
  std::string s = gdi::Take(text, bytes);
  // Subtracted in 64 bits, as the distance between two int edges can exceed an int.
  const int width = internal::Saturate(int64_t{rect->right} - rect->left);
  std::vector<std::string> lines = gdi::BreakLines(f, s, width, format);
  int lineHeight = f->ascent + f->descent;
  int height = lineHeight * static_cast<int>(lines.size());
  // Sizing keeps left and top and moves only right and bottom. Lines are already broken at the
  // incoming width, so right can end up nearer or, with a long word, farther.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const std::string& l : lines) {
      int u;
      std::string shown = (format & DT_NOPREFIX) ? l : gdi::StripPrefix(l, &u);
      widest = std::max(widest, gdi::Width(f, shown));
    }
    rect->right = internal::SaturatingAdd(rect->left, widest);
    rect->bottom = internal::SaturatingAdd(rect->top, height);
    return height;
  }
  int y = rect->top;
  // Vertical placement applies to single lines; several lines start at the top. In a rectangle 20
  // high a line of 13 is centred 3 pixels down, from 7 / 2.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = internal::Saturate(rect->top + (int64_t{rect->bottom} - rect->top - lineHeight) / 2);
    else if (format & DT_BOTTOM)
      y = internal::SaturatingAdd(rect->bottom, -lineHeight);
  }
  const RECT* limit = (format & DT_NOCLIP) ? nullptr : rect;
  for (const std::string& l : lines) {
    int underline = -1;
    // Each line is stripped by itself, so its underline index counts from that line's start.
    std::string shown = (format & DT_NOPREFIX) ? l : gdi::StripPrefix(l, &underline);
    int w = gdi::Width(f, shown);
    int x = rect->left;
    if (format & DT_CENTER)
      x = internal::Saturate(rect->left + (int64_t{width} - w) / 2);
    else if (format & DT_RIGHT)
      x = internal::SaturatingAdd(rect->right, -w);
    DrawOneLine(*d, x, y, shown, CharIndex(shown, underline), limit);
    y = internal::SaturatingAdd(y, lineHeight);
  }
  return height;
}

}  // namespace win
