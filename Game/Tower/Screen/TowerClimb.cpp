// The climb's sequences of the tower screen: the start of a new run (the team healed, the
// banner, the intro dialogue, the floors popping in from the top, the scroll down to the
// bottom that a tap cuts short), the return from a battle (won: the floor's result and the
// move up, or the completion after the top floor; lost: the marker's result and the way
// out), the move of the marker and the column to the current floor, a battle floor's
// intro, and the music that resumes after a jingle.

#include "Game/Tower/Screen/TowerScreen.h"

#include "Game/Tower/Screen/TowerScreenSteps.h"
#include "Game/Tower/TowerRun.h"
#include "Game/Tower/TowerScreenEntry.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Tower::Screen
{
using ScriptRuntime::Ref;

namespace
{
// Seconds between two floors popping in. A wait ends on the first frame at or past its time, so
// the real gap can be up to a frame longer.
constexpr float kFloorPopInterval = 0.1f;
// Scroll units per second rather than a duration, because the opening tween is speed based: a full
// way from 0 to 1 takes 1 / 0.6, about 1.67 seconds.
constexpr float kOpeningScrollSpeed = 0.6f;
constexpr float kMarkerMoveSeconds = 0.85f;
// Longer than the marker's move that starts with it, so this value decides when the next floor
// starts.
constexpr float kColumnMoveSeconds = 1.15f;
constexpr float kRunDialogueDepth = -400.0f;

// Waits while the dialogue player exists and is active.
ScriptRuntime::IEnumerator PlayDialogue(Ref<NuvroEngine::ScriptableObject> dialogue)
{
    // With no player returned the loop is skipped and the caller goes on at once, so a dialogue
    // that can't start does not hold the climb.
    Ref<NuvroEngine::GameObject> player = TowerScreenLink::Installed()->StartDialogue(dialogue, kRunDialogueDepth);
    while (player != nullptr && player->activeSelf())
        co_yield nullptr;
}
} // namespace

ScriptRuntime::IEnumerator TowerScreen::BeginRun()
{
    // Every slot goes to its maximum, so a figure at 0 health comes back to life for the new run
    // too.
    for (int32_t slot = 0; slot < Link().TeamSize(); ++slot)
        Link().SetFigureHealth(slot, Link().FigureMaxHealth(slot));
    TowerRun::StartRun();
    if (Marker != nullptr)
        Marker->SetActive(false);
    // The floors are hidden up front so that the loop further down can bring them in one by one;
    // index 0 is the top floor.
    for (int32_t i = 0; i < FloorWidgets->Count(); ++i)
        (*FloorWidgets)[i]->gameObject()->SetActive(false);
    co_yield WaitSeconds(0.5f);

    PlayTowerSound(kRunJingle);
    // Runs beside this coroutine, so the jingle's length doesn't delay the opening. It must be
    // started after the sound, because it checks at once whether the jingle is playing and would
    // otherwise start the music over it.
    StartCoroutine(ResumeMusicAfter(kRunJingle));
    if (TitleBanner != nullptr)
        TitleBanner->SetActive(true);
    PlayState(TitleBannerAnimator, kBannerIn);
    // The frame in between lets the animator enter the new state; read at once, the state time
    // could still belong to the state before it.
    co_yield nullptr;
    while (StateTime(TitleBannerAnimator) < 1.0f)
        co_yield nullptr;

    if (CurrentTower->IntroDialogue != nullptr)
        co_yield PlayDialogue(CurrentTower->IntroDialogue);

    for (int32_t i = 0; i < FloorWidgets->Count(); ++i)
    {
        Ref<TowerFloorWidget> widget = (*FloorWidgets)[i];
        // Activated before its state is played, since an animator on an inactive object would not
        // take the state.
        widget->gameObject()->SetActive(true);
        // Only battle floors have a waiting state to play, and the top one has a variant of its
        // own.
        if (widget->Floor()->Type == TowerFloor::kBattleFloor)
            PlayState(widget->FloorAnimator, i == 0 ? kFloorWaitingTop : kFloorWaiting);
        StartPopIn(widget->gameObject());
        co_yield WaitSeconds(kFloorPopInterval);
    }
    co_yield WaitSeconds(0.25f);

    // Both tween callbacks hold this reference, which keeps the screen alive for as long as the
    // tween may call them.
    Ref<TowerScreen> self(this);
    auto scroll = Tweening::TweenHost::Manager().To<float>([self] { return self->get_ScrollValue(); },
                                                           [self](float value) { self->set_ScrollValue(value); }, 1.0f, kOpeningScrollSpeed);
    scroll->SetSpeedBased().SetEase(Tween::Ease::kInOutSine);
    bool skipped = false;
    // Both conditions are needed: a finished tween may either report completion or already be
    // inactive.
    while (scroll->IsActive() && !scroll->IsComplete())
    {
        if (TouchedThisFrame())
        {
            // Completing the tween puts the scroll at 1.0, the bottom, in this same frame. Nothing
            // yields after a tap, so the marker appears and the first floor starts in that frame
            // as well.
            scroll->Complete();
            skipped = true;
            break;
        }
        co_yield nullptr;
    }

    if (Marker != nullptr)
    {
        Marker->SetActive(true);
        std::shared_ptr<Tween::Tween> popIn = StartPopIn(Marker);
        if (skipped)
            popIn->Complete();
        else
            co_yield Tweening::WaitForTweenCompletion::For(popIn);
    }
    StartFloor();
}

ScriptRuntime::IEnumerator TowerScreen::ReturnFromBattle()
{
    if (TitleBanner != nullptr)
        TitleBanner->SetActive(true);
    // Started at normalized time 1, so the banner stands in its final pose instead of sliding in
    // again after every battle.
    PlayState(TitleBannerAnimator, kBannerIn, 1.0f);
    Link().PlayMusic();
    // Read before the run advances, so the column and the result belong to the floor that was just
    // fought.
    const int32_t index = TowerRun::FloorIndexFromTop();
    // The scroll is the index's share of the floor count: index 2 of 4 floors gives 0.5. The later
    // move uses the same formula, so it starts from this position without a jump.
    set_ScrollValue(static_cast<float>(index) / static_cast<float>(FloorWidgets->Count()));
    co_yield WaitSeconds(1.0f);

    const bool won = Link().LastBattleWon();
    Ref<NuvroEngine::Animator> floorAnimator = (*FloorWidgets)[index]->FloorAnimator;
    if (won)
        PlayState(floorAnimator, kResult);
    else
        PlayState(MarkerAnimator, kResult);
    co_yield nullptr;
    PlayTowerSound(kResultSound);

    if (won)
    {
        while (InState(floorAnimator, kResult))
            co_yield nullptr;
        // Advanced only after the result has played out. With four floors a win at index 2 makes
        // index 1 current; a win at index 0 completes the tower, and the marker is then not moved
        // at all.
        TowerRun::AdvanceFloor();
        if (TowerRun::IsComplete())
            StartCoroutine(Completion());
        else
            StartCoroutine(MoveToCurrentFloor());
        co_return;
    }
    // After a loss the run does not advance; the marker shows the result, and the tower is left a
    // second after that state ends.
    while (InState(MarkerAnimator, kResult))
        co_yield nullptr;
    co_yield WaitSeconds(1.0f);
    LeaveTower();
}

ScriptRuntime::IEnumerator TowerScreen::MoveToCurrentFloor()
{
    const int32_t index = TowerRun::FloorIndexFromTop();
    Ref<TowerFloorWidget> target = (*FloorWidgets)[index];
    // Used unchanged as the marker's local height, so the marker and the floor widgets must share
    // the same vertical local coordinates.
    const float height = target->transform()->localPosition().y;
    Ref<TowerScreen> self(this);
    std::shared_ptr<Tween::Sequence> sequence = Tweening::TweenHost::Manager().NewSequence();
    if (Marker != nullptr)
    {
        auto move = Tweening::MoveAxis(Marker->transform(), Tweening::Axis::kY, height, kMarkerMoveSeconds, true);
        move->SetEase(Tween::Ease::kInOutSine);
        sequence->Append(move);
    }
    auto scroll = Tweening::TweenHost::Manager().To<float>([self] { return self->get_ScrollValue(); },
                                                           [self](float value) { self->set_ScrollValue(value); },
                                                           static_cast<float>(index) / static_cast<float>(FloorWidgets->Count()), kColumnMoveSeconds);
    scroll->SetEase(Tween::Ease::kInOutSine);
    // Inserted at 0 so the column moves together with the marker; appended, it would wait 0.85
    // seconds for the marker to arrive. Without a marker the sequence holds just this tween.
    sequence->Insert(0.0f, scroll);
    co_yield Tweening::WaitForTweenCompletion::For(sequence);
    StartFloor();
}

// Input is switched on last, after the floor's intro, its dialogue, the marker's arrival and the
// button pop-in, so the player can't start the fight or leave in the middle of them.
ScriptRuntime::IEnumerator TowerScreen::BattleFloorIntro()
{
    Ref<TowerFloorWidget> widget = CurrentWidget();
    const char* intro = TowerRun::FloorIndexFromTop() == 0 ? kFloorIntroTop : kFloorIntro;
    PlayState(widget->FloorAnimator, intro);
    co_yield nullptr;
    // Lasts until the animator has left the intro state, unlike the marker's arrival below, which
    // only has to reach its end.
    while (InState(widget->FloorAnimator, intro))
        co_yield nullptr;

    if (Ref<NuvroEngine::ScriptableObject> dialogue = widget->Floor()->IntroDialogue; dialogue != nullptr)
    {
        co_yield WaitSeconds(0.5f);
        co_yield PlayDialogue(dialogue);
    }

    PlayState(MarkerAnimator, kArrive);
    co_yield nullptr;
    PlayTowerSound(kArriveSound);
    while (StateTime(MarkerAnimator) < 1.0f)
        co_yield nullptr;

    // Both buttons start popping in during the same frame, so waiting for one is enough. It stays
    // null when neither button is set, and input is then enabled without a wait.
    std::shared_ptr<Tween::Tween> first;
    for (const Ref<Sprite2DToolkit::UIItemComponent>& button : {FightButton, LeaveButton})
        if (button != nullptr)
        {
            button->gameObject()->SetActive(true);
            std::shared_ptr<Tween::Tween> popIn = StartPopIn(button->gameObject());
            if (first == nullptr)
                first = popIn;
        }
    if (first != nullptr)
        co_yield Tweening::WaitForTweenCompletion::For(first);

    if (FloorTouch != nullptr)
        FloorTouch->Item().SetEnabled(true);
    SetButtonsEnabled(true);
}

// The name is taken by value because the coroutine outlives the call that starts it; a reference
// to the caller's temporary string would dangle after the first yield.
ScriptRuntime::IEnumerator TowerScreen::ResumeMusicAfter(std::string jingle)
{
    while (Link().IsSoundPlaying(jingle))
        co_yield nullptr;
    Link().PlayMusic();
}
} // namespace Game::Tower::Screen
