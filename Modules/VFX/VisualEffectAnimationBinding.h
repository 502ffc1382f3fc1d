#pragma once
// The animation binding of visual effects: clips drive an effect's enabled state and the
// float components of its exposed Float, Vector2f, Vector3f and Vector4f properties.
// Binding a property marks it overridden in the effect's exposed-property table, so that
// the property sheet picks the animated value up when it reads the overrides back.
//
// A bound value is named by one word: 0xFFFFFFFF for m_Enabled, otherwise
// (component << 28) | ((name id & 0x7FFFFFF) << 1), component 0-3 for x, y, z, w.
// Attribute names are the property's name, optionally followed by ".x" ... ".w"; they
// are hashed with CRC-32.

#include <cstdint>

#include "Runtime/BaseClasses/GenericAnimationBinding.h"

class VisualEffect;

class VisualEffectAnimationBinding final : public KolvexAnimation::IGenericBinding
{
public:
    // The custom binding kind visual effects are registered under; clips store it.
    static constexpr int kBindingType = 38;
    static constexpr uint32_t kEnabledWord = 0xFFFFFFFFu;

    VisualEffectAnimationBinding();
    ~VisualEffectAnimationBinding() = default;

    float GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    void SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const override;
    void SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&, int32_t) const override {}
    int32_t GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const override;
    // Resolves the record's attribute on an effect: the bool type for m_Enabled, the float
    // type for a property (whose override flag it sets), null otherwise.
    const TypeRecord* GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& word) const override;
    // The stored path of the record's bound value; "" when there is none.
    core::string GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord& record) const override;
    // The attribute text of the record's bound value; "" when there is none.
    core::string GetAttributeName(const KolvexAnimation::BoundCurveRecord& record) const override;

    // The attribute text for a stored path of the effect: "m_Enabled", or an entry of the
    // property sheet's Float or vector arrays by index, with its component suffix; "".
    static core::string GetAttributeNameFromPath(VisualEffect& target, const char* path);
    static uint32_t MakeWord(int32_t nameId, uint32_t component) { return (component << 28) | ((uint32_t(nameId) & 0x7FFFFFFu) << 1); }
};

// Run by the effect's class initialisation and clean-up; registration creates the
// binding only when the animation module is present.
void RegisterVisualEffectAnimationBinding();
void CleanupVisualEffectAnimationBinding();
VisualEffectAnimationBinding* GetVisualEffectAnimationBinding();
