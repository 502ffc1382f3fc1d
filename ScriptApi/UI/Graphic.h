#pragma once
// The base of the UI package's drawn elements (images, texts): a UI behaviour with a
// colour that marks its layout, vertices and material dirty for the canvas update to
// rebuild, and builds its mesh in the class-wide mesh builder: populated by the graphic,
// then edited by the mesh modifiers on its object, in component order.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/ColorTween.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/TweenRunner.h"
#include "ScriptApi/UI/VertexHelper.h"

namespace NuvroEngine
{
class Canvas;
class CanvasRenderer;
class RectTransform;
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

    // A new parent or canvas hierarchy may put the graphic under another canvas.
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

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
    // A renderer that stops culling a dirty graphic has it rebuilt.
    virtual void OnCullingChanged();

    // Fills the shared builder: the graphic's own quad, then each mesh modifier's edit.
    void PopulateSharedMesh();
    // The rectangle the default quad fills: the rect transform's, snapped to whole pixels
    // under a pixel-perfect canvas drawn in screen space with a scale factor.
    virtual NuvroEngine::Rect GetPixelAdjustedRect();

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

    // The one builder every graphic fills, made at first use; tests reset it before the
    // script runtime stops.
    static VertexHelper* SharedVertexHelper();
    static void ResetForTests();

    NuvroEngine::Color m_Color;
    bool m_RaycastTarget = true;
    bool useLegacyMeshGeneration = true;
    // Held as a component, so that this header needs no canvas renderer.
    Ref<NuvroEngine::Component> m_CanvasRenderer;
    Ref<NuvroEngine::Component> m_RectTransform;
    Ref<NuvroEngine::Component> m_Canvas;
    Callbacks m_OnDirtyLayoutCallback;
    Callbacks m_OnDirtyVertsCallback;
    Callbacks m_OnDirtyMaterialCallback;
    // Shown to the collector by the class's traverse function.
    TweenRunner<ColorTween> m_ColorTweenRunner;

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

protected:
    Ref<NuvroEngine::Canvas> FindCanvas();
    // A quad over the pixel-adjusted rectangle in the graphic's colour.
    virtual void OnPopulateMesh(VertexHelper* vh);
    // Where the built mesh goes to the renderer; the renderer's mesh comes with it.
    virtual void UpdateGeometry() { PopulateSharedMesh(); }
    virtual void UpdateMaterial() {}

    bool m_VertsDirty = false;
    bool m_MaterialDirty = false;
};
} // namespace NuvroEngine::UI
