// Fuzzes the wildcard matcher against a plain recursive matcher written from
// the rules alone: pattern and name are characters (a valid UTF-8 sequence or
// any other single byte), '*' any run of them, '?' one, any other character
// the same character with only A-Z folded, and "*.*" matching every name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "match/wildcard.h"

namespace {

// The length of the character at the start of `text` (not empty), decoding
// the code point and rejecting overlong forms, surrogates and values past
// U+10FFFF.
size_t character_length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t length;
  uint32_t code_point;
  if (byte(0) >= 0xC0 && byte(0) < 0xE0) {
    length = 2, code_point = byte(0) & 0x1F;
  } else if (byte(0) >= 0xE0 && byte(0) < 0xF0) {
    length = 3, code_point = byte(0) & 0x0F;
  } else if (byte(0) >= 0xF0 && byte(0) < 0xF8) {
    length = 4, code_point = byte(0) & 0x07;
  } else {
    return 1;
  }
  if (text.size() < length) return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 1;
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < smallest[length]) return 1;
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return 1;
  if (code_point > 0x10FFFF) return 1;
  return length;
}

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

struct Reference {
  std::string_view pattern, name;
  std::vector<int8_t> memo;  // -1 unknown, else the answer for (p, n)

  bool match(size_t p, size_t n) {
    int8_t& known = memo[p * (name.size() + 1) + n];
    if (known < 0) known = compute(p, n);
    return known;
  }

  bool compute(size_t p, size_t n) {
    if (p == pattern.size()) return n == name.size();
    bool more = n < name.size();
    switch (pattern[p]) {
      case '*': return match(p + 1, n) || (more && match(p, n + character_length(name.substr(n))));
      case '?': return more && match(p + 1, n + character_length(name.substr(n)));
      default: {
        if (!more) return false;
        const size_t length = character_length(pattern.substr(p));
        return length == character_length(name.substr(n)) && same(pattern.substr(p, length), name.substr(n, length)) &&
               match(p + length, n + length);
      }
    }
  }

  static bool same(std::string_view a, std::string_view b) {
    for (size_t i = 0; i < a.size(); ++i)
      if (folded(a[i]) != folded(b[i])) return false;
    return true;
  }
};

bool reference_match(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  Reference reference{pattern, name, std::vector<int8_t>((pattern.size() + 1) * (name.size() + 1), -1)};
  return reference.match(0, 0);
}

}  // namespace

// The input is the pattern, a NUL, then the name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  if (split == std::string_view::npos) return 0;
  std::string_view pattern = input.substr(0, split), name = input.substr(split + 1);
  bool expected = reference_match(pattern, name);
  if (wildcard_match(pattern, name) != expected) {
    std::fprintf(stderr, "wildcard_match disagrees with the reference (expected %d)\n", expected);
    std::abort();
  }
  return 0;
}
