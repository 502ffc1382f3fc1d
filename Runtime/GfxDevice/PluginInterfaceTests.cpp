/*
 * Exercises the plug-in registry, the graphics and profiler tables, extension queries and
 * shader-compiler masks through their public functions. Small stub callbacks report back through
 * file-level counters, which the tests reset before they use them. The expected numbers rely on
 * each test starting with empty extension lists and the event-id counter at 11.
 */
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
int s_DeviceEvents[2] = {};
// The low bit picks the slot: created events (0) count in slot 0, destroyed events (1) in slot 1.
void OnDeviceEvent(int32_t type) { ++s_DeviceEvents[type & 1]; }
bool QueryTrue(uint32_t) { return true; }
bool QueryFalse(uint32_t) { return false; }
int s_QueryCalls = 0;
bool CountingQuery(uint32_t)
{
    ++s_QueryCalls;
    return false;
}
// Lets a test choose the index that the lookup returns, whatever name is asked for.
int s_KeywordIndex = 0;
int KeywordLookup(const char*) { return s_KeywordIndex; }
}

TEST_F(GfxDeviceTest, RegistryKeepsTheFirstPointerForAGuid)
{
    PluginInterfaceRegistry* registry = GetPluginInterfaces();
    int first = 0, second = 0;
    const PluginInterfaceGUID guid = {0x1111222233334444ull, 0x5555666677778888ull};
    registry->AddInterface(&guid, &first);
    // Adds the same GUID through the other entry point, which shows that both share one map and
    // that the first pointer wins.
    registry->AddInterfaceByHalves(guid.high, guid.low, &second);
    EXPECT_EQ(registry->FindInterface(&guid), &first);
    EXPECT_EQ(registry->FindInterfaceByHalves(guid.high, guid.low), &first);
    EXPECT_EQ(registry->FindInterfaceByHalves(guid.high, guid.low + 1), nullptr) << "only the low half differs";
    EXPECT_EQ(registry->FindInterface(&kPluginGraphicsInterfaceGUID), GetPluginGraphicsInterface());
    EXPECT_EQ(registry->FindInterface(&kPluginProfilerCallbacksGUID), GetPluginProfilerCallbacks());
}

TEST_F(GfxDeviceTest, GraphicsInterfaceReservesEventIdsAndReportsTheRenderer)
{
    PluginGraphicsInterface* graphics = GetPluginGraphicsInterface();
    // 11 + 5 gives 16, and the next reservation of 1 gives 17.
    EXPECT_EQ(graphics->ReservePluginEventIds(5), 16);
    EXPECT_EQ(graphics->ReservePluginEventIds(1), 17);
    EXPECT_EQ(graphics->GetRendererId(), 4);
    s_DeviceEvents[0] = s_DeviceEvents[1] = 0;
    graphics->AddDeviceEventCallback(&OnDeviceEvent);
    DispatchGfxDeviceEvent(nullptr, kGfxRendererMetal, 0);
    EXPECT_EQ(graphics->GetRendererId(), 16);
    DispatchGfxDeviceEvent(nullptr, kGfxRendererMetal, 1);
    graphics->RemoveDeviceEventCallback(&OnDeviceEvent);
    // Sent after the callback is removed: the counts stay at 1, yet the renderer id still changes,
    // because the dispatch stores it whether or not anyone listens.
    DispatchGfxDeviceEvent(nullptr, kGfxRendererOpenGLES3x, 0);
    EXPECT_EQ(s_DeviceEvents[0], 1);
    EXPECT_EQ(s_DeviceEvents[1], 1);
    EXPECT_EQ(graphics->GetRendererId(), 11);
}

TEST_F(GfxDeviceTest, ProfilerCallbacksFailWithoutAProfiler)
{
    PluginProfilerCallbacks* profiler = GetPluginProfilerCallbacks();
    EXPECT_EQ(profiler->AddCategoryCreatedCallback(nullptr, nullptr), -1);
    EXPECT_EQ(profiler->AddMarkerEventCallback(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(profiler->AddFrameCallback(nullptr, nullptr), -1);
    EXPECT_EQ(profiler->AddThreadCreatedCallback(nullptr, nullptr), -1);
}

TEST_F(GfxDeviceTest, QueryExtensionsByMode)
{
    // No extension is registered yet, so "none claims it" holds and mode 0 is true.
    EXPECT_TRUE(QueryExtensions(8, 0));
    EXPECT_FALSE(QueryExtensions(8, 1));
    EXPECT_FALSE(QueryExtensions(8, 2));
    EXPECT_FALSE(QueryExtensions(8, 3));
    AddRenderingExtension({nullptr, nullptr, &QueryFalse});
    AddRenderingExtension({nullptr, nullptr, &CountingQuery});
    s_QueryCalls = 0;
    EXPECT_FALSE(QueryExtensions(8, 2));
    EXPECT_EQ(s_QueryCalls, 1) << "mode 2 calls every query";
    EXPECT_FALSE(QueryExtensions(8, 7));
    EXPECT_EQ(s_QueryCalls, 1) << "unknown modes call nothing";
    // Placed last, behind two queries that answer false, so the result depends on the whole list
    // being walked.
    AddRenderingExtension({nullptr, nullptr, &QueryTrue});
    EXPECT_TRUE(QueryExtensions(8, 1));
    EXPECT_FALSE(QueryExtensions(8, 0));
}

TEST_F(GfxDeviceTest, ShaderCompilerExtensionKeywordsAndMasks)
{
    SetShaderKeywordLookup(&KeywordLookup);
    NuvroShaderCompilerExtPluginConfigure& configure = GetShaderCompilerExtPluginConfigure();
    const uint64_t set[4] = {0, 1ull << 6, 0, 0};  // keyword 70
    EXPECT_FALSE(KeywordsTouchExtensionSet(set));
    configure.AddKeyword(nullptr);
    // A negative index stands for a full keyword registry; the name must then be ignored and leave
    // the set unchanged.
    s_KeywordIndex = -1;
    configure.AddKeyword("FULL");
    EXPECT_FALSE(KeywordsTouchExtensionSet(set));
    s_KeywordIndex = 70;
    configure.AddKeyword("KEYWORD_70");
    // Adding the keyword again sets the same bit, so word 1 still equals 1 << 6.
    configure.AddKeyword("KEYWORD_70");
    EXPECT_TRUE(KeywordsTouchExtensionSet(set));
    EXPECT_EQ(configure.m_Keywords[1], 1ull << 6);
    // The lookup is a plain global that ResetPluginInterfaceState does not clear, so it is removed
    // here.
    SetShaderKeywordLookup(nullptr);

    EXPECT_FALSE(ExtensionsClaimProgramType(3));
    AddShaderCompilerExtension({{nullptr, nullptr}, 1u << 3, 1u << 4});
    EXPECT_TRUE(ExtensionsClaimProgramType(3));
    EXPECT_TRUE(ExtensionsClaimProgramType(35)) << "the type is taken modulo 32";
    EXPECT_FALSE(ExtensionsClaimVariantType(3));
    EXPECT_TRUE(ExtensionsClaimVariantType(4));
}
