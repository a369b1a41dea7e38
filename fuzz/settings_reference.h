// The settings file's text as a plain list of lines, each read and write a walk through the
// whole file: slow, but plain enough to trust. The fuzz target holds the store to it.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/kernel.h"

namespace reference {

using win::lstrcmpi;

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

inline std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A line without its line break; a line of a file written elsewhere may end in "\r".
inline std::string Content(const std::string& line) {
  if (!line.empty() && line.back() == '\r') return line.substr(0, line.size() - 1);
  return line;
}

inline bool IsSectionHeader(const std::string& line, std::string* name) {
  std::string s = Trim(Content(line));
  if (s.empty() || s[0] != '[') return false;
  size_t close = s.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(s.substr(1, close - 1));
  return true;
}

// "key=value"; the value is everything after the first "=", trimmed, and without one pair of
// enclosing double quotes (which let a value keep blanks at its ends).
inline bool IsKeyLine(const std::string& line, std::string* key, std::string* value) {
  std::string s = Content(line);
  std::string lead = Trim(s);
  if (lead.empty() || lead[0] == ';' || lead[0] == '#' || lead[0] == '[') return false;
  size_t eq = s.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(s.substr(0, eq));
  if (key->empty()) return false;
  if (value) {
    *value = Trim(s.substr(eq + 1));
    if (value->size() >= 2 && value->front() == '"' && value->back() == '"')
      *value = value->substr(1, value->size() - 2);
  }
  return true;
}

inline std::string EncodeValue(const std::string& value) {
  if (value.empty()) return value;
  bool quote = IsBlank(value.front()) || IsBlank(value.back()) ||
               (value.size() >= 2 && value.front() == '"' && value.back() == '"');
  return quote ? '"' + value + '"' : value;
}

// Names that could not be read back as written, or that would make a line of another kind or
// add a line, are refused: control characters (line breaks among them), blanks at either end,
// "]" in a section name, "=" in a key or a key that reads as a comment or a section header.
inline bool ValidName(const std::string& name, bool section) {
  if (name.empty() || IsBlank(name.front()) || IsBlank(name.back())) return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
    if (section ? c == ']' : c == '=') return false;
  }
  return section || (name[0] != ';' && name[0] != '#' && name[0] != '[');
}

// Values are bytes; only a line break (or a NUL) cannot be stored.
inline bool ValidValue(const char* value) {
  for (const char* p = value; *p; ++p)
    if (*p == '\n' || *p == '\r') return false;
  return true;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// The value of the first key of that name in any section of that name.
inline bool FindValue(const std::vector<std::string>& lines, const std::string& section,
               const std::string& key, std::string* value) {
  bool inSection = false;
  std::string name;
  for (const std::string& line : lines) {
    if (IsSectionHeader(line, &name)) {
      inSection = lstrcmpi(name, section) == 0;
    } else if (inSection && IsKeyLine(line, &name, value) && lstrcmpi(name, key) == 0) {
      return true;
    }
  }
  return false;
}

// Replaces the first key of that name (keeping its spelling and what comes before its value),
// or adds it at the end of the first section of that name, or adds the section at the end of
// the file; later keys of the same name would shadow nothing but are dropped so that the file
// says one thing. A null value deletes every key of that name in the section.
inline void ApplyWrite(std::vector<std::string>& lines, const std::string& section, const std::string& key,
                const char* value) {
  bool crlf = !lines.empty() && !lines[0].empty() && lines[0].back() == '\r';
  std::string eol = crlf ? "\r" : "";
  std::string encoded = value ? EncodeValue(value) : std::string();
  bool inSection = false;
  bool replaced = false;
  long insertAt = -1;  // after the last key (or the header) of the first such section
  bool firstSectionOpen = false;
  std::string name;
  for (size_t i = 0; i < lines.size();) {
    const std::string& line = lines[i];
    if (IsSectionHeader(line, &name)) {
      inSection = lstrcmpi(name, section) == 0;
      firstSectionOpen = inSection && insertAt < 0;
      if (firstSectionOpen) insertAt = static_cast<long>(i) + 1;
      ++i;
      continue;
    }
    if (inSection && IsKeyLine(line, &name, nullptr) && lstrcmpi(name, key) == 0) {
      if (value && !replaced) {
        size_t eq = line.find('=') + 1;
        while (eq < line.size() && IsBlank(line[eq])) ++eq;
        bool lineCrlf = !line.empty() && line.back() == '\r';
        lines[i] = line.substr(0, eq) + encoded + (lineCrlf ? "\r" : "");
        replaced = true;
        if (firstSectionOpen) insertAt = static_cast<long>(i) + 1;
        ++i;
      } else {
        lines.erase(lines.begin() + static_cast<long>(i));
      }
      continue;
    }
    if (firstSectionOpen && IsKeyLine(line, &name, nullptr)) insertAt = static_cast<long>(i) + 1;
    ++i;
  }
  if (!value || replaced) return;
  std::string keyLine = key + "=" + encoded + eol;
  if (insertAt >= 0) {
    lines.insert(lines.begin() + insertAt, keyLine);
    return;
  }
  if (!lines.empty() && !Trim(Content(lines.back())).empty()) lines.push_back(eol);
  lines.push_back("[" + section + "]" + eol);
  lines.push_back(keyLine);
}

}  // namespace reference
