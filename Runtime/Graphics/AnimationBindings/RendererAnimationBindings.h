#pragma once
// The three binding objects through which animation curves drive renderers:
// - type 21, material references: object-reference curves on "m_Materials.Array.data[N]";
// - type 22, material property values seen by one renderer: float curves on
//   "material." + property name, optionally "." + one component letter (r g b a, x y z w),
//   written into the renderer's own property sheet, never into the shared material;
// - type 26, "m_ReceiveShadows" and "m_SortingOrder".
// The type numbers are stored in animation clips and must keep their values.
//
// Material property binding word: bits 0-27 the property key, 28-29 the component, 30-31
// the kind (0 vector component, 1 colour component, 2 float, 3 not bound). A generated
// binding keys the property by the low 28 bits of its name's CRC-32; the bound value by its
// property name ID.

#include <cstdint>

#include "Runtime/BaseClasses/GenericAnimationBinding.h"

enum RendererAnimationBindingType
{
    kRendererMaterialReferenceBinding = 21,
    kRendererMaterialPropertyBinding = 22,
    kRendererPropertyBinding = 26,
};

enum MaterialPropertyBindingKind : uint32_t
{
    kMaterialBindingVector = 0,
    kMaterialBindingColor = 1,
    kMaterialBindingFloat = 2,
    kMaterialBindingNone = 3,
};

namespace MaterialPropertyBindingWord
{
inline constexpr uint32_t kKeyMask = 0x0FFFFFFFu;
inline uint32_t Make(uint32_t key, uint32_t component, uint32_t kind) { return (key & kKeyMask) | ((component & 3u) << 28) | ((kind & 3u) << 30); }
inline uint32_t Key(uint32_t word) { return word & kKeyMask; }
inline int Component(uint32_t word) { return int((word >> 28) & 3u); }
inline uint32_t Kind(uint32_t word) { return word >> 30; }
}

class RendererAnimationBinding final : public KolvexAnimation::IGenericBinding
{
public:
    float GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    void SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const override;
    void SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record, int32_t instanceID) const override;
    int32_t GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const override;
    const TypeRecord* GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const override;
    core::string GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord& record) const override;
    core::string GetAttributeName(const KolvexAnimation::BoundCurveRecord& record) const override;
};

class RendererMaterialAnimationBinding final : public KolvexAnimation::IGenericBinding
{
public:
    RendererMaterialAnimationBinding();
    float GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    void SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const override;
    void SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record, int32_t instanceID) const override;
    int32_t GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const override;
    const TypeRecord* GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const override;
    core::string GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord& record) const override;
    core::string GetAttributeName(const KolvexAnimation::BoundCurveRecord& record) const override;

private:
    // The blue component of "_EmissionColor" completes an animated emissive colour, which
    // renderers taking part in global illumination pass on.
    int32_t m_EmissionColorName = -1;
};

template<int Capacity>
class GenericPropertyBindingT;

class RendererPropertyBinding final : public KolvexAnimation::IGenericBinding
{
public:
    RendererPropertyBinding();
    ~RendererPropertyBinding();
    RendererPropertyBinding(const RendererPropertyBinding&) = delete;
    RendererPropertyBinding& operator=(const RendererPropertyBinding&) = delete;

    float GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    void SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const override;
    void SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record, int32_t instanceID) const override;
    int32_t GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const override;
    const TypeRecord* GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const override;
    core::string GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord& record) const override;
    core::string GetAttributeName(const KolvexAnimation::BoundCurveRecord& record) const override;

private:
    GenericPropertyBindingT<2>* m_Properties;
};

// Registers the three bindings for the Renderer class when the animation system runs;
// the clean-up withdraws and frees them.
void RegisterRendererAnimationBindings();
void CleanupRendererAnimationBindings();
RendererAnimationBinding* GetRendererAnimationBinding();
RendererMaterialAnimationBinding* GetRendererMaterialAnimationBinding();
RendererPropertyBinding* GetRendererPropertyBinding();
