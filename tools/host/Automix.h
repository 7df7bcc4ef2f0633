#pragma once
// The automix command: a user's own recordings (one file per speaker, or one file with a speaker
// per channel) through the plug-in as a DAW session runs it: one instance in "Send CH n" per
// speaker and one in "Ext. Mixer" that shares the gain between them.
#include <string>
#include <vector>

namespace host {

extern const char* const kAutomixHelp;
int AutomixCommand(const std::vector<std::string>& args);

}  // namespace host
