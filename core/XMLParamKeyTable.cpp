// The preset format's key table of this plug-in and the former names its files may carry.
#include "core/XMLParamKeyTable.h"

#include "core/ParamIds.h"

namespace varnolt {

// Each record holds the identifier written as text (#name) and its id. Integer keys are formatted
// with "%d", and double keys with "%.1lf", which gives one decimal.
#define KEY_INT(name) {#name, name, 2, "%d"}
#define KEY_DBL(name) {#name, name, 4, "%.1lf"}
// Produces eight records for channel n by pasting n onto each per-channel name, so n = 3 gives
// kModMode3 through kWeight3.
#define KEY_CHANNEL(n)                                                                                 \
  KEY_INT(kModMode##n), KEY_INT(kMono##n), KEY_INT(kMute##n), KEY_INT(kSolo##n), KEY_DBL(kPreGain_db##n), \
      KEY_DBL(kPan_pct##n), KEY_INT(kBypass##n), KEY_DBL(kWeight##n)

// Ten global records plus 32 channels of eight records gives 266. After them comes a terminator
// with a null name and id -1.
const XMLParamKey gXMLParamKeys[] = {
    KEY_INT(kPreFilterActive), KEY_INT(kPreDelay_mode), KEY_DBL(kNoiseGate_db), KEY_INT(kMixMode),
    KEY_DBL(kModeratorAtt_db), KEY_DBL(kAttack_pct), KEY_DBL(kHold_pct), KEY_DBL(kRelease_pct),
    KEY_DBL(kBalanceStrength), KEY_DBL(kMainVolume_db),
    KEY_CHANNEL(0), KEY_CHANNEL(1), KEY_CHANNEL(2), KEY_CHANNEL(3), KEY_CHANNEL(4), KEY_CHANNEL(5),
    KEY_CHANNEL(6), KEY_CHANNEL(7), KEY_CHANNEL(8), KEY_CHANNEL(9), KEY_CHANNEL(10), KEY_CHANNEL(11),
    KEY_CHANNEL(12), KEY_CHANNEL(13), KEY_CHANNEL(14), KEY_CHANNEL(15), KEY_CHANNEL(16), KEY_CHANNEL(17),
    KEY_CHANNEL(18), KEY_CHANNEL(19), KEY_CHANNEL(20), KEY_CHANNEL(21), KEY_CHANNEL(22), KEY_CHANNEL(23),
    KEY_CHANNEL(24), KEY_CHANNEL(25), KEY_CHANNEL(26), KEY_CHANNEL(27), KEY_CHANNEL(28), KEY_CHANNEL(29),
    KEY_CHANNEL(30), KEY_CHANNEL(31),
    {nullptr, -1, 0, nullptr},
};

#undef KEY_CHANNEL
#undef KEY_DBL
#undef KEY_INT

// Adding or removing a key without changing kNumXMLParamKeys stops the build. The +1 counts the
// terminator.
static_assert(sizeof(gXMLParamKeys) / sizeof(gXMLParamKeys[0]) == kNumXMLParamKeys + 1);

// Readers stop at the nullptr, after one former name.
const char* const gPluginNameAliases[] = {"Ostrel", nullptr};

}  // namespace varnolt
