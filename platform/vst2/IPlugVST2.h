#pragma once
#include <memory>

#include "platform/IPlugFormats.h"

struct AEffect;  // the VST2 effect record (fst's aeffectx.h)

namespace iplug {

struct Vst2Instance;

// The VST2 format wrapper. The effect record that the host drives lives here; the wrapper
// answers the host's requests with the plug-in's operations, and its host link passes the
// plug-in's parameter changes, write gestures and latency to the host callback.
class IPlugVST2 : public IPlugFormatBase {
 public:
  // info.hostCallback: the host's audio-master callback (may be null: nothing is asked then).
  IPlugVST2(const InstanceInfo& info, const Config& config);
  ~IPlugVST2() override;

  void* GetHostCallback() const;
  // The effect record handed to the host; owned by this instance.
  AEffect* GetAEffect();
  // After construction: the record offers an editor only when the instance has one.
  void UpdateEditorFlag();

 private:
  friend struct Vst2Instance;

  std::unique_ptr<Vst2Instance> mVst;  // effect record, host link, audio buffers, chunks
};

}  // namespace iplug
