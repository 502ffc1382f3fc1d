#pragma once
// What the online battle controller asks of the scenes around the battle, answered by the
// scene loader and the preparation screen: whether a load is under way, the scene it sends
// the player to when the opponent is gone before the battle (the battle lobby, behind the
// transition), and the open screen with its leave flag. The library installs one when it
// loads.

#include "Game/Online/OnlineBattleController.h"

namespace Game::Online
{
class PreparationSceneFlow final : public OnlineBattleController::SceneFlow
{
public:
    bool IsLoadingScene() const override;
    void LoadReturnScene() override;
    bool PreparationScreenExists() const override;
    bool IsPreparationScreenLeaving() const override;
    void SetPreparationScreenLeaving() override;
};
} // namespace Game::Online
