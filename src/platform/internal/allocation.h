// Memory the system may refuse. Pixels and blocks can be as large as a file asks for, and a
// refusal must fail the call that asked, as every call reports failure, not end the program.
#pragma once

#include <new>
#include <utility>

namespace win::internal {

// v.assign(args...), or false when the memory is not there.
template <class Vector, class... Args>
bool TryAssign(Vector& v, Args&&... args) {
  try {
    v.assign(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace win::internal
