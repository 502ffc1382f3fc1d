// The rendering hooks' script side: the built-in path's supported lighting features, the
// reflection system's replacement, and the render-pipeline manager's life cycle.

#include "ScriptApi/CoreModule/RenderPipelineManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/ReflectionSystems.h"
#include "ScriptApi/CoreModule/SupportedRenderingFeatures.h"

namespace RenderPipelineScriptTests
{
using NuvroEngine::Experimental::Rendering::RenderPipelineAsset;
using NuvroEngine::Experimental::Rendering::ScriptableRenderPipelineBase;
using NuvroEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystem;
// Shared by the test classes below; the order of its entries is what proves the order of the
// calls.
std::vector<std::string> s_Journal;

// Answers true from its tick, which tells a real tick apart from the false the wrapper gives when
// it holds no system.
class CountingReflectionSystem : public ScriptableRuntimeReflectionSystem
{
public:
    bool TickRealtimeProbes() override
    {
        s_Journal.push_back("tick");
        return true;
    }
    void Dispose() override { s_Journal.push_back("dispose"); }
};

class JournalPipeline : public ScriptableRenderPipelineBase
{
public:
    void Render(intptr_t context, ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Camera>>> cameras) override
    {
        // Comes first so that a disposed pipeline raises before anything is written to the
        // journal.
        ScriptableRenderPipelineBase::Render(context, cameras);
        s_Journal.push_back("render " + std::to_string(context));
    }
};

// Makes a new pipeline on each call, so the number of "create" entries shows how often the manager
// asked for one.
class JournalAsset : public RenderPipelineAsset
{
public:
    ScriptRuntime::Ref<ScriptableRenderPipelineBase> CreatePipeline() override
    {
        s_Journal.push_back("create");
        return ScriptRuntime::Ref<ScriptableRenderPipelineBase>(ScriptRuntime::New<JournalPipeline>());
    }
    void DestroyCreatedInstances() override { s_Journal.push_back("destroy"); }
};
} // namespace RenderPipelineScriptTests

using RenderPipelineScriptTests::CountingReflectionSystem;
using RenderPipelineScriptTests::JournalAsset;
using RenderPipelineScriptTests::JournalPipeline;
NUVRO_SCRIPT_CLASS(CountingReflectionSystem, RenderPipelineScriptTests::ScriptableRuntimeReflectionSystem, "Render.Pipeline.Tests.dll", "Tests", "CountingReflectionSystem") {}
NUVRO_SCRIPT_CLASS(JournalPipeline, RenderPipelineScriptTests::ScriptableRenderPipelineBase, "Render.Pipeline.Tests.dll", "Tests", "JournalPipeline") {}
// Naming RenderPipelineAsset as the script base is what lets this class through the IsSubclassOf
// check in DoRenderLoop_Internal.
NUVRO_SCRIPT_CLASS(JournalAsset, RenderPipelineScriptTests::RenderPipelineAsset, "Render.Pipeline.Tests.dll", "Tests", "JournalAsset") {}

namespace
{
using namespace RenderPipelineScriptTests;
using NuvroEngine::Experimental::Rendering::RenderPipelineManager;
using NuvroEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettings;
using NuvroEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapper;
using NuvroEngine::Experimental::Rendering::SupportedRenderingFeatures;
using ScriptRuntime::Ref;

class RenderPipelineScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // The journal is a global, so entries of an earlier test would otherwise still be in it.
        s_Journal.clear();
    }
};

// Checks the answers given through result addresses with the default features first, then changes
// the active features and asks the direct methods.
TEST_F(RenderPipelineScriptTest, TheBuiltInPathSupportsEveryMixedModeButTheFourthAndFallsBackToShadowmask)
{
    struct Case
    {
        int32_t mode;
        bool supported;
    } mixedModes[] = {{0, true}, {1, true}, {2, true}, {3, false}, {-1, false}};
    for (const Case& c : mixedModes)
    {
        // Starts as the opposite of the expected answer, so a call that writes nothing fails the
        // test. The flag cases below do the same.
        bool answer = !c.supported;
        SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef(c.mode, reinterpret_cast<intptr_t>(&answer));
        EXPECT_EQ(c.supported, answer) << c.mode;
    }
    // Not a mode the test expects, so the 2 must have been written by the call.
    int32_t fallback = -1;
    SupportedRenderingFeatures::FallbackMixedLightingModeByRef(reinterpret_cast<intptr_t>(&fallback));
    EXPECT_EQ(2, fallback);
    // The two queries treat combined flags differently: 3, which is 1 and 2 together, is refused
    // as a lightmaps mode but accepted as a bake type. The value 8 is refused by both.
    struct FlagsCase
    {
        int32_t flags;
        bool lightmapsMode;
        bool bakeType;
    } flags[] = {{1, true, true}, {2, false, true}, {4, false, true}, {3, false, true}, {8, false, false}};
    for (const FlagsCase& c : flags)
    {
        bool lightmaps = !c.lightmapsMode;
        bool bake = !c.bakeType;
        SupportedRenderingFeatures::IsLightmapsModeSupportedByRef(c.flags, reinterpret_cast<intptr_t>(&lightmaps));
        SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef(c.flags, reinterpret_cast<intptr_t>(&bake));
        EXPECT_EQ(c.lightmapsMode, lightmaps) << c.flags;
        EXPECT_EQ(c.bakeType, bake) << c.flags;
    }

    // Without baked lightmaps nothing mixed is supported and the fallback drops to 0.
    Ref<SupportedRenderingFeatures> bakedOff = ScriptRuntime::New<SupportedRenderingFeatures>();
    // The value 5 leaves out bit 2. Type 1 is then expected to be refused although its own bit is
    // set.
    bakedOff->m_LightmapBakeTypes = 4 | 1;
    SupportedRenderingFeatures::set_active(bakedOff.Get());
    EXPECT_FALSE(SupportedRenderingFeatures::IsLightmapBakeTypeSupported(1));
    EXPECT_FALSE(SupportedRenderingFeatures::IsMixedLightingModeSupported(0));
    EXPECT_EQ(0, SupportedRenderingFeatures::FallbackMixedLightingMode());
    // With 7 all three bits are back, so the fallback is free to follow the default set next.
    bakedOff->m_LightmapBakeTypes = 7;
    // The default is given as 2 and comes back as mode 1, so the field and the returned mode are
    // numbered differently. Without a default the answer above was 2, which shows that this one
    // took effect.
    bakedOff->m_DefaultMixedLightingModes = 2;
    EXPECT_EQ(1, SupportedRenderingFeatures::FallbackMixedLightingMode()) << "a supported default wins";
}

// Follows one wrapper through three states: no system, the same system set twice, and a second
// system in its place. The journal shows when the first system is ticked and disposed.
TEST_F(RenderPipelineScriptTest, TheSameReflectionSystemTwiceIsKeptAndAnotherDisposesTheFirst)
{
    Ref<ScriptableRuntimeReflectionSystemWrapper> wrapper = ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
    // Repeated calls have to give the same wrapper, since the engine may hold on to the one it
    // fetched.
    EXPECT_EQ(wrapper.Get(), ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance().Get());
    // Starts true, so the false checked below must have been written by the wrapper.
    bool changed = true;
    wrapper->Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(reinterpret_cast<intptr_t>(&changed));
    EXPECT_FALSE(changed) << "no system, nothing ticks";

    Ref<CountingReflectionSystem> first = ScriptRuntime::New<CountingReflectionSystem>();
    ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(Ref<ScriptRuntime::Object>(first.Get()));
    // Setting the same object again must not dispose it; a "dispose" ahead of the "tick" in the
    // journal would give that away.
    ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(Ref<ScriptRuntime::Object>(first.Get()));
    wrapper->Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(reinterpret_cast<intptr_t>(&changed));
    EXPECT_TRUE(changed);
    // Only the first system is disposed. The second is never ticked here, so the journal ends at
    // two entries.
    ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
        Ref<ScriptRuntime::Object>(ScriptRuntime::New<CountingReflectionSystem>().Get()));
    EXPECT_EQ((std::vector<std::string>{"tick", "dispose"}), s_Journal);
    // A string is a valid script object but no reflection system, so it passes the parameter type
    // and has to be stopped by the check inside the setter.
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([] {
                  ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(Ref<ScriptRuntime::Object>(System::String::New("not a system").Get()));
              }));
}

// Walks the manager through its whole cycle: cleanup without an asset, creation and reuse of a
// pipeline, replacement of a disposed one, and teardown when the asset goes away.
TEST_F(RenderPipelineScriptTest, APipelineLivesWithItsAssetAndADisposedOneIsReplaced)
{
    RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_TRUE(s_Journal.empty()) << "no asset, nothing to clean up";
    // Kept for the comparison by identity at the end, which shows that cleanup installed another
    // object.
    Ref<SupportedRenderingFeatures> features = SupportedRenderingFeatures::active();

    Ref<JournalAsset> asset = ScriptRuntime::New<JournalAsset>();
    // The context values 7 to 10 are never used as addresses; they only tell the render calls
    // apart in the journal.
    RenderPipelineManager::DoRenderLoop_Internal(Ref<ScriptRuntime::Object>(asset.Get()), nullptr, 7);
    // The asset is the same and its pipeline is still usable, so the second call renders without
    // another "create".
    RenderPipelineManager::DoRenderLoop_Internal(Ref<ScriptRuntime::Object>(asset.Get()), nullptr, 8);
    EXPECT_EQ((std::vector<std::string>{"create", "render 7", "render 8"}), s_Journal);

    // Disposes the pipeline behind the manager's back: it stays the current one, and the manager
    // notices at the next render call.
    RenderPipelineManager::currentPipeline()->Dispose();
    // Calls the pipeline directly, because going through the manager would replace it before
    // rendering.
    EXPECT_EQ("System.ObjectDisposedException", ScriptRuntime::ScriptExceptionRaisedBy([] { RenderPipelineManager::currentPipeline()->Render(0, nullptr); }));
    s_Journal.clear();
    // The asset has not changed, so there is a "create" but no "destroy".
    RenderPipelineManager::DoRenderLoop_Internal(Ref<ScriptRuntime::Object>(asset.Get()), nullptr, 9);
    EXPECT_EQ((std::vector<std::string>{"create", "render 9"}), s_Journal);

    s_Journal.clear();
    // A null asset differs from the current one, which triggers the cleanup. No pipeline is left
    // afterwards, so "render 10" never appears.
    RenderPipelineManager::DoRenderLoop_Internal(nullptr, nullptr, 10);
    EXPECT_EQ((std::vector<std::string>{"destroy"}), s_Journal) << "no asset any more: the built-in path";
    EXPECT_EQ(nullptr, RenderPipelineManager::currentAsset().Get());
    EXPECT_EQ(nullptr, RenderPipelineManager::currentPipeline().Get());
    EXPECT_NE(features.Get(), SupportedRenderingFeatures::active().Get()) << "the default features are installed again";
}
} // namespace
