#pragma once
// The base of the UI package's drawn elements (images, texts): a UI behaviour with a
// colour and a material that marks its layout, vertices and material dirty for the canvas
// update to rebuild, and builds its mesh in the class-wide mesh builder: populated by the
// graphic, then edited by the mesh modifiers on its object, in component order. The
// rebuild hands the mesh, the material the material modifiers on its object made of its
// own, and its texture to the canvas renderer. While enabled it is listed in the graphic
// registry under its canvas.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/ColorTween.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/TweenRunner.h"
#include "ScriptApi/UI/VertexHelper.h"

namespace NuvroEngine
{
class Camera;
class Canvas;
class CanvasRenderer;
class Mesh;
class RectTransform;
class Texture;
}

namespace NuvroEngine::UI
{
class Graphic : public UIBehaviour, public ICanvasElement
{
public:
    using Callback = ScriptRuntime::Delegate<void()>;
    using Callbacks = ScriptRuntime::Event<>;

    NuvroEngine::Color color() const { return m_Color; }
    virtual void set_color(NuvroEngine::Color value) { m_Color = value; }
    // Whether the graphic takes raycasts.
    bool raycastTarget() const { return m_RaycastTarget; }
    virtual void set_raycastTarget(bool value) { m_RaycastTarget = value; }
    void ctor()
    {
        m_Color = NuvroEngine::Color{1, 1, 1, 1};
        m_RaycastTarget = true;
        useLegacyMeshGeneration = true;
        m_ColorTweenRunner.Init(Ref<NuvroEngine::NovaBehaviour>(this));
    }
    // The canvas renderer on the same game object, looked up again once it is gone.
    NuvroEngine::CanvasRenderer* canvasRenderer();
    NuvroEngine::RectTransform* rectTransform();
    // The nearest active and enabled canvas on the graphic's object or its active parents,
    // looked up again once dropped or destroyed; null outside any canvas.
    NuvroEngine::Canvas* canvas();

    // The canvas's default material (looked up once); what the graphic draws with unless
    // a material is assigned.
    virtual Ref<NuvroEngine::Material> defaultMaterial();
    virtual Ref<NuvroEngine::Material> material();
    // Another material dirties the material.
    virtual void set_material(Ref<NuvroEngine::Material> value);
    // The material handed to the renderer: material, through every material modifier on
    // the graphic's object in component order.
    virtual Ref<NuvroEngine::Material> materialForRendering();
    // The shared white texture.
    virtual Ref<NuvroEngine::Texture> mainTexture();

    // Enabled: found in the registry under its canvas and fully dirty. Disabled: out of
    // the registry and the rebuild queues, the renderer cleared, the layout rebuilt.
    void OnEnable() override;
    void OnDisable() override;
    // A resized rect rebuilds the vertices, and the layout unless a layout pass resized it.
    void OnRectTransformDimensionsChange() override;
    // A new parent or canvas hierarchy may put the graphic under another canvas.
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;
    void OnDidApplyAnimationProperties() override { FlagAllDirty(); }

    // Each returns at once while the graphic is not active.
    // Layout, then vertices, then material.
    void FlagAllDirty();
    virtual void FlagLayoutDirty();
    virtual void FlagVerticesDirty();
    virtual void FlagMaterialDirty();
    bool verticesDirty() const { return m_VertsDirty; }
    bool materialDirty() const { return m_MaterialDirty; }

    void RegisterDirtyVerticesCallback(Callback action) { m_OnDirtyVertsCallback.Add(action); }
    void UnregisterDirtyVerticesCallback(Callback action) { m_OnDirtyVertsCallback.Remove(action); }
    void RegisterDirtyMaterialCallback(Callback action) { m_OnDirtyMaterialCallback.Add(action); }
    void UnregisterDirtyMaterialCallback(Callback action) { m_OnDirtyMaterialCallback.Remove(action); }
    void RegisterDirtyLayoutCallback(Callback action) { m_OnDirtyLayoutCallback.Add(action); }
    void UnregisterDirtyLayoutCallback(Callback action) { m_OnDirtyLayoutCallback.Remove(action); }

    // The pre-render stage updates what is dirty, unless the renderer culls the graphic.
    void Rebuild(CanvasUpdate update) override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    Ref<NuvroEngine::Transform> transform() override { return UIBehaviour::transform(); }
    ScriptRuntime::Object* QueueObject() override { return this; }
    // A renderer that stops culling a dirty graphic has it rebuilt.
    virtual void OnCullingChanged();

    // Fills the shared builder: the graphic's own quad, then each mesh modifier's edit.
    void PopulateSharedMesh();
    // Builds the mesh again now and hands it to the renderer.
    void RebuildGeometry() { UpdateGeometry(); }
    // The rectangle the default quad fills: the rect transform's, snapped to whole pixels
    // under a pixel-perfect canvas drawn in screen space with a scale factor.
    virtual NuvroEngine::Rect GetPixelAdjustedRect();
    // The point snapped to whole pixels under the same kind of canvas, else unchanged.
    NuvroEngine::Vector2 PixelAdjustPoint(NuvroEngine::Vector2 point);

    // Cross-fades the tint the canvas renderer draws with (not the graphic's colour, nor
    // its mesh) to the target over the duration, on the graphic's tween runner: a new
    // fade stops the running one, and on an inactive object the tint jumps to the target.
    // Nothing without a canvas renderer or with neither channel set; a tint already at
    // the target only stops the running fade.
    virtual void CrossFadeColor(NuvroEngine::Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    // The colour channels, and the alpha when useAlpha.
    virtual void FadeColorTo(NuvroEngine::Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
    {
        CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
    }
    // The alpha alone; the tint's colour channels stay.
    virtual void FadeAlphaTo(float alpha, float duration, bool ignoreTimeScale)
    {
        CrossFadeColor(NuvroEngine::Color{0, 0, 0, alpha}, duration, ignoreTimeScale, true, false);
    }

    // The renderer's depth among the canvas's drawn elements; -1 until it is drawn.
    int32_t depth();
    // Whether a raycast at the point hits the graphic: an active one is hit unless a
    // raycast filter on its object or above refuses the point. A canvas group stops
    // counting for the groups above it once one ignores its parent groups, and a canvas
    // that sorts itself ends the walk after its own object.
    virtual bool Raycast(NuvroEngine::Vector2 sp, NuvroEngine::Camera* eventCamera);

    // The one builder every graphic fills, made at first use; tests reset it before the
    // script runtime stops.
    static VertexHelper* SharedVertexHelper();
    // The one mesh every graphic's built mesh goes through to its renderer, made at
    // first use, hidden and never saved.
    static NuvroEngine::Mesh* WorkMesh();
    static void ResetForTests();

    Ref<NuvroEngine::Material> m_Material;
    NuvroEngine::Color m_Color;
    bool m_RaycastTarget = true;
    bool useLegacyMeshGeneration = true;
    // Held as a component, so that this header needs no canvas renderer.
    Ref<NuvroEngine::Component> m_CanvasRenderer;
    Ref<NuvroEngine::Component> m_RectTransform;
    Ref<NuvroEngine::Component> m_Canvas;
    // These and the tween runner are shown to the collector by the class's traverse
    // function, so a callback's target lives while registered and a graphic listening to
    // itself is reclaimed with it.
    Callbacks m_OnDirtyLayoutCallback;
    Callbacks m_OnDirtyVertsCallback;
    Callbacks m_OnDirtyMaterialCallback;
    TweenRunner<ColorTween> m_ColorTweenRunner;

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    // Withdrawn forms of the mesh population, kept for old scripts: the vertex list form
    // does nothing; the mesh form (script name OnPopulateMesh too) fills the mesh with
    // what the builder form makes.
    [[deprecated("Use OnPopulateMesh instead.")]] virtual void OnFillVertexList(Ref<VertexHelper::List<UIVertex>> vbo) { (void)vbo; }
    [[deprecated("Use OnPopulateMesh(VertexHelper vh) instead.")]] virtual void OnPopulateMeshOfMesh(NuvroEngine::Mesh* m);

protected:
    Ref<NuvroEngine::Canvas> FindCanvas();
    // A quad over the pixel-adjusted rectangle in the graphic's colour.
    virtual void OnPopulateMesh(VertexHelper* vh);
    // The shared builder filled and handed to the renderer through the work mesh.
    virtual void UpdateGeometry();
    // The renderer gets one material slot with the material for rendering, and the
    // main texture; nothing while the graphic is not active.
    virtual void UpdateMaterial();

    bool m_VertsDirty = false;
    bool m_MaterialDirty = false;
};
} // namespace NuvroEngine::UI
