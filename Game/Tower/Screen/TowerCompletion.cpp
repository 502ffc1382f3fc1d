// The completion of a tower on the tower screen: the complete banner and its jingle, the
// three team achievements, the tower's mission progress, the outro dialogue, the tower's
// achievement and its reward figures (each owned, joining the team while it has room, and
// shown on the reveal panel), the completion record and the way back. A tower opened to
// go unrecorded reports no mission progress and records no completion.

#include "Game/Tower/Screen/TowerScreen.h"

#include <algorithm>
#include <string>

#include "Game/Tower/Screen/TowerScreenSteps.h"
#include "Game/Tower/TowerRun.h"
#include "Game/Tower/TowerScreenEntry.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Tower::Screen
{
using ScriptRuntime::Ref;

namespace
{
constexpr float kOutroDialogueDepth = -550.0f;
// Share of a panel animation after which the next step may begin, so a reveal moves on at 90%
// instead of waiting for the last tenth.
constexpr float kRevealHideEnd = 0.9f;

Ref<NuvroEngine::WaitForEndOfFrame> EndOfFrame()
{
    return ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}

// Looks for an entry equal to the whole text; an ability text that merely contains it does not
// count.
bool Holds(const TowerTeamFigure& figure, const char* text)
{
    return std::find(figure.abilityTexts.begin(), figure.abilityTexts.end(), text) != figure.abilityTexts.end();
}

std::string Counter(int32_t collected, int32_t total)
{
    return std::to_string(collected) + "/" + std::to_string(total);
}
} // namespace

// Every slot must pass, defeated figures included, and the first miss ends the check. For the
// first achievement either of two texts will do, so a team may mix them; the second needs valueA
// to be 0 throughout. An empty team passes all three.
bool TowerScreen::PassesTeamAchievement(int32_t which)
{
    for (int32_t slot = 0; slot < Link().TeamSize(); ++slot)
    {
        const TowerTeamFigure figure = Link().TeamFigure(slot);
        const bool holds = which == 0 ? Holds(figure, kTeamTextA) || Holds(figure, kTeamTextB)
                                      : which == 1 ? figure.valueA == 0 : Holds(figure, kTeamTextC);
        if (!holds)
            return false;
    }
    return true;
}

ScriptRuntime::IEnumerator TowerScreen::Completion()
{
    // The emblem is set before the banner is activated, so the banner never appears with the
    // sprite it had before.
    if (CompleteBannerSprite != nullptr && m_TowerSprites != nullptr)
        CompleteBannerSprite->Sprite().SetSprite(m_TowerSprites.get(), CurrentTower->EmblemSprite);
    if (CompleteBanner != nullptr)
        CompleteBanner->SetActive(true);
    Link().StopMusic();
    PlayTowerSound(kCompleteJingle);
    // Brings the music back as soon as the jingle ends, even while the dialogue or the reveals
    // below are still running.
    StartCoroutine(ResumeMusicAfter(kCompleteJingle));
    PlayState(CompleteBannerAnimator, kBannerIn);
    while (InState(CompleteBannerAnimator, kBannerIn))
        co_yield nullptr;

    const char* teamAchievements[3] = {kTeamAchievementA, kTeamAchievementB, kTeamAchievementC};
    // Judged before the rewards are granted, so a reward figure that joins the team can't make or
    // spoil an achievement. The three are independent, and one run can earn several.
    for (int32_t which = 0; which < 3; ++which)
        if (PassesTeamAchievement(which))
            Link().AddAchievementProgress(teamAchievements[which]);
    co_yield WaitSeconds(0.5f);

    const std::string towerId = CurrentTower->Id != nullptr ? System::String::Utf8Of(CurrentTower->Id) : std::string();
    // The qualified name is needed because the plain one means this class inside the Screen
    // namespace. The flag is read again after the rewards, so it must keep its value until then.
    if (!Tower::TowerScreen::SkipCompletionRecord())
    {
        Link().ReportMissionProgress(towerId);
        co_yield WaitSeconds(1.0f);
    }
    if (CurrentTower->OutroDialogue != nullptr)
    {
        Ref<NuvroEngine::GameObject> player = Link().StartDialogue(CurrentTower->OutroDialogue, kOutroDialogueDepth);
        while (player != nullptr && player->activeSelf())
            co_yield nullptr;
    }
    // Resumes only when the last figure has been revealed and tapped away, so the completion is
    // recorded after the rewards have been given.
    co_yield GrantCompletionRewards();
    if (!Tower::TowerScreen::SkipCompletionRecord())
    {
        Link().MarkTowerComplete(CurrentTower);
        co_yield WaitSeconds(1.0f);
    }
    PlayState(CompleteBannerAnimator, kBannerOut);
    co_yield nullptr;
    while (StateTime(CompleteBannerAnimator) < 1.0f)
        co_yield nullptr;
    LeaveTower();
}

ScriptRuntime::IEnumerator TowerScreen::GrantCompletionRewards()
{
    // Given before the early return below, so a tower without reward figures still grants its
    // achievement.
    if (CurrentTower->AchievementId != nullptr && CurrentTower->AchievementId->Length() > 0)
        Link().AddAchievementProgress(System::String::Utf8Of(CurrentTower->AchievementId));
    // A reference into the current tower that is used across many frames; the tower must stay set
    // until this coroutine has ended.
    const Ref<TowerDefinition::RewardList>& rewards = CurrentTower->CompletionRewards;
    if (rewards == nullptr || rewards->Count() == 0)
        co_return;
    // Stays on over all the reveals and the closing of the panel, so an exit added between here
    // and the end must switch it off too.
    if (RewardInputBlocker != nullptr)
        RewardInputBlocker->set_enabled(true);
    for (int32_t i = 0; i < rewards->Count(); ++i)
    {
        Ref<TowerCompletionReward> reward = (*rewards)[i];
        // Read anew for each reward, since the one before may have taken the last place: with one
        // place free, the first of two figures joins and the second is only owned.
        const bool teamHasRoom = Link().TeamSize() < kFullTeam;
        Link().OwnRewardFigure(reward->FigureId, reward->Level);
        // Must follow the grant directly, because it adds whichever figure was owned last.
        if (teamHasRoom)
            Link().AddLastOwnedToTeam();
        co_yield RevealFigure(reward->FigureId, reward->Level);
    }
    TowerRevealPanel* panel = Link().RevealPanel();
    if (panel != nullptr)
    {
        PlayState(panel->MainAnimator(), kRevealClose);
        PlayState(panel->SecondAnimator(), kRevealClose);
        co_yield nullptr;
        // Waits for the slower of the two animators, so neither is cut off when the screen goes
        // on.
        while (StateTime(panel->MainAnimator()) < 1.0f || StateTime(panel->SecondAnimator()) < 1.0f)
            co_yield nullptr;
    }
    if (RewardInputBlocker != nullptr)
        RewardInputBlocker->set_enabled(false);
}

ScriptRuntime::IEnumerator TowerScreen::RevealFigure(int32_t figureId, int32_t level)
{
    TowerRevealPanel* panel = Link().RevealPanel();
    if (panel == nullptr)
        co_return;
    // Decides between opening the panel and changing it: a panel still shown from the previous
    // reward is hidden first, then shown with the next sound and without replaying the second
    // animator.
    const bool wasHidden = !panel->IsShown();
    if (!wasHidden)
    {
        PlayState(panel->MainAnimator(), kRevealHide);
        co_yield EndOfFrame();
        while (InState(panel->MainAnimator(), kRevealHide) && StateTime(panel->MainAnimator()) < kRevealHideEnd)
            co_yield EndOfFrame();
    }
    PlayState(panel->ThirdAnimator(), kRevealShow);
    panel->SetBadgeShown(true);
    panel->ResetSlots();

    // Has to be asked before the figure is registered below; afterwards every figure would count
    // as collected and none as new.
    const bool isNew = !Link().IsCollected(figureId);
    panel->ShowFigure(figureId, level);
    panel->SetBadgeShown(isNew);
    Link().RegisterCollected(figureId);
    if (panel->HasModel())
        panel->SetModelShown(false);
    co_yield WaitSeconds(0.2f);

    PlayTowerSound(wasHidden ? kRevealFirstSound : kRevealNextSound);
    panel->Show();
    panel->SetCounterShown(isNew);
    // The figure is already registered, so one is taken off to show the count before it: with 4 of
    // 40 collected this reads 3/40, and the text set after the confirmation reads 4/40. The lower
    // limit keeps it from going below 0.
    panel->SetCounterText(Counter(std::max(0, Link().CollectedCount() - 1), Link().CollectableCount()));
    panel->SetNameText(Link().FigureDisplayName(figureId));
    if (panel->HasModel())
        panel->FaceModel(figureId);

    if (wasHidden)
    {
        PlayState(panel->MainAnimator(), kRevealShow);
        PlayState(panel->SecondAnimator(), kRevealShow);
    }
    else
    {
        // The change animation only has to reach 90%, and the loop ends at once if the animator is
        // not in that state.
        while (InState(panel->MainAnimator(), kRevealChange) && StateTime(panel->MainAnimator()) < kRevealHideEnd)
            co_yield EndOfFrame();
        PlayState(panel->MainAnimator(), kRevealShow);
    }
    co_yield WaitSeconds(0.1f);

    if (panel->HasModel())
        panel->SetModelShown(true);
    panel->SetWaitingForTap();
    // The flag is cleared from outside this coroutine; the last wait of the reveal polls the touch
    // itself instead.
    while (panel->WaitingForTap())
        co_yield EndOfFrame();

    PlayState(panel->MainAnimator(), kRevealConfirm);
    PlayTowerSound(kRevealConfirmSound);
    co_yield WaitSeconds(1.6f);
    // A figure without a voice gives an empty name and plays nothing, but the pauses around it
    // stay the same.
    if (const std::string voice = Link().FigureVoiceSound(figureId); !voice.empty())
        PlayTowerSound(voice);
    co_yield WaitSeconds(0.6f);

    panel->SetCounterShown(isNew);
    panel->SetCounterText(Counter(Link().CollectedCount(), Link().CollectableCount()));
    if (panel->HasModel())
        panel->SpinModel();
    // Touches are looked at only from here on, so a tap during the pauses above does not skip the
    // final count.
    while (!TouchedThisFrame())
        co_yield nullptr;
}
} // namespace Game::Tower::Screen
