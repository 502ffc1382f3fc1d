#pragma once
// The scene flow and conversation facts the core services ask before pausing: whether
// the title and transition manager is in a transition, whether a scene load is under
// way, whether the dialogue manager's object is active and whether a conversation is
// running. The subsystems that own those managers install an answer; without one every
// answer is false.

namespace Game::Core
{
class ISceneFlowState
{
public:
    virtual ~ISceneFlowState() = default;
    virtual bool IsTransitioning() const = 0;
    virtual bool IsLoadingScene() const = 0;
    virtual bool IsDialogueActive() const = 0;
    virtual bool IsConversationRunning() const = 0;

    // The installed answers, or the null state that answers false to everything.
    static const ISceneFlowState& Current();
    // Installs the state (null puts the null state back); the caller keeps ownership.
    static void Install(const ISceneFlowState* state);
};
} // namespace Game::Core
