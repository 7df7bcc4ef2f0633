#include "tools/host/GainPlot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace host {

namespace {

std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  std::string cell;
  while (std::getline(ss, cell, ',')) out.push_back(cell);
  return out;
}

}  // namespace

bool PlotGainsCsv(const std::string& csvPath, const std::string& pngPath, const std::string& title,
                  std::string& error) {
  std::ifstream f(csvPath);
  std::string line;
  if (!f || !std::getline(f, line)) {
    error = "cannot read " + csvPath;
    return false;
  }
  const std::vector<std::string> header = SplitCsv(line);
  const size_t nSeries = header.size() > 1 ? header.size() - 1 : 0;
  std::vector<double> times;
  std::vector<std::vector<double>> series(nSeries);
  while (std::getline(f, line)) {
    auto cells = SplitCsv(line);
    if (cells.size() != header.size()) continue;
    times.push_back(std::atof(cells[0].c_str()));
    for (size_t s = 0; s < nSeries; ++s) {
      double db = std::atof(cells[s + 1].c_str());
      series[s].push_back(db <= -144.0 ? 0.0 : std::pow(10.0, db / 20.0));
    }
  }
  const int W = 1200, H = 600, L = 70, R = 200, T = 50, B = 60;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const double tMax = times.empty() ? 1.0 : std::max(times.back(), 1e-3);
  auto X = [&](double t) { return L + (W - L - R) * t / tMax; };
  auto Y = [&](double g) { return H - B - (H - T - B) * std::clamp(g, 0.0, 1.05) / 1.05; };

  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13);
  cairo_set_line_width(cr, 1);
  for (int i = 0; i <= 10; ++i) {  // gain grid in tenths
    double g = i / 10.0;
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, L, Y(g));
    cairo_line_to(cr, W - R, Y(g));
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    char label[16];
    std::snprintf(label, sizeof label, "%.1f", g);
    cairo_move_to(cr, L - 35, Y(g) + 4);
    cairo_show_text(cr, label);
  }
  const double step = tMax > 60 ? 10 : tMax > 20 ? 5 : tMax > 5 ? 1 : 0.5;
  for (double t = 0; t <= tMax + 1e-9; t += step) {
    char label[16];
    std::snprintf(label, sizeof label, "%g", t);
    cairo_move_to(cr, X(t) - 8, H - B + 20);
    cairo_show_text(cr, label);
  }
  cairo_move_to(cr, L + (W - L - R) / 2 - 40, H - 15);
  cairo_show_text(cr, "time (s)");
  cairo_move_to(cr, 10, T - 15);
  cairo_show_text(cr, "gain (linear)");
  cairo_set_font_size(cr, 16);
  cairo_move_to(cr, L, 25);
  cairo_show_text(cr, title.c_str());
  cairo_set_font_size(cr, 13);

  static const double colours[][3] = {{0.85, 0.1, 0.1}, {0.1, 0.45, 0.85}, {0.1, 0.65, 0.2}, {0.8, 0.5, 0.0},
                                      {0.55, 0.2, 0.75}, {0.0, 0.6, 0.6}, {0.5, 0.5, 0.5}, {0.9, 0.3, 0.6}};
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
    cairo_show_text(cr, header[s + 1].c_str());
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const bool ok = cairo_surface_write_to_png(surface, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) error = "cannot write " + pngPath;
  return ok;
}

}  // namespace host
