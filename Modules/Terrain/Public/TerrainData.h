#pragma once
// TerrainData: the asset a terrain is made of (heightmap, splat layers, detail objects,
// trees, shaders to keep loaded). Several terrains may share one; each terrain that binds
// the data is one of its users and hears of its changes through TerrainChangedFlags.
//
// Serialized form, after the name: m_SplatDatabase ("SplatDatabase"), m_DetailDatabase
// ("DetailDatabase", holding the tree arrays), m_Heightmap ("Heightmap"), each with meta
// flag 0x1, then m_PreloadShaders ("vector" of PPtr<Shader>).

#include <cstdint>

#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/SplatDatabase.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

class Shader;
class Terrain;
class EngineMessage;

enum TerrainChangedFlags : uint32_t
{
    kTerrainChangedHeightmap = 1,
    kTerrainChangedTrees = 2,
    kTerrainChangedPatchErrors = 4,
    kTerrainChangedFlushEverything = 8,
    kTerrainChangedDetailPatches = 16,
    kTerrainChangedWillBeDestroyed = 256,
};

class TerrainData : public NamedObject, public HeightmapOwner
{
public:
    typedef NamedObject Super;
    TerrainData(MemLabelId label, int creationMode);
    ~TerrainData() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void ApplyQualitySettings() override;
    void CheckConsistency() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // HeightmapOwner.
    int32_t GetOwnerInstanceID() const override { return GetInstanceID(); }
    Vector3f GetBoundsMultiplier() const override { return m_BoundsMultiplier; }
    void NotifyTerrains(uint32_t flags) override { NotifyUsers(flags); }
    void SetBoundsMultiplier(const Vector3f& multiplier) { m_BoundsMultiplier = multiplier; }

    // Each user terrain in pointer order hears of the change, then the components of its
    // game object get the "OnTerrainChanged" message with the flags.
    void NotifyUsers(uint32_t flags);
    // The first live preloaded shader named exactly `name`, else the registered shader of
    // that name; 0 when there is none.
    int32_t FindPreloadedShader(const char* name) const;

    void AddUser(Terrain* terrain);
    // False when the terrain was not a user.
    bool RemoveUser(Terrain* terrain);
    const dynamic_array<Terrain*>& GetUsers() const { return m_Users; }
    // Terrain colliders built on this data; those not on a user terrain's game object get
    // the "OnTerrainChanged" message of every change themselves.
    void AddColliderUser(int32_t colliderInstanceID);
    void RemoveColliderUser(int32_t colliderInstanceID);
    const dynamic_array<int32_t>& GetColliderUsers() const { return m_ColliderUsers; }

    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }
    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    dynamic_array<PPtr<Shader>>& GetPreloadShaders() { return m_PreloadShaders; }

private:
    void TellPartsTheOwner();

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    dynamic_array<PPtr<Shader>> m_PreloadShaders;
    dynamic_array<Terrain*> m_Users;
    dynamic_array<int32_t> m_ColliderUsers;
    Vector3f m_BoundsMultiplier = Vector3f(1, 1, 1);
};

// The "OnTerrainChanged" message (its argument the TerrainChangedFlags word).
const EngineMessage& GetTerrainChangedMessage();
void RegisterTerrainDataClass();
// Forgets the message definitions (tests, with the message table cleared).
void UnregisterTerrainMessages();
