/*
 * Keeps the module's factory information and a vector of class entries, each holding the class
 * information in its 8-bit form, a UTF-16 copy made once at registration, and a create function.
 * The info queries copy out of these entries. createInstance finds the entry by class ID, calls
 * its create function with the stored host context and gives the host the interface it asked for.
 * The reference count starts at 1; the destructor releases the host context and clears the
 * module's pointer when it still names this factory.
 */
#include "platform/vst3/PluginFactory.h"

#include <cstring>
#include <new>

#include "platform/vst3/Utf16.h"

namespace iplug::vst3 {

using namespace Steinberg;

CPluginFactory::CPluginFactory(const PFactoryInfo& info, CPluginFactory** clearOnDestroy)
    : mFactoryInfo(info), mClearOnDestroy(clearOnDestroy) {}

CPluginFactory::~CPluginFactory() {
  if (mHostContext) mHostContext->release();
  // The pointer is cleared only if it still names this factory, so a newer factory stored there is
  // not erased.
  if (mClearOnDestroy && *mClearOnDestroy == this) *mClearOnDestroy = nullptr;
}

bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunc create) {
  ClassEntry e;
  e.info8 = info;
  // Zeroing first leaves every field not set below, and each string's tail, at zero.
  std::memset(static_cast<void*>(&e.info16), 0, sizeof e.info16);
  std::memcpy(e.info16.cid, info.cid, sizeof(TUID));
  e.info16.cardinality = info.cardinality;
  std::memcpy(e.info16.category, info.category, sizeof e.info16.category);
  WidenInto(e.info16.name, PClassInfo::kNameSize, info.name);
  e.info16.classFlags = info.classFlags;
  std::memcpy(e.info16.subCategories, info.subCategories, sizeof e.info16.subCategories);
  WidenInto(e.info16.vendor, PClassInfo2::kVendorSize, info.vendor);
  WidenInto(e.info16.version, PClassInfo2::kVersionSize, info.version);
  WidenInto(e.info16.sdkVersion, PClassInfo2::kVersionSize, info.sdkVersion);
  e.create = create;
  try {
    // Capacity grows ten entries at a time; an allocation failure in reserve or push_back becomes
    // a false return instead of an exception.
    if (mClasses.size() == mClasses.capacity()) mClasses.reserve(mClasses.size() + 10);
    mClasses.push_back(e);
  } catch (...) {
    return false;
  }
  return true;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
      FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid)) {
    *obj = static_cast<IPluginFactory3*>(this);
    addRef();
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef() { return ++mRefCount; }

uint32 PLUGIN_API CPluginFactory::release() {
  uint32 n = --mRefCount;
  if (n == 0) delete this;
  return n;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (!info) return kInvalidArgument;
  *info = mFactoryInfo;
  return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() { return static_cast<int32>(mClasses.size()); }

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  if (!info || index < 0 || index >= countClasses()) return kInvalidArgument;
  const PClassInfo2& c = mClasses[index].info8;
  // PClassInfo holds only the ID, cardinality, category and name, which are copied from the stored
  // PClassInfo2 into the zeroed record.
  std::memset(static_cast<void*>(info), 0, sizeof *info);
  std::memcpy(info->cid, c.cid, sizeof(TUID));
  info->cardinality = c.cardinality;
  std::memcpy(info->category, c.category, sizeof info->category);
  std::memcpy(info->name, c.name, sizeof info->name);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  if (!info || index < 0 || index >= countClasses()) return kInvalidArgument;
  *info = mClasses[index].info8;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  if (!info || index < 0 || index >= countClasses()) return kInvalidArgument;
  *info = mClasses[index].info16;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!cid || !iid) return kInvalidArgument;
  // The first entry with a matching ID wins; a later duplicate is never created.
  for (const ClassEntry& e : mClasses) {
    if (std::memcmp(e.info8.cid, cid, sizeof(TUID)) != 0) continue;
    FUnknown* instance = e.create(mHostContext);
    if (!instance) return kOutOfMemory;
    // The release below drops the create function's reference; when this query fails, *obj is also
    // cleared.
    tresult r = instance->queryInterface(iid, obj);
    instance->release();  // the caller holds the reference queryInterface added
    if (r != kResultOk) *obj = nullptr;
    return r;
  }
  // An ID that no entry has gives kNoInterface, with *obj already null.
  return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context) {
  // Adding before releasing keeps a repeated call with the same context from freeing it.
  if (context) context->addRef();
  if (mHostContext) mHostContext->release();
  mHostContext = context;
  return kResultOk;
}

}  // namespace iplug::vst3
