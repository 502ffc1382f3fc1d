/*
 * Clamps a surface material's friction and bounciness to the range 0 to 100000, supplies their
 * defaults and names both for serialization.
 */
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"

#include <algorithm>

#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord PhysicsMaterial2D::s_Type;

template<typename Fields>
void PhysicsMaterial2D::TransferFields(Fields& fields)
{
    fields.Basic("friction", friction);
    fields.Basic("bounciness", bounciness);
}

NUVRO_DEFINE_FIELD_TRANSFERS(PhysicsMaterial2D)

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN becomes 0: a material never hands the solver a value it cannot mix.
    friction = friction >= 0.0f ? std::min(friction, 100000.0f) : 0.0f;
    // A bounciness of -0.5 ends as 0 and 250000 as 100000, while 0.4 passes unchanged.
    bounciness = bounciness >= 0.0f ? std::min(bounciness, 100000.0f) : 0.0f;
}

void PhysicsMaterial2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    friction = kDefaultFriction;
    bounciness = kDefaultBounciness;
}
