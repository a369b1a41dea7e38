// Names that compare without regard to case, as keys of a table: two texts fold to the same
// value exactly when lstrcmpi calls them equal.
#pragma once

#include <string>

namespace win::internal {

std::u32string FoldedText(const std::string& text);

}  // namespace win::internal
