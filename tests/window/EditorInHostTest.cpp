// The built deliverables' editors in real X11 windows, opened through their real entry points
// by the host tool's own code (a VST3 view in a frame with a run loop; VST2's editor requests),
// driven with XTest as a user would, and the idle work that runs with the editor closed.
#include <gtest/gtest.h>

#include <cairo.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/Sanitizers.h"

#ifdef VARNOLT_TEST_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer runtime's own
#endif

#include "core/ParamIds.h"
#include "tests/support/OpenDescriptors.h"
#include "tests/support/RunCommand.h"
#include "tests/support/Xvfb.h"
#include "tools/host/EditorSession.h"
#include "tools/host/PluginBackend.h"

namespace varnolt::test {
namespace {

using host::EditorSession;
using host::HostOptions;
using host::PluginInstance;
using host::PluginModule;

struct Deliverable {
  const char* name;
  const char* path;
};
const Deliverable kDeliverables[] = {{"VST3", VST3_BUNDLE}, {"VST2", VST2_LIBRARY}};

// Unscaled centres of two controls of the layout.
constexpr int kSpeechSwitchX = 143, kSpeechSwitchY = 95;
constexpr int kStrengthKnobX = 242, kStrengthKnobY = 82;
constexpr int kMainVolumeKnobX = 824, kMainVolumeKnobY = 292;

double Norm(int value, int steps) { return static_cast<double>(value) / steps; }
constexpr int kModes = 33;  // Plugin Mode's steps

// Runs blocks of silence through an instance, as a playing host does.
struct Player {
  static constexpr int kBlock = 480;  // 10 ms at 48 kHz: two blocks per tick
  explicit Player(PluginInstance& i) : inst(i), in(64, std::vector<double>(kBlock)), out(64, std::vector<double>(kBlock)) {
    for (auto& v : in) ip.push_back(v.data());
    for (auto& v : out) op.push_back(v.data());
    EXPECT_TRUE(inst.Setup(48000.0, kBlock, true));
    EXPECT_TRUE(inst.SetActive(true));
  }
  ~Player() { inst.SetActive(false); }
  void Block() {
    EXPECT_TRUE(inst.Process(ip.data(), 64, op.data(), 64, kBlock, t));
    t.samplePos += kBlock;
  }
  // The latency the plug-in reported in its last message, or -1 when it sent none.
  int TakeLatency() {
    int latency = -1;
    for (const auto& e : inst.TakeEvents())
      if (e.kind == host::HostEvent::kLatency) latency = static_cast<int>(e.value);
    return latency;
  }
  PluginInstance& inst;
  std::vector<std::vector<double>> in, out;
  std::vector<const double*> ip;
  std::vector<double*> op;
  host::Transport t;
};

std::unique_ptr<PluginModule> Load(const char* path) {
  std::string error;
  auto m = host::OpenModule(path, error);
  EXPECT_TRUE(m) << error;
  return m;
}

std::unique_ptr<PluginInstance> Instance(PluginModule& m, const std::string& hostName = "REAPER",
                                         bool runLoop = true) {
  HostOptions o;
  o.hostName = hostName;
  o.offerRunLoop = runLoop;
  std::string error;
  auto inst = m.CreateInstance(0, o, error);
  EXPECT_TRUE(inst) << error;
  return inst;
}

class EditorInHost : public testing::TestWithParam<Deliverable> {
 protected:
  void SetUp() override {
    if (!mServer.Running()) GTEST_SKIP() << "Xvfb is not installed: the editor window tests need it";
    mModule = Load(GetParam().path);
    ASSERT_TRUE(mModule);
    mUser = XOpenDisplay(nullptr);
    ASSERT_NE(mUser, nullptr);
  }
  void TearDown() override {
    if (mUser) XCloseDisplay(mUser);
  }
  // Turns of the GUI thread until cond holds; bounded so that a fault fails instead of hanging.
  static bool RunUntil(EditorSession& s, const std::function<bool()>& cond, int maxTicks = 500) {
    for (int start = s.Ticks(); s.Ticks() - start < maxTicks;) {
      if (cond()) return true;
      s.Turn();
    }
    return cond();
  }
  // Opens inst's editor in s at the host's scale; a failure carries the deliverable's message.
  static testing::AssertionResult Opens(EditorSession& s, PluginInstance& inst, double scale = 1.0) {
    std::string error;
    if (s.Open(inst, scale, error)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << error;
  }
  static bool ShowsPicture(EditorSession& s) {
    return RunUntil(s, [&] { return s.Window().ShowsPicture(); });
  }
  // The user's pointer, in window pixels of the editor (the host window sits at the origin).
  void Move(int x, int y) {
    XTestFakeMotionEvent(mUser, DefaultScreen(mUser), x, y, 0);
    XSync(mUser, False);
  }
  void Button(bool down) {
    XTestFakeButtonEvent(mUser, 1, down, 0);
    XSync(mUser, False);
  }
  void Click(int x, int y) {
    Move(x, y);
    Button(true);
    Button(false);
  }
  // Presses at (x, y), moves by (dx, dy) per editor tick for the given steps, releases.
  void Drag(EditorSession& s, int x, int y, int dx, int dy, int steps) {
    Move(x, y);
    Button(true);
    for (int step = 1; step <= steps; ++step) {
      Move(x + step * dx, y + step * dy);
      s.RunTick();
    }
    Button(false);
  }
  // Both clicks in one batch, so the server stamps them within the double-click time however
  // busy the machine is.
  void DoubleClick() {
    for (bool down : {true, false, true, false}) XTestFakeButtonEvent(mUser, 1, down, 0);
    XSync(mUser, False);
  }
  void Key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(mUser, sym);
    XTestFakeKeyEvent(mUser, code, True, 0);
    XTestFakeKeyEvent(mUser, code, False, 0);
    XSync(mUser, False);
  }
  Window Focus() {
    Window w = 0;
    int revert = 0;
    XGetInputFocus(mUser, &w, &revert);
    return w;
  }
  // The preset menu, then its "Save preset ..." with the keys; true once the prompt holds the
  // keyboard.
  bool OpenSavePrompt(EditorSession& s) {
    Move(450, 25);
    Button(true);
    Button(false);
    for (int i = 0; i < 5; ++i) s.RunTick();
    for (int i = 0; i < 4; ++i) Key(XK_Down);
    Key(XK_Return);
    const Window hostFocus = Focus();
    return RunUntil(s, [&] { return Focus() != hostFocus; });
  }

  XvfbServer mServer;
  std::unique_ptr<PluginModule> mModule;
  Display* mUser = nullptr;
  std::string mError;
};

TEST_P(EditorInHost, OpensInAWindowAndPaintsItsPicture) {
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  ASSERT_TRUE(inst->HasEditor());
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst));
  EXPECT_EQ(s.Width(), 875);
  EXPECT_EQ(s.Height(), 580);
  EXPECT_TRUE(ShowsPicture(s));
  EXPECT_GE(s.Window().EmbedChildren(), 1);
  s.Close();
}

// GTK hosts (Audacity's effect dialog, first asking the size, then opening) hand over a window
// whose visual is not the screen's default and whose colormap is its own: the editor's child
// window must not take either from it.
TEST_P(EditorInHost, OpensInAToolkitWindowOfAnotherVisual) {
  auto inst = Instance(*mModule, "Audacity");
  ASSERT_TRUE(inst);
  EditorSession s;
  ASSERT_TRUE(s.Open(*inst, 1.0, mError, host::ParentVisual::kToolkit)) << mError;
  EXPECT_EQ(s.Width(), 875);
  EXPECT_EQ(s.Height(), 580);
  EXPECT_TRUE(ShowsPicture(s));
}

TEST_P(EditorInHost, TheHostScaleSizesTheWindow) {
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst, 2.0));
  EXPECT_EQ(s.Width(), 1750);
  EXPECT_EQ(s.Height(), 1160);
  EXPECT_TRUE(ShowsPicture(s));
}

TEST_P(EditorInHost, AClickAndADragChangeParametersTheHostReadsBack) {
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst));
  ASSERT_TRUE(ShowsPicture(s));

  // The speech filter switch: on by default, one click turns it off.
  ASSERT_EQ(inst->GetParamNormalized(kPreFilterActive), 1.0);
  Click(kSpeechSwitchX, kSpeechSwitchY);
  EXPECT_TRUE(RunUntil(s, [&] { return inst->GetParamNormalized(kPreFilterActive) == 0.0; }));

  // The strength knob: dragged up, its value rises, and the host heard a whole gesture.
  const double before = inst->GetParamNormalized(kBalanceStrength);
  inst->TakeEvents();
  Drag(s, kStrengthKnobX, kStrengthKnobY, 0, -5, 12);
  EXPECT_TRUE(RunUntil(s, [&] { return inst->GetParamNormalized(kBalanceStrength) > before + 0.05; }));
  s.RunTick();
  bool began = false, ended = false;
  for (const auto& e : inst->TakeEvents()) {
    if (e.paramId != static_cast<uint32_t>(kBalanceStrength)) continue;
    began |= e.kind == host::HostEvent::kBeginEdit;
    ended |= e.kind == host::HostEvent::kEndEdit;
  }
  EXPECT_TRUE(began && ended);
}

TEST_P(EditorInHost, TypingAValueTakesTheKeyboardOnlyWhileTheFieldEdits) {
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst));
  ASSERT_TRUE(ShowsPicture(s));
  const Window hostFocus = Focus();
  // A double click on the main volume knob opens its value for typing.
  Move(kMainVolumeKnobX, kMainVolumeKnobY);
  DoubleClick();
  ASSERT_TRUE(RunUntil(s, [&] { return Focus() != hostFocus; }));
  const Window editorFocus = Focus();
  for (int i = 0; i < 12; ++i) Key(XK_BackSpace);
  Key(XK_minus);
  Key(XK_6);
  Key(XK_Return);
  EXPECT_TRUE(RunUntil(s, [&] {
    return inst->ParamToText(kMainVolume_db, inst->GetParamNormalized(kMainVolume_db)).rfind("-6", 0) == 0;
  })) << inst->ParamToText(kMainVolume_db, inst->GetParamNormalized(kMainVolume_db));
  // The host has its keys back.
  EXPECT_TRUE(RunUntil(s, [&] { return Focus() != editorFocus; }));
}

// Characters beyond Latin-1 typed into the preset name of the save prompt arrive whole; the
// file keeps the name in Windows-1252, where the check mark has no place and becomes '?'.
TEST_P(EditorInHost, TypedCharactersBeyondLatin1ReachTheSavePrompt) {
  const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/Varnolt";
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst));
  ASSERT_TRUE(ShowsPicture(s));
  // Spare key codes carry the characters, as a keyboard layout with them would.
  const KeySym typed[] = {XK_eacute, 0x1002713 /* U+2713 check mark */, XK_EuroSign, 0x10000e9 /* e-acute */};
  // Four function keys lend their codes.
  int codes[4];
  for (int i = 0; i < 4; ++i) {
    codes[i] = XKeysymToKeycode(mUser, XK_F1 + i);
    ASSERT_NE(codes[i], 0);
    KeySym sym = typed[i];
    XChangeKeyboardMapping(mUser, codes[i], 1, &sym, 1);
  }
  XSync(mUser, False);
  for (int i = 0; i < 3; ++i) s.RunTick();

  ASSERT_TRUE(OpenSavePrompt(s)) << "the save prompt took no keys";
  for (int i = 0; i < 24; ++i) Key(XK_BackSpace);
  for (KeySym k : {XK_t, XK_a, XK_l, XK_k, XK_space}) Key(k);
  for (int i = 0; i < 4; ++i) {
    XTestFakeKeyEvent(mUser, static_cast<unsigned>(codes[i]), True, 0);
    XTestFakeKeyEvent(mUser, static_cast<unsigned>(codes[i]), False, 0);
    XSync(mUser, False);
  }
  Key(XK_Return);
  const std::string name = "talk \xC3\xA9\xE2\x9C\x93\xE2\x82\xAC\xC3\xA9";  // "talk é✓€é"
  const std::string file = folder + "/" + name + ".kds";
  const bool saved = RunUntil(s, [&] { return std::filesystem::exists(file); });
  std::string found;
  for (const auto& e : std::filesystem::directory_iterator(folder)) found += " \"" + e.path().filename().string() + "\"";
  ASSERT_TRUE(saved) << "no " << file << "; the folder holds" << found;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("talk \xE9?\x80\xE9"), std::string::npos) << "the name in the file is not in Windows-1252";
  std::filesystem::remove(file);
}

// The save prompt's name is edited at a caret, as a user types it in a real window: Home, End,
// the arrows, Shift with the arrows to select, Delete forwards and Backspace backwards.
TEST_P(EditorInHost, TheSavePromptsNameIsEditedAtTheCaret) {
  const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/Varnolt";
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst));
  ASSERT_TRUE(ShowsPicture(s));
  ASSERT_TRUE(OpenSavePrompt(s)) << "the save prompt took no keys";
  const KeyCode shift = XKeysymToKeycode(mUser, XK_Shift_L);
  auto shifted = [&](KeySym sym) {
    XTestFakeKeyEvent(mUser, shift, True, 0);
    Key(sym);
    XTestFakeKeyEvent(mUser, shift, False, 0);
    XSync(mUser, False);
  };
  struct Step {
    std::function<void()> keys;
    const char* name;  // the name after the step
  } steps[] = {
      {[&] { for (KeySym k : {XK_a, XK_b, XK_c, XK_d, XK_e, XK_f}) Key(k); }, "abcdef"},
      {[&] { Key(XK_Home); Key(XK_Right); Key(XK_Right); shifted(XK_Right); shifted(XK_Right); Key(XK_x); }, "abxef"},
      {[&] { Key(XK_End); Key(XK_Left); Key(XK_Delete); }, "abxe"},
      {[&] { Key(XK_Home); Key(XK_Delete); Key(XK_BackSpace); }, "bxe"},
      {[&] { Key(XK_End); Key(XK_BackSpace); shifted(XK_Home); Key(XK_Left); Key(XK_m); }, "mbx"},
  };
  for (const Step& step : steps) step.keys();
  Key(XK_Return);
  const std::string file = folder + "/" + steps[4].name + ".kds";
  const bool saved = RunUntil(s, [&] { return std::filesystem::exists(file); });
  std::string found;
  for (const auto& e : std::filesystem::directory_iterator(folder)) found += " \"" + e.path().filename().string() + "\"";
  EXPECT_TRUE(saved) << "no " << file << "; the folder holds" << found;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".kds") std::filesystem::remove(e.path());
}

// `cmake --install` into a fresh home, then "Open manual ..." in the installed plug-in's menu:
// the address it opens (through xdg-open, here a stand-in that writes it down) is the installed
// manual.
TEST(InstalledManual, TheMenuOpensTheManualThatWasInstalled) {
  XvfbServer server;
  if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed: the editor window tests need it";
  char dirTemplate[] = "/tmp/varnolt-install-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string home = dirTemplate;
  struct SavedEnv {
    const char* name;
    std::string value;
    bool had;
  } saved[] = {{"HOME", "", false}, {"XDG_DATA_HOME", "", false}, {"PATH", "", false}};
  for (auto& e : saved)
    if (const char* v = std::getenv(e.name)) e.value = v, e.had = true;
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  std::filesystem::create_directories(home + "/bin");
  std::ofstream(home + "/bin/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > \"$HOME/opened.tmp\" && mv \"$HOME/opened.tmp\" \"$HOME/opened\"\n";
  std::filesystem::permissions(home + "/bin/xdg-open", std::filesystem::perms::owner_all);
  setenv("PATH", (home + "/bin:" + saved[2].value).c_str(), 1);

  const CommandResult install = RunCommand(std::string("'") + CMAKE_COMMAND_PATH + "' --install '" + BUILD_DIR + "'");
  EXPECT_EQ(install.exitCode, 0) << install.out;
  const std::string manual = home + "/.local/share/Varnolt/Varnolt manual.pdf";
  std::string head(5, '\0');
  std::ifstream(manual, std::ios::binary).read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-") << manual;

  std::string opened;
  {
    auto module = Load((home + "/.vst3/Varnolt.vst3").c_str());
    ASSERT_TRUE(module);
    auto inst = Instance(*module);
    ASSERT_TRUE(inst);
    EditorSession s;
    std::string error;
    ASSERT_TRUE(s.Open(*inst, 1.0, error)) << error;
    Display* user = XOpenDisplay(nullptr);
    ASSERT_NE(user, nullptr);
    auto key = [&](KeySym sym) {
      const KeyCode code = XKeysymToKeycode(user, sym);
      XTestFakeKeyEvent(user, code, True, 0);
      XTestFakeKeyEvent(user, code, False, 0);
      XSync(user, False);
    };
    for (int i = 0; i < 5; ++i) s.RunTick();
    // The plug-in menu button, then "Open manual ..." (after the title and "About ...").
    XTestFakeMotionEvent(user, DefaultScreen(user), 206, 25, 0);
    XTestFakeButtonEvent(user, 1, True, 0);
    XTestFakeButtonEvent(user, 1, False, 0);
    XSync(user, False);
    for (int i = 0; i < 5; ++i) s.RunTick();
    for (int i = 0; i < 3; ++i) key(XK_Down);
    key(XK_Return);
    for (int tick = 0; tick < 500 && !std::filesystem::exists(home + "/opened"); ++tick) {
      s.RunTick();
      if (tick > 20) usleep(10000);  // the stand-in opener runs as a process of its own
    }
    std::getline(std::ifstream(home + "/opened"), opened);
    XCloseDisplay(user);
    s.Close();
  }
  for (const auto& e : saved) {
    if (e.had) setenv(e.name, e.value.c_str(), 1);
    else unsetenv(e.name);
  }
  EXPECT_EQ(opened, "file://" + home + "/.local/share/Varnolt/Varnolt%20manual.pdf");
  std::filesystem::remove_all(home);
}

TEST_P(EditorInHost, DraggingTheCornerResizesTheHostsWindow) {
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst));
  ASSERT_TRUE(ShowsPicture(s));
  // The corner resizer sits in the bottom-right corner; the pointer may leave the window while
  // the button is held.
  Drag(s, 872, 577, 44, 29, 10);
  EXPECT_TRUE(RunUntil(s, [&] { return s.Width() > 1200; }));
  int w = 0, h = 0;
  ASSERT_TRUE(s.Editor()->Size(w, h));
  EXPECT_EQ(w, s.Width());
  EXPECT_EQ(h, s.Height());
  EXPECT_NEAR(static_cast<double>(w) / h, 875.0 / 580.0, 0.01);
}

// A VST3 host whose context has no run loop: the editor's frame carries the idle work while it
// is open. (For VST2 the editor's idle requests carry it.)
TEST_P(EditorInHost, WhileTheEditorIsOpenItsTicksCarryTheIdleWork) {
  auto inst = Instance(*mModule, "REAPER", false);
  ASSERT_TRUE(inst);
  Player player(*inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst));
  s.RunTick();
  player.TakeLatency();
  inst->SetParam(kPreDelay_mode, 1.0);
  player.Block();
  int latency = -1;
  EXPECT_TRUE(RunUntil(s, [&] { return (latency = std::max(latency, player.TakeLatency())) > 0; }));
  EXPECT_EQ(inst->Latency(), latency);
}

TEST_P(EditorInHost, OpeningAndClosingAHundredTimesLeavesNothingBehind) {
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  {  // the first editor loads what stays for the process (fonts, bitmaps)
    EditorSession s;
    ASSERT_TRUE(Opens(s, *inst));
    s.RunTick();
  }
  const int before = OpenDescriptors();
  for (int i = 0; i < 100; ++i) {
    EditorSession s;
    ASSERT_TRUE(Opens(s, *inst));
    s.RunTick();
    s.Close();
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

// Bytes the process holds on the heap: the sanitizer's allocator counts them where it replaces
// the C library's (whose main arena serves this test's one thread).
size_t HeapInUse() {
#ifdef VARNOLT_TEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// Past the first cycles, which fill what stays for the process (font, glyph and bitmap
// caches, a few kilobytes more over the next thousand), an editor opened and closed leaves
// nothing: a leak of a few bytes per cycle shows as tens of kilobytes here.
TEST_P(EditorInHost, AThousandOpenAndCloseCyclesLeaveTheHeapWhereItWas) {
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  auto cycles = [&](int n) {
    for (int i = 0; i < n; ++i) {
      EditorSession s;
      ASSERT_TRUE(Opens(s, *inst));
      s.Editor()->Tick();
      s.Close();
    }
  };
  cycles(200);
  const size_t before = HeapInUse();
  cycles(1000);
  const long grown = static_cast<long>(HeapInUse()) - static_cast<long>(before);
  EXPECT_LT(grown, 8 * 1000) << "bytes per cycle: " << grown / 1000.0;
}

// Bytes this process has written: to files, pipes and sockets, its X connections among them.
uint64_t BytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

// Host-side steps that repaint a large part of the editor at scale 2: a Channel Count step
// puts strips under or out of their veil, a Show Group step shows eight other strips (up to
// 1.3 million pixels). The server shares the editor's pixels with it, so a tick only names the
// areas; 4 MB and more through the connection took a host's GUI thread past the tick's period.
TEST_P(EditorInHost, StepsThatRepaintHalfTheEditorSendNoPixelsThroughTheConnection) {
  struct Step {
    const char* name;
    uint32_t param;
    double from, to;
    bool needsAllInputs;  // strips are veiled without input: each speaker needs its own
  };
  const Step steps[] = {{"Channel Count 3 <-> 32", kChannelCount, 2.0 / 31.0, 1.0, true},
                        {"Show Group 1-8 <-> 9-16", kGroupNumber, 0.0, 1.0 / 3.0, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    auto inst = Instance(*mModule);
    ASSERT_TRUE(inst);
    inst->SetParamNow(kPluginMode, Norm(kPluginModeIntMixer, kModes));
    inst->SetParamNow(kChannelCount, 1.0);
    if (step.needsAllInputs && !inst->ProposeArrangement({0xFFFFFFFFull}, {0xFFFFFFFFull})) {
      // A VST3 track is one or two channels; its other speakers come from senders.
      EXPECT_STREQ(GetParam().name, "VST3") << "32 speakers in and out refused";
      continue;
    }
    Player p(*inst);
    std::mt19937 noise(7);
    std::uniform_real_distribution<double> sample(-0.3, 0.3);
    for (auto& channel : p.in)
      for (double& x : channel) x = sample(noise);
    EditorSession s;
    ASSERT_TRUE(Opens(s, *inst, 2.0));
    ASSERT_TRUE(ShowsPicture(s));
    auto tick = [&] {
      p.Block();
      p.Block();
      s.RunTick();
    };
    for (int i = 0; i < 5; ++i) tick();
    for (int k = 0; k < 6; ++k) {
      inst->SetParamNow(step.param, k % 2 == 0 ? step.from : step.to);
      const uint64_t before = BytesWritten();
      for (int i = 0; i < 3; ++i) tick();  // the setting, then the meters' veils
      EXPECT_LT(BytesWritten() - before, 64u * 1024u) << "step " << k;
    }
    s.Close();
  }
}

// The windows at the root: the host's windows and whatever a client left there.
int RootWindows(Display* d) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
  if (children) XFree(children);
  return static_cast<int>(n);
}

// A session opened again without closing it first: the new window and editor replace the
// old ones, which leave no descriptor, connection or window behind.
TEST_P(EditorInHost, ReopeningOneSessionReplacesItsWindowAndConnection) {
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst));
  s.RunTick();
  const int descriptors = OpenDescriptors();
  const int windows = RootWindows(mUser);
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(Opens(s, *inst));
    s.RunTick();
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(RootWindows(mUser), windows);
  EXPECT_TRUE(ShowsPicture(s));
  s.Close();
}

// At scale 2 the editor (1750 x 1160) is taller than the test server's screen (1920 x 1080):
// the screenshot still holds all of it, its bottom rows included.
TEST_P(EditorInHost, AScreenshotHoldsTheWholeEditorWhenItIsLargerThanTheScreen) {
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst, 2.0));
  ASSERT_EQ(s.Height(), 1160);
  ASSERT_GT(s.Height(), HeightOfScreen(DefaultScreenOfDisplay(mUser)));
  ASSERT_TRUE(ShowsPicture(s));
  const std::string shot = std::string(std::getenv("XDG_DATA_HOME")) + "/whole-editor.png";
  ASSERT_TRUE(s.Window().Screenshot(shot));
  cairo_surface_t* img = cairo_image_surface_create_from_png(shot.c_str());
  ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(img), 1750);
  EXPECT_EQ(cairo_image_surface_get_height(img), 1160);
  // The rows below the screen's edge show the editor's background, not the window's black.
  int drawn = 0;
  const int stride = cairo_image_surface_get_stride(img);
  for (int y = 1090; y < cairo_image_surface_get_height(img); y += 10) {
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(img) + y * stride);
    for (int x = 0; x < cairo_image_surface_get_width(img); x += 10) drawn += (row[x] & 0xFFFFFF) != 0;
  }
  cairo_surface_destroy(img);
  EXPECT_GT(drawn, 500);
}

TEST_P(EditorInHost, AHostThatDestroysItsWindowFirstCanStillCloseTheEditor) {
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst));
  s.RunTick();
  s.Window().Destroy();  // before removed() / effEditClose
  for (int i = 0; i < 3; ++i) s.Editor()->Tick();
  s.Close();
  // The instance lives on, and a new editor opens.
  EditorSession again;
  ASSERT_TRUE(Opens(again, *inst));
  EXPECT_TRUE(ShowsPicture(again));
}

// A VST3 host may make a second view while the first is still attached: the second shows the
// editor, and removing the first leaves it alone.
TEST_P(EditorInHost, ASecondViewTakesTheEditorOver) {
  if (std::string(GetParam().name) != "VST3") GTEST_SKIP() << "a VST2 effect has one editor";
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  auto first = std::make_unique<EditorSession>();
  ASSERT_TRUE(Opens(*first, *inst));
  first->RunTick();
  EditorSession second;
  ASSERT_TRUE(Opens(second, *inst));
  second.RunTick();
  first.reset();  // removed() of the first view
  EXPECT_TRUE(ShowsPicture(second));
  Click(kSpeechSwitchX, kSpeechSwitchY);
  EXPECT_TRUE(RunUntil(second, [&] { return inst->GetParamNormalized(kPreFilterActive) == 0.0; }));
}

// A VST3 host that terminates the instance before it removes the view: the editor closes with
// its X connection, and nothing stays registered on that connection's descriptor, which a
// later open may reuse.
TEST_P(EditorInHost, TerminatingBeforeRemovedLeavesNoHandlerOnTheClosedConnection) {
  if (std::string(GetParam().name) != "VST3") GTEST_SKIP() << "VST3 terminate and view removal";
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst));
  s.RunTick();
  ASSERT_FALSE(s.Editor()->Descriptors().empty());
  inst.reset();  // terminate(); the attached view still holds the component
  EXPECT_TRUE(s.Editor()->Descriptors().empty());
  s.Close();  // removed() afterwards
}

TEST_P(EditorInHost, HasUIZeroInThePluginIniOffersNoEditor) {
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_TRUE(data);
  const std::filesystem::path ini = std::filesystem::path(data) / "Varnolt" / "plugin.ini";
  std::filesystem::create_directories(ini.parent_path());
  std::ofstream(ini) << "HasUI=0\n";
  auto inst = Instance(*mModule);
  std::filesystem::remove(ini);
  ASSERT_TRUE(inst);
  EXPECT_FALSE(inst->HasEditor());
  std::string error;
  EXPECT_FALSE(inst->OpenEditor(1, 1.0, error));
  // Instances made afterwards read the file again.
  auto later = Instance(*mModule);
  ASSERT_TRUE(later);
  EXPECT_TRUE(later->HasEditor());
}

// While the host plays a talker into channel 1, the live editor's input meter follows: lit at
// -30 dB while the talker speaks, dark again once the release has let the level fall.
TEST_P(EditorInHost, MetersMoveWhileTheHostPlays) {
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst));
  ASSERT_TRUE(ShowsPicture(s));
  // Channel 1's input meter: the -30 dB segment (a strip's meter sits at x 23, y 355, 3 px per dB).
  constexpr int kMeterX = 31, kMinus30dBY = 355 + 180 - 3 * 30 - 2;
  const std::string shot = std::string(std::getenv("XDG_DATA_HOME")) + "/live-meter.png";
  auto lit = [&] {
    if (!s.Window().Screenshot(shot)) return false;
    cairo_surface_t* img = cairo_image_surface_create_from_png(shot.c_str());
    cairo_surface_flush(img);
    const unsigned char* row = cairo_image_surface_get_data(img) + kMinus30dBY * cairo_image_surface_get_stride(img);
    const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[kMeterX];
    cairo_surface_destroy(img);
    return ((argb >> 8) & 255) > 150;  // the green of a lit segment
  };
  EXPECT_FALSE(lit());

  Player p(*inst);
  std::mt19937 rng(3);
  std::normal_distribution<double> noise(0.0, 0.25);
  auto play = [&](bool talking, int ticks) {
    for (int t = 0; t < ticks; ++t) {
      for (int b = 0; b < 2; ++b) {
        for (int i = 0; i < Player::kBlock; ++i) p.in[0][i] = p.in[1][i] = talking ? noise(rng) : 0.0;
        p.Block();
      }
      s.RunTick();
    }
  };
  play(true, 50);
  EXPECT_TRUE(lit());
  play(false, 150);
  EXPECT_FALSE(lit());
  s.Close();
}

// --- Host-side changes reach the open editor. The oracle: the editor that lived through the
// changes draws the same pixels as one opened fresh on the final state (silent input, scale 1).

// The window's pixels now (also kept as a PNG beside the test's data); empty when unreadable.
std::vector<uint32_t> Pixels(EditorSession& s, const std::string& name) {
  const char* keep = std::getenv("VARNOLT_TEST_SHOTS");  // a folder that keeps the pictures
  const std::string shot = std::string(keep ? keep : std::getenv("XDG_DATA_HOME")) + "/" + name + ".png";
  if (!s.Window().Screenshot(shot)) return {};
  cairo_surface_t* img = cairo_image_surface_create_from_png(shot.c_str());
  std::vector<uint32_t> px;
  if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(img);
    const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    const int stride = cairo_image_surface_get_stride(img);
    const unsigned char* data = cairo_image_surface_get_data(img);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
  }
  cairo_surface_destroy(img);
  return px;
}


// What the host does while the editor is open.
struct HostChange {
  const char* name;
  std::function<void(PluginModule&, PluginInstance&, Player&)> apply;
};

const HostChange kHostChanges[] = {
    // Automation played back into the processor: a knob, a selector and Plugin Mode.
    {"AutomationWhilePlaying", [](PluginModule&, PluginInstance& i, Player& p) {
       i.AutomateParam(kNoiseGate_db, 0.6);
       i.AutomateParam(kPreDelay_mode, 1.0);
       p.Block();
       i.AutomateParam(kPluginMode, Norm(kPluginModeSendCh1 + 2, kModes));
       p.Block();
     }},
    // The host's generic view or a script, on its GUI thread, outside processing.
    {"SetFromTheGuiThread", [](PluginModule&, PluginInstance& i, Player&) {
       i.SetParamNow(kNoiseGate_db, 0.25);
       i.SetParamNow(kPreDelay_mode, 0.5);
       i.SetParamNow(kGroupNumber, 1.0);
       i.SetParamNow(ChannelParam(3, kChMute), 1.0);
     }},
    // Solo and Mod. automated on two channels in turn: the plug-in switches the first off itself.
    {"ExclusiveSwitchesAutomated", [](PluginModule&, PluginInstance& i, Player& p) {
       i.AutomateParam(ChannelParam(0, kChSolo), 1.0);
       i.AutomateParam(ChannelParam(1, kChModMode), 1.0);
       p.Block();
       i.AutomateParam(ChannelParam(2, kChSolo), 1.0);
       i.AutomateParam(ChannelParam(4, kChModMode), 1.0);
       p.Block();
     }},
    // A state the host loads: another instance's settings.
    {"StateLoad", [](PluginModule& m, PluginInstance& i, Player&) {
       auto other = Instance(m);
       ASSERT_TRUE(other);
       other->SetParamNow(kPluginMode, Norm(kPluginModeExtMixer, kModes));
       other->SetParamNow(kNoiseGate_db, 0.4);
       other->SetParamNow(kPreDelay_mode, 1.0);
       other->SetParamNow(kGroupNumber, 2.0 / 3.0);
       other->SetParamNow(ChannelParam(1, kChSolo), 1.0);
       other->SetParamNow(kMainVolume_db, 0.3);
       std::vector<uint8_t> state;
       ASSERT_TRUE(other->SaveState(state));
       ASSERT_TRUE(i.LoadState(state));
     }},
};

class EditorFollowsHost : public EditorInHost {
 protected:
  // Silent blocks and editor ticks, so that meters and pending work settle.
  static void Settle(EditorSession& s, Player& p) {
    for (int k = 0; k < 5; ++k) {
      p.Block();
      s.RunTick();
    }
  }
};

TEST_P(EditorFollowsHost, TheLivedEditorDrawsWhatAFreshOneDraws) {
  for (const HostChange& change : kHostChanges) {
    SCOPED_TRACE(change.name);
    auto inst = Instance(*mModule);
    ASSERT_TRUE(inst);
    Player p(*inst);
    std::vector<uint32_t> lived, fresh;
    const std::string base = std::string(GetParam().name) + "-" + change.name;
    {
      EditorSession s;
      ASSERT_TRUE(Opens(s, *inst));
      ASSERT_TRUE(ShowsPicture(s));
      Settle(s, p);
      change.apply(*mModule, *inst, p);
      Settle(s, p);
      lived = Pixels(s, base + "-lived");
    }
    {
      EditorSession s;
      ASSERT_TRUE(Opens(s, *inst));
      ASSERT_TRUE(ShowsPicture(s));
      Settle(s, p);
      fresh = Pixels(s, base + "-fresh");
    }
    ASSERT_FALSE(fresh.empty());
    ASSERT_EQ(lived.size(), fresh.size());
    int differ = 0;
    for (size_t k = 0; k < fresh.size(); ++k) differ += lived[k] != fresh[k];
    EXPECT_EQ(differ, 0) << "pixels that differ from a fresh editor's";
  }
}

// The NoiseGate knob after the host moved it: a small drag goes on from the host's value.
TEST_P(EditorFollowsHost, ATouchedKnobGoesOnFromTheHostsValue) {
  constexpr int kGateKnobX = 341, kGateKnobY = 82;
  auto inst = Instance(*mModule);
  ASSERT_TRUE(inst);
  Player p(*inst);
  EditorSession s;
  ASSERT_TRUE(Opens(s, *inst));
  ASSERT_TRUE(ShowsPicture(s));
  inst->AutomateParam(kNoiseGate_db, 0.6);
  Settle(s, p);
  ASSERT_NEAR(inst->GetParamNormalized(kNoiseGate_db), 0.6, 1e-3);
  Drag(s, kGateKnobX, kGateKnobY, 0, -1, 4);
  Settle(s, p);
  const double after = inst->GetParamNormalized(kNoiseGate_db);
  EXPECT_GT(after, 0.6);
  EXPECT_LT(after, 0.7) << "the knob jumped instead of going on from the host's value";
}

INSTANTIATE_TEST_SUITE_P(Deliverables, EditorFollowsHost, testing::ValuesIn(kDeliverables),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Deliverables, EditorInHost, testing::ValuesIn(kDeliverables),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The idle work with the editor closed: a PreDelay change made while the host plays reaches
// the host within one 20 ms tick, in every host that is told on the idle tick.

struct LatencyCase {
  const char* deliverable;
  const char* path;
  const char* host;
  bool runLoop;  // VST3: the host offers its run loop; else its GUI-thread calls carry the tick
};

class LatencyWithEditorClosed : public testing::TestWithParam<LatencyCase> {};

TEST_P(LatencyWithEditorClosed, ReachesTheHostWithinOneTick) {
  const LatencyCase& c = GetParam();
  auto module = Load(c.path);
  ASSERT_TRUE(module);
  auto inst = Instance(*module, c.host, c.runLoop);
  ASSERT_TRUE(inst);
  Player player(*inst);
  player.Block();
  inst->Idle();
  player.TakeLatency();
  ASSERT_EQ(inst->Latency(), 0);

  // The user picks the longest pre-delay while the host plays.
  inst->SetParam(kPreDelay_mode, 1.0);
  player.Block();
  player.Block();
  // One tick of the host's GUI thread: its run loop's timer, VST2's idle call, or (VST3
  // without a run loop) the host's next display calls on that thread (a parameter read is
  // never one: a host may make it under its own locks).
  int latency = -1;
  for (int call = 0; call < 1000 && latency < 0; ++call) {
    if (c.runLoop) {
      inst->Idle();
    } else {
      inst->NormalizedToPlain(kPreDelay_mode, 0.0);
      if (call) usleep(1000);  // the fallback ticks at most every 20 ms of the host's calls
    }
    latency = player.TakeLatency();
    if (c.runLoop) break;  // one tick only
  }
  EXPECT_GT(latency, 0);
  EXPECT_EQ(inst->Latency(), latency);
}

const LatencyCase kLatencyCases[] = {
    {"VST3", VST3_BUNDLE, "REAPER", true},       {"VST3", VST3_BUNDLE, "Cubase", true},
    {"VST3", VST3_BUNDLE, "Bitwig Studio", true}, {"VST3", VST3_BUNDLE, "Ardour", true},
    {"VST3", VST3_BUNDLE, "Some Host", true},     {"VST3", VST3_BUNDLE, "REAPER", false},
    {"VST3", VST3_BUNDLE, "Ardour", false},       {"VST2", VST2_LIBRARY, "REAPER", true},
    {"VST2", VST2_LIBRARY, "Cubase", true},       {"VST2", VST2_LIBRARY, "Bitwig Studio", true},
    {"VST2", VST2_LIBRARY, "Ardour", true},       {"VST2", VST2_LIBRARY, "Some Host", true},
};

INSTANTIATE_TEST_SUITE_P(Hosts, LatencyWithEditorClosed, testing::ValuesIn(kLatencyCases), [](const auto& info) {
  std::string n = std::string(info.param.deliverable) + "_" + info.param.host + (info.param.runLoop ? "" : "_NoRunLoop");
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
}  // namespace varnolt::test
