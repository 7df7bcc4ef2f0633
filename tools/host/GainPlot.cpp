/*
 * Renders a gain table as a PNG with cairo: a title and key, a time grid shared by all lanes, then
 * one horizontal lane per channel stacked top to bottom. The rows are first reduced to the loudest
 * gain per pixel column for each channel, and the highest of those across channels marks who leads
 * at each column. Each lane then shows that channel's talks, reference lines, a fill whose
 * strength tells whether it leads, and its gain curve. The image is encoded into a string in
 * memory; PlotGainsCsv reads the inputs, draws, and stages the file.
 */
#include "tools/host/GainPlot.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/host/OutputFiles.h"

namespace host {

namespace {

constexpr double kFloorDb = -60.0;  // gains below are drawn on the lane's floor ("off")
constexpr int kW = 1200, kL = 120, kR = 40, kTop = 50;

const double kColours[][3] = {{0.85, 0.1, 0.1}, {0.1, 0.45, 0.85}, {0.1, 0.6, 0.2},  {0.85, 0.5, 0.0},
                              {0.55, 0.2, 0.75}, {0.0, 0.55, 0.6}, {0.45, 0.45, 0.45}, {0.9, 0.3, 0.6}};

// A round step for about eight labels over span.
double NiceStep(double span) {
  // Example: a 37 s span gives raw 4.625 and p 1; 1 and 2 fall short, so the step is 5. Raw always
  // lies in [p, 10p), so a raw of 7 passes no multiplier and gets 10p. The 1e-6 floor keeps log10
  // finite for a zero span.
  const double raw = std::max(span / 8.0, 1e-6);
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * p >= raw) return m * p;
  return 10.0 * p;
}

// cairo's PNG write callback: each chunk is appended to the std::string passed as closure, and
// success is always reported.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool PlotGains(const GainTable& table, const std::vector<Talk>& talks, const PlotOptions& options, std::string& png,
               std::string& error) {
  const size_t n = table.columns.size();
  if (n == 0 || n > kMaxPlotChannels) {
    error = std::to_string(n) + " channels to draw; a picture takes 1 to " + std::to_string(kMaxPlotChannels);
    return false;
  }
  // The axis spans the later of the requested duration and the latest row time, at least 1 ms so X
  // never divides by zero.
  double tMax = options.duration;
  for (double t : table.times) tMax = std::max(tMax, t);
  tMax = std::max(tMax, 1e-3);
  double peak = 0.0;
  for (const auto& s : table.series)
    for (double v : s) peak = std::max(peak, v);
  // Lane tops are the peak rounded up to a multiple of 6 dB, kept between 0 and 24: a peak of 7.2
  // dB gives 12. Since peak starts at 0, peaks at or below 0 give 0.
  const double top = std::clamp(std::ceil(peak / 6.0) * 6.0, 0.0, 24.0);

  // Lanes share about 480 pixels: 2 channels get 120 each (the cap), 8 get 60, and 16 would get 30
  // but take the 44 minimum, so the picture grows taller.
  const int laneH = std::clamp(480 / static_cast<int>(n), 44, 120), gap = 6;
  const int plotW = kW - kL - kR;
  const int H = kTop + static_cast<int>(n) * (laneH + gap) + 50;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, H);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  auto X = [&](double t) { return kL + plotW * std::clamp(t / tMax, 0.0, 1.0); };
  auto laneY = [&](size_t s) { return static_cast<double>(kTop + static_cast<int>(s) * (laneH + gap)); };
  // dB maps into the lane with a 3 pixel margin at each edge; values outside floor to top are
  // clamped. With top 12, -24 dB lands halfway, as (12 + 24) / (12 + 60) = 0.5.
  auto Y = [&](size_t s, double db) {
    return laneY(s) + 3 + (laneH - 6) * (top - std::clamp(db, kFloorDb, top)) / (top - kFloorDb);
  };
  auto name = [&](size_t s) {
    return s < options.names.size() && !options.names[s].empty() ? options.names[s] : table.columns[s];
  };

  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 16);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_move_to(cr, kL, 25);
  cairo_show_text(cr, options.title.c_str());
  cairo_set_font_size(cr, 12);
  cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
  char topText[16];
  // With top 0 the format is the literal "0" and the extra argument goes unused; otherwise a sign
  // is printed, as "+12".
  std::snprintf(topText, sizeof topText, top > 0 ? "%+.0f" : "0", top);
  const std::string key = std::string("gain in dB per speaker, ") + topText +
                          " dB at the top of a lane, off at its floor; dark: the speaker the mix leads with" +
                          (talks.empty() ? "" : "; shaded: who talks when");
  cairo_move_to(cr, kL, 42);
  cairo_show_text(cr, key.c_str());

  // Time grid across every lane; at most about ten lines, whatever the data's range.
  const double step = NiceStep(tMax);
  const double bottom = laneY(n - 1) + laneH;
  cairo_set_line_width(cr, 1);
  // The tiny tolerance keeps a line at exactly tMax that rounding would push past it; k <= 20 caps
  // the count. The half pixel puts each 1 pixel line on a single pixel column.
  for (int k = 0; k * step <= tMax * (1 + 1e-9) && k <= 20; ++k) {
    const double t = k * step, x = std::round(X(t)) + 0.5;
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_move_to(cr, x, kTop);
    cairo_line_to(cr, x, bottom);
    cairo_stroke(cr);
    char label[32];
    std::snprintf(label, sizeof label, "%g", t);
    cairo_text_extents_t e;
    cairo_text_extents(cr, label, &e);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_move_to(cr, x - e.width / 2, bottom + 16);
    cairo_show_text(cr, label);
  }
  cairo_move_to(cr, kL + plotW / 2.0 - 20, bottom + 34);
  cairo_show_text(cr, "time (s)");

  // The loudest gain of each channel in each pixel column (a gain holds until the next row): the
  // work follows the picture's width, not the number of rows or their times.
  std::vector<std::vector<double>> columns(n, std::vector<double>(static_cast<size_t>(plotW), -INFINITY));
  std::vector<double> lead(static_cast<size_t>(plotW), -INFINITY);  // the highest gain of any channel
  for (size_t s = 0; s < n; ++s) {
    const auto& v = table.series[s];
    for (size_t i = 0; i < table.times.size(); ++i) {
      // Row i holds from its own time until the next row's time, or to the end of the axis for the
      // last row; both ends are pixel columns from the plot's left edge, capped at the last
      // column, and both are filled.
      const double until = i + 1 < table.times.size() ? std::max(table.times[i + 1], table.times[i]) : tMax;
      const auto from = static_cast<size_t>(std::min<double>(plotW - 1, std::floor(X(table.times[i]) - kL)));
      const auto to = static_cast<size_t>(std::min<double>(plotW - 1, std::floor(X(until) - kL)));
      for (size_t x = from; x <= to; ++x) columns[s][x] = std::max(columns[s][x], v[i]);
    }
    // Once every channel is merged, lead holds the highest gain any channel reaches in each
    // column; -INFINITY stays where no row covers it.
    for (size_t x = 0; x < lead.size(); ++x) lead[x] = std::max(lead[x], columns[s][x]);
  }
  for (size_t s = 0; s < n; ++s) {
    const double* c = kColours[s % 8];
    const double y0 = laneY(s);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.96);
    cairo_rectangle(cr, kL, y0, plotW, laneH);
    cairo_fill(cr);
    for (const Talk& t : talks) {
      // Talks match lanes by channel index; each draws a light wash and a 3 pixel bar along the
      // lane's bottom, at least 1 pixel wide so a very short talk stays visible.
      if (static_cast<size_t>(t.channel) != s) continue;
      cairo_set_source_rgba(cr, c[0], c[1], c[2], 0.12);
      const double x0 = X(t.start), x1 = X(t.end);
      cairo_rectangle(cr, x0, y0, std::max(1.0, x1 - x0), laneH);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, c[0], c[1], c[2]);
      cairo_rectangle(cr, x0, y0 + laneH - 3, std::max(1.0, x1 - x0), 3);
      cairo_fill(cr);
    }
    for (double db : {0.0, -20.0, -40.0}) {
      if (db > top) continue;
      cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
      cairo_move_to(cr, kL, std::round(Y(s, db)) + 0.5);
      cairo_line_to(cr, kL + plotW, std::round(Y(s, db)) + 0.5);
      cairo_stroke(cr);
    }
    const std::vector<double>& column = columns[s];
    // Filled strongly where this channel leads the mix, faintly where it idles beneath another.
    for (size_t x = 0; x < column.size(); ++x) {
      if (!std::isfinite(column[x]) || column[x] <= kFloorDb) continue;
      // Within 1 dB of the highest gain counts as leading, so two channels about equally loud are
      // both drawn strongly.
      const bool leads = column[x] >= lead[x] - 1.0;
      cairo_set_source_rgba(cr, c[0], c[1], c[2], leads ? 0.6 : 0.15);
      const double y = Y(s, column[x]);
      cairo_rectangle(cr, kL + x, y, 1, Y(s, kFloorDb) - y);
      cairo_fill(cr);
    }
    const double floorY = Y(s, kFloorDb);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgb(cr, c[0], c[1], c[2]);
    for (size_t x = 0; x < column.size(); ++x) {
      // Columns no row covers are drawn at the floor, so the curve spans the whole width.
      const double y = Y(s, std::isfinite(column[x]) ? column[x] : kFloorDb);
      if (x == 0) cairo_move_to(cr, kL, y);
      else cairo_line_to(cr, kL + x, y);
    }
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1);

    cairo_set_font_size(cr, 13);
    cairo_set_source_rgb(cr, c[0] * 0.8, c[1] * 0.8, c[2] * 0.8);
    std::string label = name(s);
    if (label.size() > 16) label = label.substr(0, 15) + "…";
    cairo_move_to(cr, 8, y0 + laneH / 2.0 + 5);
    cairo_show_text(cr, label.c_str());
    cairo_set_font_size(cr, 10);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    cairo_move_to(cr, kL + plotW + 4, Y(s, top) + 8);
    cairo_show_text(cr, topText);
    // The -20 and -40 labels need lanes of 80 pixels or more, which means up to 6 channels, since
    // 480 / 7 is 68.
    if (laneH >= 80)
      for (double db : {-20.0, -40.0}) {
        cairo_move_to(cr, kL + plotW + 4, Y(s, db) + 4);
        cairo_show_text(cr, db == -20.0 ? "-20" : "-40");
      }
    cairo_move_to(cr, kL + plotW + 4, floorY);
    cairo_show_text(cr, "off");
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  png.clear();
  const bool ok = cairo_surface_write_to_png_stream(surface, Append, &png) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  // The font caches the text filled, released: nothing else in the tool draws with them afterwards.
  cairo_debug_reset_static_data();
  FcFini();
  if (!ok) error = "cannot draw the picture";
  return ok;
}

bool PlotGainsCsv(const std::string& csvPath, const std::string& pngPath, const PlotOptions& options,
                  std::string& error) {
  GainTable table;
  if (!ReadGainsCsv(csvPath, table, error)) return false;
  std::vector<std::string> names = table.columns;
  // Names from the options replace the column titles, so the timeline can name speakers by them;
  // extra names beyond the columns are ignored.
  for (size_t k = 0; k < options.names.size() && k < names.size(); ++k) names[k] = options.names[k];
  std::vector<Talk> talks;
  if (!options.timelineCsv.empty() && !ReadTimeline(options.timelineCsv, names, talks, error)) return false;
  std::string png;
  if (!PlotGains(table, talks, options, png, error)) return false;
  Staging staging;
  // The PNG is staged and then committed; false, with error set, if either step fails.
  return StageFile(staging, pngPath, png, error) && staging.Commit(error);
}

}  // namespace host
