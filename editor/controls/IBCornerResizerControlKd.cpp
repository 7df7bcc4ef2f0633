/*
 * Drives the editor's corner resize handle. A press sets the graphics' resizer mode from the
 * policy and starts a drag resize. A double-click, and each rescale, sends one entry of the
 * command pair for the mode now in force. Every resize moves the handle back to the window's
 * bottom-right corner. The policy fixed at construction and the graphics' current resizer mode
 * together decide which command pair a send reads.
 */
#include "editor/controls/IBCornerResizerControlKd.h"

#include "platform/graphics/IGraphics.h"

namespace varnolt {

using iplug::EUIResizerMode;

IBCornerResizerControlKd::IBCornerResizerControlKd(const iplug::IRECT& graphicsBounds, float size,
                                                   const iplug::IBitmap& bitmap, std::array<int, 2> sizeModeCmds,
                                                   std::array<int, 2> scaleModeCmds, int resizePolicy,
                                                   std::array<float, 2> drawOffset)
    : ICornerResizerControl(graphicsBounds, size),
      IBitmapBase(bitmap),
      mSizeModeCmds(sizeModeCmds),
      mScaleModeCmds(scaleModeCmds),
      mResizePolicy(resizePolicy),
      mDrawOffset(drawOffset) {
  AttachIControl(this);
}

void IBCornerResizerControlKd::ApplyPolicy(const iplug::IMouseMod& mod) {
  iplug::IGraphics* ui = GetUI();
  if (!ui) return;
  switch (mResizePolicy) {
    // Under kSizeUnlessCtrl, holding Ctrl at the press switches the drag to scaling.
    case kSizeUnlessCtrl: ui->SetResizerMode(mod.C ? EUIResizerMode::Scale : EUIResizerMode::Size); break;
    case kAlwaysSize: ui->SetResizerMode(EUIResizerMode::Size); break;
    case kAlwaysScale: ui->SetResizerMode(EUIResizerMode::Scale); break;
    default: break;
  }
}

void IBCornerResizerControlKd::SendModeCommand(int which) {
  iplug::IGraphics* ui = GetUI();
  if (mResizePolicy < 0 || !ui || !GetDelegate()) return;
  // OnMouseDblClick calls this after ApplyPolicy, so a Ctrl double-click under kSizeUnlessCtrl
  // sends entry 1 of the scale pair.
  const auto& cmds = ui->GetResizerMode() == EUIResizerMode::Scale ? mScaleModeCmds : mSizeModeCmds;
  GetDelegate()->SendCommandFromUI(cmds[which]);
}

void IBCornerResizerControlKd::OnMouseDown(float, float, const iplug::IMouseMod& mod) {
  ApplyPolicy(mod);
  if (iplug::IGraphics* ui = GetUI()) ui->StartDragResize();
  SetDirty(false);
}

void IBCornerResizerControlKd::OnMouseDblClick(float, float, const iplug::IMouseMod& mod) {
  ApplyPolicy(mod);
  SendModeCommand(1);
}

void IBCornerResizerControlKd::OnRescale() { SendModeCommand(0); }

void IBCornerResizerControlKd::OnResize() {
  iplug::IGraphics* ui = GetUI();
  if (!ui) return;
  const float b = static_cast<float>(mBitmap.W());
  // A square as wide as the bitmap: a 16-pixel frame gives 16 x 16 in the bottom-right corner.
  SetTargetAndDrawRECTs(ui->GetBounds().GetFromBRHC(b, b));
}

void IBCornerResizerControlKd::Draw(iplug::IGraphics& g) {
  // Frame 2 while hovered or during any resize, frame 1 otherwise.
  const bool active = GetMouseIsOver() || g.GetResizingInProcess();
  g.DrawBitmap(mBitmap, mRECT.GetTranslated(mDrawOffset[0], mDrawOffset[1]), active ? 2 : 1, &mBlend);
}

}  // namespace varnolt
