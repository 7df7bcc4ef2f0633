#pragma once
// The editor's own dialogs are overlays: drawn above every control, given input before the
// controls while they are shown. GUI thread only.
#include "platform/graphics/IGraphicsStructs.h"

namespace iplug {

class IGraphics;

class IOverlay {
 public:
  explicit IOverlay(IGraphics& g) : mGraphics(g) {}
  virtual ~IOverlay() = default;
  IOverlay(const IOverlay&) = delete;
  IOverlay& operator=(const IOverlay&) = delete;

  virtual bool IsShown() const = 0;
  // A modal overlay takes every pointer event and key while shown.
  virtual bool IsModal() const { return true; }
  // The area it covers (unscaled); repainted when it changes.
  virtual IRECT GetRECT() const = 0;
  virtual void Draw(IGraphics& g) = 0;
  virtual void OnTick() {}
  // Input while shown; true when used.
  virtual bool OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) { return IsModal(); }
  virtual bool OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) { return IsModal(); }
  virtual bool OnMouseDrag(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) { return IsModal(); }
  virtual bool OnMouseDblClick(float x, float y, const IMouseMod& mod) { return OnMouseDown(x, y, mod); }
  virtual bool OnMouseWheel(float /*x*/, float /*y*/, const IMouseMod& /*mod*/, float /*d*/) { return IsModal(); }
  virtual bool OnMouseOver(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) { return IsModal(); }
  virtual bool OnKeyDown(const IKeyPress& /*key*/) { return IsModal(); }

 protected:
  // Repaint the area the overlay covers now (call before and after it changes).
  void Invalidate();
  IGraphics& mGraphics;
};

}  // namespace iplug
