#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/HostCallRule.h"
#include "platform/IByteChunk.h"
#include "platform/IHostLink.h"
#include "platform/IParam.h"
#include "platform/IPlugConfig.h"
#include "platform/IPreset.h"
#include "platform/ParamHandOver.h"
#include "platform/graphics/IEditorDelegate.h"

namespace iplug {

class IGraphics;  // the editor's drawing context; null while no editor is open
class EditorWindow;

// Supplied by the plug-in: maps the host application's name to its host id.
int LookUpHost(const char* name);

constexpr int kHostUninit = -1;

// The plug-in side of the framework: parameters, presets, identity, host, editor delegate.
class IPlugAPIBase : public IEditorDelegate {
 public:
  IPlugAPIBase(const Config& config, EAPI api);
  virtual ~IPlugAPIBase();
  IPlugAPIBase(const IPlugAPIBase&) = delete;
  IPlugAPIBase& operator=(const IPlugAPIBase&) = delete;

  // --- Parameters
  int NParams() const { return static_cast<int>(mParams.size()); }
  IParam* GetParam(int idx) { return idx >= 0 && idx < NParams() ? mParams[idx].get() : nullptr; }
  const IParam* GetParam(int idx) const { return idx >= 0 && idx < NParams() ? mParams[idx].get() : nullptr; }

  // Thread of the change: a host thread (its parameter or automation thread; the audio thread
  // in VST3, where changes arrive with the block), the GUI thread (editor, preset recall) or
  // the reset pass. A parameter changed or a command was sent. Must not wait on a lock; may
  // allocate only off the audio thread (the commands that do are the editor's, GUI thread).
  virtual void OnParamChange(int /*paramIdx*/, EParamSource /*source*/, int /*sampleOffset*/) {}
  // The host set the parameter on its own controller side, on its UI thread (VST3
  // setParamNormalized); its processing side gets the value with a later block.
  virtual void OnParamChangeUI(int /*paramIdx*/, EParamSource /*source*/) {}
  // Runs every host parameter through OnParamChange, in index order.
  void OnParamReset(EParamSource source);

  // The system sets a parameter itself: the value changes, the host is told, the editor
  // shows it, and OnParamChange(idx, kUI, -1) follows only when asked.
  void SetParameterValue(int paramIdx, double normalizedValue, bool callOnParamChange);
  // A host set the parameter (its automation, its generic view, a script; any of its threads,
  // the audio thread included): the value is stored, the editor shows it, and the change
  // handling runs with source "host" when dispatch is set. Never allocates or waits.
  void SetParameterFromHost(int paramIdx, double normalizedValue, bool dispatch, int sampleOffset = -1);
  // Any thread, after the parameter took its value: every control bound to it shows the
  // parameter's value. On the editor's own thread at once; from any other thread the value is
  // handed over without lock or allocation and shown by the editor's next tick. The editor
  // itself is only ever touched on its own thread.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);
  void InformHostOfParamChange(int paramIdx, double normalizedValue);
  void BeginInformHostOfParamChange(int paramIdx);
  void EndInformHostOfParamChange(int paramIdx);

  // --- State: a host thread that saves or loads (never the audio thread); may allocate and
  // take the presets lock. Appends the state to chunk / reads it from startPos.
  virtual bool SerializeState(IByteChunk& /*chunk*/) const { return true; }
  // Returns the position after the state, or -1 on failure.
  virtual int UnserializeState(const IByteChunk& /*chunk*/, int startPos) { return startPos; }
  // Same threads: what UnserializeState would return for the same bytes, with nothing
  // applied: callers check a whole load before they apply any of it.
  virtual int CheckState(const IByteChunk& /*chunk*/, int startPos) const { return startPos; }

  // --- Presets (the framework's own slots)
  // Host threads (chunks, program names, states) and the GUI thread (preset menu, editor) use
  // the slots at the same time; the audio thread never does. Every call below takes the
  // presets lock itself. A caller that reads or writes a slot through GetPreset, or that must
  // see several steps as one (a whole bank, a state written or applied), holds LockPresets()
  // around them; the lock may be taken again by the same thread.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> LockPresets() const {
    return std::unique_lock<std::recursive_mutex>(mPresetsLock);
  }
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  IPreset* GetPreset(int idx) { return idx >= 0 && idx < NPresets() ? &mPresets[idx] : nullptr; }
  // A copy: the slot may be renamed by another thread the moment the lock is left.
  std::string GetPresetName(int idx) const;
  void SetPresetName(int idx, const std::string& name);
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx.load(std::memory_order_relaxed); }
  // Reads the slot's state through UnserializeState; only a read that returns a position
  // above 0 makes the slot current and runs OnRestoreState. False for an uninitialised slot.
  // The state is read from a copy, outside the presets lock: the read tells the host and the
  // editor about the new values, and the lock is never held while the host is called.
  bool RestorePreset(int idx);
  // The same from the slot's state as the caller holds it (a copy of what it stored there).
  bool RestorePreset(int idx, const IByteChunk& state);
  // Re-captures the current slot from the live state (SerializeState), then renames it
  // when a non-empty name is given.
  void ModifyCurrentPreset(const char* name = nullptr);
  // Tells the host the value of every parameter.
  void DirtyParametersFromUI();
  // Thread that restored a state (host, GUI): every control shows the restored values and is
  // drawn again (at once on the editor's thread, else on its next tick). Never the audio
  // thread; must not wait.
  virtual void OnRestoreState();

  // --- Identity
  const char* GetPluginName() const { return mPluginName.c_str(); }
  const char* GetProductName() const { return mProductName.c_str(); }
  const char* GetMfrName() const { return mMfrName.c_str(); }
  int GetPluginVersion(bool decimal) const;
  std::string GetPluginVersionStr() const;  // "v2.1.0"
  uint32_t GetUniqueID() const { return mUniqueID; }
  uint32_t GetMfrID() const { return mMfrID; }
  EAPI GetAPI() const { return mAPI; }
  const char* GetAPIStr() const;
  const Config& GetConfig() const { return mConfig; }

  // --- Host
  // Stores the host's name and version and looks up its id. Called by the wrapper once.
  void SetHost(const char* name, int version);
  int GetHost() const { return mHost; }
  const std::string& GetHostName() const { return mHostName; }
  int GetHostVersion(bool decimal) const;
  void SetHostLink(IHostLink* link) { mHostLink = link; }
  IHostLink* GetHostLink() const { return mHostLink; }
  // Which thread the caller is on, and whether it may call the host back now.
  HostThreads& Threads() { return mThreads; }
  const HostThreads& Threads() const { return mThreads; }

  // --- Editor delegate
  bool HasUI() const { return mHasUI; }
  void SetHasUI(bool hasUI) { mHasUI = hasUI; }
  IGraphics* GetUI() const { return mUI; }  // the editor's thread only
  // GUI thread: the editor opened / closed; the idle timer ticks (every 20 ms). May allocate;
  // must not wait on the audio thread (it takes over what the audio thread handed over).
  virtual void OnUIOpen() {}
  virtual void OnUIClose() {}
  virtual void OnIdle() {}

  // IEditorDelegate: what the editor's controls send (GUI thread).
  IParam* GetParamForUI(int paramIdx) override { return GetParam(paramIdx); }
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { BeginInformHostOfParamChange(paramIdx); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { EndInformHostOfParamChange(paramIdx); }
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override {
    SetParameterValue(paramIdx, normalizedValue, true);
  }
  void SendCommandFromUI(int commandId) override { OnParamChange(commandId, kUI, -1); }
  void ServeHandedOverValues(IGraphics& ui) override;

  std::function<IGraphics*()> mMakeGraphicsFunc;
  std::function<void(IGraphics*)> mLayoutFunc;

 protected:
  friend class EditorWindow;  // opens and closes the editor in a host's window
  // GUI thread: the editor's graphics, or null once it closed; the calling thread becomes the
  // editor's thread.
  void SetUI(IGraphics* ui);
  // Whether the calling thread is the open editor's.
  bool OnEditorThread() const { return mThreads.OnEditorThread(); }

 private:
  Config mConfig;
  EAPI mAPI;
  std::vector<std::unique_ptr<IParam>> mParams;
  std::vector<IPreset> mPresets;  // the slots' contents under mPresetsLock
  std::atomic<int> mCurrentPresetIdx{0};  // written under mPresetsLock; the editor reads it to draw
  mutable std::recursive_mutex mPresetsLock;
  std::string mPluginName, mProductName, mMfrName;
  int mVersion = 0;
  uint32_t mUniqueID = 0, mMfrID = 0;
  bool mHasUI = true;
  int mHost = kHostUninit;
  std::string mHostName;
  int mHostVersion = 0;
  IHostLink* mHostLink = nullptr;
  IGraphics* mUI = nullptr;  // written and read on the editor's thread only
  HostThreads mThreads;
  ParamHandOver mHandOver;
};

}  // namespace iplug
