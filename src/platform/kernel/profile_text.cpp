/*
 * Turns INI text into a list of lines that can be searched and edited, then back into text, so
 * that lines no write touches keep their wording and order. Parsing puts the lines in a vector and
 * links neighbours by index, while a map from folded section and key names leads to the key lines.
 * Lookups go through that map; a write alters, unlinks or inserts lines and must keep links, map
 * and section insertion points in step. Writing does not check names or values, so callers must
 * validate them first.
 */
#include "platform/kernel/profile_text.h"

#include "platform/internal/fold.h"

namespace win::profile {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A line without its line break; a line of a file written elsewhere may end in "\r".
std::string Content(const std::string& line) {
  if (!line.empty() && line.back() == '\r') return line.substr(0, line.size() - 1);
  return line;
}

// Text after the first "]" is ignored, so "[ Fonts ] x" names "Fonts". A "[" without "]" is
// neither a header nor a key line and is carried along as plain text.
bool IsSectionHeader(const std::string& line, std::string* name) {
  std::string s = Trim(Content(line));
  if (s.empty() || s[0] != '[') return false;
  size_t close = s.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(s.substr(1, close - 1));
  return true;
}

// "key=value"; the value is everything after the first "=", trimmed, and without one pair of
// enclosing double quotes (which let a value keep blanks at its ends).
bool IsKeyLine(const std::string& line, std::string* key, std::string* value) {
  std::string s = Content(line);
  std::string lead = Trim(s);
  if (lead.empty() || lead[0] == ';' || lead[0] == '#' || lead[0] == '[') return false;
  size_t eq = s.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(s.substr(0, eq));
  if (key->empty()) return false;
  *value = Trim(s.substr(eq + 1));
  if (value->size() >= 2 && value->front() == '"' && value->back() == '"')
    *value = value->substr(1, value->size() - 2);
  return true;
}

// Undoes in advance the quote stripping of IsKeyLine: a value that is itself quoted gets a second
// pair, of which reading removes only the outer one.
std::string EncodeValue(const std::string& value) {
  if (value.empty()) return value;
  bool quote = IsBlank(value.front()) || IsBlank(value.back()) ||
               (value.size() >= 2 && value.front() == '"' && value.back() == '"');
  return quote ? '"' + value + '"' : value;
}

// Above every folded character, so no name folds to a text that holds it.
constexpr char32_t kSeparator = 0xFFFFFFFF;

// The section must already be folded; only the key is folded here.
std::u32string KeyOf(const std::u32string& section, const std::string& key) {
  std::u32string k = section;
  k.push_back(kSeparator);
  k += internal::FoldedText(key);
  return k;
}

int Append(Document& doc, std::string text, int section) {
  int at = static_cast<int>(doc.lines.size());
  Line line;
  line.text = std::move(text);
  line.section = section;
  line.prev = doc.tail;
  doc.lines.push_back(std::move(line));
  if (doc.tail >= 0)
    doc.lines[doc.tail].next = at;
  else
    doc.head = at;
  doc.tail = at;
  return at;
}

int InsertAfter(Document& doc, int after, std::string text, int section) {
  int at = static_cast<int>(doc.lines.size());
  Line line;
  line.text = std::move(text);
  line.section = section;
  line.prev = after;
  // The new line goes to the end of the vector whatever its place in the file, as only the links
  // give the order. Indices are used from here on because push_back may move the lines.
  line.next = doc.lines[after].next;
  doc.lines.push_back(std::move(line));
  doc.lines[after].next = at;
  if (doc.lines[at].next >= 0)
    doc.lines[doc.lines[at].next].prev = at;
  else
    doc.tail = at;
  return at;
}

// Takes a key line out; its section's insertion point moves back to the key before it.
void Remove(Document& doc, int at) {
  Line& line = doc.lines[at];
  Section& section = doc.sections[line.section];
  // With a header at 0, a key at 1, a comment at 2 and a key at 3, removing 3 moves the anchor to
  // 1; removing 1 as well moves it to the header.
  if (section.anchor == at) {
    int p = line.prev;
    while (p != section.header && !(doc.lines[p].isKey && doc.lines[p].section == line.section))
      p = doc.lines[p].prev;
    section.anchor = p;
  }
  if (line.prev >= 0)
    doc.lines[line.prev].next = line.next;
  else
    doc.head = line.next;
  if (line.next >= 0)
    doc.lines[line.next].prev = line.prev;
  else
    doc.tail = line.prev;
  // The entry stays in the vector, unlinked: erasing it would shift the indices held elsewhere.
  line.prev = line.next = -1;
}

void ReadKey(Document& doc, int at, const std::u32string& sectionName) {
  Line& line = doc.lines[at];
  std::string key;
  line.isKey = IsKeyLine(line.text, &key, &line.value);
  // Keys above the first header have section -1 and are left out of the map, so they can be
  // neither found nor changed.
  if (line.isKey && line.section >= 0) doc.keys[KeyOf(sectionName, key)].push_back(at);
}

}  // namespace

Document ParseDocument(const std::string& text) {
  Document doc;
  std::u32string sectionName;
  std::string name;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    // A last line without a line break still counts; DocumentText gives it one, so "a=1" comes
    // back as "a=1\n".
    if (nl == std::string::npos) nl = text.size();
    int section = doc.sections.empty() ? -1 : static_cast<int>(doc.sections.size()) - 1;
    int at = Append(doc, text.substr(start, nl - start), section);
    start = nl + 1;
    if (IsSectionHeader(doc.lines[at].text, &name)) {
      sectionName = internal::FoldedText(name);
      int index = static_cast<int>(doc.sections.size());
      doc.sections.push_back(Section{at, at});
      // Append filed the header under the section before it.
      doc.lines[at].section = index;
      // When a section name repeats, emplace keeps the first, which is where new keys go.
      doc.firstSection.emplace(sectionName, index);
      continue;
    }
    ReadKey(doc, at, sectionName);
    if (doc.lines[at].isKey && section >= 0) doc.sections[section].anchor = at;
  }
  return doc;
}

std::string DocumentText(const Document& doc) {
  size_t size = 0;
  for (int i = doc.head; i >= 0; i = doc.lines[i].next) size += doc.lines[i].text.size() + 1;
  std::string text;
  text.reserve(size);
  for (int i = doc.head; i >= 0; i = doc.lines[i].next) {
    text += doc.lines[i].text;
    text += '\n';
  }
  return text;
}

const std::string* FindValue(const Document& doc, const std::string& section,
                             const std::string& key) {
  auto it = doc.keys.find(KeyOf(internal::FoldedText(section), key));
  if (it == doc.keys.end() || it->second.empty()) return nullptr;
  // Indices were added in file order, so the first of duplicate keys wins, even across sections of
  // the same name.
  return &doc.lines[it->second.front()].value;
}

void ApplyWrite(Document& doc, const std::string& section, const std::string& key,
                const char* value) {
  const std::u32string sectionName = internal::FoldedText(section);
  auto found = doc.keys.find(KeyOf(sectionName, key));
  std::vector<int> empty;
  std::vector<int>& lines = found == doc.keys.end() ? empty : found->second;
  // Of three duplicates, a write keeps the first and removes two; a null value removes all three.
  size_t keep = value && !lines.empty() ? 1 : 0;
  for (size_t i = keep; i < lines.size(); ++i) Remove(doc, lines[i]);
  lines.resize(keep);
  if (!value) {
    if (found != doc.keys.end()) doc.keys.erase(found);
    return;
  }
  const std::string encoded = EncodeValue(value);
  if (keep) {
    Line& line = doc.lines[lines.front()];
    // Blanks after "=" survive: "a = 1" set to 2 becomes "a = 2".
    size_t eq = line.text.find('=') + 1;
    while (eq < line.text.size() && IsBlank(line.text[eq])) ++eq;
    bool crlf = line.text.back() == '\r';
    line.text = line.text.substr(0, eq) + encoded + (crlf ? "\r" : "");
    std::string name;
    // Parsed again so that the stored value is what a later reading of the file would give.
    IsKeyLine(line.text, &name, &line.value);
    return;
  }
  const std::string& first = doc.head >= 0 ? doc.lines[doc.head].text : std::string();
  const std::string eol = !first.empty() && first.back() == '\r' ? "\r" : "";
  std::string keyLine = key + "=" + encoded + eol;
  auto owner = doc.firstSection.find(sectionName);
  int at;
  if (owner != doc.firstSection.end()) {
    Section& s = doc.sections[owner->second];
    // The key goes right after the section's last key, ahead of any comments or blank lines that
    // follow it.
    at = InsertAfter(doc, s.anchor, std::move(keyLine), owner->second);
    s.anchor = at;
  } else {
    // One blank line sets the new section apart, unless the file is empty or already ends in one.
    if (doc.tail >= 0 && !Trim(Content(doc.lines[doc.tail].text)).empty())
      Append(doc, eol, doc.lines[doc.tail].section);
    int index = static_cast<int>(doc.sections.size());
    int header = Append(doc, "[" + section + "]" + eol, index);
    doc.sections.push_back(Section{header, header});
    doc.firstSection.emplace(sectionName, index);
    at = Append(doc, std::move(keyLine), index);
    doc.sections[index].anchor = at;
  }
  ReadKey(doc, at, sectionName);
}

bool ValidName(const std::string& name, bool section) {
  if (name.empty() || IsBlank(name.front()) || IsBlank(name.back())) return false;
  for (char c : name) {
    // Without the cast, bytes of UTF-8 text could be negative where char is signed and be refused
    // as control characters.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
    if (section ? c == ']' : c == '=') return false;
  }
  return section || (name[0] != ';' && name[0] != '#' && name[0] != '[');
}

// A line break would split the value into a second line when read back. The pointer must not be
// null.
bool ValidValue(const char* value) {
  for (const char* p = value; *p; ++p)
    if (*p == '\n' || *p == '\r') return false;
  return true;
}

}  // namespace win::profile
