#pragma once
// Game managers: the engine's project-wide (GlobalGameManager) and per-scene
// (LevelGameManager) singletons, reachable in constant time through 24 manager slots.
// Slot i of the global managers (0-19) is the object with local file ID i + 1 in the
// global managers file.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/CoreString.h"

enum ManagerSlot : int
{
    kPlayerSettings = 0,
    kInputManager = 1,
    kTagManager = 2,
    kAudioManager = 3,
    kScriptMapper = 4,
    kNovaManager = 5,
    kGraphicsSettings = 6,
    kTimeManager = 7,
    kDelayedCallManager = 8,
    kPhysicsManager = 9,
    kBuildSettings = 10,
    kQualitySettings = 11,
    kResourceManager = 12,
    kNavMeshProjectSettings = 13,
    kPhysics2DSettings = 14,
    kClusterInputManager = 15,
    kRuntimeInitializeOnLoadManager = 16,
    kNuvroConnectSettings = 17,
    kStreamingManager = 18,
    kVFXManager = 19,
    kGlobalManagerCount = 20,
    kOcclusionCullingSettings = 20,
    kRenderSettings = 21,
    kLightmapSettings = 22,
    kNavMeshSettings = 23,
    kManagerCount = 24,
};

class GameManager : public Object
{
public:
    GameManager(MemLabelId label, int creationMode) : Object(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Empties every manager slot that holds this manager.
    void CleanupBeforeDestroy() override;

    virtual bool HasContent() const { return true; }
    virtual void EmptyHook23() {}
    virtual void EmptyHook24() {}
};

class GlobalGameManager : public GameManager
{
public:
    GlobalGameManager(MemLabelId label, int creationMode) : GameManager(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // The class name of the object's own type.
    const char* GetName() const override;
};

class LevelGameManager : public GameManager
{
public:
    LevelGameManager(MemLabelId label, int creationMode) : GameManager(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const char* GetName() const override;
};

struct ManagerSlots
{
    Object* managers[kManagerCount];
    const TypeRecord* expectedTypes[kManagerCount];

    // Fills the expected class of every slot by exact class-name lookup.
    static void Resolve();
    static const char* GetSlotClassName(int slot);
};

// The slots themselves: a slot read is one load, made inline in the caller.
extern ManagerSlots g_ManagerSlots;
ManagerSlots& GetManagerContext();
inline Object* GetManagerFromContext(int slot)
{
    return g_ManagerSlots.managers[slot];
}
bool IsManagerPresent(int slot);
void SetManagerInContext(int slot, Object* manager);
// Empties all slots and forgets their expected classes.
void ClearManagerContext();

// A slot takes only an object of its class whose read stayed inside its bytes; anything
// else leaves it empty, as a manager missing from the file does.
// Loads the managers needed before graphics exist (slots 0, 1, 10, 6, 11, 16, those
// whose class the build registers); the empty text on success, else the error message
// naming the first slot left empty.
core::string LoadGlobalManagersNoGraphics(const char* path);
// Loads the other global managers of the slot mask and the assets they reference.
core::string LoadGlobalManagers(const char* path, const char* assetsPath, uint32_t slotMask);

// The preload-data class answers which assets its object lists; until it is
// registered, LoadGlobalManagers loads no listed asset.
typedef void (*PreloadDataAssetsAccessor)(Object* preloadData, dynamic_array<int32_t>& instanceIDs);
void SetPreloadDataAssetsAccessor(PreloadDataAssetsAccessor accessor);
