#pragma once
// Parameter values as the editor's dialogs show and read them, independent of the C locale.
#include <string>

namespace iplug {

class IParam;

// The plain value as a number with the parameter's precision ("0.50", "-60"), never a display text.
std::string ParamValueAsNumber(const IParam& p, double plain);
// A typed text: a number (a comma counts as the decimal point, blanks around it ignored) or one
// of the parameter's display texts; the result is constrained to the parameter. False when it
// is neither.
bool ParseParamText(const IParam& p, const std::string& text, double& plain);

}  // namespace iplug
