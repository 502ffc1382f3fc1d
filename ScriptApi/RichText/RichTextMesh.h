#pragma once
// The rich-text component that draws its text as an ordinary mesh in the scene: a mesh
// filter and mesh renderer on its own object for the first material and a child sub-mesh
// object for every further one. It keeps the change flags moving into one regeneration
// per pass of the text update manager: a change queues a graphic rebuild, the rebuild
// prepares the characters when the text changed and runs the layout pass.

#include <cstdint>

#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/RichSubMesh.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace RichText
{
class RichTextMesh : public RichTextBase
{
public:
    using SubMeshArray = ScriptRuntime::Array<Ref<RichSubMesh>>;

    // Eight empty sub-mesh slots (slot 0 stays unused: the component draws entry 0), no
    // rescale yet, then the base's construction.
    void ctor();

    // Start-up: renderer, canvas renderer (hidden), mesh filter (hidden) and mesh, the
    // text information, the parsing buffer; without a font asset one warning naming the
    // object and the component stays inert. Otherwise the sub-mesh children found below
    // it fill the slots from 1.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    Ref<NuvroEngine::Renderer> renderer() override;
    NuvroEngine::MeshFilter* meshFilter();
    // Made on first use, hidden and kept out of saves, and given to the mesh filter.
    Ref<NuvroEngine::Mesh> mesh() override;
    int32_t sortingLayerID() { return renderer()->sortingLayerID(); }
    void set_sortingLayerID(int32_t value) { renderer()->set_sortingLayerID(value); }
    int32_t sortingOrder() { return renderer()->sortingOrder(); }
    void set_sortingOrder(int32_t value) { renderer()->set_sortingOrder(value); }
    Ref<SubMeshArray> subMeshes() const { return m_subMeshes; }
    bool started() const { return m_started; }
    float lastLossyScaleY() const { return m_lastLossyScaleY; }

    // A change queues one graphic rebuild (guarded by its own mark); a layout change asks
    // for the preferred sizes again; a material change pushes the material at once.
    void FlagVerticesDirty() override;
    void FlagLayoutDirty() override;
    void FlagMaterialDirty() override;
    void Rebuild(NuvroEngine::UI::CanvasUpdate update) override;
    // Regenerates when started, active (or forced once while inactive) and changed.
    void RefreshMesh();
    // Regenerates at once, an inactive object too.
    void RebuildMeshNow() override;
    void ForceRegenerate(bool) { m_forceWhenInactive = true; RebuildMeshNow(); }
    // The per-frame update: a changed lossy scale rescales the second UVs of a non-empty text.
    void InternalUpdate() override;
    // Multiplies every second-UV y by |ratio| and uploads them; a ratio that cannot scale
    // (0, infinite or not a number, or a scale leaving 0) refreshes the text fully instead.
    void RescaleVertexScale(float ratio);

    // The sizes of the component's mesh and its sub-meshes together, with no depth.
    NuvroEngine::Bounds ComputeCombinedBounds() override;
    void ClearTextMesh() override { ClearTextMesh(true); }
    // Every buffer zeroed, the zeroed positions uploaded when asked, bounds empty.
    void ClearTextMesh(bool upload) override;
    bool IsWorldSpaceText() const override { return true; }
    int32_t SizeCharacterStorage(Ref<ParsingBuffer> buffer) override { return PrepareCharacters(std::move(buffer)); }

    // Binds the font asset's material again (after a new font asset is assigned).
    void UpdateFontAsset() { PrepareFontAsset(); }
    // The renderer draws the font asset's material, or a custom material of the renderer's
    // that samples the same atlas; without a font asset the settings' primary one is taken.
    void PrepareFontAsset() override;
    void ApplySharedMaterial(Ref<NuvroEngine::Material> material) override;
    // The text's own instance of the material: made once and reused while the shared
    // material is that instance; it becomes the shared material.
    Ref<NuvroEngine::Material> GetMaterial(Ref<NuvroEngine::Material> source) override;
    float ComputeMaterialPadding() override;
    float ComputeMaterialPadding(Ref<NuvroEngine::Material> material) override;
    // Overlay text skips the depth test and draws in the overlay queue of the renderer's
    // own material, which the text draws with from then on.
    void PushShaderDepth() override;
    // 0 no mask keyword, 1 the soft mask, 2 the hard mask; other modes change no keyword.
    int32_t maskMode() const { return m_maskMode; }
    void set_maskMode(int32_t value);
    void ApplyMaskKeywords(int32_t mode);
    // The keywords of the mode, then the mask rectangle (and its softness) on the material.
    void ApplyMask(int32_t mode, NuvroEngine::Vector4 rect);
    void ApplyMask(int32_t mode, NuvroEngine::Vector4 rect, float softnessX, float softnessY);
    void ApplyMaskRect(NuvroEngine::Vector4 rect);
    bool maskEnabled() const override { return m_maskEnabled; }
    // On a material with a mask rectangle: the hard mask keyword alone (on) or none (off),
    // then the mask refreshed. A material without one is left alone.
    void SwitchMaskOn();
    void SwitchMaskOff() override;
    // A switched-on mask gets an instance of the shared material kept for it, made once;
    // the renderer and the shared material are not changed.
    void RefreshMask();
    // A mask above changed: the mask is refreshed before the next regeneration.
    void RefreshStencilState() override;

    // The instance array: the text's own instance, then each sub-mesh's; the shared array
    // then holds the same entries.
    Ref<MaterialArray> GetMaterials(Ref<MaterialArray> ignored) override;
    Ref<MaterialArray> CollectSharedMaterials() override;
    // Each material that samples the atlas its slot draws already replaces the slot's
    // (a sub-mesh only while it draws a font's own material); others are ignored.
    void ApplySharedMaterials(Ref<MaterialArray> materials) override;
    // Colours and the outline width (kept in 0..1) go to the renderer's own material, which
    // the text draws with from then on.
    void PushFaceColor(NuvroEngine::Color32 value) override;
    void PushOutlineColor(NuvroEngine::Color32 value) override;
    void PushOutlineThickness(float value) override;
    // Cull mode 2 (back faces) or 0 on the renderer's material and every sub-mesh's.
    void SetCulling() override;
    void RefreshMeshPadding() override;

    Ref<SubMeshArray> m_subMeshes;
    Ref<NuvroEngine::Renderer> m_renderer;
    Ref<NuvroEngine::MeshFilter> m_meshFilter;
    float m_lastLossyScaleY = -1.0f;
    bool m_started = false;
    bool m_verticesQueued = false;
    bool m_layoutQueued = false;
    bool m_relayoutRequired = false;
    bool m_forceWhenInactive = false;
    Ref<NuvroEngine::Material> m_materialInstance;
    int32_t m_maskMode = 0;
    bool m_maskEnabled = false;
    bool m_maskUpdatePending = false;

protected:
    void PushRendererColor(int32_t propertyId, NuvroEngine::Color32 value);
    int32_t VerticesPerQuad() const override { return m_isVolumetricText ? 8 : 4; }
    int32_t SubMeshSlotCount() const override { return m_subMeshes->Length(); }
    void ResizeSubMeshSlots(int32_t count) override;
    bool SubMeshInUse(int32_t index) const override;
    bool PrepareSubMesh(int32_t index, const MaterialReference& entry) override;
    Ref<NuvroEngine::Mesh> EntryMesh(int32_t index) override;
    void HideSubMesh(int32_t index) override;
    float EntryPadding(int32_t index) override;
    float LossyScaleY() override { return m_lastLossyScaleY; }
    bool CanUploadGeometry() override { return IsActive(); }
    void GetLayoutCorners(NuvroEngine::Vector3 (&corners)[4]) override;
};
} // namespace RichText
