#pragma once
// One drawing function per bitmap frame; each draws into a frame-sized area whose top left is
// the origin, in unscaled pixels.
#include "resources/gen/Painter.h"

namespace varnolt::resgen {

// Backgrounds.cpp
void DrawMixerBackground(cairo_t* cr, const Fonts& f);
void DrawSendBackground(cairo_t* cr, const Fonts& f);
void DrawGroupLabel(cairo_t* cr, const Fonts& f, int group);
void DrawOverlay(cairo_t* cr, const Fonts& f);

// Controls.cpp
void DrawKnob(cairo_t* cr, double value, bool bipolar);
void DrawSelector(cairo_t* cr, const Fonts& f, double w, double h, const char* text, double size);
void DrawPill(cairo_t* cr, const Fonts& f, bool on);
enum class Icon { Automation, MultiChannel };
void DrawIconButton(cairo_t* cr, Icon icon, bool on);
void DrawTextButton(cairo_t* cr, const Fonts& f, double w, double h, const char* text, Rgb onColour, bool on);
enum class Glyph { Previous, Next, Menu, Update, Resize };
void DrawGlyphButton(cairo_t* cr, Glyph glyph, double w, double h, bool hover);
void DrawPrioLed(cairo_t* cr, double level);

// Meters.cpp: frame f of 61 stands for the level -60 + f dB.
void DrawMeterLevel(cairo_t* cr, int frame);
void DrawMeterPeak(cairo_t* cr, int frame);
void DrawMeterMark(cairo_t* cr, int frame);
// The dB scale beside a meter of the backgrounds: numbers right-aligned at x, top at y.
void DrawMeterScale(cairo_t* cr, const Fonts& f, double x, double y, Align align);

}  // namespace varnolt::resgen
