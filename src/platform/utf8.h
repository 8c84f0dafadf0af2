// UTF-8, strictly (RFC 3629): the one codec of the program's readers and writers of UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// The character at the start of s: its code point in cp and its length in bytes. 0 when s does not
// start with a well-formed sequence: an empty s, a stray continuation byte, a lead byte that
// cannot start one (0xC0, 0xC1, 0xF5 and above), an overlong form, a surrogate, a code point above
// U+10FFFF or a sequence broken off. *cut (when given) tells a sequence that is well formed as far
// as s goes, but s ends inside it.
size_t Decode(std::string_view s, char32_t& cp, bool* cut = nullptr);
// The bytes to pass over where Decode finds no character: the lead byte and the continuation
// bytes that still fitted it (at least 1, at most what s holds).
size_t InvalidLength(std::string_view s);
// Appends the UTF-8 form of cp (a code point up to U+10FFFF) to out.
void Encode(char32_t cp, std::string& out);

}  // namespace utf8
