/*
 * Checks the proxy tables against the script system: their order in the registry, the names and
 * sizes in selected rows, and the life of the resolved data. The tables point at static proxy
 * records, so a test that starts the domain changes the same records that the next test reads.
 * Destroying the manager is what returns them to their unresolved state.
 */
#include "Runtime/ScriptBindings/ScriptingClassProxy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptBindingsTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingProxyRegistry.h"

namespace
{
class ScriptingClassProxyTest : public ScriptBindingsTest
{
protected:
    // Positions count from 1, so Core(28) reads element 27, the ObjectProxy row that the order
    // test finds at registry entry first + 83 + 27. A position of 0 would read before the table.
    static const ScriptingClassProxyDescription& Core(int position) { return kCoreModuleProxies[position - 1]; }
    static const ScriptingClassProxyDescription& Feature(int position) { return kFeatureModuleProxies[position - 1]; }
    // The registry's entries of the tables, which start where the proxies enrolled.
    static size_t FirstProxyEntry()
    {
        // Other entries may precede these tables, so the start is found by the first row's name.
        // Without a match the result is the entry count, and the caller's bounds assertion fails,
        // because count + 502 exceeds count.
        const ScriptingProxyRegistry& registry = GetScriptingProxyRegistry();
        for (size_t i = 0; i < registry.GetCount(); ++i)
            if (std::strcmp(registry.GetEntry(i).name, kFeatureModuleProxies[0].proxyName) == 0)
                return i;
        return registry.GetCount();
    }
};

TEST_F(ScriptingClassProxyTest, AllProxiesEnrolOnceInTableOrder)
{
    const ScriptingProxyRegistry& registry = GetScriptingProxyRegistry();
    const size_t first = FirstProxyEntry();
    // 502 is 188 feature rows plus 314 core rows. A failure has to stop the test here, since the
    // loop below reads entries up to first + 501.
    ASSERT_LE(first + 502, registry.GetCount());
    RegisterScriptingClassProxies();
    RegisterScriptingClassProxies();
    // Equality also requires these to be the registry's last entries: anything enrolled after them
    // would raise the count.
    EXPECT_EQ(first + 502, registry.GetCount()) << "enrolment runs once";

    std::set<std::string> names;
    for (size_t i = 0; i < 502; ++i)
    {
        // Entries 0-82 are feature rows 0-82, 83-396 core rows 0-313, and 397-501 feature rows
        // 83-187. Entry 397, for example, gives 397 - 314 = 83.
        const ScriptingClassProxyDescription& expected =
            i < 83 ? kFeatureModuleProxies[i] : i < 83 + 314 ? kCoreModuleProxies[i - 83] : kFeatureModuleProxies[i - 314];
        EXPECT_STREQ(expected.proxyName, registry.GetEntry(first + i).name) << i;
        names.insert(registry.GetEntry(first + i).name);
    }
    EXPECT_EQ(502u, names.size()) << "every proxy has its own name";
    // Fixed names pin the joints between the blocks, because the loop's expectation would simply
    // follow a reordered table: 82 is the last row before the core block, 83 its first, 396 its
    // last and 397 the first after it.
    EXPECT_STREQ("::Scripting::NuvroEngine::ObjectProxy", registry.GetEntry(first + 83 + 27).name);
    EXPECT_STREQ("::Scripting::NuvroEngine::Experimental::VFX::VisualEffectAssetProxy", registry.GetEntry(first + 82).name);
    EXPECT_STREQ("::Scripting::Nuvro::Collections::AllocatorProxy", registry.GetEntry(first + 83).name);
    EXPECT_STREQ("::Scripting::NuvroEngine::RaycastHit2DProxy", registry.GetEntry(first + 83 + 313).name);
    EXPECT_STREQ("::Scripting::NuvroEngine::AI::NavMeshProxy", registry.GetEntry(first + 83 + 314).name);
}

TEST_F(ScriptingClassProxyTest, NamesAndLookupsFollowTheirRules)
{
    struct Case
    {
        const ScriptingClassProxyDescription& description;
        const char* name;
        const char* nameSpace;
        const char* className;
        int elementSize;
    };
    const Case cases[] = {
        {Core(1), "::Scripting::Nuvro::Collections::AllocatorProxy", "Nuvro.Collections", "Allocator", 1},
        {Core(20), "::Scripting::Nuvro::Profiling::ProfilerMarker::AutoScopeProxy", "", "AutoScope", 1},
        {Core(28), "::Scripting::NuvroEngine::ObjectProxy", "NuvroEngine", "Object", 8},
        {Core(33), "::Scripting::NuvroEngine::Vector3Proxy", "NuvroEngine", "Vector3", 12},
        {Core(60), "::Scripting::NuvroEngine::Events::NuvroEvent_1Proxy", "NuvroEngine.Events", "NuvroEvent`1", 8},
        {Core(76), "::Scripting::NuvroEngine::Experimental::PlayerLoop::EarlyUpdate::AnalyticsCoreStatsUpdateProxy", "", "AnalyticsCoreStatsUpdate", 1},
        {Core(213), "::Scripting::NuvroEngine::ExposedReference_1Proxy", "NuvroEngine", "ExposedReference`1", 1},
        {Core(303), "::Scripting::NuvroEngine::SocialPlatforms::GameCenter::GameCenterPlatformProxy", "NuvroEngine.SocialPlatforms.GameCenter",
         "GameCenterPlatform", 8},
        {Core(311), "::Scripting::NuvroEngine::ContactPoint2DProxy", "NuvroEngine", "ContactPoint2D", 56},
        {Feature(1), "::Scripting::NuvroEngine::DetailPrototypeProxy", "NuvroEngine", "DetailPrototype", 8},
        {Feature(54), "::Scripting::NuvroEngine::ParticleSystem::ParticleProxy", "", "Particle", 1},
        {Feature(93), "::Scripting::NuvroEngineInternal::Input::NativeInputSystemProxy", "NuvroEngineInternal.Input", "NativeInputSystem", 8},
        {Feature(94), "::Scripting::NuvroEngine::XR::Tango::PoseDataProxy", "NuvroEngine.XR.Tango", "PoseData", 1},
        {Feature(149), "::Scripting::NuvroEngine::Experimental::IntegratedSubsystem_1Proxy", "NuvroEngine.Experimental", "IntegratedSubsystem`1", 8},
        {Feature(151), "::Scripting::NuvroEngine::Experimental::IntegratedSubsystemDescriptor_1Proxy", "NuvroEngine.Experimental",
         "IntegratedSubsystemDescriptor`1", 8},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.name, c.description.proxyName);
        EXPECT_STREQ(c.nameSpace, c.description.nameSpace) << c.name;
        EXPECT_STREQ(c.className, c.description.className) << c.name;
        EXPECT_EQ(c.elementSize, c.description.elementSize) << c.name;
    }
    // Row 303 is the GameCenterPlatform row above. The core module's table can name another
    // assembly, so the assembly must be read from the row and not inferred from the table.
    EXPECT_STREQ("NuvroEngine.GameCenterModule.dll", Core(302 + 1).assembly);
    EXPECT_STREQ("NuvroEngine.CoreModule.dll", Core(302).assembly);
}

TEST_F(ScriptingClassProxyTest, TheDomainStartFillsProxiesSilentlyAndTheManagerEmptiesThem)
{
    EXPECT_EQ(-1, GetObjectCachedPtrField().offset);
    // Capture has to begin before StartDomain, because the lookups whose silence is checked later
    // run inside it.
    LogCapture log;
    StartDomain();
    const ScriptingClassProxy& object = GetObjectProxy();
    ASSERT_NE(nullptr, object.klass);
    EXPECT_STREQ("Object", Scripting::GetClassName(object.klass));
    EXPECT_TRUE(object.array.HasTarget()) << "an empty array held strongly";
    ASSERT_NE(nullptr, object.array.Resolve());
    EXPECT_EQ(0, Scripting::GetArrayLength(object.array.Resolve()));
    EXPECT_EQ(16, GetObjectCachedPtrField().offset);
    EXPECT_NE(nullptr, GetObjectCachedPtrField().field);

    const ScriptingFieldProxy* content = GetGUIContentFields();
    EXPECT_STREQ("Text", content[0].name);
    // The three fields lie 8 bytes apart, at 16, 24 and 32, one pointer-size reference each.
    EXPECT_EQ(16, content[0].offset);
    EXPECT_EQ(24, content[1].offset);
    EXPECT_EQ(32, content[2].offset);
    EXPECT_NE(nullptr, GetGUIContentProxy().klass);
    EXPECT_EQ(nullptr, GetGUIStyleProxy().klass) << "not in this build";
    EXPECT_FALSE(GetGUIStyleProxy().array.HasTarget());

    // Nested classes are looked up by their own name: both UpdateVideo proxies hold one class.
    EXPECT_NE(nullptr, Core(192).proxy->klass);
    // The null check above matters here: two failed lookups would compare equal as well.
    EXPECT_EQ(Core(192).proxy->klass, Core(167).proxy->klass);
    EXPECT_NE(nullptr, Core(213).proxy->klass) << "generic classes under their backtick name";
    EXPECT_EQ(0, log.Count("Cubemap")) << "proxy lookups are silent";
    EXPECT_EQ(0, log.Count("NuvroEngine.Yoga"));

    DestroyManager();
    EXPECT_EQ(nullptr, GetObjectProxy().klass);
    EXPECT_FALSE(GetObjectProxy().array.HasTarget());
    // The kind is checked as well as the target, so a handle that merely lost its target would not
    // pass as emptied.
    EXPECT_EQ(ScriptObjectHandle::kNone, GetObjectProxy().array.kind);
    EXPECT_EQ(-1, GetObjectCachedPtrField().offset);
    EXPECT_EQ(nullptr, GetObjectCachedPtrField().field);
    EXPECT_EQ(-1, GetGUIContentFields()[2].offset);
}

TEST_F(ScriptingClassProxyTest, TheHeldArraysKeepTheirClassesAliveUntilCleanup)
{
    StartDomain();
    // The first collection removes what start-up left unreachable, so the count taken next is a
    // stable baseline; the second must then find nothing more to free.
    ScriptRuntime::CollectGarbage();
    const size_t live = ScriptRuntime::GetLiveObjectCount();
    ScriptRuntime::CollectGarbage();
    EXPECT_EQ(live, ScriptRuntime::GetLiveObjectCount()) << "strong handles keep the arrays";
    // The manager goes first, which empties the handles; only then can a collection reclaim the
    // arrays and bring the count under the baseline.
    DestroyManager();
    ScriptRuntime::CollectGarbage();
    EXPECT_GT(live, ScriptRuntime::GetLiveObjectCount());
}
} // namespace
