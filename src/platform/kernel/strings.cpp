// String resources and the text helpers that count characters, not bytes.
#include <cstring>

#include "platform/internal/fold.h"
#include "platform/kernel/kernel.h"
#include "platform/resources.h"

namespace win {
namespace {

// What a byte that is not part of a well-formed UTF-8 character decodes to: a value of its
// own, above every character, so that it counts as one character and equals no character (a
// lone Latin-1 0xC5 is not "Å", an overlong form of "s" is not "s").
constexpr uint32_t kBadByte = 0x110000;

// Decodes one UTF-8 character at text[i]; advances i.
uint32_t NextCodePoint(std::string_view text, size_t& i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = c >= 0xF8 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + extra >= text.size()) {
    ++i;
    return kBadByte + c;
  }
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char n = static_cast<unsigned char>(text[i + k]);
    if ((n & 0xC0) != 0x80) {
      ++i;
      return kBadByte + c;
    }
    cp = (cp << 6) | (n & 0x3F);
  }
  static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kBadByte + c;
  }
  i += extra + 1;
  return cp;
}

// Upper case of ASCII and Latin-1 letters (the letters of the Swedish alphabet among them).
uint32_t FoldUpper(uint32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;
  return cp;
}

int Compare(const std::string& a, const std::string& b, bool foldCase) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    uint32_t ca = NextCodePoint(a, i);
    uint32_t cb = NextCodePoint(b, j);
    if (foldCase) {
      ca = FoldUpper(ca);
      cb = FoldUpper(cb);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

int Utf8Length(std::string_view text) {
  int n = 0;
  for (size_t i = 0; i < text.size();) {
    NextCodePoint(text, i);
    ++n;
  }
  return n;
}

size_t Utf8PrefixBytes(std::string_view text, int count) {
  size_t i = 0;
  for (int n = 0; n < count && i < text.size(); ++n) NextCodePoint(text, i);
  return i;
}

std::string Utf8Prefix(const std::string& text, int count) {
  return text.substr(0, Utf8PrefixBytes(text, count));
}

int lstrcmpi(const std::string& a, const std::string& b) {
  return Compare(a, b, true);
}
int lstrcmp(const std::string& a, const std::string& b) {
  return Compare(a, b, false);
}

std::u32string internal::FoldedText(const std::string& text) {
  std::u32string folded;
  folded.reserve(text.size());
  for (size_t i = 0; i < text.size();) folded.push_back(FoldUpper(NextCodePoint(text, i)));
  return folded;
}

int LoadString(HINSTANCE instance, UINT id, std::string& out, int bufferSize) {
  out.clear();
  if (!instance || bufferSize <= 0) return 0;
  const ModuleResources& res = CurrentResources();
  for (size_t k = 0; k < res.stringCount; ++k) {
    if (res.strings[k].id == id) {
      out = Utf8Prefix(res.strings[k].text, bufferSize - 1);
      return Utf8Length(out);
    }
  }
  return 0;
}

}  // namespace win

namespace win {
namespace {

bool MatchFrom(const std::vector<uint32_t>& name, size_t n, const std::vector<uint32_t>& pattern,
               size_t p) {
  // Iterative with one back-up point for the last "*": linear for the patterns people write.
  size_t starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void FoldCodePoints(const std::string& text, std::vector<uint32_t>* out) {
  out->clear();
  for (size_t i = 0; i < text.size();) out->push_back(FoldUpper(NextCodePoint(text, i)));
}

}  // namespace

bool MatchesWildcard(const std::string& name, const std::string& pattern) {
  // Kept between calls: a walk matches every name of a disk.
  static std::vector<uint32_t> n, p;
  FoldCodePoints(name, &n);
  FoldCodePoints(pattern, &p);
  if (MatchFrom(n, 0, p, 0)) return true;
  // A name without an extension matches "NAME.*", so "*.*" matches every name.
  if (p.size() >= 2 && p[p.size() - 1] == '*' && p[p.size() - 2] == '.') {
    p.resize(p.size() - 2);
    return MatchFrom(n, 0, p, 0);
  }
  return false;
}

}  // namespace win
