#pragma once
#include <memory>

#include "platform/IPlugFormats.h"

struct AEffect;  // the VST2 effect record (fst's aeffectx.h)

namespace iplug {

struct Vst2Instance;

// A big host block goes to the plug-in in pieces of at most this many frames, whose 64-channel
// double buffers stay in the cache (512 KB each way); the plug-in's audio does not depend on
// how a block is cut.
inline constexpr int kVst2PieceFrames = 1024;

// The VST2 format wrapper. It owns the plug-in; the effect record that the host drives
// lives here; the wrapper answers the host's requests with the plug-in's operations, and its
// host link passes the plug-in's parameter changes, write gestures and latency to the host
// callback. The host's close request deletes the wrapper and with it the plug-in.
class IPlugVST2 {
 public:
  // Takes ownership of the plug-in (never null). info.hostCallback: the host's audio-master
  // callback (may be null: nothing is asked then).
  IPlugVST2(std::unique_ptr<IPlugFormatBase> plug, const InstanceInfo& info);
  ~IPlugVST2();
  IPlugVST2(const IPlugVST2&) = delete;
  IPlugVST2& operator=(const IPlugVST2&) = delete;

  IPlugFormatBase& Plug() const { return *mPlug; }
  void* GetHostCallback() const;
  // The effect record handed to the host; owned by this instance.
  AEffect* GetAEffect();

 private:
  friend struct Vst2Instance;

  // The plug-in goes first, while its host link (mVst) still stands.
  std::unique_ptr<Vst2Instance> mVst;  // effect record, host link, audio buffers, chunks
  std::unique_ptr<IPlugFormatBase> mPlug;
};

}  // namespace iplug
