// The scene flow answers the core services and the tutorial ask before they pause or
// show a hint, read from the managers that own them: the title's transition, the scene
// loader's load, the dialogue screen shown (its object active in the hierarchy) and a
// conversation playing on it. Installed when the game's entry library loads.

#include "Game/Core/SceneState/SceneFlowState.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;

class AppSceneFlowState final : public ISceneFlowState
{
public:
    bool IsTransitioning() const override
    {
        FrontEnd::ITitleTransitionManager* title = FrontEnd::ITitleTransitionManager::Instance();
        return title != nullptr && title->IsTransitioning();
    }
    bool IsLoadingScene() const override { return FrontEnd::SceneLoader::IsLoading(); }
    bool IsDialogueActive() const override
    {
        Ref<Story::DialogueManager> dialogue = Story::DialogueManager::Instance();
        return NuvroEngine::Object::op_Implicit(dialogue.Get()) && dialogue->gameObject()->activeInHierarchy();
    }
    bool IsConversationRunning() const override
    {
        Ref<Story::DialogueManager> dialogue = Story::DialogueManager::Instance();
        return NuvroEngine::Object::op_Implicit(dialogue.Get()) && dialogue->get_IsPlaying();
    }
};

const AppSceneFlowState s_AppSceneFlowState;

struct SceneFlowSourcesInstaller
{
    SceneFlowSourcesInstaller() { ISceneFlowState::Install(&s_AppSceneFlowState); }
};
const SceneFlowSourcesInstaller s_SceneFlowSourcesInstaller;
} // namespace
} // namespace Game::Core
