#pragma once
#include <string>

#include "platform/graphics/IControl.h"

namespace varnolt {

// A line of text that the editor shows while a state holds and hides otherwise; it takes
// no mouse input and no value. With an opaque background it covers what the window shows
// beneath (a line of the background picture). GUI thread.
class NoticeTextKd : public iplug::IControl {
 public:
  // inset: the text's distance from the left and right edges of bounds.
  NoticeTextKd(const iplug::IRECT& bounds, const iplug::IText& style, const char* text,
               const iplug::IColor& background = iplug::IColor(0, 0, 0, 0), float inset = 0.f);

  void Draw(iplug::IGraphics& g) override;
  void SetValue(double, int = 0) override {}
  const std::string& Text() const { return mNotice; }

 private:
  std::string mNotice;
  iplug::IColor mBackground;
  float mInset;
};

}  // namespace varnolt
