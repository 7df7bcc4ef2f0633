// IGraphics: the dialogs the editor draws itself, and opening addresses.
#include "platform/IParam.h"
#include "platform/graphics/FileDialogOverlay.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/IGraphicsWindow.h"
#include "platform/graphics/MessageBoxOverlay.h"
#include "platform/graphics/ParamText.h"
#include "platform/graphics/PopupMenuControl.h"
#include "platform/graphics/TextEntryControl.h"
#include "platform/graphics/URLLauncher.h"

namespace iplug {

// Enum parameters get a popup menu listing each step's display text. Any other parameter gets a
// text field holding the value as a number. A control with no parameter at valIdx gets nothing.
void IGraphics::PromptUserInput(IControl& control, const IRECT& bounds, int valIdx) {
  const IParam* p = control.GetParam(valIdx);
  if (!p) return;
  if (p->Type() == IParam::kTypeEnum) {
    // The value list, the current value marked.
    mPromptMenu.Clear();
    // GetNumSteps() + 1 values from GetMin() in GetStep() increments. With min 0, step 1 and 2
    // steps, the items are for 0, 1 and 2.
    const int n = p->GetNumSteps() + 1;
    for (int i = 0; i < n; ++i) {
      const double v = p->GetMin() + i * p->GetStep();
      mPromptMenu.AddItem(p->GetDisplay(v).c_str());
      // Exact comparison: when no computed value equals the current value, no item is checked.
      if (v == p->Value()) mPromptMenu.CheckItem(i, true);
    }
    CreatePopupMenu(control, mPromptMenu, bounds, valIdx);
  } else {
    CreateTextEntry(control, control.GetText(), bounds, ParamValueAsNumber(*p, p->Value()).c_str(), valIdx);
  }
}

void IGraphics::CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str,
                                int valIdx) {
  // Attached before mTextEntry is used. Requests are ignored while a menu is showing, and an edit
  // already in progress is committed first so its typed value is not lost.
  AttachTextEntryControl();
  if (mPopupMenu && mPopupMenu->IsShown()) return;
  if (mTextEntry->IsEditing()) mTextEntry->Commit();
  mTextEntry->Begin(control, text, bounds, str, valIdx, control.GetTextEntryLength());
  UpdateKeyboardFocus();
}

void IGraphics::CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx) {
  // The menu control is created on first use. An open text edit is committed before the menu takes
  // over.
  if (!mPopupMenu) AttachPopupMenuControl();
  if (mTextEntry && mTextEntry->IsEditing()) mTextEntry->Commit();
  mPopupMenu->Open(control, menu, bounds, valIdx);
}

EMsgBoxResult IGraphics::ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                                        IMsgBoxCompletionHandlerFunc completion) {
  // Messages queue in arrival order, and null text or caption become empty strings. The answer
  // comes only through the completion, so the return is always kNoResult.
  mPendingMessages.push_back({text ? text : "", caption ? caption : "", type, std::move(completion)});
  // Only shown at once when no box is up; otherwise it waits in the queue.
  if (!mMessageBox) ShowNextMessageBox();
  return kNoResult;
}

void IGraphics::ShowNextMessageBox() {
  // Does nothing while a box exists or the queue is empty. Otherwise it takes the oldest message,
  // closes the menu, commits text and releases mouse capture so the box gets the input.
  if (mMessageBox || mPendingMessages.empty()) return;
  PendingMessage m = std::move(mPendingMessages.front());
  mPendingMessages.erase(mPendingMessages.begin());
  if (mPopupMenu && mPopupMenu->IsShown()) mPopupMenu->Dismiss();
  if (mTextEntry && mTextEntry->IsEditing()) mTextEntry->Commit();
  ReleaseMouseCapture();
  mMessageBox = std::make_unique<IMessageBoxOverlay>(*this, std::move(m.text), std::move(m.caption), m.type,
                                                     std::move(m.completion));
  UpdateKeyboardFocus();
}

IMessageBoxOverlay* IGraphics::GetMessageBox() const {
  // A box that exists but is no longer shown counts as none.
  return mMessageBox && mMessageBox->IsShown() ? mMessageBox.get() : nullptr;
}

void IGraphics::PromptForFile(const std::string& fileName, const std::string& folder, EFileAction action,
                              const char* ext, IFileDialogCompletionHandlerFunc completion,
                              const std::string& dataFolder) {
  if (mFileDialog && mFileDialog->IsShown()) {
    // One chooser at a time: a second request is answered as cancelled.
    if (completion) completion(std::string(), folder);
    return;
  }
  // The same preparation as a message box: the chooser must own pointer and keyboard.
  if (mPopupMenu && mPopupMenu->IsShown()) mPopupMenu->Dismiss();
  if (mTextEntry && mTextEntry->IsEditing()) mTextEntry->Commit();
  ReleaseMouseCapture();
  mFileDialog = std::make_unique<IFileDialogOverlay>(*this, fileName, folder, action, ext ? ext : "",
                                                     std::move(completion), dataFolder);
  UpdateKeyboardFocus();
}

IFileDialogOverlay* IGraphics::GetFileDialog() const {
  return mFileDialog && mFileDialog->IsShown() ? mFileDialog.get() : nullptr;
}

bool IGraphics::OpenURL(const char* url, const char* msgWindowTitle, const char* confirmMsg,
                        const char* errMsgOnFailure) {
  (void)confirmMsg;  // the editor's callers never ask first
  // The result is whether the launch worked. An error box is queued only on failure with a
  // non-empty message.
  const bool ok = LaunchURL(url);
  if (!ok && errMsgOnFailure && *errMsgOnFailure) ShowMessageBox(errMsgOnFailure, msgWindowTitle, kMB_OK);
  return ok;
}

}  // namespace iplug
