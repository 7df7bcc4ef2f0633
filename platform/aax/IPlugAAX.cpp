/*
 * Answers the host's effect-parameter calls with the owned plug-in's operations. Initialize
 * installs ControllerLink as the plug-in's host link, so changes made on the plug-in side reach
 * the AAX controller. The parameter calls forward normalised values and clamp them to 0..1. The
 * chunk calls save or restore the whole state as one chunk keyed by the plug-in's unique ID.
 * Uninitialize and the destructor detach the link only while it is still this wrapper's own.
 */
#include "platform/aax/IPlugAAX.h"

#include <cmath>
#include <cstring>

namespace iplug {

IPlugAAX::IPlugAAX(std::unique_ptr<IPlugFormatBase> plug) : mPlug(std::move(plug)) {}

IPlugAAX::~IPlugAAX() {
  if (mPlug->GetHostLink() == &mLink) mPlug->SetHostLink(nullptr);
}

AAX_Result IPlugAAX::Initialize(AAX_IController* controller) {
  if (!controller) return AAX_ERROR_NULL_OBJECT;
  mLink.mController = controller;
  mPlug->SetHostLink(&mLink);
  // A host that is already identified is kept; only an unset host becomes Pro Tools.
  if (mPlug->GetHost() == kHostUninit) mPlug->SetHost("ProTools", 0);
  double rate = 0.0;
  // If the query fails, or the rate is not finite or not positive, the plug-in keeps the rate it
  // had.
  if (controller->GetSampleRate(&rate) == AAX_SUCCESS && std::isfinite(rate) && rate > 0.0) mPlug->SetSampleRate(rate);
  // The reset comes after the rate is set, so it works with the host's rate.
  mPlug->OnReset();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::Uninitialize() {
  if (mPlug->GetHostLink() == &mLink) mPlug->SetHostLink(nullptr);
  mLink.mController = nullptr;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetNumberOfParameters(int32_t* count) const {
  if (!count) return AAX_ERROR_NULL_OBJECT;
  *count = mPlug->NParams();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetParameterNormalizedValue(int32_t paramIdx, double* value) const {
  const IParam* param = mPlug->GetParam(paramIdx);
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  if (!value) return AAX_ERROR_NULL_OBJECT;
  *value = param->GetNormalized();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::SetParameterNormalizedValue(int32_t paramIdx, double value) {
  IParam* param = mPlug->GetParam(paramIdx);
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  if (!std::isfinite(value)) return AAX_ERROR_INVALID_ARGUMENT;
  // Values outside the range are clamped, so 1.3 becomes 1.0. NaN is refused above because it
  // fails both comparisons and would pass through unclamped.
  mPlug->SetParameterFromHost(paramIdx, value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value, true);
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const {
  if (chunkID != mPlug->GetUniqueID()) return AAX_ERROR_INVALID_CHUNK_ID;
  if (!size) return AAX_ERROR_NULL_OBJECT;
  IByteChunk state;
  // The size is found by serialising the full state, which is the same work GetChunk does again.
  if (!mPlug->SerializeState(state)) return AAX_ERROR_INVALID_CHUNK_DATA;
  *size = static_cast<uint32_t>(state.Size());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const {
  if (chunkID != mPlug->GetUniqueID()) return AAX_ERROR_INVALID_CHUNK_ID;
  if (!chunk) return AAX_ERROR_NULL_OBJECT;
  IByteChunk state;
  if (!mPlug->SerializeState(state)) return AAX_ERROR_INVALID_CHUNK_DATA;
  // Never write past the room the host made.
  if (chunk->fSize < state.Size() || (state.Size() > 0 && !chunk->fData)) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  if (state.Size() > 0) std::memcpy(chunk->fData, state.GetData(), state.Size());
  // fSize is rewritten with the real size, which can be smaller than the room the host gave.
  chunk->fChunkID = chunkID;
  chunk->fSize = state.Size();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) {
  if (chunkID != mPlug->GetUniqueID()) return AAX_ERROR_INVALID_CHUNK_ID;
  if (!chunk) return AAX_ERROR_NULL_OBJECT;
  if (chunk->fSize < 0) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  if (chunk->fSize > 0 && !chunk->fData) return AAX_ERROR_NULL_OBJECT;
  IByteChunk state;
  state.PutBytes(chunk->fData, chunk->fSize);
  // Checked before it is applied: a chunk from which no state can be read changes nothing.
  const int checked = mPlug->CheckState(state, 0);
  // The value CheckState returns is taken as the end of the readable state. Only a positive end
  // within the data lets UnserializeState run. For example, a 40-byte chunk checked to 40 is
  // applied; one checked to 0 or -1 is passed through as the result.
  const int end = checked > 0 && checked <= state.Size() ? mPlug->UnserializeState(state, 0) : checked;
  // The host's view follows the parameters whether or not the chunk was read.
  if (AAX_IController* controller = mLink.mController)
    for (int i = 0; i < mPlug->NParams(); ++i) controller->PostCurrentValue(i, mPlug->GetParam(i)->GetNormalized());
  // OnRestoreState runs even when nothing was read.
  mPlug->OnRestoreState();
  // A chunk from which no state was read is reported, not taken as restored.
  return end > 0 && end <= state.Size() ? AAX_SUCCESS : AAX_ERROR_INVALID_CHUNK_DATA;
}

void IPlugAAX::ControllerLink::InformHostOfParamChange(int paramIdx, double normalizedValue) {
  // The controller is read once into a local, and the call is skipped while no host is attached.
  if (AAX_IController* controller = mController) controller->PostSetValueRequest(paramIdx, normalizedValue);
}

void IPlugAAX::ControllerLink::BeginInformHostOfParamChange(int paramIdx) {
  if (AAX_IController* controller = mController) controller->PostTouchRequest(paramIdx);
}

void IPlugAAX::ControllerLink::EndInformHostOfParamChange(int paramIdx) {
  if (AAX_IController* controller = mController) controller->PostReleaseRequest(paramIdx);
}

void IPlugAAX::ControllerLink::InformHostOfLatencyChange(int latency) {
  if (AAX_IController* controller = mController) controller->SetSignalLatency(latency);
}

}  // namespace iplug
