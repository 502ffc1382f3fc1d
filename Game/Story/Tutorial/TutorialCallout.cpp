/*
 * Places a text bubble beside a moving world target and drives a simpler text label. ShowText
 * stores the target, camera and offset, then Show plays the show state, and from then on Update
 * projects the target anew from the source camera into the game camera's world. Hide only starts a
 * coroutine; the callout counts as shown and keeps following until that coroutine ends. Show stops
 * the coroutines held in the two handles, so it has to run before a new auto-hide timer is
 * started. The label has no coroutines and applies its calls at once.
 */
#include "Game/Story/Tutorial/TutorialCallout.h"

#include <string>

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Story/Tutorial/TransitionWipe.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Story
{
using NuvroEngine::Object;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// op_Implicit is the engine's liveness test: it is false for an empty reference and for a
// destroyed object, so a part that is not there is passed over.
void SetObjectActive(const Ref<NuvroEngine::GameObject>& gameObject, bool active)
{
    if (Object::op_Implicit(gameObject.Get()))
        gameObject->SetActive(active);
}

void SetComponentObjectActive(NuvroEngine::Component* component, bool active)
{
    if (Object::op_Implicit(component))
        component->gameObject()->SetActive(active);
}

// Layer 0 and time 0 are given explicitly, so a state that is already playing starts over from its
// beginning.
void PlayWidgetState(const Ref<NuvroEngine::Animator>& animator, const char* state)
{
    if (Object::op_Implicit(animator.Get()))
        animator->Play(System::String::New(state), 0, 0.0f);
}
} // namespace

void TutorialCallout::ShowText(Ref<System::String> text, int32_t placement, Ref<NuvroEngine::Transform> target, Ref<NuvroEngine::Camera> sourceCamera,
                               bool autoHide, float seconds, float offsetX, float offsetY, float offsetZ)
{
    if (Object::op_Implicit(Text.Get()))
        Text->set_text(text);
    Target = std::move(target);
    SourceCamera = std::move(sourceCamera);
    TargetOffset = Vector3{offsetX, offsetY, offsetZ};
    Placement = placement;
    // Show does not set this itself: a plain Show after a finished hide brings the bubble back
    // where it stands, without following.
    Following = true;
    // Comes before the timer is started, because Show stops the routine in m_AutoHideRoutine and
    // would cancel a new timer at once.
    Show();
    if (autoHide)
    {
        NuvroEngine::Debug::Log(System::String::New(std::string(kAutoHideLog) + std::to_string(seconds)));
        m_AutoHideRoutine = StartCoroutine(AutoHideRoutine(seconds));
    }
}

void TutorialCallout::Show()
{
    // A hide still under way would switch the bubble off when its state ends, and an old timer
    // would cut the new showing short, so both stop before anything is played.
    if (m_HideRoutine != nullptr)
        StopCoroutine(m_HideRoutine);
    m_HideRoutine = nullptr;
    if (m_AutoHideRoutine != nullptr)
        StopCoroutine(m_AutoHideRoutine);
    m_AutoHideRoutine = nullptr;
    // The object goes on before the state is played, since a finished hide has left it inactive.
    SetComponentObjectActive(Animator.Get(), true);
    PlayWidgetState(Animator, kWidgetShowState);
    IsShown = true;
}

// IsShown and Following keep their values here; HideRoutine clears them at its end. A Show in
// between stops that routine through the stored handle, so the two are never cleared.
void TutorialCallout::Hide()
{
    PlayWidgetState(Animator, kWidgetHideState);
    m_HideRoutine = StartCoroutine(HideRoutine());
}

// Sets all three tails on each call, so at most one is on whichever was on before.
void TutorialCallout::UseTail(int32_t tail)
{
    SetObjectActive(TailA, tail == 0);
    SetObjectActive(TailB, tail == 1);
    SetObjectActive(TailC, tail == 2);
}

void TutorialCallout::FollowTarget()
{
    if (!Following || !Object::op_Implicit(Target.Get()) || !Object::op_Implicit(SourceCamera.Get()))
        return;
    Ref<Core::GameCamera> gameCamera = Core::GameCamera::Instance();
    if (!Object::op_Implicit(gameCamera.Get()))
        return;
    const Vector3 aim = Target->position();
    // The offset is added in the target's world before projecting, so on screen it shrinks and
    // grows with the source camera's view.
    const Vector3 screen = SourceCamera->WorldToScreenPoint(Vector3{aim.x + TargetOffset.x, aim.y + TargetOffset.y, aim.z + TargetOffset.z});
    // The screen point, depth included, goes back through the game camera, which gives the place
    // in its world where the target appears to be.
    const Vector3 world = gameCamera->ScreenToWorld(screen.x, screen.y, screen.z);
    const Vector3 scale = transform()->localScale();
    // Side offsets are multiplied by the callout's own local scale so that they fit the bubble's
    // drawn size. With a scale of (2, 0.5), placement 2 moves it by -148.802 * 2 = -297.604 in x
    // and -291.2424 * 0.5 = -145.6212 in y. The z is set to 0 in each placement.
    switch (Placement)
    {
        case 0:
            transform()->set_position(Vector3{world.x, world.y, 0.0f});
            UseTailA();
            break;
        case 1:
            transform()->set_position(Vector3{world.x + kSideOffsetX * scale.x, world.y, 0.0f});
            UseTailB();
            break;
        case 2:
            transform()->set_position(Vector3{world.x + kSideOffsetX * scale.x, world.y + kBelowOffsetY * scale.y, 0.0f});
            UseTailC();
            break;
        // Another placement moves nothing and leaves the tails as they were.
        default: break;
    }
}

ScriptRuntime::IEnumerator TutorialCallout::HideRoutine()
{
    // Waits once before the first look at the animator, so that the time is not read in the same
    // step in which Hide asked for the new state.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // An animator that can no longer advance, being inactive or destroyed, ends the wait too;
    // otherwise its time might never reach kHiddenTime and the callout would stay shown for good.
    while (AnimatorCanAdvance(Animator) && AnimatorLayerTime(Animator) < kHiddenTime)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Following = false;
    IsShown = false;
    SetComponentObjectActive(Animator.Get(), false);
}

ScriptRuntime::IEnumerator TutorialCallout::AutoHideRoutine(float seconds)
{
    float elapsed = 0.0f;
    while (elapsed < seconds)
    {
        elapsed += NuvroEngine::Time::deltaTime();
        co_yield nullptr;
    }
    Hide();
}

void TutorialLabel::Start()
{
    // A layer chosen through SetLayer before the start wins over the default one.
    if (m_LayerSet)
        return;
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kTutorialLayer));
    // A negative number means that no layer has this name; the label then stays on the layer it
    // has.
    if (layer >= 0)
        Core::GameUtils::SetLayerRecursively(gameObject(), layer);
}

void TutorialLabel::SetLayer(int32_t layer)
{
    Core::GameUtils::SetLayerRecursively(gameObject(), layer);
    m_LayerSet = true;
}

void TutorialLabel::SetText(Ref<System::String> text)
{
    if (Object::op_Implicit(Text.Get()))
        Text->set_text(std::move(text));
}

void TutorialLabel::PlayShow()
{
    if (Object::op_Implicit(Animator.Get()))
        Animator->Play(System::String::New(kWidgetShowState));
}

void TutorialLabel::PlayHide()
{
    if (Object::op_Implicit(Animator.Get()))
        Animator->Play(System::String::New(kWidgetHideState));
}

void TutorialLabel::SetLayout(int32_t layout)
{
    if (layout == Layout)
        return;
    // Stored before the range check, so an unknown number is remembered too: after SetLayout(4),
    // SetLayout(0) is a change again and places the parts.
    Layout = layout;
    if (layout != 0 && layout != 1)
        return;
    const bool below = layout == 1;
    if (Object::op_Implicit(TextAnchor.Get()))
        TextAnchor->transform()->set_localPosition(Vector3{-30.0f, below ? -224.0f : 60.0f, 0.0f});
    if (Object::op_Implicit(PointerSprite.Get()))
    {
        PointerSprite->gameObject()->SetActive(true);
        // A y scale of -1 mirrors the pointer upside down, so one sprite serves both layouts.
        PointerSprite->Sprite().SetScale(Sprite2D::Vector3{1.0f, below ? -1.0f : 1.0f, 1.0f});
        PointerSprite->transform()->set_localPosition(Vector3{13.0f, below ? -33.0f : 33.0f, -2.0f});
    }
    SetComponentObjectActive(Extra.Get(), false);
}
} // namespace Game::Story

// Binds the members to their script names, which may differ from the C++ ones, as hideRoutine does
// from m_HideRoutine. Renaming a member must leave the string as it is.
NUVRO_SCRIPT_CLASS(Game::Story::TutorialCallout, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TutorialCallout")
{
    using Game::Story::TutorialCallout;
    c.Field("Animator", &TutorialCallout::Animator);
    c.Field("Text", &TutorialCallout::Text);
    c.Field("TailA", &TutorialCallout::TailA);
    c.Field("TailB", &TutorialCallout::TailB);
    c.Field("TailC", &TutorialCallout::TailC);
    c.Field("Target", &TutorialCallout::Target);
    c.Field("TargetOffset", &TutorialCallout::TargetOffset);
    c.Field("SourceCamera", &TutorialCallout::SourceCamera);
    c.Field("Placement", &TutorialCallout::Placement);
    c.Field("Following", &TutorialCallout::Following);
    c.Field("hideRoutine", &TutorialCallout::m_HideRoutine);
    c.Field("autoHideRoutine", &TutorialCallout::m_AutoHideRoutine);
    c.Field("IsShown", &TutorialCallout::IsShown);
    c.Method("ShowText", &TutorialCallout::ShowText);
    c.Method("Show", &TutorialCallout::Show);
    c.Method("Hide", &TutorialCallout::Hide);
    c.Method("UseTailA", &TutorialCallout::UseTailA);
    c.Method("UseTailB", &TutorialCallout::UseTailB);
    c.Method("UseTailC", &TutorialCallout::UseTailC);
    c.Method("get_IsShown", &TutorialCallout::get_IsShown);
    c.Method("set_IsShown", &TutorialCallout::set_IsShown);
    c.Method("Update", &TutorialCallout::Update);
    c.Method("HideRoutine", &TutorialCallout::HideRoutine);
    c.Method("AutoHideRoutine", &TutorialCallout::AutoHideRoutine);
}

// m_LayerSet is not among the registered fields; SetLayer sets it and Start reads it.
NUVRO_SCRIPT_CLASS(Game::Story::TutorialLabel, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TutorialLabel")
{
    using Game::Story::TutorialLabel;
    c.Field("Animator", &TutorialLabel::Animator);
    c.Field("reserved", &TutorialLabel::m_Reserved);
    c.Field("Text", &TutorialLabel::Text);
    c.Field("PointerSprite", &TutorialLabel::PointerSprite);
    c.Field("Extra", &TutorialLabel::Extra);
    c.Field("TextAnchor", &TutorialLabel::TextAnchor);
    c.Field("Layout", &TutorialLabel::Layout);
    c.Method("Start", &TutorialLabel::Start);
    c.Method("SetText", &TutorialLabel::SetText);
    c.Method("PlayShow", &TutorialLabel::PlayShow);
    c.Method("PlayHide", &TutorialLabel::PlayHide);
    c.Method("get_Layout", &TutorialLabel::get_Layout);
    c.Method("SetLayout", &TutorialLabel::SetLayout);
    c.Method("SetLayer", &TutorialLabel::SetLayer);
}
