/*
 * Answers the battle controller by asking the scene loader and the current preparation screen
 * afresh on each call, so it keeps no state of its own. Without an open screen the two screen
 * reads give false and marking the leave does nothing.
 */
#include "Game/Online/Screen/PreparationSceneFlow.h"

#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Online/Screen/PvpBattleScreen.h"

namespace Game::Online
{
namespace
{
ScriptRuntime::Ref<PvpBattleScreen> OpenScreen()
{
    ScriptRuntime::Ref<PvpBattleScreen> screen = PvpBattleScreen::Instance();
    return NuvroEngine::Object::op_Implicit(screen.Get()) ? screen : nullptr;
}

PreparationSceneFlow s_PreparationSceneFlow;
// The comma expression runs the install for its effect and yields true for the constant. The flow
// is defined just above because statics of one file are initialised in order.
const bool s_PreparationSceneFlowInstalled = (OnlineBattleController::InstallSceneFlow(&s_PreparationSceneFlow), true);
} // namespace

bool PreparationSceneFlow::IsLoadingScene() const
{
    return Game::FrontEnd::SceneLoader::IsLoading();
}

void PreparationSceneFlow::LoadReturnScene()
{
    Game::FrontEnd::SceneLoader::LoadScene(PvpBattleScreen::kBattleLobbyScene, true);
}

bool PreparationSceneFlow::PreparationScreenExists() const
{
    return OpenScreen() != nullptr;
}

bool PreparationSceneFlow::IsPreparationScreenLeaving() const
{
    ScriptRuntime::Ref<PvpBattleScreen> screen = OpenScreen();
    return screen != nullptr && screen->IsLeaving;
}

void PreparationSceneFlow::SetPreparationScreenLeaving()
{
    if (ScriptRuntime::Ref<PvpBattleScreen> screen = OpenScreen())
        screen->IsLeaving = true;
}
} // namespace Game::Online
