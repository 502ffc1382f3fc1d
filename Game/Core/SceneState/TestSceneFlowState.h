#pragma once
// Test support: scene flow answers a test sets by hand, installed for the object's lifetime.

#include "Game/Core/SceneState/SceneFlowState.h"

namespace Game::Core
{
class TestSceneFlowState final : public ISceneFlowState
{
public:
    TestSceneFlowState() { Install(this); }
    ~TestSceneFlowState() override
    {
        if (&Current() == this)
            Install(nullptr);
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
};
} // namespace Game::Core
