/*
 * Hosts a plug-in editor in a tool window and drives it as a host's GUI thread would. Open creates
 * the window, opens the editor inside it and adopts the size the editor reports. Turn polls the
 * editor's descriptors and the window's connection together, never waiting past the next 20 ms
 * tick; on each due tick it lets the editor tick, follows its resize requests and embeds its child
 * windows. EditorCommand parses the options, loads the module and creates an instance, then either
 * runs turns until the window closes or runs ticks until the first picture appears and saves it.
 */
#include "tools/host/EditorSession.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

bool EditorSession::Open(PluginInstance& inst, double scale, std::string& error, ParentVisual visual) {
  if (!inst.HasEditor()) {
    error = "the plug-in offers no editor";
    return false;
  }
  // A session opened again replaces its editor and window: the old editor closes first, as a
  // host closes a view before it opens the next.
  Close();
  // The window starts at the default size and follows the editor's first size request.
  if (!mWindow.Create(875, 580, "Varnolt editor", error, visual)) return false;
  // The window exists first because the editor is opened with its id as parent; the editor's size
  // is known only after it opens, so the window is resized to it afterwards.
  mEditor = inst.OpenEditor(mWindow.Id(), scale, error);
  if (!mEditor) return false;
  if (!mEditor->Size(mWidth, mHeight)) {
    error = "the editor reports no size";
    return false;
  }
  mWindow.Resize(mWidth, mHeight);
  // EmbedChildren is repeated on every tick in Turn, so child windows the editor makes later are
  // embedded too.
  mWindow.EmbedChildren();
  // The first tick is due at once, so the first Turn does not block in poll.
  mNextTickMs = NowMs();
  return true;
}

void EditorSession::Close() {
  mEditor.reset();
  mWindow.Destroy();
}

bool EditorSession::Turn() {
  // Without an editor only the window is polled. The editor's descriptors come first so that
  // polls[i] matches fds[i] below; the window's entry is last and is served by Pump instead.
  std::vector<int> fds = mEditor ? mEditor->Descriptors() : std::vector<int>{};
  std::vector<pollfd> polls;
  for (int fd : fds) polls.push_back({fd, POLLIN, 0});
  polls.push_back({mWindow.FileDescriptor(), POLLIN, 0});
  // Example: a tick due at 1000 ms and now 987 ms gives a 13 ms wait; an overdue tick gives 0, so
  // poll only checks and returns.
  const long long wait = std::max(0LL, mNextTickMs - NowMs());
  if (poll(polls.data(), polls.size(), static_cast<int>(wait)) > 0) {
    for (size_t i = 0; i < fds.size(); ++i)
      if (polls[i].revents & POLLIN) mEditor->OnReadable(fds[i]);
  }
  // Pump runs on every turn whether or not poll saw the window readable; its result is what Turn
  // returns.
  const bool open = mWindow.Pump();
  if (NowMs() >= mNextTickMs) {
    // Ticks stay on a fixed 20 ms grid: due at 1000, the next is 1020. If this turn ran until
    // 1065, 1020 is already past, so the next becomes 1085 and only one tick runs for the late
    // stretch.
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

// mTicks changes only on a turn where a tick was due; whether the window is still open is not
// checked here.
void EditorSession::RunTick() {
  const int before = mTicks;
  while (mTicks == before) Turn();
}

const char* const kEditorUsage =
    "PLUGIN [--host NAME] [--scale S] [--screenshot PNG] [--no-run-loop] [--toolkit-visual]";
const char* const kEditorHelp =
    "Opens the plug-in's editor in an X11 window (DISPLAY) and runs it until the window is closed:\n"
    "the host's side of a VST3 view (frame, run loop with the X connection and a 20 ms timer) or of\n"
    "the VST2 editor requests (effEditOpen, effEditIdle every 20 ms).\n"
    "  --host NAME        the host name the plug-in is told\n"
    "  --scale S          the host's display scale (VST3 content scale; VST2 'PreS' request)\n"
    "  --screenshot PNG   save the editor's first picture, all of it also where the window is larger\n"
    "                     than the screen, and exit\n"
    "  --no-run-loop      VST3: the host context offers no run loop (the view's frame still does)\n"
    "  --toolkit-visual   the window has a visual other than the screen's default and a colormap of\n"
    "                     its own, as GTK hosts' windows (Audacity's effect dialog) have\n";

int EditorCommand(const std::vector<std::string>& args) {
  if (args.empty() || args[0].rfind("--", 0) == 0) {
    std::fprintf(stderr, "varnolt-host: editor: the first argument is the plug-in (see --help)\n");
    return 1;
  }
  HostOptions host;
  double scale = 1.0;
  std::string screenshot;
  ParentVisual visual = ParentVisual::kDefault;
  for (size_t a = 1; a < args.size(); ++a) {
    const std::string& arg = args[a];
    // An option that needs a value but stands last falls through to the unknown-option error
    // instead of reading past the end.
    const bool hasValue = a + 1 < args.size();
    if (arg == "--host" && hasValue) {
      host.hostName = args[++a];
    } else if (arg == "--scale" && hasValue) {
      char* end = nullptr;
      scale = std::strtod(args[++a].c_str(), &end);
      // The whole text must be a number and lie within 0.5 to 4; the negated range test also
      // refuses NaN, for which both comparisons are false.
      if (!end || *end || !(scale >= 0.5 && scale <= 4.0)) {
        std::fprintf(stderr, "varnolt-host: editor: --scale takes a factor from 0.5 to 4, not %s\n", args[a].c_str());
        return 1;
      }
    } else if (arg == "--screenshot" && hasValue) {
      screenshot = args[++a];
    } else if (arg == "--no-run-loop") {
      host.offerRunLoop = false;
    } else if (arg == "--toolkit-visual") {
      visual = ParentVisual::kToolkit;
    } else {
      std::fprintf(stderr, "varnolt-host: editor: unknown option or missing value: %s (see --help)\n", arg.c_str());
      return 1;
    }
  }
  std::string error;
  // Exit codes: 1 for the command line, 2 for the module or instance, 3 for opening the editor, 4
  // for the screenshot.
  auto module = OpenModule(args[0], error);
  if (!module) {
    std::fprintf(stderr, "varnolt-host: %s\n", error.c_str());
    return 2;
  }
  auto inst = module->CreateInstance(0, host, error);
  if (!inst) {
    std::fprintf(stderr, "varnolt-host: %s\n", error.c_str());
    return 2;
  }
  EditorSession session;
  if (!session.Open(*inst, scale, error, visual)) {
    std::fprintf(stderr, "varnolt-host: editor: %s\n", error.c_str());
    return 3;
  }
  std::printf("editor open: %d x %d pixels\n", session.Width(), session.Height());
  std::fflush(stdout);
  if (!screenshot.empty()) {
    session.RunTick();
    while (!session.Window().ShowsPicture() && session.Ticks() < kMaxTicksForFirstPaint) session.RunTick();
    const bool ok = session.Window().Screenshot(screenshot, &error);
    session.Close();
    if (!ok) {
      std::fprintf(stderr, "varnolt-host: editor: no screenshot: %s\n", error.c_str());
      return 4;
    }
    std::printf("screenshot: %s\n", screenshot.c_str());
    return 0;
  }
  while (session.Turn()) {
  }
  session.Close();
  return 0;
}

}  // namespace host
