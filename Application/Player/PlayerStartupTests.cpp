#include "Application/Player/PlayerStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Modules/AI/Manager/NavMeshAgent.h"
#include "Modules/AI/Manager/NavMeshManager.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Graphics/Lighting/CameraCullingDriver.h"
#include "Runtime/Graphics/Lighting/LightManager.h"
#include "Runtime/Graphics/RenderScene/Culling/SceneCullingDriver.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Application/Player/RecordingPreloadOperation.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
std::vector<std::string> s_RegisteredCalls;

void HearCall(const char* name, const void*)
{
    s_RegisteredCalls.push_back(name);
}

TEST(PlayerStartupTest, TheEngineStartsWithThePlayersCallsAndClasses)
{
    s_RegisteredCalls.clear();
    AddInternalCallObserver(&HearCall);
    CreateGlobalFileSystem();
    PlayerAddScriptBindings();
    const char* arguments[] = {"classes-tests"};
    InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments);
    for (const char* name : {"NuvroEngine.SystemInfo::GetGraphicsMemorySize", "NuvroEngine.CrashReport::GetReports",
                             "NuvroEngine.CrashReport::GetReportData", "NuvroEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler",
                             "NuvroEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                             "NuvroEngine.Handheld::PlayFullScreenMovie_Bindings_Injected", "NuvroEngine.Texture2D::GetRawTextureData",
                             "NuvroEngine.ParticleSystem::Play", "NuvroEngine.TerrainData::Internal_Create",
                             "NuvroEngine.MeshRenderer::get_additionalVertexStreams", "NuvroEngine.AI.NavMeshAgent::SetDestination_Injected",
                             "NuvroEngine.Tilemaps.Tilemap::RefreshTile_Injected"})
        EXPECT_EQ(std::count(s_RegisteredCalls.begin(), s_RegisteredCalls.end(), name), 1) << name;

    // The legacy program class loads as the text asset it derives from.
    ASSERT_TRUE(InitializeEngine());
    const TypeRecord* textAsset = FindTypeByPersistentID(49);
    const TypeRecord* program = FindTypeByPersistentID(109);
    ASSERT_NE(textAsset, nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_STREQ(textAsset->className, "TextAsset");
    EXPECT_STREQ(program->className, "CGProgram");
    EXPECT_EQ(program->base, textAsset);
    // Particle systems, 3D physics with its wheels and cloth, 2D physics, grids and tilemaps,
    // terrains, wind zones and navigation load: their classes are registered and their modules run.
    for (const auto& [id, name] : {std::pair<int32_t, const char*>{198, "ParticleSystem"}, {199, "ParticleSystemRenderer"}, {54, "Rigidbody"},
                                   {146, "WheelCollider"}, {183, "Cloth"}, {50, "Rigidbody2D"}, {156, "TerrainData"}, {218, "Terrain"}, {182, "WindZone"},
                                   {195, "NavMeshAgent"}, {196, "NavMeshSettings"}, {156049354, "Grid"}, {1839735485, "Tilemap"},
                                   {483693784, "TilemapRenderer"}, {19719996, "TilemapCollider2D"}})
    {
        const TypeRecord* type = FindTypeByPersistentID(id);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_STREQ(type->className, name);
        EXPECT_FALSE(IsDeclaredOnlyType(*type)) << name;
    }
    // The navigation manager is made, and the agents follow their transforms' changes.
    EXPECT_NE(GetNavMeshManager(), nullptr);
    EXPECT_NE(NavMeshAgent::s_MoveInterest, -1);
    EXPECT_NE(NavMeshAgent::s_ScaleInterest, -1);
    EXPECT_NE(GetIParticleSystem(), nullptr);
    EXPECT_NE(GetPhysicsModuleInterface(), nullptr);
    EXPECT_NE(GetVehiclesManager(), nullptr);
    EXPECT_NE(GetICloth(), nullptr);
    EXPECT_NE(GetPhysicsManager2D(), nullptr);
    EXPECT_NE(GetITerrainManager(), nullptr);
    // Lights, light probes and the render and lightmap settings load; the cameras cull
    // through the lighting culling driver and see the lights of the light manager.
    for (const auto& [id, name] : {std::pair<int32_t, const char*>{108, "Light"}, {258, "LightProbes"}, {104, "RenderSettings"}, {157, "LightmapSettings"}})
    {
        const TypeRecord* type = FindTypeByPersistentID(id);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_STREQ(type->className, name);
    }
    EXPECT_EQ(GetCameraCullingDriver(), &GetLightingCullingDriver());
    EXPECT_NE(GetLightManager(), nullptr);
    // Shaders loaded from here on turn their keyword names into indices.
    ASSERT_TRUE(ShaderKeywordRegistry::IsCreated());
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("_PLAYER_START_KEYWORD"), kBuiltinShaderKeywordCount);

    CleanupEngine();
    EXPECT_FALSE(ShaderKeywordRegistry::IsCreated());
    CleanupScriptingRuntime();
    DestroyGlobalFileSystem();
    ClearInternalCallObservers();
}
// A program that starts the engine itself gets the shader services of the device layer:
// program parameters are named by the shader property ids the materials set.
TEST(PlayerStartupTest, TheEngineStartNamesProgramParametersByTheirPropertyIds)
{
    ResetGfxDeviceServices();
    ASSERT_TRUE(InitializeEngine());
    const GfxDeviceServices& services = GetGfxDeviceServices();
    const int color = GetPropertyNameID("_Color");
    EXPECT_EQ(services.getPropertyNameID("_Color"), color);
    EXPECT_STREQ(services.getPropertyName(color), "_Color");
    CleanupEngine();
    ResetGfxDeviceServices();
}

// The warm-up joins the callbacks before the first scene once, however often the graphics
// start; without graphics settings or a device nothing else happens.
TEST(PlayerStartupTest, TheGraphicsSettingsStepListsTheWarmUpOnce)
{
    CallbackList<>& beforeFirstScene = GetGlobalCallbacks().playerStart;
    const uint32_t listed = beforeFirstScene.Count();
    PlayerPrepareGraphicsSettings();
    EXPECT_EQ(beforeFirstScene.Count(), listed + 1);
    PlayerPrepareGraphicsSettings();
    EXPECT_EQ(beforeFirstScene.Count(), listed + 1);
    // Without graphics settings the warm-up finds nothing to warm.
    beforeFirstScene.Invoke();
    // The warm-up, listed last, leaves with the test: a repeated run finds the list as
    // this one did.
    beforeFirstScene.RemoveAt(beforeFirstScene.Count() - 1);
    EXPECT_EQ(beforeFirstScene.Count(), listed);
}

// Taking the engine down ends its loading. An operation still queued (a script's unload of
// unused assets, say) is dropped with its waiter and has run no step, and the loading
// manager goes with its thread: a later engine's loop does not run this engine's
// operations on that engine's files and script runtime.
TEST(PlayerStartupTest, TheEngineCleanUpDropsTheLoadsStillQueuedWithTheirWaiters)
{
    bool waiterReleased = false;
    RecordingPreloadOperation* operation = NewAsyncOperation<RecordingPreloadOperation>(kMemDefault);
    operation->SetCompletionCallback([](Object*, void*) { ADD_FAILURE() << "a dropped load completed"; }, nullptr, &waiterReleased,
                                     [](void* released) { *static_cast<bool*>(released) = true; });
    GetPreloadManager().AddToQueue(operation);

    PlayerCleanupEngine();
    EXPECT_FALSE(HasPreloadManager());
    EXPECT_TRUE(waiterReleased);
    EXPECT_EQ(operation->GetReferenceCount(), 1) << "the queue let its reference go";
    EXPECT_FALSE(operation->loaded.load());
    EXPECT_FALSE(operation->finished);

    DestroyPreloadManager();
    operation->Release();
}
} // namespace
