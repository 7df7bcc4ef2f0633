#pragma once
// The maker's web site. The plug-in menu's changelog and the version check are pages of it, so
// both addresses are built from this one prefix.
#define VARNOLT_MAKER_SITE "https://keldrith.example/"
