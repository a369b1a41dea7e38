// The open-file dialog's work on names, apart from the dialog: filter lists, patterns, the
// names of the file-name edit and the result.
#pragma once

#include <string>
#include <vector>

namespace win::commdlg {

struct FilterPair {
  std::string description;
  std::string pattern;
};
// The pairs of a filter string (NUL-separated, ended by an empty description).
std::vector<FilterPair> SplitFilter(const std::string& filter);

// Whether a name matches one of the ";"-separated patterns: "*" any run of characters, "?" one
// character, letters compared without regard to case. A pattern ending in ".*" also takes a name
// without extension, so "*.*" takes every name.
bool MatchesPatterns(const std::string& name, const std::string& patterns);
bool HasWildcard(const std::string& text);

// The names of the file-name edit: quoted names, or names separated by spaces.
std::vector<std::string> SplitNames(const std::string& text);
// What the edit shows for names chosen in the file list: one name as it is, several quoted.
std::string JoinNames(const std::vector<std::string>& names);

// Whether the last part of a path has an extension (a dot after its first character).
bool HasExtension(const std::string& path);
// The directory and a name joined with one slash.
std::string JoinPath(const std::string& directory, const std::string& name);
// The result for several files: the directory, then the names, separated by NUL.
std::string MultipleResult(const std::string& directory, const std::vector<std::string>& names);
// Whether a result fits a buffer of nMaxFile characters with its ending NULs.
bool ResultFits(const std::string& result, bool several, unsigned long nMaxFile);

// The text without spaces at either end.
std::string Trimmed(const std::string& text);

}  // namespace win::commdlg
