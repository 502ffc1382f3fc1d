// The script side of the mouse messages over scripted engine calls: which object hears
// which message as the mouse presses, drags and releases over one or two objects, the
// camera order, the GUI layer of a camera that takes no events, destroyed objects and a
// moved mouse.

#include "ScriptApi/CoreModule/SendMouseEvents.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GUIElement.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;
using ObjectPointer = ScriptRuntime::Object*;

// What the scripted engine answers, and what it was told.
struct MouseWorld
{
    // The answers one camera gives. The defaults describe a camera that takes all events, does not
    // clear the screen, hits nothing and looks straight ahead.
    struct CameraSetup
    {
        Ref<Script::Camera> camera;
        ObjectPointer hit3D = nullptr;
        ObjectPointer hit2D = nullptr;
        int32_t eventMask = -1;
        int32_t clearFlags = 3;
        ObjectPointer guiLayer = nullptr;
        ObjectPointer guiElement = nullptr;
        float rayDirectionZ = 1.0f;
    };
    std::vector<CameraSetup> cameras;
    // Bare pointers serve as keys to the names that begin the recorded messages.
    std::map<const ScriptRuntime::Object*, std::string> names;
    std::map<const ScriptRuntime::Object*, ObjectPointer> elementObjects;
    // Inside the 640 by 360 rectangle that WholeScreen gives each camera, so no camera is skipped
    // for the position.
    Vector3f mouse = Vector3f(10, 10, 0);
    bool down = false;
    bool held = false;
    std::vector<std::string> messages;
    // One entry for each 3D ray, in the order they were cast.
    std::vector<float> distances;
    int raycasts = 0;
};
MouseWorld* s_World = nullptr;

MouseWorld::CameraSetup& SetupOf(ObjectPointer camera)
{
    for (MouseWorld::CameraSetup& setup : s_World->cameras)
        if (setup.camera.Get() == camera)
            return setup;
    // Reached for a camera without a setup; it needs at least one camera in the list.
    return s_World->cameras.front();
}

void MousePosition(Vector3f* out) { *out = s_World->mouse; }
bool MouseButtonDown(int32_t) { return s_World->down; }
bool MouseButton(int32_t) { return s_World->held; }
int32_t CameraCount() { return int32_t(s_World->cameras.size()); }
int32_t AllCameras(ObjectPointer array)
{
    // The caller has sized the array from CameraCount, so there is a place for each camera.
    auto& cameras = *static_cast<ScriptRuntime::Array<Ref<Script::Camera>>*>(array);
    for (size_t i = 0; i < s_World->cameras.size(); ++i)
        cameras[int32_t(i)] = s_World->cameras[i].camera;
    return int32_t(s_World->cameras.size());
}
// With no target texture, the argument of 1 that Frame passes skips no camera.
ObjectPointer NoTargetTexture(ObjectPointer) { return nullptr; }
int32_t FirstDisplay(ObjectPointer) { return 0; }
void WholeScreen(ObjectPointer, Rectf* out) { *out = Rectf(0, 0, 640, 360); }
int32_t EventMask(ObjectPointer camera) { return SetupOf(camera).eventMask; }
int32_t CullingMask(ObjectPointer) { return -1; }
int32_t ClearFlags(ObjectPointer camera) { return SetupOf(camera).clearFlags; }
// Near 1 and far 11 make a clip range of 10, from which the expected ray lengths are worked out.
float NearPlane(ObjectPointer) { return 1.0f; }
float FarPlane(ObjectPointer) { return 11.0f; }
void RayThrough(ObjectPointer camera, const Vector2f*, int32_t, ::Ray* out)
{
    *out = ::Ray(Vector3f(0, 0, 0), Vector3f(0, 0, SetupOf(camera).rayDirectionZ));
}
ObjectPointer Raycast3D(ObjectPointer camera, const ::Ray*, float distance, int32_t)
{
    // Counted and measured for the 3D ray alone; the 2D one gets the same distance.
    ++s_World->raycasts;
    s_World->distances.push_back(distance);
    return SetupOf(camera).hit3D;
}
ObjectPointer Raycast2D(ObjectPointer camera, const ::Ray*, float, int32_t) { return SetupOf(camera).hit2D; }
int32_t NoRelativeMouse(int32_t, int32_t, int32_t* x, int32_t* y)
{
    *x = 0;
    *y = 0;
    // Zeros all round make the dispatch fall back on the plain mouse position.
    return 0;
}
void CameraComponent(ObjectPointer camera, ObjectPointer, Ref<ScriptRuntime::Object>* out) { *out = Ref<ScriptRuntime::Object>(SetupOf(camera).guiLayer); }
ObjectPointer LayerHit(ObjectPointer layer, const Vector2f*)
{
    for (const MouseWorld::CameraSetup& setup : s_World->cameras)
        if (setup.guiLayer == layer)
            return setup.guiElement;
    return nullptr;
}
Ref<ScriptRuntime::Object> ElementGameObject(ObjectPointer element) { return Ref<ScriptRuntime::Object>(s_World->elementObjects[element]); }
void RecordMessage(ObjectPointer target, ObjectPointer name, ObjectPointer, int32_t options)
{
    // Option 1 is the one SendEvents' messages should carry. Any other would add a suffix and so
    // fail each comparison of messages.
    s_World->messages.push_back(s_World->names[target] + " " + static_cast<System::String*>(name)->ToUtf8() + (options == 1 ? "" : " (receiver required)"));
}

class SendMouseEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Mouse message tests");
        s_World = &m_World;
        Script::SendMouseEvents::Reset();
        RegisterMouseCalls();
    }
    void TearDown() override
    {
        // The slots are emptied while the runtime still runs, since letting go of a hit releases
        // its object. Shutdown comes last for the same reason, after the world and the object list
        // have dropped theirs.
        Script::SendMouseEvents::Reset();
        // The pointer leads to a plain int and not to an engine object, so it is cleared before
        // the handles go.
        for (const auto& object : m_Objects)
            static_cast<Script::Object*>(object.Get())->m_CachedPtr = nullptr;
        m_World = MouseWorld();
        m_Objects.clear();
        s_World = nullptr;
        ScriptRuntime::Shutdown();
    }
    // Kept apart from SetUp because the restart test has to add the calls again to its second
    // domain.
    static void RegisterMouseCalls()
    {
        using ScriptRuntime::AddInternalCall;
        AddInternalCall("NuvroEngine.Input::get_mousePosition_Injected", &MousePosition);
        AddInternalCall("NuvroEngine.Input::GetMouseButtonDown", &MouseButtonDown);
        AddInternalCall("NuvroEngine.Input::GetMouseButton", &MouseButton);
        AddInternalCall("NuvroEngine.Camera::GetAllCamerasCount", &CameraCount);
        AddInternalCall("NuvroEngine.Camera::GetAllCamerasImpl", &AllCameras);
        AddInternalCall("NuvroEngine.Camera::get_targetTexture", &NoTargetTexture);
        AddInternalCall("NuvroEngine.Camera::get_targetDisplay", &FirstDisplay);
        AddInternalCall("NuvroEngine.Camera::get_pixelRect_Injected", &WholeScreen);
        AddInternalCall("NuvroEngine.Camera::get_eventMask", &EventMask);
        AddInternalCall("NuvroEngine.Camera::get_cullingMask", &CullingMask);
        AddInternalCall("NuvroEngine.Camera::get_clearFlags", &ClearFlags);
        AddInternalCall("NuvroEngine.Camera::get_nearClipPlane", &NearPlane);
        AddInternalCall("NuvroEngine.Camera::get_farClipPlane", &FarPlane);
        AddInternalCall("NuvroEngine.Camera::ScreenPointToRay_Injected", &RayThrough);
        AddInternalCall("NuvroEngine.Camera::RaycastTry_Injected", &Raycast3D);
        AddInternalCall("NuvroEngine.Camera::RaycastTry2D_Injected", &Raycast2D);
        AddInternalCall("NuvroEngine.Display::RelativeMouseAtImpl", &NoRelativeMouse);
        AddInternalCall("NuvroEngine.Component::GetComponentFastPath", &CameraComponent);
        AddInternalCall("NuvroEngine.GUILayer::HitTest_Injected", &LayerHit);
        AddInternalCall("NuvroEngine.Component::get_gameObject", &ElementGameObject);
        AddInternalCall("NuvroEngine.GameObject::SendMessage", &RecordMessage);
    }
    // An engine-object handle of class T that counts as alive until Destroy.
    template<typename T>
    T* Alive(const char* name)
    {
        Ref<ScriptRuntime::Object> object(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<T>()));
        // A pointer that is not null is what makes the object count as alive; the int behind it is
        // not read.
        static_cast<Script::Object*>(object.Get())->m_CachedPtr = &m_Native;
        // The list holds the reference that keeps the object, so the bare pointer returned stays
        // good until the list is cleared.
        m_Objects.push_back(object);
        m_World.names[object.Get()] = name;
        return static_cast<T*>(object.Get());
    }
    // Makes the object count as destroyed while the script object and the references to it remain,
    // which is the state a stale hit is in.
    static void Destroy(ScriptRuntime::Object* object) { static_cast<Script::Object*>(object)->m_CachedPtr = nullptr; }
    // The returned reference is good until the next camera is added, because the vector may then
    // move its elements. Tests that change a camera later go through m_World.cameras.
    MouseWorld::CameraSetup& AddCamera(const char* name)
    {
        m_World.cameras.push_back(MouseWorld::CameraSetup{});
        m_World.cameras.back().camera = Ref<Script::Camera>(Alive<Script::Camera>(name));
        return m_World.cameras.back();
    }
    // One frame: the button's state, then the dispatch; the messages it sent.
    std::vector<std::string> Frame(bool down, bool held)
    {
        m_World.down = down;
        m_World.held = held;
        // Cleared first, so each frame answers with its own messages and none from before.
        m_World.messages.clear();
        Script::SendMouseEvents::DoSendMouseEvents(1);
        return m_World.messages;
    }
    using Messages = std::vector<std::string>;

    int m_Native = 0;
    MouseWorld m_World;
    std::vector<Ref<ScriptRuntime::Object>> m_Objects;
};

// Follows one press through five frames: down on A, held on A, held while moving to B, released
// over B and idle.
TEST_F(SendMouseEventsTest, PressingOnOneObjectAndReleasingOnAnotherSendsNoUpAsButton)
{
    MouseWorld::CameraSetup& camera = AddCamera("camera");
    Script::GameObject* a = Alive<Script::GameObject>("A");
    Script::GameObject* b = Alive<Script::GameObject>("B");
    camera.hit3D = a;
    EXPECT_EQ((Messages{"A OnMouseDown", "A OnMouseEnter", "A OnMouseOver"}), Frame(true, true));
    EXPECT_EQ((Messages{"A OnMouseDrag", "A OnMouseOver"}), Frame(false, true));
    m_World.cameras[0].hit3D = b;
    // The drag still goes to A, where the button went down, while the hover moves on to B.
    EXPECT_EQ((Messages{"A OnMouseDrag", "A OnMouseExit", "B OnMouseEnter", "B OnMouseOver"}), Frame(false, true));
    EXPECT_EQ((Messages{"A OnMouseUp", "B OnMouseOver"}), Frame(false, false)) << "released over B: A is told up, never up-as-button";
    EXPECT_EQ((Messages{"B OnMouseOver"}), Frame(false, false));
}

TEST_F(SendMouseEventsTest, PressAndReleaseOnOneObjectSendsUpAsButtonBeforeUp)
{
    MouseWorld::CameraSetup& camera = AddCamera("camera");
    // Uses the 2D slot, so the press messages are checked there as well as for the 3D hit.
    camera.hit2D = Alive<Script::GameObject>("A");
    Frame(true, true);
    EXPECT_EQ((Messages{"A OnMouseUpAsButton", "A OnMouseUp", "A OnMouseOver"}), Frame(false, false));
}

TEST_F(SendMouseEventsTest, ADestroyedObjectIsNoHitAndLeavesEverySlot)
{
    MouseWorld::CameraSetup& camera = AddCamera("camera");
    Script::GameObject* a = Alive<Script::GameObject>("A");
    camera.hit3D = a;
    Frame(true, true);
    // The single reference is the one in m_Objects; anything above it is held by the mouse state.
    const uint32_t heldByTheTest = 1;
    EXPECT_LT(heldByTheTest, a->RefCount()) << "pressed and last hit";
    Destroy(a);
    // The engine still answers with A, but a destroyed object does not count as a hit, so no slot
    // takes it up again.
    EXPECT_EQ(Messages{}, Frame(false, true)) << "no drag, over or exit to a destroyed object";
    EXPECT_EQ(heldByTheTest, a->RefCount()) << "dropped from the pressed and the last slot";
    EXPECT_EQ(Messages{}, Frame(false, false)) << "nor an up";
    m_World.cameras[0].hit3D = Alive<Script::GameObject>("B");
    EXPECT_EQ((Messages{"B OnMouseEnter", "B OnMouseOver"}), Frame(false, false));
}

TEST_F(SendMouseEventsTest, TheLaterCameraWinsItsSlotAndAScreenClearingMissHidesEarlierHits)
{
    // Both cameras hit in the same slot, and B wins because its camera comes later in the list.
    AddCamera("first").hit3D = Alive<Script::GameObject>("A");
    MouseWorld::CameraSetup& second = AddCamera("second");
    second.hit3D = Alive<Script::GameObject>("B");
    EXPECT_EQ((Messages{"B OnMouseEnter", "B OnMouseOver"}), Frame(false, false));
    m_World.cameras[1].hit3D = nullptr;
    // Flag 2 clears the screen, so the second camera's miss empties the slot and A stays hidden
    // although the first camera still hits it.
    m_World.cameras[1].clearFlags = 2;
    EXPECT_EQ((Messages{"B OnMouseExit"}), Frame(false, false)) << "the clearing camera hit nothing";
    // Flag 4 does not clear, so the same miss now leaves A in the slot.
    m_World.cameras[1].clearFlags = 4;
    EXPECT_EQ((Messages{"A OnMouseEnter", "A OnMouseOver"}), Frame(false, false)) << "a camera that does not clear leaves the earlier hit";
}

TEST_F(SendMouseEventsTest, ACameraWithoutEventsStillGivesItsGuiLayerHit)
{
    MouseWorld::CameraSetup& camera = AddCamera("camera");
    camera.eventMask = 0;
    // A 3D hit is ready to be found, so its absence from the messages shows that the rays were
    // skipped and not that they missed.
    camera.hit3D = Alive<Script::GameObject>("Unseen");
    camera.guiLayer = Alive<Script::GUILayer>("layer");
    camera.guiElement = Alive<Script::GUIElement>("element");
    // The messages go to the element's game object, not to the element.
    m_World.elementObjects[camera.guiElement] = Alive<Script::GameObject>("Button");
    EXPECT_EQ((Messages{"Button OnMouseDown", "Button OnMouseEnter", "Button OnMouseOver"}), Frame(true, true));
    EXPECT_EQ(0, m_World.raycasts) << "no ray for a camera without events";
}

TEST_F(SendMouseEventsTest, AMovedMouseSendsExitsAndUpsOnlyAndAParallelRayGoesOnForever)
{
    MouseWorld::CameraSetup& camera = AddCamera("camera");
    camera.hit3D = Alive<Script::GameObject>("A");
    // A ray with no depth along z cannot be divided by, so its length is unlimited.
    camera.rayDirectionZ = 0.0f;
    Frame(true, true);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), m_World.distances.back());
    // The camera would still hit A, but the mark skips the test. The hit is then empty and differs
    // from the pressed one, so A gets its up without up-as-button, and then the exit.
    Script::SendMouseEvents::SetMouseMoved();
    EXPECT_EQ((Messages{"A OnMouseUp", "A OnMouseExit"}), Frame(false, false));
    // 10 / -2 is -5, and the sign is dropped: a ray pointing backwards gets a length of 5. The
    // frame before used up the mark, so this one casts a ray again.
    m_World.cameras[0].rayDirectionZ = -2.0f;
    Frame(false, false);
    EXPECT_EQ(5.0f, m_World.distances.back()) << "the clip range over the ray's depth";
}
TEST_F(SendMouseEventsTest, ARestartedRuntimeStartsWithoutTheHitsOfTheLastOne)
{
    MouseWorld::CameraSetup& camera = AddCamera("camera");
    camera.hit3D = Alive<Script::GameObject>("A");
    Frame(true, true);
    // The hits of the stopped runtime went with its objects.
    m_World = MouseWorld();
    // The mouse state is not reset here on purpose of the check: its slots still hold A when the
    // runtime stops, and the new generation alone has to clear them.
    m_Objects.clear();
    ScriptRuntime::Shutdown();
    ScriptRuntime::InitializeDomain("Mouse message tests, again");
    RegisterMouseCalls();
    // There is no camera in this frame, so any message could come only from the slots of the first
    // start.
    EXPECT_EQ(Messages{}, Frame(false, false)) << "no up and no exit for objects of the last start";
    AddCamera("camera").hit3D = Alive<Script::GameObject>("B");
    // Enter shows that B is new to the slot, and no exit for A goes before it.
    EXPECT_EQ((Messages{"B OnMouseEnter", "B OnMouseOver"}), Frame(false, false));
}
} // namespace
