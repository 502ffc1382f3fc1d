#pragma once
// The animation binding of skinned mesh renderers' blend-shape weights: a float curve on
// "blendShape." followed by a channel name drives the weight of the channel of that name
// in the renderer's mesh. The curve keeps only the name's CRC-32; each resolution finds
// the channel in the mesh the renderer has then, so a swapped mesh is followed by name.

#include "Runtime/BaseClasses/GenericAnimationBinding.h"

class BlendshapePropertyBinding final : public KolvexAnimation::IGenericBinding
{
public:
    // The custom binding kind the class is registered under; clips store it.
    static constexpr int kBindingType = 20;

    float GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    // An index outside the mesh's channels is reported by the renderer.
    void SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const override;
    void SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&, int32_t) const override {}
    int32_t GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const override;
    // The float type and the channel index, or null without a mesh or such a channel.
    const TypeRecord* GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const override;
    // "m_BlendShapeWeights.Array.data[" + the bound index + "]".
    core::string GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord& record) const override;
    core::string GetAttributeName(const KolvexAnimation::BoundCurveRecord&) const override { return core::string(); }

    // "m_BlendShapeWeights.Array.data[i]" on a skinned mesh renderer whose mesh has
    // channel i: "blendShape." + that channel's name; otherwise an empty string.
    static core::string GetCurveAttributeForPropertyPath(Object* target, const char* propertyPath);
};

// Run by the skinned mesh renderer's class initialisation and clean-up; the binding is
// made only when the animation module is present.
void RegisterBlendshapePropertyBinding();
void CleanupBlendshapePropertyBinding();
BlendshapePropertyBinding* GetBlendshapePropertyBinding();
