#pragma once
// Our own stand-in for the part of the AAX interface this plug-in uses: no AAX SDK or
// host exists on this platform. Names follow the AAX conventions; the values of the
// constants that the plug-in does not fix itself are this stand-in's own.
#include <cstdint>

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;
using AAX_CProcPtrID = int32_t;
using AAX_EStemFormat = int32_t;

constexpr AAX_Result AAX_SUCCESS = 0;
constexpr AAX_Result AAX_ERROR_INVALID_PARAMETER_ID = -20001;
constexpr AAX_Result AAX_ERROR_NULL_OBJECT = -20004;
constexpr AAX_Result AAX_ERROR_INVALID_CHUNK_ID = -20007;
constexpr AAX_Result AAX_ERROR_INVALID_CHUNK_DATA = -20008;
constexpr AAX_Result AAX_ERROR_INCORRECT_CHUNK_SIZE = -20009;
constexpr AAX_Result AAX_ERROR_INVALID_ARGUMENT = -20010;
constexpr AAX_Result AAX_ERROR_NO_VIEW = -20011;
// Answers of ACFCanUnloadNow.
constexpr AAX_Result ACF_OK = 0;
constexpr AAX_Result ACF_FALSE = 1;

// Effect category of a plug-in that fits no narrower one.
constexpr uint32_t AAX_ePlugInCategory_Effect = 0x00002000;

// Procedures an effect registers: the creators of its two objects.
constexpr AAX_CProcPtrID AAX_eProcPtrID_Create_EffectParameters = 0;
constexpr AAX_CProcPtrID AAX_eProcPtrID_Create_EffectGUI = 1;

// A stem format carries its channel count in the low 16 bits.
constexpr AAX_EStemFormat AAX_eStemFormat_None = 0;
constexpr AAX_EStemFormat AAX_eStemFormat_Mono = (0 << 16) | 1;
constexpr AAX_EStemFormat AAX_eStemFormat_Stereo = (1 << 16) | 2;
constexpr int AAX_STEM_FORMAT_CHANNEL_COUNT(AAX_EStemFormat format) { return format & 0xFFFF; }

enum AAX_EMIDINodeType : int32_t { AAX_eMIDINodeType_LocalInput = 0, AAX_eMIDINodeType_LocalOutput = 1 };

// Properties of an algorithm component.
enum AAX_EProperty : int32_t {
  AAX_eProperty_ManufacturerID = 1,
  AAX_eProperty_ProductID = 2,
  AAX_eProperty_PlugInID_Native = 3,
  AAX_eProperty_PlugInID_AudioSuite = 4,
  AAX_eProperty_CanBypass = 5,
  AAX_eProperty_UsesTransport = 6,
};

// --- What the host offers while the library describes the plug-in. Objects the host
// hands out stay the host's.

// Registration thread (the host's loader), before any instance exists: the descriptors,
// the collection and the host services may allocate; the plug-in waits on nothing.
class AAX_IComponentDescriptor {
 public:
  virtual ~AAX_IComponentDescriptor() = default;
  virtual AAX_Result AddAudioIn(AAX_EStemFormat format) = 0;
  virtual AAX_Result AddAudioOut(AAX_EStemFormat format) = 0;
  virtual AAX_Result AddAuxOutputStem(AAX_EStemFormat format) = 0;
  virtual AAX_Result AddMIDINode(AAX_EMIDINodeType type, const char* name, uint32_t channelMask) = 0;
  virtual AAX_Result AddProperty(AAX_EProperty property, int32_t value) = 0;
};

class AAX_IEffectDescriptor {
 public:
  virtual ~AAX_IEffectDescriptor() = default;
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(uint32_t category) = 0;
  virtual AAX_Result AddProcPtr(void* procPtr, AAX_CProcPtrID procID) = 0;
};

class AAX_ICollection {
 public:
  virtual ~AAX_ICollection() = default;
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
};

class AAX_IAssertionService {
 public:
  virtual ~AAX_IAssertionService() = default;
  virtual void HandleAssertFailure(const char* condition, const char* file, int line) = 0;
};

// The host at registration: it makes the collection the description goes into.
class AAX_IHostServices {
 public:
  virtual ~AAX_IHostServices() = default;
  virtual AAX_ICollection* NewCollection() = 0;
  virtual AAX_IAssertionService* GetAssertionService() = 0;  // null when the host has none
};

// --- The algorithm component one channel configuration adds (the setup record).
struct AAX_SIPlugSetupInfo {
  AAX_EStemFormat mInputStemFormat = AAX_eStemFormat_None;
  AAX_EStemFormat mOutputStemFormat = AAX_eStemFormat_None;
  int32_t mNumAuxOutputStems = 0;
  AAX_CTypeID mManufacturerID = 0;
  AAX_CTypeID mProductID = 0;
  AAX_CTypeID mPluginID = 0;       // native plug-in type
  AAX_CTypeID mAudioSuiteID = 0;   // AudioSuite type
  bool mCanBypass = true;
  bool mNeedsInputMIDI = false;
  const char* mInputMIDINodeName = "";
  uint32_t mInputMIDIChannelMask = 0;
  bool mNeedsOutputMIDI = false;
  const char* mOutputMIDINodeName = "";
  uint32_t mOutputMIDIChannelMask = 0;
  bool mNeedsTransport = false;
};

// --- One instance, as the host drives it.

// A chunk as the host passes it: fSize bytes at fData (on a get request, the room there is).
struct AAX_SPlugInChunk {
  AAX_CTypeID fChunkID = 0;
  int32_t fSize = 0;
  uint8_t* fData = nullptr;
};

// The host's side of one instance.
// The host's side of one instance. GetSampleRate: host thread (Initialize). The Post* requests
// and SetSignalLatency: any thread the plug-in changes a parameter or its latency on, the
// audio thread included; the host queues them without blocking the caller.
class AAX_IController {
 public:
  virtual ~AAX_IController() = default;
  virtual AAX_Result GetSampleRate(double* rate) const = 0;
  virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
  // Parameter index and normalised value: a change the plug-in makes, a gesture around
  // changes, and the current value after a restore.
  virtual AAX_Result PostSetValueRequest(int32_t paramIdx, double normalizedValue) = 0;
  virtual AAX_Result PostTouchRequest(int32_t paramIdx) = 0;
  virtual AAX_Result PostReleaseRequest(int32_t paramIdx) = 0;
  virtual AAX_Result PostCurrentValue(int32_t paramIdx, double normalizedValue) = 0;
};

// A reference-counted object of the plug-in; the last Release deletes it.
class AAX_IACFUnknown {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~AAX_IACFUnknown() = default;
};

// The instance as the host holds it. AddRef and Release: any host thread. Initialize,
// Uninitialize and the chunk calls: the host's main thread (they may allocate). Parameter
// calls: any host thread, the automation thread included (they must not wait).
class AAX_IEffectParameters : public AAX_IACFUnknown {
 public:
  virtual AAX_Result Initialize(AAX_IController* controller) = 0;
  virtual AAX_Result Uninitialize() = 0;
  virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
  virtual AAX_Result GetParameterNormalizedValue(int32_t paramIdx, double* value) const = 0;
  virtual AAX_Result SetParameterNormalizedValue(int32_t paramIdx, double value) = 0;
  virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const = 0;
  virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const = 0;
  virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) = 0;
};

// The editor object of one instance. The host initialises it with the instance's parameters
// object, hands it a native parent window (an X11 Window id here; null takes it away), asks
// its size in pixels and wakes it on its GUI timer.
class AAX_IEffectGUI : public AAX_IACFUnknown {
 public:
  virtual AAX_Result Initialize(AAX_IEffectParameters* effect) = 0;
  virtual AAX_Result Uninitialize() = 0;
  virtual AAX_Result SetViewContainer(void* nativeParent) = 0;
  virtual AAX_Result GetViewSize(int32_t* width, int32_t* height) const = 0;
  virtual AAX_Result TimerWakeup() = 0;
};

// Signatures of the registered procedures.
using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IACFUnknown* (*)();

// Reports a failed condition to the host's assertion service, when it has one.
void AAX_HandleAssertFailure(const char* condition, const char* file, int line);
#define AAX_ASSERT(condition) \
  do { \
    if (!(condition)) AAX_HandleAssertFailure(#condition, __FILE__, __LINE__); \
  } while (0)
