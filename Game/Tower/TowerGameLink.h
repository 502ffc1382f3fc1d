#pragma once
// What the tower's records, run and widgets read of the game above them: the name of a
// figure definition, the healing of the player's team, the towers the player has finished,
// the opponent profiles' portraits and the prize catalog's icons. The application layer
// installs the game's link; without one, no figure, opponent or prize is known, healing
// does nothing and no tower is finished.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Tower
{
// One tower the player has finished: its id and the number that orders the completions
// (a later completion has a greater one).
struct CompletedTower
{
    std::string towerId;
    int32_t order = 0;
};

// How an opponent profile shows its portrait: the resource path of its portrait collection
// and the sprite's name in it.
struct OpponentPicture
{
    std::string collectionPath;
    std::string spriteName;
};

class TowerGameLink
{
public:
    virtual ~TowerGameLink() = default;

    // The name of the figure definition of the id, or none when the game has no such figure.
    virtual ScriptRuntime::Ref<System::String> FigureName(int32_t figureId) = 0;
    // Heals every figure of the player's team to full.
    virtual void HealTeam() = 0;
    // The towers the player has finished, in the player data's order; none by default.
    virtual std::vector<CompletedTower> CompletedTowers() { return {}; }
    // The portrait of the opponent profile of the id; none when no profile has the id (and
    // by default).
    virtual std::optional<OpponentPicture> FindOpponentPortrait(int32_t opponentId)
    {
        (void)opponentId;
        return std::nullopt;
    }
    // The sprite name of the icon of the prize catalog's entry of the id; none when the
    // catalog has no such entry (and by default).
    virtual std::optional<std::string> PrizeIconName(int32_t prizeId)
    {
        (void)prizeId;
        return std::nullopt;
    }

    // The installed link, or none.
    static TowerGameLink* Installed();
    // Installs the link (none uninstalls it); it must outlive its use.
    static void Install(TowerGameLink* link);
};
} // namespace Game::Tower
