#pragma once
// What the host tool needs from a plug-in format. Each format (VST3, VST2, ...) implements
// PluginModule and PluginInstance; the commands of the tool only see these two classes.
// Everything here runs on the tool's one thread unless a method says otherwise.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

// A class the module's factory offers (a VST2 library offers exactly one).
struct ClassInfo {
  std::string cid;            // class identifier bytes as hex, or the unique id for VST2
  std::string category;
  std::string name;
  std::string vendor;
  std::string version;
  std::string sdkVersion;
  std::string subCategories;
  int32_t cardinality = 0;
  uint32_t classFlags = 0;
};

struct ModuleInfo {
  std::string format;  // "VST3", "VST2"
  std::string vendor, url, email;
  int32_t flags = 0;
  std::vector<ClassInfo> classes;
  std::vector<std::pair<std::string, std::string>> extra;  // format-specific facts, printed as they are
};

struct ParamInfo {
  uint32_t id = 0;
  std::string title, shortTitle, units;
  int32_t stepCount = 0;
  double defaultNormalized = 0.0;
  int32_t flags = 0;  // the format's own flag bits
  bool canAutomate = true;
  bool readOnly = false;
};

struct BusInfo {
  std::string name;
  int channels = 0;
  uint64_t arrangement = 0;  // speaker mask (VST3); 0 when the format has none
  int busType = 0;           // 0 main, 1 aux
  uint32_t flags = 0;
};

// Something the plug-in told its host, as the tool records it.
struct HostEvent {
  enum Kind { kOutputParam, kBeginEdit, kPerformEdit, kEndEdit, kRestart, kLatency };
  Kind kind = kOutputParam;
  int64_t samplePos = 0;  // host timeline position of the block in which it arrived
  uint32_t paramId = 0;
  double value = 0.0;      // normalised parameter value, or the new latency for kLatency
  int32_t flags = 0;       // restart flags for kRestart
  int sampleOffset = 0;    // inside the block (output parameter changes)
  bool duringProcess = false;  // the plug-in called its host from inside process (the audio thread)
};

struct Transport {
  bool playing = true;
  double tempo = 120.0;
  int64_t samplePos = 0;
};

struct HostOptions {
  std::string hostName = "Varnolt Host";  // what the plug-in learns as the host application
  int hostVersion = 0;                    // VST2: the host's vendor version (decimal digits, 7.3.0 is 70300)
  bool programChunk = false;              // VST2: state as the program chunk instead of the bank
  bool offerRunLoop = true;               // VST3: the host context offers its GUI run loop
};

// The plug-in's editor inside a window of the tool (an X11 window id). The tool's one thread
// is its GUI thread: it watches the descriptors and ticks the editor every 20 ms.
class PluginEditor {
 public:
  virtual ~PluginEditor() = default;
  // The editor's size in pixels.
  virtual bool Size(int& width, int& height) = 0;
  // Descriptors the plug-in asked the run loop to watch, and their turn when readable.
  virtual std::vector<int> Descriptors() = 0;
  virtual void OnReadable(int fd) = 0;
  // The GUI thread's 20 ms turn (run loop timers, effEditIdle).
  virtual void Tick() = 0;
  // A size the plug-in asked its host for since the last call.
  virtual bool TakeResizeRequest(int& width, int& height) = 0;
};

class PluginInstance {
 public:
  virtual ~PluginInstance() = default;

  // --- Parameters (ids are the format's parameter ids)
  virtual int NumParams() = 0;
  virtual bool GetParamInfo(int index, ParamInfo& info) = 0;
  virtual double GetParamNormalized(uint32_t id) = 0;
  virtual std::string ParamToText(uint32_t id, double normalized) = 0;
  // The plug-in's own reading of a display text; false when it has none.
  virtual bool TextToParam(uint32_t id, const std::string& text, double& normalized) = 0;
  virtual double NormalizedToPlain(uint32_t id, double normalized) = 0;
  // Queued: the change reaches the plug-in with the next processed block, as from a host's automation.
  virtual void SetParam(uint32_t id, double normalized, int sampleOffset = 0) = 0;
  // Automation a host plays back into the processor only (VST3: the next block's parameter
  // queue, the controller copy untouched); VST2 as SetParam.
  virtual void AutomateParam(uint32_t id, double normalized, int sampleOffset = 0) {
    SetParam(id, normalized, sampleOffset);
  }
  // The host's GUI thread sets the parameter at once, outside processing (a generic view, a
  // script): VST3 the controller's setParamNormalized, VST2 setParameter.
  virtual void SetParamNow(uint32_t id, double normalized) = 0;

  // --- Buses: propose channel counts per bus (speaker masks derived from counts unless given).
  virtual std::vector<BusInfo> Buses(bool input) = 0;
  virtual bool ProposeArrangement(const std::vector<uint64_t>& inputs, const std::vector<uint64_t>& outputs) = 0;

  // --- Processing. Setup picks 64-bit samples when the plug-in allows and double64 is asked.
  virtual bool Setup(double sampleRate, int maxBlockSize, bool double64) = 0;
  virtual bool SetActive(bool active) = 0;
  // in/out: one pointer per channel of all buses of a direction, in bus order.
  virtual bool Process(const double* const* in, int nIn, double* const* out, int nOut, int nFrames,
                       const Transport& transport) = 0;
  virtual int Latency() = 0;
  // The host's GUI-thread tick (run loop timers, idle work); the tool calls it between blocks.
  virtual void Idle() = 0;

  // --- State
  virtual bool SaveState(std::vector<uint8_t>& bytes) = 0;
  virtual bool LoadState(const std::vector<uint8_t>& bytes) = 0;

  // --- What the plug-in sent back since the last call.
  virtual std::vector<HostEvent> TakeEvents() = 0;
  // The host name the plug-in was given.
  virtual std::string HostName() const = 0;

  // Opens the editor inside parent at the host display scale; null with error set when the
  // plug-in offers none or refuses. Closed when the object goes.
  virtual std::unique_ptr<PluginEditor> OpenEditor(unsigned long parent, double scale, std::string& error) = 0;
  // Whether the plug-in offers an editor at all (VST3: a view; VST2: the editor flag).
  virtual bool HasEditor() = 0;
};

class PluginModule {
 public:
  virtual ~PluginModule() = default;
  virtual const ModuleInfo& Info() const = 0;
  // classIndex into Info().classes; null with error set on failure.
  virtual std::unique_ptr<PluginInstance> CreateInstance(int classIndex, const HostOptions& options,
                                                         std::string& error) = 0;
};

// Opens a plug-in file by its format (".vst3" bundle, ".so" VST2 library). Null with error set on failure.
std::unique_ptr<PluginModule> OpenModule(const std::string& path, std::string& error);

// The backends, one per format (each in its own file).
std::unique_ptr<PluginModule> OpenVst3Module(const std::string& bundlePath, std::string& error);
std::unique_ptr<PluginModule> OpenVst2Module(const std::string& soPath, std::string& error);

}  // namespace host
