#pragma once
// What the victory screen asks of the battle it ends: the set-up's kind and rewards, its
// opponent and mission keys, whether a figure took part, the battle's coin counter and
// the flight of coins to it, the match session's win for the session kinds, and the scene
// that follows (the battle lobby, when the lobby's flags ask for it). Without other answers installed the running battle gives them, from the
// set-up the screen was shown with; without a battle or a set-up they are those of a
// battle without one (no XP, the default coins, the home scene next).

#include <cstdint>
#include <string>

#include "Game/Figures/CurrencyDisplay.h"
#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::Missions
{
class VictoryBattle
{
public:
    using ArrivalHandler = void (*)(void* context);

    virtual ~VictoryBattle() = default;
    // The set-up's kind, or none (kNoSetup) without a set-up.
    static constexpr int32_t kNoSetup = -1;
    virtual int32_t Kind() const = 0;
    virtual int32_t XpReward() const = 0;
    // The coins of the victory: the set-up's when above 0, else the game's default.
    virtual int32_t CoinReward() const = 0;
    virtual std::string OpponentKey() const = 0;
    virtual std::string ProgressKey() const = 0;
    virtual bool TookPart(const Game::Figures::FigureInstance& figure) const = 0;
    virtual ScriptRuntime::Ref<Game::Figures::CurrencyDisplay> CoinCounter() const = 0;
    // Sends the particles to the coin counter; the handler is called once per arriving coin.
    virtual void EmitCoins(const ScriptRuntime::Ref<NuvroEngine::ParticleSystem>& coins, ArrivalHandler arrived, void* context) = 0;
    virtual int32_t CoinsInFlight() const = 0;
    virtual void StopCoins() = 0;
    // A won battle of a session kind (3, 4, 5): the streak, the rank points and the rating.
    virtual void RecordSessionWin(int32_t kind) = 0;
    // The scene a won battle of the kind leaves for; a return to the battle lobby marks it
    // in the lobby's flags, so this is asked once, as the scene loads.
    virtual std::string NextScene(int32_t kind) = 0;

    // The installed answers, else the running battle's; never null.
    static VictoryBattle* Current();
    // Installs the battle (null removes it); the caller keeps ownership.
    static void Install(VictoryBattle* battle);
};
} // namespace Game::Missions
