#pragma once
// The force-field effectors, meant for trigger colliders: after every step each dynamic
// body touching one of the effector's colliders gets one force for the step and, when
// asked, a drag on its velocities.
// AreaEffector2D pushes in one direction (version 2): m_UseGlobalAngle (bool), align,
// m_ForceAngle, m_ForceMagnitude, m_ForceVariation (floats), m_ForceTarget (int),
// m_Drag, m_AngularDrag (floats).
// PointEffector2D pushes from or pulls towards a source (version 1): m_ForceMagnitude,
// m_ForceVariation, m_DistanceScale (floats), m_ForceSource, m_ForceTarget, m_ForceMode
// (ints), m_Drag, m_AngularDrag (floats).
// BuoyancyEffector2D makes the region below its surface line a fluid (version 1):
// m_SurfaceLevel, m_Density, m_LinearDrag, m_AngularDrag, m_FlowAngle, m_FlowMagnitude,
// m_FlowVariation (floats).

#include <cstdint>

#include "Modules/Physics2D/Public/Effector2D.h"
#include "Runtime/Math/Vector2.h"

class b2Body;
class b2Fixture;
class b2Shape;
struct b2Transform;

enum EffectorSelection2D : int32_t
{
    kEffectorSelectRigidbody = 0,
    kEffectorSelectCollider = 1,
};

enum EffectorForceMode2D : int32_t
{
    kEffectorForceConstant = 0,
    kEffectorForceInverseLinear = 1,
    kEffectorForceInverseSquared = 2,
};

class AreaEffector2D : public Effector2D
{
public:
    typedef Effector2D Super;
    static constexpr int kVersion = 2;

    AreaEffector2D(MemLabelId label, int creationMode) : Effector2D(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnContactBegin(EffectorContact2D&) override {}
    void ApplyEffect(float stepTime) override;
    bool TracksContacts() const override { return true; }
    bool IsDesignedForTrigger() const override { return true; }
    bool IsDesignedForCollision() const override { return false; }

    bool m_UseGlobalAngle = false;
    float m_ForceAngle = 0;
    float m_ForceMagnitude = 10.0f;
    float m_ForceVariation = 0;
    int32_t m_ForceTarget = kEffectorSelectRigidbody;
    float m_Drag = 0;
    float m_AngularDrag = 0;

private:
    EffectorRandom m_Random;
};

class PointEffector2D : public Effector2D
{
public:
    typedef Effector2D Super;
    static constexpr int kVersion = 1;

    PointEffector2D(MemLabelId label, int creationMode) : Effector2D(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnContactBegin(EffectorContact2D&) override {}
    void ApplyEffect(float stepTime) override;
    bool TracksContacts() const override { return true; }
    bool IsDesignedForTrigger() const override { return true; }
    bool IsDesignedForCollision() const override { return false; }

    float m_ForceMagnitude = -10.0f;
    float m_ForceVariation = 0;
    float m_DistanceScale = 1.0f;
    int32_t m_ForceSource = kEffectorSelectRigidbody;
    int32_t m_ForceTarget = kEffectorSelectRigidbody;
    int32_t m_ForceMode = kEffectorForceConstant;
    float m_Drag = 0;
    float m_AngularDrag = 0;

private:
    EffectorRandom m_Random;
};

class BuoyancyEffector2D : public Effector2D
{
public:
    typedef Effector2D Super;
    static constexpr int kVersion = 1;

    BuoyancyEffector2D(MemLabelId label, int creationMode) : Effector2D(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnContactBegin(EffectorContact2D&) override {}
    void ApplyEffect(float stepTime) override;
    bool TracksContacts() const override { return true; }
    bool IsDesignedForTrigger() const override { return true; }
    bool IsDesignedForCollision() const override { return false; }

    float m_SurfaceLevel = 0;
    float m_Density = 2.0f;
    float m_LinearDrag = 5.0f;
    float m_AngularDrag = 5.0f;
    float m_FlowAngle = 0;
    float m_FlowMagnitude = 0;
    float m_FlowVariation = 0;

private:
    EffectorRandom m_Random;
};

// The part of a circle below the horizontal line y = surface: its area and world centroid;
// false when nothing is under.
bool SubmergedCircle2D(const Vector2f& centre, float radius, float surface, float& area, Vector2f& centroid);
// The same for a convex polygon (body-space vertices) at a body transform; a polygon wholly
// under gives the area and centre handed in (body space), taken to world space.
bool SubmergedPolygon2D(const Vector2f* vertices, int count, const b2Transform& transform, float surface, float wholeArea, const Vector2f& wholeCentre,
                        float& area, Vector2f& centroid);
