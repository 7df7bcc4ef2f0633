#pragma once
#include <string>

namespace varnolt {

// A path as the file calls take it, held for one call. On this platform the file calls take
// UTF-8 directly, so the path is kept as given; a path with an embedded NUL byte (which no
// file call can name) becomes the empty text, so the call fails instead of naming another file.
class WidePath {
 public:
  explicit WidePath(std::string path);
  const char* Get() const { return mPath.c_str(); }
  operator const char*() const { return Get(); }

 private:
  std::string mPath;
};

}  // namespace varnolt
