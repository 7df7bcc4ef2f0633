#pragma once
// How a bitmap's file name becomes the name of its stored resource.
#include <cctype>
#include <string>

namespace varnolt::res {

// "background.png" at scale 2 -> "background@2x.png"; scale 1 keeps the name.
inline std::string ScaledResourceName(const std::string& file, int scale) {
  if (scale == 1) return file;
  std::string suffix = "@";
  suffix += std::to_string(scale);
  suffix += 'x';
  std::size_t dot = file.rfind('.');
  if (dot == std::string::npos) return file + suffix;
  return file.substr(0, dot) + suffix + file.substr(dot);
}

// Resources are named in upper case and compared without regard to case.
inline std::string ResourceName(const std::string& file, int scale) {
  std::string s = ScaledResourceName(file, scale);
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace varnolt::res
