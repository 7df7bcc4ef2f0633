#pragma once
// The VST2 wrapper's own state, behind IPlugVST2: only the wrapper's sources see it.
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/EditorWindow.h"
#include "platform/IByteChunk.h"
#include "platform/IHostLink.h"
#include "platform/ProcessGuard.h"
#include "platform/vst2/IPlugVST2.h"
#include "platform/os/ZeroedDoubles.h"
#include "platform/vst2/Vst2Api.h"

namespace iplug {

// A speaker arrangement with room for the largest channel configuration.
struct Vst2SpeakerArrangement {
  explicit Vst2SpeakerArrangement(int maxChannels);
  VstSpeakerArrangement* Get() { return reinterpret_cast<VstSpeakerArrangement*>(mBytes.get()); }
  void Fill(int nChannels);

 private:
  std::unique_ptr<unsigned char[]> mBytes;
};

struct Vst2Instance final : IHostLink {
  Vst2Instance(IPlugVST2& wrapper, IPlugFormatBase& plug, audioMasterCallback host);

  // Host thread (the UI thread for most requests; effSetSampleRate, effSetBlockSize,
  // effMainsChanged and effSetSpeakerArrangement belong to a pause in processing, and wait for
  // a block a host runs meanwhile to end; effEditIdle is the idle tick): one dispatcher
  // request. Requests that build chunks allocate. effClose deletes the wrapper and with it the
  // plug-in and this object.
  VstIntPtr Dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt);

  // --- IHostLink: any thread the plug-in calls from (the audio thread included). Calls the
  // host's callback directly; never allocates or waits.
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfLatencyChange(int latency) override;

  // --- Audio thread (Vst2Process.cpp). Never allocates or waits: works in pieces of the
  // buffers' size; a block that comes while a set-up request runs is silent.
  template <typename T>
  void Process(T** inputs, T** outputs, int nFrames, bool accumulate);

  // --- Chunks (Vst2Chunks.cpp), host thread. Results as the dispatcher returns them.
  VstIntPtr GetChunk(bool isProgram, void** data);
  VstIntPtr SetChunk(bool isProgram, const void* data, VstIntPtr size);

  VstIntPtr CallHost(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.f);

  // --- Editor (Vst2Editor.cpp), host GUI thread. The has-editor flag follows the instance.
  void UpdateEditorFlag();
  VstIntPtr EditorRequest(int opcode, int index, VstIntPtr value, void* ptr, float opt);
  // Closes the editor while the plug-in still lives (before it is deleted).
  void CloseEditor() { mEditor.Close(); }

  AEffect mEffect{};
  IPlugVST2& mWrapper;
  IPlugFormatBase& mPlug;
  audioMasterCallback mHost;

 private:
  void Open();
  // A set-up request, holding mGuard.
  VstIntPtr SetUp(int opcode, VstIntPtr value, void* ptr, float opt);
  VstIntPtr SetSpeakerArrangement(const VstSpeakerArrangement* in, const VstSpeakerArrangement* out);
  VstIntPtr GetSpeakerArrangement(VstSpeakerArrangement** in, VstSpeakerArrangement** out);
  VstIntPtr CanDo(const char* what) const;
  void FetchTimeInfo();
  bool WriteBank(IByteChunk& chunk);
  bool ReadBank(const IByteChunk& chunk, int pos);
  // Walks the bank's slots from pos: checks each stored state, and when fill is set stores it
  // and the name in the slot. The caller holds the presets lock.
  bool ForEachBankSlot(const IByteChunk& chunk, int pos, bool fill);

  EditorWindow mEditor{mPlug};
  ERect mEditorRect{};  // the editor's size as the host last asked for it
  // Per host thread, the last chunk handed to it: valid until that thread asks again, whatever
  // other threads ask meanwhile. Entries are added, never removed before the instance goes.
  IByteChunk& HostChunkOfThisThread();
  std::mutex mHostChunksLock;
  std::unordered_map<std::thread::id, IByteChunk> mHostChunks;
  Vst2SpeakerArrangement mInArrangement, mOutArrangement;

  // Double buffers the plug-in processes: one piece of a host block per channel, made once; a
  // channel costs resident memory only for the frames the host's blocks reach.
  void AllocateBuffers();
  ZeroedDoubles mInData, mOutData;
  std::vector<double*> mIn, mOut;
  int mCapacity = 0;
  ProcessGuard mGuard;  // set-up requests against the audio blocks
};

}  // namespace iplug
