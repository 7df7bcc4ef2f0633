/*
 * Draws a fixed notice over an optional background fill. It starts hidden and ignores the mouse,
 * so the editor decides when it shows.
 */
#include "editor/controls/NoticeTextKd.h"

#include "platform/graphics/IGraphics.h"

namespace varnolt {

NoticeTextKd::NoticeTextKd(const iplug::IRECT& bounds, const iplug::IText& style, const char* text,
                           const iplug::IColor& background, float inset)
    : IControl(bounds), mNotice(text ? text : ""), mBackground(background), mInset(inset) {
  mText = style;
  SetIgnoreMouse(true);
  Hide(true);
}

void NoticeTextKd::Draw(iplug::IGraphics& g) {
  // A colour with alpha 0, the default, skips the fill and leaves what lies beneath visible.
  if (mBackground.A > 0) g.FillRect(mBackground, mRECT);
  g.DrawText(mText, mNotice.c_str(), mRECT.GetPadded(-mInset, 0.f, -mInset, 0.f));
}

}  // namespace varnolt
