#pragma once
// The plug-in factory a VST3 module hands its host: maker information and a list of classes,
// each with its create function. Reference-counted; host threads.
#include <atomic>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"

namespace iplug::vst3 {

class CPluginFactory : public Steinberg::IPluginFactory3 {
 public:
  // context: the factory's host context (an FUnknown*), or null.
  using CreateFunc = Steinberg::FUnknown* (*)(void* context);

  // clearOnDestroy: the module's pointer to this factory, cleared when the last reference goes.
  CPluginFactory(const Steinberg::PFactoryInfo& info, CPluginFactory** clearOnDestroy);
  virtual ~CPluginFactory();
  CPluginFactory(const CPluginFactory&) = delete;
  CPluginFactory& operator=(const CPluginFactory&) = delete;

  // Copies the class information, derives its UTF-16 form and keeps the create function.
  bool registerClass(const Steinberg::PClassInfo2& info, CreateFunc create);

  // Any host thread; reference counts are atomic, nothing allocates or waits.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;
  Steinberg::uint32 RefCount() const { return mRefCount; }

  // Host thread that scans or loads the module: the queries copy into the host's records;
  // createInstance allocates a new instance (null on failure, nothing thrown).
  Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
  Steinberg::int32 PLUGIN_API countClasses() override;
  Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                               void** obj) override;
  Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
  Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
  // The host's context (its run loop, among others), kept with a reference and handed to
  // every instance created afterwards.
  Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

 private:
  struct ClassEntry {
    Steinberg::PClassInfo2 info8;
    Steinberg::PClassInfoW info16;
    CreateFunc create;
  };

  std::atomic<Steinberg::uint32> mRefCount{1};
  Steinberg::PFactoryInfo mFactoryInfo;
  std::vector<ClassEntry> mClasses;
  CPluginFactory** mClearOnDestroy;
  Steinberg::FUnknown* mHostContext = nullptr;
};

}  // namespace iplug::vst3
