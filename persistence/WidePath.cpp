/*
 * Builds the path for one file call, emptying any path with an embedded NUL.
 */
#include "persistence/WidePath.h"

namespace varnolt {

WidePath::WidePath(std::string path) : mPath(std::move(path)) {
  if (mPath.find('\0') != std::string::npos) mPath.clear();
}

}  // namespace varnolt
