/*
 * Runs a district overlay in two ways that share the same sprite records and fades. Camera events
 * drive short fades in and out, while PlayReveal is a coroutine that locks the map, shows the
 * district step by step and unlocks the map again. The Playing flag keeps the camera's fade-in out
 * of the coroutine's way. Awake must have collected the records before either can fade anything,
 * and OnDestroy ends both the subscription and the running fades.
 */
#include "Game/Map/Objects/DistrictRevealSequence.h"

#include "Game/Core/Services/SoundPlayer.h"
#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Map
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// A reference can be non-null while its engine object has been destroyed. This is false for both
// null and destroyed objects, so callers need only the one test.
bool RevealPartAlive(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Gives null when there is no context as well as when its camera is gone, so callers test for null
// alone.
Ref<TouchCameraController> RevealTouchCamera()
{
    Ref<GameContext> context = GameContext::Instance();
    return context != nullptr && RevealPartAlive(context->TouchCamera.Get()) ? context->TouchCamera : nullptr;
}

void SetCameraGestures(bool enabled)
{
    if (Ref<TouchCameraController> camera = RevealTouchCamera(); camera != nullptr)
    {
        camera->set_PinchEnabled(enabled);
        camera->set_PanEnabled(enabled);
        camera->set_DoubleTapEnabled(enabled);
    }
}

void SetAvatarInput(bool enabled)
{
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr && RevealPartAlive(context->PathFinder.Get()))
        context->PathFinder->SetAcceptsInput(enabled);
}

// Switches the whole object that carries GameEvents. The later call with true looks it up again
// through Current(), which must therefore still give the hub while its object is inactive.
void SetDistrictHudObjectActive(bool active)
{
    if (Ref<GameEvents> hub = GameEvents::Current(); RevealPartAlive(hub.Get()))
        hub->gameObject()->SetActive(active);
}

Ref<NuvroEngine::GameObject> HudItemObject()
{
    Ref<GameHud> hud = GameHud::Instance();
    return RevealPartAlive(hud.Get()) && RevealPartAlive(hud->primaryButton.Get()) ? hud->primaryButton : nullptr;
}

void MoveCameraTarget(Vector3 to, float duration)
{
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr && RevealPartAlive(context->CameraTarget.Get()))
        Tweening::Move(context->CameraTarget, to, duration);
}
} // namespace

void DistrictRevealSequence::Awake()
{
    // Created before the early return, so the list exists, if empty, even without an overlay root.
    Sprites = ScriptRuntime::New<SpriteList>();
    if (!RevealPartAlive(OverlayRoot.Get()))
        return;
    OverlayRoot->SetActive(true);
    // The argument includes inactive children, so sprites that are switched off in the scene get a
    // record too.
    Ref<ScriptRuntime::Array<Ref<Sprite2DToolkit::SpriteAnimatorComponent>>> found =
        OverlayRoot->GetComponentsInChildren<Sprite2DToolkit::SpriteAnimatorComponent>(true);
    for (int32_t i = 0; found != nullptr && i < found->Length(); ++i)
    {
        Ref<OverlaySprite> record = ScriptRuntime::New<OverlaySprite>();
        record->Animation = (*found)[i];
        Sprites->Add(record);
    }
}

void DistrictRevealSequence::SubscribeCamera(bool subscribe)
{
    Ref<TouchCameraController> camera = RevealTouchCamera();
    if (camera == nullptr)
        return;
    // Both branches build the handlers from the same object and methods, so the removal names
    // exactly what was added.
    const TouchCameraController::Handler fadeOut(this, &DistrictRevealSequence::FadeOut);
    const TouchCameraController::Handler fadeIn(this, &DistrictRevealSequence::FadeIn);
    if (subscribe)
    {
        camera->add_CloseViewStarted(fadeOut);
        camera->add_OverviewStarted(fadeIn);
    }
    else
    {
        camera->remove_CloseViewStarted(fadeOut);
        camera->remove_OverviewStarted(fadeIn);
    }
}

// Awake left the root active, so it is hidden here until the overview or a reveal shows it.
void DistrictRevealSequence::Start()
{
    SubscribeCamera(true);
    if (RevealPartAlive(OverlayRoot.Get()))
        OverlayRoot->SetActive(false);
}

void DistrictRevealSequence::OnDestroy()
{
    SubscribeCamera(false);
    // The fades hold the sprites of the records, which end with this behaviour.
    for (int32_t i = 0; Sprites != nullptr && i < Sprites->Count(); ++i)
        if (const Ref<OverlaySprite>& record = (*Sprites)[i]; record != nullptr && record->Fade != nullptr)
        {
            // A fade-out on the first record also carries a callback that captures this behaviour,
            // so it must not run on after the behaviour is gone.
            record->Fade->Kill();
            record->Fade = nullptr;
        }
}

void DistrictRevealSequence::FadeAll(float alpha, float duration, bool hideAtEnd)
{
    for (int32_t i = 0; Sprites != nullptr && i < Sprites->Count(); ++i)
    {
        const Ref<OverlaySprite>& record = (*Sprites)[i];
        if (record == nullptr || !RevealPartAlive(record->Animation.Get()))
            continue;
        // The animation stays off after the fade as well. Only PlayReveal switches it on again.
        record->Animation->set_enabled(false);
        // Two fades must not drive one sprite. If the camera turns back 0.1 s into a 0.3 s
        // fade-out, the old fade would also hide the root 0.2 s later, in the middle of the new
        // fade-in.
        if (record->Fade != nullptr)
            record->Fade->Kill();
        record->Fade = Tweening::Fade(record->Animation->Sprite(), alpha, duration);
        // The fades all last equally long, so one callback on the first record stands for the
        // whole set.
        if (hideAtEnd && i == 0)
            record->Fade->OnComplete([this] { HideOverlay(); });
    }
}

void DistrictRevealSequence::FadeOut()
{
    FadeAll(0.0f, kSwitchFade, true);
}

void DistrictRevealSequence::FadeIn()
{
    // The reveal shows the root and fades the sprites itself, so an overview started meanwhile
    // must not begin a second fade.
    if (Playing)
        return;
    // With KeepRootInactive set the sprites still get their fade, but the root is left as it is.
    if (!KeepRootInactive && RevealPartAlive(OverlayRoot.Get()))
        OverlayRoot->SetActive(true);
    FadeAll(1.0f, kSwitchFade, false);
}

void DistrictRevealSequence::HideOverlay()
{
    if (RevealPartAlive(OverlayRoot.Get()))
        OverlayRoot->SetActive(false);
}

void DistrictRevealSequence::ClickHudItem()
{
    if (Ref<NuvroEngine::GameObject> object = HudItemObject(); object != nullptr)
        if (Ref<Sprite2DToolkit::UIItemComponent> item = object->GetComponent<Sprite2DToolkit::UIItemComponent>(); RevealPartAlive(item.Get()))
            item->Item().SimulateClick();
}

void DistrictRevealSequence::SetHudItemBehaviourEnabled(bool enabled)
{
    Ref<NuvroEngine::GameObject> object = HudItemObject();
    if (object == nullptr)
        return;
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::Behaviour>>> behaviours = object->GetComponents<NuvroEngine::Behaviour>();
    // Acts on the second Behaviour found on the object, so the order of the components there
    // matters. An object with fewer than two is left alone.
    if (behaviours != nullptr && behaviours->Length() > 1)
        (*behaviours)[1]->set_enabled(enabled);
}

// Resets the marker's widget to opaque white sprites at zero width and height, and does nothing if
// the marker, its panel or the panel's owner is gone.
void DistrictRevealSequence::PopMarkerUp()
{
    if (!RevealPartAlive(MarkerObject.Get()))
        return;
    Ref<Game::FrontEnd::MenuPanel> marker = MarkerObject->GetComponent<Game::FrontEnd::MenuPanel>();
    if (!RevealPartAlive(marker.Get()) || !RevealPartAlive(marker->get_Owner().Get()))
        return;
    Ref<NuvroEngine::GameObject> widget = marker->get_Owner();
    Ref<ScriptRuntime::Array<Ref<Sprite2DToolkit::SpriteComponent>>> sprites = widget->GetComponentsInChildren<Sprite2DToolkit::SpriteComponent>(true);
    for (int32_t i = 0; sprites != nullptr && i < sprites->Length(); ++i)
    {
        (*sprites)[i]->Sprite().SetColor(Sprite2D::Color{1.0f, 1.0f, 1.0f, 1.0f});
        (*sprites)[i]->gameObject()->SetActive(true);
    }
    widget->SetActive(true);
    widget->transform()->set_localScale(Vector3{0.0f, 0.0f, 1.0f});
    // The parent comes last: if it was inactive, the widget stays unseen until its colours and
    // scale are set.
    if (Ref<NuvroEngine::Transform> parent = widget->transform()->parent(); RevealPartAlive(parent.Get()))
        parent->gameObject()->SetActive(true);
}

// Objects may be destroyed during any of the waits, so they are tested again after each one. Apart
// from the open-ended waits at the start, the fixed ones add up to 0.5 + 0.8 + 0.6 + 2.0 + 1.0 +
// 1.5 + 0.8 + 0.6 = 7.8 s. The conversation district adds 0.1 s and its conversation.
ScriptRuntime::IEnumerator DistrictRevealSequence::PlayReveal()
{
    // Set before the first wait, so that FadeIn is already blocked while the reveal waits for the
    // map to become quiet.
    Playing = true;
    SetAvatarInput(false);
    Ref<GameContext> context = GameContext::Instance();
    if (context != nullptr)
        context->BlockTaps(true);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kStartWait);

    // The link is fetched again every frame, since it may be replaced or removed while the
    // dialogue is up. The loop below treats the hub the same way.
    for (MapStoryLink* story = MapStoryLink::Installed(); story != nullptr && story->DialogueShown(); story = MapStoryLink::Installed())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    for (Ref<GameEvents> hub = GameEvents::Current(); RevealPartAlive(hub.Get()) && hub->get_IsMissionPanelOpen(); hub = GameEvents::Current())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    if (Ref<TouchCameraController> camera = RevealTouchCamera(); camera != nullptr && camera->get_IsOverview())
    {
        ClickHudItem();
        // The camera is tested along with the view, so the wait also ends if the camera is
        // destroyed.
        while (RevealPartAlive(camera.Get()) && camera->get_IsOverview())
            co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    }
    Ref<GameHud> hud = GameHud::Instance();
    if (RevealPartAlive(hud.Get()))
        hud->Show(kHudFade);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kHudFade);

    // This reference is kept to the end, so the hub paused here is the same one that is resumed,
    // without asking Current() again.
    Ref<GameEvents> hub = GameEvents::Current();
    if (RevealPartAlive(hub.Get()))
        hub->set_Paused(true);
    // Clicked before the item's second behaviour is switched off. At the end that behaviour is
    // switched on first and then clicked, so both clicks find it enabled.
    ClickHudItem();
    SetHudItemBehaviourEnabled(false);
    SetCameraGestures(false);
    if (RevealPartAlive(hud.Get()))
    {
        hud->HideButtons(false);
        hud->ShowOnlyWidget(nullptr);
    }
    if (RevealPartAlive(hub.Get()))
        hub->SetHudShown(false, true);
    SetDistrictHudObjectActive(false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kLockWait);

    if (RevealPartAlive(OverlayRoot.Get()))
        OverlayRoot->SetActive(true);
    if (RevealPartAlive(CameraPoint.Get()))
        MoveCameraTarget(CameraPoint->position(), kCameraMove);
    // The fade takes 0.1 s and the wait below 2 s, so the sprites are fully visible well before
    // the animations start.
    FadeAll(1.0f, kRevealFade, false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kCameraMove);

    // Undoes the disabling done by FadeAll, now that the camera move has had its full time.
    for (int32_t i = 0; Sprites != nullptr && i < Sprites->Count(); ++i)
        if (const Ref<OverlaySprite>& record = (*Sprites)[i]; record != nullptr && RevealPartAlive(record->Animation.Get()))
            record->Animation->set_enabled(true);
    if (RevealPartAlive(OverlayRoot.Get()))
    {
        Ref<ScriptRuntime::Array<Ref<NuvroEngine::Animator>>> animators = OverlayRoot->GetComponentsInChildren<NuvroEngine::Animator>(true);
        for (int32_t i = 0; animators != nullptr && i < animators->Length(); ++i)
            (*animators)[i]->Play(AnimationState);
    }
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = kRevealSound;
        sounds->Play(request);
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kAnimationWait);

    PopMarkerUp();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kMarkerWait);

    // The position is read now, not at the start, so the camera returns to where the avatar stands
    // at this moment. The move lasts 1 s but the wait only 0.8 s, so the unlocking starts 0.2 s
    // before it ends.
    if (context != nullptr && RevealPartAlive(context->PathFinder.Get()))
        MoveCameraTarget(context->PathFinder->transform()->position(), kCameraBack);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kCameraBackWait);

    HideOverlay();
    // Cleared before the gestures return, so an overview the player opens from here on fades in as
    // usual.
    Playing = false;
    SetCameraGestures(true);
    if (RevealPartAlive(hub.Get()))
        hub->set_Paused(false);
    SetHudItemBehaviourEnabled(true);
    ClickHudItem();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kUnlockWait);

    if (DistrictId == kConversationDistrict && context != nullptr)
    {
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kConversationDelay);
        // Waits for the whole conversation, so avatar input and taps stay blocked until it has
        // ended.
        co_yield StartCoroutine(context->PlayConversationByNameRoutine(System::String::New(kConversationName)));
    }

    // Input, taps, buttons and the hub's object come back together, last of all. The gestures and
    // the hub's pause were already released before the final wait.
    SetAvatarInput(true);
    if (context != nullptr)
        context->BlockTaps(false);
    if (RevealPartAlive(hud.Get()))
    {
        hud->ShowAvailableWidgets();
        hud->ShowButtons();
    }
    if (RevealPartAlive(hub.Get()))
        hub->SetHudShown(true, false);
    SetDistrictHudObjectActive(true);
}
} // namespace Game::Map

// The running Fade is not registered as a script field. It stays a C++ member that FadeAll and
// OnDestroy look after.
NUVRO_SCRIPT_CLASS(Game::Map::OverlaySprite, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "OverlaySprite")
{
    c.Field("Animation", &Game::Map::OverlaySprite::Animation);
}

NUVRO_SCRIPT_CLASS(Game::Map::DistrictRevealSequence, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "DistrictRevealSequence")
{
    using Game::Map::DistrictRevealSequence;
    c.Field("DistrictId", &DistrictRevealSequence::DistrictId);
    c.Field("OverlayRoot", &DistrictRevealSequence::OverlayRoot);
    c.Field("MarkerObject", &DistrictRevealSequence::MarkerObject);
    c.Field("CameraPoint", &DistrictRevealSequence::CameraPoint);
    c.Field("Sprites", &DistrictRevealSequence::Sprites);
    c.Field("AnimationState", &DistrictRevealSequence::AnimationState);
    c.Field("Playing", &DistrictRevealSequence::Playing);
    c.Field("KeepRootInactive", &DistrictRevealSequence::KeepRootInactive);
    c.Method("Awake", &DistrictRevealSequence::Awake);
    c.Method("Start", &DistrictRevealSequence::Start);
    c.Method("OnDestroy", &DistrictRevealSequence::OnDestroy);
    c.Method("FadeOut", &DistrictRevealSequence::FadeOut);
    c.Method("FadeIn", &DistrictRevealSequence::FadeIn);
    c.Method("HideOverlay", &DistrictRevealSequence::HideOverlay);
    c.Method("PlayReveal", &DistrictRevealSequence::PlayReveal);
}
