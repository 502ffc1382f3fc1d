/*
 * Keeps the table of manager slots and fills it from the global managers file.
 * ManagerSlots::Resolve has to run after the classes are registered and before either load,
 * because a slot without an expected class is skipped. LoadGlobalManagersNoGraphics stops at the
 * first slot it cannot fill, whereas LoadGlobalManagers leaves such a slot empty and fails only
 * over the preload data or the assets file. A manager takes itself out of the table before it is
 * destroyed.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Utilities/Word.h"

TypeRecord GameManager::s_Type;
TypeRecord GlobalGameManager::s_Type;
TypeRecord LevelGameManager::s_Type;
ManagerSlots g_ManagerSlots = {};

namespace
{
PreloadDataAssetsAccessor s_PreloadDataAssets = nullptr;

// Indexed by ManagerSlot, so the order has to match the enum: entry 11 is "QualitySettings", as
// kQualitySettings is 11.
const char* const kSlotClassNames[kManagerCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "NovaManager",
    "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
    "QualitySettings", "ResourceManager", "NavMeshProjectSettings", "Physics2DSettings",
    "ClusterInputManager", "RuntimeInitializeOnLoadManager", "NuvroConnectSettings", "StreamingManager",
    "VFXManager", "OcclusionCullingSettings", "RenderSettings", "LightmapSettings", "NavMeshSettings",
};

const char* ClassNameOfOwnType(const Object& object)
{
    const TypeRecord* type = object.GetType();
    return type != nullptr ? type->className : "";
}

// The manager the file holds for the slot, loaded; null when the file has none, holds
// an object of another class there, or its read ran out of the object's bytes: a slot
// is never filled with what a damaged file put in its place.
Object* LoadManagerForSlot(const char* path, int slot)
{
    // Local file IDs start at 1, so slot 11 is looked up as ID 12.
    const int32_t instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, slot + 1);
    Object* manager = PPtr<Object>::Dereference(instanceID);
    if (manager == nullptr || !manager->IsDerivedFrom(g_ManagerSlots.expectedTypes[slot]) || GetPersistentManager().DidReadRunOutOfBounds(instanceID))
        return nullptr;
    return manager;
}
} // namespace

void GameManager::CleanupBeforeDestroy()
{
    // The loop does not stop at the first match, since one manager may sit in several slots. The
    // reference lets the assignment reach the table itself.
    for (Object*& manager : g_ManagerSlots.managers)
        if (manager == this)
            manager = nullptr;
}

const char* GlobalGameManager::GetName() const
{
    return ClassNameOfOwnType(*this);
}

const char* LevelGameManager::GetName() const
{
    return ClassNameOfOwnType(*this);
}

void ManagerSlots::Resolve()
{
    // A class that is not registered leaves null here, which the loads take as a slot to skip.
    for (int slot = 0; slot < kManagerCount; ++slot)
        g_ManagerSlots.expectedTypes[slot] = FindTypeByName(kSlotClassNames[slot]);
}

const char* ManagerSlots::GetSlotClassName(int slot)
{
    return slot >= 0 && slot < kManagerCount ? kSlotClassNames[slot] : "";
}

ManagerSlots& GetManagerContext()
{
    return g_ManagerSlots;
}

bool IsManagerPresent(int slot)
{
    return g_ManagerSlots.managers[slot] != nullptr;
}

void SetManagerInContext(int slot, Object* manager)
{
    g_ManagerSlots.managers[slot] = manager;
}

void ClearManagerContext()
{
    // The expected classes go too, so Resolve has to run again before the next load.
    g_ManagerSlots = ManagerSlots{};
}

void SetPreloadDataAssetsAccessor(PreloadDataAssetsAccessor accessor)
{
    s_PreloadDataAssets = accessor;
}

core::string LoadGlobalManagersNoGraphics(const char* path)
{
    // The order decides which failure is reported: build settings (10) are tried before graphics
    // settings (6).
    static const int kSlots[] = {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings, kQualitySettings, kRuntimeInitializeOnLoadManager};
    for (int slot : kSlots)
    {
        // A manager whose class this build does not hold cannot be in its data either.
        if (g_ManagerSlots.expectedTypes[slot] == nullptr)
            continue;
        Object* manager = LoadManagerForSlot(path, slot);
        // The result is stored even when it is null, so a failed load does not leave an earlier
        // manager in the slot.
        SetManagerInContext(slot, manager);
        if (manager == nullptr)
        {
            return FormatString("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.",
                                kSlotClassNames[slot], slot);
        }
    }
    return core::string();
}

core::string LoadGlobalManagers(const char* path, const char* assetsPath, uint32_t slotMask)
{
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        // Slots end at 19 here, so the shift stays within 32 bits; a mask of 0x800 selects slot 11
        // alone.
        if ((slotMask & (1u << slot)) == 0 || g_ManagerSlots.expectedTypes[slot] == nullptr)
            continue;
        SetManagerInContext(slot, LoadManagerForSlot(path, slot));
    }

    // The preload data is the object with local file ID 1 in the assets file.
    Object* preloadData = PPtr<Object>::Dereference(GetPersistentManager().GetInstanceIDFromPathAndFileID(assetsPath, 1));
    const TypeRecord* preloadType = FindTypeByName("PreloadData");
    if (preloadData == nullptr || preloadType == nullptr || !preloadData->IsDerivedFrom(preloadType))
        return core::string("PreloadData is missing. It should always be there.");

    dynamic_array<int32_t> assets(kMemTempAlloc);
    if (s_PreloadDataAssets != nullptr)
        s_PreloadDataAssets(preloadData, assets);
    // Without an accessor the list is empty and the count passed is 0.
    GetPersistentManager().LoadObjects(assets.data(), static_cast<int>(assets.size()));
    if (GetPersistentManager().LoadFileCompletely(assetsPath) != 0)
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}
