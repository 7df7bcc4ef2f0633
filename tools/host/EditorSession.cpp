#include "tools/host/EditorSession.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace host {

namespace {
constexpr int kTickMs = 20;
// How many ticks the first picture may take before a screenshot is taken anyway.
constexpr int kMaxTicksForFirstPaint = 500;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

bool EditorSession::Open(PluginInstance& inst, double scale, std::string& error) {
  if (!inst.HasEditor()) {
    error = "the plug-in offers no editor";
    return false;
  }
  // The window starts at the default size and follows the editor's first size request.
  if (!mWindow.Create(875, 580, "Varnolt editor", error)) return false;
  mEditor = inst.OpenEditor(mWindow.Id(), scale, error);
  if (!mEditor) return false;
  if (!mEditor->Size(mWidth, mHeight)) {
    error = "the editor reports no size";
    return false;
  }
  mWindow.Resize(mWidth, mHeight);
  mWindow.EmbedChildren();
  mNextTickMs = NowMs();
  return true;
}

void EditorSession::Close() {
  mEditor.reset();
  mWindow.Destroy();
}

bool EditorSession::Turn() {
  std::vector<int> fds = mEditor ? mEditor->Descriptors() : std::vector<int>{};
  std::vector<pollfd> polls;
  for (int fd : fds) polls.push_back({fd, POLLIN, 0});
  polls.push_back({mWindow.FileDescriptor(), POLLIN, 0});
  const long long wait = std::max(0LL, mNextTickMs - NowMs());
  if (poll(polls.data(), polls.size(), static_cast<int>(wait)) > 0) {
    for (size_t i = 0; i < fds.size(); ++i)
      if (polls[i].revents & POLLIN) mEditor->OnReadable(fds[i]);
  }
  const bool open = mWindow.Pump();
  if (NowMs() >= mNextTickMs) {
    mNextTickMs += kTickMs;
    if (mNextTickMs < NowMs()) mNextTickMs = NowMs() + kTickMs;  // a slow turn skips, not piles up
    if (mEditor) {
      mEditor->Tick();
      int w = 0, h = 0;
      if (mEditor->TakeResizeRequest(w, h) && (w != mWidth || h != mHeight)) {
        mWidth = w;
        mHeight = h;
        mWindow.Resize(w, h);
      }
    }
    mWindow.EmbedChildren();
    ++mTicks;
  }
  return open;
}

void EditorSession::RunTick() {
  const int before = mTicks;
  while (mTicks == before) Turn();
}

int RunEditorCommand(PluginModule& module, const EditorCommandOptions& o) {
  std::string error;
  auto inst = module.CreateInstance(0, o.host, error);
  if (!inst) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  EditorSession session;
  if (!session.Open(*inst, o.scale, error)) {
    std::fprintf(stderr, "editor: %s\n", error.c_str());
    return 3;
  }
  std::printf("editor open: %d x %d pixels\n", session.Width(), session.Height());
  std::fflush(stdout);
  if (!o.screenshot.empty()) {
    session.RunTick();
    while (!session.Window().ShowsPicture() && session.Ticks() < kMaxTicksForFirstPaint) session.RunTick();
    const bool ok = session.Window().Screenshot(o.screenshot);
    session.Close();
    if (!ok) {
      std::fprintf(stderr, "cannot write %s\n", o.screenshot.c_str());
      return 4;
    }
    std::printf("screenshot: %s\n", o.screenshot.c_str());
    return 0;
  }
  while (session.Turn()) {
  }
  session.Close();
  return 0;
}

}  // namespace host
