#pragma once
// PhysicMaterial: the friction and bounciness asset of colliders. It owns one kit
// material and keeps it in step with its values; the physics manager's default material
// also drives the kit's first material, which shapes without a material of their own use.
//
// Stored form, after the NamedObject part: dynamicFriction, staticFriction, bounciness
// (float), frictionCombine, bounceCombine (int32).

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"

namespace PhysicsKit
{
class Material;
}

class PhysicMaterial : public NamedObject
{
public:
    typedef NamedObject Super;

    PhysicMaterial(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void ResetToDefaults() override;

    // Pushes the values to the target, or to the asset's own kit material when none.
    void ApplyToKitMaterial(PhysicsKit::Material* target = nullptr) const;
    void ApplyToDefaultKitMaterial() const;
    void ReleaseKitMaterial();
    PhysicsKit::Material* GetKitMaterial() const { return m_KitMaterial; }

    int32_t frictionCombine = 0;
    int32_t bounceCombine = 0;
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;

private:
    PhysicsKit::Material* m_KitMaterial = nullptr;
};
