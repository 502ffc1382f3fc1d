#pragma once
// The animation binding of sprite renderers: an object-reference curve on "m_Sprite"
// swaps the renderer's sprite (through SetSprite, so the first sprite sets the size).
// Float curves are not bound here.

#include "Runtime/BaseClasses/GenericAnimationBinding.h"

class SpriteRendererAnimationBinding final : public KolvexAnimation::IGenericBinding
{
public:
    // The custom binding kind the class is registered under; clips store it.
    static constexpr int kBindingType = 23;

    float GetFloatValue(const KolvexAnimation::BoundCurveRecord&) const override { return 0.0f; }
    void SetFloatValue(const KolvexAnimation::BoundCurveRecord&, float) const override {}
    void SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record, int32_t instanceID) const override;
    int32_t GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const override;
    // The sprite class; the index is left as it is.
    const TypeRecord* GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const override;
    core::string GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord&) const override { return core::string(); }
    core::string GetAttributeName(const KolvexAnimation::BoundCurveRecord&) const override { return core::string(); }
};

// Run by the sprite renderer's class initialisation and clean-up; the binding is made
// only when the animation module is present.
void RegisterSpriteRendererAnimationBinding();
void CleanupSpriteRendererAnimationBinding();
SpriteRendererAnimationBinding* GetSpriteRendererAnimationBinding();
