#pragma once
// Process-wide state of the editor's idle work, shared by every instance of this deliverable in
// a host process. Touched only by the instances' GUI-thread work.

namespace varnolt {

// The automatic update check has started once in this process (false -> true, never back).
extern bool gAutoUpdateCheckStarted;
// The last known result of an update check; drives the update icon. Nothing reports an update.
extern bool gUpdateAvailable;

}  // namespace varnolt
