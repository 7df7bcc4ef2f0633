#pragma once
// The VST2 wrapper's own state, behind IPlugVST2: only the wrapper's sources see it.
#include <memory>
#include <vector>

#include "platform/EditorWindow.h"
#include "platform/IByteChunk.h"
#include "platform/IHostLink.h"
#include "platform/vst2/IPlugVST2.h"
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

  // Host thread (the UI thread for most requests; effSetSampleRate, effSetBlockSize and
  // effMainsChanged come with processing off; effEditIdle is the idle tick): one dispatcher
  // request. Requests that build chunks or buffers allocate; none waits on the audio thread.
  // effClose deletes the wrapper and with it the plug-in and this object.
  VstIntPtr Dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt);

  // --- IHostLink: any thread the plug-in calls from (the audio thread included). Calls the
  // host's callback directly; never allocates or waits.
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfLatencyChange(int latency) override;

  // --- Audio thread (Vst2Process.cpp). Never allocates: works in blocks of the buffers' size.
  template <typename T>
  void Process(T** inputs, T** outputs, int nFrames, bool accumulate);
  // Host thread, while processing is off: sizes the buffers for the host's block size.
  void AllocateBuffers();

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
  void Resume();
  VstIntPtr SetSpeakerArrangement(const VstSpeakerArrangement* in, const VstSpeakerArrangement* out);
  VstIntPtr GetSpeakerArrangement(VstSpeakerArrangement** in, VstSpeakerArrangement** out);
  VstIntPtr CanDo(const char* what) const;
  void FetchTimeInfo();
  bool WriteBank(IByteChunk& chunk);
  bool ReadBank(const IByteChunk& chunk, int pos);
  // Walks the bank's slots from pos: checks each stored state, or applies it and fills the slot.
  bool ForEachBankSlot(const IByteChunk& chunk, int pos, bool apply);

  EditorWindow mEditor{mPlug};
  ERect mEditorRect{};  // the editor's size as the host last asked for it
  IByteChunk mHostChunk;  // the last chunk handed to the host; valid until the next request
  Vst2SpeakerArrangement mInArrangement, mOutArrangement;

  // Double buffers the plug-in processes: mCapacity frames per channel.
  std::vector<double> mInData, mOutData;
  std::vector<double*> mIn, mOut;
  int mCapacity = 0;
};

}  // namespace iplug
