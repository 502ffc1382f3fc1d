// The victory screen's answers from the running battle, which stand in whenever no other
// answers are installed: the set-up the screen was shown with (the battle clears its own
// current set-up as its end sequence finishes, while the screen is still dealing its
// cards), the figures the battle manager saw on the field, its coin counter, the match
// session's win and the scene that follows (after a tower battle the tower, after a battle
// the lobby's flags send back the lobby, else home or, for a session kind, the lobby).
// Without a battle manager, or for a screen shown without a set-up, they are those of a
// battle without a set-up.

#include <algorithm>
#include <string>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Figures/VersusSettings.h"
#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/Missions/Results/LobbySceneFlags.h"
#include "Game/Missions/Results/VictoryBattle.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Tower/TowerScreenEntry.h"

namespace Game::Missions
{
namespace
{
using Game::Battle::BattleManager;
using Game::Battle::BattleSetup;
using ScriptRuntime::Ref;

class RunningBattleVictory final : public VictoryBattle
{
public:
    // The session kind whose wins bring the host's bonus and move the rating.
    static constexpr int32_t kHostKind = 3;

    int32_t Kind() const override
    {
        const Ref<BattleSetup> setup = Setup();
        return setup != nullptr ? setup->m_Kind : kNoSetup;
    }
    int32_t XpReward() const override
    {
        const Ref<BattleSetup> setup = Setup();
        return setup != nullptr ? setup->XpReward() : 0;
    }
    int32_t CoinReward() const override
    {
        const Ref<BattleSetup> setup = Setup();
        if (setup != nullptr && setup->CoinReward() > 0)
            return setup->CoinReward();
        Game::Battle::BattleTuning* tuning = Game::Battle::BattleTuning::Installed();
        return tuning != nullptr ? tuning->VictoryCoins() : Game::Battle::BattleTuning::kDefaultVictoryCoins;
    }
    std::string OpponentKey() const override
    {
        const Ref<BattleSetup> setup = Setup();
        return setup != nullptr ? System::String::Utf8Of(setup->OpponentKey()) : std::string();
    }
    std::string ProgressKey() const override
    {
        const Ref<BattleSetup> setup = Setup();
        return setup != nullptr ? System::String::Utf8Of(setup->ProgressKey()) : std::string();
    }
    bool TookPart(const Game::Figures::FigureInstance& figure) const override
    {
        const Ref<BattleManager> manager = BattleManager::Instance();
        return manager != nullptr && manager->TookPart(Ref<Game::Figures::FigureInstance>(const_cast<Game::Figures::FigureInstance*>(&figure)));
    }
    Ref<Game::Figures::CurrencyDisplay> CoinCounter() const override
    {
        const Ref<BattleManager> manager = BattleManager::Instance();
        return manager != nullptr ? manager->m_CoinCounter : nullptr;
    }
    // The battle has no spawner to steer the coins: every coin of the burst arrives at once.
    void EmitCoins(const Ref<NuvroEngine::ParticleSystem>& coins, ArrivalHandler arrived, void* context) override
    {
        const int32_t arriving = coins != nullptr ? std::max(0, coins->main().maxParticles()) : 0;
        for (int32_t i = 0; i < arriving && arrived != nullptr; ++i)
            arrived(context);
    }
    int32_t CoinsInFlight() const override { return 0; }
    void StopCoins() override {}
    // The run the battle's end breaks on a lost session battle is the online session's;
    // the streak the experience's streak bonus reads is the player's saved one, so a win
    // adds to both before the experience is given. Without versus settings the win brings
    // nothing but the streak.
    void RecordSessionWin(int32_t kind) override
    {
        if (!BattleSetup::IsSessionKind(kind))
            return;
        // Read as the player data reads it, by the plain reference.
        const Ref<Game::Figures::VersusSettings> settings = Game::Figures::PlayerDataSources::Current().Versus();
        const Game::Figures::VersusSettings* versus = settings.Get();
        const int32_t winValue = versus != nullptr ? versus->WinValue : 0;
        if (Game::Online::MatchSession* session = Game::Online::MatchSession::Current())
        {
            ++session->RunCount;
            session->BattlePoints += winValue;
            session->RunEnded = false;
        }
        const Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        ++player->get_Session()->WinStreak;
        const bool host = kind == kHostKind;
        player->AddMatchXp(versus != nullptr ? versus->WinPoints : 0, host && versus != nullptr ? versus->HostWinBonus : 0);
        if (host)
            player->AdjustRating(versus != nullptr ? versus->RatingGain : 0, false);
    }
    std::string NextScene(int32_t kind) override
    {
        if (Game::Tower::TowerScreen::IsTowerBattle())
            return Game::Tower::TowerScreen::kSceneName;
        LobbySceneFlags& lobby = LobbySceneFlags::Current();
        if (lobby.first && !lobby.second)
        {
            lobby.third = true;
            return BattleManager::kLobbyScene;
        }
        if (!Game::Battle::BattleSetup::IsSessionKind(kind))
            return Game::FrontEnd::IFrontEndContext::Current().HomeSceneName();
        return BattleManager::kLobbyScene;
    }

private:
    // The set-up the battle's victory screen was shown with.
    static Ref<BattleSetup> Setup()
    {
        const Ref<BattleManager> manager = BattleManager::Instance();
        if (manager == nullptr || manager->m_VictoryScreen == nullptr)
            return nullptr;
        return NuvroEngine::CastTo<BattleSetup>(manager->m_VictoryScreen->ShownSetup().Get());
    }
};

RunningBattleVictory s_RunningBattle;
VictoryBattle* s_Installed = nullptr;
} // namespace

VictoryBattle* VictoryBattle::Current()
{
    return s_Installed != nullptr ? s_Installed : &s_RunningBattle;
}

void VictoryBattle::Install(VictoryBattle* battle)
{
    s_Installed = battle;
}
} // namespace Game::Missions
