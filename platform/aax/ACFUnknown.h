#pragma once
#include <atomic>
#include <cstdint>

#include "platform/aax/AAX.h"

// Objects of the library that the host still holds; the library may unload at 0.
int AAX_LiveObjectCount();
void AAX_CountObject(int delta);
// The host's assertion service for AAX_ASSERT; set at registration, may be null.
void AAX_SetAssertionService(AAX_IAssertionService* service);

// Reference counting for an interface of the AAX_IACFUnknown family: the creator holds
// the first reference, and the last Release deletes the object. Any host thread.
template <typename Interface>
class CACFUnknown : public Interface {
 public:
  CACFUnknown() { AAX_CountObject(1); }
  CACFUnknown(const CACFUnknown&) = delete;
  CACFUnknown& operator=(const CACFUnknown&) = delete;

  uint32_t AddRef() override { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t Release() override {
    const uint32_t left = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ~CACFUnknown() override { AAX_CountObject(-1); }

 private:
  std::atomic<uint32_t> mRefCount{1};
};
