/*
 * Brings the player's engine up in two stages, one before graphics and one with them, and takes it
 * down again. The first stage creates the persistent manager, starts the engine, mounts the data
 * and loads the managers needed early; the second starts graphics and texture uploads, then loads
 * all manager slots. Each stage stops at its first error and leaves what it has built in place, so
 * PlayerCleanupEngine has to cope with a partial start. Queries and hooks that start-up installs
 * in other systems are set back to null during that clean-up.
 */
#include "Application/Player/PlayerStartup.h"

#include "PlatformBindings/IMGUI/GUIMaterialBindings.h"
#include "Runtime/Archive/PlayerDataArchive.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Application/Bindings/ApplicationBindings.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/SceneManager/Bindings/SceneBindings.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Director/Core/PlayableBindings.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/Bindings/MeshRendererBindings.h"
#include "Runtime/Graphics/Bindings/TextureBindings.h"
#include "Runtime/Graphics/ColorGamut.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Application/Player/PlayerBindings.h"
#include "Application/Player/PlayerCameras.h"
#include "Application/Player/PlayerFirstScene.h"
#include "Application/Player/PlayerPlatform.h"
#include "Application/Player/PlayerRendering.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Device/DeviceBindings.h"
#include "PlatformBindings/Input/InputBindings.h"
#include "Runtime/ScriptBindings/SpriteAtlas/SpriteAtlasBindings.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Shaders/Asset/ShaderProgramBlob.h"
#include "Runtime/Shaders/Bindings/GraphicsCapsBindings.h"
#include "Runtime/Shaders/Material/Bindings/MaterialBindings.h"
#include "Runtime/Shaders/Material/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The hooks are read, changed in one field and written back, so the other hooks keep their values.
// Null takes the slice out again.
void SetPreloadUploadSlice(void (*slice)())
{
    PreloadManagerHooks hooks = GetPreloadManagerHooks();
    hooks.processAsyncUploads = slice;
    SetPreloadManagerHooks(hooks);
}
const char kGlobalManagersFile[] = "globalgamemanagers";
const char kGlobalManagersAssetsFile[] = "globalgamemanagers.assets";
// One bit for each slot: a count of 3 would give (1 << 3) - 1 = 7, binary 111. The count has to
// stay below 32, since shifting a 32-bit value by 32 is undefined.
const uint32_t kAllGlobalManagerSlots = (1u << kGlobalManagerCount) - 1;

// Holds the result of InitializeEngine. It lets the clean-up skip the engine's own steps when the
// engine never started or is already down.
bool s_EngineStarted = false;

void RegisterBuiltinResourcePaths(PathNamePersistentManager& manager, const char* bundlePath)
{
    // A bundle path of "/app" gives "/app/Data/nuvro default resources". The second remap is
    // relative and changes only the case of the folder, which matters on a case-sensitive file
    // system.
    manager.SetPathRemap(kDefaultResourcesPath, (core::string(bundlePath) + "/Data/nuvro default resources").c_str());
    manager.SetPathRemap("resources/nuvro_builtin_extra", "Resources/nuvro_builtin_extra");
}

// The player loop reads these two every frame; data without them cannot run.
core::string CheckFrameManagers()
{
    // The first missing manager ends the check and is named in the message; an empty string means
    // both are there.
    for (int slot : {kTimeManager, kDelayedCallManager})
        if (!IsManagerPresent(slot))
            return FormatString("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.",
                                ManagerSlots::GetSlotClassName(slot), slot);
    return core::string();
}

// The display surfaces take their sample count from the current quality level.
bool CurrentQualityAntiAliasing(int32_t* antiAliasing)
{
    // On false the output is left untouched, so the caller must look at the result before the
    // value. The level count is tested before GetCurrent because an empty list has no current
    // level.
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetLevelCount() == 0)
        return false;
    *antiAliasing = quality->GetCurrent().antiAliasing;
    return true;
}

// The quality level chosen at load reads the player preferences; the colour gamut asks
// the main screen; the display surfaces ask the quality level and the active gamut.
void InstallPlatformQueries()
{
    const PlayerPlatform& platform = GetPlayerPlatform();
    QualityApplyFunctions quality = GetQualityApplyFunctions();
    quality.getPreferenceInt = platform.getPreferenceInt;
    SetQualityApplyFunctions(quality);
    SetDisplayGamutQuery(platform.displayIsWideGamut);
    // A platform may leave out either surface setter, so both are tested before the call. The
    // preference and gamut queries above are handed on as they are, null included.
    if (platform.setSurfaceAntiAliasingQuery != nullptr)
        platform.setSurfaceAntiAliasingQuery(&CurrentQualityAntiAliasing);
    if (platform.setSurfaceColorGamutQuery != nullptr)
        platform.setSurfaceColorGamutQuery(&GetActiveColorGamut);
}

// The preloaded shader variant collections compile their variants before the first scene.
void WarmUpPreloadedShaders()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr)
        return;
    for (const PPtr<Object>& reference : settings->GetPreloadedShaders())
    {
        Object* object = reference.Get();
        // An entry may resolve to nothing or to an object of another type; both are skipped. The
        // type test is what makes the static_cast valid.
        if (object != nullptr && object->Is<ShaderVariantCollection>())
            static_cast<ShaderVariantCollection*>(object)->WarmUp();
    }
}

// Mirrors InstallPlatformQueries. The clean-up also calls it when the install was never reached,
// in which case it only writes null over the queries.
void RemovePlatformQueries()
{
    QualityApplyFunctions quality = GetQualityApplyFunctions();
    quality.getPreferenceInt = nullptr;
    SetQualityApplyFunctions(quality);
    SetDisplayGamutQuery(nullptr);
    const PlayerPlatform& platform = GetPlayerPlatform();
    if (platform.setSurfaceAntiAliasingQuery != nullptr)
        platform.setSurfaceAntiAliasingQuery(nullptr);
    if (platform.setSurfaceColorGamutQuery != nullptr)
        platform.setSurfaceColorGamutQuery(nullptr);
    // Reset once the gamut query is gone, so an answer from this platform does not carry over into
    // a later start.
    ResetColorGamutCache();
}
} // namespace

void PlayerPrepareGraphicsSettings()
{
    CallbackList<>& beforeFirstScene = GetGlobalCallbacks().playerStart;
    // Removing before adding keeps a single entry: a first call finds nothing to remove, and a
    // second replaces the entry of the first. Registering alone would warm the shaders once for
    // each graphics start.
    beforeFirstScene.Unregister(&WarmUpPreloadedShaders);
    beforeFirstScene.Register(&WarmUpPreloadedShaders);
    GraphicsSettings* settings = GetGraphicsSettings();
    // The shader platform is derived from the device's renderer, so without a device no defines
    // can be selected. The warm-up is listed either way.
    if (settings != nullptr && HasGfxDevice())
        settings->SelectPlatformShaderDefines(int32_t(ShaderCompilerPlatformForRenderer(GetGfxDevice().GetRenderer())));
}

void PlayerAddScriptBindings()
{
    AddCoreBindingsRegistrar();
    AddPlayerBindingsRegistrar();
    AddGraphicsCapsBindingsRegistrar();
    AddDeviceBindingsRegistrar();
    AddInputBindingsRegistrar();
    AddSpriteAtlasBindingsRegistrar();
    AddTextureBindingsRegistrar();
    AddMeshRendererBindingsRegistrar();
    AddMaterialBindingsRegistrar();
    AddGUIMaterialBindingsRegistrar();
    AddCameraBindingsRegistrar();
    AddSceneBindingsRegistrar();
    AddPlayableHandleBindingsRegistrar();
    // These bindings come as a plain registrar function, so it is added directly and not through a
    // helper of its own.
    AddInternalCallRegistrar(&RegisterApplicationBindings);
}

bool PlayerInitEngineNoGraphics(const char* dataPath, const char* bundlePath)
{
    WaitForNativeDebuggerIfRequested();
    FileSystem::SetCurrentDirectory(dataPath);
    InitPersistentManager();
    // The remaps are set on the persistent manager just created, and before the engine starts, so
    // they are in place for whatever the start and the loads look up.
    RegisterBuiltinResourcePaths(*GetPathNamePersistentManager(), bundlePath);
    s_EngineStarted = InitializeEngine();
    if (!s_EngineStarted)
    {
        PrintConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    RegisterPlayerLoopCallbacks();
    // Installed before any manager is loaded, because the quality level picked during the load
    // already reads the player preferences.
    InstallPlatformQueries();
    // Only stored here; it has to be in place before PlayerInitEngineGraphics starts the graphics
    // side, which runs it.
    SetEngineLifecycleStep(kEngineGraphicsPrepareGraphicsSettings, &PlayerPrepareGraphicsSettings);
    // Mounted ahead of the check and the loads below, so that they can find files held in the
    // archive.
    MountPlayerDataArchive(dataPath, (core::string(dataPath) + "/" + kPlayerDataArchiveName).c_str());

    FileEntry globalManagers((core::string(dataPath) + "/" + kGlobalManagersFile).c_str());
    // The handler is tested first, since the other two questions need one. A folder with this name
    // is turned down like a missing file.
    if (globalManagers.handler == nullptr || !globalManagers.Exists() || globalManagers.IsDirectoryAndExists())
    {
        PrintConsole("No GlobalGameManagers file was found at %s, quitting player!\n", dataPath);
        return false;
    }
    // The loaders report through a string: empty means success, anything else is the message to
    // print.
    const core::string error = LoadGlobalManagersNoGraphics(kGlobalManagersFile);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    // Reached only when every step above has succeeded, so listeners can count on the early
    // managers being loaded.
    GetGlobalCallbacks().didInitialiseEngine.Invoke();
    return true;
}

// Expects PlayerInitEngineNoGraphics to have succeeded: it builds on the persistent manager, the
// graphics settings step and the mounted data from there.
bool PlayerInitEngineGraphics()
{
    // Without a device the player settings skip the load-time cursor step.
    SetGraphicsDevicePresenceQuery(&HasGfxDevice);
    if (!InitializeEngineGraphics())
    {
        PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    // Starting without a device is not an error. The capability check and the sRGB step further
    // down are then left out, while the managers still load.
    if (HasGfxDevice())
    {
        const core::string unsupported = GetGraphicsCaps().CheckMinimumRequirements(GetGfxDevice().GetRenderer());
        if (!unsupported.empty())
        {
            PrintConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
            return false;
        }
    }
    InstallPlayerCameraRendering();
    if (GetPlayerPlatform().installCanvasRendering != nullptr)
        GetPlayerPlatform().installCanvasRendering();
    // Streamed textures of the managers loaded next queue their uploads here. Each
    // integration step of a load gives the uploads a time slice, as each frame does.
    StartAsyncUploadManager();
    SetPreloadUploadSlice(&RunAsyncUploadFrameTimeSlice);
    WaitForManagedDebuggerIfRequested();
    core::string error = LoadGlobalManagers(kGlobalManagersFile, kGlobalManagersAssetsFile, kAllGlobalManagerSlots);
    // The frame managers are checked only after a load without error, so the load's own message is
    // not replaced by a less exact one.
    if (error.empty())
        error = CheckFrameManagers();
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    GetGlobalCallbacks().globalManagersLoaded.Invoke();
    // A negative override: the shaders see the time manager's time.
    SetShaderTimeValues(-1.0f);
    if (HasGfxDevice())
    {
        const PlayerSettings* settings = GetPlayerSettings();
        // Colour space 1 turns sRGB writes on; any other value, or missing player settings, turns
        // them off.
        GetGfxDevice().SetSRGBWrite(settings != nullptr && settings->GetActiveColorSpace() == 1);
    }
    GetGlobalCallbacks().initialiseEngineGraphics.Invoke();
    return true;
}

void PrintPlayerDataFiles()
{
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    if (manager == nullptr)
        return;
    // Indices are tried from 0 upwards until a path comes back empty: with three files the loop
    // prints 0, 1 and 2 and stops at 3.
    for (int32_t index = 0;; ++index)
    {
        const core::string path = manager->PathIDToPathName(index);
        if (path.empty())
            break;
        PrintConsole("Player data file %d: %s\n", index, path.c_str());
    }
}

void PlayerCleanupEngine()
{
    // Loading ends first, while the engine is whole: the operation the loading thread took
    // is finished, the queued ones are dropped with their waiters, and the thread is
    // joined. Left queued, an operation would be run by the next engine's loop with the
    // script wrapper and the files of this one, and the thread would go on reading a
    // persistent manager that the clean-up below destroys.
    DestroyPreloadManager();
    // Only these steps depend on a started engine. Everything after the block runs in every case,
    // because a failed start may already have installed it; a second call skips the block, as the
    // flag is cleared.
    if (s_EngineStarted)
    {
        UnregisterPlayerLoopCallbacks();
        // Before the file reader it reads through stops with the engine.
        SetPreloadUploadSlice(nullptr);
        StopAsyncUploadManager();
        CleanupEngine();
        s_EngineStarted = false;
    }
    SetGraphicsDevicePresenceQuery(nullptr);
    RemovePlatformQueries();
    ReleasePlayerDataArchive();
    // The persistent manager goes last: the loading thread has been joined and the engine cleaned
    // up by now, so neither reads through it any more.
    CleanupPersistentManager();
}

// PlayerCleanupEngine alone leaves the scenes, the script runtime and the job system standing.
// Here they follow the engine, with the job system last so that it outlives the steps before it.
void PlayerCleanupEngineForQuit()
{
    PlayerCleanupEngine();
    PlayerReleaseScenes();
    CleanupScriptingRuntime();
    Scripting::RemoveRuntimeHooks();
    ShutdownJobSystem();
    CleanupJobSystem();
}
