/*
 * Recording fakes of the AAX host interfaces for tests: host services hand out one collection and
 * one assertion service, the collection makes descriptors, and descriptors make components. Each
 * object keeps what it was told in public fields that tests read after driving registration. Flags
 * on the host and collection switch off the collection, the assertion service or descriptor
 * creation, and a configured result answers every category call. A separate controller records
 * what one instance posts to its host.
 */
#pragma once
// A recording AAX host for the stand-in interface: its collection, descriptors and
// components keep every call, and each call can be made to fail.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/aax/AAX.h"

namespace varnolt::test {

// Every Add call records its argument and succeeds; properties is a map, so a property given twice
// keeps only its last value.
struct FakeComponent : AAX_IComponentDescriptor {
  AAX_Result AddAudioIn(AAX_EStemFormat f) override { audioIn.push_back(f); return AAX_SUCCESS; }
  AAX_Result AddAudioOut(AAX_EStemFormat f) override { audioOut.push_back(f); return AAX_SUCCESS; }
  AAX_Result AddAuxOutputStem(AAX_EStemFormat f) override { auxOut.push_back(f); return AAX_SUCCESS; }
  AAX_Result AddMIDINode(AAX_EMIDINodeType, const char* name, uint32_t) override {
    midiNodes.push_back(name);
    return AAX_SUCCESS;
  }
  AAX_Result AddProperty(AAX_EProperty p, int32_t v) override { properties[p] = v; return AAX_SUCCESS; }

  std::vector<AAX_EStemFormat> audioIn, audioOut, auxOut;
  std::vector<std::string> midiNodes;
  std::map<AAX_EProperty, int32_t> properties;
};

// made owns every component created, while components holds only those passed to AddComponent, so
// a component made but never added appears in made alone.
struct FakeDescriptor : AAX_IEffectDescriptor {
  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* c) override;
  AAX_Result AddName(const char* name) override { names.push_back(name); return AAX_SUCCESS; }
  // The category is recorded even when the configured result refuses it, so tests see the attempt.
  AAX_Result AddCategory(uint32_t c) override { categories.push_back(c); return categoryResult; }
  // A map keyed by procedure ID, so a second procedure for the same ID replaces the first.
  AAX_Result AddProcPtr(void* proc, AAX_CProcPtrID id) override { procs[id] = proc; return AAX_SUCCESS; }

  AAX_Result categoryResult = AAX_SUCCESS;
  std::vector<std::unique_ptr<FakeComponent>> made;
  std::vector<FakeComponent*> components;  // added, in order
  std::vector<std::string> names;
  std::vector<uint32_t> categories;
  std::map<AAX_CProcPtrID, void*> procs;
};

// Descriptors are owned here as unique_ptrs, so the raw pointers in effects and handed to callers
// stay valid as long as the collection.
struct FakeCollection : AAX_ICollection {
  AAX_IEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* id, AAX_IEffectDescriptor* d) override;
  AAX_Result SetManufacturerName(const char* n) override { manufacturer = n; return AAX_SUCCESS; }
  AAX_Result AddPackageName(const char* n) override { packageNames.push_back(n); return AAX_SUCCESS; }
  AAX_Result SetPackageVersion(uint32_t v) override { packageVersion = v; return AAX_SUCCESS; }

  bool giveDescriptor = true;
  AAX_Result categoryResult = AAX_SUCCESS;  // what the descriptors answer to a category
  std::vector<std::unique_ptr<FakeDescriptor>> descriptors;
  std::vector<std::pair<std::string, AAX_IEffectDescriptor*>> effects;
  std::string manufacturer;
  std::vector<std::string> packageNames;
  uint32_t packageVersion = 0;
};

struct FakeAssertions : AAX_IAssertionService {
  void HandleAssertFailure(const char* condition, const char*, int) override { conditions.push_back(condition); }
  std::vector<std::string> conditions;
};

struct FakeHostServices : AAX_IHostServices {
  // Both services are members, so the pointers handed out live exactly as long as this object; the
  // flags make them null.
  AAX_ICollection* NewCollection() override { return giveCollection ? &collection : nullptr; }
  AAX_IAssertionService* GetAssertionService() override { return withAssertions ? &assertions : nullptr; }

  bool giveCollection = true, withAssertions = true;
  FakeCollection collection;
  FakeAssertions assertions;
};

// The host side of one instance: keeps what the plug-in posts.
struct FakeController : AAX_IController {
  AAX_Result GetSampleRate(double* rate) const override { *rate = sampleRate; return AAX_SUCCESS; }
  AAX_Result SetSignalLatency(int32_t samples) override { latencies.push_back(samples); return AAX_SUCCESS; }
  AAX_Result PostSetValueRequest(int32_t idx, double v) override { setRequests.emplace_back(idx, v); return AAX_SUCCESS; }
  AAX_Result PostTouchRequest(int32_t idx) override { touches.push_back(idx); return AAX_SUCCESS; }
  AAX_Result PostReleaseRequest(int32_t idx) override { releases.push_back(idx); return AAX_SUCCESS; }
  AAX_Result PostCurrentValue(int32_t idx, double v) override { currentValues.emplace_back(idx, v); return AAX_SUCCESS; }

  // The rate instances read from the controller at Initialize; 96000 unless a test changes it.
  double sampleRate = 96000.0;
  std::vector<int32_t> latencies, touches, releases;
  std::vector<std::pair<int32_t, double>> setRequests, currentValues;
};

}  // namespace varnolt::test
