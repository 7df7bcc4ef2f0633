#pragma once
// A message box over the editor: caption, wrapped text, buttons (OK; OK/Cancel; Yes/No).
// Enter answers with the first button, Escape with the last (OK for a lone OK).
// Not blocking: idle ticks go on while it is shown.
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Overlay.h"

namespace iplug {

class IMessageBoxOverlay : public IOverlay {
 public:
  IMessageBoxOverlay(IGraphics& g, std::string text, std::string caption, EMsgBoxType type,
                     std::function<void(EMsgBoxResult)> completion);

  const std::string& GetText() const { return mText; }
  const std::string& GetCaption() const { return mCaption; }
  EMsgBoxType GetType() const { return mType; }
  int NButtons() const { return static_cast<int>(mButtons.size()); }
  EMsgBoxResult GetButtonResult(int i) const { return mButtons[i]; }
  const char* GetButtonLabel(int i) const;
  IRECT GetButtonRect(int i) const;
  // The text as laid out at the current size: its lines, each line's box, and the panel.
  int NLines() const;
  std::string GetLine(int i) const;
  IRECT GetLineRect(int i) const;
  IText GetLineText() const;
  IRECT GetPanelRect() const;
  // Closes the box with this answer and calls the completion.
  void Close(EMsgBoxResult result);
  bool IsClosed() const { return mClosed; }

  bool IsShown() const override { return !mClosed; }
  IRECT GetRECT() const override;
  void Draw(IGraphics& g) override;
  bool OnMouseDown(float x, float y, const IMouseMod& mod) override;
  bool OnMouseUp(float x, float y, const IMouseMod& mod) override;
  bool OnMouseOver(float x, float y, const IMouseMod& mod) override;
  bool OnKeyDown(const IKeyPress& key) override;

 private:
  void Layout() const;
  float LayoutAt(float z, const IRECT& area) const;
  std::string mText, mCaption;
  EMsgBoxType mType;
  std::function<void(EMsgBoxResult)> mCompletion;
  std::vector<EMsgBoxResult> mButtons;
  bool mClosed = false;
  int mPressed = -1, mHover = -1;
  // Layout, computed from the text at the current size.
  mutable bool mLaidOut = false;
  mutable IRECT mPanel;
  mutable float mPanelW = 0.f;
  mutable std::vector<std::string> mLines;
  mutable float mLineHeight = 0.f;
  mutable float mZoom = 1.f;
  mutable IRECT mLaidOutBounds;  // the editor's bounds and total scale the layout was made for
  mutable float mLaidOutScale = 0.f;    // the size the text fits at: the dialog zoom, less when it is long
  mutable float mTextTop = 0.f;
};

}  // namespace iplug
