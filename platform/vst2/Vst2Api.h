#pragma once
// The VST2 interface as Debian's fst-dev declares it, plus the few numbers it leaves unnamed.
#include <aeffectx.h>

namespace iplug {

// Host request: the plug-in's inputs, outputs or initial delay changed.
constexpr int kAudioMasterIOChanged = 13;
// Host request: the plug-in wants idle calls while its editor is closed.
constexpr int kAudioMasterNeedIdle = 14;
// Plug-in request: the host's idle call outside the editor.
constexpr int kEffIdle = 53;
// Speaker type of a channel that is neither mono nor left or right.
constexpr int kSpeakerTypeUndefined = 0x7fffffff;

// Room in the host's text buffers, terminator included: the most a plug-in may write. The
// conventions name 8 bytes for parameter names and display texts, hosts give 24 and some give
// no more; labels (units) keep to 8. Longer texts are cut.
constexpr int kVst2EffectNameLen = 32;
constexpr int kVst2VendorLen = 64;
constexpr int kVst2ParamTextLen = 24;
constexpr int kVst2LabelLen = 8;
constexpr int kVst2ProgNameLen = 24;
constexpr int kVst2HostNameLen = 256;

}  // namespace iplug
