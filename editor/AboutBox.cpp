/*
 * Builds the About box text and the version-check address, and shows each through the instance's
 * editor. AboutText reads the instance's current host, channel counts, latency, sample rate and
 * block size and writes one labelled line per value. VersionText drops a leading "v" for both the
 * About text and the version check. VersionCheckURL percent-escapes the product id and version and
 * puts them into the format's first two "%s". ShowAboutBox does nothing when no editor is open,
 * and OpenVersionCheckPage returns false then.
 */
#include "editor/AboutBox.h"

#include <cstdio>

#include "core/Varnolt.h"
#include "editor/MakerSite.h"
#include "editor/UrlText.h"
#include "platform/graphics/IGraphics.h"

namespace varnolt {

const char* const kVersionCheckURLFormat = VARNOLT_MAKER_SITE "productversioncheck?product=%s&version=%s";

namespace {

// The processor family, the drawing library and the window system of this build.
constexpr const char* kGraphicsBackEnd = "INTEL, CAIRO, X11";

// snprintf cuts the result at 127 characters plus the terminator, and the format must match the
// argument types, because nothing checks them.
std::string Format(const char* format, auto... values) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

}  // namespace

std::string VersionText(const Varnolt& plug) {
  const std::string v = plug.GetPluginVersionStr();  // "v2.1.0"
  // Removes one leading 'v', so "v2.1.0" becomes "2.1.0". An empty string, or one without the 'v',
  // is returned unchanged.
  return v.empty() || v[0] != 'v' ? v : v.substr(1);
}

std::string AboutText(const Varnolt& plug) {
  std::string host;
  HostDisplayName(plug.GetHost(), host);
  const int latency = plug.GetLatency();
  const double rate = plug.GetSampleRate();
  // Turns samples into milliseconds: 512 samples at 48000 Hz gives 10.67 ms. A rate of 0 gives 0
  // ms instead of a division by zero.
  const double latencyMs = rate > 0.0 ? latency * 1000.0 / rate : 0.0;

  std::string text;
  // Each call adds the label, then the value, then a line feed, so line("") adds an empty line.
  auto line = [&text](const std::string& label, const std::string& value = {}) { text += label + value + "\n"; };
  line("Manufacturer: ", plug.GetMfrName());
  line("Plugin name: ", plug.GetPluginName());
  line("Version: ", VersionText(plug));
  line("Build date: ", __DATE__);
  line("Build time: ", __TIME__);
  line("");
  line("Format: ", std::string(plug.GetAPIStr()) + " x64 (" + kGraphicsBackEnd + ")");
  line("Host: ", host);
  line("Channels: ", Format("%d-%d (%d-%d)", plug.NInChansConnected(), plug.NOutChansConnected(),
                            plug.MaxNChannels(true), plug.MaxNChannels(false)));
  line("Plugin delay: ", Format("%d smp (%.1lf ms)", latency, latencyMs));
  line("Sample Rate: ", Format("%.2lf Hz", rate));
  line("Block Size: ", Format("%d smp", plug.GetBlockSize()));
  line("");
  line("Trademarks:");
  line("VST/VST3: Steinberg Media Technologies GmbH");
  line("AAX: Avid Technology Inc.");
  line("AU: Apple Inc.");
  return text;
}

std::string VersionCheckURL(const std::string& productId, const std::string& version, const std::string& urlFormat) {
  // The id is cut to 255 characters before the suffix test, so "ostrelnogpu" becomes "ostrel".
  std::string id = productId.substr(0, 255);
  if (id.size() >= 5 && id.compare(id.size() - 5, 5, "nogpu") == 0) id.resize(id.size() - 5);
  const std::string values[2] = {PercentEscape(id, false), PercentEscape(version, false)};

  // Each "%s" of the format takes the next value; nothing else in the format is interpreted.
  std::string url;
  int next = 0;
  for (size_t i = 0; i < urlFormat.size(); ++i) {
    // Only the first two "%s" are replaced. With "a?p=%s&v=%s", "x" and "1.0" the result is
    // "a?p=x&v=1.0". A third "%s", or "%d", is copied as it stands.
    if (urlFormat[i] == '%' && i + 1 < urlFormat.size() && urlFormat[i + 1] == 's' && next < 2) {
      url += values[next++];
      ++i;
    } else {
      url += urlFormat[i];
    }
  }
  // The address is cut to 1024 characters.
  if (url.size() > 1024) url.resize(1024);
  return url;
}

}  // namespace varnolt

namespace varnolt {

void ShowAboutBox(Varnolt& plug) {
  if (iplug::IGraphics* ui = plug.GetUI()) ui->ShowMessageBox(AboutText(plug).c_str(), "About", iplug::kMB_OK);
}

bool OpenVersionCheckPage(Varnolt& plug, const char* productId, const char* version, const char* urlFormat) {
  iplug::IGraphics* ui = plug.GetUI();
  if (!ui) return false;
  // A null argument is passed on as an empty string.
  ui->OpenURL(VersionCheckURL(productId ? productId : "", version ? version : "", urlFormat ? urlFormat : "").c_str());
  // The browser takes the focus: no control may stay pressed.
  ui->ReleaseMouseCapture();
  return false;
}

}  // namespace varnolt
