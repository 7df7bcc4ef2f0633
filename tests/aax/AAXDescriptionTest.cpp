// What the built Varnolt-aax library tells an AAX host at registration.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "core/AAXDescription.h"
#include "platform/IPlugConfig.h"
#include "tests/aax/FakeAAXHost.h"

namespace varnolt::test {
namespace {

using RegisterFn = AAX_Result (*)(AAX_IHostServices*, AAX_ICollection**);

// Opens the built library with dlopen before each test and closes it after; SetUp fails the test
// at once if the library or its ACFRegisterPlugin symbol cannot be found.
class AAXRegistration : public testing::Test {
 protected:
  void SetUp() override {
    mLib = dlopen(AAX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mLib, nullptr) << dlerror();
    mRegister = reinterpret_cast<RegisterFn>(dlsym(mLib, "ACFRegisterPlugin"));
    ASSERT_NE(mRegister, nullptr);
  }
  void TearDown() override {
    if (mLib) dlclose(mLib);
  }
  // Calls the entry point with a fresh out-pointer and checks where it ended up: the host's own
  // collection when the host hands one out, null otherwise; the result code is returned for the
  // caller to check.
  AAX_Result Register(FakeHostServices& host) {
    AAX_ICollection* definition = nullptr;
    const AAX_Result r = mRegister(&host, &definition);
    EXPECT_EQ(definition, host.giveCollection ? &host.collection : nullptr);
    return r;
  }

  void* mLib = nullptr;
  RegisterFn mRegister = nullptr;
};

// One descriptor with one name, that same name as package name and one category; then one
// component per stem format, mono first, each with matching input and output, no aux stem or MIDI
// node, and exactly the listed properties.
TEST_F(AAXRegistration, AWorkingCollectionGetsTheWholeDescription) {
  FakeHostServices host;
  ASSERT_EQ(Register(host), AAX_SUCCESS);
  const FakeCollection& c = host.collection;
  ASSERT_EQ(c.descriptors.size(), 1u);
  const FakeDescriptor& d = *c.descriptors[0];
  EXPECT_EQ(d.names, std::vector<std::string>{"Varnolt"});
  EXPECT_EQ(c.packageNames, std::vector<std::string>{"Varnolt"});
  EXPECT_EQ(d.categories, std::vector<uint32_t>{0x2000});

  struct Expected {
    AAX_EStemFormat stem;
    uint32_t native;
    uint32_t audioSuite;
  };
  const Expected expected[] = {{AAX_eStemFormat_Mono, iplug::FourCC("IEF1"), iplug::FourCC("IEA1")},
                               {AAX_eStemFormat_Stereo, iplug::FourCC("IEF2"), iplug::FourCC("IEA2")}};
  ASSERT_EQ(d.components.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const FakeComponent& comp = *d.components[i];
    EXPECT_EQ(comp.audioIn, std::vector<AAX_EStemFormat>{expected[i].stem});
    EXPECT_EQ(comp.audioOut, std::vector<AAX_EStemFormat>{expected[i].stem});
    EXPECT_TRUE(comp.auxOut.empty());
    EXPECT_TRUE(comp.midiNodes.empty());
    const std::map<AAX_EProperty, int32_t> props = {
        {AAX_eProperty_ManufacturerID, static_cast<int32_t>(iplug::FourCC("KLDR"))},
        {AAX_eProperty_ProductID, static_cast<int32_t>(iplug::FourCC("Kd54"))},
        {AAX_eProperty_PlugInID_Native, static_cast<int32_t>(expected[i].native)},
        {AAX_eProperty_PlugInID_AudioSuite, static_cast<int32_t>(expected[i].audioSuite)},
        {AAX_eProperty_CanBypass, 1},
        {AAX_eProperty_UsesTransport, 1}};
    EXPECT_EQ(comp.properties, props);
  }
  // Pins FourCC's byte order: the first character lands in the most significant byte, so the IDs
  // compared above are the ones a host would read.
  EXPECT_EQ(iplug::FourCC("IEF1"), 0x49454631u);

  // Exactly two procedures, the parameters and GUI factories; the effect is added under its
  // identifier and points at the same descriptor, and no assertion fired on the successful path.
  ASSERT_EQ(d.procs.size(), 2u);
  EXPECT_TRUE(d.procs.count(AAX_eProcPtrID_Create_EffectParameters) && d.procs.count(AAX_eProcPtrID_Create_EffectGUI));
  ASSERT_EQ(c.effects.size(), 1u);
  EXPECT_EQ(c.effects[0].first, "com.keldrith.aax.Varnolt");
  EXPECT_EQ(c.effects[0].second, &d);
  EXPECT_EQ(c.manufacturer, "Keldrith");
  EXPECT_EQ(c.packageVersion, 0x20100u);
  EXPECT_TRUE(host.assertions.conditions.empty());
}

// Without a descriptor registration stops before describing the collection: manufacturer, version
// and package names keep their empty defaults.
TEST_F(AAXRegistration, ACollectionWithoutDescriptorGetsTheNullObjectError) {
  FakeHostServices host;
  host.collection.giveDescriptor = false;
  EXPECT_EQ(Register(host), AAX_ERROR_NULL_OBJECT);
  // Pins the error's numeric value as well as its name.
  EXPECT_EQ(AAX_ERROR_NULL_OBJECT, -20004);
  EXPECT_EQ(host.collection.manufacturer, "");
  EXPECT_EQ(host.collection.packageVersion, 0u);
  EXPECT_TRUE(host.collection.packageNames.empty());
}

// The failure is injected through the collection so every descriptor answers the category with
// -20123; running with and without an assertion service shows registration still adds components,
// procedures, manufacturer and version either way and leaves only the effect out.
TEST_F(AAXRegistration, ARejectedCategoryKeepsTheEffectOutButDescribesTheRest) {
  for (bool withAssertions : {true, false}) {
    SCOPED_TRACE(withAssertions);
    FakeHostServices host;
    host.withAssertions = withAssertions;
    host.collection.categoryResult = -20123;
    const AAX_Result r = Register(host);
    EXPECT_NE(r, AAX_SUCCESS);
    const FakeDescriptor& d = *host.collection.descriptors[0];
    EXPECT_EQ(d.components.size(), 2u);
    EXPECT_EQ(d.procs.size(), 2u);
    EXPECT_TRUE(host.collection.effects.empty());
    EXPECT_EQ(host.collection.manufacturer, "Keldrith");
    EXPECT_EQ(host.collection.packageVersion, 0x20100u);
    // Reported after each of the two components and once instead of adding the effect.
    EXPECT_EQ(host.assertions.conditions,
              withAssertions ? std::vector<std::string>(3, "err == AAX_SUCCESS") : std::vector<std::string>{});
  }
}

TEST_F(AAXRegistration, AHostWithoutCollectionOrServicesIsRefused) {
  FakeHostServices host;
  host.giveCollection = false;
  // Called directly because Register always passes a real out-pointer; here both a null
  // out-pointer and null host services must be refused.
  EXPECT_EQ(mRegister(&host, nullptr), AAX_ERROR_NULL_OBJECT);
  AAX_ICollection* definition = &host.collection;
  EXPECT_EQ(mRegister(nullptr, &definition), AAX_ERROR_NULL_OBJECT);
  // The out-pointer, preset to the collection, is cleared, so a refused caller never keeps a
  // collection it was not given.
  EXPECT_EQ(definition, nullptr);
}

// AddEffectNames splits the name at newlines and stops at the first empty line: a leading newline
// gives no names, a trailing one adds nothing, and an empty string gives none; each name goes to
// both descriptor and collection in order.
TEST(AAXNames, EachLineUpToTheFirstEmptyOneIsANameAndAPackageName) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"Varnolt", {"Varnolt"}},
      {"\nVarnolt", {}},
      {"First\nSecond", {"First", "Second"}},
      {"First\n\nThird", {"First"}},
      {"First\n", {"First"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCollection collection;
    FakeDescriptor descriptor;
    EXPECT_EQ(AddEffectNames(collection, descriptor, c.name), AAX_SUCCESS);
    EXPECT_EQ(descriptor.names, c.names);
    EXPECT_EQ(collection.packageNames, c.names);
  }
}

}  // namespace
}  // namespace varnolt::test
