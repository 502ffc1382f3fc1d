#pragma once
// The rich-text component that draws inside a canvas: its geometry goes to its canvas
// renderer and each further material's to a child sub-mesh graphic with a canvas renderer
// of its own. Rebuilds come from the UI's canvas update registry; the text update manager
// runs its per-frame update. A text under no enabled canvas is not regenerated.

#include <cstdint>

#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/RichText/RichSubMeshUI.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
class RichTextUI : public RichTextBase
{
public:
    using SubMeshArray = ScriptRuntime::Array<Ref<RichSubMeshUI>>;

    // Eight empty sub-mesh slots, no rescale yet, then the base's construction.
    void ctor();

    // Start-up: its canvas, orthographic layout, a rect transform and canvas renderer, the
    // mesh and text information, the parsing buffer; without a font asset one warning
    // and the component stays inert, else the sub-mesh children fill the slots from 1.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;
    void OnRectTransformDimensionsChange() override;

    Ref<NuvroEngine::Mesh> mesh() override { return m_mesh; }
    Ref<SubMeshArray> subMeshes() const { return m_subMeshes; }
    NuvroEngine::Canvas* cachedCanvas() const { return m_cachedCanvas.Get(); }
    bool started() const { return m_started; }

    // Dirty requests are dropped while the registry is rebuilding graphics.
    void FlagVerticesDirty() override;
    void FlagLayoutDirty() override;
    void FlagMaterialDirty() override;
    void Rebuild(NuvroEngine::UI::CanvasUpdate update) override;
    // Regenerates when started, active (or forced once), under an enabled canvas and changed.
    void RefreshMesh();
    void RebuildMeshNow() override;
    void InternalUpdate() override;
    void RescaleVertexScale(float ratio);
    // Sub-mesh buffer 0 resized for the quads (at most what one mesh holds), its mesh
    // handed to the canvas renderer.
    void ResizeMainMesh(int32_t quadCount);
    // The first active and enabled canvas on the object or above it; none without one.
    NuvroEngine::Canvas* FindEnabledCanvas();
    // Culled by the clip rectangle unless rectangular masks are told to leave it alone.
    void Cull(NuvroEngine::Rect clipRect, bool validRect) override;
    // The canvas renderers are given no mesh.
    void ClearTextMesh() override;
    void ClearTextMesh(bool) override { ClearTextMesh(); }
    void ForwardFadeColor(NuvroEngine::Color color, float duration, bool ignoreTimeScale, bool useAlpha) override;
    void ForwardFadeAlpha(float alpha, float duration, bool ignoreTimeScale) override;
    int32_t SizeCharacterStorage(Ref<ParsingBuffer> buffer) override { return PrepareCharacters(std::move(buffer)); }
    // Every active sub-mesh takes the text's pivot.
    void UpdateSubMeshPivots();

    // Materials and masks. The outline width written to the drawing material, kept in 0..1;
    // the perspective filter, none while orthographic. Switching the mask off draws with
    // the stencil material under masks, else with the material saved at font loading,
    // else with the font asset's own; the instance the mask made is destroyed.
    void PushOutlineThickness(float value) override;
    void SwitchMaskOff() override;
    // An instance of the shared material made (and handed to the canvas renderer) when
    // there is none, drawn with; on a material with a mask rectangle the hard mask keyword
    // alone and the mask rectangle.
    void SwitchMaskOn();
    NuvroEngine::Vector4 maskInset() const { return m_maskInset; }
    // Kept (the rectangle does not read it), the mask refreshed.
    void set_maskInset(NuvroEngine::Vector4 value);
    // The mask rectangle of the drawing material from the rect, its pivot, position and
    // margins (at least 0), softened by at most the smaller margin.
    void RefreshMask();
    bool maskEnabled() const override { return m_maskEnabled; }

    void UpdateFontAsset() { PrepareFontAsset(); }
    // The shared material kept when it samples the font's atlas, else the font asset's
    // own (a font without one: a warning, the material kept); the material saved with the
    // component stands in for a missing one. Without a font asset the settings' primary one.
    void PrepareFontAsset() override;
    void ApplySharedMaterial(Ref<NuvroEngine::Material> material) override;
    // The text's own instance of the material, made once while the shared material is it.
    Ref<NuvroEngine::Material> GetMaterial(Ref<NuvroEngine::Material> source) override;
    float ComputeMaterialPadding() override;
    float ComputeMaterialPadding(Ref<NuvroEngine::Material> material) override;
    void RefreshMeshPadding() override;
    Ref<MaterialArray> GetMaterials(Ref<MaterialArray> ignored) override;
    Ref<MaterialArray> CollectSharedMaterials() override;
    void ApplySharedMaterials(Ref<MaterialArray> materials) override;
    // Colours go to the text's own instance of its material, made when missing.
    void PushFaceColor(NuvroEngine::Color32 value) override;
    void PushOutlineColor(NuvroEngine::Color32 value) override;
    // No depth test in a screen-space overlay canvas or for overlay text.
    void PushShaderDepth() override;
    // Cull mode 2 (back faces) or 0 on its rendering material and every sub-mesh's.
    void SetCulling() override;
    // The shared material through the object's material modifiers; none without one.
    Ref<NuvroEngine::Material> materialForRendering() override;
    // The canvas renderer draws one material, the rendering material.
    void UpdateMaterial() override;
    // The stencil variant of the base material for the masks above the text, counted again
    // when the stencil is marked for it; the base itself under no mask, the variant held
    // before then kept. A new variant releases the one held before.
    Ref<NuvroEngine::Material> ModifyMaterial(NuvroEngine::Material* baseMaterial) override;
    // The held stencil variant back to the material manager (disabled or destroyed).
    void ReleaseStencilMaterial();
    // A mask above changed: the stencil is counted again at the next material update; the
    // variant held stays until a new one replaces it or the text is disabled.
    void RefreshStencilState() override;

    Ref<SubMeshArray> m_subMeshes;
    Ref<NuvroEngine::Canvas> m_cachedCanvas;
    Ref<NuvroEngine::Material> m_materialInstance;
    Ref<NuvroEngine::Material> m_savedSharedMaterial;
    int32_t m_stencilDepth = 0;
    bool m_maskEnabled = false;
    bool m_isMaskingSet = false;
    NuvroEngine::Vector4 m_maskInset{};
    float m_lastLossyScaleY = -1.0f;
    bool m_started = false;
    bool m_verticesQueued = false;
    bool m_layoutQueued = false;
    bool m_relayoutRequired = false;
    bool m_forceWhenInactive = false;

protected:
    void PushMaterialColor(int32_t propertyId, NuvroEngine::Color32 value);
    int32_t SubMeshSlotCount() const override { return m_subMeshes->Length(); }
    void ResizeSubMeshSlots(int32_t count) override;
    bool SubMeshInUse(int32_t index) const override;
    bool PrepareSubMesh(int32_t index, const MaterialReference& entry) override;
    Ref<NuvroEngine::Mesh> EntryMesh(int32_t index) override;
    bool HasSpareRoom(int32_t length, int32_t quads) const override { return length / 4 - quads > 256; }
    void HideSubMesh(int32_t index) override;
    float EntryPadding(int32_t index) override;
    float LayoutScale() const override { return 1.0f; }
    float LossyScaleY() override { return m_lastLossyScaleY; }
    float Uv1ScaleFactor() override;
    bool CanUploadGeometry() override { return IsActive(); }
    void UploadLayoutGeometry() override;
    void GetLayoutCorners(NuvroEngine::Vector3 (&corners)[4]) override;
};
} // namespace RichText
