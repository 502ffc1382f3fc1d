#pragma once
// Test support: scene flow answers a test sets by hand, installed for the object's lifetime;
// the answers installed before come back when it goes.

#include "Game/Core/SceneState/SceneFlowState.h"

namespace Game::Core
{
class TestSceneFlowState final : public ISceneFlowState
{
public:
    TestSceneFlowState() : m_Previous(&Current()) { Install(this); }
    ~TestSceneFlowState() override
    {
        if (&Current() == this)
            Install(m_Previous);
    }
    TestSceneFlowState(const TestSceneFlowState&) = delete;
    TestSceneFlowState& operator=(const TestSceneFlowState&) = delete;

    bool IsTransitioning() const override { return transitioning; }
    bool IsLoadingScene() const override { return loading; }
    bool IsDialogueActive() const override { return dialogueActive; }
    bool IsConversationRunning() const override { return conversationRunning; }

    bool transitioning = false;
    bool loading = false;
    bool dialogueActive = false;
    bool conversationRunning = false;

private:
    const ISceneFlowState* m_Previous;
};
} // namespace Game::Core
