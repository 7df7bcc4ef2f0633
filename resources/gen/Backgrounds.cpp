#include <cmath>
#include <string>
#include <vector>

#include "editor/LayoutTable.h"
#include "resources/gen/Pictures.h"

namespace varnolt::resgen {

using namespace layout;

namespace {

// Captions: capitals at least 8 px high at scale 1.0 (Roboto Condensed's capitals are 0.71 em).
constexpr double kLabelSize = 12;
constexpr double kLabelTracking = 0.2;
constexpr double kCaptionGap = 7;  // between two captions on one row: a word gap, wider than a letter gap
constexpr double kLabelGap = 7;  // from a control's edge to the middle of its caption
// A knob's caption sits in the open bottom of its own arc, so it names that knob and not the
// next one down: its middle this far below the knob's top.
constexpr double kKnobCaptionDrop = 40.5;

void Window(cairo_t* cr) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kEditorHeight);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.075, 0.088, 0.104);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.050, 0.058, 0.070);
  cairo_rectangle(cr, 0, 0, kEditorWidth, kEditorHeight);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void Panel(cairo_t* cr, double x, double y, double w, double h) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(g, 0, col::kPanelTop.r, col::kPanelTop.g, col::kPanelTop.b);
  cairo_pattern_add_color_stop_rgb(g, 1, col::kPanel.r, col::kPanel.g, col::kPanel.b);
  RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 5);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  SetColour(cr, col::kBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void Caption(cairo_t* cr, const Fonts& f, double cx, double cy, const char* text) {
  Text(cr, f.condensed, kLabelSize, cx, cy, text, Align::Centre, col::kLabel, 1.0, kLabelTracking);
}

// shift: moves the caption sideways, where two captions side by side would touch.
void CaptionAbove(cairo_t* cr, const Fonts& f, const GlobalControl& c, double shift = 0) {
  if (c.label) Caption(cr, f, c.x + c.bitmap->frameW / 2.0 + shift, c.y - kLabelGap, c.label);
}

const GlobalControl& Global(int param) {
  for (const GlobalControl& c : kGlobalControls)
    if (c.param == param) return c;
  return kGlobalControls[0];
}

void Logo(cairo_t* cr, const Fonts& f) {
  double cx = (kResyncArea.l + kResyncArea.r) / 2.0, cy = (kResyncArea.t + kResyncArea.b) / 2.0;
  Text(cr, f.bold, 17, cx, cy, "VARNOLT", Align::Centre, col::kHeading, 1.0, 1.6);
}

// The plug-in menu, the logo and the update icon: shown in every mode.
void TitleRow(cairo_t* cr, const Fonts& f, double right) {
  Panel(cr, 190, 8, right - 190, 34);
  Logo(cr, f);
}

void Brand(cairo_t* cr, const Fonts& f, double x) {
  Panel(cr, x, 8, 868 - x, 34);
  Text(cr, f.condensed, kLabelSize, 858, 25, "AUTOMATIC SPEECH MIXER", Align::Right, col::kLabel, 1.0, 1.2);
}

// The preset menu: a name field around the name's own box, and beside it the drop-down arrow.
void PresetBox(cairo_t* cr) {
  const Rect& r = kPresetMenuRect;
  const double split = kPresetTextRect.r + (kPresetTextRect.l - r.l);  // the name box centred in its field
  RoundedRect(cr, r.l + 0.5, r.t + 0.5, r.r - r.l - 1, r.b - r.t - 1, 3);
  SetColour(cr, col::kInset);
  cairo_fill_preserve(cr);
  SetColour(cr, Hex(0x39414b));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  SetColour(cr, Hex(0x5a6573));  // strong enough to show at scale 0.5
  cairo_set_line_width(cr, 1.4);
  cairo_move_to(cr, split + 0.5, r.t + 1);
  cairo_line_to(cr, split + 0.5, r.b - 1);
  cairo_stroke(cr);
  const double ax = (split + r.r) / 2.0, ay = (r.t + r.b) / 2.0;
  SetColour(cr, col::kAccent);
  cairo_move_to(cr, ax - 4, ay - 2.5);
  cairo_line_to(cr, ax + 4, ay - 2.5);
  cairo_line_to(cr, ax, ay + 2.5);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void Strip(cairo_t* cr, const Fonts& f, int i) {
  const double x0 = StripX(i);
  const StripControl& ovl = kStripControls[15];
  Panel(cr, x0 + ovl.dx, ovl.y, ovl.bitmap->frameW, ovl.bitmap->frameH);
  struct Placed {
    double cx, cy;
    const char* text;
  };
  std::vector<Placed> captions;
  for (const StripControl& c : kStripControls) {
    if (!c.label) continue;
    double cx = x0 + c.dx + c.bitmap->frameW / 2.0;
    double cy = c.kind == Kind::Knob ? c.y + kKnobCaptionDrop : c.y + c.bitmap->frameH + kLabelGap - 1;
    captions.push_back({cx, cy, c.label});
  }
  // Captions side by side on one row (the two meters') move apart until a word gap lies between.
  auto halfWidth = [&](const Placed& p) { return TextWidth(cr, f.condensed, kLabelSize, p.text, kLabelTracking) / 2; };
  for (size_t i = 0; i < captions.size(); ++i)
    for (size_t k = 0; k < captions.size(); ++k) {
      Placed &a = captions[i], &b = captions[k];
      if (a.cy != b.cy || a.cx >= b.cx) continue;
      const double gap = (b.cx - halfWidth(b)) - (a.cx + halfWidth(a));
      if (gap >= kCaptionGap) continue;
      a.cx -= (kCaptionGap - gap) / 2;
      b.cx += (kCaptionGap - gap) / 2;
    }
  for (const Placed& p : captions) Caption(cr, f, p.cx, p.cy, p.text);
  // The dB scale left of the input meter; ticks between the scale and the meter.
  const StripControl& in = kStripControls[8];
  DrawMeterScale(cr, f, x0 + in.dx - 3, in.y, Align::Right);
  // The channel number of the group label sits under this caption.
  const GlobalControl& group = kGlobalControls[kNumGlobalControls - 1];
  Caption(cr, f, x0 + group.x + 11, group.y - kLabelGap - 1, "CH");
}

void MainSection(cairo_t* cr, const Fonts& f) {
  Panel(cr, 780, 117, 88, 430);
  CaptionAbove(cr, f, Global(kWriteAutomation), -2);
  CaptionAbove(cr, f, Global(kMultiChannelOutput), 2);
  for (int p : {kChannelCount, kGroupNumber, kMainVolume_db}) CaptionAbove(cr, f, Global(p));
  Caption(cr, f, (kMainMeterXL + kMainMeterXR + bmp::kMeter.frameW) / 2.0, kMeterY - 2 * kLabelGap, "MAIN OUT");
  DrawMeterScale(cr, f, kMainMeterXL - 3, kMeterY, Align::Right);
  double below = kMeterY + bmp::kMeter.frameH + kLabelGap - 1;
  Caption(cr, f, kMainMeterXL + 8, below, "L");
  Caption(cr, f, kMainMeterXR + 8, below, "R");
}

}  // namespace

void DrawMixerBackground(cairo_t* cr, const Fonts& f) {
  Window(cr);
  Panel(cr, 6, 8, 178, 100);
  for (int p : {kPluginMode, kPreDelay_mode, kMixMode, kPreFilterActive}) CaptionAbove(cr, f, Global(p));
  TitleRow(cr, f, 584);
  PresetBox(cr);
  Brand(cr, f, 590);

  Panel(cr, 190, 46, 300, 62);
  Panel(cr, 496, 46, 372, 62);
  for (int p : {kBalanceStrength, kNoiseGate_db, kModeratorAtt_db, kAttack_pct, kHold_pct, kRelease_pct})
    CaptionAbove(cr, f, Global(p));
  Text(cr, f.condensed, kLabelSize, 528, 71, "MIX", Align::Centre, col::kHeading, 1.0, 0.6);
  Text(cr, f.condensed, kLabelSize, 528, 86, "ENVELOPE", Align::Centre, col::kHeading, 1.0, 0.3);

  for (int i = 0; i < 8; ++i) Strip(cr, f, i);
  MainSection(cr, f);

  Text(cr, f.condensed, kLabelSize, 10, 563,
       "IN: channel input   OUT: after mixing   cyan mark: noise gate   PRIO: mix gain   "
       "M: mute   S: solo   L+R: mono   BYP: bypass   INACTIVE: no input or beyond CHANNELS",
       Align::Left, col::kLabel);
}

void DrawSendBackground(cairo_t* cr, const Fonts& f) {
  Window(cr);
  Panel(cr, 6, 8, 178, 539);
  CaptionAbove(cr, f, Global(kPluginMode));
  Text(cr, f.regular, 11.5, 18, 67, "The speaker's channel", Align::Left, col::kLabel);
  Text(cr, f.regular, 11.5, 18, 83, "in the mixer: 1 to 32", Align::Left, col::kLabel);
  TitleRow(cr, f, 348);
  Brand(cr, f, 354);

  Panel(cr, 190, 46, 678, 501);
  const double cx = (190 + 868) / 2.0;
  Text(cr, f.bold, 24, cx, 190, "SEND MODE", Align::Centre, col::kHeading, 1.0, 2.0);

  // This track -> the mixer instance.
  auto box = [&](double x, const char* title, const char* sub, Rgb edge) {
    RoundedRect(cr, x, 240, 200, 70, 6);
    SetColour(cr, col::kInset);
    cairo_fill_preserve(cr);
    SetColour(cr, edge);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    Text(cr, f.bold, 15, x + 100, 265, title, Align::Centre, col::kHeading);
    Text(cr, f.regular, 11, x + 100, 289, sub, Align::Centre, col::kLabel);
  };
  box(cx - 260, "THIS TRACK", "audio and levels", col::kAccent);
  box(cx + 60, "EXT. MIXER", "another instance", col::kGreen);
  SetColour(cr, col::kLabel);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, cx - 52, 275);
  cairo_line_to(cr, cx + 50, 275);
  cairo_stroke(cr);
  cairo_move_to(cr, cx + 52, 275);
  cairo_line_to(cr, cx + 42, 269);
  cairo_line_to(cr, cx + 42, 281);
  cairo_close_path(cr);
  cairo_fill(cr);

  const char* lines[] = {
      "This instance hands its track to the instance in \"Ext. Mixer\" mode in this host.",
      "Choose the channel it feeds with PLUGIN MODE: Send CH 1 to Send CH 32.",
      "Levels, gains and mixing are shown and set in the Ext. Mixer's editor.",
  };
  double y = 370;
  for (const char* l : lines) {
    Text(cr, f.regular, 13, cx, y, l, Align::Centre, col::kLabel);
    y += 24;
  }
}

void DrawGroupLabel(cairo_t* cr, const Fonts& f, int group) {
  for (int i = 0; i < 8; ++i) {
    double x = kStripPitch * i;
    RoundedRect(cr, x + 0.5, 0.5, 21, 21, 3);
    SetColour(cr, Hex(0x0d1a24));
    cairo_fill_preserve(cr);
    SetColour(cr, col::kAccent);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    std::string n = std::to_string(8 * group + i + 1);
    Text(cr, f.bold, 12, x + 11, 11, n, Align::Centre, Hex(0xffffff));
  }
}

// A veil over a strip whose channel takes no part in the mix: it has no input, or it lies beyond
// the channel count. The word runs down the strip's right margin, beside the knobs and their
// captions, so it covers no control.
void DrawOverlay(cairo_t* cr, const Fonts& f) {
  const double w = bmp::kOverlay.frameW, h = bmp::kOverlay.frameH;
  RoundedRect(cr, 0, 0, w, h, 5);
  SetColour(cr, Hex(0x07090b), 0.80);
  cairo_fill(cr);
  const StripControl& pan = kStripControls[7];
  const StripControl& ovl = kStripControls[15];
  const double margin = pan.dx + pan.bitmap->frameW - ovl.dx;  // right of the knob column
  cairo_save(cr);
  cairo_translate(cr, (margin + w) / 2 + 1, 95);
  cairo_rotate(cr, -M_PI / 2);
  Text(cr, f.condensed, kLabelSize, 0, 0, "INACTIVE", Align::Centre, col::kLabel, 1.0, 1.2);
  cairo_restore(cr);
}

}  // namespace varnolt::resgen
