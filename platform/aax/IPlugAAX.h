#pragma once
#include <memory>

#include "platform/IPlugFormats.h"
#include "platform/aax/AAX_CIPlugParameters.h"

namespace iplug {

// The AAX format wrapper: the effect-parameters object the host creates, initialises,
// queries for state and finally releases. It owns the plug-in and answers the host with
// the plug-in's operations.
class IPlugAAX : public AAX_CIPlugParameters {
 public:
  // Takes ownership of the plug-in (never null).
  explicit IPlugAAX(std::unique_ptr<IPlugFormatBase> plug);
  ~IPlugAAX() override;

  IPlugFormatBase& Plug() const { return *mPlug; }

  // Host thread, once before processing: identifies the host (an AAX host is always
  // Pro Tools), takes its sample rate and resets the plug-in.
  AAX_Result Initialize(AAX_IController* controller) override;
  // Host thread, before the last release: the host's side is gone from then on.
  AAX_Result Uninitialize() override;

  // Any host thread, the automation thread included: parameters by index, values normalised.
  // Never wait; the plug-in's change dispatch runs on the calling thread.
  AAX_Result GetNumberOfParameters(int32_t* count) const override;
  AAX_Result GetParameterNormalizedValue(int32_t paramIdx, double* value) const override;
  AAX_Result SetParameterNormalizedValue(int32_t paramIdx, double value) override;

  // Host main thread: the state is one chunk whose identifier is the plug-in's unique ID.
  // These allocate (the chunk is built or parsed) and take no lock.
  AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const override;
  AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const override;
  AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;

 private:
  // Passes the plug-in's host-facing calls to the controller while the host is attached; any
  // thread the plug-in calls from, never waits.
  struct ControllerLink final : IHostLink {
    void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
    void BeginInformHostOfParamChange(int paramIdx) override;
    void EndInformHostOfParamChange(int paramIdx) override;
    void InformHostOfLatencyChange(int latency) override;
    Relaxed<AAX_IController*> mController{nullptr};  // read on the audio thread too
  };

  std::unique_ptr<IPlugFormatBase> mPlug;
  ControllerLink mLink;
};

}  // namespace iplug
