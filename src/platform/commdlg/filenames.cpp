// Filter lists, patterns and the names of the open-file dialog.
#include "platform/commdlg/filenames.h"

#include "platform/kernel/kernel.h"
#include "platform/user/draw3d.h"

namespace win::commdlg {
namespace {

// Lowers ASCII capitals and the Latin-1 capitals 0xC0 to 0xDE by 0x20, so 0xC4 (Ä) becomes 0xE4
// (ä). 0xD7 is the multiplication sign and has no lower case. Letters beyond Latin-1 must match
// exactly.
char32_t Fold(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return c;
}

// Star matching with one step back to the last star: linear in name and pattern, so a typed
// pattern full of stars cannot hold the dialog up.
bool Match(const std::u32string& name, const std::u32string& pattern) {
  size_t n = 0, p = 0, star = std::u32string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == U'*') {
      // The star first takes nothing; resume keeps the place in the name from which it may grow.
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == U'?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::u32string::npos) {
      // On a mismatch the last star takes one more character and the pattern restarts after it.
      // For "abab.c" and "*ab.c" the first try fails at the second "a", and the one from index 2
      // succeeds.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

// For "README" and "*.*" the plain match fails for want of a dot, and the second try with "*"
// succeeds.
bool MatchesOne(const std::u32string& name, std::u32string pattern) {
  if (pattern.empty()) return false;
  if (Match(name, pattern)) return true;
  // "name.*" also stands for the name without extension.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, U".*") == 0 &&
      name.find(U'.') == std::u32string::npos)
    return Match(name, pattern.substr(0, pattern.size() - 2));
  return false;
}

}  // namespace

// "Bitmaps", NUL, "*.bmp", NUL gives one pair. A description that is empty or lacks its NUL ends
// the list.
std::vector<FilterPair> SplitFilter(const std::string& filter) {
  std::vector<FilterPair> pairs;
  size_t at = 0;
  while (at < filter.size()) {
    size_t end = filter.find('\0', at);
    if (end == std::string::npos || end == at) break;
    FilterPair pair;
    pair.description = filter.substr(at, end - at);
    at = end + 1;
    end = filter.find('\0', at);
    // The last pattern may lack its NUL; it then runs to the end of the string.
    if (end == std::string::npos) end = filter.size();
    pair.pattern = filter.substr(at, end - at);
    at = end + 1;
    pairs.push_back(pair);
  }
  return pairs;
}

bool MatchesPatterns(const std::string& name, const std::string& patterns) {
  std::u32string n = user::Decode(name);
  size_t at = 0;
  // The "<=" lets the piece after the last semicolon be tried too. An empty piece matches nothing,
  // so an empty pattern list takes no name.
  while (at <= patterns.size()) {
    size_t end = patterns.find(';', at);
    if (end == std::string::npos) end = patterns.size();
    if (MatchesOne(n, user::Decode(Trimmed(patterns.substr(at, end - at))))) return true;
    at = end + 1;
  }
  return false;
}

bool HasWildcard(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

// The text "a b.bmp" c.bmp, with the first name in quotes, gives a b.bmp and c.bmp. A missing
// closing quote takes the rest of the text, and an empty pair of quotes gives no name.
std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t end;
    if (text[i] == '"') {
      end = text.find('"', i + 1);
      if (end == std::string::npos) end = text.size();
      if (end > i + 1) names.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    end = text.find_first_of(" \"", i);
    if (end == std::string::npos) end = text.size();
    names.push_back(text.substr(i, end - i));
    i = end;
  }
  return names;
}

// SplitNames reads the quoted form back. A single name stays bare even with spaces in it, which is
// why OnOk tries the whole text as one name before splitting.
std::string JoinNames(const std::vector<std::string>& names) {
  if (names.size() == 1) return names[0];
  std::string text;
  for (const std::string& n : names) {
    if (!text.empty()) text += ' ';
    text += '"' + n + '"';
  }
  return text;
}

bool HasExtension(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The search starts at index 1, so ".profile" has no extension; cutting at the slash first keeps
  // a dot in a directory name from counting.
  return name.find('.', 1) != std::string::npos;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string MultipleResult(const std::string& directory, const std::vector<std::string>& names) {
  std::string result = directory;
  for (const std::string& n : names) {
    result += '\0';
    result += n;
  }
  return result;
}

bool ResultFits(const std::string& result, bool several, unsigned long nMaxFile) {
  // The ending NULs are not part of the result string: ten characters need an nMaxFile of 11 for
  // one file and 12 for several.
  unsigned long ends = several ? 2 : 1;
  return static_cast<unsigned long>(Utf8Length(result)) + ends <= nMaxFile;
}

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace win::commdlg
