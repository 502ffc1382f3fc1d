#include "Runtime/Misc/BuildSettings.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/ProcessExit.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

TypeRecord BuildSettings::s_Type;

namespace
{
// The oldest data the player reads: 5.0.0a1.
const EngineVersion kMinimumDataVersion = {5, 0, 0, kEngineReleaseAlpha, 1};
const char kSceneExtension[] = ".nuvro";
const char kAssetsFolder[] = "Assets/";

bool EqualsIgnoringCase(core::string_ref a, core::string_ref b)
{
    return a.size() == b.size() && StrNICmp(a.data(), b.data(), a.size()) == 0;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int32_t PersistentIDOf(const TypeRecord* type)
{
    return type != nullptr ? type->persistentTypeID : -1;
}

const TypeRecord* TypeOfPersistentID(int32_t persistentTypeID)
{
    if (persistentTypeID == -1)
        return nullptr;
    if (const TypeRecord* type = FindTypeByPersistentID(persistentTypeID))
        return type;
    return GetOrCreateUnregisteredType(persistentTypeID);
}
} // namespace

BuildSettings::BuildSettings(MemLabelId label, int creationMode)
    : GlobalGameManager(label, creationMode), m_Scenes(kMemManager), m_PreloadedPlugins(kMemManager), m_EnabledVRDevices(kMemManager),
      m_BuildTags(kMemManager), m_Version("1.6.0"), m_RuntimeClassHashes(kMemManager), m_ScriptHashes(kMemManager),
      m_GraphicsAPIs(kMemManager), m_LevelNames(kMemManager)
{
}

template<typename Fields>
void BuildSettings::TransferFields(Fields& fields)
{
    fields.Version(2);
    TransferStringArray(fields, "scenes", m_Scenes);
    fields.Align();
    TransferStringArray(fields, "preloadedPlugins", m_PreloadedPlugins);
    fields.Align();
    TransferStringArray(fields, "enabledVRDevices", m_EnabledVRDevices);
    fields.Align();
    TransferStringArray(fields, "buildTags", m_BuildTags);
    fields.Align();
    fields.Value("buildGUID", m_BuildGUID);
    fields.Basic("hasShadows", m_HasShadows);
    fields.Basic("hasSoftShadows", m_HasSoftShadows);
    fields.Basic("hasLocalLightShadows", m_HasLocalLightShadows);
    fields.Basic("enableDynamicBatching", m_EnableDynamicBatching);
    fields.Basic("isDebugBuild", m_IsDebugBuild);
    fields.Basic("usesOnMouseEvents", m_UsesOnMouseEvents);
    fields.Basic("hasClusterRendering", m_HasClusterRendering);
    fields.Align();
    fields.String("m_Version", m_Version);
    fields.String("m_AuthToken", m_AuthToken);
    if constexpr (Fields::kReading)
        CheckDataVersion();

    fields.Array("runtimeClassHashes", m_RuntimeClassHashes, [&](RuntimeClassHash& entry) {
        fields.Record("data", "pair", &entry, [&] {
            int32_t persistentTypeID = PersistentIDOf(entry.first);
            fields.Basic("first", persistentTypeID, 0, "Type*");
            if constexpr (Fields::kReading)
                entry.first = TypeOfPersistentID(persistentTypeID);
            fields.Value("second", entry.second);
        });
    }, "map");
    fields.Array("scriptHashes", m_ScriptHashes, [&](ScriptHash& entry) {
        fields.Record("data", "pair", &entry, [&] {
            fields.Value("first", entry.first);
            fields.Value("second", entry.second);
        });
    }, "map");
    TransferBasicArray(fields, "m_GraphicsAPIs", m_GraphicsAPIs);
    fields.Align();
    if constexpr (Fields::kReading)
        SortRuntimeClassHashes();
}

NUVRO_DEFINE_FIELD_TRANSFERS(BuildSettings)

const EngineVersion& GetMinimumBuildDataVersion()
{
    return kMinimumDataVersion;
}

void BuildSettings::CheckDataVersion()
{
    EngineVersion version;
    ParseEngineVersion(version, m_Version.c_str());
    if (version < kMinimumDataVersion)
    {
        ErrorStringObject("Incompatible build settings.", GetInstanceID());
        ExitProcessWithStatus(1);
    }
}

void BuildSettings::SortRuntimeClassHashes()
{
    std::stable_sort(m_RuntimeClassHashes.begin(), m_RuntimeClassHashes.end(), [](const RuntimeClassHash& a, const RuntimeClassHash& b) {
        const int32_t typeA = PersistentIDOf(a.first);
        const int32_t typeB = PersistentIDOf(b.first);
        if (typeA != typeB)
            return typeA < typeB;
        return std::memcmp(a.second.u64, b.second.u64, sizeof(a.second.u64)) < 0;
    });
}

void BuildSettings::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    m_LevelNames.clear();
    m_LevelNames.reserve(m_Scenes.size());
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        m_LevelNames.push_back(FormatString("level%d", static_cast<int>(i)));
}

core::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_LevelNames.size())
        return core::string();
    return m_LevelNames[static_cast<size_t>(index)];
}

int32_t BuildSettings::GetSceneIndex(core::string_ref nameOrPath) const
{
    const int32_t count = GetSceneCount();
    if (nameOrPath.find('/') == core::string_ref::npos)
    {
        for (int32_t i = 0; i < count; ++i)
            if (EqualsIgnoringCase(DeletePathNameExtension(GetLastPathNameComponent(m_Scenes[i])), nameOrPath))
                return i;
        return -1;
    }
    for (int32_t i = 0; i < count; ++i)
        if (EqualsIgnoringCase(m_Scenes[i], nameOrPath))
            return i;
    for (int32_t i = 0; i < count; ++i)
        if (EqualsIgnoringCase(ScenePathToShortPath(m_Scenes[i]), nameOrPath))
            return i;
    return -1;
}

BuildSettings* GetBuildSettings()
{
    return static_cast<BuildSettings*>(GetManagerFromContext(kBuildSettings));
}

void RegisterBuildSettingsClass()
{
    RegisterObjectClass({&BuildSettings::s_Type, GlobalGameManager::GetTypeStatic(), "BuildSettings", "", "Core", 141, sizeof(BuildSettings),
                         &ProduceObjectOfType<BuildSettings>});
}

bool IsPathUnderFolder(core::string_ref path, core::string_ref folder)
{
    const size_t f = !folder.empty() && folder.back() == '/' ? folder.size() - 1 : folder.size();
    const size_t p = !path.empty() && path.back() == '/' ? path.size() - 1 : path.size();
    if (p < f)
        return false;
    if (f == 0)
        return true;
    // A "/" matches only a "/": "A/sets/x" is not under "Assets/".
    for (size_t i = 0; i < f; ++i)
    {
        const char a = path[i];
        const char b = folder[i];
        if (a == b)
            continue;
        if (!IsAsciiLetter(a) || !IsAsciiLetter(b) || ToLowerASCII(a) != ToLowerASCII(b))
            return false;
    }
    if (p == f)
        return true;
    return path[f] == '/' || folder[f - 1] == '/';
}

core::string ScenePathToShortPath(core::string_ref path)
{
    if (IsPathUnderFolder(path, kAssetsFolder))
        return DeletePathNameExtension(GetPathAfterFirstSeparator(path));
    return DeletePathNameExtension(path);
}

core::string SceneNameToScenePath(core::string_ref name)
{
    core::string path(kMemString);
    if (!IsPathUnderFolder(name, kAssetsFolder))
        path.assign(kAssetsFolder);
    path.append(name);
    if (!EndsWithCaseInsensitive(path.c_str(), path.size(), kSceneExtension, sizeof(kSceneExtension) - 1))
        path.append(kSceneExtension);
    return path;
}
