// A chest floor of the tower screen: the chest comes forward, waits for a tap and opens on
// a reward rolled by weight among the floor's options (the revive only while a team figure
// is defeated), with an amount from the option's range; the reward heals one living figure
// or the whole team a point at a time, revives a defeated figure to full, or strengthens
// the next battle. Then the chest closes and the player moves up a floor, or finishes the
// tower when the chest stood on the top floor.

#include "Game/Tower/Screen/TowerScreen.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Tower/Screen/TowerScreenSteps.h"
#include "Game/Tower/TowerChestRoll.h"
#include "Game/Tower/TowerRun.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Tower::Screen
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
constexpr float kChestLift = -100.0f;
constexpr float kChestHeight = -17.0f;
// Used twice in a row: as the wait before the chest is moved, then as the length of that move.
constexpr float kChestRiseSeconds = 1.0f / 3.0f;
constexpr float kHealStepSeconds = 0.1f;
constexpr float kGlowStep = 0.075f;

// Null without a game camera or without its Camera; ChestFloor then leaves the chest and effect
// under the widget.
Ref<NuvroEngine::Transform> MainCamera()
{
    Ref<Game::Core::GameCamera> camera = Game::Core::GameCamera::Instance();
    return camera != nullptr && camera->Camera() != nullptr ? camera->Camera()->transform() : nullptr;
}

// Shifts by a difference and does not set a position, so a second call with the opposite sign
// undoes the first.
void Translate(const Ref<NuvroEngine::Transform>& transform, float dz)
{
    const Vector3 at = transform->localPosition();
    transform->set_localPosition({at.x, at.y, at.z + dz});
}
} // namespace

// Ends a pick that HealOne or Revive started: they poll SelectedFigure, and this writes it.
// Clearing m_Pick makes later selections return at the top, so the target cannot change while it
// is being healed.
void TowerScreen::OnTeamFigureSelected(int32_t slot)
{
    if (m_Pick == Pick::kNone || slot < 0 || slot >= Link().TeamSize())
        return;
    const bool defeated = Link().FigureHealth(slot) <= 0;
    // A figure of the wrong state keeps the pick going.
    if ((m_Pick == Pick::kHeal && defeated) || (m_Pick == Pick::kRevive && !defeated))
        return;
    m_Pick = Pick::kNone;
    SelectedFigure = slot;
}

// Lights either the defeated or the living slots. The time offset grows only for slots that are
// lit: with slots 0 and 2 of three matching, they get 0 and 0.075, without a gap for slot 1.
void TowerScreen::GlowSlots(bool defeated)
{
    float time = 0.0f;
    for (int32_t slot = 0; slot < Link().TeamSize(); ++slot)
        if ((Link().FigureHealth(slot) <= 0) == defeated)
        {
            Link().SetSlotGlow(slot, true, time);
            time += kGlowStep;
        }
}

void TowerScreen::HideGlows()
{
    for (int32_t slot = 0; slot < Link().TeamSize(); ++slot)
        Link().SetSlotGlow(slot, false, 0.0f);
}

// Runs the whole visit as one coroutine. The widget, the chest and its effect are moved for the
// show and put back before the next coroutine starts, so an early exit added in between would have
// to restore them too.
ScriptRuntime::IEnumerator TowerScreen::ChestFloor()
{
    Ref<TowerFloorWidget> widget = CurrentWidget();
    Ref<NuvroEngine::Transform> chest = widget->ChestAnimator->transform();
    Ref<NuvroEngine::Transform> effect = widget->ChestEffectAnimator->transform();
    Translate(widget->transform(), kChestLift);
    if (Ref<NuvroEngine::Transform> camera = MainCamera(); camera != nullptr)
    {
        // Keeping the world position stops the effect from jumping sideways or in depth; only its
        // height is then set level with the camera.
        effect->SetParent(camera, true);
        const Vector3 at = effect->localPosition();
        effect->set_localPosition({at.x, 0.0f, at.z});
    }
    PlayState(widget->ChestAnimator, kChestRise);
    effect->gameObject()->SetActive(true);
    co_yield nullptr;
    co_yield WaitSeconds(kChestRiseSeconds);

    // The camera is looked up again because frames have passed since the first lookup.
    if (Ref<NuvroEngine::Transform> camera = MainCamera(); camera != nullptr)
        chest->SetParent(camera, true);
    Tweening::MoveAxis(chest, Tweening::Axis::kY, kChestHeight, kChestRiseSeconds, true)->SetEase(Tween::Ease::kInOutSine);
    PlayTowerSound(kChestRiseSound);
    while (StateTime(widget->ChestAnimator) < 1.0f)
        co_yield nullptr;

    if (widget->TapPrompt != nullptr)
        widget->TapPrompt->SetActive(true);
    PlayTowerLoop(kChestWaitSound);
    // Touches are first read here, so one made while the chest was rising does not open it.
    while (!TouchedThisFrame())
        co_yield nullptr;
    if (widget->TapPrompt != nullptr)
        widget->TapPrompt->SetActive(false);
    Link().StopSound(kChestWaitSound);
    PlayTowerSound(kChestOpenSound);

    // Checked after the tap and just before the roll, so the revive depends on the team's health
    // at that moment.
    bool anyDefeated = false;
    for (int32_t slot = 0; slot < Link().TeamSize(); ++slot)
        anyDefeated = anyDefeated || Link().FigureHealth(slot) <= 0;
    Ref<TowerFloor> floor = widget->Floor();
    // The kind is also the index into the floor's options and the sprite, title and description
    // tables, so all four must keep the same order. kNoReward has to be ruled out before any of
    // them is read.
    const int32_t kind = TowerChestRoll::RollKind(floor->ChestOptions, anyDefeated);
    if (kind != TowerChestRoll::kNoReward)
    {
        if (widget->RewardIcon != nullptr)
            widget->RewardIcon->Sprite().SetSprite(RewardSpriteNames[kind]);
        if (widget->RewardTitleText != nullptr)
            widget->RewardTitleText->set_text(System::String::New(Game::Core::LocalizationService::GetText(RewardTitleKeys[kind])));
        if (widget->RewardDescriptionText != nullptr)
            widget->RewardDescriptionText->set_text(System::String::New(Game::Core::LocalizationService::GetText(RewardDescriptionKeys[kind])));
        // Drawn even if the widget has no amount text, since the reward steps below need it. A
        // revive also draws one, but its text is hidden and Revive takes no amount.
        const int32_t amount = TowerChestRoll::DrawAmount(*(*floor->ChestOptions)[kind].Get());
        if (widget->AmountText != nullptr)
        {
            widget->AmountText->set_text(System::String::New(std::to_string(amount)));
            widget->AmountText->gameObject()->SetActive(kind != TowerChestOption::kRevive);
        }
        if ((kind == TowerChestOption::kHealTeam || kind == TowerChestOption::kBattleBonus) && widget->PickHint != nullptr)
            widget->PickHint->SetActive(false);
        PlayState(widget->ChestAnimator, kChestReveal);
        // Gives the animator a frame to enter the reveal state. Read at once, StateTime could
        // still give the finished time of the state before, and the loop below would end early.
        co_yield nullptr;
        PlayTowerSound(kChestRewardSound, 1.0f);
        while (StateTime(widget->ChestAnimator) < 1.0f)
            co_yield nullptr;

        // The picks wait while this is negative, so a slot left from an earlier chest would end
        // the next pick before the player chose.
        SelectedFigure = -1;
        // Yielding the nested coroutine holds this one until the reward is done, so the chest does
        // not close while points are still being added.
        if (kind == TowerChestOption::kHealOne)
            co_yield HealOne(amount);
        else if (kind == TowerChestOption::kHealTeam)
            co_yield HealTeam(amount);
        else if (kind == TowerChestOption::kRevive)
            co_yield Revive();
        else
            co_yield BattleBonus(amount);
    }
    else
        NuvroEngine::Debug::Log(System::String::New(kNoRewardLog));

    PlayState(widget->ChestAnimator, kChestOut);
    PlayState(widget->ChestEffectAnimator, kChestOut);
    co_yield nullptr;
    PlayTowerSound(kChestCloseSound);
    while (StateTime(widget->ChestAnimator) < 1.0f)
        co_yield nullptr;

    effect->gameObject()->SetActive(false);
    // The widget goes back, by +100, before the chest and effect rejoin it with their world
    // positions kept. In the other order they would be carried along by that shift.
    Translate(widget->transform(), -kChestLift);
    chest->SetParent(widget->transform(), true);
    effect->SetParent(widget->transform(), true);
    // The floor has to advance first, as IsComplete is asked about the run after this chest.
    TowerRun::AdvanceFloor();
    // A chest on the top floor finishes the tower instead of moving past it.
    if (TowerRun::IsComplete())
        StartCoroutine(Completion());
    else
        StartCoroutine(MoveToCurrentFloor());
}

// Gives the points to one living figure the player picks. After the pick, an amount of 5 takes
// five steps of 0.1 seconds and a closing half second, about one second in all.
ScriptRuntime::IEnumerator TowerScreen::HealOne(int32_t amount)
{
    bool anyLiving = false;
    for (int32_t slot = 0; slot < Link().TeamSize(); ++slot)
        anyLiving = anyLiving || Link().FigureHealth(slot) > 0;
    // With nobody to heal the pick could never end.
    if (!anyLiving)
    {
        NuvroEngine::Debug::LogError(System::String::New(kNoLivingFigureLog));
        co_return;
    }
    // Without a panel the pick could never end either.
    if (!Link().HasTeamPanel())
    {
        NuvroEngine::Debug::LogError(System::String::New(kNoTeamPanelLog));
        co_return;
    }
    Link().OpenTeamPanel();
    // The pick is opened before the wait, since OnTeamFigureSelected ignores selections while
    // m_Pick is kNone.
    m_Pick = Pick::kHeal;
    GlowSlots(false);
    while (SelectedFigure < 0)
        co_yield nullptr;
    HideGlows();
    for (int32_t step = 0; step < amount; ++step)
    {
        // Tested on every step because other code can run during the wait between points, and -1
        // must not reach the link as a slot.
        if (SelectedFigure < 0)
        {
            NuvroEngine::Debug::LogError(System::String::New(kNoSelectedFigureLog));
            co_return;
        }
        // Adds the point without looking at the maximum; the limit is left to the link, and the
        // loop runs its full count for a figure already at full health.
        Link().SetFigureHealth(SelectedFigure, Link().FigureHealth(SelectedFigure) + 1);
        PlayTowerSound(kTickSound);
        co_yield WaitSeconds(kHealStepSeconds);
    }
    co_yield WaitSeconds(0.5f);
    Link().CloseTeamPanel();
}

ScriptRuntime::IEnumerator TowerScreen::HealTeam(int32_t amount)
{
    Link().OpenTeamPanel();
    co_yield WaitSeconds(1.0f);
    for (int32_t step = 0; step < amount; ++step)
    {
        // Health is read anew on each step and a defeated figure is passed over, so healing never
        // revives. With room below the maximum, {10, 0, 7} and an amount of 3 become {13, 0, 10}.
        for (int32_t slot = 0; slot < Link().TeamSize(); ++slot)
            if (const int32_t health = Link().FigureHealth(slot); health > 0)
                Link().SetFigureHealth(slot, health + 1);
        PlayTowerSound(kTickSound);
        co_yield WaitSeconds(kHealStepSeconds);
    }
    co_yield WaitSeconds(0.5f);
    Link().CloseTeamPanel();
}

// Needs at least one defeated figure, or the pick could not end. It does not check this itself;
// ChestFloor passes anyDefeated to the roll for that purpose.
ScriptRuntime::IEnumerator TowerScreen::Revive()
{
    if (!Link().HasTeamPanel())
    {
        NuvroEngine::Debug::LogError(System::String::New(kNoTeamPanelLog));
        co_return;
    }
    Link().OpenTeamPanel();
    m_Pick = Pick::kRevive;
    GlowSlots(true);
    while (SelectedFigure < 0)
        co_yield nullptr;
    HideGlows();
    Link().SetFigureHealth(SelectedFigure, Link().FigureMaxHealth(SelectedFigure));
    co_yield WaitSeconds(0.5f);
    Link().CloseTeamPanel();
}

ScriptRuntime::IEnumerator TowerScreen::BattleBonus(int32_t amount)
{
    // Replaces the stored bonus and does not add to it: 5 after an earlier 10 leaves 5. No panel
    // opens for this reward, so a tap gives the player time to read it.
    m_Setup.bonusStatus = amount;
    while (!TouchedThisFrame())
        co_yield nullptr;
}
} // namespace Game::Tower::Screen
