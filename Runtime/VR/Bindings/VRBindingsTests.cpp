// The VR registry's loaded-device notice reaches the script XRDevice's listeners through
// the VR module's class cache, once per device the registry creates; the VR and XR caches
// find every class and raiser they name among the modules' script classes.

#include "Runtime/VR/Bindings/VRBindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/VR/VRDeviceRegistry.h"
#include "Runtime/VR/VRModule.h"
#include "ScriptApi/VRModule/VRScripts.h"

namespace
{
using NuvroEngine::XR::XRDevice;

// HearDevice is a plain function with no state of its own, so it records here, and SetUp empties
// the list so that names heard in one test do not count in the next.
std::vector<std::string> s_Heard;
void HearDevice(ScriptRuntime::Ref<System::String> name)
{
    // A null name is stored as the text "null", so it shows up as a mismatch in a comparison
    // instead of being dereferenced.
    s_Heard.push_back(name.Get() != nullptr ? name->ToUtf8() : std::string("null"));
}

dynamic_array<core::string> EnabledDevices()
{
    dynamic_array<core::string> names;
    names.push_back(core::string("Headset"));
    names.push_back(core::string("Other"));
    return names;
}

bool InitializeDevice(VRDeviceConfiguration* configuration)
{
    configuration->refreshRate = 60.0f;
    return true;
}

VRDeviceDefinition Definition(const char* name)
{
    VRDeviceDefinition definition;
    // Zeroing leaves the other callbacks null and supplies the terminator, because strncpy below
    // copies at most one byte less than the array holds.
    std::memset(&definition, 0, sizeof(definition));
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.initialize = &InitializeDevice;
    return definition;
}

dynamic_array<core::string> Names(std::initializer_list<const char*> names)
{
    dynamic_array<core::string> list;
    for (const char* name : names)
        list.push_back(core::string(name));
    return list;
}

class VRBindingsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The notifier returns silently when it can't find XRDevice in the VR module's image, so
        // without that entry the listener test would hear nothing.
        m_MoreImages = {"NuvroEngine.VRModule.dll", "NuvroEngine.XRModule.dll"};
        ScriptLoopTest::SetUp();
        s_Heard.clear();
        SetVREnabledDeviceNamesSource(&EnabledDevices);
        InstallVRDeviceLoadedNotifier();
        ClearVRDeviceDefinitions();
        RegisterVRDeviceDefinition(Definition("Headset"));
        RegisterVRDeviceDefinition(Definition("Other"));
        m_Gfx.SetRenderer(kGfxRendererOpenGLES3x);
        SetGfxDevice(&m_Gfx);
        m_Registry = std::make_unique<VRDeviceRegistry>();
    }
    void TearDown() override
    {
        // The listeners sit behind a static accessor and not in the fixture, so a handler left
        // here could still be called by a later test.
        XRDevice::deviceLoaded().Clear();
        CleanupVRModule();
        m_Registry.reset();
        ClearVRDeviceDefinitions();
        SetVREnabledDeviceNamesSource(nullptr);
        SetVRDeviceLoadedNotifier(nullptr);
        SetTargetFrameRate(0);
        // The global pointer refers to m_Gfx, a member of this fixture, and has to be dropped
        // before the fixture is destroyed.
        SetGfxDevice(nullptr);
        DestroyXRSubsystemManager();
        ScriptLoopTest::TearDown();
    }

    RecordingGfxDevice m_Gfx;
    std::unique_ptr<VRDeviceRegistry> m_Registry;
};

TEST_F(VRBindingsTest, EachCreatedDeviceIsAnnouncedToTheScriptListenersByName)
{
    // Nobody listens yet: the notice goes out and nothing fails.
    m_Registry->RequestLoadDevices(Names({"Headset"}), false, false);
    m_Registry->Update();
    ASSERT_NE(nullptr, m_Registry->GetDevice());

    XRDevice::deviceLoaded().Add(&HearDevice);
    // Adding the same handler twice makes one notice leave two entries. The expected {"Other",
    // "Other"} is therefore a single announcement heard by two listeners, and "Headset" is absent
    // because it was announced before either was added.
    XRDevice::deviceLoaded().Add(&HearDevice);
    m_Registry->RequestLoadDevices(Names({"Other"}), false, false);
    m_Registry->Update();
    // A frame without a new device tells nobody again.
    m_Registry->Update();
    EXPECT_EQ((std::vector<std::string>{"Other", "Other"}), s_Heard);
}

TEST_F(VRBindingsTest, TheClassCachesFindEveryClassAndRaiserTheyName)
{
    const struct
    {
        void (*destroy)();
        void (*build)();
        const char* assembly;
    } caches[] = {
        {&DestroyVRScriptingClasses, &BuildVRScriptingClasses, "[NuvroEngine.VRModule.dll]"},
        {&DestroyXRScriptingClasses, &BuildXRScriptingClasses, "[NuvroEngine.XRModule.dll]"},
    };
    for (const auto& cache : caches)
    {
        // The capture starts before the cache is dropped and rebuilt, so it covers the lookups
        // that the build repeats.
        LogCapture log;
        cache.destroy();
        cache.build();
        EXPECT_EQ(0, log.Count(cache.assembly)) << cache.assembly;
    }
    const VRScriptingClasses& classes = GetVRScriptingClasses();
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::XR::WSA::WorldAnchor>(), classes.worldAnchor);
    EXPECT_NE(nullptr, classes.worldAnchor_Internal_TriggerEventOnTrackingLost);
    // The notifier gives up without a message when this method is null, so the check here tells a
    // missing raiser apart from a device that was not announced.
    EXPECT_NE(nullptr, classes.xrDevice_InvokeDeviceLoaded);
}
} // namespace
