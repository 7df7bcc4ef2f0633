#pragma once
#include <string>

#include "platform/graphics/IControl.h"

namespace varnolt {

// A line of text that the editor shows while a state holds and hides otherwise; it takes
// no mouse input and no value. GUI thread.
class NoticeTextKd : public iplug::IControl {
 public:
  NoticeTextKd(const iplug::IRECT& bounds, const iplug::IText& style, const char* text);

  void Draw(iplug::IGraphics& g) override;
  void SetValue(double, int = 0) override {}
  const std::string& Text() const { return mNotice; }

 private:
  std::string mNotice;
};

}  // namespace varnolt
