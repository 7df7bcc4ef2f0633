#include <cmath>
#include <cstring>

#include "core/ParameterTable.h"
#include "core/Varnolt.h"

namespace varnolt {

using iplug::IParam;

namespace {

// Hosts that take a new latency within the change call. Ardour ticks no idle work while the
// editor is closed (no run loop, no VST2 idle): it reads the VST2 record's latency when it
// likes, and the VST3 latency after the restart a change on its UI thread brings.
bool ReportsLatencyAtOnce(int host, iplug::EAPI api) {
  switch (host) {
    case kHostArdour:
    case kHostFLStudio:
    case kHostLogicPro:
    case kHostGarageband:
    case kHostStudioOne:
    case kHostWaveform:
    case kHostSadie:
      return true;
    case kHostAbletonLive:
      return api == iplug::kAPIVST2;
    default:
      return false;
  }
}

// A double differs from its mirror; NaN on either side counts as different.
bool Differs(double a, double b) { return !(a == b); }

void PauseAt(Varnolt::ExclusiveStep step, int value) {
  if (auto* hook = Varnolt::sExclusiveStepHook) hook(step, value);
}

}  // namespace

void Varnolt::OnParamChange(int paramIdx, EParamSource source, int) {
  if (source != iplug::kReset && source != iplug::kHost && source != iplug::kPresetRecall && source != iplug::kUI)
    return;
  if (source == iplug::kHost) {
    const IParam* p = GetParam(paramIdx);
    if (!p || !p->GetCanAutomate()) return;
  }

  if (paramIdx >= 0 && paramIdx < kNumParams) {
    const double value = GetParam(paramIdx)->Value();
    if (paramIdx >= kModMode0 && paramIdx <= kWeight31)
      ApplyChannelParam(paramIdx, value);
    else
      ApplyGlobalParam(paramIdx, value);
  } else if (source == iplug::kUI) {
    RunCommand(paramIdx);
  }

  UpdateRequestedLatency();
}

void Varnolt::ApplyChannelParam(int paramIdx, double v) {
  const int n = (paramIdx - kChannelParamBase) / kChannelParamStride;
  const ChannelParamRow& row = ChannelParamRows()[(paramIdx - kChannelParamBase) % kChannelParamStride];
  ChannelRecord& ch = mChannels[n];
  const int iv = static_cast<int>(v);
  if (row.doubleMirror) {
    ch.*row.doubleMirror = v;
    return;
  }
  Relaxed<int> ChannelRecord::*field = row.intMirror;
  if (!(row.effects & kEffectExclusive)) {
    ch.*field = iv;
    return;
  }

  // Moderator and solo: at most one channel on; turning one on switches the others off.
  // Changes arrive on any thread, two at once included (an editor click beside automation):
  // the one owner word decides, by compare-and-swap, which channel has the switch, and every
  // change then brings the mirrors and parameters in line with that word (see
  // FollowExclusiveOwner for which parameters). No lock: the audio thread may be the one that
  // changes it.
  std::atomic<uint32_t>& owner = mExclusiveOwner[row.which == kChModMode ? 0 : 1];
  PauseAt(ExclusiveStep::kValueRead, iv);
  uint32_t seen = owner.load(std::memory_order_acquire);
  const uint32_t mine = static_cast<uint32_t>(n + 1);
  if (iv == 1) {
    while ((seen & kOwnerMask) != mine && !owner.compare_exchange_weak(seen, NextOwnerWord(seen, mine))) {
    }
  } else {
    while ((seen & kOwnerMask) == mine && !owner.compare_exchange_weak(seen, NextOwnerWord(seen, 0))) {
    }
  }
  PauseAt(ExclusiveStep::kOwnerDecided, iv);
  FollowExclusiveOwner(row, n, iv == 1);
}

// Writes every channel's switch as the owner word has it. A pass that a newer owner overtook
// runs again, so the last pass to finish is one of the newest owner, whichever thread runs
// it. The check that ends a pass is a read-modify-write: it reads the newest word, and it
// publishes the pass's writes to the next owner change, which then comes after them.
// Switching on writes every channel's parameter; switching off writes only the changed
// channel's, which an "on" of the same channel at the same moment may have set back to 1: a
// state load sets all the parameters before it dispatches them one by one, so the others are
// left alone.
void Varnolt::FollowExclusiveOwner(const ChannelParamRow& row, int channel, bool switchedOn) {
  std::atomic<uint32_t>& owner = mExclusiveOwner[row.which == kChModMode ? 0 : 1];
  for (;;) {
    const uint32_t seen = owner.load(std::memory_order_acquire);
    const int on = static_cast<int>(seen & kOwnerMask) - 1;  // -1: none
    for (int c = 0; c < kNumChannels; ++c) {
      const int v = c == on ? 1 : 0;
      if (switchedOn || c == channel) SetIntParamAndInform(ChannelParam(c, row.which), v);
      mChannels[c].*row.intMirror = v;
    }
    if (row.which == kChModMode) mModeratorChannel = on + 1;
    PauseAt(ExclusiveStep::kPassWritten, switchedOn ? 1 : 0);
    if (owner.fetch_add(0, std::memory_order_acq_rel) == seen) return;
  }
}

// A host's controller side sets a parameter at once (VST3 setParamNormalized) while its change
// reaches OnParamChange only with the next block, so a state saved in between could hold two
// channels on. A switch that disagrees with its owner word is such a change: they are applied
// in channel order, as a block that brings several applies them, and every channel then
// follows the resulting owner.
void Varnolt::SettleExclusiveSwitches(std::vector<double>& values) const {
  for (EChannelParam which : {kChModMode, kChSolo}) {
    const uint32_t word = mExclusiveOwner[which == kChModMode ? 0 : 1].load(std::memory_order_acquire);
    const int owner = static_cast<int>(word & kOwnerMask) - 1;  // -1: none
    int on = owner;
    for (int c = 0; c < kNumChannels; ++c) {
      const bool isOn = static_cast<int>(values[ChannelParam(c, which)]) == 1;
      if (isOn && c != owner) on = c;
      else if (!isOn && c == owner && on == c) on = -1;
    }
    for (int c = 0; c < kNumChannels; ++c) values[ChannelParam(c, which)] = c == on ? 1.0 : 0.0;
  }
}

void Varnolt::ApplyGlobalParam(int paramIdx, double v) {
  const GlobalParamRow* row = FindGlobalParamRow(paramIdx);
  if (!row) return;  // the output strengths are written by the plug-in itself
  const int iv = static_cast<int>(v);
  // Writes the mirror and tells whether it changed.
  bool changed = false;
  if (row->intMirror) {
    Relaxed<int>& mirror = this->*row->intMirror;
    changed = mirror != iv;
    if (changed) mirror = iv;
  } else {
    Relaxed<double>& mirror = this->*row->doubleMirror;
    changed = Differs(mirror, v);
    if (changed) mirror = v;
  }
  if (!changed) return;

  const unsigned effects = row->effects;
  if (effects & kEffectGUIScale) mGUIScaleChanged = true;
  if (effects & kEffectTooltips) UpdateEditorTooltips();
  if (effects & kEffectVisibility) UpdateGUIVisibility();
  if (effects & kEffectTimeConstants) UpdateTimeConstants();
  if ((effects & kEffectWriteGestures) && mFormat.writeGestures && GetHost() != kHostReason) {
    // Keep the host's automation lanes for the output strengths open while writing.
    for (int idx : mOutStrengthParamIdx) {
      if (iv == 1) BeginInformHostOfParamChange(idx);
      else if (iv == 0) EndInformHostOfParamChange(idx);
    }
  }
}

void Varnolt::RunCommand(int cmd) {
  const bool editorOpen = GetUI() != nullptr;
  switch (cmd) {
    case kCmdAbout:
      if (editorOpen) mShowAboutRequest = true;
      break;
    case kCmdCheckUpdate:
      if (editorOpen) mUpdateCheckRequest = true;
      break;
    case kCmdResync:
      if (mPluginMode == kPluginModeIntMixer || mPluginMode == kPluginModeExtMixer) mResyncRequest = true;
      break;
    case kCmdLoadPreset:
    case kCmdSavePreset:
    case kCmdSaveDefaultPreset:
    case kCmdRescanUserPresets:
    case kCmdGUIScaleFromWindow:
      // These act on the open editor's menus and window.
      if (editorOpen) RunEditorCommand(cmd);
      break;
    case kCmdResetGUIScale: SetGUIScaleFromCommand(1.0, true); break;
    case kCmdMinGUIScale: SetGUIScaleFromCommand(GetParam(kGUIScale)->GetMin(), true); break;
    default:
      if (cmd == mExtraParamBase && mExtraParamBase >= 0) {
        const IParam* scale = GetParam(kGUIScale);
        const int c = mExtraParams[0]->Int();
        double s = scale->GetDefault();
        if (c == 0) s = scale->GetMin();
        else if (c >= 1 && c <= 9) s = 0.75 + 0.25 * (c - 1);
        else if (c == 10) s = scale->GetMax();
        SetGUIScaleFromCommand(s, true);
      }
      break;
  }
}

std::string PresetNameFromPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  const size_t end = (dot != std::string::npos && dot > nameStart) ? dot : path.size();
  std::string name = path.substr(nameStart, end - nameStart);
  if (name.size() > 259) name.resize(259);
  return name;
}

bool Varnolt::TakesLatencyAtOnce() const { return ReportsLatencyAtOnce(GetHost(), GetAPI()); }

void Varnolt::SetGUIScaleFromCommand(double scale, bool markChanged) {
  mGUIScale = scale;
  SetDoubleParamAndInform(kGUIScale, scale, false);
  if (markChanged) mGUIScaleChanged = true;
}

void Varnolt::UpdateRequestedLatency() {
  const int latency = LatencyFromPreDelay();
  mPreDelayLatency = latency;
  mRequestedLatency = latency;
  if (TakesLatencyAtOnce() && latency != GetLatency()) ApplyLatency(*this, latency);
}

void Varnolt::SetIntParamAndInform(int paramIdx, int value) {
  IParam* p = GetParam(paramIdx);
  if (!p || p->Int() == value) return;
  SetParameterValue(paramIdx, p->ToNormalized(value), false);
}

void Varnolt::SetDoubleParamAndInform(int paramIdx, double value, bool normalized) {
  IParam* p = GetParam(paramIdx);
  if (!p) return;
  if (!normalized) {
    if (p->Value() == value) return;
    SetParameterValue(paramIdx, p->ToNormalized(value), false);
  } else {
    if (p->ToNormalized(p->Value()) == value) return;
    SetParameterValue(paramIdx, value, false);
  }
}

void IExtPDCHandler::ApplyLatency(Varnolt& plug, int latency) {
  if (plug.GetHost() == kHostUninit) return;
  plug.SetLatency(latency);
}

}  // namespace varnolt
