#pragma once
// The materials the package derives from its font and sprite materials, shared between
// texts: stencil variants (a copy that draws only inside the masks around a canvas text)
// and fallback materials (a copy of the main font's material pointed at a fallback font's
// atlas). Both are counted: a stencil variant is destroyed when its last user releases
// it, a fallback material only at the next camera or canvas render, so that one released
// and taken again within a frame survives. Main thread only.

#include <cstdint>
#include <vector>

#include "ScriptApi/CoreModule/Material.h"

namespace NuvroEngine
{
class Camera;
class GameObject;
class Transform;
namespace UI
{
class MaskableGraphic;
}
} // namespace NuvroEngine

namespace RichText
{
class RichMaterialManager
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using Material = NuvroEngine::Material;

    // The variant of the base for the stencil id, shared and counted; the base itself
    // (with a warning) when it has no stencil reference property.
    static Ref<Material> AcquireStencilVariant(Ref<Material> baseMaterial, int32_t stencilId);
    // One use fewer; the last destroys the variant. An unknown material does nothing.
    static void ReleaseStencilVariant(Ref<Material> stencilMaterial);
    static Ref<Material> FindBaseOfStencilVariant(Ref<Material> stencilMaterial);
    // Reference `stencilId`; comparison 4 (equal) for a non-zero id, 8 (always) for 0.
    static Ref<Material> ApplyStencilSettings(Ref<Material> material, int32_t stencilId);
    static void RegisterStencilVariant(Ref<Material> baseMaterial, Ref<Material> stencilMaterial, int32_t stencilId);
    static void ForgetStencilVariant(Ref<Material> stencilMaterial);
    static void ReleaseVariantsOfBase(Ref<Material> baseMaterial);
    static void DestroyAllStencilVariants();
    // 2^n - 1 (at most 255) for the n active masks between the object and its sorting
    // root, the object's own masks not counted.
    static int32_t ComputeStencilId(NuvroEngine::GameObject* gameObject);
    // The transform of the nearest canvas that overrides sorting, else of the outermost.
    static Ref<NuvroEngine::Transform> FindMaskRootCanvas(NuvroEngine::Transform* transform);
    // The base through every material modifier on the graphic's object, in component order.
    static Ref<Material> ApplyMaterialModifiers(NuvroEngine::UI::MaskableGraphic* graphic, Ref<Material> baseMaterial);

    // The source's look on the fallback font's atlas, made once per (source, atlas).
    static Ref<Material> AcquireFallbackMaterial(Ref<Material> sourceMaterial, Ref<Material> fallbackMaterial);
    static void AddFallbackReference(Ref<Material> material);
    static void RemoveFallbackReference(Ref<Material> material);
    // One use fewer; at none the material is destroyed before the next render.
    static void ReleaseFallbackReference(Ref<Material> material);
    static void DestroyReleasedFallbackMaterials();
    // Copies the source's properties and keywords into the destination, keeping the
    // destination's atlas and the five atlas-dependent floats.
    static void CopyPresetKeepingAtlas(Ref<Material> source, Ref<Material> destination);
    static void OnCameraPreRender(Ref<NuvroEngine::Camera> camera);
    static void OnCanvasPreRender();

    // Counts for tests.
    static int32_t StencilVariantCount();
    static int32_t FallbackMaterialCount();
    // Forgets every entry without destroying anything (a restarted runtime).
    static void ResetStatics();

    struct StencilVariantEntry
    {
        Ref<Material> sourceMaterial;
        Ref<Material> variantMaterial;
        int32_t refCount;
        int32_t stencilValue;
    };
    struct FallbackMaterialEntry
    {
        int32_t sourceId;
        Ref<Material> sourceMaterial;
        uint64_t fallbackKey;
        Ref<Material> derivedMaterial;
        int32_t refCount;
    };

private:
    static void EnsureHooked();
};
} // namespace RichText
