#pragma once
// What the tower screen reads and drives of the game above it: the scene flow, the
// player's team (health, the team panel's slots, glows and picks), the opponent profiles,
// the prize catalog and the battle prize, the battle hand-over and its result, the
// dialogue player, the leave pop-up, missions, achievements and the completion record,
// and the reward figures and the reveal panel they show on. The game installs its link; a screen without one stays empty.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Tower/TowerDefinition.h"
#include "Game/Tower/TowerFloor.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Tower
{
// An opponent profile as a tower battle names it.
struct TowerOpponentProfile
{
    std::string nameKey;
    std::string plainName;
    std::string portrait;
    std::string alternativePortrait;
    int32_t profileId = 0;
    std::string text;
};

// One entry of the prize catalog.
struct TowerPrize
{
    int32_t id = 0;
    int32_t value = 0;
};

// The battle setup of a tower battle as the screen fills it; the game copies it into
// its own setup (the opponent team built from the floor's figure specs, in order) and
// makes that the setup the battle scene reads.
struct TowerBattleSetup
{
    static constexpr const char* kDefaultText = "TOWER_BATTLE";

    int32_t kind = 1;
    std::string opponentName;
    std::string opponentPlainName;
    std::string opponentPortrait;
    int32_t opponentProfileId = 0;
    std::string opponentText;
    int32_t valueA = 50;
    int32_t valueB = 50;
    std::string text = kDefaultText;
    int32_t opponentMode = 0;
    int32_t towerValueA = 3;
    int32_t optionValue = 0;
    int32_t opponentItemId = -1;
    int32_t bonusStatus = 0;
};

// What a team figure's definition says for the team achievements.
struct TowerTeamFigure
{
    std::vector<std::string> abilityTexts;
    int32_t valueA = 0;
};

// The figure reveal panel of the blind-box opening, as the completion shows reward
// figures on it.
class TowerRevealPanel
{
public:
    virtual ~TowerRevealPanel() = default;
    virtual bool IsShown() = 0;
    virtual void Show() = 0;
    virtual ScriptRuntime::Ref<NuvroEngine::Animator> MainAnimator() = 0;
    virtual ScriptRuntime::Ref<NuvroEngine::Animator> SecondAnimator() = 0;
    virtual ScriptRuntime::Ref<NuvroEngine::Animator> ThirdAnimator() = 0;
    virtual void SetBadgeShown(bool shown) = 0;
    virtual void ResetSlots() = 0;
    // The card shows the figure (and holds its reward record).
    virtual void ShowFigure(int32_t figureId, int32_t level) = 0;
    virtual bool HasModel() = 0;
    virtual void SetModelShown(bool shown) = 0;
    // Stops the model's tweens and turns it to the figure's display rotation, turned
    // half round.
    virtual void FaceModel(int32_t figureId) = 0;
    // Turns the model slowly round, several times.
    virtual void SpinModel() = 0;
    virtual void SetCounterShown(bool shown) = 0;
    virtual void SetCounterText(const std::string& text) = 0;
    virtual void SetNameText(const std::string& text) = 0;
    // Set by the sequence, cleared by the panel when a touch is released.
    virtual bool WaitingForTap() = 0;
    virtual void SetWaitingForTap() = 0;
};

namespace Screen
{
class TowerScreen;
}

class TowerScreenLink
{
public:
    virtual ~TowerScreenLink() = default;

    // Scene flow.
    virtual bool IsSceneReady() { return true; }
    virtual void LoadBattleScene() = 0;
    // The scene the tower was opened from.
    virtual void LoadReturnScene() = 0;
    // Hands the accepted invitation to the battle lobby and loads its scene.
    virtual void OpenBattleLobby(ScriptRuntime::Ref<ScriptRuntime::Object> invite) = 0;
    // The screen follows the match session's accepted invitations while enabled.
    virtual void WatchInvites(Screen::TowerScreen* screen) { (void)screen; }
    virtual void UnwatchInvites(Screen::TowerScreen* screen) { (void)screen; }

    // The tower music and the jingles' sounds.
    virtual void PlayMusic() = 0;
    virtual void StopMusic() = 0;
    virtual bool IsSoundPlaying(const std::string& name) = 0;
    virtual void StopSound(const std::string& name) = 0;
    // The height of the toolkit camera's screen extent, which the background's parallax
    // leaves out.
    virtual float ScreenExtentHeight() { return 0.0f; }

    // The player's team, by slot of the team panel.
    virtual int32_t TeamSize() = 0;
    virtual int32_t FigureHealth(int32_t slot) = 0;
    virtual int32_t FigureMaxHealth(int32_t slot) = 0;
    // The game keeps health within its limits.
    virtual void SetFigureHealth(int32_t slot, int32_t health) = 0;
    virtual TowerTeamFigure TeamFigure(int32_t slot) = 0;
    // The team panel: bound to the team (closed) at start-up, opened and closed around a
    // chest reward, a slot's glow started at a point of its glow state. Its figure-picked
    // event reaches the screen's OnTeamFigureSelected.
    virtual void BindTeamPanel() {}
    // Whether a team panel takes the picks of a chest reward; without one no pick can come.
    virtual bool HasTeamPanel() { return true; }
    virtual void OpenTeamPanel() = 0;
    virtual void CloseTeamPanel() = 0;
    virtual void SetSlotGlow(int32_t slot, bool shown, float normalizedTime) = 0;

    // Catalogs and the battle.
    virtual std::optional<TowerOpponentProfile> FindOpponent(int32_t opponentId) = 0;
    virtual std::vector<TowerPrize> PrizesByIds(const std::vector<int32_t>& ids) = 0;
    // Arms the battle prize with the entry (from the tower); none disarms it and forgets
    // its entry.
    virtual void SetBattlePrize(const std::optional<TowerPrize>& prize) = 0;
    virtual void HandOverBattle(const TowerBattleSetup& setup, const ScriptRuntime::Ref<TowerFloor::OpponentList>& opponents) = 0;
    virtual bool LastBattleWon() = 0;

    // The dialogue player (its game object) spawned in front of the main camera at the
    // depth and playing the dialogue; none when it could not be made.
    virtual ScriptRuntime::Ref<NuvroEngine::GameObject> StartDialogue(const ScriptRuntime::Ref<NuvroEngine::ScriptableObject>& dialogue,
                                                                       float depth) = 0;
    // The yes/no pop-up asking whether to leave, shown; its result once it has closed
    // (not 0: yes); given back to the pool.
    virtual ScriptRuntime::Ref<NuvroEngine::GameObject> ShowLeavePopup() = 0;
    virtual int32_t PopupResult(const ScriptRuntime::Ref<NuvroEngine::GameObject>& popup) = 0;
    virtual void ReleasePopup(const ScriptRuntime::Ref<NuvroEngine::GameObject>& popup) = 0;

    // Completion.
    virtual void AddAchievementProgress(const std::string& achievementId) = 0;
    virtual void ReportMissionProgress(const std::string& towerId) = 0;
    virtual void MarkTowerComplete(const ScriptRuntime::Ref<TowerDefinition>& tower) = 0;
    // Creates the reward figure and adds it to the owned figures; then adds the owned
    // list's last figure to the team.
    virtual void OwnRewardFigure(int32_t figureId, int32_t level) = 0;
    virtual void AddLastOwnedToTeam() = 0;
    virtual bool IsCollected(int32_t figureId) = 0;
    virtual void RegisterCollected(int32_t figureId) = 0;
    virtual int32_t CollectedCount() = 0;
    virtual int32_t CollectableCount() = 0;
    virtual std::string FigureDisplayName(int32_t figureId) = 0;
    virtual std::string FigureVoiceSound(int32_t figureId) = 0;
    virtual TowerRevealPanel* RevealPanel() = 0;

    static TowerScreenLink* Installed();
    // Installs the link (none uninstalls it); it must outlive its use.
    static void Install(TowerScreenLink* link);
};
} // namespace Game::Tower
