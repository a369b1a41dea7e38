// The text of a settings file as the store sees it: lines with an index of its sections and
// keys, so that a read or a write costs a lookup instead of a walk through the file. Everything
// the store does not change (other sections, keys, comments, blank lines, their order and line
// ends) comes out as it went in.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace win::profile {

struct Line {
  std::string text;  // without its "\n"
  int prev = -1, next = -1;
  int section = -1;  // the section it lies in; -1 before the first header
  bool isKey = false;
  std::string value;  // a key line's value as read
};

struct Section {
  int header = -1;
  int anchor = -1;  // where a new key goes: after the last key line, else after the header
};

struct Document {
  std::vector<Line> lines;  // lines taken out stay here, unlinked
  int head = -1, tail = -1;
  std::vector<Section> sections;
  // Folded section name -> the first section of that name, the one new keys go to.
  std::unordered_map<std::u32string, int> firstSection;
  // Folded section name, a separator, folded key -> its key lines in file order; the first is
  // the one read.
  std::unordered_map<std::u32string, std::vector<int>> keys;
};

Document ParseDocument(const std::string& text);
std::string DocumentText(const Document& doc);

// The value of the first key of that name in any section of that name; null when absent.
const std::string* FindValue(const Document& doc, const std::string& section,
                             const std::string& key);

// Replaces the first key of that name (keeping its spelling and what comes before its value),
// or adds it after the last key of the first section of that name, or adds the section at the
// end of the file. Later keys of the same name are dropped, so the file says one thing. A null
// value deletes every key of that name in sections of that name.
void ApplyWrite(Document& doc, const std::string& section, const std::string& key,
                const char* value);

// Names that could not be read back as written, or that would make a line of another kind or
// add a line, are refused; a value may hold any byte but a line break.
bool ValidName(const std::string& name, bool section);
bool ValidValue(const char* value);

}  // namespace win::profile
