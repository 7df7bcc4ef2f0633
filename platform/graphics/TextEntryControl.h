#pragma once
// In-editor text entry over a control's value box: the text starts selected, typing replaces
// it, Left/Right/Home/End move, Backspace/Delete erase, Enter or a click outside confirms,
// Escape cancels. Confirmation calls the caller's OnTextEntryCompletion.
#include <string>

#include "platform/graphics/Overlay.h"

namespace iplug {

class IControl;

class ITextEntryControl : public IOverlay {
 public:
  explicit ITextEntryControl(IGraphics& g) : IOverlay(g) {}

  // maxLength: longest text in characters (0: no limit).
  void Begin(IControl& caller, const IText& style, const IRECT& bounds, const char* str, int valIdx, int maxLength);
  // Confirms (the caller gets the text) / cancels; nothing when not editing.
  void Commit();
  void Cancel();
  // The caller is going away: end without telling it.
  void Abandon(const IControl* caller);

  bool IsEditing() const { return mCaller != nullptr; }
  const std::string& GetString() const { return mText; }
  int GetCaret() const { return mCaret; }           // byte offset
  bool GetAllSelected() const { return mAllSelected; }

  bool IsShown() const override { return IsEditing(); }
  // Hover still reaches the controls; clicks and keys come here while it edits.
  bool IsModal() const override { return false; }
  IRECT GetRECT() const override { return mBounds.GetPadded(2.f); }
  void Draw(IGraphics& g) override;
  void OnTick() override;
  bool OnMouseDown(float x, float y, const IMouseMod& mod) override;
  bool OnMouseWheel(float, float, const IMouseMod&, float) override { return true; }
  bool OnMouseOver(float, float, const IMouseMod&) override { return false; }
  bool OnKeyDown(const IKeyPress& key) override;

 private:
  void End();
  int CharCount() const;
  IControl* mCaller = nullptr;
  IText mStyle;
  IRECT mBounds;
  std::string mText;
  int mValIdx = 0;
  int mMaxLength = 0;
  int mCaret = 0;
  bool mAllSelected = true;
  int mBlinkTicks = 0;
};

}  // namespace iplug
