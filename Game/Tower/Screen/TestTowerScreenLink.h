/*
 * Answers the tower screen from public fields that a test fills in beforehand, and appends or
 * counts the screen's calls in other public fields for the test to check afterwards. A few calls
 * also change later answers: setting health, adding a figure to the team and registering a
 * collected figure. Most lists keep call order, and the lists and counters are not cleared here,
 * so a test that checks one phase on its own has to clear them or compare with an earlier count.
 * Links that overlap must be destroyed in reverse order of construction, because each puts back
 * the one it found.
 */
#pragma once
// Test support: a tower screen link over a team of figures with health, a table of
// opponents and prizes and a reveal panel, recording what the screen asks of the game
// (scene loads, battle hand-overs, prizes, panel openings and glows, achievements,
// missions, completions, owned rewards). It installs itself for its lifetime.

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game/Tower/Screen/TowerScreen.h"
#include "Game/Tower/Screen/TowerScreenLink.h"

namespace Game::Tower
{
// Show and SetWaitingForTap only switch their flags on, and nothing in this class switches them
// off. A test plays the part of the tap or the closing panel by clearing m_WaitingForTap or
// m_Shown itself.
class TestTowerRevealPanel : public TowerRevealPanel
{
public:
    bool IsShown() override { return m_Shown; }
    void Show() override
    {
        m_Shown = true;
        m_Log.push_back("show");
    }
    // The three animators are null until the test assigns them.
    ScriptRuntime::Ref<NuvroEngine::Animator> MainAnimator() override { return m_Main; }
    ScriptRuntime::Ref<NuvroEngine::Animator> SecondAnimator() override { return m_Second; }
    ScriptRuntime::Ref<NuvroEngine::Animator> ThirdAnimator() override { return m_Third; }
    void SetBadgeShown(bool shown) override { m_BadgeShown = shown; }
    void ResetSlots() override { m_Log.push_back("reset"); }
    // Figure 7 is logged as "figure 7" in the same list as "show" and "reset", so their relative
    // order can be checked; the second argument is not recorded.
    void ShowFigure(int32_t figureId, int32_t) override { m_Log.push_back("figure " + std::to_string(figureId)); }
    // With no model reported, the three model calls below have nothing to act on and record
    // nothing.
    bool HasModel() override { return false; }
    void SetModelShown(bool) override {}
    void FaceModel(int32_t) override {}
    void SpinModel() override {}
    void SetCounterShown(bool shown) override { m_CounterShown = shown; }
    // Text set while the counter is hidden is kept with a mark, for example "(hidden) 3", so a
    // test can tell whether the counter was shown before or after its text was set.
    void SetCounterText(const std::string& text) override { m_Counters.push_back(m_CounterShown ? text : "(hidden) " + text); }
    void SetNameText(const std::string& text) override { m_Name = text; }
    bool WaitingForTap() override { return m_WaitingForTap; }
    void SetWaitingForTap() override { m_WaitingForTap = true; }

    ScriptRuntime::Ref<NuvroEngine::Animator> m_Main, m_Second, m_Third;
    bool m_Shown = false;
    bool m_BadgeShown = false;
    bool m_CounterShown = false;
    bool m_WaitingForTap = false;
    std::string m_Name;
    std::vector<std::string> m_Counters;
    std::vector<std::string> m_Log;
};

class TestTowerScreenLink : public TowerScreenLink
{
public:
    // Filled by position, as in AddLastOwnedToTeam, so the order of these members matters.
    struct Figure
    {
        int32_t health;
        int32_t maxHealth;
        std::vector<std::string> abilityTexts;
        int32_t valueA = 0;
    };
    // One SetSlotGlow call; switching a glow off adds an entry too, with shown false.
    struct Glow
    {
        int32_t slot;
        bool shown;
        float time;
    };
    // The initializer reads the installed link before the body replaces it; the other way round
    // this link would save itself and the destructor would restore a dead object.
    TestTowerScreenLink() : m_Replaced(Installed()) { Install(this); }
    ~TestTowerScreenLink() override { Install(m_Replaced); }
    // A copy would hold the same m_Replaced, and its destructor would take the original out of use
    // while it still lives.
    TestTowerScreenLink(const TestTowerScreenLink&) = delete;
    TestTowerScreenLink& operator=(const TestTowerScreenLink&) = delete;

    bool IsSceneReady() override { return m_SceneReady; }
    // Battle, return and lobby share one list, so a test sees which way the screen left and
    // whether it left twice.
    void LoadBattleScene() override { m_Loads.push_back("battle"); }
    void LoadReturnScene() override { m_Loads.push_back("return"); }
    void OpenBattleLobby(ScriptRuntime::Ref<ScriptRuntime::Object> invite) override
    {
        m_Loads.push_back("lobby");
        m_Invite = std::move(invite);
    }
    void WatchInvites(Screen::TowerScreen* screen) override { m_InviteWatcher = screen; }
    void UnwatchInvites(Screen::TowerScreen* screen) override
    {
        // Only the current watcher can clear itself, so a late call from an old screen does not
        // drop the one that replaced it.
        if (m_InviteWatcher == screen)
            m_InviteWatcher = nullptr;
    }

    void PlayMusic() override { ++m_MusicStarts; }
    void StopMusic() override { ++m_MusicStops; }
    // Reads only what the test put in the set. StopSound records the name without removing it
    // here, so a stopped sound still counts as playing until the test erases it.
    bool IsSoundPlaying(const std::string& name) override { return m_PlayingSounds.count(name) != 0; }
    void StopSound(const std::string& name) override { m_StoppedSounds.push_back(name); }
    float ScreenExtentHeight() override { return m_ScreenExtent; }

    int32_t TeamSize() override { return static_cast<int32_t>(m_Team.size()); }
    // at() throws for a slot outside the team. A negative slot becomes a huge size_t and throws as
    // well, so a wrong slot stops the test at once.
    int32_t FigureHealth(int32_t slot) override { return m_Team.at(static_cast<size_t>(slot)).health; }
    int32_t FigureMaxHealth(int32_t slot) override { return m_Team.at(static_cast<size_t>(slot)).maxHealth; }
    void SetFigureHealth(int32_t slot, int32_t health) override
    {
        Figure& figure = m_Team.at(static_cast<size_t>(slot));
        // Health stays between 0 and the maximum: with a maximum of 30, asking for 32 stores 30
        // and asking for -2 stores 0. std::clamp needs a maximum of at least 0.
        figure.health = std::clamp(health, 0, figure.maxHealth);
    }
    TowerTeamFigure TeamFigure(int32_t slot) override
    {
        const Figure& figure = m_Team.at(static_cast<size_t>(slot));
        return {figure.abilityTexts, figure.valueA};
    }
    void BindTeamPanel() override { ++m_PanelBinds; }
    // Clearing m_HasTeamPanel sends the screen's HealOne and Revive down their early exit, before
    // they open the panel.
    bool HasTeamPanel() override { return m_HasTeamPanel; }
    void OpenTeamPanel() override { ++m_PanelOpens; }
    void CloseTeamPanel() override { ++m_PanelCloses; }
    void SetSlotGlow(int32_t slot, bool shown, float normalizedTime) override { m_Glows.push_back({slot, shown, normalizedTime}); }

    std::optional<TowerOpponentProfile> FindOpponent(int32_t opponentId) override
    {
        auto found = m_Opponents.find(opponentId);
        return found != m_Opponents.end() ? std::optional<TowerOpponentProfile>(found->second) : std::nullopt;
    }
    std::vector<TowerPrize> PrizesByIds(const std::vector<int32_t>& ids) override
    {
        // The result follows the order of the ids; unknown ids are skipped and repeated ones
        // repeat. With only 41 in the table, {41, 99, 41} gives two prizes.
        std::vector<TowerPrize> found;
        for (int32_t id : ids)
            if (auto entry = m_Prizes.find(id); entry != m_Prizes.end())
                found.push_back(entry->second);
        return found;
    }
    // An empty optional is recorded like a prize, which separates a battle handed out without a
    // prize from no call at all.
    void SetBattlePrize(const std::optional<TowerPrize>& prize) override { m_PrizeCalls.push_back(prize); }
    void HandOverBattle(const TowerBattleSetup& setup, const ScriptRuntime::Ref<TowerFloor::OpponentList>& opponents) override
    {
        m_HandOvers.push_back(setup);
        // Only the number of opponents is kept, so a null list and an empty one both read as 0.
        m_HandedOpponents = opponents != nullptr ? opponents->Count() : 0;
    }
    bool LastBattleWon() override { return m_Won; }

    ScriptRuntime::Ref<NuvroEngine::GameObject> StartDialogue(const ScriptRuntime::Ref<NuvroEngine::ScriptableObject>& dialogue, float depth) override
    {
        // The bare address serves to check which dialogue was started; it does not hold a
        // reference to it.
        m_Dialogues.push_back({dialogue.Get(), depth});
        // The player is switched on as if the dialogue had begun. Without one set by the test,
        // null is returned and the call is still recorded.
        if (m_DialoguePlayer != nullptr)
            m_DialoguePlayer->SetActive(true);
        return m_DialoguePlayer;
    }
    ScriptRuntime::Ref<NuvroEngine::GameObject> ShowLeavePopup() override
    {
        ++m_PopupShows;
        if (m_Popup != nullptr)
            m_Popup->SetActive(true);
        return m_Popup;
    }
    // The same result is given for whichever popup is passed; the test sets it to choose the
    // player's answer.
    int32_t PopupResult(const ScriptRuntime::Ref<NuvroEngine::GameObject>&) override { return m_PopupResult; }
    void ReleasePopup(const ScriptRuntime::Ref<NuvroEngine::GameObject>&) override { ++m_PopupReleases; }

    void AddAchievementProgress(const std::string& achievementId) override { m_Achievements.push_back(achievementId); }
    void ReportMissionProgress(const std::string& towerId) override { m_Missions.push_back(towerId); }
    void MarkTowerComplete(const ScriptRuntime::Ref<TowerDefinition>& tower) override { m_Completed.push_back(System::String::Utf8Of(tower->Id)); }
    void OwnRewardFigure(int32_t figureId, int32_t level) override { m_Owned.push_back({figureId, level}); }
    void AddLastOwnedToTeam() override
    {
        // The newcomer takes the last slot with 100 of 100 health, whatever figure and level
        // OwnRewardFigure recorded.
        m_Team.push_back({100, 100, {}, 0});
        ++m_TeamAdds;
    }
    bool IsCollected(int32_t figureId) override { return m_Collected.count(figureId) != 0; }
    // A set, so registering the same figure twice raises CollectedCount only once.
    void RegisterCollected(int32_t figureId) override { m_Collected.insert(figureId); }
    int32_t CollectedCount() override { return static_cast<int32_t>(m_Collected.size()); }
    int32_t CollectableCount() override { return m_Collectable; }
    std::string FigureDisplayName(int32_t figureId) override { return "figure " + std::to_string(figureId); }
    std::string FigureVoiceSound(int32_t) override { return {}; }
    TowerRevealPanel* RevealPanel() override { return &m_Reveal; }

    bool m_SceneReady = true;
    std::vector<std::string> m_Loads;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Invite;
    Screen::TowerScreen* m_InviteWatcher = nullptr;
    int m_MusicStarts = 0;
    int m_MusicStops = 0;
    std::set<std::string> m_PlayingSounds;
    std::vector<std::string> m_StoppedSounds;
    float m_ScreenExtent = 0.0f;
    std::vector<Figure> m_Team;
    int m_PanelBinds = 0;
    int m_PanelOpens = 0;
    bool m_HasTeamPanel = true;
    int m_PanelCloses = 0;
    std::vector<Glow> m_Glows;
    std::map<int32_t, TowerOpponentProfile> m_Opponents;
    std::map<int32_t, TowerPrize> m_Prizes;
    std::vector<std::optional<TowerPrize>> m_PrizeCalls;
    std::vector<TowerBattleSetup> m_HandOvers;
    int32_t m_HandedOpponents = 0;
    bool m_Won = true;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_DialoguePlayer;
    std::vector<std::pair<const void*, float>> m_Dialogues;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Popup;
    int32_t m_PopupResult = 0;
    int m_PopupShows = 0;
    int m_PopupReleases = 0;
    std::vector<std::string> m_Achievements;
    std::vector<std::string> m_Missions;
    std::vector<std::string> m_Completed;
    std::vector<std::pair<int32_t, int32_t>> m_Owned;
    int m_TeamAdds = 0;
    std::set<int32_t> m_Collected;
    // Independent of m_Collected: registering figures does not change it.
    int32_t m_Collectable = 40;
    TestTowerRevealPanel m_Reveal;

private:
    // Not owned. It has to outlive this link, because the destructor installs it again.
    TowerScreenLink* m_Replaced;
};
} // namespace Game::Tower
