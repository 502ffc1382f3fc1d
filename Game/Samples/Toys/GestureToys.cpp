/*
 * Six behaviours answer tap, press, release and long-press gestures by changing colour, moving,
 * growing, turning, breaking up or spawning objects. They share one pattern: OnEnable adds a
 * handler to the gesture's event and keeps the returned id, and OnDisable removes the handler by
 * that id, with 0 meaning that nothing is hooked. The handlers capture the behaviour itself, so
 * they must be removed before it goes away. Effects that last longer than one event run in Update
 * or in a coroutine, working from state the handlers leave behind.
 */
#include "Game/Samples/Toys/GestureToys.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Samples
{
using NuvroEngine::Color;
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Compares all four channels exactly, so a colour that differs only by rounding counts as another
// one.
bool SameColour(Color a, Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Three draws in a fixed order, so a seeded random state gives the same colour again. The result
// is always opaque.
Color RandomColour()
{
    const float r = NuvroEngine::Random::value();
    const float g = NuvroEngine::Random::value();
    const float b = NuvroEngine::Random::value();
    return Color{r, g, b, 1.0f};
}

// The object must carry a Renderer, as the lookup's result is used directly.
void Colour(const Ref<NuvroEngine::GameObject>& gameObject, Color colour)
{
    gameObject->GetComponent<NuvroEngine::Renderer>()->material()->set_color(colour);
}

// An id other than 0 means a handler is already in place, so a second call adds no duplicate. With
// no gesture the id stays 0 and a later call can still hook.
template<typename Gesture, typename Handler>
void Hook(Gesture* gesture, int& id, Handler handler)
{
    if (gesture != nullptr && id == 0)
        id = gesture->OnTapped.Add(std::move(handler));
}

template<typename Gesture>
void Unhook(Gesture* gesture, int& id)
{
    if (gesture != nullptr && id != 0)
        gesture->OnTapped.Remove(id);
    // Cleared even when the gesture is gone, so that the next Hook is not turned away by a stale
    // id.
    id = 0;
}

// The event passes its gesture, which the toys do not need here; the wrapper drops it so that a
// handler without parameters fits.
template<typename Handler>
void HookPress(Gestures::PressGesture* press, int& id, Handler handler)
{
    if (press != nullptr && id == 0)
        id = press->OnPressed.Add([handler](Gestures::PressGesture&) { handler(); });
}

template<typename Handler>
void HookRelease(Gestures::ReleaseGesture* release, int& id, Handler handler)
{
    if (release != nullptr && id == 0)
        id = release->OnReleased.Add([handler](Gestures::ReleaseGesture&) { handler(); });
}

// The counterpart of HookPress, with the same rule for the id as Unhook.
void UnhookPress(Gestures::PressGesture* press, int& id)
{
    if (press != nullptr && id != 0)
        press->OnPressed.Remove(id);
    id = 0;
}

void UnhookRelease(Gestures::ReleaseGesture* release, int& id)
{
    if (release != nullptr && id != 0)
        release->OnReleased.Remove(id);
    id = 0;
}
} // namespace

// The list is built on the first call and shared by all instances. Its length must agree with the
// range drawn in OnTapped.
const std::array<Color, 6>& TapRecolor::Palette()
{
    static const std::array<Color, 6> palette{Color{1.0f, 0.92156863f, 0.015686275f, 1.0f}, Color{1.0f, 0.0f, 0.0f, 1.0f},
                                              Color{1.0f, 0.0f, 1.0f, 1.0f},                 Color{0.0f, 1.0f, 0.0f, 1.0f},
                                              Color{0.0f, 1.0f, 1.0f, 1.0f},                 Color{0.0f, 0.0f, 1.0f, 1.0f}};
    return palette;
}

void TapRecolor::OnEnable()
{
    Hook(tap, m_TapHandler, [this](Gestures::TapGesture&) { OnTapped(); });
}

void TapRecolor::OnDisable()
{
    Unhook(tap, m_TapHandler);
}

void TapRecolor::OnTapped()
{
    Ref<NuvroEngine::Material> material = GetComponent<NuvroEngine::Renderer>()->material();
    const Color current = material->color();
    Color next = current;
    // Starting from the current colour forces at least one draw, and a draw that repeats it is
    // thrown away. The palette's colours all differ, so at most one of the six can match and the
    // loop comes to an end.
    while (SameColour(next, current))
        next = Palette()[static_cast<size_t>(NuvroEngine::Random::Range(0, 6))];
    material->set_color(next);
}

// The resting height is taken once, and both handlers work from it, so repeated presses do not
// sink the button further each time.
void PressButtonToy::Start()
{
    restY = transform()->localPosition().y;
}

void PressButtonToy::OnEnable()
{
    HookPress(press, m_PressHandler, [this] { OnPressed(); });
    HookRelease(release, m_ReleaseHandler, [this] { OnReleased(); });
}

void PressButtonToy::OnDisable()
{
    UnhookPress(press, m_PressHandler);
    UnhookRelease(release, m_ReleaseHandler);
}

void PressButtonToy::OnPressed()
{
    Ref<NuvroEngine::Transform> own = transform();
    // The depth goes with the button's own height: at a y scale of 0.5 it sinks by half of kSink.
    // x and z are set to 0, which puts the button at its parent's centre.
    own->set_localPosition(Vector3{0.0f, restY - kSink * own->localScale().y, 0.0f});
}

void PressButtonToy::OnReleased()
{
    transform()->set_localPosition(Vector3{0.0f, restY, 0.0f});
}

// Both children are optional. The scales noted here are the button's size at rest, to which it
// returns, and the ring's size, toward which it grows.
void LongPressGrower::Start()
{
    Ref<NuvroEngine::Transform> own = transform();
    button = own->Find(System::String::New(kButtonName));
    ring = own->Find(System::String::New(kRingName));
    if (button != nullptr)
        buttonScale = button->localScale();
    if (ring != nullptr)
        ringScale = ring->localScale();
}

void LongPressGrower::OnEnable()
{
    if (longPress != nullptr)
    {
        // Read at each enabling, so a changed press time takes effect the next time the toy is
        // enabled.
        longPressTime = longPress->TimeToPress();
        // This event reports state changes of many kinds; OnLongPressState picks out the ones that
        // matter.
        if (m_LongPressHandler == 0)
            m_LongPressHandler = longPress->OnStateChanged.Add([this](Gestures::Gesture&, Gestures::GestureState state) { OnLongPressState(state); });
    }
    HookPress(press, m_PressHandler, [this] { OnPressed(); });
    HookRelease(release, m_ReleaseHandler, [this] { OnReleased(); });
}

void LongPressGrower::OnDisable()
{
    if (longPress != nullptr && m_LongPressHandler != 0)
        longPress->OnStateChanged.Remove(m_LongPressHandler);
    m_LongPressHandler = 0;
    UnhookPress(press, m_PressHandler);
    UnhookRelease(release, m_ReleaseHandler);
}

void LongPressGrower::OnPressed()
{
    if (button == nullptr)
        return;
    button->set_localPosition(Vector3{0.0f, -kSink * button->localScale().y, 0.0f});
    // Started by name, since OnLongPressState stops it by the same name.
    StartCoroutine(System::String::New(kGrowRoutine));
}

// Has no end of its own: it widens the button frame by frame until OnLongPressState stops it.
ScriptRuntime::IEnumerator LongPressGrower::Grow()
{
    for (;;)
    {
        // Yielding at the top means that the skip below still waits for the next resumption, and
        // that a press does not change the size at once.
        co_yield nullptr;
        if (button == nullptr || longPressTime <= 0.0f)
            continue;
        // The speed comes from the resting size, not the present one, and so stays even. With a
        // button of 1, a ring of 2 and a press time of 0.5 seconds, a frame of 0.1 seconds adds
        // 0.2, and five frames reach the ring. Unscaled time keeps this independent of the time
        // scale.
        const float step = (ringScale.x - buttonScale.x) / longPressTime * NuvroEngine::Time::unscaledDeltaTime();
        Vector3 scale = button->localScale();
        // The button widens in x and z alone and keeps its height; both take the step worked out
        // from x.
        scale.x += step;
        scale.z += step;
        button->set_localScale(scale);
    }
}

// Only the position goes back here; the size is restored by OnLongPressState.
void LongPressGrower::OnReleased()
{
    if (button != nullptr)
        button->set_localPosition(Vector3{0.0f, 0.0f, 0.0f});
}

void LongPressGrower::OnLongPressState(Gestures::GestureState state)
{
    using Gestures::GestureState;
    // The four states that settle a long press pass, whether it succeeded or not; the others leave
    // the growth running.
    if (state != GestureState::kRecognized && state != GestureState::kEnded && state != GestureState::kCancelled && state != GestureState::kFailed)
        return;
    if (button != nullptr)
        button->set_localScale(buttonScale);
    StopCoroutine(System::String::New(kGrowRoutine));
    // Only a recognized press hands the button's colour on to the target; the other outcomes just
    // undo the growth.
    if (state == GestureState::kRecognized && colorTarget != nullptr && button != nullptr)
        Colour(colorTarget, button->GetComponent<NuvroEngine::Renderer>()->sharedMaterial()->color());
}

// Without this start value, Update would turn the object away from its initial rotation before any
// tap.
void TapQuarterTurn::Start()
{
    targetRotation = transform()->localRotation();
}

void TapQuarterTurn::OnEnable()
{
    Hook(tap, m_TapHandler, [this](Gestures::TapGesture&) { OnTapped(); });
}

void TapQuarterTurn::OnDisable()
{
    Unhook(tap, m_TapHandler);
}

void TapQuarterTurn::OnTapped()
{
    // The turn is added to the target and not to the rotation reached so far, so two quick taps
    // make a full half turn. Multiplying from the left turns about the parent's y axis, however
    // the object itself is tilted.
    targetRotation = Quaternion::op_Multiply(Quaternion::Euler(0.0f, 90.0f, 0.0f), targetRotation);
}

void TapQuarterTurn::Update()
{
    Ref<NuvroEngine::Transform> own = transform();
    // Each Update covers the same fraction of what remains, so the turn starts fast and slows
    // toward the target. With a fraction of a half, 90 degrees left would become 45, then 22.5.
    own->set_localRotation(Quaternion::Lerp(own->localRotation(), targetRotation, kApproach));
}

// The signs of a cube's eight corners; OnTapped scales them down to the centres of the pieces.
const std::array<Vector3, 8>& TapBreaker::Corners()
{
    static const std::array<Vector3, 8> corners{Vector3{1, -1, 1}, Vector3{-1, -1, 1}, Vector3{-1, -1, -1}, Vector3{1, -1, -1},
                                                Vector3{1, 1, 1},  Vector3{-1, 1, 1},  Vector3{-1, 1, -1},  Vector3{1, 1, -1}};
    return corners;
}

// Gives the registered field its starting value.
void TapBreaker::ctor()
{
    force = 10.0f;
}

void TapBreaker::OnEnable()
{
    Hook(tap, m_TapHandler, [this](Gestures::TapGesture&) { OnTapped(); });
}

void TapBreaker::OnDisable()
{
    Unhook(tap, m_TapHandler);
}

void TapBreaker::OnTapped()
{
    Ref<NuvroEngine::Transform> own = transform();
    const Vector3 scale = own->localScale();
    // Each break halves the size, so this limit ends the chain of pieces breaking into eight more.
    if (scale.x <= kSmallest)
        return;
    // Drawn before the loop, so the eight pieces share one colour.
    const Color colour = RandomColour();
    Ref<NuvroEngine::GameObject> original = gameObject();
    Ref<NuvroEngine::Transform> parent = own->parent();
    for (const Vector3& corner : Corners())
    {
        // A copy of the whole object, so a piece can be tapped and broken in its turn.
        Ref<NuvroEngine::GameObject> piece = NuvroEngine::Object::Instantiate(original);
        Ref<NuvroEngine::Transform> placed = piece->transform();
        // The piece becomes a sibling of the original, which makes half of the original's local
        // scale the right size for it.
        placed->SetParent(parent, true);
        piece->set_name(System::String::New(kPieceName));
        placed->set_localScale(scale * 0.5f);
        // The point goes through the original's transform at its full size. For a cube with an
        // edge of 2 at the origin, the corner (1, -1, 1) becomes (0.25, -0.25, 0.25) and lands at
        // (0.5, -0.5, 0.5), the centre of that eighth.
        placed->set_position(own->TransformPoint(corner / 4.0f));
        // Each piece draws its own direction. A velocity change leaves mass out, so the added
        // speed is at most force.
        if (Ref<NuvroEngine::Rigidbody> body = piece->GetComponent<NuvroEngine::Rigidbody>(); body != nullptr)
            body->AddForce(NuvroEngine::Random::insideUnitSphere() * force, NuvroEngine::ForceMode::VelocityChange);
        Colour(piece, colour);
    }
    // Comes last because the loop copies the original and reads its transform.
    NuvroEngine::Object::Destroy(original.Get());
}

void TapSpawner::ctor()
{
    spawnScale = 0.5f;
}

void TapSpawner::OnEnable()
{
    Hook(tap, m_TapHandler, [this](Gestures::TapGesture& gesture) { OnTapped(gesture); });
}

void TapSpawner::OnDisable()
{
    Unhook(tap, m_TapHandler);
}

// Does nothing without a prefab; otherwise each tap adds one object at the point that was hit.
void TapSpawner::OnTapped(const Gestures::TapGesture& gesture)
{
    if (prefab == nullptr)
        return;
    const Color colour = RandomColour();
    Ref<NuvroEngine::GameObject> spawned = NuvroEngine::Object::Instantiate(prefab, container.Get(), false);
    spawned->set_name(System::String::New(kSpawnedName));
    Ref<NuvroEngine::Transform> placed = spawned->transform();
    // The x scale alone sets all three axes: a prefab scaled 2 with a spawnScale of 0.5 gives a
    // size of 1.
    const float size = spawnScale * placed->localScale().x;
    placed->set_localScale(Vector3{size, size, size});
    const Gestures::Vector3 point = gesture.HitPoint();
    const Gestures::Vector3 normal = gesture.HitNormal();
    // Moved half a unit out along the surface normal: a hit at height 1 on a level floor places
    // the centre at 1.5, where a cube of size 1 just rests on the surface.
    placed->set_position(Vector3{point.x + normal.x * 0.5f, point.y + normal.y * 0.5f, point.z + normal.z * 0.5f});
    Colour(spawned, colour);
}
} // namespace Game::Samples

NUVRO_SCRIPT_CLASS(Game::Samples::TapRecolor, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "TapRecolor")
{
    using Game::Samples::TapRecolor;
    // OnTapped needs no entry here, as it is reached through the handler that OnEnable hooks.
    c.Method("OnEnable", &TapRecolor::OnEnable);
    c.Method("OnDisable", &TapRecolor::OnDisable);
}

NUVRO_SCRIPT_CLASS(Game::Samples::PressButtonToy, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "PressButtonToy")
{
    using Game::Samples::PressButtonToy;
    c.Field("restY", &PressButtonToy::restY);
    c.Method("Start", &PressButtonToy::Start);
    c.Method("OnEnable", &PressButtonToy::OnEnable);
    c.Method("OnDisable", &PressButtonToy::OnDisable);
}

NUVRO_SCRIPT_CLASS(Game::Samples::LongPressGrower, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "LongPressGrower")
{
    using Game::Samples::LongPressGrower;
    c.Field("colorTarget", &LongPressGrower::colorTarget);
    c.Field("button", &LongPressGrower::button);
    c.Field("ring", &LongPressGrower::ring);
    c.Field("longPressTime", &LongPressGrower::longPressTime);
    c.Field("buttonScale", &LongPressGrower::buttonScale);
    c.Field("ringScale", &LongPressGrower::ringScale);
    c.Method("Start", &LongPressGrower::Start);
    c.Method("OnEnable", &LongPressGrower::OnEnable);
    c.Method("OnDisable", &LongPressGrower::OnDisable);
    // Registered along with the lifecycle methods because the coroutine is started by name.
    c.Method("Grow", &LongPressGrower::Grow);
}

NUVRO_SCRIPT_CLASS(Game::Samples::TapQuarterTurn, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "TapQuarterTurn")
{
    using Game::Samples::TapQuarterTurn;
    c.Field("targetRotation", &TapQuarterTurn::targetRotation);
    c.Method("Start", &TapQuarterTurn::Start);
    c.Method("OnEnable", &TapQuarterTurn::OnEnable);
    c.Method("OnDisable", &TapQuarterTurn::OnDisable);
    c.Method("Update", &TapQuarterTurn::Update);
}

NUVRO_SCRIPT_CLASS(Game::Samples::TapBreaker, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "TapBreaker")
{
    using Game::Samples::TapBreaker;
    c.Field("force", &TapBreaker::force);
    c.Method("ctor", &TapBreaker::ctor);
    c.Method("OnEnable", &TapBreaker::OnEnable);
    c.Method("OnDisable", &TapBreaker::OnDisable);
}

NUVRO_SCRIPT_CLASS(Game::Samples::TapSpawner, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "TapSpawner")
{
    using Game::Samples::TapSpawner;
    c.Field("prefab", &TapSpawner::prefab);
    c.Field("container", &TapSpawner::container);
    c.Field("spawnScale", &TapSpawner::spawnScale);
    c.Method("ctor", &TapSpawner::ctor);
    c.Method("OnEnable", &TapSpawner::OnEnable);
    c.Method("OnDisable", &TapSpawner::OnDisable);
}
