/*
 * The plug-in base owns the parameters and presets, passes host notifications to the installed
 * host link, and sends parameter values to the editor's graphics. A value changed off the editor
 * thread is only marked in mHandOver. ServeHandedOverValues later sends each marked value to the
 * graphics on the editor thread. Preset storage is read and written under the preset lock, while
 * state loads run with it released.
 */
#include "platform/IPlugAPIBase.h"

#include <cstdio>

#include "platform/graphics/IGraphics.h"

namespace iplug {

IPlugAPIBase::IPlugAPIBase(const Config& config, EAPI api)
    : mConfig(config),
      mAPI(api),
      mPluginName(config.pluginName),
      mProductName(config.productName),
      mMfrName(config.mfrName),
      mVersion(config.vendorVersion),
      mUniqueID(config.uniqueID),
      mMfrID(config.mfrID),
      mHasUI(config.plugHasUI),
      mHandOver(config.nParams) {
  mParams.reserve(config.nParams);
  for (int i = 0; i < config.nParams; ++i) mParams.push_back(std::make_unique<IParam>());
  // A negative preset count gives no presets.
  mPresets.resize(config.nPresets > 0 ? config.nPresets : 0);
}

IPlugAPIBase::~IPlugAPIBase() = default;

void IPlugAPIBase::OnParamReset(EParamSource source) {
  // Calls OnParamChange once per parameter, with the same sample offset of -1 that UI changes use.
  for (int i = 0; i < NParams(); ++i) OnParamChange(i, source, -1);
}

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue, bool callOnParamChange) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(normalizedValue);
  // The host hears the value after constraining, so a stepped parameter reports the step it landed
  // on, not the raw input.
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  SendParameterValueFromDelegate(paramIdx, param->GetNormalized(), true);
  if (callOnParamChange) OnParamChange(paramIdx, kUI, -1);
}

void IPlugAPIBase::SetParameterFromHost(int paramIdx, double normalizedValue, bool dispatch, int sampleOffset) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(normalizedValue);
  // A host change goes on to the editor but is not reported back to the host.
  SendParameterValueFromDelegate(paramIdx, param->GetNormalized(), true);
  if (dispatch) OnParamChange(paramIdx, kHost, sampleOffset);
}

void IPlugAPIBase::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
  // Off the editor thread the index is only marked for ServeHandedOverValues; on it, with no
  // graphics open, nothing happens.
  if (!OnEditorThread()) {
    mHandOver.Mark(paramIdx);
    return;
  }
  if (mUI) mUI->SendParameterValueFromDelegate(paramIdx, value, normalized);
}

void IPlugAPIBase::ServeHandedOverValues(IGraphics& ui) {
  // A loaded state marks every parameter; only the controls whose value changed repaint.
  mHandOver.Take([&](int i) { ui.SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true); });
}

void IPlugAPIBase::SetUI(IGraphics* ui) {
  mUI = ui;
  mThreads.SetEditorThread(ui != nullptr);
}

void IPlugAPIBase::InformHostOfParamChange(int paramIdx, double normalizedValue) {
  if (mHostLink) mHostLink->InformHostOfParamChange(paramIdx, normalizedValue);
}

void IPlugAPIBase::BeginInformHostOfParamChange(int paramIdx) {
  if (mHostLink) mHostLink->BeginInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::EndInformHostOfParamChange(int paramIdx) {
  if (mHostLink) mHostLink->EndInformHostOfParamChange(paramIdx);
}

std::string IPlugAPIBase::GetPresetName(int idx) const {
  const auto lock = LockPresets();
  return idx >= 0 && idx < NPresets() ? mPresets[idx].mName : std::string();
}

void IPlugAPIBase::SetPresetName(int idx, const std::string& name) {
  const auto lock = LockPresets();
  if (IPreset* preset = GetPreset(idx)) preset->SetName(name);
}

bool IPlugAPIBase::RestorePreset(int idx) {
  // The preset's chunk is copied under the lock, so the state load below runs with the lock
  // released.
  IByteChunk state;
  {
    const auto lock = LockPresets();
    const IPreset* preset = GetPreset(idx);
    if (!preset || !preset->mInitialized) return false;
    state.PutChunk(preset->mChunk);
  }
  return RestorePreset(idx, state);
}

bool IPlugAPIBase::RestorePreset(int idx, const IByteChunk& state) {
  // An index out of range, or a load that reads no bytes, leaves the current preset index
  // unchanged and skips OnRestoreState.
  if (idx < 0 || idx >= NPresets() || UnserializeState(state, 0) <= 0) return false;
  mCurrentPresetIdx.store(idx, std::memory_order_relaxed);
  OnRestoreState();
  return true;
}

void IPlugAPIBase::ModifyCurrentPreset(const char* name) {
  const auto lock = LockPresets();
  IPreset* preset = GetPreset(GetCurrentPresetIdx());
  if (!preset) return;
  preset->mChunk.Clear();
  // The chunk is cleared first so it holds only the new state; a null or empty name keeps the old
  // name.
  SerializeState(preset->mChunk);
  preset->mInitialized = true;
  if (name && *name) preset->SetName(name);
}

void IPlugAPIBase::DirtyParametersFromUI() {
  for (int i = 0; i < NParams(); ++i) InformHostOfParamChange(i, GetParam(i)->GetNormalized());
}

void IPlugAPIBase::OnRestoreState() {
  // Without graphics on this thread, every parameter is marked, to be sent when
  // ServeHandedOverValues next runs.
  if (!OnEditorThread() || !mUI) {
    mHandOver.MarkAll();
    return;
  }
  for (int i = 0; i < NParams(); ++i) mUI->SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}

int IPlugAPIBase::GetPluginVersion(bool decimal) const {
  if (!decimal) return mVersion;
  // Major sits above bit 16, then one byte each for the next two parts: 0x010203 gives 10203,
  // shown as v1.2.3 by GetPluginVersionStr.
  return (mVersion >> 16) * 10000 + ((mVersion >> 8) & 0xFF) * 100 + (mVersion & 0xFF);
}

std::string IPlugAPIBase::GetPluginVersionStr() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "v%d.%d.%d", mVersion >> 16, (mVersion >> 8) & 0xFF, mVersion & 0xFF);
  return buf;
}

const char* IPlugAPIBase::GetAPIStr() const {
  switch (mAPI) {
    case kAPIVST2: return "VST2";
    case kAPIVST3: return "VST3";
    case kAPIAAX: return "AAX";
  }
  // An API outside the three cases yields an empty string.
  return "";
}

void IPlugAPIBase::SetHost(const char* name, int version) {
  mHostName = name ? name : "";
  mHostVersion = version;
  // A null name is stored as empty, and the host is looked up from that stored name.
  mHost = LookUpHost(mHostName.c_str());
}

int IPlugAPIBase::GetHostVersion(bool decimal) const {
  if (!decimal) return mHostVersion;
  return (mHostVersion >> 16) * 10000 + ((mHostVersion >> 8) & 0xFF) * 100 + (mHostVersion & 0xFF);
}

}  // namespace iplug
