// varnolt-menushots: the editor's dialogs as a user sees them, drawn off-screen.
//   varnolt-menushots OUTDIR [--scale S] [--user-presets N]
// Writes OUTDIR/plugin-menu.png (with the "Fixed GUI Scale" submenu open), preset-menu.png
// (with the factory list open), save-prompt.png, load-prompt.png, manual-missing.png (the
// message of "Open manual ..." without a manual) and about-box.png. The prompts show the data
// folder of the environment (XDG_DATA_HOME): point it at a folder made for the pictures. With
// --user-presets, the data folder is a new one holding N presets and only
// OUTDIR/user-list-N.png is written: the preset menu with the user list open (the menu alone
// when N is 0).
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Varnolt.h"
#include "editor/controls/IBInfoMenuKd.h"
#include "editor/controls/IBPresetMenuKd.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/OffscreenWindow.h"
#include "platform/graphics/PopupMenuControl.h"

namespace {

using namespace varnolt;
using iplug::IMouseMod;

class Instance : public Varnolt {
 public:
  Instance() : Varnolt(kFormat) {}
  using Varnolt::SetUI;
};

// One editor window, opened the way a host opens it.
struct Editor {
  explicit Editor(double scale) {
    plug.SetSampleRate(48000.0);
    plug.SetBlockSize(512);
    plug.SetChannelConnections(2, 2);
    plug.SetHost("REAPER", 0);
    plug.GetParam(kGUIScale)->Set(scale);
    plug.OnParamChange(kGUIScale, iplug::kPresetRecall, -1);
    g = plug.mMakeGraphicsFunc();
    plug.SetUI(g);
    g->SetLayoutFunc(plug.mLayoutFunc);
    g->AttachWindow(&window);
    plug.OnUIOpen();
    Tick(3);
  }
  ~Editor() {
    plug.OnUIClose();
    g->DetachWindow();
    plug.SetUI(nullptr);
    delete g;
  }
  void Tick(int n) {
    for (int i = 0; i < n; ++i) {
      plug.OnIdle();
      g->OnTick();
    }
  }
  void Click(float x, float y) {
    g->OnMouseOver(x, y, IMouseMod());
    g->OnMouseDown(x, y, IMouseMod(true));
    g->OnMouseUp(x, y, IMouseMod(true));
    Tick(6);
  }
  // Rests the pointer on an entry of the open menu at that level (opens its submenu).
  void Hover(int level, int item) {
    const iplug::IRECT r = g->GetPopupMenuControl()->GetItemRect(level, item);
    g->OnMouseOver(r.MW(), r.MH(), IMouseMod());
    Tick(6);
  }
  void ChooseIn(int level, int item) {
    const iplug::IRECT r = g->GetPopupMenuControl()->GetItemRect(level, item);
    g->OnMouseOver(r.MW(), r.MH(), IMouseMod());
    g->OnMouseDown(r.MW(), r.MH(), IMouseMod(true));
    g->OnMouseUp(r.MW(), r.MH(), IMouseMod(true));
    Tick(6);
  }
  bool Save(const std::string& path) {
    const bool ok = g->SaveAsPNG(path.c_str());
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
  }
  template <typename T>
  T* Find(int tag) {
    return dynamic_cast<T*>(g->GetControlWithTag(tag));
  }

  Instance plug;
  iplug::OffscreenWindow window;
  iplug::IGraphics* g = nullptr;
};

int EntryOf(const iplug::IPopupMenu& menu, const char* text) {
  for (int i = 0; i < menu.NItems(); ++i)
    if (menu.GetItem(i)->GetText() == text) return i;
  return -1;
}

// Names as users give them: short and long ones, numbered so that each is its own.
std::string UserPresetName(int i) {
  static const char* const kStems[] = {"Panel", "Town hall meeting with the council and the press", "Interview",
                                       "Round table, six voices", "WWWWWWWWWWWWWWWWWWWW", "Podcast: Ann, Ben and Cat",
                                       "Q&A"};
  return std::string(kStems[i % 7]) + " " + std::to_string(i + 1);
}

// The preset menu over n presets in a data folder of its own, the user list open.
bool UserListPicture(const std::string& out, double scale, int n) {
  char tmpl[] = "/tmp/varnolt-menushots-XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  const std::string home = tmpl;
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  bool ok = true;
  {
    Instance source;
    for (int i = 0; i < n; ++i) {
      const std::string name = UserPresetName(i);
      char file[32];
      std::snprintf(file, sizeof file, "/%05d.kds", i);
      ok &= source.SavePresetXML(source, source.DataPath() + file, name, false, false, nullptr);
    }
    Editor ed(scale);
    ed.Click(450, 25);
    const auto* menu = ed.Find<IBPresetMenuKd>(kCtrlTagPresetMenu);
    if (n > 0) ed.Hover(0, EntryOf(menu->GetMenu(), "User"));
    ok &= ed.Save(out + "/user-list-" + std::to_string(n) + ".png");
  }
  std::filesystem::remove_all(home);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: varnolt-menushots OUTDIR [--scale S] [--user-presets N]\n");
    return 2;
  }
  const std::string out = argv[1];
  double scale = 1.0;
  int userPresets = -1;
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--scale") scale = std::atof(argv[++i]);
    else if (std::string(argv[i]) == "--user-presets") userPresets = std::atoi(argv[++i]);
  }
  if (userPresets >= 0) return UserListPicture(out, scale, userPresets) ? 0 : 1;
  bool ok = true;

  {  // The plug-in menu with the "Fixed GUI Scale" submenu.
    Editor ed(scale);
    const iplug::IRECT button = ed.g->GetControlWithTag(kCtrlTagPluginMenu)->GetRECT();
    ed.Click(button.MW(), button.MH());
    const auto* menu = ed.Find<IBInfoMenuKd>(kCtrlTagPluginMenu);
    ed.Hover(0, EntryOf(menu->GetMenu(), "Fixed GUI Scale"));
    ok &= ed.Save(out + "/plugin-menu.png");
  }
  {  // The preset menu with the factory list.
    Editor ed(scale);
    ed.Click(450, 25);
    const auto* menu = ed.Find<IBPresetMenuKd>(kCtrlTagPresetMenu);
    ed.Hover(0, EntryOf(menu->GetMenu(), "Factory"));
    ok &= ed.Save(out + "/preset-menu.png");
    // The save prompt, a name typed in.
    ed.g->GetPopupMenuControl()->Dismiss();
    ed.Tick(6);
    ed.Click(450, 25);
    ed.ChooseIn(0, EntryOf(menu->GetMenu(), "Save preset ..."));
    for (const char* ch : {"I", "n", "t", "e", "r", "v", "i", "e", "w", " ", "3"})
      ed.g->OnKeyDown(450, 25, iplug::IKeyPress::Char(ch));
    ed.Tick(3);
    ok &= ed.Save(out + "/save-prompt.png");
  }
  {  // The load prompt, the first entry chosen.
    Editor ed(scale);
    const auto* menu = ed.Find<IBPresetMenuKd>(kCtrlTagPresetMenu);
    ed.Click(450, 25);
    ed.ChooseIn(0, EntryOf(menu->GetMenu(), "Load preset ..."));
    ed.g->OnKeyDown(450, 25, iplug::IKeyPress(iplug::EVKey::Down));
    ed.Tick(3);
    ok &= ed.Save(out + "/load-prompt.png");
  }
  {  // "Open manual ..." where there is no manual.
    Editor ed(scale);
    const iplug::IRECT button = ed.g->GetControlWithTag(kCtrlTagPluginMenu)->GetRECT();
    ed.Click(button.MW(), button.MH());
    const auto* menu = ed.Find<IBInfoMenuKd>(kCtrlTagPluginMenu);
    ed.ChooseIn(0, EntryOf(menu->GetMenu(), "Open manual ..."));
    ok &= ed.Save(out + "/manual-missing.png");
  }
  {  // The About box.
    Editor ed(scale);
    ed.plug.OnParamChange(kCmdAbout, iplug::kUI, -1);
    ed.Tick(3);
    ok &= ed.Save(out + "/about-box.png");
  }
  return ok ? 0 : 1;
}
