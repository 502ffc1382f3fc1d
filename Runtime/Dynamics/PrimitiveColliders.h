#pragma once
// The analytic colliders: a box, a sphere and a capsule, each turning its centre, its size
// parameters and the game object's lossy scale into kit geometry. Negative sizes and
// scales never reach the kit (absolute values, small floors).
//
// Stored forms, after the Collider part:
// - BoxCollider (version 2): m_Size, m_Center; older data carries m_Extents (half the size).
// - SphereCollider (version 2): m_Radius, m_Center.
// - CapsuleCollider (version 1): m_Radius, m_Height, m_Direction (0 X, 1 Y, 2 Z), m_Center.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"

class BoxCollider : public Collider
{
public:
    typedef Collider Super;
    static constexpr int kVersion = 2;

    BoxCollider(MemLabelId label, int creationMode) : Collider(label, creationMode) {}
    ~BoxCollider() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    // Fits the collider to the game object's renderer, else to the default size.
    void Reset() override;
    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    void Cleanup() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void TransformChanged(bool bodyToo) override { PlaceShape(bodyToo); }
    ShapeFrame GetShapeWorldFrame(Transform& transform) const override;

    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& center);
    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }
    // Half extents under the lossy scale times `scaleFactor`, made positive; queues the
    // negative-size warning when a shape exists and an axis was negative.
    Vector3f GetScaledHalfExtents(const Vector3f& scaleFactor = Vector3f(1, 1, 1));
    const DeferredColliderMessage& GetNegativeSizeMessage() const { return m_NegativeSizeMessage; }
    const DeferredColliderMessage& GetStaticBatchMessage() const { return m_StaticBatchMessage; }

private:
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
    DeferredColliderMessage m_NegativeSizeMessage;
    // Fitted to a statically combined mesh, the box need not match the original mesh.
    DeferredColliderMessage m_StaticBatchMessage;
};

class SphereCollider : public Collider
{
public:
    typedef Collider Super;
    static constexpr int kVersion = 2;

    SphereCollider(MemLabelId label, int creationMode) : Collider(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    // Fits the collider to the game object's renderer, else to the default size.
    void Reset() override;
    void OnLoaded(int loadMode) override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void TransformChanged(bool bodyToo) override { PlaceShape(bodyToo); }
    ShapeFrame GetShapeWorldFrame(Transform& transform) const override;

    void SetRadius(float radius);
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    float GetScaledRadius(const Vector3f& scaleFactor = Vector3f(1, 1, 1)) const;

private:
    float m_Radius = 0.5f;
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
};

class CapsuleCollider : public Collider
{
public:
    typedef Collider Super;
    static constexpr int kVersion = 1;

    CapsuleCollider(MemLabelId label, int creationMode) : Collider(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    // Fits the collider to the game object's renderer, else to the default size.
    void Reset() override;
    void OnLoaded(int loadMode) override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void TransformChanged(bool bodyToo) override { PlaceShape(bodyToo); }
    ShapeFrame GetShapeWorldFrame(Transform& transform) const override;

    void SetRadius(float radius);
    void SetHeight(float height);
    void SetCenter(const Vector3f& center);
    void SetDirection(int32_t direction);
    int32_t GetDirection() const { return m_Direction; }
    // Radius and the length of the cylinder part (the height without both caps).
    void GetScaledRadiusAndHeight(float& radius, float& height, const Vector3f& scaleFactor = Vector3f(1, 1, 1)) const;
    // The kit's capsule lies along X; this turns it onto the capsule's axis.
    static Quaternionf AxisRotation(int32_t direction);

private:
    PhysicsKit::Geometry MakeGeometry() const;

    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    int32_t m_Direction = 1;
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
};
