/*
 * Turns a pointer position into raycast results for the graphics registered under the canvas on
 * the raycaster's own object. Raycast matches the pointer to a display and to the view, asks
 * physics for the nearest blocking hit, has RaycastGraphics gather the graphics under the point by
 * depth, and appends those that pass the facing and distance tests. On an overlay canvas there is
 * no event camera, so physics is skipped and distances stay 0. The working lists are reused from
 * cast to cast, so one cast must finish before the next begins. The registrations at the end
 * expose the class to scripts.
 */
#include "ScriptApi/UI/GraphicRaycaster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Display.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/UI/PhysicsQueryCache.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
constexpr NuvroEngine::Vector3 kForward{0, 0, 1};

// Shared by every raycaster: filled and emptied within one canvas cast, which never
// nests; the graphics it lists are held by the registry meanwhile.
struct DepthGraphic
{
    // Read once while gathering, so the sort compares stored numbers instead of asking the
    // renderer again.
    int32_t depth;
    Graphic* graphic;
};
std::vector<DepthGraphic>& SortedGraphics()
{
    // Made at the first call and kept; clearing it leaves its capacity, so later casts seldom
    // allocate.
    static std::vector<DepthGraphic> sorted;
    return sorted;
}

// The nearest hit of every hit array the physics returned: a farther hit of one kind must
// not let a graphic behind a nearer hit of the other kind through.
template<typename Record>
float NearestHitDistance(const Ref<ScriptRuntime::ArrayObject>& hits, float nearest)
{
    // No array counts as no hits, and the distance found so far passes through. With 3D hits at 7
    // and 4 the result is 4; a 2D hit at 6 passed in afterwards leaves it at 4.
    if (hits.Get() == nullptr)
        return nearest;
    // The elements are read in place, so Record must match the layout of the array the query
    // returned.
    const auto* records = static_cast<const Record*>(hits->Data());
    for (int32_t i = 0; i < hits->Length(); ++i)
        if (records[i].distance < nearest)
            nearest = records[i].distance;
    return nearest;
}

// Reads the canvas without a null test; callers check it first.
bool OnOverlay(NuvroEngine::Canvas* canvas)
{
    return canvas->renderMode() == NuvroEngine::RenderMode::ScreenSpaceOverlay;
}
} // namespace

void GraphicRaycaster::ctor()
{
    m_IgnoreReversedGraphics = true;
    m_BlockingObjects = BlockingObjects::None;
    // All bits set, so the mask leaves out no layer until it is changed.
    m_BlockingMask = NuvroEngine::LayerMask{-1};
    // Raycast clears and refills this list without testing it for null, so the constructor must
    // run before the first cast.
    m_RaycastResults = ScriptRuntime::New<GraphicList>();
}

NuvroEngine::Canvas* GraphicRaycaster::canvas()
{
    // The lookup is repeated for as long as the reference compares equal to null, so a canvas that
    // is added later is still found. Only a Canvas is stored here, which is what makes the cast
    // below valid.
    if (m_Canvas == nullptr)
        m_Canvas = Ref<NuvroEngine::Component>(GetComponent<NuvroEngine::Canvas>().Get());
    return m_Canvas != nullptr ? static_cast<NuvroEngine::Canvas*>(m_Canvas.Get()) : nullptr;
}

Ref<NuvroEngine::Camera> GraphicRaycaster::eventCamera()
{
    NuvroEngine::Canvas* own = canvas();
    if (own == nullptr)
        return Ref<NuvroEngine::Camera>();
    const NuvroEngine::RenderMode mode = own->renderMode();
    if (mode == NuvroEngine::RenderMode::ScreenSpaceOverlay)
        return Ref<NuvroEngine::Camera>();
    Ref<NuvroEngine::Camera> camera = own->worldCamera();
    // A camera-space canvas with no camera assigned gets none, rather than falling back to the
    // main camera as the remaining modes do.
    if (mode == NuvroEngine::RenderMode::ScreenSpaceCamera && camera == nullptr)
        return Ref<NuvroEngine::Camera>();
    return camera != nullptr ? camera : NuvroEngine::Camera::main();
}

int32_t GraphicRaycaster::sortOrderPriority()
{
    NuvroEngine::Canvas* own = canvas();
    // Only an overlay canvas ranks by its own sorting order; the others, and a missing canvas,
    // take the base class's priority.
    return own != nullptr && OnOverlay(own) ? own->sortingOrder() : BaseRaycaster::sortOrderPriority();
}

int32_t GraphicRaycaster::renderOrderPriority()
{
    NuvroEngine::Canvas* own = canvas();
    // The render order is taken from the root canvas, so overlay canvases nested under one root
    // share the same value.
    return own != nullptr && OnOverlay(own) ? own->rootCanvas()->renderOrder() : BaseRaycaster::renderOrderPriority();
}

// Appends to the caller's list and never clears it, so results already there are kept.
void GraphicRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList)
{
    NuvroEngine::Canvas* own = canvas();
    if (own == nullptr)
        return;
    const GraphicRegistry::Graphics& graphics = GraphicRegistry::GetGraphicsForCanvas(own);
    if (graphics.Count() == 0)
        return;
    const bool overlay = OnOverlay(own);
    Ref<NuvroEngine::Camera> camera = eventCamera();
    // The camera's display counts when there is one to draw through; otherwise the canvas names
    // its own.
    const int32_t displayIndex = !overlay && camera != nullptr ? camera->targetDisplay() : own->targetDisplay();

    const NuvroEngine::Vector2 position = eventData->position();
    // The z of the answer carries a display index. A zero vector is taken as no answer: the raw
    // position is used and the display test is skipped. Otherwise a z of 1 against a displayIndex
    // of 0 ends the cast. Non-finite values are refused and the rest clamped before the
    // conversion, because converting an out-of-range float to an integer is undefined.
    NuvroEngine::Vector3 eventPosition = NuvroEngine::Display::RelativeMouseAt(NuvroEngine::Vector3{position.x, position.y, 0});
    if (eventPosition == NuvroEngine::Vector3{0, 0, 0})
        eventPosition = NuvroEngine::Vector3{position.x, position.y, 0};
    else if (!std::isfinite(eventPosition.z) || static_cast<int32_t>(std::clamp(eventPosition.z, -1.0f, 64.0f)) != displayIndex)
        return;

    NuvroEngine::Vector2 viewport{0, 0};
    if (camera == nullptr)
    {
        // The main screen's size stands unless a later display is targeted and listed. At a width
        // of 1920, an x of 960 becomes 0.5.
        float width = static_cast<float>(NuvroEngine::Screen::width());
        float height = static_cast<float>(NuvroEngine::Screen::height());
        Ref<ScriptRuntime::Array<Ref<NuvroEngine::Display>>> displays = NuvroEngine::Display::displays();
        if (displayIndex > 0 && displays.Get() != nullptr && displayIndex < displays->Length())
        {
            Ref<NuvroEngine::Display> display = (*displays.Get())[displayIndex];
            width = static_cast<float>(display->systemWidth());
            height = static_cast<float>(display->systemHeight());
        }
        viewport = NuvroEngine::Vector2{eventPosition.x / width, eventPosition.y / height};
    }
    else
    {
        const NuvroEngine::Vector3 point = camera->ScreenToViewportPoint(eventPosition);
        viewport = NuvroEngine::Vector2{point.x, point.y};
    }
    // Both edges count as inside. Written as a negated test so that a NaN, as from 0 divided by 0,
    // is rejected too.
    if (!(viewport.x >= 0 && viewport.x <= 1 && viewport.y >= 0 && viewport.y <= 1))
        return;

    // Starts at the largest float, so nothing blocks until a physics hit lowers it.
    float hitDistance = std::numeric_limits<float>::max();
    NuvroEngine::Ray ray{};
    if (camera != nullptr)
        ray = camera->ScreenPointToRay(eventPosition);
    if (!overlay && m_BlockingObjects != BlockingObjects::None)
    {
        float distanceToClipPlane = 100.0f;
        if (camera != nullptr)
        {
            // The ray is slanted, so the depth between the clip planes is divided by its z
            // component: planes at 1 and 101 with a z of 0.5 or -0.5 give 200. A z near zero would
            // divide by almost nothing, so the length becomes infinite.
            const float directionZ = ray.direction().z;
            distanceToClipPlane = NuvroEngine::Mathf::Approximately(0.0f, directionZ) ? std::numeric_limits<float>::infinity()
                                                                                      : std::fabs((camera->farClipPlane() - camera->nearClipPlane()) / directionZ);
        }
        Ref<PhysicsQueryCache> queries = PhysicsQueryCache::instance();
        if ((m_BlockingObjects == BlockingObjects::ThreeD || m_BlockingObjects == BlockingObjects::All) && queries->raycastAll3D != nullptr)
        {
            Ref<ScriptRuntime::ArrayObject> hits(static_cast<ScriptRuntime::ArrayObject*>(
                PhysicsQueryCache::Call<Ref<ScriptRuntime::ArrayObject>>(queries->raycastAll3D, ray, distanceToClipPlane, m_BlockingMask.mask)));
            // The running minimum goes in and comes back, so the 2D query below can only bring it
            // nearer.
            hitDistance = NearestHitDistance<PhysicsHitRecord>(hits, hitDistance);
        }
        if ((m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All) && queries->raycast2D != nullptr &&
            queries->rayIntersectionAll2D != nullptr)
        {
            Ref<ScriptRuntime::ArrayObject> hits(static_cast<ScriptRuntime::ArrayObject*>(
                PhysicsQueryCache::Call<Ref<ScriptRuntime::ArrayObject>>(queries->rayIntersectionAll2D, ray, distanceToClipPlane, m_BlockingMask.mask)));
            hitDistance = NearestHitDistance<PhysicsHitRecord2D>(hits, hitDistance);
        }
    }

    m_RaycastResults->Clear();
    RaycastGraphics(own, camera.Get(), NuvroEngine::Vector2{eventPosition.x, eventPosition.y}, graphics, m_RaycastResults.Get());

    const NuvroEngine::Vector3 reference = camera != nullptr ? NuvroEngine::Quaternion::op_Multiply(camera->transform()->rotation(), kForward) : kForward;
    for (int32_t i = 0; i < m_RaycastResults->Count(); ++i)
    {
        Graphic* graphic = (*m_RaycastResults.Get())[i].Get();
        Ref<NuvroEngine::Transform> graphicTransform = graphic->transform();
        if (m_IgnoreReversedGraphics)
        {
            // A positive dot product means less than 90 degrees between the two forward
            // directions. A graphic turned 180 degrees about y gives -1 and is skipped, as is one
            // seen exactly edge-on at 0.
            const NuvroEngine::Vector3 facing = NuvroEngine::Quaternion::op_Multiply(graphicTransform->rotation(), kForward);
            if (!(NuvroEngine::Vector3::Dot(reference, facing) > 0))
                continue;
        }
        float distance = 0;
        if (camera != nullptr && !overlay)
        {
            const NuvroEngine::Vector3 normal = graphicTransform->forward();
            const NuvroEngine::Vector3 toGraphic = graphicTransform->position() - ray.origin();
            // Distance along the ray to the graphic's plane. With normal (0,0,1), the graphic 10
            // ahead in z and direction (0.6,0,0.8), it is 10 / 0.8 = 12.5. A negative value puts
            // the plane behind the ray's origin.
            distance = NuvroEngine::Vector3::Dot(normal, toGraphic) / NuvroEngine::Vector3::Dot(normal, ray.direction());
            if (distance < 0)
                continue;
        }
        // A tie goes to the blocker: a graphic at 10 behind a hit at 10 is dropped.
        if (distance >= hitDistance)
            continue;
        RaycastResult result{};
        result.m_GameObject = graphic->gameObject();
        result.module = Ref<BaseRaycaster>(this);
        result.distance = distance;
        result.screenPosition = NuvroEngine::Vector2{eventPosition.x, eventPosition.y};
        result.displayIndex = displayIndex;
        // The count before adding is the result's own position in the list, entries from earlier
        // callers included.
        result.index = static_cast<float>(resultAppendList->Count());
        result.depth = graphic->depth();
        result.sortingLayer = own->sortingLayerID();
        result.sortingOrder = own->sortingOrder();
        // The hit point is not worked out here; distance and screenPosition locate the hit.
        result.worldPosition = NuvroEngine::Vector3{0, 0, 0};
        result.worldNormal = NuvroEngine::Vector3{0, 0, 0};
        resultAppendList->Add(result);
    }
}

// Adds to results without clearing it, so the caller empties the list first.
void GraphicRaycaster::RaycastGraphics(NuvroEngine::Canvas*, NuvroEngine::Camera* eventCamera, NuvroEngine::Vector2 pointerPosition,
                                       const GraphicRegistry::Graphics& foundGraphics, GraphicList* results)
{
    std::vector<DepthGraphic>& sorted = SortedGraphics();
    sorted.clear();
    for (int32_t i = 0; i < foundGraphics.Count(); ++i)
    {
        Graphic* graphic = foundGraphics[i].Get();
        // The graphic's own flag first, then the rectangle test that turns nearly every
        // graphic away with one engine query; only those under the pointer ask for their
        // depth and culling.
        if (!graphic->raycastTarget())
            continue;
        NuvroEngine::RectTransform* rect = graphic->rectTransform();
        if (!NuvroEngine::RectTransformUtility::RectangleContainsScreenPoint(rect, pointerPosition, eventCamera))
            continue;
        NuvroEngine::CanvasRenderer* renderer = graphic->canvasRenderer();
        const int32_t depth = renderer->absoluteDepth();
        // A depth of -1 means the graphic has not been drawn yet, so it cannot be hit.
        if (depth == -1 || renderer->cull())
            continue;
        // Tests the rectangle's own position, not the point under the pointer, against the far
        // plane.
        if (eventCamera != nullptr && eventCamera->WorldToScreenPoint(rect->position()).z > eventCamera->farClipPlane())
            continue;
        // Left until last because it walks up the parents asking their raycast filters.
        if (graphic->Raycast(pointerPosition, eventCamera))
            sorted.push_back(DepthGraphic{depth, graphic});
    }
    // Highest depth first; a stable sort keeps the registry's order among equal depths.
    std::stable_sort(sorted.begin(), sorted.end(), [](const DepthGraphic& lhs, const DepthGraphic& rhs) { return lhs.depth > rhs.depth; });
    for (const DepthGraphic& entry : sorted)
        results->Add(Ref<Graphic>(entry.graphic));
    // The entries are plain pointers that keep nothing alive, so none may remain after the cast.
    sorted.clear();
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::GraphicRaycaster;

NUVRO_SCRIPT_STRUCT(GraphicRaycaster::BlockingObjects, "NuvroEngine.UI.dll", "NuvroEngine.UI", "GraphicRaycaster/BlockingObjects")
{
    c.EnumValue("None", GraphicRaycaster::BlockingObjects::None);
    c.EnumValue("TwoD", GraphicRaycaster::BlockingObjects::TwoD);
    c.EnumValue("ThreeD", GraphicRaycaster::BlockingObjects::ThreeD);
    c.EnumValue("All", GraphicRaycaster::BlockingObjects::All);
}

NUVRO_SCRIPT_CLASS(GraphicRaycaster, NuvroEngine::UI::BaseRaycaster, "NuvroEngine.UI.dll", "NuvroEngine.UI", "GraphicRaycaster")
{
    using NuvroEngine::Serialization::FormerlySerializedAs;
    // The second name lets data saved under the older field name still load.
    FormerlySerializedAs(c.Field("m_IgnoreReversedGraphics", &GraphicRaycaster::m_IgnoreReversedGraphics, ScriptRuntime::kFieldPrivate), "ignoreReversedGraphics");
    FormerlySerializedAs(c.Field("m_BlockingObjects", &GraphicRaycaster::m_BlockingObjects, ScriptRuntime::kFieldPrivate), "blockingObjects");
    c.Field("m_BlockingMask", &GraphicRaycaster::m_BlockingMask, ScriptRuntime::kFieldPrivate);
    // Neither field is saved: the canvas is looked up on demand and the result list is made by the
    // constructor.
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_Canvas", &GraphicRaycaster::m_Canvas, runTime);
    c.Field("m_RaycastResults", &GraphicRaycaster::m_RaycastResults, runTime);
    c.Method("get_ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
    c.Method("set_ignoreReversedGraphics", &GraphicRaycaster::set_ignoreReversedGraphics);
    c.Method("get_blockingObjects", &GraphicRaycaster::blockingObjects);
    c.Method("set_blockingObjects", &GraphicRaycaster::set_blockingObjects);
    c.Method("get_eventCamera", &GraphicRaycaster::eventCamera).Virtual();
    c.Method("get_sortOrderPriority", &GraphicRaycaster::sortOrderPriority).Virtual();
    c.Method("get_renderOrderPriority", &GraphicRaycaster::renderOrderPriority).Virtual();
    c.Method("Raycast", &GraphicRaycaster::Raycast).Virtual();
}
