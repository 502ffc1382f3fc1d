/*
 * Drives small scene components from engine messages, clicks and per-frame updates, and registers
 * each class for the script runtime under its script name. A click goes from the subscribed button
 * to the scene loader; the hider settles its object on waking and switches it off on demand. The
 * rotator, follower and scroller run in Update, where they read input, another transform or the
 * clock and write the result to a transform. That transform is also their memory: the rotator and
 * the scroller continue from where it stands.
 */
#include "Game/FrontEnd/Views/SmallComponents.h"

#include <algorithm>
#include <cmath>

#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

void HomeButton::OnEnable()
{
    // A zero handler number means not subscribed, so enabling twice cannot register the click
    // twice. The lambda captures this, hence the matching removal in OnDisable.
    if (button != nullptr && m_ClickHandler == 0)
        m_ClickHandler = button->Item().OnClick.Add([this] { OnClick(); });
}

void HomeButton::OnDisable()
{
    if (button != nullptr && m_ClickHandler != 0)
        button->Item().OnClick.Remove(m_ClickHandler);
    // Back to zero, or the next OnEnable would take the old number for a live subscription and not
    // listen.
    m_ClickHandler = 0;
}

void HomeButton::OnClick()
{
    // The scene name is asked of the current context at each click, so the component stores none.
    SceneLoader::LoadScene(IFrontEndContext::Current().HomeSceneName(), true, std::string(), false, nullptr);
}

void SceneObjectHider::Awake()
{
    // Searches only when the scene wired nothing; the search may also find nothing, which Hide
    // tolerates.
    if (hiddenObject == nullptr)
        hiddenObject = NuvroEngine::Object::FindObjectOfType<TransitionCover>();
}

void SceneObjectHider::Hide()
{
    if (hiddenObject != nullptr)
        hiddenObject->gameObject()->SetActive(false);
}

void AxisRotator::ctor()
{
    // At 1 an axis reading counts directly as degrees.
    speed = 1.0f;
}

void AxisRotator::Update()
{
    Ref<NuvroEngine::Transform> turned = transform();
    // No frame time enters the angle: a reading of 30 at speed 0.5 turns 15 degrees in this frame.
    const float horizontalTurn = NuvroEngine::Input::GetAxis(System::String::New(kHorizontalAxis)) * speed;
    turned->Rotate(Vector3{0.0f, -1.0f, 0.0f}, horizontalTurn, NuvroEngine::Space::Self);
    const float verticalTurn = NuvroEngine::Input::GetAxis(System::String::New(kVerticalAxis)) * speed;
    // Space::Self means the right axis as the first turn left it, so swapping the two turns gives
    // another orientation.
    turned->Rotate(Vector3{1.0f, 0.0f, 0.0f}, verticalTurn, NuvroEngine::Space::Self);
    // Called every frame after both turns, even when neither axis moved, and passes the world
    // rotation.
    if (Rotated)
        Rotated(turned->rotation());
}

void TransformFollower::Update()
{
    if (target == nullptr)
        return;
    Ref<NuvroEngine::Transform> own = transform();
    if (followPosition)
    {
        const Vector3 at = target->position();
        // World position with the offset along world axes; it does not turn with the target.
        own->set_position(Vector3{at.x + positionOffset.x, at.y + positionOffset.y, at.z + positionOffset.z});
    }
    if (followRotation)
    {
        // The world rotation is copied first, because the offset is added to the local Euler
        // angles that result from it under this object's own parent.
        own->set_rotation(target->rotation());
        const Vector3 euler = own->localEulerAngles();
        own->set_localRotation(NuvroEngine::Quaternion::Euler(euler.x + rotationOffset.x, euler.y + rotationOffset.y, euler.z + rotationOffset.z));
    }
    if (followScale)
    {
        // Unlike position, scale is read and written locally, and the offset is added, not
        // multiplied: 2 with offset 0.5 gives 2.5.
        const Vector3 scale = target->localScale();
        own->set_localScale(Vector3{scale.x + scaleOffset.x, scale.y + scaleOffset.y, scale.z + scaleOffset.z});
    }
}

void LoopingScroller::Awake()
{
    m_Transform = transform();
    // Update adds or subtracts the length by the sign of the speed, which wraps correctly only
    // with a positive length. A length assigned after waking is used as given.
    length = std::fabs(length);
}

void LoopingScroller::Update()
{
    Ref<NuvroEngine::Transform> moved = target != nullptr ? target : m_Transform;
    if (moved == nullptr)
        return;
    Vector3 position = moved->localPosition();
    // The cap holds for unscaled time only, so a long hitch does not make the scroller jump.
    const float step = unscaledTime ? std::min(kLongestUnscaledStep, NuvroEngine::Time::unscaledDeltaTime()) : NuvroEngine::Time::deltaTime();
    // Refers into the local copy, so the other two coordinates are written back unchanged.
    float& coordinate = horizontal ? position.x : position.y;
    coordinate += speed * step;
    // Wraps only at the end the motion runs towards and keeps the overshoot: with length 10, 10.3
    // becomes 0.3 going up and -0.3 becomes 9.7 going down. Speed zero matches neither branch, so
    // a scroller resting exactly on 0 or 10 stays there.
    if (speed < 0.0f && coordinate <= 0.0f)
        coordinate += length;
    else if (speed > 0.0f && coordinate >= length)
        coordinate -= length;
    moved->set_localPosition(position);
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::HomeButton, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "HomeButton")
{
    c.Field("button", &Game::FrontEnd::HomeButton::button);
    c.Method("OnEnable", &Game::FrontEnd::HomeButton::OnEnable);
    c.Method("OnDisable", &Game::FrontEnd::HomeButton::OnDisable);
    c.Method("OnClick", &Game::FrontEnd::HomeButton::OnClick);
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::SceneObjectHider, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "SceneObjectHider")
{
    c.Field("hiddenObject", &Game::FrontEnd::SceneObjectHider::hiddenObject);
    c.Method("Awake", &Game::FrontEnd::SceneObjectHider::Awake);
    c.Method("Hide", &Game::FrontEnd::SceneObjectHider::Hide);
}

namespace
{
// The delegate is not registered as a field, so this leads the runtime's reference visitor to
// whatever the handler refers to.
void TraverseAxisRotator(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::FrontEnd::AxisRotator*>(object)->Rotated.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::FrontEnd::AxisRotator, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "AxisRotator")
{
    c.Field("speed", &Game::FrontEnd::AxisRotator::speed);
    c.Traverse(&TraverseAxisRotator);
    c.Method("ctor", &Game::FrontEnd::AxisRotator::ctor);
    c.Method("Update", &Game::FrontEnd::AxisRotator::Update);
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::TransformFollower, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "TransformFollower")
{
    using Game::FrontEnd::TransformFollower;
    c.Field("target", &TransformFollower::target);
    c.Field("followPosition", &TransformFollower::followPosition);
    c.Field("positionOffset", &TransformFollower::positionOffset);
    c.Field("followRotation", &TransformFollower::followRotation);
    c.Field("rotationOffset", &TransformFollower::rotationOffset);
    c.Field("followScale", &TransformFollower::followScale);
    c.Field("scaleOffset", &TransformFollower::scaleOffset);
    c.Method("Update", &TransformFollower::Update);
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::LoopingScroller, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "LoopingScroller")
{
    using Game::FrontEnd::LoopingScroller;
    c.Field("length", &LoopingScroller::length);
    c.Field("speed", &LoopingScroller::speed);
    c.Field("horizontal", &LoopingScroller::horizontal);
    c.Field("unscaledTime", &LoopingScroller::unscaledTime);
    c.Field("target", &LoopingScroller::target);
    c.Field("m_Transform", &LoopingScroller::m_Transform);
    c.Method("Awake", &LoopingScroller::Awake);
    c.Method("Update", &LoopingScroller::Update);
}

// Nothing to list, but the registration makes the class known by its script name.
NUVRO_SCRIPT_CLASS(Game::FrontEnd::TransitionCover, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "TransitionCover") {}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::SceneMarker, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "SceneMarker") {}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::TypeReferenceAttribute, ScriptRuntime::Object, "Game.FrontEnd.dll", "Game.FrontEnd", "TypeReferenceAttribute")
{
    c.Method("ctor", &Game::FrontEnd::TypeReferenceAttribute::ctor);
}
