#pragma once
#include <string>

namespace varnolt {

class Varnolt;

// Path and query of the version-check page on the maker's site; product and version fill the two %s.
extern const char* const kVersionCheckURLFormat;

// The version as the About box and the version check show it ("2.1.0").
std::string VersionText(const Varnolt& plug);

// The About text with the instance's values at this moment; every line ends in a line feed.
std::string AboutText(const Varnolt& plug);

// GUI thread, editor open: shows the About text in the editor's message box; returns when it is closed.
void ShowAboutBox(Varnolt& plug);

// Pure: the version-check address. A product id ending in "nogpu" counts without it; both values are
// percent-escaped so that neither can change the address beyond its two query values.
std::string VersionCheckURL(const std::string& productId, const std::string& version, const std::string& urlFormat);

// GUI thread, editor open: opens the version-check page in the user's browser and releases the
// editor's mouse capture. Whether the page opened is not known here, so the result is always false.
bool OpenVersionCheckPage(Varnolt& plug, const char* productId, const char* version, const char* urlFormat);

}  // namespace varnolt
