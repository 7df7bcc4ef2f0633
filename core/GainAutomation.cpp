// Publishes the automatic mix to the host as one output-strength parameter per
// active channel, so the host can record it as automation.
#include <algorithm>
#include <cmath>

#include "core/Varnolt.h"
#include "engine/dsp/Units.h"  // dB conversions of the smoothed gains

namespace varnolt {

namespace {

constexpr double kSilentGain = 6.309e-08;  // about -144 dB

// Hosts that record a parameter only inside a begin/end gesture.
bool NeedsGesturePerWrite(int host) {
  return host == kHostCakewalk || host == kHostLogicPro || host == kHostGarageband || host == kHostBitwigStudio;
}

}  // namespace

// Who writes the output strengths: the audio thread, on each automation tick inside a mixer
// block (Engine::OnAutomationTick), and the GUI thread's idle tick for a tick that fell on a
// block's end (mAutomationWritePending, tested and cleared there). The two are not
// serialised and need not be: each write is a tear-free parameter store followed by an
// IHostLink call, which every wrapper takes on any thread without waiting (VST3 sends an
// audio-thread write as an output change of the block and defers its gestures to the idle
// tick). Both write the same smoothed gains, so the later write wins with the newer value.
// Never allocates or waits.
void Varnolt::WriteGainAutomation() {
  if (mPluginMode >= kPluginModeSendCh1) return;  // senders write no automation
  const int n = std::min<int>(mChannelCount + 1, kNumChannels);
  if (n <= 0) return;
  const bool gestures = NeedsGesturePerWrite(GetHost());
  for (int k = 0; k < n; ++k) {
    const int idx = kOutStrength_db0 + k;
    iplug::IParam* param = GetParam(idx);
    if (!param) continue;
    const double c = std::fabs(EnvelopeValue(mGainSmoothers[k]));
    const double db = c > kSilentGain ? kLinearToDbFactor * std::log(c) : kSilenceDb;
    if (gestures) BeginInformHostOfParamChange(idx);
    const double norm = param->ToNormalized(db);
    if (GetAPI() == iplug::kAPIVST2) {
      param->SetNormalized(norm);
      InformHostOfParamChange(idx, norm);
      param->SetNormalized(norm);
      SendParameterValueFromDelegate(idx, norm, true);
    } else {
      SetParameterValue(idx, norm, false);
      param->SetNormalized(norm);
    }
    if (gestures) EndInformHostOfParamChange(idx);
  }
}

}  // namespace varnolt
