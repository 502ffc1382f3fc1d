// The engine modules the player links look their script classes up by name in the
// assemblies the bundle lists: over the default bundle, as the player starts it, every
// class cache of the engine finds each class and method it requires. A script library
// the player does not link, an assembly the bundle does not list or a class a script
// library lacks each leave a required entry unfound, which the lookup logs. The few
// classes the animation and audio script libraries do not define yet are listed with
// their caches.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/ScriptBindings/CoreModuleScriptClasses.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/GameCenterPhysics2DScriptClasses.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
struct ModuleClassCache
{
    const char* assembly;
    void (*build)();
    void (*destroy)();
    // What the cache requires that the module's script library does not define yet, as
    // the lookup names it; empty for none.
    std::vector<std::string> unfound;
};

const ModuleClassCache kModuleClassCaches[] = {
    {"NuvroEngine.CoreModule.dll", &BuildCoreModuleScriptClasses, &DestroyCoreModuleScriptClasses, {}},
    {"NuvroEngine.AIModule.dll", &BuildAIScriptingClasses, &DestroyAIScriptingClasses, {}},
    {"NuvroEngine.AnimationModule.dll", &BuildAnimationScriptingClasses, &DestroyAnimationScriptingClasses,
     {"type [NuvroEngine.AnimationModule.dll]NuvroEngine.Animations.AnimationPlayableOutput",
      "type [NuvroEngine.AnimationModule.dll]NuvroEngine.AnimatorTransitionInfo",
      "type [NuvroEngine.AnimationModule.dll]NuvroEngine.Experimental.Animations.AnimationHumanStream",
      "type [NuvroEngine.AnimationModule.dll]NuvroEngine.Experimental.Animations.AnimationStream",
      "type [NuvroEngine.AnimationModule.dll]NuvroEngine.HumanBone",
      "type [NuvroEngine.AnimationModule.dll]NuvroEngine.SharedBetweenAnimatorsAttribute",
      "type [NuvroEngine.AnimationModule.dll]NuvroEngine.SkeletonBone"}},
    {"NuvroEngine.AudioModule.dll", &BuildAudioScriptingClasses, &DestroyAudioScriptingClasses,
     {"type [NuvroEngine.AudioModule.dll]NuvroEngine.Audio.AudioPlayableOutput"}},
    {"NuvroEngine.DirectorModule.dll", &BuildDirectorScriptingClasses, &DestroyDirectorScriptingClasses, {}},
    {"NuvroEngine.GameCenterModule.dll", &BuildGameCenterScriptingClasses, &DestroyGameCenterScriptingClasses, {}},
    {"NuvroEngine.IMGUIModule.dll", &BuildIMGUIScriptingClasses, &DestroyIMGUIScriptingClasses, {}},
    {"NuvroEngine.InputModule.dll", &BuildInputScriptingClasses, &DestroyInputScriptingClasses, {}},
    {"NuvroEngine.NuvroAnalyticsModule.dll", &BuildNuvroAnalyticsScriptingClasses, &DestroyNuvroAnalyticsScriptingClasses, {}},
    {"NuvroEngine.NuvroWebRequestModule.dll", &BuildNuvroWebRequestScriptingClasses, &DestroyNuvroWebRequestScriptingClasses, {}},
    {"NuvroEngine.PhysicsModule.dll", &BuildPhysicsScriptingClasses, &DestroyPhysicsScriptingClasses, {}},
    {"NuvroEngine.Physics2DModule.dll", &BuildPhysics2DScriptingClasses, &DestroyPhysics2DScriptingClasses, {}},
    {"NuvroEngine.TerrainModule.dll", &BuildTerrainScriptingClasses, &DestroyTerrainScriptingClasses, {}},
    {"NuvroEngine.TextRenderingModule.dll", &BuildTextRenderingScriptingClasses, &DestroyTextRenderingScriptingClasses, {}},
    {"NuvroEngine.TilemapModule.dll", &BuildTilemapScriptingClasses, &DestroyTilemapScriptingClasses, {}},
    {"NuvroEngine.UIModule.dll", &BuildUIScriptingClasses, &DestroyUIScriptingClasses, {}},
    {"NuvroEngine.VFXModule.dll", &BuildVFXScriptingClasses, &DestroyVFXScriptingClasses, {}},
    {"NuvroEngine.VRModule.dll", &BuildVRScriptingClasses, &DestroyVRScriptingClasses, {}},
    {"NuvroEngine.VideoModule.dll", &BuildVideoScriptingClasses, &DestroyVideoScriptingClasses, {}},
    {"NuvroEngine.XRModule.dll", &BuildXRScriptingClasses, &DestroyXRScriptingClasses, {}},
};

using PlayerModuleClassesTest = DefaultBundleTest;

TEST_F(PlayerModuleClassesTest, EveryEngineModuleFindsTheScriptClassesItRequiresInTheBundlesAssemblies)
{
    const std::string_view prefix = "Unable to find ";
    for (const ModuleClassCache& cache : kModuleClassCaches)
    {
        LogCapture log;
        cache.destroy();
        cache.build();
        std::vector<std::string> unfound;
        for (const CapturedLog& record : log.Records())
            if (record.message.compare(0, prefix.size(), prefix) == 0)
                unfound.push_back(record.message.substr(prefix.size()));
        std::sort(unfound.begin(), unfound.end());
        EXPECT_EQ(unfound, cache.unfound) << cache.assembly;
        // The next request (or the next domain) builds the cache anew.
        cache.destroy();
    }
}

TEST_F(PlayerModuleClassesTest, EveryClassOfTheEngineModulesIsRegistered)
{
    std::vector<std::string> declaredOnly;
    size_t count = 0;
    const EngineModule* modules = GetEngineModules(count);
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < modules[i].classCount; ++j)
        {
            const TypeRecord* type = FindTypeByPersistentID(modules[i].classes[j].persistentTypeID);
            if (type == nullptr || IsDeclaredOnlyType(*type))
                declaredOnly.push_back(std::string(modules[i].name) + " " + modules[i].classes[j].className);
        }
    EXPECT_EQ(declaredOnly, std::vector<std::string>());
}
} // namespace
