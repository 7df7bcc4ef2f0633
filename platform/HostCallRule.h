#pragma once
// Which thread the plug-in is on, and when it may call its host back. A host may hold locks of
// its own while it calls into the plug-in (a state or preset load, a program change, a parameter
// read) and take them again when the plug-in calls it (Ardour does); the plug-in cannot see
// them. So it calls the host back only on the host's UI thread and never from inside a host
// call. What it must announce meanwhile (latency, parameter values, its own edits) the wrapper
// queues and sends at a safe point: the host's run-loop timer, else a later UI-thread host call
// that is not nested in another.
#include <atomic>
#include <thread>

namespace iplug {

// Marks a call between host and plug-in on the calling thread for its duration: each host entry
// point into the plug-in, and each call the plug-in makes to its host (so a host call made back
// into the plug-in from inside one counts as nested). Never on the audio thread: a thread's
// first touch of a loaded library's thread-local storage may allocate. Never waits.
class HostCallScope {
 public:
  HostCallScope() noexcept { ++tDepth; }
  ~HostCallScope() { --tDepth; }
  HostCallScope(const HostCallScope&) = delete;
  HostCallScope& operator=(const HostCallScope&) = delete;
  // How many such calls the calling thread is inside.
  static int Depth() noexcept { return tDepth; }

 private:
  static inline thread_local int tDepth = 0;
};

// The threads of one instance. Each setter runs on the thread it names; every query runs on
// any thread and never waits.
class HostThreads {
 public:
  // Host UI thread, when the wrapper sets the instance up (VST3 initialize).
  void SetUIThread() noexcept { mUI.store(std::this_thread::get_id(), std::memory_order_release); }
  bool OnUIThread() const noexcept { return Is(mUI); }
  // Audio thread, at the start and end of each block.
  void EnterAudio() noexcept { mAudio.store(std::this_thread::get_id(), std::memory_order_release); }
  void LeaveAudio() noexcept { mAudio.store(std::thread::id{}, std::memory_order_release); }
  bool OnAudioThread() const noexcept { return Is(mAudio); }
  // Editor thread, as the editor opens (true) and closes (false).
  void SetEditorThread(bool open) noexcept {
    mEditor.store(open ? std::this_thread::get_id() : std::thread::id{}, std::memory_order_release);
  }
  bool OnEditorThread() const noexcept { return Is(mEditor); }

  // The rule: the plug-in may call its host now (the host's UI thread, outside every host call).
  // The thread checks come first, so the audio thread never reads the call depth.
  bool MayCallHost() const noexcept { return OnUIThread() && !OnAudioThread() && HostCallScope::Depth() == 0; }
  // Inside a host entry point that may send what is queued: on the UI thread and not nested in
  // another host call (the entry point's own scope is the only one).
  bool InOutermostUICall() const noexcept {
    return OnUIThread() && !OnAudioThread() && HostCallScope::Depth() == 1;
  }

 private:
  static bool Is(const std::atomic<std::thread::id>& t) noexcept {
    return t.load(std::memory_order_acquire) == std::this_thread::get_id();
  }
  std::atomic<std::thread::id> mUI{}, mAudio{}, mEditor{};
};

}  // namespace iplug
