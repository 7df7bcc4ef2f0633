#pragma once
// In-editor text entry over a control's value box: the text starts selected, typing replaces
// it; the caret, the selection and the editing keys are those of EditableText; a click places
// the caret (Shift extends), a drag selects, a double click selects a word. Enter or a click
// outside confirms, Escape cancels. Confirmation calls the caller's OnTextEntryCompletion.
#include <string>

#include "platform/graphics/EditableText.h"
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
  const std::string& GetString() const { return mEdit.Text(); }
  const EditableText& GetEdit() const { return mEdit; }
  int GetCaret() const { return mEdit.Caret(); }  // byte offset
  bool GetAllSelected() const { return mEdit.AllSelected(); }
  // The x of a character boundary as drawn (unscaled).
  float GetCaretX(int pos) const;

  bool IsShown() const override { return IsEditing(); }
  // Hover still reaches the controls; clicks and keys come here while it edits.
  bool IsModal() const override { return false; }
  IRECT GetRECT() const override { return mBounds.GetPadded(2.f); }
  void Draw(IGraphics& g) override;
  void OnTick() override;
  bool OnMouseDown(float x, float y, const IMouseMod& mod) override;
  bool OnMouseDrag(float x, float y, const IMouseMod& mod) override;
  bool OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  bool OnMouseUp(float x, float y, const IMouseMod& mod) override;
  bool OnMouseWheel(float, float, const IMouseMod&, float) override { return true; }
  bool OnMouseOver(float, float, const IMouseMod&) override { return false; }
  bool OnKeyDown(const IKeyPress& key) override;

 private:
  void End();
  IText FieldStyle() const;
  IRECT TextBox() const;
  IControl* mCaller = nullptr;
  IText mStyle;
  IRECT mBounds;
  EditableText mEdit;
  mutable EditableTextView mView;
  int mValIdx = 0;
  int mBlinkTicks = 0;
  bool mSelecting = false;  // a press in the field, until its release
};

}  // namespace iplug
