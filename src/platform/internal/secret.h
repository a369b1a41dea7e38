// Text that may be a password: its memory is wiped before it is given back, so that no copy is
// left behind in freed memory (or in a core file made of it).
#pragma once

#include <string.h>

#include <cstddef>
#include <memory>
#include <string>

namespace win::internal {

template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) {}
  T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, size_t n) {
    explicit_bzero(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  friend bool operator==(const WipingAllocator&, const WipingAllocator&) { return true; }
};

// Characters, as an edit keeps them, and UTF-8 bytes.
using SecretText =
    std::basic_string<char32_t, std::char_traits<char32_t>, WipingAllocator<char32_t>>;
using SecretBytes = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

// Wipes a string's whole buffer, the part within the string object itself too, and empties it.
template <class String>
void Wipe(String& s) {
  s.resize(s.capacity());
  explicit_bzero(s.data(), s.size() * sizeof(typename String::value_type));
  s.clear();
}

}  // namespace win::internal
