#pragma once
#include <string>
#include <string_view>

namespace varnolt {

// Pure: every byte outside the unreserved characters of an address (letters, digits, "-._~",
// and '/' when keepSlash) written as %XX, so a text cannot add parts to the address it fills.
std::string PercentEscape(std::string_view text, bool keepSlash);

// Pure: the file:// address of an absolute path ("/a b" -> "file:///a%20b").
std::string FileURL(std::string_view path);

}  // namespace varnolt
