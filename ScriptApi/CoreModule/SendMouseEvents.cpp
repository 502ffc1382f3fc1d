/*
 * Turns the mouse position and button 0 into script messages, one set for each of three slots: GUI
 * layer, 3D ray and 2D ray. DoSendMouseEvents rebuilds the current hits from all cameras, then
 * SendEvents compares each with the pressed and last hits kept from earlier calls and sends what
 * follows from the difference. That memory lives in one static state which is reached through
 * State(), so hits from an earlier start of the script runtime are dropped before use.
 * SetMouseMoved makes the next dispatch skip the hit tests, which leaves the current hits empty.
 */
#include "ScriptApi/CoreModule/SendMouseEvents.h"

#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Display.h"
#include "ScriptApi/CoreModule/GUIElement.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/RenderTexture.h"
#include "ScriptApi/CoreModule/Screen.h"

namespace NuvroEngine
{
namespace
{
using HitInfo = SendMouseEvents::HitInfo;

struct MouseState
{
    bool mouseMoved = false;
    // The hit each slot had at the end of the previous dispatch; enter and exit come from
    // comparing with it.
    HitInfo lastHits[SendMouseEvents::kSlotCount];
    // The hit the button went down on. It stays until the release, even when the mouse has moved
    // to another object.
    HitInfo pressedHits[SendMouseEvents::kSlotCount];
    HitInfo currentHits[SendMouseEvents::kSlotCount];
    // Kept between calls and made anew when the number of cameras changes.
    Ref<ScriptRuntime::Array<Ref<Camera>>> cameraBuffer;
    uint64_t generation = 0;

    // The objects of an earlier start of the script runtime went with it: their
    // references are let go without a release.
    void Forget()
    {
        // Detach gives up the pointer without touching the object, whose memory is no longer there
        // to count references in.
        for (HitInfo* hits : {lastHits, pressedHits, currentHits})
            for (int32_t slot = 0; slot < SendMouseEvents::kSlotCount; ++slot)
            {
                (void)hits[slot].target.Detach();
                (void)hits[slot].camera.Detach();
            }
        (void)cameraBuffer.Detach();
        mouseMoved = false;
    }
};

// Each use compares the runtime's generation with the stored one, so the first use after a restart
// clears the state before anyone reads it.
MouseState& State()
{
    static MouseState state;
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (state.generation != generation)
    {
        state.Forget();
        state.generation = generation;
    }
    return state;
}

// Clear flags that paint the whole screen: a camera with one of them that hits nothing
// hides what earlier cameras hit.
bool ClearsTheScreen(int32_t clearFlags) { return clearFlags == 1 || clearFlags == 2; }

// False for null and for an object whose engine side is destroyed, even though the script object
// itself still exists. The argument must be an engine object, since the cast is unchecked.
bool Alive(ScriptRuntime::Object* object) { return NuvroEngine::Object::op_Implicit(static_cast<NuvroEngine::Object*>(object)); }
} // namespace

bool HitInfo::IsHit() const { return Alive(target.Get()) && Alive(camera.Get()); }

// The camera counts too: the same object seen through another camera is a different hit and gets
// an exit and an enter. Two empty hits are the same, so callers also ask IsHit before they send
// anything.
bool HitInfo::SameHit(const HitInfo& lhs, const HitInfo& rhs)
{
    return NuvroEngine::Object::op_Equality(lhs.target.Get(), rhs.target.Get()) && NuvroEngine::Object::op_Equality(lhs.camera.Get(), rhs.camera.Get());
}

void HitInfo::SendMessage(const char* name) const
{
    if (target.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    target->SendMessage(System::String::New(name), nullptr, SendMessageOptions::DontRequireReceiver);
}

void SendMouseEvents::SetMouseMoved() { State().mouseMoved = true; }

void SendMouseEvents::Reset()
{
    MouseState& state = State();
    // Unlike Forget, the assignment below releases the references, so the runtime that owns them
    // must still be running. The generation is put back so that the next State() call does not
    // take the fresh state for a stale one.
    const uint64_t generation = state.generation;
    state = MouseState();
    state.generation = generation;
}

void SendMouseEvents::HitTestGuiLayer(Camera* camera, HitInfo& slot, float x, float y)
{
    Ref<GUILayer> layer = camera->GetComponent<GUILayer>();
    // A camera without a GUI layer leaves the slot as an earlier camera filled it. One that has a
    // layer but finds no element empties the slot.
    if (!Alive(layer.Get()))
        return;
    Ref<GUIElement> element = layer->HitTest(Vector3{x, y, 0.0f});
    if (Alive(element.Get()))
        slot = HitInfo{element->gameObject(), Ref<Camera>(camera)};
    else
        slot = HitInfo{};
}

void SendMouseEvents::DoSendMouseEvents(int32_t skipRTCameras)
{
    MouseState& state = State();
    const Vector3 mouse = Input::mousePosition();
    const int32_t cameraCount = Camera::allCamerasCount();
    // The length must match exactly, because the loop below walks the whole buffer.
    if (state.cameraBuffer == nullptr || state.cameraBuffer->Length() != cameraCount)
        state.cameraBuffer = ScriptRuntime::NewArray<Ref<Camera>>(cameraCount);
    Camera::GetAllCameras(state.cameraBuffer.Get());
    // Without this, a hit of the last call would stay wherever no camera writes to the slot now.
    for (HitInfo& hit : state.currentHits)
        hit = HitInfo{};

    // When the mouse is marked as moved all slots stay empty, so SendEvents can send exits and a
    // due up, but no enter, over or up-as-button.
    if (!state.mouseMoved)
    {
        // The buffer is walked as it is now; a camera handler may not change it.
        Ref<ScriptRuntime::Array<Ref<Camera>>> cameras = state.cameraBuffer;
        for (int32_t i = 0; i < cameras->Length(); ++i)
        {
            Ref<Camera> camera = (*cameras)[i];
            if (!Alive(camera.Get()))
                continue;
            if (skipRTCameras != 0 && Alive(camera->targetTexture().Get()))
                continue;
            const int32_t targetDisplay = camera->targetDisplay();
            const Vector3 relative = Display::RelativeMouseAt(mouse);
            Vector3 position = mouse;
            // All zeros means there is no position relative to a display, and the plain mouse
            // position is used. Otherwise z holds the index of the display the mouse is on.
            if (relative.x != 0.0f || relative.y != 0.0f || relative.z != 0.0f)
            {
                if (int32_t(relative.z) != targetDisplay)
                    continue;
                float width = float(Screen::width());
                float height = float(Screen::height());
                Ref<ScriptRuntime::Array<Ref<Display>>> displays = Display::displays();
                // Displays after the first have their own size; display 0 or an index outside the
                // list keeps the screen's size.
                if (targetDisplay > 0 && displays != nullptr && targetDisplay < displays->Length())
                {
                    width = float((*displays)[targetDisplay]->systemWidth());
                    height = float((*displays)[targetDisplay]->systemHeight());
                }
                const float u = relative.x / width, v = relative.y / height;
                // Written as a negated test so that a NaN, such as 0 / 0 for a display of zero
                // width, also skips the camera.
                if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
                    continue;
                position = relative;
            }
            const Rect pixels = camera->pixelRect();
            // The right and top edges are outside: with x 0 and width 640, 639.5 counts and 640
            // does not. Cameras side by side therefore do not both take the shared edge.
            if (!(position.x >= pixels.x && position.x < pixels.x + pixels.width && position.y >= pixels.y && position.y < pixels.y + pixels.height))
                continue;

            // Comes before the event mask is checked, so a camera that takes no events still gives
            // its GUI hit.
            HitTestGuiLayer(camera.Get(), state.currentHits[0], position.x, position.y);
            const int32_t eventMask = camera->eventMask();
            if (eventMask == 0)
                continue;

            const Ray ray = camera->ScreenPointToRay(position, Camera::MonoOrStereoscopicEye::Mono);
            const float directionZ = ray.m_Direction.z;
            // The clip range is measured along z, so it is divided by the ray's z to get a length
            // along the ray: near 1, far 11 and z -2 give 5. A z of about zero would divide by
            // nothing, so the ray gets no limit.
            const float distance = Mathf::Approximately(0.0f, directionZ) ? std::numeric_limits<float>::infinity()
                                                                          : std::fabs((camera->farClipPlane() - camera->nearClipPlane()) / directionZ);
            // An object must be on a layer the camera both draws and takes events for.
            const int32_t mask = camera->cullingMask() & eventMask;
            const bool clears = ClearsTheScreen(camera->clearFlags());

            Ref<GameObject> hit3D = camera->RaycastTry(ray, distance, mask);
            // A hit replaces that of an earlier camera. A miss leaves it alone unless this camera
            // clears the screen and so paints over what was seen before.
            if (Alive(hit3D.Get()))
                state.currentHits[1] = HitInfo{hit3D, camera};
            else if (clears)
                state.currentHits[1] = HitInfo{};

            Ref<GameObject> hit2D = camera->RaycastTry2D(ray, distance, mask);
            if (Alive(hit2D.Get()))
                state.currentHits[2] = HitInfo{hit2D, camera};
            else if (clears)
                state.currentHits[2] = HitInfo{};
        }
    }

    // Messages wait until all cameras are done, since a later camera can still replace or clear a
    // slot.
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        SendEvents(slot, state.currentHits[slot]);
    // The mark holds for one dispatch; the next one tests for hits again.
    state.mouseMoved = false;
}

// Press messages go out before hover messages, so a click on a new object gives down, enter, over
// in that order.
void SendMouseEvents::SendEvents(int32_t slot, const HitInfo& hit)
{
    MouseState& state = State();
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    HitInfo& pressed = state.pressedHits[slot];
    HitInfo& last = state.lastHits[slot];
    // A pressed or last object destroyed since it was stored is no hit any more: it gets
    // no message and leaves its slot.
    if (!pressed.IsHit())
        pressed = HitInfo{};
    if (!last.IsHit())
        last = HitInfo{};

    if (down)
    {
        if (hit.IsHit())
        {
            // Stored when the button goes down over an object; a press over nothing starts no drag
            // and no up.
            pressed = hit;
            pressed.SendMessage(kMouseDown);
        }
    }
    else if (!held)
    {
        if (pressed.IsHit())
        {
            // The up-as-button needs the release over the same object through the same camera, and
            // it goes out before the plain up.
            if (HitInfo::SameHit(hit, pressed))
                pressed.SendMessage(kMouseUpAsButton);
            pressed.SendMessage(kMouseUp);
            // Emptied so that the following frames without a button send no second up.
            pressed = HitInfo{};
        }
    }
    else if (pressed.IsHit())
        pressed.SendMessage(kMouseDrag);

    if (HitInfo::SameHit(hit, last))
    {
        if (hit.IsHit())
            hit.SendMessage(kMouseOver);
    }
    else
    {
        if (last.IsHit())
            last.SendMessage(kMouseExit);
        if (hit.IsHit())
        {
            hit.SendMessage(kMouseEnter);
            hit.SendMessage(kMouseOver);
        }
    }
    // Asked again after the messages, because a handler may have destroyed the object; a dead hit
    // is not kept for the next comparison.
    last = hit.IsHit() ? hit : HitInfo{};
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::SendMouseEvents, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "SendMouseEvents")
{
    c.Method("SetMouseMoved", &NuvroEngine::SendMouseEvents::SetMouseMoved);
    c.Method("DoSendMouseEvents", &NuvroEngine::SendMouseEvents::DoSendMouseEvents);
}
