/*
 * Builds the passive picture control over the rectangle FrameRectAt gives for x, y and the bitmap.
 */
#include "editor/controls/IBBitmapControlKd.h"

namespace varnolt {

IBBitmapControlKd::IBBitmapControlKd(float x, float y, const iplug::IBitmap& bitmap)
    : IControl(FrameRectAt(x, y, bitmap)), IBitmapBase(bitmap) {
  AttachIControl(this);
}

}  // namespace varnolt
