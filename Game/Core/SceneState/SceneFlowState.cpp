/*
 * Keeps one shared pointer to the installed scene flow answers and falls back to a static null
 * object, so callers of Current need no null check.
 */
#include "Game/Core/SceneState/SceneFlowState.h"

namespace Game::Core
{
namespace
{
class NullSceneFlowState final : public ISceneFlowState
{
public:
    bool IsTransitioning() const override { return false; }
    bool IsLoadingScene() const override { return false; }
    bool IsDialogueActive() const override { return false; }
    bool IsConversationRunning() const override { return false; }
};

const NullSceneFlowState s_NullSceneFlowState;
const ISceneFlowState* s_InstalledSceneFlowState = nullptr;
} // namespace

const ISceneFlowState& ISceneFlowState::Current()
{
    return s_InstalledSceneFlowState != nullptr ? *s_InstalledSceneFlowState : s_NullSceneFlowState;
}

void ISceneFlowState::Install(const ISceneFlowState* state)
{
    // Only the pointer is kept, so the state must outlive its installation.
    s_InstalledSceneFlowState = state;
}
} // namespace Game::Core
