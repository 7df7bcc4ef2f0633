/*
 * Show measures the text and places a rectangle beside the pointer, held inside the graphics
 * bounds less 2 pixels; Draw fills, outlines and writes the text within it.
 */
#include "platform/graphics/TooltipOverlay.h"

#include <algorithm>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Theme.h"

namespace iplug {

namespace {
IText TooltipText(const IGraphics& g) {
  return theme::DialogText(g.GetDialogFontID(), 12.f * theme::DialogZoom(g), theme::kText);
}
}  // namespace

void ITooltipOverlay::Show(const std::string& text, float x, float y) {
  // The same text keeps its place even when the pointer has moved since it appeared.
  if (text == mText) return;
  Invalidate();
  mText = text;
  if (mText.empty()) {
    mRect = IRECT();
    return;
  }
  const float z = theme::DialogZoom(mGraphics);
  IRECT r;
  const float w = mGraphics.MeasureText(TooltipText(mGraphics), mText.c_str(), r) + 14.f * z;
  const float h = r.H() + 8.f * z;
  const IRECT area = mGraphics.GetBounds().GetPadded(-2.f);
  // Below and right of the pointer, above it when there is no room below.
  float l = x + 10.f * z, t = y + 18.f * z;
  if (t + h > area.B) t = y - 8.f * z - h;
  // The max keeps the range valid for a label wider than the area, pinning it to the left edge.
  // Example at zoom 1: area 2..302, w 80, x 290 gives l 300, clamped to 222.
  l = std::clamp(l, area.L, std::max(area.L, area.R - w));
  t = std::clamp(t, area.T, std::max(area.T, area.B - h));
  mRect = IRECT(l, t, l + w, t + h);
  Invalidate();
}

void ITooltipOverlay::Draw(IGraphics& g) {
  const float z = theme::DialogZoom(g);
  g.FillRoundRect(theme::kTooltip, mRect, 3.f * z);
  g.DrawRoundRect(theme::kPanelBorder, mRect, 3.f * z, nullptr, 1.f);
  g.DrawText(TooltipText(g), mText.c_str(), mRect.GetPadded(-7.f * z, 0.f, -7.f * z, 0.f));
}

}  // namespace iplug
