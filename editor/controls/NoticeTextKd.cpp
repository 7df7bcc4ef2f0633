#include "editor/controls/NoticeTextKd.h"

#include "platform/graphics/IGraphics.h"

namespace varnolt {

NoticeTextKd::NoticeTextKd(const iplug::IRECT& bounds, const iplug::IText& style, const char* text)
    : IControl(bounds), mNotice(text ? text : "") {
  mText = style;
  SetIgnoreMouse(true);
  Hide(true);
}

void NoticeTextKd::Draw(iplug::IGraphics& g) { g.DrawText(mText, mNotice.c_str(), mRECT); }

}  // namespace varnolt
