#pragma once
// Collider2D: the base of every 2D collider. A subclass generates temporary shapes in the
// space of the body the collider attaches to (the nearest usable Rigidbody2D on its
// GameObject or an ancestor, else its scene's static ground body); the base turns them
// into fixtures, keeps the fixtures in step with the component's life cycle and its
// material, and answers bounds and point questions.
//
// Stored form, after the Behaviour part: m_Density (float), m_Material (PPtr),
// m_IsTrigger, m_UsedByEffector, m_UsedByComposite (bools), align, m_Offset (Vector2f).

#include <cstdint>
#include <vector>

#include "Modules/Physics2D/Public/PolygonPaths2D.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct AABB;
class b2Body;
class b2Fixture;
class b2Shape;
class CompositeCollider2D;
class PhysicsMaterial2D;
class Polygon2D;
class Rigidbody2D;
struct PhysicsScene2DData;

// Temporary shapes made by GenerateShapes; they own what they hold and are gone when the
// list is.
class ColliderShapeList2D
{
public:
    ColliderShapeList2D() = default;
    ColliderShapeList2D(const ColliderShapeList2D&) = delete;
    ColliderShapeList2D& operator=(const ColliderShapeList2D&) = delete;
    ~ColliderShapeList2D();

    template<typename Shape>
    Shape& Add()
    {
        Shape* shape = new Shape();
        m_Shapes.push_back(shape);
        return *shape;
    }
    void Add(b2Shape* shape) { m_Shapes.push_back(shape); }
    size_t size() const { return m_Shapes.size(); }
    bool empty() const { return m_Shapes.empty(); }
    b2Shape* operator[](size_t index) const { return m_Shapes[index]; }

private:
    std::vector<b2Shape*> m_Shapes;
};

struct Bounds2D
{
    Vector3f center{0, 0, 0};
    Vector3f extents{0, 0, 0};
};

enum ColliderDestroyMode2D : int
{
    kDestroyShapesReplace = 0,
    kDestroyShapesDeactivate = 1,
    kDestroyShapesDisable = 2,
    kDestroyShapesExcludedBody = 3,
};

class Collider2D : public Behaviour
{
public:
    typedef Behaviour Super;

    Collider2D(MemLabelId label, int creationMode);
    ~Collider2D() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    // Fixtures still alive when the component goes (destroyed without deactivation) go too.
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnDeactivate(int deactivateOperation) override;
    void SetEnabled(bool enabled) override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    virtual void DestroyShapes(int mode, bool sendCallbacks);
    virtual void RecreateShapes(const Rigidbody2D* excluded);
    virtual void SetOffset(const Vector2f& offset);
    // 0: never feeds a composite; 1: the composite takes its polygon shapes; 2: its paths.
    virtual int GetCompositeUsage() const = 0;
    // Appends temporary shapes in body space; false when none can be built.
    virtual bool GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) = 0;
    // The outline in the body's integer coordinates for a composite; false when empty.
    virtual bool GenerateCompositePaths(IntegerPaths2D& paths, const Matrix4x4f& colliderToBody)
    {
        (void)paths, (void)colliderToBody;
        return false;
    }

    // Fits the collider to an outline its GameObject's renderer announces; ignored here.
    virtual void OnSetPolygon2D(const Polygon2D& polygon) { (void)polygon; }

    bool CreateShapes(const Rigidbody2D* excluded);
    // The body the fixtures belong on and the collider-to-body matrix.
    b2Body* FindBodyAndMatrix(const Rigidbody2D* excluded, Matrix4x4f& colliderToBody);
    Rigidbody2D* GetAttachedRigidbody(bool search) const;
    void RefindBody();
    void AttachToRigidbody(Rigidbody2D& rigidbody);
    CompositeCollider2D* FindComposite(Rigidbody2D* rigidbody) const;
    // Whether this collider's geometry goes to its composite instead of its own fixtures.
    bool FeedsComposite() const;
    bool IsHeldByComposite() const;
    void CompositeAdded(CompositeCollider2D& composite);
    void CompositeRemoved(CompositeCollider2D& composite);
    CompositeCollider2D* GetComposite() const { return m_Composite; }
    void SetSharedMaterial(const PPtr<PhysicsMaterial2D>& material);
    void UpdateMaterial();
    // Refilters the fixtures and wakes their body; false when there was nothing to refresh
    // (no fixtures, or the world is stepping).
    bool RefreshFixtures();
    // The same for the fixtures given, whose body is the one given.
    static bool RefreshFixtures(b2Body& body, b2Fixture* const* fixtures, size_t count);
    void WakeTouchingBodies();
    void GetFrictionAndBounciness(float& friction, float& bounciness) const;
    Bounds2D GetBounds();
    bool OverlapPoint(const Vector2f& point);
    void AddFixtures(const ColliderShapeList2D& shapes, bool resetMass);
    void RemoveFixtures(int first, int last, bool resetMass);
    // After a Transform change: rebuild the shapes unless they still fit.
    void SyncShapesToTransform();

    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    // The density the body's mass rule weighs a collider's fixture with: the collider's
    // density on a dynamic body with auto mass, else 1. The library's fixtures carry none.
    static float FixtureMassDensity(const b2Fixture& fixture);
    PhysicsScene2DData* GetScene() const { return m_Scene; }
    const Matrix4x4f& GetShapeMatrix() const { return m_ShapeMatrix; }
    Nuvro::Component* GetAttachedEffector() const { return m_AttachedEffector; }
    void SetAttachedEffector(Nuvro::Component* effector) { m_AttachedEffector = effector; }
    // A component added to the GameObject: an effector becomes the attached one.
    void OnComponentAdded(Nuvro::Component& component);
    // A component removed from the GameObject: when it was the attached effector, the
    // first effector still on the GameObject takes its place.
    void OnComponentRemoved(Nuvro::Component& component);
    // Counts the changes that can alter whether a collider is enabled, has shapes, which
    // body they lie on, or whether an effector uses it: its fixtures made or destroyed, its
    // enabling, loading, deactivation and destruction, its use by an effector set, and a
    // Rigidbody2D's loading and its body made or destroyed. An answer
    // drawn from the colliders holds while the count stays the same; it is never 0, which
    // stands for no answer.
    static uint32_t GetAttachmentGeneration() { return s_AttachmentGeneration; }
    static void MarkAttachmentsChanged()
    {
        if (++s_AttachmentGeneration == 0)
            s_AttachmentGeneration = 1;
    }
    // Whether an effector on the GameObject uses this collider. A change counts as an
    // attachment change: a body's refresh leaves such colliders out.
    bool IsUsedByEffector() const { return m_UsedByEffector; }
    void SetUsedByEffector(bool used)
    {
        if (used != m_UsedByEffector)
            MarkAttachmentsChanged();
        m_UsedByEffector = used;
    }

    float m_Density = 1.0f;
    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger = false;
    bool m_UsedByComposite = false;
    Vector2f m_Offset{0, 0};

protected:
    bool IsActiveInHierarchy() const;
    // The world scale of the collider's Transform, for shape classes that size by it.
    Vector3f GetLossyScale() const;
    // The world bounds of the GameObject's renderer; false without one.
    bool GetRendererWorldBounds(AABB& bounds) const;

private:
    void CreateFixtures(b2Body& body, const ColliderShapeList2D& shapes, bool append);
    void ResetBodyMass(b2Body& body) const;

    static uint32_t s_AttachmentGeneration;
    bool m_UsedByEffector = false;
    dynamic_array<b2Fixture*> m_Fixtures;
    Matrix4x4f m_ShapeMatrix{Matrix4x4f::IdentityTag{}};
    Vector3f m_BodyScale{0, 0, 0};
    Nuvro::Component* m_AttachedEffector = nullptr;
    PhysicsScene2DData* m_Scene = nullptr;
    CompositeCollider2D* m_Composite = nullptr;
};

// Maps a collider-space point with the x and y rows of the matrix.
inline Vector2f MapColliderPoint(const Matrix4x4f& m, const Vector2f& p)
{
    return Vector2f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3), m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3));
}
