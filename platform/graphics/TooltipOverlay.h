#pragma once
// The tooltip of the control under the resting pointer: a small dark label near the pointer,
// kept inside the editor. Passive: takes no input.
#include <string>

#include "platform/graphics/Overlay.h"

namespace iplug {

class ITooltipOverlay : public IOverlay {
 public:
  explicit ITooltipOverlay(IGraphics& g) : IOverlay(g) {}
  // Shows text with its top-left corner near (x, y); an empty text hides it.
  void Show(const std::string& text, float x, float y);
  void Hide() { Show(std::string(), 0.f, 0.f); }
  const std::string& GetTextShown() const { return mText; }

  bool IsShown() const override { return !mText.empty(); }
  bool IsModal() const override { return false; }
  IRECT GetRECT() const override { return mRect; }
  void Draw(IGraphics& g) override;

 private:
  std::string mText;
  IRECT mRect;
};

}  // namespace iplug
