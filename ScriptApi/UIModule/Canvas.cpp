/*
 * Carries canvas, canvas group and canvas renderer state between script objects and the engine,
 * mostly through one-line accessors that pass the object to an internal call. Structs cross by
 * address, viewed as their engine types. Two parts have logic of their own. The will-render event
 * keeps one handler list behind a lock and sends from a copy. The rect transform helpers turn a
 * screen point into a ray, then a world point on the rectangle's plane, then a local point, and
 * also mirror or swap layouts down a hierarchy. Registration at the end publishes types and
 * selected methods by name.
 */
#include "ScriptApi/UIModule/Canvas.h"

#include <algorithm>
#include <mutex>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/UIModule/CanvasCalls.h"
#include "ScriptApi/Calls/UIModule/CanvasGroupCalls.h"
#include "ScriptApi/Calls/UIModule/CanvasRendererCalls.h"
#include "ScriptApi/Calls/UIModule/RectTransformUtilityCalls.h"
#include "ScriptApi/Calls/UIModule/UISystemProfilerApiCalls.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Plane.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using Self = ScriptRuntime::Object*;
using ObjectPtr = ScriptRuntime::Object*;

// The cast is unchecked, so T has to be the type the internal call is known to return.
template<typename T>
Ref<T> Wrapper(ObjectPtr object)
{
    return Ref<T>(static_cast<T*>(object));
}

// One callable per engine function, shared by all objects. Instance calls take the script object
// as their first argument; static ones such as ForceUpdateCanvases take none.
ScriptCall<CanvasCalls::get_renderMode> s_CanvasRenderMode;
ScriptCall<CanvasCalls::get_isRootCanvas> s_CanvasIsRoot;
ScriptCall<CanvasCalls::get_pixelRect_Injected> s_CanvasPixelRect;
ScriptCall<CanvasCalls::get_scaleFactor> s_CanvasScaleFactor;
ScriptCall<CanvasCalls::set_scaleFactor> s_CanvasSetScaleFactor;
ScriptCall<CanvasCalls::get_referencePixelsPerUnit> s_CanvasReferencePixels;
ScriptCall<CanvasCalls::set_referencePixelsPerUnit> s_CanvasSetReferencePixels;
ScriptCall<CanvasCalls::get_pixelPerfect> s_CanvasPixelPerfect;
ScriptCall<CanvasCalls::get_renderOrder> s_CanvasRenderOrder;
ScriptCall<CanvasCalls::get_overrideSorting> s_CanvasOverrideSorting;
ScriptCall<CanvasCalls::set_overrideSorting> s_CanvasSetOverrideSorting;
ScriptCall<CanvasCalls::get_sortingOrder> s_CanvasSortingOrder;
ScriptCall<CanvasCalls::set_sortingOrder> s_CanvasSetSortingOrder;
ScriptCall<CanvasCalls::get_targetDisplay> s_CanvasTargetDisplay;
ScriptCall<CanvasCalls::get_sortingLayerID> s_CanvasSortingLayer;
ScriptCall<CanvasCalls::set_sortingLayerID> s_CanvasSetSortingLayer;
ScriptCall<CanvasCalls::get_additionalShaderChannels> s_CanvasChannels;
ScriptCall<CanvasCalls::set_additionalShaderChannels> s_CanvasSetChannels;
ScriptCall<CanvasCalls::get_rootCanvas> s_CanvasRoot;
ScriptCall<CanvasCalls::get_worldCamera> s_CanvasWorldCamera;
ScriptCall<CanvasCalls::ForceUpdateCanvases> s_CanvasForceUpdate;
ScriptCall<CanvasCalls::GetDefaultCanvasMaterial> s_CanvasDefaultMaterial;
ScriptCall<CanvasCalls::GetETC1SupportedCanvasMaterial> s_CanvasETC1Material;

ScriptCall<CanvasGroupCalls::get_alpha> s_GroupAlpha;
ScriptCall<CanvasGroupCalls::set_alpha> s_GroupSetAlpha;
ScriptCall<CanvasGroupCalls::get_interactable> s_GroupInteractable;
ScriptCall<CanvasGroupCalls::get_blocksRaycasts> s_GroupBlocksRaycasts;
ScriptCall<CanvasGroupCalls::get_ignoreParentGroups> s_GroupIgnoreParents;

ScriptCall<CanvasRendererCalls::set_hasPopInstruction> s_RendererSetHasPop;
ScriptCall<CanvasRendererCalls::get_materialCount> s_RendererMaterialCount;
ScriptCall<CanvasRendererCalls::set_materialCount> s_RendererSetMaterialCount;
ScriptCall<CanvasRendererCalls::set_popMaterialCount> s_RendererSetPopMaterialCount;
ScriptCall<CanvasRendererCalls::get_absoluteDepth> s_RendererAbsoluteDepth;
ScriptCall<CanvasRendererCalls::get_hasMoved> s_RendererHasMoved;
ScriptCall<CanvasRendererCalls::get_cull> s_RendererCull;
ScriptCall<CanvasRendererCalls::set_cull> s_RendererSetCull;
ScriptCall<CanvasRendererCalls::SetColor_Injected> s_RendererSetColor;
ScriptCall<CanvasRendererCalls::GetColor_Injected> s_RendererGetColor;
ScriptCall<CanvasRendererCalls::EnableRectClipping_Injected> s_RendererEnableClipping;
ScriptCall<CanvasRendererCalls::DisableRectClipping> s_RendererDisableClipping;
ScriptCall<CanvasRendererCalls::SetMaterial> s_RendererSetMaterial;
ScriptCall<CanvasRendererCalls::SetPopMaterial> s_RendererSetPopMaterial;
ScriptCall<CanvasRendererCalls::GetMaterial> s_RendererGetMaterial;
ScriptCall<CanvasRendererCalls::SetTexture> s_RendererSetTexture;
ScriptCall<CanvasRendererCalls::SetAlphaTexture> s_RendererSetAlphaTexture;
ScriptCall<CanvasRendererCalls::SetMesh> s_RendererSetMesh;
ScriptCall<CanvasRendererCalls::Clear> s_RendererClear;
ScriptCall<CanvasRendererCalls::SplitIndicesStreamsInternal> s_RendererSplitIndices;
ScriptCall<CanvasRendererCalls::SplitUIVertexStreamsInternal> s_RendererSplitStreams;
ScriptCall<CanvasRendererCalls::CreateUIVertexStreamInternal> s_RendererCreateStream;

// These calls have no self argument. Points and rectangles go in and come back through pointers,
// which is why the wrappers below pass addresses of locals.
ScriptCall<RectTransformUtilityCalls::PixelAdjustPoint_Injected> s_UtilityPixelAdjustPoint;
ScriptCall<RectTransformUtilityCalls::PixelAdjustRect_Injected> s_UtilityPixelAdjustRect;
ScriptCall<RectTransformUtilityCalls::PointInRectangle_Injected> s_UtilityPointInRectangle;

ScriptCall<UISystemProfilerApiCalls::BeginSample> s_ProfilerBegin;
ScriptCall<UISystemProfilerApiCalls::EndSample> s_ProfilerEnd;
ScriptCall<UISystemProfilerApiCalls::AddMarker> s_ProfilerMarker;
// Callbacks are combined and removed under the lock; a send runs on a copy, so a
// callback may subscribe or unsubscribe while it runs.
std::mutex s_WillRenderLock;
// One list serves every canvas, so a handler subscribes to the event as a whole and not to a
// single canvas.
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

// Handlers are fixed at the moment of the copy. One added during a send first runs in the next
// send, and one removed during a send can still be called in the current one.
void Canvas::SendWillRenderCanvases()
{
    WillRenderCanvasesEvent handlers;
    {
        std::lock_guard<std::mutex> hold(s_WillRenderLock);
        handlers = s_WillRenderCanvases;
    }
    // Runs after the inner scope has released the lock. std::mutex is not recursive, so a handler
    // that subscribed or unsubscribed while the lock was held would deadlock its own thread.
    handlers.Invoke();
}

void Canvas::ForceUpdateCanvases() { s_CanvasForceUpdate(); }

// Drops all subscribers at once. A send already under way finishes with the copy it took.
void Canvas::ResetWillRenderCanvases()
{
    std::lock_guard<std::mutex> hold(s_WillRenderLock);
    s_WillRenderCanvases.Clear();
}

// The engine answers with a plain integer that is cast without a range check, so a value the
// enumeration does not name passes through unchanged.
RenderMode Canvas::renderMode() { return RenderMode(s_CanvasRenderMode(this)); }
bool Canvas::isRootCanvas() { return s_CanvasIsRoot(this); }
Rect Canvas::pixelRect()
{
    // The engine fills the rectangle through the pointer. It starts zeroed, so the returned value
    // is defined even where nothing gets written.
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
// Travels as a 32-bit integer, the reverse of the cast in the getter, so combined flags keep all
// their bits.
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
// The engine gets the address of this function's own copy, which is valid only until the call
// returns.
void CanvasRenderer::SetColor(Color color) { s_RendererSetColor(this, AsEngine<ColorRGBAf>(&color)); }
Color CanvasRenderer::GetColor()
{
    Color color{};
    s_RendererGetColor(this, AsEngine<ColorRGBAf>(&color));
    return color;
}
// Reads the whole colour, replaces alpha and writes it back, since the engine calls used here deal
// only in complete colours. It costs two engine calls, and a colour set between them by someone
// else would be overwritten.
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
// Shortcut for the common case of one material and one texture. The material goes into slot 0 and
// any further slots keep what they hold.
void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    // Slot 0 has to exist before it is filled. A count of 0 is raised to 1, while a count of 3
    // stays 3, so existing slots are not cut off.
    set_materialCount(std::max(1, materialCount()));
    // The literal 0 is an int and therefore selects the index overload. A null pointer here would
    // select the texture overload, which is this function, and recurse without end.
    SetMaterial(material, 0);
    SetTexture(texture);
}
void CanvasRenderer::SetAlphaTexture(Texture* texture) { s_RendererSetAlphaTexture(this, texture); }
void CanvasRenderer::SetMesh(Mesh* mesh) { s_RendererSetMesh(this, mesh); }
void CanvasRenderer::Clear() { s_RendererClear(this); }

// Takes two engine calls over the same vertex list, first the per-vertex streams and then the
// indices. The Ref parameters are held by value and keep the lists alive through both calls,
// although only raw pointers are passed on. A null list is handed over as a null pointer, without
// a check here.
void CanvasRenderer::SplitUIVertexStreams(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions, Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S,
                                          Ref<List<Vector2>> uv1S, Ref<List<Vector2>> uv2S, Ref<List<Vector2>> uv3S, Ref<List<Vector3>> normals,
                                          Ref<List<Vector4>> tangents, Ref<List<int32_t>> indices)
{
    SplitUIVertexStreamsInternal(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), uv2S.Get(), uv3S.Get(), normals.Get(), tangents.Get());
    SplitIndicesStreamsInternal(verts.Get(), indices.Get());
}

// Makes the same engine call as the first half of SplitUIVertexStreams and leaves out the indices,
// so a caller that needs them has to handle them separately.
void CanvasRenderer::AppendUIVertexStreams(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions, Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S,
                                           Ref<List<Vector2>> uv1S, Ref<List<Vector2>> uv2S, Ref<List<Vector2>> uv3S, Ref<List<Vector3>> normals,
                                           Ref<List<Vector4>> tangents)
{
    SplitUIVertexStreamsInternal(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), uv2S.Get(), uv3S.Get(), normals.Get(), tangents.Get());
}

// A single engine call takes all ten lists, indices included, where splitting needs two calls.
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
// Every parameter has the same type, so the compiler cannot notice two streams being swapped. The
// order must match in the callers, here and in the internal call's declaration.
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

// Input and result are separate locals, so the engine never writes over the point it is reading.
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
// A yes or no test against the rectangle itself, unlike the two conversions below, which work on
// its endless plane.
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
// Axis 0 is x and any other value is y; there is no range check. This overload returns a
// reference, so callers can assign to the chosen component, while the const one below returns a
// copy.
float& AxisValue(Vector2& v, int32_t axis) { return axis == 0 ? v.x : v.y; }
float AxisValue(const Vector2& v, int32_t axis) { return axis == 0 ? v.x : v.y; }
Vector2 Swapped(Vector2 v) { return Vector2{v.y, v.x}; }

// Visits direct children only; deeper levels are reached when the visitor calls back into the
// recursive function. Children whose transform is not a RectTransform are skipped, and so is
// everything beneath them.
template<typename Visit>
void ForEachChildRect(RectTransform* rect, Visit visit)
{
    // The count is read once, so a visitor must not add, remove or reorder children. Changing
    // their layout values, as both callers do, is fine.
    const int32_t count = rect->childCount();
    for (int32_t i = 0; i < count; ++i)
        if (auto* child = dynamic_cast<RectTransform*>(rect->GetChild(i).Get()))
            visit(child);
}
} // namespace

Ray RectTransformUtility::ScreenPointToRay(Camera* cam, Vector2 screenPos)
{
    // Both tests are needed: the wrapper may exist while its cached engine pointer is already
    // null. Such a camera is treated like no camera.
    if (cam != nullptr && cam->m_CachedPtr != nullptr)
        return cam->ScreenPointToRay(Vector3{screenPos.x, screenPos.y, 0});
    // Without a camera, screen coordinates are taken directly as world coordinates. The ray starts
    // 100 units back and looks along +z, so (320, 200) gives the origin (320, 200, -100) and meets
    // the plane z = 0 at distance 100.
    return Ray{Vector3{screenPos.x, screenPos.y, -100.0f}, Vector3{0, 0, 1}};
}

// Success means the ray hit the rectangle's plane, not the rectangle, so points far outside its
// edges also return true. The output is zeroed first and stays zero on a miss, and also when a
// null rect raises the exception.
bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam, Vector3* worldPoint)
{
    *worldPoint = Vector3{0, 0, 0};
    if (rect == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const Ray ray = ScreenPointToRay(cam, screenPoint);
    // The plane passes through the transform's position, with the rectangle's own backward axis as
    // its normal. For an unrotated rect that is (0, 0, -1), facing the start of the camera-less
    // ray.
    const Plane plane = Plane::New(Quaternion::op_Multiply(rect->rotation(), Vector3{0, 0, -1}), rect->position());
    float distance = 0;
    if (!plane.Raycast(ray, &distance))
        return false;
    *worldPoint = ray.GetPoint(distance);
    return true;
}

// Goes through the world point and then into the rectangle's own space. Without a camera, screen
// point (320, 200) on an unrotated, unscaled rect at (300, 180, 0) becomes world (320, 200, 0) and
// local (20, 20).
bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam, Vector2* localPoint)
{
    *localPoint = Vector2{0, 0};
    Vector3 world{0, 0, 0};
    // A null rect raises its exception inside this call, so the code below can use rect without
    // another test.
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, &world))
        return false;
    // The point lies on the plane through the rect's position, so its local z is zero apart from
    // rounding and can be dropped.
    const Vector3 local = rect->InverseTransformPoint(world);
    *localPoint = Vector2{local.x, local.y};
    return true;
}

// Reflects the layout along one axis and leaves the other untouched. On the chosen axis a pivot of
// 0.25 becomes 0.75, an anchored position of 30 becomes -30, and anchors 0.1 to 0.4 become 0.6 to
// 0.9. A missing rect is quietly ignored.
void RectTransformUtility::MirrorLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (IsMissing(rect))
        return;
    // Children are always mirrored in full, because keepPositioning applies only to the rect the
    // caller named. They are handled before their parent, and each call descends further by
    // itself.
    if (recursive)
        ForEachChildRect(rect, [axis](RectTransform* child) { MirrorLayoutOnAxis(child, axis, false, true); });
    Vector2 pivot = rect->pivot();
    AxisValue(pivot, axis) = 1.0f - AxisValue(pivot, axis);
    rect->set_pivot(pivot);
    // With keepPositioning only the pivot has changed by now; position and anchors stay as they
    // were.
    if (keepPositioning)
        return;
    Vector2 position = rect->anchoredPosition();
    AxisValue(position, axis) = -AxisValue(position, axis);
    rect->set_anchoredPosition(position);
    // Both old anchors are read before either is written, because the new minimum comes from the
    // old maximum and the reverse. Subtracting from 1 turns the order around, so crossing them
    // over keeps the minimum at or below the maximum.
    const Vector2 oldMin = rect->anchorMin();
    const Vector2 oldMax = rect->anchorMax();
    Vector2 newMin = oldMin;
    Vector2 newMax = oldMax;
    AxisValue(newMin, axis) = 1.0f - AxisValue(oldMax, axis);
    AxisValue(newMax, axis) = 1.0f - AxisValue(oldMin, axis);
    rect->set_anchorMin(newMin);
    rect->set_anchorMax(newMax);
}

// Exchanges horizontal and vertical layout. Pivot and size are swapped in every case; anchored
// position and anchors only without keepPositioning. As in MirrorLayoutOnAxis, a missing rect does
// nothing and the children are always swapped in full.
void RectTransformUtility::SwapLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive)
{
    if (IsMissing(rect))
        return;
    if (recursive)
        ForEachChildRect(rect, [](RectTransform* child) { SwapLayoutAxes(child, false, true); });
    // A pivot of (0.25, 1) becomes (1, 0.25), and a size delta of (200, 50) becomes (50, 200).
    rect->set_pivot(Swapped(rect->pivot()));
    rect->set_sizeDelta(Swapped(rect->sizeDelta()));
    if (keepPositioning)
        return;
    // Each of these values depends only on its own old value, so they can be read and written one
    // at a time, unlike the crossed anchors in the mirror function.
    rect->set_anchoredPosition(Swapped(rect->anchoredPosition()));
    rect->set_anchorMin(Swapped(rect->anchorMin()));
    rect->set_anchorMax(Swapped(rect->anchorMax()));
}

void UISystemProfilerApi::BeginSample(SampleType type) { s_ProfilerBegin(int32_t(type)); }
void UISystemProfilerApi::EndSample(SampleType type) { s_ProfilerEnd(int32_t(type)); }
// The by-value Ref keeps the string alive while the engine works with the raw pointer.
void UISystemProfilerApi::AddMarker(Ref<System::String> name, Object* obj) { s_ProfilerMarker(name.Get(), obj); }
} // namespace NuvroEngine

using NuvroEngine::AdditionalCanvasShaderChannels;
using NuvroEngine::Behaviour;
using NuvroEngine::Canvas;
using NuvroEngine::CanvasGroup;
using NuvroEngine::CanvasRenderer;
using NuvroEngine::Component;
using NuvroEngine::RectTransformUtility;
using NuvroEngine::RenderMode;
using NuvroEngine::UISystemProfilerApi;
// The empty body registers the type under its script name without listing any values, so script
// code cannot learn the value names from here.
NUVRO_SCRIPT_STRUCT(RenderMode, "NuvroEngine.UIModule.dll", "NuvroEngine", "RenderMode") {}
NUVRO_SCRIPT_STRUCT(AdditionalCanvasShaderChannels, "NuvroEngine.UIModule.dll", "NuvroEngine", "AdditionalCanvasShaderChannels") {}
// The slash marks a nested type: SampleType is declared inside UISystemProfilerApi.
NUVRO_SCRIPT_STRUCT(UISystemProfilerApi::SampleType, "NuvroEngine.UIModule.dll", "NuvroEngine", "UISystemProfilerApi/SampleType") {}
NUVRO_SCRIPT_CLASS(Canvas, Behaviour, "NuvroEngine.UIModule.dll", "NuvroEngine", "Canvas")
{
    // Methods are found by these strings, so a name must change together with whatever looks it
    // up. The property accessors above are not registered here.
    c.Method("SendWillRenderCanvases", &Canvas::SendWillRenderCanvases);
    c.Method("UpdateCanvasesNow", &Canvas::UpdateCanvasesNow);
    c.Method("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);
}
// This interface is registered under the core module, not the UI module that the class
// implementing it below belongs to.
NUVRO_SCRIPT_INTERFACE(NuvroEngine::ICanvasRaycastFilter, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ICanvasRaycastFilter")
{
    c.AbstractMethod<bool, NuvroEngine::Vector2, NuvroEngine::Camera*>("IsRaycastLocationValid");
}
NUVRO_SCRIPT_CLASS(CanvasGroup, Behaviour, "NuvroEngine.UIModule.dll", "NuvroEngine", "CanvasGroup")
{
    // Registered as virtual so that it can fill the slot of the interface's abstract method with
    // the same name. Its signature has to stay in step with the one declared there.
    c.Method("IsRaycastLocationValid", &CanvasGroup::IsRaycastLocationValid).Virtual();
    c.Implements<NuvroEngine::ICanvasRaycastFilter>();
}
NUVRO_SCRIPT_CLASS(CanvasRenderer, Component, "NuvroEngine.UIModule.dll", "NuvroEngine", "CanvasRenderer") {}
NUVRO_SCRIPT_CLASS(RectTransformUtility, ScriptRuntime::Object, "NuvroEngine.UIModule.dll", "NuvroEngine", "RectTransformUtility")
{
    c.Method("ScreenPointToRay", &RectTransformUtility::ScreenPointToRay);
    // Parameters count from zero, so 3 is worldPoint, after rect, screenPoint and cam. The mark
    // tells script callers that it is an output; adding a parameter before it would mean moving
    // the index.
    c.Method("ScreenPointToWorldPointInRectangle", &RectTransformUtility::ScreenPointToWorldPointInRectangle).ParameterAttributes(3, ScriptRuntime::kParamOut);
    c.Method("ScreenPointToLocalPointInRectangle", &RectTransformUtility::ScreenPointToLocalPointInRectangle).ParameterAttributes(3, ScriptRuntime::kParamOut);
}
NUVRO_SCRIPT_CLASS(UISystemProfilerApi, ScriptRuntime::Object, "NuvroEngine.UIModule.dll", "NuvroEngine", "UISystemProfilerApi") {}
