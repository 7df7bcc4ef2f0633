#pragma once
// The plug-in as the editor tests hold it: SetUI opened up so a test can give it an editor.
#include "core/Varnolt.h"

namespace varnolt::test {

class EditorTestPlug : public Varnolt {
 public:
  EditorTestPlug() : Varnolt(kFormat) {}
  using Varnolt::SetUI;
};

}  // namespace varnolt::test
