// Module entry and exit the Linux VST3 hosts call around their use of the factory.
#include "formats/vst3/VST3Exports.h"

extern "C" {
// Host thread that loads the module; the handle is not needed.
VARNOLT_EXPORT bool ModuleEntry(void*) { return true; }
// Host thread that unloads the module.
VARNOLT_EXPORT bool ModuleExit() { return true; }
VARNOLT_EXPORT bool InitDll() { return true; }
VARNOLT_EXPORT bool ExitDll() { return true; }
}
