#pragma once
// Mouse messages for game objects: once a frame the engine calls DoSendMouseEvents, which
// hit-tests every camera three ways (its GUI layer, a 3D ray and a 2D ray) into three
// slots, later cameras winning a slot, and then sends each slot's messages: down, drag
// while held, up (and up-as-button first when released over the object it went down on),
// enter, over and exit. Messages go through SendMessage without requiring a receiver. A
// destroyed object counts as no hit and is dropped from every slot.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
class Camera;

class SendMouseEvents : public ScriptRuntime::Object
{
public:
    // One hit of one slot: the object under the mouse and the camera that saw it.
    struct HitInfo
    {
        Ref<GameObject> target;
        Ref<Camera> camera;

        // Both alive.
        bool IsHit() const;
        static bool SameHit(const HitInfo& lhs, const HitInfo& rhs);
        // A null target raises NullReferenceException.
        void SendMessage(const char* name) const;
    };
    static constexpr int32_t kSlotCount = 3;

    static void SetMouseMoved();
    static void DoSendMouseEvents(int32_t skipRTCameras);
    // Drops the hits, the pressed objects and the camera buffer, as a restart of the
    // script runtime does.
    static void Reset();

    // The message names a game object's scripts define to hear them.
    static constexpr const char* kMouseDown = "OnMouseDown";
    static constexpr const char* kMouseUp = "OnMouseUp";
    static constexpr const char* kMouseUpAsButton = "OnMouseUpAsButton";
    static constexpr const char* kMouseDrag = "OnMouseDrag";
    static constexpr const char* kMouseEnter = "OnMouseEnter";
    static constexpr const char* kMouseExit = "OnMouseExit";
    static constexpr const char* kMouseOver = "OnMouseOver";

private:
    static void SendEvents(int32_t slot, const HitInfo& hit);
    static void HitTestGuiLayer(Camera* camera, HitInfo& slot, float x, float y);
};
} // namespace NuvroEngine
