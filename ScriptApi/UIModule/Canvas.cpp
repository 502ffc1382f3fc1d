#include "ScriptApi/UIModule/Canvas.h"

#include <mutex>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using Self = ScriptRuntime::Object*;
using ObjectPtr = ScriptRuntime::Object*;

template<typename T>
Ref<T> Wrapper(ObjectPtr object)
{
    return Ref<T>(static_cast<T*>(object));
}

InternalCall<int32_t(Self)> s_CanvasRenderMode("NuvroEngine.Canvas::get_renderMode()");
InternalCall<bool(Self)> s_CanvasIsRoot("NuvroEngine.Canvas::get_isRootCanvas()");
InternalCall<void(Self, Rectf*)> s_CanvasPixelRect("NuvroEngine.Canvas::get_pixelRect_Injected(NuvroEngine.Rect&)");
InternalCall<float(Self)> s_CanvasScaleFactor("NuvroEngine.Canvas::get_scaleFactor()");
InternalCall<void(Self, float)> s_CanvasSetScaleFactor("NuvroEngine.Canvas::set_scaleFactor(System.Single)");
InternalCall<float(Self)> s_CanvasReferencePixels("NuvroEngine.Canvas::get_referencePixelsPerUnit()");
InternalCall<void(Self, float)> s_CanvasSetReferencePixels("NuvroEngine.Canvas::set_referencePixelsPerUnit(System.Single)");
InternalCall<bool(Self)> s_CanvasPixelPerfect("NuvroEngine.Canvas::get_pixelPerfect()");
InternalCall<int32_t(Self)> s_CanvasRenderOrder("NuvroEngine.Canvas::get_renderOrder()");
InternalCall<bool(Self)> s_CanvasOverrideSorting("NuvroEngine.Canvas::get_overrideSorting()");
InternalCall<void(Self, bool)> s_CanvasSetOverrideSorting("NuvroEngine.Canvas::set_overrideSorting(System.Boolean)");
InternalCall<int32_t(Self)> s_CanvasSortingOrder("NuvroEngine.Canvas::get_sortingOrder()");
InternalCall<void(Self, int32_t)> s_CanvasSetSortingOrder("NuvroEngine.Canvas::set_sortingOrder(System.Int32)");
InternalCall<int32_t(Self)> s_CanvasTargetDisplay("NuvroEngine.Canvas::get_targetDisplay()");
InternalCall<int32_t(Self)> s_CanvasSortingLayer("NuvroEngine.Canvas::get_sortingLayerID()");
InternalCall<void(Self, int32_t)> s_CanvasSetSortingLayer("NuvroEngine.Canvas::set_sortingLayerID(System.Int32)");
InternalCall<int32_t(Self)> s_CanvasChannels("NuvroEngine.Canvas::get_additionalShaderChannels()");
InternalCall<void(Self, int32_t)> s_CanvasSetChannels("NuvroEngine.Canvas::set_additionalShaderChannels(NuvroEngine.AdditionalCanvasShaderChannels)");
InternalCall<ObjectPtr(Self)> s_CanvasRoot("NuvroEngine.Canvas::get_rootCanvas()");
InternalCall<ObjectPtr(Self)> s_CanvasWorldCamera("NuvroEngine.Canvas::get_worldCamera()");
InternalCall<void()> s_CanvasForceUpdate("NuvroEngine.Canvas::ForceUpdateCanvases()");
InternalCall<ObjectPtr()> s_CanvasDefaultMaterial("NuvroEngine.Canvas::GetDefaultCanvasMaterial()");
InternalCall<ObjectPtr()> s_CanvasETC1Material("NuvroEngine.Canvas::GetETC1SupportedCanvasMaterial()");

InternalCall<float(Self)> s_GroupAlpha("NuvroEngine.CanvasGroup::get_alpha()");
InternalCall<void(Self, float)> s_GroupSetAlpha("NuvroEngine.CanvasGroup::set_alpha(System.Single)");
InternalCall<bool(Self)> s_GroupInteractable("NuvroEngine.CanvasGroup::get_interactable()");
InternalCall<bool(Self)> s_GroupBlocksRaycasts("NuvroEngine.CanvasGroup::get_blocksRaycasts()");
InternalCall<bool(Self)> s_GroupIgnoreParents("NuvroEngine.CanvasGroup::get_ignoreParentGroups()");

InternalCall<void(Self, bool)> s_RendererSetHasPop("NuvroEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)");
InternalCall<int32_t(Self)> s_RendererMaterialCount("NuvroEngine.CanvasRenderer::get_materialCount()");
InternalCall<void(Self, int32_t)> s_RendererSetMaterialCount("NuvroEngine.CanvasRenderer::set_materialCount(System.Int32)");
InternalCall<void(Self, int32_t)> s_RendererSetPopMaterialCount("NuvroEngine.CanvasRenderer::set_popMaterialCount(System.Int32)");
InternalCall<int32_t(Self)> s_RendererAbsoluteDepth("NuvroEngine.CanvasRenderer::get_absoluteDepth()");
InternalCall<bool(Self)> s_RendererHasMoved("NuvroEngine.CanvasRenderer::get_hasMoved()");
InternalCall<bool(Self)> s_RendererCull("NuvroEngine.CanvasRenderer::get_cull()");
InternalCall<void(Self, bool)> s_RendererSetCull("NuvroEngine.CanvasRenderer::set_cull(System.Boolean)");
InternalCall<void(Self, const ColorRGBAf*)> s_RendererSetColor("NuvroEngine.CanvasRenderer::SetColor_Injected(NuvroEngine.Color&)");
InternalCall<void(Self, ColorRGBAf*)> s_RendererGetColor("NuvroEngine.CanvasRenderer::GetColor_Injected(NuvroEngine.Color&)");
InternalCall<void(Self, const Rectf*)> s_RendererEnableClipping("NuvroEngine.CanvasRenderer::EnableRectClipping_Injected(NuvroEngine.Rect&)");
InternalCall<void(Self)> s_RendererDisableClipping("NuvroEngine.CanvasRenderer::DisableRectClipping()");
InternalCall<void(Self, ObjectPtr, int32_t)> s_RendererSetMaterial("NuvroEngine.CanvasRenderer::SetMaterial(NuvroEngine.Material,System.Int32)");
InternalCall<void(Self, ObjectPtr, int32_t)> s_RendererSetPopMaterial("NuvroEngine.CanvasRenderer::SetPopMaterial(NuvroEngine.Material,System.Int32)");
InternalCall<ObjectPtr(Self, int32_t)> s_RendererGetMaterial("NuvroEngine.CanvasRenderer::GetMaterial(System.Int32)");
InternalCall<void(Self, ObjectPtr)> s_RendererSetTexture("NuvroEngine.CanvasRenderer::SetTexture(NuvroEngine.Texture)");
InternalCall<void(Self, ObjectPtr)> s_RendererSetAlphaTexture("NuvroEngine.CanvasRenderer::SetAlphaTexture(NuvroEngine.Texture)");
InternalCall<void(Self, ObjectPtr)> s_RendererSetMesh("NuvroEngine.CanvasRenderer::SetMesh(NuvroEngine.Mesh)");
InternalCall<void(Self)> s_RendererClear("NuvroEngine.CanvasRenderer::Clear()");
InternalCall<void(ObjectPtr, ObjectPtr)> s_RendererSplitIndices("NuvroEngine.CanvasRenderer::SplitIndicesStreamsInternal(System.Object,System.Object)");
InternalCall<void(ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr)> s_RendererSplitStreams(
    "NuvroEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,"
    "System.Object,System.Object,System.Object)");
InternalCall<void(ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr, ObjectPtr)> s_RendererCreateStream(
    "NuvroEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,"
    "System.Object,System.Object,System.Object,System.Object)");

InternalCall<void(const Vector2f*, ObjectPtr, ObjectPtr, Vector2f*)> s_UtilityPixelAdjustPoint(
    "NuvroEngine.RectTransformUtility::PixelAdjustPoint_Injected(NuvroEngine.Vector2&,NuvroEngine.Transform,NuvroEngine.Canvas,NuvroEngine.Vector2&)");
InternalCall<void(ObjectPtr, ObjectPtr, Rectf*)> s_UtilityPixelAdjustRect(
    "NuvroEngine.RectTransformUtility::PixelAdjustRect_Injected(NuvroEngine.RectTransform,NuvroEngine.Canvas,NuvroEngine.Rect&)");
InternalCall<bool(const Vector2f*, ObjectPtr, ObjectPtr)> s_UtilityPointInRectangle(
    "NuvroEngine.RectTransformUtility::PointInRectangle_Injected(NuvroEngine.Vector2&,NuvroEngine.RectTransform,NuvroEngine.Camera)");

InternalCall<void(int32_t)> s_ProfilerBegin("NuvroEngine.UISystemProfilerApi::BeginSample(NuvroEngine.UISystemProfilerApi/SampleType)");
InternalCall<void(int32_t)> s_ProfilerEnd("NuvroEngine.UISystemProfilerApi::EndSample(NuvroEngine.UISystemProfilerApi/SampleType)");
InternalCall<void(ObjectPtr, ObjectPtr)> s_ProfilerMarker("NuvroEngine.UISystemProfilerApi::AddMarker(System.String,NuvroEngine.Object)");
// Callbacks are combined and removed under the lock; a send runs on a copy, so a
// callback may subscribe or unsubscribe while it runs.
std::mutex s_WillRenderLock;
Canvas::WillRenderCanvasesEvent s_WillRenderCanvases;
} // namespace

void Canvas::add_willRenderCanvases(const WillRenderCanvases& handler)
{
    std::lock_guard<std::mutex> hold(s_WillRenderLock);
    s_WillRenderCanvases.Add(handler);
}

void Canvas::remove_willRenderCanvases(const WillRenderCanvases& handler)
{
    std::lock_guard<std::mutex> hold(s_WillRenderLock);
    s_WillRenderCanvases.Remove(handler);
}

void Canvas::SendWillRenderCanvases()
{
    WillRenderCanvasesEvent handlers;
    {
        std::lock_guard<std::mutex> hold(s_WillRenderLock);
        handlers = s_WillRenderCanvases;
    }
    handlers.Invoke();
}

void Canvas::ForceUpdateCanvases() { s_CanvasForceUpdate(); }

void Canvas::ResetWillRenderCanvases()
{
    std::lock_guard<std::mutex> hold(s_WillRenderLock);
    s_WillRenderCanvases.Clear();
}

RenderMode Canvas::renderMode() { return RenderMode(s_CanvasRenderMode(this)); }
bool Canvas::isRootCanvas() { return s_CanvasIsRoot(this); }
Rect Canvas::pixelRect()
{
    Rect rect{};
    s_CanvasPixelRect(this, AsEngine<Rectf>(&rect));
    return rect;
}
float Canvas::scaleFactor() { return s_CanvasScaleFactor(this); }
void Canvas::set_scaleFactor(float value) { s_CanvasSetScaleFactor(this, value); }
float Canvas::referencePixelsPerUnit() { return s_CanvasReferencePixels(this); }
void Canvas::set_referencePixelsPerUnit(float value) { s_CanvasSetReferencePixels(this, value); }
bool Canvas::pixelPerfect() { return s_CanvasPixelPerfect(this); }
int32_t Canvas::renderOrder() { return s_CanvasRenderOrder(this); }
bool Canvas::overrideSorting() { return s_CanvasOverrideSorting(this); }
void Canvas::set_overrideSorting(bool value) { s_CanvasSetOverrideSorting(this, value); }
int32_t Canvas::sortingOrder() { return s_CanvasSortingOrder(this); }
void Canvas::set_sortingOrder(int32_t value) { s_CanvasSetSortingOrder(this, value); }
int32_t Canvas::targetDisplay() { return s_CanvasTargetDisplay(this); }
int32_t Canvas::sortingLayerID() { return s_CanvasSortingLayer(this); }
void Canvas::set_sortingLayerID(int32_t value) { s_CanvasSetSortingLayer(this, value); }
AdditionalCanvasShaderChannels Canvas::additionalShaderChannels() { return AdditionalCanvasShaderChannels(s_CanvasChannels(this)); }
void Canvas::set_additionalShaderChannels(AdditionalCanvasShaderChannels value) { s_CanvasSetChannels(this, int32_t(value)); }
Ref<Canvas> Canvas::rootCanvas() { return Wrapper<Canvas>(s_CanvasRoot(this)); }
Ref<Camera> Canvas::worldCamera() { return Wrapper<Camera>(s_CanvasWorldCamera(this)); }
Ref<Material> Canvas::GetDefaultCanvasMaterial() { return Wrapper<Material>(s_CanvasDefaultMaterial()); }
Ref<Material> Canvas::GetETC1SupportedCanvasMaterial() { return Wrapper<Material>(s_CanvasETC1Material()); }

float CanvasGroup::alpha() { return s_GroupAlpha(this); }
void CanvasGroup::set_alpha(float value) { s_GroupSetAlpha(this, value); }
bool CanvasGroup::interactable() { return s_GroupInteractable(this); }
bool CanvasGroup::blocksRaycasts() { return s_GroupBlocksRaycasts(this); }
bool CanvasGroup::ignoreParentGroups() { return s_GroupIgnoreParents(this); }

void CanvasRenderer::set_hasPopInstruction(bool value) { s_RendererSetHasPop(this, value); }
int32_t CanvasRenderer::materialCount() { return s_RendererMaterialCount(this); }
void CanvasRenderer::set_materialCount(int32_t value) { s_RendererSetMaterialCount(this, value); }
void CanvasRenderer::set_popMaterialCount(int32_t value) { s_RendererSetPopMaterialCount(this, value); }
int32_t CanvasRenderer::absoluteDepth() { return s_RendererAbsoluteDepth(this); }
bool CanvasRenderer::hasMoved() { return s_RendererHasMoved(this); }
bool CanvasRenderer::cull() { return s_RendererCull(this); }
void CanvasRenderer::set_cull(bool value) { s_RendererSetCull(this, value); }
void CanvasRenderer::SetColor(Color color) { s_RendererSetColor(this, AsEngine<ColorRGBAf>(&color)); }
Color CanvasRenderer::GetColor()
{
    Color color{};
    s_RendererGetColor(this, AsEngine<ColorRGBAf>(&color));
    return color;
}
void CanvasRenderer::SetAlpha(float alpha)
{
    Color color = GetColor();
    color.a = alpha;
    SetColor(color);
}
void CanvasRenderer::EnableRectClipping(Rect rect) { s_RendererEnableClipping(this, AsEngine<Rectf>(&rect)); }
void CanvasRenderer::DisableRectClipping() { s_RendererDisableClipping(this); }
void CanvasRenderer::SetMaterial(Material* material, int32_t index) { s_RendererSetMaterial(this, material, index); }
void CanvasRenderer::SetPopMaterial(Material* material, int32_t index) { s_RendererSetPopMaterial(this, material, index); }
Ref<Material> CanvasRenderer::GetMaterial(int32_t index) { return Wrapper<Material>(s_RendererGetMaterial(this, index)); }
void CanvasRenderer::SetTexture(Texture* texture) { s_RendererSetTexture(this, texture); }
void CanvasRenderer::SetAlphaTexture(Texture* texture) { s_RendererSetAlphaTexture(this, texture); }
void CanvasRenderer::SetMesh(Mesh* mesh) { s_RendererSetMesh(this, mesh); }
void CanvasRenderer::Clear() { s_RendererClear(this); }

void CanvasRenderer::SplitUIVertexStreams(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions, Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S,
                                          Ref<List<Vector2>> uv1S, Ref<List<Vector2>> uv2S, Ref<List<Vector2>> uv3S, Ref<List<Vector3>> normals,
                                          Ref<List<Vector4>> tangents, Ref<List<int32_t>> indices)
{
    SplitUIVertexStreamsInternal(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), uv2S.Get(), uv3S.Get(), normals.Get(), tangents.Get());
    SplitIndicesStreamsInternal(verts.Get(), indices.Get());
}

void CanvasRenderer::CreateUIVertexStream(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions, Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S,
                                          Ref<List<Vector2>> uv1S, Ref<List<Vector2>> uv2S, Ref<List<Vector2>> uv3S, Ref<List<Vector3>> normals,
                                          Ref<List<Vector4>> tangents, Ref<List<int32_t>> indices)
{
    CreateUIVertexStreamInternal(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), uv2S.Get(), uv3S.Get(), normals.Get(), tangents.Get(),
                                 indices.Get());
}

void CanvasRenderer::SplitIndicesStreamsInternal(ScriptRuntime::Object* vertices, ScriptRuntime::Object* indices)
{
    s_RendererSplitIndices(vertices, indices);
}
void CanvasRenderer::SplitUIVertexStreamsInternal(ScriptRuntime::Object* vertices, ScriptRuntime::Object* positions, ScriptRuntime::Object* colors,
                                                  ScriptRuntime::Object* uv0S, ScriptRuntime::Object* uv1S, ScriptRuntime::Object* uv2S,
                                                  ScriptRuntime::Object* uv3S, ScriptRuntime::Object* normals, ScriptRuntime::Object* tangents)
{
    s_RendererSplitStreams(vertices, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents);
}
void CanvasRenderer::CreateUIVertexStreamInternal(ScriptRuntime::Object* vertices, ScriptRuntime::Object* positions, ScriptRuntime::Object* colors,
                                                  ScriptRuntime::Object* uv0S, ScriptRuntime::Object* uv1S, ScriptRuntime::Object* uv2S,
                                                  ScriptRuntime::Object* uv3S, ScriptRuntime::Object* normals, ScriptRuntime::Object* tangents,
                                                  ScriptRuntime::Object* indices)
{
    s_RendererCreateStream(vertices, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents, indices);
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas)
{
    Vector2 result{};
    s_UtilityPixelAdjustPoint(AsEngine<Vector2f>(&point), elementTransform, canvas, AsEngine<Vector2f>(&result));
    return result;
}
Rect RectTransformUtility::PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    Rect result{};
    s_UtilityPixelAdjustRect(rectTransform, canvas, AsEngine<Rectf>(&result));
    return result;
}
bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* camera)
{
    return s_UtilityPointInRectangle(AsEngine<Vector2f>(&screenPoint), rect, camera);
}

namespace
{
// The engine null test: a rect transform whose engine object is gone counts as none.
bool IsMissing(RectTransform* rect)
{
    return !Object::op_Implicit(rect);
}
float& AxisValue(Vector2& v, int32_t axis) { return axis == 0 ? v.x : v.y; }
float AxisValue(const Vector2& v, int32_t axis) { return axis == 0 ? v.x : v.y; }
Vector2 Swapped(Vector2 v) { return Vector2{v.y, v.x}; }

template<typename Visit>
void ForEachChildRect(RectTransform* rect, Visit visit)
{
    const int32_t count = rect->childCount();
    for (int32_t i = 0; i < count; ++i)
        if (auto* child = dynamic_cast<RectTransform*>(rect->GetChild(i).Get()))
            visit(child);
}
} // namespace

void RectTransformUtility::MirrorLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (IsMissing(rect))
        return;
    if (recursive)
        ForEachChildRect(rect, [axis](RectTransform* child) { MirrorLayoutOnAxis(child, axis, false, true); });
    Vector2 pivot = rect->pivot();
    AxisValue(pivot, axis) = 1.0f - AxisValue(pivot, axis);
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 position = rect->anchoredPosition();
    AxisValue(position, axis) = -AxisValue(position, axis);
    rect->set_anchoredPosition(position);
    const Vector2 oldMin = rect->anchorMin();
    const Vector2 oldMax = rect->anchorMax();
    Vector2 newMin = oldMin;
    Vector2 newMax = oldMax;
    AxisValue(newMin, axis) = 1.0f - AxisValue(oldMax, axis);
    AxisValue(newMax, axis) = 1.0f - AxisValue(oldMin, axis);
    rect->set_anchorMin(newMin);
    rect->set_anchorMax(newMax);
}

void RectTransformUtility::SwapLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive)
{
    if (IsMissing(rect))
        return;
    if (recursive)
        ForEachChildRect(rect, [](RectTransform* child) { SwapLayoutAxes(child, false, true); });
    rect->set_pivot(Swapped(rect->pivot()));
    rect->set_sizeDelta(Swapped(rect->sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(Swapped(rect->anchoredPosition()));
    rect->set_anchorMin(Swapped(rect->anchorMin()));
    rect->set_anchorMax(Swapped(rect->anchorMax()));
}

void UISystemProfilerApi::BeginSample(SampleType type) { s_ProfilerBegin(int32_t(type)); }
void UISystemProfilerApi::EndSample(SampleType type) { s_ProfilerEnd(int32_t(type)); }
void UISystemProfilerApi::AddMarker(Ref<System::String> name, Object* obj) { s_ProfilerMarker(name.Get(), obj); }
} // namespace NuvroEngine

using namespace NuvroEngine;
NUVRO_SCRIPT_STRUCT(RenderMode, "NuvroEngine.UIModule.dll", "NuvroEngine", "RenderMode") {}
NUVRO_SCRIPT_STRUCT(AdditionalCanvasShaderChannels, "NuvroEngine.UIModule.dll", "NuvroEngine", "AdditionalCanvasShaderChannels") {}
NUVRO_SCRIPT_STRUCT(UISystemProfilerApi::SampleType, "NuvroEngine.UIModule.dll", "NuvroEngine", "UISystemProfilerApi/SampleType") {}
NUVRO_SCRIPT_CLASS(Canvas, Behaviour, "NuvroEngine.UIModule.dll", "NuvroEngine", "Canvas")
{
    c.Method("SendWillRenderCanvases", &Canvas::SendWillRenderCanvases);
    c.Method("UpdateCanvasesNow", &Canvas::UpdateCanvasesNow);
    c.Method("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);
}
NUVRO_SCRIPT_CLASS(CanvasGroup, Behaviour, "NuvroEngine.UIModule.dll", "NuvroEngine", "CanvasGroup") {}
NUVRO_SCRIPT_CLASS(CanvasRenderer, Component, "NuvroEngine.UIModule.dll", "NuvroEngine", "CanvasRenderer") {}
NUVRO_SCRIPT_CLASS(RectTransformUtility, ScriptRuntime::Object, "NuvroEngine.UIModule.dll", "NuvroEngine", "RectTransformUtility") {}
NUVRO_SCRIPT_CLASS(UISystemProfilerApi, ScriptRuntime::Object, "NuvroEngine.UIModule.dll", "NuvroEngine", "UISystemProfilerApi") {}
