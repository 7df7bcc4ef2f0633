// The editor's life cycle and the 20 ms idle work of the instance.
#include "editor/EditorLifecycle.h"

#include "core/Varnolt.h"
#include "editor/AboutBox.h"
#include "editor/LayoutEditor.h"
#include "editor/controls/IBPresetMenuKd.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/PopupMenuControl.h"

namespace varnolt {

bool gAutoUpdateCheckStarted = false;
bool gUpdateAvailable = false;

namespace {
constexpr int kEditorFPS = 60;
}

void Varnolt::InstallEditorFunctions() {
  mMakeGraphicsFunc = [this] { return MakeGraphicsLambda(); };
  mLayoutFunc = [this](iplug::IGraphics* ui) { LayoutLambda(ui); };
}

iplug::IGraphics* Varnolt::MakeGraphicsLambda() {
  const iplug::Config& c = GetConfig();
  return new iplug::IGraphics(*this, c.plugWidth, c.plugHeight, kEditorFPS, static_cast<float>(mGUIScale));
}

void Varnolt::LayoutLambda(iplug::IGraphics* ui) {
  if (ui) LayoutEditor(*this, *ui);
}

void Varnolt::OnUIOpen() {
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
  mEditorOpen = true;
}

void Varnolt::OnUIClose() { mEditorOpen = false; }

void Varnolt::OnRestoreState() {
  IPlugAPIBase::OnRestoreState();
  UpdateGUIVisibility();
}

void Varnolt::OnIdle() {
  // 1. Latency: Pro Tools gets it from the audio thread, an unidentified host not at all.
  const int host = GetHost();
  if (host != kHostProtools && host != kHostUninit && mRequestedLatency != GetLatency()) SetLatency(mRequestedLatency);

  // 2. Gain automation: a tick that passed while writing was off waits until it is on again.
  if (mWriteAutomation == 1 && mAutomationWritePending.TestAndClear()) WriteGainAutomation();

  // 3. The rest needs the editor's controls.
  iplug::IGraphics* ui = GetUI();
  if (!mEditorOpen || !ui) return;

  ServePendingVisibility();

  // 4. GUI scale: not while a pop-up menu is on screen (its panel is laid out for the old scale).
  if (mGUIScaleChanged) {
    const iplug::IPopupMenuControl* menu = ui->GetPopupMenuControl();
    if (!menu || menu->GetState() == iplug::IPopupMenuControl::kCollapsed) {
      mGUIScaleChanged = false;
      const iplug::Config& c = GetConfig();
      ui->Resize(c.plugWidth, c.plugHeight, static_cast<float>(mGUIScale), true);
    }
  }

  // 5. The automatic update check, once per process; it asks no server.
  if (mOnlineUpdateCheck > 0 && !gAutoUpdateCheckStarted) {
    gAutoUpdateCheckStarted = true;
    gUpdateAvailable = false;
  }

  // 6. to 9.: each flag is cleared before its box opens, so a tick while a box is shown opens no second one.
  if (mShowAboutRequest.TestAndClear()) {
    mMaxQueueDepth = 0;
    ShowAboutBox(*this);
  }
  if (mUpdateCheckRequest.TestAndClear())
    gUpdateAvailable = OpenVersionCheckPage(*this, GetProductName(), VersionText(*this).c_str(), kVersionCheckURLFormat);

  if (iplug::IControl* icon = ui->GetControl(mUpdateIconIdx)) {
    const double v = icon->GetValue();
    if (v == 0.0 && gUpdateAvailable) {
      icon->SetValue(1.0);
      icon->SetDirty(true);
    } else if (v == 1.0 && !gUpdateAvailable) {
      icon->SetValue(0.0);
      icon->SetDirty(true);
    }
  }

  if (mMessagePending.TestAndClear())
    ui->ShowMessageBox(mMessageText.c_str(), mMessageCaption.c_str(), iplug::kMB_OK);

  // 10. Meters, and whether another instance keeps this one out of the exchange.
  if (mMeterUpdatePending.TestAndClear()) UpdateMeters();
  UpdateExchangeNotice();
  UpdatePresetField();
}

void Varnolt::UpdatePresetField() {
  std::string name = GetPresetName(GetCurrentPresetIdx());
  if (name == mShownPresetName) return;
  mShownPresetName = std::move(name);
  if (iplug::IControl* field = GetUI()->GetControl(mPresetMenuIdx)) field->SetDirty(false);
}

// GUI thread: the file the preset menu's last prompt chose, for the load and save commands.
std::string Varnolt::PresetMenuFilePath() const {
  iplug::IGraphics* ui = GetUI();
  const auto* menu = ui ? dynamic_cast<const IBPresetMenuKd*>(ui->GetControlWithTag(kCtrlTagPresetMenu)) : nullptr;
  return menu ? menu->FilePath() : std::string();
}

// Any thread that changes the tooltips switch: the visibility update switches the editor's
// tooltips, and hands the work to the GUI thread when called from elsewhere.
void Varnolt::UpdateEditorTooltips() { UpdateGUIVisibility(); }

}  // namespace varnolt
