/*
 * A test control that keeps a record of what reaches it. Each overridden mouse, rescale and resize
 * callback appends its tag to `log`. Popup selections and text entries are stored first, then
 * handed on to IControl's own handling. Each Draw increments `draws` and fills mRECT with mColor.
 * Count tallies the log entries equal to one tag, so a test can ask how many "down" events
 * arrived. The record fields are public so tests can read and clear them directly.
 */
#pragma once
// A control that records the events it gets and fills its rectangle with one colour.
#include <string>
#include <vector>

#include "platform/graphics/IGraphics.h"

namespace gfxtest {

class Probe : public iplug::IControl {
 public:
  Probe(const iplug::IRECT& r, iplug::IColor color = iplug::IColor(255, 90, 90, 90), int param = iplug::kNoParameter)
      : IControl(r, param), mColor(color) {}
  void OnMouseDown(float, float, const iplug::IMouseMod&) override { log.push_back("down"); }
  void OnMouseUp(float, float, const iplug::IMouseMod&) override { log.push_back("up"); }
  void OnMouseDrag(float, float, float, float, const iplug::IMouseMod&) override { log.push_back("drag"); }
  void OnMouseDblClick(float, float, const iplug::IMouseMod&) override { log.push_back("dbl"); }
  void OnMouseWheel(float, float, const iplug::IMouseMod&, float) override { log.push_back("wheel"); }
  void OnMouseOver(float, float, const iplug::IMouseMod&) override { log.push_back("over"); }
  void OnMouseOut() override { log.push_back("out"); }
  void OnRescale() override { log.push_back("rescale"); }
  void OnResize() override { log.push_back("resize"); }
  void OnPopupMenuSelection(iplug::IPopupMenu* menu, int valIdx) override {
    // A null menu is recorded with index -1 and is not queried.
    selections.push_back({menu, menu ? menu->GetChosenItemIdx() : -1});
    IControl::OnPopupMenuSelection(menu, valIdx);
  }
  void OnTextEntryCompletion(const char* str, int valIdx) override {
    entries.push_back(str);
    IControl::OnTextEntryCompletion(str, valIdx);
  }
  void Draw(iplug::IGraphics& g) override {
    ++draws;
    g.FillRect(mColor, mRECT, &mBlend);
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (const auto& s : log) n += s == what;
    return n;
  }

  struct Selection {
    iplug::IPopupMenu* menu;
    int idx;
  };
  iplug::IColor mColor;
  std::vector<std::string> log;
  std::vector<Selection> selections;
  std::vector<std::string> entries;
  int draws = 0;
};

}  // namespace gfxtest
