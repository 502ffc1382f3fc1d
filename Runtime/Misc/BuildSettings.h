#pragma once
// What the build contains and how it was made: the scenes in build order (the first is
// loaded at start-up), preloaded plug-ins, VR devices, build tags and identifier, the
// rendering features kept, the data version, the graphics APIs to try, and hashes of
// the runtime classes and scripts. Global manager slot 10; data older than the oldest
// version the player reads ends the process.
//
// Stream form (version 2): "scenes", "preloadedPlugins", "enabledVRDevices",
// "buildTags" (vectors of strings, each aligned after its elements), "buildGUID",
// seven bools (aligned after the last), "m_Version", "m_AuthToken",
// "runtimeClassHashes" (map of int32 persistent type ID, -1 for none, to Hash128),
// "scriptHashes" (map of Hash128 to Hash128), "m_GraphicsAPIs" (vector of int, aligned).

#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

struct EngineVersion;

class BuildSettings : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    typedef std::pair<const TypeRecord*, Hash128> RuntimeClassHash;
    typedef std::pair<Hash128, Hash128> ScriptHash;

    BuildSettings(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Rebuilds the level names "level0", "level1", ... parallel to the scenes.
    void OnLoaded(int loadMode) override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // The scene file name of a build index; empty when the index is out of range.
    core::string GetLevelName(int index) const;
    // The build index of a scene given by name, full path or short path; -1 for none.
    int32_t GetSceneIndex(core::string_ref nameOrPath) const;
    int32_t GetSceneCount() const { return static_cast<int32_t>(m_Scenes.size()); }
    const dynamic_array<core::string>& GetScenes() const { return m_Scenes; }
    void SetScenes(const dynamic_array<core::string>& scenes) { m_Scenes = scenes; }

    const dynamic_array<core::string>& GetEnabledVRDevices() const { return m_EnabledVRDevices; }
    const dynamic_array<core::string>& GetBuildTags() const { return m_BuildTags; }
    const GUID& GetBuildGUID() const { return m_BuildGUID; }
    bool HasShadows() const { return m_HasShadows; }
    bool HasSoftShadows() const { return m_HasSoftShadows; }
    bool HasLocalLightShadows() const { return m_HasLocalLightShadows; }
    void SetShadowsBuilt(bool shadows, bool softShadows, bool localLightShadows)
    {
        m_HasShadows = shadows;
        m_HasSoftShadows = softShadows;
        m_HasLocalLightShadows = localLightShadows;
    }
    bool GetEnableDynamicBatching() const { return m_EnableDynamicBatching; }
    bool IsDebugBuild() const { return m_IsDebugBuild; }
    bool GetUsesOnMouseEvents() const { return m_UsesOnMouseEvents; }
    const core::string& GetVersion() const { return m_Version; }
    void SetVersion(core::string_ref version) { m_Version.assign(version); }
    const dynamic_array<int32_t>& GetGraphicsAPIs() const { return m_GraphicsAPIs; }
    void SetGraphicsAPIs(const dynamic_array<int32_t>& renderers) { m_GraphicsAPIs = renderers; }
    // Sorted by type (persistent type ID, none first), then by hash.
    const dynamic_array<RuntimeClassHash>& GetRuntimeClassHashes() const { return m_RuntimeClassHashes; }
    void SetRuntimeClassHashes(const dynamic_array<RuntimeClassHash>& hashes) { m_RuntimeClassHashes = hashes; }
    const dynamic_array<ScriptHash>& GetScriptHashes() const { return m_ScriptHashes; }

private:
    // Logs "Incompatible build settings." and ends the process when m_Version is older
    // than the oldest data version the player reads.
    void CheckDataVersion();
    void SortRuntimeClassHashes();

    dynamic_array<core::string> m_Scenes;
    dynamic_array<core::string> m_PreloadedPlugins;
    dynamic_array<core::string> m_EnabledVRDevices;
    dynamic_array<core::string> m_BuildTags;
    GUID m_BuildGUID;
    bool m_HasShadows = true;
    bool m_HasSoftShadows = true;
    bool m_HasLocalLightShadows = true;
    bool m_EnableDynamicBatching = true;
    bool m_IsDebugBuild = true;
    bool m_UsesOnMouseEvents = true;
    bool m_HasClusterRendering = false;
    core::string m_Version;
    // Stored and read back only: it is never logged, shown or handed out.
    core::string m_AuthToken;
    dynamic_array<RuntimeClassHash> m_RuntimeClassHashes;
    dynamic_array<ScriptHash> m_ScriptHashes;
    dynamic_array<int32_t> m_GraphicsAPIs;
    dynamic_array<core::string> m_LevelNames;
};

// The oldest data version the player reads.
const EngineVersion& GetMinimumBuildDataVersion();

// The build settings in manager slot 10; null before the global managers are loaded.
BuildSettings* GetBuildSettings();
void RegisterBuildSettingsClass();

// Whether the path lies in the folder (or is the folder): letters compare without
// case, a trailing "/" on either side is ignored.
bool IsPathUnderFolder(core::string_ref path, core::string_ref folder);
// The path without its extension and, under "Assets/", without that first folder.
core::string ScenePathToShortPath(core::string_ref path);
// "Assets/" in front unless the name is under it, ".nuvro" behind unless it ends so.
core::string SceneNameToScenePath(core::string_ref name);
