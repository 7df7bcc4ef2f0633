#pragma once
// Colours and sizes of the dialogs the editor draws itself (menus, text entry, message box,
// file chooser, tooltips): a calm dark console look. Sizes in unscaled pixels.
#include <algorithm>
#include <string>

#include "platform/graphics/IGraphicsStructs.h"

namespace iplug {
class IGraphics;
}

namespace iplug::theme {

constexpr IColor kPanel(250, 30, 34, 40);
constexpr IColor kPanelBorder(255, 66, 72, 82);
constexpr IColor kShadow(90, 0, 0, 0);
constexpr IColor kDim(110, 0, 0, 0);            // over the editor behind a modal box
constexpr IColor kText(255, 222, 226, 230);
constexpr IColor kTextMuted(255, 140, 148, 158);
constexpr IColor kTextDisabled(255, 96, 102, 110);
constexpr IColor kHighlight(255, 38, 112, 190);  // hovered / selected item
constexpr IColor kHighlightText(255, 255, 255, 255);
constexpr IColor kSeparator(255, 56, 61, 70);
constexpr IColor kCheck(255, 120, 200, 255);
constexpr IColor kCaptionBar(255, 22, 25, 30);
constexpr IColor kField(255, 16, 18, 22);
constexpr IColor kFieldBorder(255, 38, 112, 190);
constexpr IColor kSelection(255, 38, 84, 140);
constexpr IColor kButton(255, 48, 54, 63);
constexpr IColor kButtonHover(255, 62, 70, 82);
constexpr IColor kButtonPrimary(255, 38, 112, 190);
constexpr IColor kButtonPrimaryHover(255, 52, 130, 212);
constexpr IColor kTooltip(240, 14, 16, 20);

constexpr float kFontSize = 13.f;
constexpr float kCaptionFontSize = 13.f;
constexpr float kItemHeight = 20.f;
constexpr float kSeparatorHeight = 7.f;
constexpr float kCornerRadius = 4.f;
constexpr float kPadding = 10.f;
constexpr float kButtonWidth = 76.f;
constexpr float kButtonHeight = 24.f;

// The dialogs grow in unscaled pixels when the window shows the editor small, so their text stays
// legible in window pixels: at a total scale (the editor's scale times the host's display scale)
// of 0.5 they are 1.6 times their size at 1.0. One window size, one size of every dialog, however
// the two scales make it.
float DialogZoom(const IGraphics& g);

inline IText DialogText(const std::string& font, float size, const IColor& color, EAlign align = EAlign::Near,
                        EVAlign valign = EVAlign::Middle) {
  return IText(size, color, font.c_str(), align, valign);
}

}  // namespace iplug::theme
