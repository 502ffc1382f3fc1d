// The ticket hunt's way in and out. The intro takes the display, the map buttons and the
// player's input away, shows the map from above while the tickets and pickups are placed
// and revealed from left to right, counts 3-2-1 and sends the camera back to the close
// shot, where OnCameraSettled starts the countdown. The end gives it all back, takes the
// hunt's tickets off the counter and plays the outro back to the close view.

#include <algorithm>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Map/Camera/MapCameraFollow.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/HuntCountdownDisplay.h"
#include "Game/Map/MapHud.h"
#include "Game/Map/MapTuning.h"
#include "Game/Map/TicketHuntController.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Map
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Held as a bare pointer and never deleted here, so whoever installs a placement keeps it alive
// until another one, or null, takes its place.
TicketHuntPlacement* s_HuntPlacement = nullptr;

// Existence is asked through the engine object's own conversion and not by comparing the pointer.
// The routines ask again after their waits, since an object that was there before a wait may be
// gone after it.
bool IntroPartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Sets only the request's name and leaves the rest at its defaults. Without a sound player the
// effect is skipped, so a silent game runs through the same steps.
void PlayHuntEffect(const char* name)
{
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        sounds->Play(request);
    }
}

// Folds a missing context and a missing camera into one null result, so callers need a single null
// check before they use the camera.
Ref<TouchCameraController> HuntTouchCamera(const Ref<GameContext>& context)
{
    return context != nullptr && IntroPartExists(context->TouchCamera.Get()) ? context->TouchCamera : nullptr;
}

Ref<MapPathfinderBase> HuntPathFinder(const Ref<GameContext>& context)
{
    return context != nullptr && IntroPartExists(context->PathFinder.Get()) ? context->PathFinder : nullptr;
}

// Whether the object's animator is still short of the end of its current state.
bool HuntAnimationPlays(const Ref<NuvroEngine::GameObject>& object)
{
    // The caller must have checked the object, as it is used here straight away. An object without
    // an animator counts as finished, so the loops that wait on this end at once instead of
    // hanging.
    Ref<NuvroEngine::Animator> animator = object->GetComponentInChildren<NuvroEngine::Animator>();
    return IntroPartExists(animator.Get()) && animator->GetCurrentAnimatorStateInfo(0).normalizedTime() < TicketHuntController::kAnimationEnd;
}

// IntroRoutine calls this with false only after the countdown, and EndHunt calls it with true.
// Both buttons change together.
void SetHuntHudButtonsShown(const Ref<GameContext>& context, bool shown)
{
    if (context == nullptr)
        return;
    context->SetMenuButtonVisible(shown);
    context->SetMapButtonVisible(shown);
}

// Switches the side button's whole object on or off, while SetHudButtonLook changes only how its
// button appears.
void SetHuntHudPartActive(bool active)
{
    if (Ref<GameHud> hud = GameHud::Instance(); IntroPartExists(hud.Get()) && IntroPartExists(hud->sideButton.Get()))
        hud->sideButton->SetActive(active);
}

// The display's button looks disabled while the hunt takes the map.
void SetHudButtonLook(bool active)
{
    if (Ref<GameHud> hud = GameHud::Instance(); IntroPartExists(hud.Get()) && IntroPartExists(hud->hudButton.Get()))
        hud->hudButton->SetActiveLook(active);
}
} // namespace

// Null when nothing is installed. IntroRoutine then skips the placing and goes on with the lists
// as they are.
TicketHuntPlacement* TicketHuntPlacement::Installed()
{
    return s_HuntPlacement;
}

// Overwrites the earlier pointer without releasing it; passing null uninstalls.
void TicketHuntPlacement::Install(TicketHuntPlacement* placement)
{
    s_HuntPlacement = placement;
}

// The slot must be the number of a Sprite2D anchor, because it is cast straight to that
// enumeration. The anchor's game object is what gets switched, so everything parented under that
// corner goes and comes with it.
void TicketHuntController::SetGameCameraSlotActive(int32_t slot, bool active)
{
    Ref<Game::Core::GameCamera> camera = Game::Core::GameCamera::Instance();
    if (!IntroPartExists(camera.Get()))
        return;
    if (Ref<NuvroEngine::Transform> anchor = camera->GetAnchor(static_cast<Sprite2D::Anchor>(slot)); IntroPartExists(anchor.Get()))
        anchor->gameObject()->SetActive(active);
}

// Searches inactive children too, and hands the component back as a plain Behaviour because
// IntroRoutine only turns it off and on.
Ref<NuvroEngine::Behaviour> TicketHuntController::RigFollow()
{
    Ref<TouchCameraController> camera = HuntTouchCamera(GameContext::Instance());
    if (camera == nullptr)
        return nullptr;
    return camera->gameObject()->GetComponentInChildren<MapCameraFollow>(true);
}

// Takes back the subscription made at the end of IntroRoutine. The handler is built anew from the
// same object and method, so the two places must keep naming the same pair.
void TicketHuntController::OnDisable()
{
    if (Ref<TouchCameraController> camera = HuntTouchCamera(GameContext::Instance()); camera != nullptr)
        camera->remove_CameraSettled(TouchCameraController::Handler(this, &TicketHuntController::OnCameraSettled));
}

// Listeners hear of the intro before IsPreparing changes. StartCoroutine then runs the routine up
// to its first yield, so the avatar is already stopped and IsPreparing set when this returns.
void TicketHuntController::BeginHunt()
{
    m_IntroStarted.Invoke();
    StartCoroutine(IntroRoutine());
}

// Runs the whole intro in one sequence: clear the screen, play the intro object, look from above,
// place and reveal, count down, return to the close shot. The context and the camera are fetched
// once near the start and kept across the waits.
ScriptRuntime::IEnumerator TicketHuntController::IntroRoutine()
{
    IsPreparing = true;
    LastSecondsShown = false;
    LastSecondsAnimationStarted = false;
    Ref<GameContext> context = GameContext::Instance();
    // Done before the first yield, so the avatar cannot walk on for another frame. Input is still
    // off when this routine ends; it comes back once the camera has settled.
    if (Ref<MapPathfinderBase> finder = HuntPathFinder(context); finder != nullptr)
    {
        finder->StopWalk(true, true);
        finder->SetAcceptsInput(false);
    }
    SetGameCameraSlotActive(kHiddenCameraSlotA, false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    if (context != nullptr)
        context->StopMusic();
    PlayHuntEffect(kIntroSound);
    SetHudButtonLook(false);
    Ref<TouchCameraController> camera = HuntTouchCamera(context);
    if (camera != nullptr)
    {
        // Both gestures stay off beyond the intro, through the hunt itself, until EndHunt turns
        // them on again.
        camera->set_PinchEnabled(false);
        camera->set_DoubleTapEnabled(false);
    }
    SetGameCameraSlotActive(kHiddenCameraSlotB, false);
    if (Ref<GameEvents> hub = GameEvents::Current(); IntroPartExists(hub.Get()))
        hub->SetHudShown(false, true);
    if (Ref<GameHud> hud = GameHud::Instance(); IntroPartExists(hud.Get()))
        hud->MoveBarOut();
    SetHuntHudPartActive(false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kIntroPause);

    if (IntroPartExists(IntroObject.Get()))
    {
        IntroObject->SetActive(true);
        // The object is checked on each pass because it may disappear while its animation plays.
        // Without an animator the loop body never runs and the intro moves on in the same frame.
        while (IntroPartExists(IntroObject.Get()) && HuntAnimationPlays(IntroObject))
            co_yield nullptr;
    }

    if (context != nullptr)
    {
        context->PlayMusic(HuntMusic, false);
        context->set_Mode(kHuntMode);
    }
    if (IntroPartExists(IntroObject.Get()))
        IntroObject->SetActive(false);
    if (camera != nullptr)
    {
        // The speed has to be saved before it is overwritten. The end of this routine,
        // OutroRoutine and OnViewSwitch all restore the camera from this one field.
        SavedLerpSpeed = camera->LerpSpeed;
        camera->LerpSpeed = kIntroLerpSpeed;
        camera->SwitchToOverview(true, kOverviewDistance);
        // Started without being yielded on, so the rig slides while the placing and the reveal go
        // ahead.
        StartCoroutine(RigSlideRoutine());
    }
    // The follow component is off while RigSlideRoutine writes the rig's position, and comes back
    // only after the countdown.
    Ref<NuvroEngine::Behaviour> follow = RigFollow();
    if (IntroPartExists(follow.Get()))
        follow->set_enabled(false);

    // Must come before the reveal, which reads Tickets. EndHunt later releases the same two lists.
    if (TicketHuntPlacement* placement = TicketHuntPlacement::Installed(); placement != nullptr)
        placement->Place(Tickets, Pickups);
    // Yielding on the nested routine holds the intro here until the last ticket is shown and the
    // reveal's closing pause is over.
    co_yield TicketRevealRoutine();

    if (Ref<GameEvents> hub = GameEvents::Current(); IntroPartExists(hub.Get()))
    {
        hub->SetHudShown(true, true);
        // The timer gets its duration before the 3-2-1 begins, and only if the installed tuning
        // has hunt settings.
        if (MapTuning* tuning = MapTuning::Installed(); tuning != nullptr && tuning->HuntSettings() != nullptr)
            hub->StartChallengeTimer(tuning->HuntSettings()->get_Duration());
    }
    if (Ref<GameHud> hud = GameHud::Instance(); IntroPartExists(hud.Get()))
        hud->MoveBarIn();
    CountdownObject = Game::Core::ObjectPool::Spawn(System::String::New(kCountdownPath), Vector3{});
    // Cleared first, so a failed spawn or an object without the component cannot leave a display
    // from an earlier hunt in use.
    CountdownDisplay = nullptr;
    if (CountdownObject != nullptr)
    {
        // The parent is set before the local position is zeroed; that way the zero is measured
        // from the anchor and puts the countdown in the middle of the interface camera.
        if (Ref<Game::Core::GameCamera> gameCamera = Game::Core::GameCamera::Instance(); IntroPartExists(gameCamera.Get()))
            CountdownObject->transform()->set_parent(gameCamera->MiddleCenterAnchor());
        CountdownObject->transform()->set_localPosition(Vector3{});
        CountdownDisplay = CountdownObject->GetComponent<HuntCountdownDisplay>();
        if (IntroPartExists(CountdownDisplay.Get()))
            CountdownDisplay->set_Shown(true);
    }
    // Each number is followed by a full step, the last one included, so the code below runs one
    // step after the 1 appears. Sound and timing go on even without a display.
    for (int32_t count = kCountdownFrom; count >= 1; --count)
    {
        PlayHuntEffect(kTickSound);
        if (IntroPartExists(CountdownDisplay.Get()))
            CountdownDisplay->ShowCount(count);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kCountdownStep);
    }

    SetGameCameraSlotActive(kHiddenCameraSlotA, true);
    SetGameCameraSlotActive(kHiddenCameraSlotB, true);
    if (IntroPartExists(follow.Get()))
        follow->set_enabled(true);
    if (Ref<Game::Figures::CurrencyDisplay> counter = MapHud::TicketCounter(); IntroPartExists(counter.Get()))
        counter->Refresh();
    SetHuntHudButtonsShown(context, false);
    if (camera != nullptr)
    {
        // Restored before the switch, so the way back to the close shot no longer uses the intro's
        // speed.
        camera->LerpSpeed = SavedLerpSpeed;
        camera->SwitchToCloseView(true, kCloseViewDistance);
        // Subscribed only now, after the countdown, so a camera that settles during the overview
        // cannot start the hunt early.
        camera->add_CameraSettled(TouchCameraController::Handler(this, &TicketHuntController::OnCameraSettled));
    }
}

// Moves the rig in a straight line from wherever it stands to kRigSlideEnd, at a pace set by time
// and not by the number of frames.
ScriptRuntime::IEnumerator TicketHuntController::RigSlideRoutine()
{
    Ref<TouchCameraController> camera = HuntTouchCamera(GameContext::Instance());
    if (camera == nullptr)
        co_return;
    Ref<NuvroEngine::Transform> rig = camera->transform();
    const Vector3 from = rig->position();
    float elapsed = 0.0f;
    while (elapsed < kRigSlideSeconds)
    {
        // The cap keeps the fraction below at 1 or less, so a long frame cannot overshoot. Halfway
        // through kRigSlideSeconds the fraction is 0.5 and the rig stands midway.
        elapsed = std::min(elapsed + NuvroEngine::Time::deltaTime(), kRigSlideSeconds);
        rig->set_position(Vector3::Lerp(from, kRigSlideEnd, elapsed / kRigSlideSeconds));
        co_yield nullptr;
    }
    // Sets the exact end point once more after the last frame's wait, free of any rounding in the
    // interpolation.
    rig->set_position(kRigSlideEnd);
}

// Works in two passes: the first hides each ticket's look and notes its x, the second shows the
// looks again in the order of x.
ScriptRuntime::IEnumerator TicketHuntController::TicketRevealRoutine()
{
    // Placing happened in the frame that started this routine; two frames pass before the tickets
    // are examined.
    co_yield nullptr;
    co_yield nullptr;
    std::vector<std::pair<float, Ref<NuvroEngine::GameObject>>> owners;
    for (int32_t i = 0; Tickets != nullptr && i < Tickets->Count(); ++i)
    {
        const Ref<NuvroEngine::GameObject>& ticket = (*Tickets)[i];
        if (!IntroPartExists(ticket.Get()))
            continue;
        Ref<Game::FrontEnd::MenuPanel> panel = ticket->GetComponentInChildren<Game::FrontEnd::MenuPanel>(true);
        if (!IntroPartExists(panel.Get()))
            continue;
        // The rebuild comes before the owner is read because it can give the panel a new owner.
        // Reading first would hide the old object and leave the new one visible.
        if (panel->get_MarkerPending())
            panel->RebuildMarker();
        if (!IntroPartExists(panel->get_Owner().Get()))
            continue;
        panel->get_Owner()->SetActive(false);
        // The x is taken in world space at this moment, so the order is fixed here even if a
        // ticket moves during the delay.
        owners.emplace_back(panel->transform()->position().x, panel->get_Owner());
    }
    // Compares x alone. The stable sort keeps tickets with the same x in list order; x values of
    // 3, -1 and 2 come out as -1, 2, 3.
    std::stable_sort(owners.begin(), owners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRevealDelay);
    PlayHuntEffect(kRevealSound);
    const int32_t ticketCount = Tickets != nullptr ? Tickets->Count() : 0;
    for (const auto& owner : owners)
    {
        if (IntroPartExists(owner.second.Get()))
            owner.second->SetActive(true);
        // The full ticket count shares out one second: three tickets appear a third of a second
        // apart. Skipped tickets count as well, so three shown out of four take 0.75 seconds. With
        // no tickets the loop, and with it the division, is never reached.
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.0f / static_cast<float>(ticketCount));
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRevealHold);
}

// Does its own work within one call and leaves the outro and the zone music to two coroutines that
// run on afterwards.
void TicketHuntController::EndHunt()
{
    IsRunning = false;
    Ref<GameContext> context = GameContext::Instance();
    if (context != nullptr)
        context->set_Mode(0);
    SetHuntHudButtonsShown(context, true);
    if (Ref<MapPathfinderBase> finder = HuntPathFinder(context); finder != nullptr)
        finder->EndSpeedEffect(SavedMoveSpeed);
    if (Ref<TouchCameraController> camera = HuntTouchCamera(context); camera != nullptr)
    {
        camera->set_PinchEnabled(true);
        camera->set_DoubleTapEnabled(true);
    }
    SetHuntHudPartActive(true);
    if (context != nullptr)
    {
        context->StopMusic();
        context->StopVoices();
    }
    // Adds the negated balance, so everything the player holds goes: with 7 tickets it adds -7 and
    // leaves 0. The counter makes the change, so without one the balance stays as it is.
    if (Ref<Game::Figures::CurrencyDisplay> counter = MapHud::TicketCounter(); IntroPartExists(counter.Get()) && Game::Figures::PlayerData::HasInstance())
        counter->AddTickets(-Game::Figures::PlayerData::Instance()->get_Currency(), false);
    PlayHuntEffect(kTimeUpSound);
    StartCoroutine(OutroRoutine());
    StartCoroutine(ZoneMusicLaterRoutine());
    if (CountdownObject != nullptr)
    {
        // Hidden before it goes back to the pool. Both references are then dropped, so nothing
        // here touches an object the pool may hand out again.
        if (IntroPartExists(CountdownDisplay.Get()))
            CountdownDisplay->set_Shown(false);
        Game::Core::ObjectPool::Release(CountdownObject);
        CountdownObject = nullptr;
        CountdownDisplay = nullptr;
    }
    ReleaseAll(Tickets);
    ReleaseAll(Pickups);
    // Raised last, so listeners find the mode reset, the countdown released and both lists given
    // back, though the outro is still running.
    m_HuntEnded.Invoke();
}

// Waits its own fixed delay, independent of how long the outro takes, and fetches the context only
// after the wait.
ScriptRuntime::IEnumerator TicketHuntController::ZoneMusicLaterRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kZoneMusicDelay);
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr)
        context->PlayZoneMusic(false);
}

// One handler serves both directions of the switch. Adding and removing must cover the same two
// events, or a subscription would outlive the outro.
void TicketHuntController::SubscribeViewSwitch(bool subscribe)
{
    Ref<TouchCameraController> camera = HuntTouchCamera(GameContext::Instance());
    if (camera == nullptr)
        return;
    const TouchCameraController::Handler handler(this, &TicketHuntController::OnViewSwitch);
    if (subscribe)
    {
        camera->add_CloseViewStarted(handler);
        camera->add_OverviewStarted(handler);
    }
    else
    {
        camera->remove_CloseViewStarted(handler);
        camera->remove_OverviewStarted(handler);
    }
}

ScriptRuntime::IEnumerator TicketHuntController::OutroRoutine()
{
    if (IntroPartExists(ResultObject.Get()))
        ResultObject->SetActive(true);
    // Set even without a result object, and before the first yield, so it is already true when
    // EndHunt returns. The yield below keeps it so for at least a frame.
    ResultShown = true;
    co_yield nullptr;
    while (IntroPartExists(ResultObject.Get()) && HuntAnimationPlays(ResultObject))
        co_yield nullptr;
    Ref<TouchCameraController> camera = HuntTouchCamera(GameContext::Instance());
    if (camera != nullptr)
    {
        camera->LerpSpeed = kIntroLerpSpeed;
        camera->ShowOverview(false);
        camera->ShowCloseView(false);
    }
    // Subscribed after the two switches above, so only the player's own switch counts.
    SubscribeViewSwitch(true);
    if (Ref<GameEvents> hub = GameEvents::Current(); IntroPartExists(hub.Get()))
        hub->UnlockPages();
    if (Ref<Game::Figures::CurrencyDisplay> counter = MapHud::TicketCounter(); IntroPartExists(counter.Get()))
        counter->Refresh();
    SetHudButtonLook(true);
    if (IntroPartExists(ResultObject.Get()))
        ResultObject->SetActive(false);
    ResultShown = false;
    // While this hold lasts, a switch by the player restores the speed early through OnViewSwitch;
    // otherwise the lines below do it.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kOutroHold);
    // The reference was taken before the wait, so the camera's existence is checked again.
    if (camera != nullptr && IntroPartExists(camera.Get()))
        camera->LerpSpeed = SavedLerpSpeed;
    SubscribeViewSwitch(false);
}

// Ends the slow outro movement as soon as the player changes the view, and unsubscribes at once so
// that later switches leave the speed alone.
void TicketHuntController::OnViewSwitch()
{
    if (Ref<TouchCameraController> camera = HuntTouchCamera(GameContext::Instance()); camera != nullptr)
        camera->LerpSpeed = SavedLerpSpeed;
    SubscribeViewSwitch(false);
}

void TicketHuntController::PayEntry()
{
    EntryPaid = true;
    if (Ref<Game::Figures::CurrencyDisplay> counter = MapHud::TicketCounter(); IntroPartExists(counter.Get()))
        counter->AddAmount(-EntryCost, true);
}

// The flag is cleared before the refund, so a second call returns early. EntryCost is read again
// here, so it must not change between paying and refunding.
void TicketHuntController::RefundEntry()
{
    if (!EntryPaid)
        return;
    EntryPaid = false;
    if (Ref<Game::Figures::CurrencyDisplay> counter = MapHud::TicketCounter(); IntroPartExists(counter.Get()))
        counter->AddAmount(EntryCost, true);
}

void TicketHuntController::ShowHint()
{
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr)
        context->ShowHudHint(kHintDelay, kHintDuration);
}

// Spends the whole balance directly on the player data, without going through the counter on the
// display.
void TicketHuntController::ResetTickets()
{
    if (!Game::Figures::PlayerData::HasInstance())
        return;
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    player->SpendTickets(player->get_Currency());
}
} // namespace Game::Map
