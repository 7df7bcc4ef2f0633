/*
 * Connects the host's GUI object to an IPlugAAX instance. Initialize takes a reference on the
 * instance and builds an EditorWindow for its plug-in. SetViewContainer opens that window in the
 * host's native parent, or closes it. TimerWakeup drives the plug-in's idle work and the editor's
 * ticks. Uninitialize, which the destructor also runs, resets the editor before it releases the
 * instance, so the editor is gone before the plug-in it draws can be freed.
 */
#include "platform/aax/AAX_CEffectGUI_IPLUG.h"

#include <new>

#include "platform/aax/IPlugAAX.h"

AAX_IACFUnknown* AAX_CEffectGUI_IPLUG::Create() {
  // With nothrow new a failed allocation gives null, and the cast keeps it null, so the host gets
  // null rather than an exception.
  return static_cast<AAX_IEffectGUI*>(new (std::nothrow) AAX_CEffectGUI_IPLUG);
}

AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG() { Uninitialize(); }

AAX_Result AAX_CEffectGUI_IPLUG::Initialize(AAX_IEffectParameters* effect) {
  if (!effect) return AAX_ERROR_NULL_OBJECT;
  auto* plug = dynamic_cast<iplug::IPlugAAX*>(effect);
  if (!plug) return AAX_ERROR_INVALID_ARGUMENT;
  // A second Initialize first drops the earlier editor and the earlier reference, so neither is
  // held twice.
  Uninitialize();
  try {
    mEditor = std::make_unique<iplug::EditorWindow>(plug->Plug());
  } catch (...) {
    return AAX_ERROR_NULL_OBJECT;
  }
  plug->AddRef();  // the instance outlives its editor
  mPlug = plug;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::Uninitialize() {
  if (mEditor) mEditor->Close();
  mEditor.reset();
  if (mPlug) mPlug->Release();
  mPlug = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::SetViewContainer(void* nativeParent) {
  if (!mEditor) return AAX_ERROR_NULL_OBJECT;
  if (!nativeParent) {
    mEditor->Close();
    return AAX_SUCCESS;
  }
  // A plug-in that does not offer an editor reports no view instead of opening an empty window.
  if (!iplug::EditorWindow::Offered(mPlug->Plug())) return AAX_ERROR_NO_VIEW;
  try {
    // The native parent pointer is handed to the editor as an integer handle; an Open that fails
    // or throws leaves the editor closed.
    return mEditor->Open(reinterpret_cast<unsigned long>(nativeParent)) ? AAX_SUCCESS : AAX_ERROR_NO_VIEW;
  } catch (...) {
    mEditor->Close();
    return AAX_ERROR_NO_VIEW;
  }
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(int32_t* width, int32_t* height) const {
  if (!width || !height) return AAX_ERROR_NULL_OBJECT;
  if (!mEditor) return AAX_ERROR_NO_VIEW;
  int w = 0, h = 0;
  mEditor->GetSize(w, h);
  *width = w;
  *height = h;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::TimerWakeup() {
  if (!mPlug) return AAX_ERROR_NULL_OBJECT;
  mPlug->Plug().OnIdle();
  if (mEditor) mEditor->Tick();
  return AAX_SUCCESS;
}
