#pragma once
// What the editor's graphics and controls need from the plug-in: its parameters, and a way to
// send values and commands. The plug-in base implements it; tests use a recording fake.
// All operations are called on the GUI thread.
namespace iplug {

class IParam;
class IGraphics;

class IEditorDelegate {
 public:
  virtual ~IEditorDelegate() = default;
  // The parameter, or null for an index outside the table.
  virtual IParam* GetParamForUI(int paramIdx) = 0;
  // A control took hold of a parameter (mouse down) / let it go (mouse up): host write gesture.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) = 0;
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) = 0;
  // A control changed its parameter: normalised value in 0 .. 1. The plug-in stores it, tells
  // the host and runs its change handling with source "UI".
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue) = 0;
  // A control sends a command id (never a host parameter): the plug-in's change handling with
  // source "UI" and sample offset -1. An id of -1 means none.
  virtual void SendCommandFromUI(int commandId) = 0;
  // First in every tick of the editor ui: what other threads changed since reaches its controls.
  virtual void ServeHandedOverValues(IGraphics& /*ui*/) {}
};

}  // namespace iplug
