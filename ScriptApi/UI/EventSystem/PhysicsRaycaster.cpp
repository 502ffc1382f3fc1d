/*
 * Casts the pointer's ray into a physics scene and appends one result per hit to the caller's
 * list. Both raycasters take the same path: build and check the ray, cast into a buffer, then turn
 * the hit records into results. The 3D form sorts its records by distance first, while the 2D form
 * keeps the module's order and adds the renderer's sorting values. The buffer and the size it was
 * made for persist between casts and have to change together. The registrations at the end expose
 * both classes to the script runtime.
 */
#include "ScriptApi/UI/EventSystem/PhysicsRaycaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Display.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/PhysicsQueryCache.h"

namespace NuvroEngine::UI
{
namespace
{
// Nearer first; a NaN distance sorts before every number and ties with NaN, so the order
// is a strict weak one whatever the physics module reports.
bool NearerHit(const PhysicsHitRecord& lhs, const PhysicsHitRecord& rhs)
{
    // A plain less-than is false both ways for NaN, so NaN would tie with 1 and with 3 although 1
    // sorts before 3. Sorting needs ties to be transitive, hence the separate NaN cases.
    if (std::isnan(lhs.distance))
        return !std::isnan(rhs.distance);
    if (std::isnan(rhs.distance))
        return false;
    return lhs.distance < rhs.distance;
}

// Resolves a hit's collider id to the object that carries it. When no component comes of the id
// the object is null, and the callers still append the hit.
Ref<NuvroEngine::GameObject> ColliderObject(int32_t colliderInstanceID)
{
    Ref<NuvroEngine::Component> collider = NuvroEngine::AsCast<NuvroEngine::Component>(NuvroEngine::Object::FindObjectFromInstanceID(colliderInstanceID).Get());
    return collider != nullptr ? collider->gameObject() : Ref<NuvroEngine::GameObject>();
}

// The hit buffer after a cast: the module's new array when casting all, else the reused
// buffer, remade when its size was changed since the last cast. A cast of all hits leaves
// no buffer size behind, so a later non-allocating cast always makes its buffer anew
// instead of casting into the short array the cast of all returned.
template<typename Record>
int32_t CastInto(const PhysicsRaycaster& raycaster, int32_t* lastMaxRayIntersections, Ref<ScriptRuntime::ArrayObject>* hits, const ScriptRuntime::Method* castAll,
                 const ScriptRuntime::Method* castNonAlloc, ScriptRuntime::Class* hitClass, const NuvroEngine::Ray& ray, float distance, int32_t mask)
{
    const int32_t maxRayIntersections = raycaster.maxRayIntersections();
    int32_t hitCount = 0;
    if (maxRayIntersections == 0)
    {
        // Without the query method, the buffer and its recorded size stay as the last cast left
        // them.
        if (castAll == nullptr)
            return 0;
        *hits = Ref<ScriptRuntime::ArrayObject>(static_cast<ScriptRuntime::ArrayObject*>(
            PhysicsQueryCache::Call<Ref<ScriptRuntime::ArrayObject>>(castAll, ray, distance, mask)));
        *lastMaxRayIntersections = 0;
        hitCount = hits->Get() != nullptr ? (*hits)->Length() : 0;
    }
    else
    {
        if (castNonAlloc == nullptr)
            return 0;
        // The recorded size is compared, not the array's length: going from 4 to 8 entries remakes
        // the buffer here, while repeated casts at 8 share one array.
        if (*lastMaxRayIntersections != maxRayIntersections || hits->Get() == nullptr)
        {
            *hits = Ref<ScriptRuntime::ArrayObject>(ScriptRuntime::AllocateArray(hitClass, maxRayIntersections));
            *lastMaxRayIntersections = maxRayIntersections;
        }
        // The module fills the array in place and returns how many entries it wrote; entries past
        // that count are left over from earlier casts.
        hitCount = PhysicsQueryCache::Call<int32_t>(castNonAlloc, ray, *hits, distance, mask);
    }
    // The module never reports more hits than the buffer holds; the records are read
    // straight from the array, so the count is kept to it all the same.
    return hits->Get() != nullptr ? std::clamp(hitCount, 0, (*hits)->Length()) : 0;
}

// Fills the fields both forms share. The index is the list's length before the append, so hits
// added to a list that already holds one result get 1, 2, 3 and so on.
RaycastResult PhysicsResult(PhysicsRaycaster* module, const PointerEventData& eventData, int32_t displayIndex, int32_t countBefore)
{
    RaycastResult result{};
    result.module = Ref<BaseRaycaster>(module);
    result.screenPosition = eventData.position();
    result.displayIndex = displayIndex;
    result.index = static_cast<float>(countBefore);
    return result;
}
} // namespace

void PhysicsRaycaster::ctor()
{
    // All bits set: until a script narrows the mask, the camera's culling mask alone decides the
    // layers.
    m_EventMask = NuvroEngine::LayerMask{-1};
}

Ref<NuvroEngine::Camera> PhysicsRaycaster::eventCamera()
{
    // A camera on the raycaster's own object is kept once found. The main camera is returned
    // without being stored, so a later change of main camera, or a camera added to this object,
    // takes effect at the next call.
    if (m_EventCamera == nullptr)
        m_EventCamera = GetComponent<NuvroEngine::Camera>();
    return m_EventCamera != nullptr ? m_EventCamera : NuvroEngine::Camera::main();
}

int32_t PhysicsRaycaster::depth()
{
    Ref<NuvroEngine::Camera> camera = eventCamera();
    if (camera == nullptr)
        return kNoEventCameraDepth;
    // A camera depth is a small ordering value; one out of the integers' range (or NaN)
    // orders as the farthest.
    const float cameraDepth = camera->depth();
    // The limit is the largest float below 2 to the 31st, so what passes converts without
    // overflow. The negated comparison also catches NaN, for which a direct test for too large a
    // value would be false.
    if (!(std::fabs(cameraDepth) < 2147483520.0f))
        return kNoEventCameraDepth;
    return static_cast<int32_t>(cameraDepth);
}

int32_t PhysicsRaycaster::finalEventMask()
{
    Ref<NuvroEngine::Camera> camera = eventCamera();
    // A layer has to be in both masks: a culling mask of 0x7 with an event mask of 0x5 leaves 0x5.
    return camera != nullptr ? camera->cullingMask() & m_EventMask.mask : -1;
}

// Use the outputs only after true: a display mismatch has already written the index, and the
// unmapped branch does not write it at all. Callers therefore start the index at 0, the main
// display.
bool PhysicsRaycaster::ComputeRay(Ref<PointerEventData> eventData, NuvroEngine::Ray* ray, int32_t* eventDisplayIndex, float* distanceToClipPlane)
{
    Ref<NuvroEngine::Camera> camera = eventCamera();
    if (camera == nullptr)
        return false;
    const NuvroEngine::Vector2 position = eventData->position();
    NuvroEngine::Vector3 eventPosition = NuvroEngine::Display::RelativeMouseAt(NuvroEngine::Vector3{position.x, position.y, 0});
    if (eventPosition != NuvroEngine::Vector3{0, 0, 0})
    {
        // The display index comes back as a small whole number in z.
        *eventDisplayIndex = std::isfinite(eventPosition.z) ? static_cast<int32_t>(std::clamp(eventPosition.z, -1.0f, 64.0f)) : -1;
        if (*eventDisplayIndex != camera->targetDisplay())
            return false;
    }
    else
    {
        // Without a display mapping the pointer is on the main display.
        eventPosition = NuvroEngine::Vector3{position.x, position.y, 0};
    }
    if (!camera->pixelRect().Contains(eventPosition))
        return false;
    *ray = camera->ScreenPointToRay(eventPosition);
    // Dividing the clip range by the direction's z gives the length along a slanted ray: planes at
    // 1 and 101 with a z of 0.5 give 200. The absolute value serves rays towards negative z, and a
    // z near 0 would make the quotient blow up, so the cast is unbounded.
    const float directionZ = ray->direction().z;
    *distanceToClipPlane = NuvroEngine::Mathf::Approximately(0.0f, directionZ) ? std::numeric_limits<float>::infinity()
                                                                                : std::fabs((camera->farClipPlane() - camera->nearClipPlane()) / directionZ);
    return true;
}

void PhysicsRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList)
{
    NuvroEngine::Ray ray{};
    int32_t displayIndex = 0;
    float distance = 0;
    if (!ComputeRay(eventData, &ray, &displayIndex, &distance))
        return;
    Ref<PhysicsQueryCache> queries = PhysicsQueryCache::instance();
    const int32_t hitCount = CastInto<PhysicsHitRecord>(*this, &m_LastMaxRayIntersections, &m_Hits, queries->raycastAll3D, queries->raycastNonAlloc3D,
                                                        queries->hitClass3D, ray, distance, finalEventMask());
    if (hitCount == 0)
        return;
    // A nonzero count implies an array, since CastInto returns 0 for a null one. The records are
    // read and sorted in place, and the stable sort keeps the module's order among equal
    // distances.
    auto* hits = static_cast<PhysicsHitRecord*>(m_Hits->Data());
    // Only the hits of this cast: the rest of a reused buffer holds older ones.
    if (hitCount > 1)
        std::stable_sort(hits, hits + hitCount, &NearerHit);
    for (int32_t i = 0; i < hitCount; ++i)
    {
        // The list's count is read again on each pass, so the index follows the appends.
        RaycastResult result = PhysicsResult(this, *eventData.Get(), displayIndex, resultAppendList->Count());
        result.m_GameObject = ColliderObject(hits[i].colliderInstanceID);
        result.distance = hits[i].distance;
        result.worldPosition = hits[i].point;
        result.worldNormal = hits[i].normal;
        resultAppendList->Add(result);
    }
}

void Physics2DRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList)
{
    NuvroEngine::Ray ray{};
    int32_t displayIndex = 0;
    float distance = 0;
    if (!ComputeRay(eventData, &ray, &displayIndex, &distance))
        return;
    Ref<PhysicsQueryCache> queries = PhysicsQueryCache::instance();
    // The recorded size is the inherited field but the array is this class's own. This override
    // does not run the 3D cast, so the size describes the 2D array.
    const int32_t hitCount = CastInto<PhysicsHitRecord2D>(*this, &m_LastMaxRayIntersections, &m_Hits2D, queries->rayIntersectionAll2D,
                                                          queries->rayIntersectionNonAlloc2D, queries->hitClass2D, ray, distance, finalEventMask());
    if (hitCount == 0)
        return;
    // ComputeRay has already failed if there was no event camera, so one is expected here.
    const NuvroEngine::Vector3 cameraPosition = eventCamera()->transform()->position();
    const auto* hits = static_cast<const PhysicsHitRecord2D*>(m_Hits2D->Data());
    for (int32_t i = 0; i < hitCount; ++i)
    {
        RaycastResult result = PhysicsResult(this, *eventData.Get(), displayIndex, resultAppendList->Count());
        result.m_GameObject = ColliderObject(hits[i].colliderInstanceID);
        const NuvroEngine::Vector3 point{hits[i].point.x, hits[i].point.y, 0};
        // Hits lie on the plane z = 0, and the distance is measured from the camera's position:
        // from (0, 0, -10) to a hit at (3, 4) it is about 11.18.
        result.distance = NuvroEngine::Vector3::Distance(cameraPosition, point);
        result.worldPosition = point;
        result.worldNormal = NuvroEngine::Vector3{hits[i].normal.x, hits[i].normal.y, 0};
        // A hit without an object or a renderer keeps the default sorting values.
        if (result.m_GameObject != nullptr)
        {
            if (Ref<NuvroEngine::Renderer> renderer = result.m_GameObject->GetComponent<NuvroEngine::Renderer>(); renderer != nullptr)
            {
                result.sortingLayer = renderer->sortingLayerID();
                result.sortingOrder = renderer->sortingOrder();
            }
        }
        resultAppendList->Add(result);
    }
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::Physics2DRaycaster;
using NuvroEngine::UI::PhysicsRaycaster;

NUVRO_SCRIPT_CLASS(PhysicsRaycaster, NuvroEngine::UI::BaseRaycaster, "NuvroEngine.UI.dll", "NuvroEngine.UI", "PhysicsRaycaster")
{
    // Values found or built while running are marked as not serialized; the event mask and the
    // buffer size are the settings without that mark.
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_EventCamera", &PhysicsRaycaster::m_EventCamera, runTime);
    c.Field("m_EventMask", &PhysicsRaycaster::m_EventMask, ScriptRuntime::kFieldPrivate);
    c.Field("m_MaxRayIntersections", &PhysicsRaycaster::m_MaxRayIntersections, ScriptRuntime::kFieldPrivate);
    c.Field("m_LastMaxRayIntersections", &PhysicsRaycaster::m_LastMaxRayIntersections, runTime);
    c.Field("m_Hits", &PhysicsRaycaster::m_Hits, runTime);
    c.Method("get_eventCamera", &PhysicsRaycaster::eventCamera).Virtual();
    c.Method("get_depth", &PhysicsRaycaster::depth).Virtual();
    c.Method("get_finalEventMask", &PhysicsRaycaster::finalEventMask);
    c.Method("get_eventMask", &PhysicsRaycaster::eventMask);
    c.Method("set_eventMask", &PhysicsRaycaster::set_eventMask);
    c.Method("get_maxRayIntersections", &PhysicsRaycaster::maxRayIntersections);
    c.Method("set_maxRayIntersections", &PhysicsRaycaster::set_maxRayIntersections);
    // Parameters 1 to 3 are the ray, display index and distance, which the method writes through
    // pointers; parameter 0 is the event data.
    c.Method("ComputeRay", &PhysicsRaycaster::ComputeRay, ScriptRuntime::kMethodFamily)
        .ParameterAttributes(1, ScriptRuntime::kParamOut)
        .ParameterAttributes(2, ScriptRuntime::kParamOut)
        .ParameterAttributes(3, ScriptRuntime::kParamOut);
    c.Method("Raycast", &PhysicsRaycaster::Raycast).Virtual();
}
NUVRO_SCRIPT_CLASS(Physics2DRaycaster, NuvroEngine::UI::PhysicsRaycaster, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Physics2DRaycaster")
{
    c.Field("m_Hits2D", &Physics2DRaycaster::m_Hits2D, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    // Only the cast is registered anew; the camera, masks, buffer size and ray come from the base
    // class.
    c.Method("Raycast", &Physics2DRaycaster::Raycast).Virtual();
}
