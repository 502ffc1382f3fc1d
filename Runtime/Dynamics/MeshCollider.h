#pragma once
// MeshCollider: a collision shape made from a Mesh, its convex hull or its triangles.
// Under a transform whose scale the kit can take (no shear, and for a hull no mirroring)
// with the default cooking options, the shape shares the mesh's own collision mesh and
// passes the scale to the kit; otherwise the collider cooks a mesh of its own with the
// transform's scale and shear baked into the vertices. A triangle shape on a body needs
// the body to be kinematic and is never a trigger.
//
// Stored form (version 3), after the Collider part: m_Convex (bool), align,
// m_CookingOptions (int32), align, m_Mesh (PPtr<Mesh>).

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

class MeshCollider : public Collider
{
public:
    typedef Collider Super;
    static constexpr int kVersion = 3;

    MeshCollider(MemLabelId label, int creationMode) : Collider(label, creationMode) {}
    ~MeshCollider() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    void SetIsTrigger(bool trigger) override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void Cleanup() override;
    void ScaleChanged() override;
    void TransformChanged(bool bodyToo) override;

    // A concave collider cannot be a trigger: turning a trigger concave is refused.
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    // Rebuilds the shape unless the mesh is the one in use and unchanged since.
    void SetSharedMesh(const PPtr<Mesh>& mesh);
    const PPtr<Mesh>& GetSharedMesh() const { return m_Mesh; }
    void SetCookingOptions(int32_t options) { m_CookingOptions = options; }
    int32_t GetCookingOptions() const { return m_CookingOptions; }
    // Whether the shape uses the mesh's own collision mesh (else one the collider cooked).
    bool UsesSharedMesh() const { return m_Shared; }
    bool IsDirty() const { return m_Dirty; }
    const DeferredColliderMessage& GetDeferredMessage() const { return m_DeferredMessage; }

    void OnMeshModified() { m_Dirty = true; }
    void OnMeshDeleted() { Cleanup(); }

private:
    // The collision mesh for the current mesh, options and transform, with the scale the
    // shape must give it; null without a usable mesh or when cooking fails.
    CookedCollisionMesh GetPhysicsMesh(Vector3f& scale, bool& shared);
    void CreateShape(const CookedCollisionMesh& mesh, const Vector3f& scale, const Rigidbody* ignoreRigidbody);
    void QueueDeferredError(const char* text);
    void UnlinkAll();

    bool m_Convex = false;
    bool m_Shared = false;
    PPtr<Mesh> m_Mesh;
    int32_t m_MeshInUse = 0;
    MeshUserNode m_MeshUserNode{this};
    ListNode<Collider> m_BodyNode{this};
    DeferredColliderMessage m_DeferredMessage;
    // The mesh cooked for this collider while its shape uses it (nothing when shared).
    CookedCollisionMesh m_OwnedMesh;
    bool m_Dirty = true;
    int32_t m_CookingOptions = kDefaultCookingOptions;
    int32_t m_OptionsInUse = kDefaultCookingOptions;
};
