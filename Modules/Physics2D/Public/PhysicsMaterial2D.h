#pragma once
// PhysicsMaterial2D: friction and bounciness shared by colliders, bodies and the 2D
// settings. Stored after the NamedObject part: friction, bounciness (floats).

#include "Runtime/BaseClasses/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
public:
    typedef NamedObject Super;
    static constexpr float kDefaultFriction = 0.4f;
    static constexpr float kDefaultBounciness = 0.0f;

    PhysicsMaterial2D(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    float friction = kDefaultFriction;
    float bounciness = kDefaultBounciness;
};
