/*
 * Keeps the library-wide count of live ACF objects and the host's assertion service in atomics, so
 * any host thread can update or read them.
 */
#include "platform/aax/ACFUnknown.h"

namespace {

std::atomic<int> gLiveObjects{0};
std::atomic<AAX_IAssertionService*> gAssertionService{nullptr};

}  // namespace

int AAX_LiveObjectCount() { return gLiveObjects.load(std::memory_order_acquire); }

void AAX_CountObject(int delta) { gLiveObjects.fetch_add(delta, std::memory_order_acq_rel); }

void AAX_SetAssertionService(AAX_IAssertionService* service) {
  gAssertionService.store(service, std::memory_order_release);
}

// While no service is set, a failed assertion is silently ignored.
void AAX_HandleAssertFailure(const char* condition, const char* file, int line) {
  if (AAX_IAssertionService* service = gAssertionService.load(std::memory_order_acquire))
    service->HandleAssertFailure(condition, file, line);
}
