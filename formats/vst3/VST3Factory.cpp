// The factory the host reaches through GetPluginFactory: the maker and the one effect class.
#include <cstring>
#include <memory>
#include <string>

#include "core/Varnolt.h"
#include "formats/vst3/VST3Exports.h"
#include "platform/vst3/IPlugVST3Component.h"
#include "platform/vst3/PluginFactory.h"
#include "platform/vst3/Utf16.h"

using namespace Steinberg;
using iplug::vst3::CopyField;

namespace varnolt::vst3 {

namespace {

iplug::vst3::CPluginFactory* gFactory = nullptr;  // the module's one factory while the host holds it

constexpr const char* kFactoryUrl = "https://keldrith.example";
constexpr const char* kFactoryEmail = "support@keldrith.example";

// The plug-in's identity, from its configuration record.
const iplug::Config& Identity() {
  static const iplug::Config config = PluginConfig(kFormat);
  return config;
}

PFactoryInfo MakeFactoryInfo() {
  PFactoryInfo info;
  CopyField(info.vendor, PFactoryInfo::kNameSize, Identity().mfrName);
  CopyField(info.url, PFactoryInfo::kURLSize, kFactoryUrl);
  CopyField(info.email, PFactoryInfo::kEmailSize, kFactoryEmail);
  info.flags = PFactoryInfo::kUnicode;
  return info;
}

// Host thread that asks the factory. The host gets the processor interface; the factory
// asks it for the one requested.
FUnknown* createInstance(void* context) {
  try {
    std::unique_ptr<iplug::IPlugFormatBase> plug(MakePlug(iplug::InstanceInfo{}));
    if (!plug) return nullptr;
    auto* effect = new iplug::vst3::IPlugVST3Component(std::move(plug));
    effect->SetFactoryContext(static_cast<FUnknown*>(context));
    return static_cast<Vst::IAudioProcessor*>(effect);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

// The processor class id of the framework (two words) with the maker and product codes,
// in the COM-compatible byte order hosts store.
void BuildClassId(TUID cid) {
  const uint32_t w1 = 0xF2AEE70D, w2 = 0x00DE4F4E;
  const uint8_t bytes[16] = {
      uint8_t(w1), uint8_t(w1 >> 8), uint8_t(w1 >> 16), uint8_t(w1 >> 24),
      uint8_t(w2 >> 16), uint8_t(w2 >> 24), uint8_t(w2), uint8_t(w2 >> 8),
      uint8_t(Identity().mfrID >> 24), uint8_t(Identity().mfrID >> 16), uint8_t(Identity().mfrID >> 8),
      uint8_t(Identity().mfrID), uint8_t(Identity().uniqueID >> 24), uint8_t(Identity().uniqueID >> 16),
      uint8_t(Identity().uniqueID >> 8), uint8_t(Identity().uniqueID)};
  std::memcpy(cid, bytes, 16);
}

void InitClassInfo(PClassInfo2& info, const TUID cid) {
  std::memset(static_cast<void*>(&info), 0, sizeof info);
  std::memcpy(info.cid, cid, sizeof(TUID));
  info.cardinality = PClassInfo::kManyInstances;
  CopyField(info.category, PClassInfo::kCategorySize, "Audio Module Class");
  CopyField(info.name, PClassInfo::kNameSize, Identity().pluginName);
  info.classFlags = 2;  // simple mode supported; not distributable
  CopyField(info.subCategories, PClassInfo2::kSubCategoriesSize, "Fx|Tools");
  CopyField(info.vendor, PClassInfo2::kVendorSize, "");
  const int v = Identity().vendorVersion;  // 0xMMMMmmpp
  const std::string version =
      std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
  CopyField(info.version, PClassInfo2::kVersionSize, version.c_str());
  CopyField(info.sdkVersion, PClassInfo2::kVersionSize, "VST 3.6.13");
}

}  // namespace varnolt::vst3

// Host thread that loads the module. A live factory is shared with one more reference.
extern "C" VARNOLT_EXPORT IPluginFactory* PLUGIN_API GetPluginFactory() {
  using namespace varnolt::vst3;
  if (gFactory) {
    gFactory->addRef();
    return gFactory;
  }
  static const PFactoryInfo factoryInfo = MakeFactoryInfo();
  auto* factory = new (std::nothrow) iplug::vst3::CPluginFactory(factoryInfo, &gFactory);
  if (!factory) return nullptr;
  gFactory = factory;
  static const PClassInfo2 classInfo = [] {
    TUID cid;
    BuildClassId(cid);
    PClassInfo2 info;
    InitClassInfo(info, cid);
    return info;
  }();
  factory->registerClass(classInfo, createInstance);
  return factory;
}
