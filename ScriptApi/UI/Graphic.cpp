/*
 * Turns an element's state into a mesh, material and texture on its canvas renderer, and decides
 * whether a screen point hits it. Changes set dirty flags and register with LayoutRebuildRequests;
 * Rebuild later does the work at the PreRender stage, geometry before material. Geometry passes
 * through one vertex helper and one mesh shared by the graphics, so a fill has to reach its
 * renderer before the next one starts. The cached canvas is also the one the graphic is registered
 * under, so it is unregistered or remembered before the cache is dropped.
 */
#include "ScriptApi/UI/Graphic.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/GraphicRegistry.h"
#include "ScriptApi/UI/LayoutRebuildRequests.h"
#include "ScriptApi/UI/MaterialModifier.h"
#include "ScriptApi/UI/MeshEffects.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
Ref<VertexHelper>& SharedBuilder()
{
    static Ref<VertexHelper> builder;
    return builder;
}
Ref<NuvroEngine::Mesh>& SharedWorkMesh()
{
    static Ref<NuvroEngine::Mesh> mesh;
    return mesh;
}
Ref<NuvroEngine::Material>& DefaultUIMaterial()
{
    static Ref<NuvroEngine::Material> material;
    return material;
}
Ref<NuvroEngine::Texture>& WhiteTexture()
{
    static Ref<NuvroEngine::Texture> texture;
    return texture;
}
// Hidden, not saved, not editable and not unloaded with unused assets.
constexpr int32_t kWorkMeshHideFlags = 61;
} // namespace

// Made on first use and then shared, so its content lasts only until the next graphic fills it.
// Code that fills it has to clear it first.
VertexHelper* Graphic::SharedVertexHelper()
{
    if (SharedBuilder().Get() == nullptr)
        SharedBuilder() = ScriptRuntime::New<VertexHelper>();
    return SharedBuilder().Get();
}

// Holds the geometry of whichever graphic was filled last. UpdateGeometry fills it and passes it
// to the renderer in one go for that reason.
NuvroEngine::Mesh* Graphic::WorkMesh()
{
    if (SharedWorkMesh().Get() == nullptr)
    {
        SharedWorkMesh() = ScriptRuntime::New<NuvroEngine::Mesh>();
        SharedWorkMesh()->set_name(System::String::New(std::string("Shared UI Mesh")));
        SharedWorkMesh()->set_hideFlags(kWorkMeshHideFlags);
    }
    return SharedWorkMesh().Get();
}

// Drops the shared objects, which otherwise live as long as the process. The builder is disposed
// while its reference is still there. Builder, mesh and default material are made or fetched again
// when next asked for; the white texture returns with the next OnEnable.
void Graphic::ResetForTests()
{
    if (SharedBuilder().Get() != nullptr)
        SharedBuilder()->Dispose();
    SharedBuilder() = nullptr;
    SharedWorkMesh() = nullptr;
    DefaultUIMaterial() = nullptr;
    WhiteTexture() = nullptr;
    GraphicRegistry::ResetForTests();
    ListPool<Ref<NuvroEngine::Component>>::ResetForTests();
    ListPool<Ref<BaseMeshEffect>>::ResetForTests();
    ListPool<Ref<NuvroEngine::Canvas>>::ResetForTests();
}

// Looked up once and cached. Without a renderer on the object the result is null and the next call
// searches again.
NuvroEngine::CanvasRenderer* Graphic::canvasRenderer()
{
    if (m_CanvasRenderer == nullptr)
        m_CanvasRenderer = Ref<NuvroEngine::Component>(GetComponent<NuvroEngine::CanvasRenderer>().Get());
    return static_cast<NuvroEngine::CanvasRenderer*>(m_CanvasRenderer.Get());
}

// Null when the object has a plain transform, because the cast then fails; callers that read the
// rectangle check for this.
NuvroEngine::RectTransform* Graphic::rectTransform()
{
    if (m_RectTransform.Get() == nullptr)
        m_RectTransform = Ref<NuvroEngine::Component>(dynamic_cast<NuvroEngine::RectTransform*>(transform().Get()));
    return static_cast<NuvroEngine::RectTransform*>(m_RectTransform.Get());
}

// The cache is cleared on enabling, on a parent change and on a canvas hierarchy change. A null
// result is not remembered, so a graphic outside a canvas walks its parents on each call.
NuvroEngine::Canvas* Graphic::canvas()
{
    if (m_Canvas == nullptr)
        m_Canvas = Ref<NuvroEngine::Component>(FindCanvas().Get());
    return m_Canvas == nullptr ? nullptr : static_cast<NuvroEngine::Canvas*>(m_Canvas.Get());
}

// Climbs from the graphic's own object and takes the nearest canvas that is active and enabled.
// Objects that fail the test are passed over without ending the climb: with a disabled canvas on
// the parent and an enabled one on the grandparent, the grandparent's is returned.
Ref<NuvroEngine::Canvas> Graphic::FindCanvas()
{
    Ref<System::Collections::Generic::List<Ref<NuvroEngine::Canvas>>> found = ListPool<Ref<NuvroEngine::Canvas>>::Get();
    Ref<NuvroEngine::Canvas> result;
    for (Ref<NuvroEngine::Transform> current = transform(); current != nullptr && result == nullptr; current = current->parent())
    {
        if (!current->gameObject()->activeInHierarchy())
            continue;
        // One pooled list serves each level of the climb, so the previous object's canvases are
        // removed first.
        found->Clear();
        current->GetComponents<NuvroEngine::Canvas>(found);
        for (int32_t i = 0; i < found->Count(); ++i)
        {
            Ref<NuvroEngine::Canvas> candidate = (*found.Get())[i];
            if (candidate != nullptr && candidate->isActiveAndEnabled())
            {
                result = candidate;
                break;
            }
        }
    }
    ListPool<Ref<NuvroEngine::Canvas>>::Release(found);
    return result;
}

// The canvas is asked once; afterwards graphics without a material of their own share the cached
// one.
Ref<NuvroEngine::Material> Graphic::defaultMaterial()
{
    if (DefaultUIMaterial().Get() == nullptr)
        DefaultUIMaterial() = NuvroEngine::Canvas::GetDefaultCanvasMaterial();
    return DefaultUIMaterial();
}

Ref<NuvroEngine::Material> Graphic::material()
{
    return m_Material != nullptr ? m_Material : defaultMaterial();
}

void Graphic::set_material(Ref<NuvroEngine::Material> value)
{
    // Compared by identity, so setting the same material again causes no rebuild.
    if (m_Material.Get() == value.Get())
        return;
    m_Material = std::move(value);
    FlagMaterialDirty();
}

// Starts from the graphic's material and passes it through the object's material modifiers in
// component order, each receiving the result of the one before: modifiers A then B give
// B(A(material)). The loop does not look at a modifier's enabled state.
Ref<NuvroEngine::Material> Graphic::materialForRendering()
{
    Ref<System::Collections::Generic::List<Ref<NuvroEngine::Component>>> components = ListPool<Ref<NuvroEngine::Component>>::Get();
    GetComponents<NuvroEngine::Component>(components);
    Ref<NuvroEngine::Material> current = material();
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        if (auto* modifier = dynamic_cast<IMaterialModifier*>((*components.Get())[i].Get()))
            current = modifier->ModifyMaterial(current.Get());
    }
    ListPool<Ref<NuvroEngine::Component>>::Release(components);
    return current;
}

Ref<NuvroEngine::Texture> Graphic::mainTexture()
{
    // Filled by the first OnEnable, so it is null until some graphic has been enabled.
    return WhiteTexture();
}

void Graphic::OnEnable()
{
    UIBehaviour::OnEnable();
    // Parents may have changed while the graphic was disabled, so the canvas is searched afresh
    // before registering under it.
    m_Canvas = nullptr;
    GraphicRegistry::RegisterGraphicForCanvas(canvas(), this);
    if (WhiteTexture().Get() == nullptr)
        WhiteTexture() = Ref<NuvroEngine::Texture>(NuvroEngine::Texture2D::whiteTexture().Get());
    FlagAllDirty();
}

void Graphic::OnDisable()
{
    // Uses the cached canvas, which is the one the graphic registered under. The pending rebuild
    // is withdrawn next, and the renderer cleared so that it stops drawing the last mesh.
    GraphicRegistry::UnregisterGraphicForCanvas(canvas(), this);
    LayoutRebuildRequests::Current().UnregisterForGraphicRebuild(this);
    if (NuvroEngine::CanvasRenderer* renderer = canvasRenderer(); NuvroEngine::Object::op_Implicit(renderer))
        renderer->Clear();
    // Marked directly, because FlagLayoutDirty does nothing unless IsActive() holds.
    LayoutRebuildRequests::Current().MarkLayoutForRebuild(rectTransform());
    UIBehaviour::OnDisable();
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!gameObject()->activeInHierarchy())
        return;
    FlagVerticesDirty();
    // During a layout rebuild the size change can come from the layout itself, and marking it
    // again would ask for another pass over the same elements. The vertices are marked either way,
    // since they depend on the size.
    if (!LayoutRebuildRequests::Current().IsRebuildingLayout())
        FlagLayoutDirty();
}

// Runs while the old parent is still in place, so the old canvas loses the graphic and the old
// layout is marked. OnTransformParentChanged does the counterpart for the new parent.
void Graphic::OnBeforeTransformParentChanged()
{
    GraphicRegistry::UnregisterGraphicForCanvas(canvas(), this);
    LayoutRebuildRequests::Current().MarkLayoutForRebuild(rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    UIBehaviour::OnTransformParentChanged();
    m_Canvas = nullptr;
    // An inactive graphic only loses its cached canvas here; OnEnable finds the new one and
    // registers later.
    if (!IsActive())
        return;
    GraphicRegistry::RegisterGraphicForCanvas(canvas(), this);
    FlagAllDirty();
}

void Graphic::OnCanvasHierarchyChanged()
{
    UIBehaviour::OnCanvasHierarchyChanged();
    // Remembered before the cache is cleared, both to see whether the canvas changed and to
    // unregister from the right one.
    Ref<NuvroEngine::Component> former = m_Canvas;
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    NuvroEngine::Canvas* found = canvas();
    // With the same canvas, or none before and after, the registration stands and nothing is
    // rebuilt.
    if (found == former.Get())
        return;
    GraphicRegistry::UnregisterGraphicForCanvas(static_cast<NuvroEngine::Canvas*>(former.Get()), this);
    if (IsActive())
        GraphicRegistry::RegisterGraphicForCanvas(found, this);
}

void Graphic::FlagAllDirty()
{
    FlagLayoutDirty();
    FlagVerticesDirty();
    FlagMaterialDirty();
}

void Graphic::FlagLayoutDirty()
{
    if (!IsActive())
        return;
    LayoutRebuildRequests::Current().MarkLayoutForRebuild(rectTransform());
    // Invoked after the request is made, so a listener finds the layout already marked.
    m_OnDirtyLayoutCallback.Invoke();
}

// The flag records what has to be redone, and the registration gets Rebuild called. An inactive
// graphic records neither; OnEnable marks everything instead.
void Graphic::FlagVerticesDirty()
{
    if (!IsActive())
        return;
    m_VertsDirty = true;
    LayoutRebuildRequests::Current().RegisterForGraphicRebuild(this);
    m_OnDirtyVertsCallback.Invoke();
}

// Kept apart from the vertices so that a change of material alone reaches the renderer without
// filling the mesh again.
void Graphic::FlagMaterialDirty()
{
    if (!IsActive())
        return;
    m_MaterialDirty = true;
    LayoutRebuildRequests::Current().RegisterForGraphicRebuild(this);
    m_OnDirtyMaterialCallback.Invoke();
}

void Graphic::Rebuild(CanvasUpdate update)
{
    NuvroEngine::CanvasRenderer* renderer = canvasRenderer();
    // A culled graphic keeps its dirty flags, and OnCullingChanged registers it again once it is
    // visible. Clearing the flags here would lose the pending change.
    if (renderer == nullptr || renderer->cull())
        return;
    if (update != CanvasUpdate::PreRender)
        return;
    if (m_VertsDirty)
    {
        try
        {
            UpdateGeometry();
        }
        catch (const ScriptRuntime::ScriptException&)
        {
            // A fill refused at the vertex limit leaves the vertices dirty; a material
            // change made meanwhile still reaches the renderer.
            if (m_MaterialDirty)
            {
                UpdateMaterial();
                m_MaterialDirty = false;
            }
            // Passed on so that the caller still learns of the failure after the material has been
            // dealt with.
            throw;
        }
        // Cleared only after UpdateGeometry has returned, so a fill that throws is not taken for
        // done.
        m_VertsDirty = false;
    }
    if (m_MaterialDirty)
    {
        UpdateMaterial();
        m_MaterialDirty = false;
    }
}

// Builds the vertices in the shared helper, copies them to the shared mesh and gives that to the
// renderer. Another graphic filling the helper between these steps would put its shape on this
// renderer.
void Graphic::UpdateGeometry()
{
    PopulateSharedMesh();
    NuvroEngine::Mesh* mesh = WorkMesh();
    SharedVertexHelper()->FillMesh(mesh);
    canvasRenderer()->SetMesh(mesh);
}

void Graphic::UpdateMaterial()
{
    // Rebuild clears the material flag even when this returns early; enabling the graphic marks
    // the material again.
    if (!IsActive())
        return;
    NuvroEngine::CanvasRenderer* renderer = canvasRenderer();
    // The slot has to exist before a material is put into slot 0.
    renderer->set_materialCount(1);
    renderer->SetMaterial(materialForRendering().Get(), 0);
    renderer->SetTexture(mainTexture().Get());
}

// Picks up the work Rebuild skipped while the graphic was culled. With both flags clear, the
// renderer is up to date and no request is made.
void Graphic::OnCullingChanged()
{
    NuvroEngine::CanvasRenderer* renderer = canvasRenderer();
    if (renderer != nullptr && !renderer->cull() && (m_VertsDirty || m_MaterialDirty))
        LayoutRebuildRequests::Current().RegisterForGraphicRebuild(this);
}

NuvroEngine::Rect Graphic::GetPixelAdjustedRect()
{
    NuvroEngine::RectTransform* rect = rectTransform();
    if (rect == nullptr)
        return NuvroEngine::Rect{0, 0, 0, 0};
    NuvroEngine::Canvas* owner = canvas();
    // Pixel adjustment needs a canvas that is not in world space, has a scale other than 0 and
    // asks for pixel-perfect drawing; otherwise the plain rectangle is returned. The null test
    // comes first because the others read the canvas.
    if (owner == nullptr || owner->renderMode() == NuvroEngine::RenderMode::WorldSpace || owner->scaleFactor() == 0.0f || !owner->pixelPerfect())
        return rect->rect();
    return NuvroEngine::RectTransformUtility::PixelAdjustRect(rect, owner);
}

// Follows the same conditions as GetPixelAdjustedRect, so points and rectangles are adjusted or
// left alone together.
NuvroEngine::Vector2 Graphic::PixelAdjustPoint(NuvroEngine::Vector2 point)
{
    NuvroEngine::Canvas* owner = canvas();
    if (owner == nullptr || owner->renderMode() == NuvroEngine::RenderMode::WorldSpace || owner->scaleFactor() == 0.0f || !owner->pixelPerfect())
        return point;
    return NuvroEngine::RectTransformUtility::PixelAdjustPoint(point, transform().Get(), owner);
}

void Graphic::PopulateSharedMesh()
{
    VertexHelper* builder = SharedVertexHelper();
    NuvroEngine::RectTransform* rect = rectTransform();
    // Without a rect transform the sizes of -1 lead to the clearing branch below. A size of 0
    // still counts as valid and calls OnPopulateMesh; only a negative width or height gives no
    // geometry. Clearing matters there because the helper may still hold another graphic's
    // vertices.
    NuvroEngine::Rect area = rect != nullptr ? rect->rect() : NuvroEngine::Rect{0, 0, -1, -1};
    if (area.width >= 0 && area.height >= 0)
        OnPopulateMesh(builder);
    else
        builder->Clear();

    Ref<VertexHelper::List<Ref<BaseMeshEffect>>> modifiers = ListPool<Ref<BaseMeshEffect>>::Get();
    GetComponents<BaseMeshEffect>(modifiers);
    // Effects run in component order on the same helper, so each sees the vertices the earlier
    // ones left. They also run when the helper was just cleared and have to cope with no vertices.
    for (int32_t i = 0; i < modifiers->Count(); ++i)
        (*modifiers)[i]->ModifyMesh(builder);
    ListPool<Ref<BaseMeshEffect>>::Release(modifiers);
}

// Fills the caller's mesh by way of the shared helper, overwriting what it held. Mesh effects are
// not applied on this path; PopulateSharedMesh applies them.
void Graphic::OnPopulateMeshOfMesh(NuvroEngine::Mesh* m)
{
    VertexHelper* builder = SharedVertexHelper();
    OnPopulateMesh(builder);
    builder->FillMesh(m);
}

int32_t Graphic::depth()
{
    return canvasRenderer()->absoluteDepth();
}

// Asks the raycast filters on the graphic and its ancestors whether the point counts. The first
// refusal ends both loops; with no filter at all the answer is true.
bool Graphic::Raycast(NuvroEngine::Vector2 sp, NuvroEngine::Camera* eventCamera)
{
    if (!isActiveAndEnabled())
        return false;
    Ref<System::Collections::Generic::List<Ref<NuvroEngine::Component>>> components = ListPool<Ref<NuvroEngine::Component>>::Get();
    bool ignoreParentGroups = false;
    bool continueTraversal = true;
    bool valid = true;
    for (Ref<NuvroEngine::Transform> current = transform(); current != nullptr && valid; current = continueTraversal ? current->parent() : nullptr)
    {
        components->Clear();
        current->GetComponents<NuvroEngine::Component>(components);
        for (int32_t i = 0; i < components->Count() && valid; ++i)
        {
            NuvroEngine::Component* component = (*components.Get())[i].Get();
            // A canvas that overrides sorting ends the climb at its own object, yet the remaining
            // components of that object are still asked.
            if (auto* sortingCanvas = dynamic_cast<NuvroEngine::Canvas*>(component); sortingCanvas != nullptr && sortingCanvas->overrideSorting())
                continueTraversal = false;
            auto* filter = dynamic_cast<NuvroEngine::ICanvasRaycastFilter*>(component);
            if (filter == nullptr)
                continue;
            if (auto* group = dynamic_cast<NuvroEngine::CanvasGroup*>(component))
            {
                // Once a group ignores its parents, later groups are skipped while other filters
                // still count. With such a group on the graphic and a group and a mask filter on
                // the parent, the parent's group is passed over but its mask can still refuse the
                // point.
                if (ignoreParentGroups)
                    continue;
                // Read before the group is asked, but the group itself is still asked; the flag
                // affects only groups met later. It cannot fall back to false, because no group
                // gets here once it is set.
                ignoreParentGroups = group->ignoreParentGroups();
            }
            valid = filter->IsRaycastLocationValid(sp, eventCamera);
        }
    }
    ListPool<Ref<NuvroEngine::Component>>::Release(components);
    return valid;
}

// Draws one quad over the pixel-adjusted rectangle. A rectangle at x -50, y -25 with width 100 and
// height 50 gives left -50, right 50, bottom -25 and top 25.
void Graphic::OnPopulateMesh(VertexHelper* vh)
{
    NuvroEngine::Rect r = GetPixelAdjustedRect();
    float left = r.x;
    float bottom = r.y;
    float right = r.x + r.width;
    float top = r.y + r.height;
    NuvroEngine::Color32 color = NuvroEngine::Color32::op_Implicit(m_Color);
    // Also makes the new vertices start at index 0, which the fixed triangle indices below rely
    // on.
    vh->Clear();
    vh->AddVert(NuvroEngine::Vector3{left, bottom, 0}, color, NuvroEngine::Vector2{0, 0});
    vh->AddVert(NuvroEngine::Vector3{left, top, 0}, color, NuvroEngine::Vector2{0, 1});
    vh->AddVert(NuvroEngine::Vector3{right, top, 0}, color, NuvroEngine::Vector2{1, 1});
    vh->AddVert(NuvroEngine::Vector3{right, bottom, 0}, color, NuvroEngine::Vector2{1, 0});
    // Vertices 0 to 3 run bottom left, top left, top right, bottom right. Both triangles share the
    // diagonal from 0 to 2 and turn the same way, clockwise with y pointing up; changing the
    // vertex order would need new indices.
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
}
// Fades the renderer's colour and leaves m_Color alone, so no vertices are rebuilt. The fade
// starts from the colour the renderer has now, so one that replaces a running fade continues
// without a jump.
void Graphic::CrossFadeColor(NuvroEngine::Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    NuvroEngine::CanvasRenderer* renderer = canvasRenderer();
    if (!NuvroEngine::Object::op_Implicit(renderer) || (!useRGB && !useAlpha))
        return;
    const NuvroEngine::Color current = renderer->GetColor();
    if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b && current.a == targetColor.a)
    {
        // The colour is already at the target, but an earlier fade may still be running and would
        // move it away.
        m_ColorTweenRunner.StopTween();
        return;
    }
    ColorTween tween{};
    tween.m_Duration = duration;
    tween.m_StartColor = current;
    tween.m_TargetColor = targetColor;
    tween.AddOnChangedCallback(NuvroEngine::Events::NuvroAction<NuvroEngine::Color>(Ref<NuvroEngine::CanvasRenderer>(renderer), &NuvroEngine::CanvasRenderer::SetColor));
    tween.m_IgnoreTimeScale = ignoreTimeScale;
    // Neither channel set was ruled out above, so the last case means alpha alone.
    tween.m_TweenMode = useRGB && useAlpha ? ColorTweenMode::All : (useRGB ? ColorTweenMode::RGB : ColorTweenMode::Alpha);
    m_ColorTweenRunner.StartTween(tween);
}

// Reports the references held inside the tween runner and the three callbacks, which are not
// registered as fields below. Left out, they would stay unknown to the runtime's visitor; a new
// member of this kind has to be added here too.
void Graphic::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* graphic = static_cast<Graphic*>(object);
    graphic->m_ColorTweenRunner.VisitReferences(visitor);
    graphic->m_OnDirtyLayoutCallback.VisitReferences(visitor);
    graphic->m_OnDirtyVertsCallback.VisitReferences(visitor);
    graphic->m_OnDirtyMaterialCallback.VisitReferences(visitor);
}
} // namespace NuvroEngine::UI

NUVRO_SCRIPT_INTERFACE(NuvroEngine::UI::IMaterialModifier, "NuvroEngine.UI.dll", "NuvroEngine.UI", "IMaterialModifier") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::UI::CanvasUpdate, "NuvroEngine.UI.dll", "NuvroEngine.UI", "CanvasUpdate") {}
// The withdrawn forms are still registered.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::Graphic, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Graphic")
{
    using NuvroEngine::UI::Graphic;
    c.Method("OnFillVertexList", &Graphic::OnFillVertexList, ScriptRuntime::kMethodFamily).Virtual();
    // Scripts see the mesh-taking form under the name "OnPopulateMesh", although its C++ name
    // differs.
    c.Method("OnPopulateMesh", &Graphic::OnPopulateMeshOfMesh, ScriptRuntime::kMethodFamily).Virtual();
    NuvroEngine::Serialization::FormerlySerializedAs(c.Field("m_Material", &Graphic::m_Material), "m_Mat");
    c.Field("m_Color", &Graphic::m_Color);
    c.Field("m_RaycastTarget", &Graphic::m_RaycastTarget);
    // The three cached components are not serialized; the getters look them up again when they are
    // null.
    c.Field("m_CanvasRenderer", &Graphic::m_CanvasRenderer, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_RectTransform", &Graphic::m_RectTransform, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_Canvas", &Graphic::m_Canvas, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("useLegacyMeshGeneration", &Graphic::useLegacyMeshGeneration, ScriptRuntime::kFieldNotSerialized);
    c.Method("get_color", &Graphic::color);
    c.Method("set_color", &Graphic::set_color).Virtual();
    c.Method("get_defaultMaterial", &Graphic::defaultMaterial).Virtual();
    c.Method("get_material", &Graphic::material).Virtual();
    c.Method("set_material", &Graphic::set_material).Virtual();
    c.Method("get_materialForRendering", &Graphic::materialForRendering).Virtual();
    c.Method("get_mainTexture", &Graphic::mainTexture).Virtual();
    c.Method("get_depth", &Graphic::depth);
    c.Method("Raycast", &Graphic::Raycast).Virtual();
    c.Method("get_raycastTarget", &Graphic::raycastTarget);
    c.Method("set_raycastTarget", &Graphic::set_raycastTarget).Virtual();
    c.Method("FlagAllDirty", &Graphic::FlagAllDirty);
    c.Method("FlagLayoutDirty", &Graphic::FlagLayoutDirty).Virtual();
    c.Method("FlagVerticesDirty", &Graphic::FlagVerticesDirty).Virtual();
    c.Method("FlagMaterialDirty", &Graphic::FlagMaterialDirty).Virtual();
    c.Method("FadeColorTo", &Graphic::FadeColorTo).Virtual();
    c.Method("FadeAlphaTo", &Graphic::FadeAlphaTo).Virtual();
    c.Method("CrossFadeColor", &Graphic::CrossFadeColor).Virtual();
    c.Implements<NuvroEngine::UI::ICanvasElement>();
    c.Method("Rebuild", &Graphic::Rebuild).Virtual();
    c.Method("LayoutComplete", &Graphic::LayoutComplete).Virtual();
    c.Method("GraphicUpdateComplete", &Graphic::GraphicUpdateComplete).Virtual();
    c.Method("IsDestroyed", &Graphic::IsDestroyed).Virtual();
    c.Method("get_transform", &Graphic::transform).Virtual();
    c.Traverse(&Graphic::Traverse);
}
#pragma GCC diagnostic pop
