// The guide's saved steps: the keys made of the step names, and the scene's manager set
// when it wakes and cleared when it goes.

#include "Game/Story/Guide/ConversationManager.h"

#include <gtest/gtest.h>

#include <set>

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Story::ConversationManager;
using Game::Story::ConversationStep;
using ScriptRuntime::Ref;

class ConversationManagerTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        ConversationManager::ResetStatics();
    }
    void TearDown() override
    {
        ConversationManager::ResetStatics();
        ScriptLoopTest::TearDown();
    }
};

TEST_F(ConversationManagerTest, EveryStepHasItsOwnKeyOfItsNameAndTheSuffix)
{
    EXPECT_EQ(std::string("MapTour") + ConversationManager::kStepKeySuffix, ConversationManager::StepKey(ConversationStep::MapTour));
    EXPECT_EQ(std::string("None") + ConversationManager::kStepKeySuffix, ConversationManager::StepKey(ConversationStep::None));
    std::set<std::string> keys;
    for (int32_t value = 0; value < Game::Story::kConversationStepCount; ++value)
        keys.insert(ConversationManager::StepKey(static_cast<ConversationStep>(value)));
    EXPECT_EQ(22u, keys.size());
}

TEST_F(ConversationManagerTest, TheInstanceIsTheAwakeManagerUntilItIsDestroyed)
{
    EXPECT_EQ(nullptr, ConversationManager::Instance());
    NovaBehaviour* behaviour = AddScript<ConversationManager>("guide");
    ConversationManager* manager = &ScriptOf<ConversationManager>(behaviour);
    EXPECT_EQ(manager, ConversationManager::Instance().Get());
    NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
    EXPECT_EQ(nullptr, ConversationManager::Instance());
}
} // namespace
