#pragma once
// Raycasters that let pointer events reach scene objects: the pointer's ray from the event
// camera is cast into the 3D physics scene (or, by the 2D form, the 2D scene), and every
// collider hit becomes one result for the event system. Both reach physics only through
// the package's physics queries, so a build without a physics module finds nothing.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"

namespace NuvroEngine::UI
{
class PhysicsRaycaster : public BaseRaycaster
{
public:
    // The depth reported without an event camera, behind every camera's.
    static constexpr int32_t kNoEventCameraDepth = 0xFFFFFF;

    void ctor();

    Ref<NuvroEngine::Camera> eventCamera() override;
    // The event camera's depth, truncated.
    virtual int32_t depth();
    // The event camera's culling mask within the event mask; every layer without a camera.
    int32_t finalEventMask();
    NuvroEngine::LayerMask eventMask() const { return m_EventMask; }
    void set_eventMask(NuvroEngine::LayerMask value) { m_EventMask = value; }
    // 0 casts into a new array of every hit; above 0, into a reused buffer of that many
    // entries, remade at the next cast after a change.
    int32_t maxRayIntersections() const { return m_MaxRayIntersections; }
    void set_maxRayIntersections(int32_t value) { m_MaxRayIntersections = value; }

    // The event camera's ray through the pointer, the display it is on and the distance
    // to cast: false without a camera, on another display or outside the camera's pixels.
    bool ComputeRay(Ref<PointerEventData> eventData, NuvroEngine::Ray* ray, int32_t* eventDisplayIndex, float* distanceToClipPlane);
    void Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList) override;

    Ref<NuvroEngine::Camera> m_EventCamera;
    NuvroEngine::LayerMask m_EventMask;
    int32_t m_MaxRayIntersections;
    int32_t m_LastMaxRayIntersections;
    // Elements are the 3D physics module's hit records.
    Ref<ScriptRuntime::ArrayObject> m_Hits;
};

class Physics2DRaycaster : public PhysicsRaycaster
{
public:
    void Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList) override;

    // Elements are the 2D physics module's hit records.
    Ref<ScriptRuntime::ArrayObject> m_Hits2D;
};
} // namespace NuvroEngine::UI
