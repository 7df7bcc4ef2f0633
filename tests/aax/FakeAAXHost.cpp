/*
 * Out-of-line members of the recording fakes. A descriptor owns every component it makes and
 * separately lists the ones added. The collection makes descriptors only while giveDescriptor is
 * set, and copies its category answer into each one at creation.
 */
#include "tests/aax/FakeAAXHost.h"

namespace varnolt::test {

AAX_IComponentDescriptor* FakeDescriptor::NewComponentDescriptor() {
  made.push_back(std::make_unique<FakeComponent>());
  return made.back().get();
}

AAX_Result FakeDescriptor::AddComponent(AAX_IComponentDescriptor* c) {
  components.push_back(static_cast<FakeComponent*>(c));
  return AAX_SUCCESS;
}

AAX_IEffectDescriptor* FakeCollection::NewDescriptor() {
  if (!giveDescriptor) return nullptr;
  descriptors.push_back(std::make_unique<FakeDescriptor>());
  // Copied at creation, so categoryResult must be set on the collection before registration runs.
  descriptors.back()->categoryResult = categoryResult;
  return descriptors.back().get();
}

AAX_Result FakeCollection::AddEffect(const char* id, AAX_IEffectDescriptor* d) {
  effects.emplace_back(id, d);
  return AAX_SUCCESS;
}

}  // namespace varnolt::test
