#pragma once
// TerrainCollider: the collider of a terrain. Its shape is the kit height field of the
// terrain data's heightmap (made by the terrain through the physics module and read back
// through the terrain manager), placed at the terrain's position without rotation. In
// play mode it also copies the box, sphere and capsule colliders of the tree prototypes
// onto every tree, as static actors grouped into a square grid of cells.
//
// Stored form, after the Collider part (m_Material, m_Enabled): m_TerrainData,
// m_EnableTreeColliders (formerly m_CreateTreeColliders).

#include <vector>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

class ITerrainManager;

// The physics module's height field: the kit height field behind the handle the terrain
// keeps. Release gives the kit height field back (shapes made from it keep its samples)
// and frees the handle. The module gives back the kit fields of live handles when it
// stops, so the kit never shuts down with a field alive; such a handle holds none after.
class KitHeightField final : public PhysicsHeightField
{
public:
    explicit KitHeightField(PhysicsKit::HeightField& field);
    void Release() override;
    // Null once the module stopped.
    PhysicsKit::HeightField* GetKitHeightField() const { return m_Field; }
    void ReleaseKitField();

private:
    ~KitHeightField() override = default;

    PhysicsKit::HeightField* m_Field;
    ListNode<KitHeightField> m_Node{this};
};

// A kit height field from the terrain's description; null (and a kit report) when the
// description is not valid or the kit is down.
PhysicsHeightField* CreateKitHeightField(const HeightFieldDescription& description);
// Gives back the kit field of every live handle; run before the kit shuts down.
void ReleaseLiveKitHeightFields();

class TerrainCollider : public Collider
{
public:
    typedef Collider Super;

    TerrainCollider(MemLabelId label, int creationMode) : Collider(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    bool SupportsTrigger() const override { return false; }
    // Terrains never act as triggers: asking for one only warns.
    void SetIsTrigger(bool trigger) override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void Cleanup() override;
    void ScaleChanged() override {}
    void TransformChanged(bool bodyToo) override;
    ShapeFrame GetShapeWorldFrame(Transform& transform) const override;
    void UpdateStaticActorPose() override;
    // Hands the kit the shape's height field again, so that changed samples are picked up.
    virtual void RefreshHeightfieldGeometry();
    // The terrain's change notice: the flags word 256 (the terrain goes away) drops the
    // shape and the trees.
    void OnTerrainChanged(uint32_t flags);

    void SetTerrainData(int32_t terrainDataInstanceID) { m_TerrainData = PPtr<Object>(terrainDataInstanceID); }
    int32_t GetTerrainData() const { return m_TerrainData.GetInstanceID(); }
    void SetEnableTreeColliders(bool enable) { m_EnableTreeColliders = enable; }
    bool GetEnableTreeColliders() const { return m_EnableTreeColliders; }
    const std::vector<PhysicsKit::RigidStatic*>& GetTreeActors() const { return m_TreeActors; }
    const Vector3f& GetInverseTerrainSize() const { return m_InverseTerrainSize; }

private:
    void CreateTreeColliders(ITerrainManager& manager, int32_t terrainData, const Vector3f& terrainSize);
    void ReleaseTreeActors();
    void LinkToTerrainData(ITerrainManager& manager, int32_t terrainData);
    void UnlinkFromTerrainData();

    PPtr<Object> m_TerrainData;
    bool m_EnableTreeColliders = true;
    // The terrain data whose collider list this collider is on; 0 for none.
    int32_t m_LinkedTerrainData = 0;
    // One per grid cell; cells without trees stay null.
    std::vector<PhysicsKit::RigidStatic*> m_TreeActors;
    Vector3f m_InverseTerrainSize{1.0f, 1.0f, 1.0f};
};

// The terrain's way to give a game object's terrain collider its terrain data; installed
// as the terrain-physics interface while the collider class is initialised.
class TerrainPhysicsModule final : public ITerrainPhysics
{
public:
    void SetTerrainData(GameObject& gameObject, int32_t terrainDataInstanceID) override;
};
