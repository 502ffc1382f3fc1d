/*
 * Turns pointer positions on the screen into points on the ground plane, for the map and for the
 * front end. Awake makes the component the current instance and installs s_GroundInput as the
 * front end's ground input; OnDestroy undoes both. In between, the front end's calls reach the
 * instance through that object. Within a frame the pointer's ground point is worked out at most
 * once while the button is held, and LateUpdate releases it for the next frame. The touch queries
 * keep no state and read the engine's touches directly.
 */
#include "Game/Map/Camera/PointerInput.h"

#include "Game/FrontEnd/Input/GroundPlaneInput.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using NuvroEngine::Input;
using NuvroEngine::TouchPhase;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Empty until an Awake has run and after the current instance is destroyed, so users of
// get_Instance must expect null.
ScriptRuntime::RunObject<PointerInput> s_Instance;

// The front end's ground while a pointer input is there: the engine's touches, the ground
// under the instance's camera and that camera's roll.
class PointerGroundInput final : public Game::FrontEnd::GroundPlaneInput
{
public:
    Vector3 ScreenToGround(Vector3 screen) const override
    {
        Ref<PointerInput> input = PointerInput::get_Instance();
        // Between Awake and Start the instance exists but may have no camera yet; the base class
        // answers until it has one.
        return input != nullptr && input->Camera != nullptr ? input->ScreenToGround(screen) : GroundPlaneInput::ScreenToGround(screen);
    }
    float GroundCameraRoll() const override
    {
        Ref<PointerInput> input = PointerInput::get_Instance();
        return input != nullptr && input->Camera != nullptr ? input->Camera->transform()->localEulerAngles().z : GroundPlaneInput::GroundCameraRoll();
    }
};
// Holds no state and looks the instance up on each call, so the installed pointer stays valid
// while components come and go.
PointerGroundInput s_GroundInput;

// Touch `index`'s phase, or false when there are not that many touches.
bool TouchPhaseIs(int32_t index, TouchPhase first, TouchPhase second)
{
    // Checked before GetTouch, which needs an existing touch: index 2 is accepted only with three
    // or more touches.
    if (index < 0 || Input::touchCount() < index + 1)
        return false;
    const TouchPhase phase = Input::GetTouch(index).phase();
    return phase == first || phase == second;
}
} // namespace

Ref<PointerInput> PointerInput::get_Instance()
{
    return Ref<PointerInput>(s_Instance.Get());
}

void PointerInput::ResetStatics()
{
    // The ground input is removed only if an instance is set, so a reset without one leaves
    // whatever is installed in place.
    if (s_Instance.Get() != nullptr)
        Game::FrontEnd::GroundPlaneInput::Install(nullptr);
    s_Instance.Clear();
}

void PointerInput::Awake()
{
    // The latest component to awake takes over from an earlier one.
    s_Instance.Set(Ref<PointerInput>(this));
    Game::FrontEnd::GroundPlaneInput::Install(&s_GroundInput);
    // A plane with its normal upwards through the origin, that is, the ground at height 0.
    GroundPlane = NuvroEngine::Plane::New(Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.0f, 0.0f});
}

void PointerInput::OnDestroy()
{
    // A component that has already been replaced must not take away its successor's instance and
    // ground input when it is destroyed late.
    if (s_Instance.Get() != this)
        return;
    s_Instance.Clear();
    Game::FrontEnd::GroundPlaneInput::Install(nullptr);
}

void PointerInput::Start()
{
    Camera = NuvroEngine::Camera::main();
    // Without a main camera, the first entry in the list of all cameras is used.
    if (Camera == nullptr)
    {
        const Ref<ScriptRuntime::Array<Ref<NuvroEngine::Camera>>> cameras = NuvroEngine::Camera::allCameras();
        Camera = (*cameras)[0];
    }
}

void PointerInput::Update()
{
    // The flag keeps the first point found in a frame, so everyone who asks during that frame gets
    // the same one.
    if (!Input::GetMouseButton(0) || HasPointerPoint)
        return;
    PointerPoint = ScreenToGround(Input::mousePosition());
    HasPointerPoint = true;
}

void PointerInput::LateUpdate()
{
    // Only the flag is cleared; PointerPoint keeps its last value.
    HasPointerPoint = false;
}

Vector3 PointerInput::get_PointerGroundPoint()
{
    // Another component may ask before this one's Update has run, so the work is done here on
    // demand and the later Update then finds the flag set. With the button up Update changes
    // nothing, and the caller gets the last point found.
    if (!HasPointerPoint)
        Update();
    return PointerPoint;
}

// Follows the camera's ray to where it meets the plane: from a camera at height 10 looking
// straight down, the distance is 10 and the point lies directly below. Camera must be set, which
// Start does.
Vector3 PointerInput::ScreenToGround(Vector3 screenPoint)
{
    const NuvroEngine::Ray ray = Camera->ScreenPointToRay(screenPoint);
    float distance = 0.0f;
    GroundPlane.Raycast(ray, &distance);
    return ray.GetPoint(distance);
}

Vector3 PointerInput::ScreenToGround(NuvroEngine::Vector2 screenPoint)
{
    return ScreenToGround(Vector3{screenPoint.x, screenPoint.y, 0.0f});
}

bool PointerInput::TouchBegan(int32_t index)
{
    // The helper accepts either of two phases, so a single phase is passed twice.
    return TouchPhaseIs(index, TouchPhase::Began, TouchPhase::Began);
}

bool PointerInput::TouchHeld(int32_t index)
{
    // The frame in which the touch begins does not count as held.
    return TouchPhaseIs(index, TouchPhase::Moved, TouchPhase::Stationary);
}

bool PointerInput::TouchEnded(int32_t index)
{
    // A touch the system cancels counts as ended, so code waiting for the end of a touch is not
    // left waiting.
    return TouchPhaseIs(index, TouchPhase::Ended, TouchPhase::Canceled);
}

Vector3 PointerInput::TouchPosition(int32_t index)
{
    if (index < 0 || Input::touchCount() < index + 1)
        return Vector3{0.0f, 0.0f, 0.0f};
    const NuvroEngine::Vector2 place = Input::GetTouch(index).position();
    return Vector3{place.x, place.y, 0.0f};
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::PointerInput, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "PointerInput")
{
    using Game::Map::PointerInput;
    c.Field("PointerPoint", &PointerInput::PointerPoint);
    c.Field("HasPointerPoint", &PointerInput::HasPointerPoint);
    c.Field("GroundPlane", &PointerInput::GroundPlane);
    c.Field("Camera", &PointerInput::Camera);
    c.Method("Awake", &PointerInput::Awake);
    c.Method("OnDestroy", &PointerInput::OnDestroy);
    c.Method("Start", &PointerInput::Start);
    c.Method("Update", &PointerInput::Update);
    c.Method("LateUpdate", &PointerInput::LateUpdate);
    c.Method("get_PointerGroundPoint", &PointerInput::get_PointerGroundPoint);
    // ScreenToGround is overloaded, so each cast picks the version whose address is registered.
    c.Method("ScreenToGround", static_cast<NuvroEngine::Vector3 (PointerInput::*)(NuvroEngine::Vector3)>(&PointerInput::ScreenToGround));
    c.Method("ScreenToGround", static_cast<NuvroEngine::Vector3 (PointerInput::*)(NuvroEngine::Vector2)>(&PointerInput::ScreenToGround));
    c.Method("get_Camera", &PointerInput::get_Camera);
    c.Method("get_Instance", &PointerInput::get_Instance);
    c.Method("TouchBegan", &PointerInput::TouchBegan);
    c.Method("TouchHeld", &PointerInput::TouchHeld);
    c.Method("TouchEnded", &PointerInput::TouchEnded);
    c.Method("TouchPosition", &PointerInput::TouchPosition);
}
