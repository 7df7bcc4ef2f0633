#include "tools/host/GainPlot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace host {

namespace {

constexpr double kFloorDb = -60.0;  // gains below are drawn on the floor line, marked "off"

struct Talk {
  int channel = 0;  // from 0
  double start = 0, end = 0;
};

bool ReadTimeline(const std::string& path, std::vector<Talk>& talks, std::string& error) {
  std::ifstream f(path);
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  while (std::getline(f, line)) {
    const auto cells = SplitList(line);
    if (cells.size() < 3 || cells[0].empty() || !std::isdigit(static_cast<unsigned char>(cells[0][0])))
      continue;  // header or comment
    Talk t;
    t.channel = std::atoi(cells[0].c_str()) - 1;
    t.start = std::atof(cells[1].c_str());
    t.end = std::atof(cells[2].c_str());
    if (t.channel >= 0 && t.end > t.start) talks.push_back(t);
  }
  return true;
}

}  // namespace

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string cell;
  while (std::getline(ss, cell, ',')) out.push_back(cell);
  return out;
}

bool PlotGainsCsv(const std::string& csvPath, const std::string& pngPath, const PlotOptions& options,
                  std::string& error) {
  std::ifstream f(csvPath);
  std::string line;
  if (!f || !std::getline(f, line)) {
    error = "cannot read " + csvPath;
    return false;
  }
  const std::vector<std::string> header = SplitList(line);
  const size_t nSeries = header.size() > 1 ? header.size() - 1 : 0;
  std::vector<double> times;
  std::vector<std::vector<double>> series(nSeries);
  double top = 0.0;
  while (std::getline(f, line)) {
    auto cells = SplitList(line);
    if (cells.size() != header.size()) continue;
    times.push_back(std::atof(cells[0].c_str()));
    for (size_t s = 0; s < nSeries; ++s) {
      const double db = std::atof(cells[s + 1].c_str());
      series[s].push_back(db);
      top = std::max(top, db);
    }
  }
  std::vector<Talk> talks;
  if (!options.timelineCsv.empty() && !ReadTimeline(options.timelineCsv, talks, error)) return false;
  int lanes = 0;
  for (const Talk& t : talks) lanes = std::max(lanes, t.channel + 1);

  top = std::ceil(top / 6.0) * 6.0;
  const int laneH = 16;
  const int W = 1200, L = 70, R = 220, T = 50, plotH = 480;
  const int timelineTop = T + plotH + 45;
  const int H = timelineTop + (lanes ? lanes * laneH + 25 : 0) + 10;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const double tMax = times.empty() ? 1.0 : std::max(times.back(), 1e-3);
  auto X = [&](double t) { return L + (W - L - R) * t / tMax; };
  auto Y = [&](double db) { return T + plotH * (top - std::clamp(db, kFloorDb, top)) / (top - kFloorDb); };

  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13);
  cairo_set_line_width(cr, 1);
  for (double db = top; db >= kFloorDb - 1e-9; db -= 6.0) {
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, L, Y(db));
    cairo_line_to(cr, W - R, Y(db));
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    char label[16];
    std::snprintf(label, sizeof label, db <= kFloorDb ? "off" : db > 0 ? "%+.0f" : "%.0f", db);
    cairo_move_to(cr, L - 40, Y(db) + 4);
    cairo_show_text(cr, label);
  }
  const double step = tMax > 120 ? 30 : tMax > 60 ? 10 : tMax > 20 ? 5 : tMax > 5 ? 1 : 0.5;
  for (double t = 0; t <= tMax + 1e-9; t += step) {
    char label[16];
    std::snprintf(label, sizeof label, "%g", t);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_move_to(cr, X(t) - 8, T + plotH + 18);
    cairo_show_text(cr, label);
  }
  cairo_move_to(cr, L + (W - L - R) / 2 - 20, T + plotH + 36);
  cairo_show_text(cr, "time (s)");
  cairo_move_to(cr, 10, T - 12);
  cairo_show_text(cr, "gain (dB)");
  cairo_set_font_size(cr, 16);
  cairo_move_to(cr, L, 25);
  cairo_show_text(cr, options.title.c_str());
  cairo_set_font_size(cr, 13);

  static const double colours[][3] = {{0.85, 0.1, 0.1}, {0.1, 0.45, 0.85}, {0.1, 0.65, 0.2}, {0.8, 0.5, 0.0},
                                      {0.55, 0.2, 0.75}, {0.0, 0.6, 0.6}, {0.5, 0.5, 0.5}, {0.9, 0.3, 0.6}};
  auto name = [&](size_t s) {
    return s < options.names.size() && !options.names[s].empty() ? options.names[s] : header[s + 1];
  };
  cairo_set_line_width(cr, 2);
  for (size_t s = 0; s < nSeries; ++s) {
    const double* c = colours[s % 8];
    cairo_set_source_rgb(cr, c[0], c[1], c[2]);
    for (size_t i = 0; i < times.size(); ++i) {
      if (i == 0)
        cairo_move_to(cr, X(times[i]), Y(series[s][i]));
      else
        cairo_line_to(cr, X(times[i]), Y(series[s][i]));
    }
    cairo_stroke(cr);
    cairo_rectangle(cr, W - R + 15, T + 22 * s, 18, 4);
    cairo_fill(cr);
    cairo_move_to(cr, W - R + 40, T + 22 * s + 6);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_show_text(cr, name(s).c_str());
  }

  if (lanes) {  // who talks when, one lane per channel in its line's colour
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, 10, timelineTop - 6);
    cairo_show_text(cr, "who talks when");
    for (int lane = 0; lane < lanes; ++lane) {
      const double y = timelineTop + lane * laneH;
      cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
      cairo_rectangle(cr, L, y, W - L - R, laneH - 3);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
      cairo_move_to(cr, W - R + 15, y + laneH - 5);
      cairo_show_text(cr, (static_cast<size_t>(lane) < nSeries ? name(lane) : "channel " + std::to_string(lane + 1)).c_str());
    }
    for (const Talk& t : talks) {
      const double* c = colours[t.channel % 8];
      cairo_set_source_rgb(cr, c[0], c[1], c[2]);
      const double x0 = X(std::min(t.start, tMax)), x1 = X(std::min(t.end, tMax));
      cairo_rectangle(cr, x0, timelineTop + t.channel * laneH, std::max(1.0, x1 - x0), laneH - 3);
      cairo_fill(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const bool ok = cairo_surface_write_to_png(surface, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) error = "cannot write " + pngPath;
  return ok;
}

}  // namespace host
