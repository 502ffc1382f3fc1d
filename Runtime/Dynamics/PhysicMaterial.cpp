/*
 * Keeps a friction and bounciness asset and one kit material in step. OnLoaded creates the kit
 * material once and then pushes the values to it on every load; the asset's own values stay as
 * given, because clamping to the kit's ranges happens only on the way out. When the asset is the
 * manager's default, the same push also goes to the kit's first material. CleanupBeforeDestroy
 * gives the kit material back.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include <algorithm>

#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord PhysicMaterial::s_Type;

namespace
{
// The float just below the largest: the kit takes finite frictions only.
constexpr float kLargestFriction = 3.4028233e38f;

// Negative values become 0 and infinity or the largest float becomes 3.4028233e38, so -2 gives 0
// and 0.6 passes unchanged.
float KitFriction(float value)
{
    return value < 0.0f ? 0.0f : std::min(value, kLargestFriction);
}

// Restitution is held to 0 to 1: 1.5 becomes 1.
float KitBounciness(float value)
{
    return value < 0.0f ? 0.0f : std::min(value, 1.0f);
}
} // namespace

template<typename Fields>
void PhysicMaterial::TransferFields(Fields& fields)
{
    fields.Basic("dynamicFriction", dynamicFriction);
    fields.Basic("staticFriction", staticFriction);
    fields.Basic("bounciness", bounciness);
    fields.Basic("frictionCombine", frictionCombine);
    fields.Basic("bounceCombine", bounceCombine);
}

NUVRO_DEFINE_FIELD_TRANSFERS(PhysicMaterial)

void PhysicMaterial::CleanupBeforeDestroy()
{
    ReleaseKitMaterial();
    Super::CleanupBeforeDestroy();
}

// The kit material is made only when there is none, so one refused by the kit is tried again on
// the next load.
void PhysicMaterial::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (m_KitMaterial == nullptr)
    {
        if (PhysicsKit::Physics* physics = GetKitPhysics())
        {
            // Static friction comes first here, unlike in the stored order. The combine modes are
            // not passed, which is why ApplyToKitMaterial must follow even for a new material.
            m_KitMaterial = physics->createMaterial(KitFriction(staticFriction), KitFriction(dynamicFriction), KitBounciness(bounciness));
            if (m_KitMaterial == nullptr)
                ErrorStringObject("Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.", GetInstanceID());
        }
    }
    ApplyToKitMaterial();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetDefaultMaterial() == this)
        ApplyToDefaultKitMaterial();
}

// Copies the manager's default material if there is another one than this, else takes the built-in
// values. Only the fields change; the kit sees them at the next push.
void PhysicMaterial::ResetToDefaults()
{
    Super::ResetToDefaults();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (const PhysicMaterial* original = manager != nullptr ? manager->GetDefaultMaterial() : nullptr; original != nullptr && original != this)
    {
        SetName((core::string(original->GetName()) + " (Instance)").c_str());
        frictionCombine = original->frictionCombine;
        bounceCombine = original->bounceCombine;
        dynamicFriction = original->dynamicFriction;
        staticFriction = original->staticFriction;
        bounciness = original->bounciness;
        return;
    }
    frictionCombine = 0;
    bounceCombine = 0;
    dynamicFriction = 0.6f;
    staticFriction = 0.6f;
    bounciness = 0.0f;
}

void PhysicMaterial::ApplyToKitMaterial(PhysicsKit::Material* target) const
{
    // No target means the own kit material, which is itself null before the first load, after a
    // refused creation and after release.
    if (target == nullptr)
        target = m_KitMaterial;
    if (target == nullptr)
        return;
    target->setDynamicFriction(KitFriction(dynamicFriction));
    target->setStaticFriction(KitFriction(staticFriction));
    target->setRestitution(KitBounciness(bounciness));
    target->setFrictionCombineMode(PhysicsKit::CombineMode(frictionCombine));
    target->setRestitutionCombineMode(PhysicsKit::CombineMode(bounceCombine));
}

void PhysicMaterial::ApplyToDefaultKitMaterial() const
{
    if (PhysicsKit::Material* first = PhysicsManager::GetDefaultKitMaterial())
        ApplyToKitMaterial(first);
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial == nullptr)
        return;
    // The pointer is cleared after the release, so a second call does nothing and a later OnLoaded
    // can create a new material.
    m_KitMaterial->release();
    m_KitMaterial = nullptr;
}
