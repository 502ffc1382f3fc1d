#pragma once
// The tower screen's link to the rest of the game: the scene loader, the sound player, the
// player's team, the opponent profiles of the shared configuration, the prize catalog and
// the battle prize, the preparation screen's battle set-up, the leave pop-up, the
// achievements, the missions and the player's figures. The library installs one when it
// loads. The team panel, the dialogue player and the figure reveal panel are not part of
// the game yet: the link has no panel to pick a figure on (a chest reward that needs a pick
// gives none), starts no dialogue and shows no reveal.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Battle/BattleSetup.h"
#include "Game/Tower/Screen/TowerScreenLink.h"

namespace Game::Tower
{
class GameTowerScreenLink : public TowerScreenLink
{
public:
    static constexpr const char* kMusicId = "TowerMusic";
    static constexpr const char* kMusicName = "Music/Tower";
    static constexpr const char* kLeavePopupPath = "Popups/ConfirmPopup";
    static constexpr float kLeavePopupDepth = -500.0f;
    // The scene of the preparation screen every battle passes through.
    static constexpr const char* kPreparationScene = "PvpBattle";

    // The game's set-up of a tower battle: the screen's values under the game's names and
    // the opponent team built from the floor's figure specs, in order.
    static ScriptRuntime::Ref<Game::Battle::BattleSetup> BuildSetup(const TowerBattleSetup& setup,
                                                                    const ScriptRuntime::Ref<TowerFloor::OpponentList>& opponents);
    // The opponent profile of the shared configuration whose opponent id is the id; none
    // without the configuration or such an entry.
    static std::optional<TowerOpponentProfile> OpponentProfile(int32_t opponentId);

    bool IsSceneReady() override;
    void LoadBattleScene() override;
    void LoadReturnScene() override;
    void OpenBattleLobby(ScriptRuntime::Ref<ScriptRuntime::Object> invite) override;
    void WatchInvites(Screen::TowerScreen* screen) override;
    void UnwatchInvites(Screen::TowerScreen* screen) override;

    void PlayMusic() override;
    void StopMusic() override;
    bool IsSoundPlaying(const std::string& name) override;
    void StopSound(const std::string& name) override;

    int32_t TeamSize() override;
    int32_t FigureHealth(int32_t slot) override;
    int32_t FigureMaxHealth(int32_t slot) override;
    void SetFigureHealth(int32_t slot, int32_t health) override;
    TowerTeamFigure TeamFigure(int32_t slot) override;
    bool HasTeamPanel() override { return false; }
    void OpenTeamPanel() override {}
    void CloseTeamPanel() override {}
    void SetSlotGlow(int32_t slot, bool shown, float normalizedTime) override { (void)slot, (void)shown, (void)normalizedTime; }

    std::optional<TowerOpponentProfile> FindOpponent(int32_t opponentId) override { return OpponentProfile(opponentId); }
    std::vector<TowerPrize> PrizesByIds(const std::vector<int32_t>& ids) override;
    void SetBattlePrize(const std::optional<TowerPrize>& prize) override;
    void HandOverBattle(const TowerBattleSetup& setup, const ScriptRuntime::Ref<TowerFloor::OpponentList>& opponents) override;
    bool LastBattleWon() override;

    ScriptRuntime::Ref<NuvroEngine::GameObject> StartDialogue(const ScriptRuntime::Ref<NuvroEngine::ScriptableObject>& dialogue, float depth) override
    {
        (void)dialogue, (void)depth;
        return nullptr;
    }
    ScriptRuntime::Ref<NuvroEngine::GameObject> ShowLeavePopup() override;
    int32_t PopupResult(const ScriptRuntime::Ref<NuvroEngine::GameObject>& popup) override;
    void ReleasePopup(const ScriptRuntime::Ref<NuvroEngine::GameObject>& popup) override;

    void AddAchievementProgress(const std::string& achievementId) override;
    void ReportMissionProgress(const std::string& towerId) override;
    void MarkTowerComplete(const ScriptRuntime::Ref<TowerDefinition>& tower) override { (void)tower; }
    void OwnRewardFigure(int32_t figureId, int32_t level) override;
    void AddLastOwnedToTeam() override;
    bool IsCollected(int32_t figureId) override;
    void RegisterCollected(int32_t figureId) override;
    int32_t CollectedCount() override;
    int32_t CollectableCount() override;
    std::string FigureDisplayName(int32_t figureId) override;
    std::string FigureVoiceSound(int32_t figureId) override { (void)figureId; return std::string(); }
    TowerRevealPanel* RevealPanel() override { return nullptr; }

protected:
    // Loads the scene through the scene loader.
    virtual void LoadScene(const std::string& name, bool showTransition);
};
} // namespace Game::Tower
