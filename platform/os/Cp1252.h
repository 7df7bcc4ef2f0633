#pragma once
#include <string>
#include <string_view>

namespace iplug {

// Windows-1252 ("ANSI" on Western Windows) <-> UTF-8, so preset files keep the bytes that
// the same preset saved on Windows holds. Characters Windows-1252 cannot hold become '?',
// as the Windows conversion does with its default character; malformed UTF-8 counts as
// such a character.
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view cp1252);

// Text as well-formed UTF-8: each byte of a malformed sequence becomes U+FFFD, the rest stays.
// For names that reach UTF-8 documents from outside (a host, a document read byte by byte).
std::string WellFormedUtf8(std::string_view text);

}  // namespace iplug
