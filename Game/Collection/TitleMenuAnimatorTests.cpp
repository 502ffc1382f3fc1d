// The title menu's component, the title's menu while awake: the outro on both animators, its time the lower of theirs
// (a missing or switched-off animator counts as done) and done from 0.99; the videos' parts switched off
// and on; the new player's part disabled with its sprites made invisible.

#include "Game/Collection/TitleMenuAnimator.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"

namespace
{
using Game::Collection::TitleMenuAnimator;
using ScriptRuntime::Ref;

// Builds a menu with two animators on child objects of their own, a new player's part with a
// sprite on it and another below it, and a separate play object for the videos' parts. Everything
// is wired under an inactive root.
class TitleMenuAnimatorTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        // Listed before the base SetUp so that they are known when it runs.
        for (const char* image : {"Game.Core.dll", "Game.Toolkits.dll", "Game.Collection.dll", "NuvroEngine.AnimationModule.dll"})
            m_MoreImages.push_back(image);
        ScriptLoopTest::SetUp();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        GameObject* root = MakeGameObject("MainPanel");
        m_Menu = AddScriptOn<TitleMenuAnimator>(root);
        // Walks pointers to the two fields because the loop assigns them. Each animator gets its
        // own object, so a test can switch one off and leave the other running.
        for (Ref<NuvroEngine::Animator>* animator : {&m_Menu->firstAnimator, &m_Menu->secondAnimator})
        {
            GameObject* object = MakeGameObject("Menu", TransformOf(root));
            *animator = GameObjectOf(object)->AddComponent<NuvroEngine::Animator>();
            object->Activate();
        }
        GameObject* part = MakeGameObject("Options", TransformOf(root));
        m_Menu->firstRunPart = AddScriptOn<Sprite2DToolkit::UIItemComponent>(part);
        m_PartSprite = AddScriptOn<Sprite2DToolkit::SpriteComponent>(part);
        m_ChildSprite = AddSceneScript<Sprite2DToolkit::SpriteComponent>("Icon", false, TransformOf(part));
        part->Activate();
        GameObject* play = MakeGameObject("Play", TransformOf(root));
        m_PlaySprite = AddScriptOn<Sprite2DToolkit::SpriteComponent>(play);
        // Any behaviour will do here, so the play object's sprite serves as the videos' behaviour
        // and the object itself as the animated one.
        m_Menu->videoBehaviour = m_PlaySprite;
        m_Menu->animatedObject = GameObjectOf(play);
        play->Activate();
        // Activated last, so the menu's Awake runs with all its fields set.
        root->Activate();
    }
    void TearDown() override
    {
        // Destroying the objects runs OnDestroy, which the next check relies on. The menu is then
        // cleared by hand anyway, so that a failed check does not leave it behind for the next
        // test.
        DestroyCreatedGameObjects();
        EXPECT_EQ(nullptr, Game::FrontEnd::ITitleMenu::Current()) << "a destroyed menu is no longer the title's";
        Game::FrontEnd::ITitleMenu::SetCurrent(nullptr);
        m_Menu = nullptr;
        m_PartSprite = m_ChildSprite = m_PlaySprite = nullptr;
        ScriptLoopTest::TearDown();
        m_Animators.reset();
    }
    static Ref<NuvroEngine::GameObject> GameObjectOf(GameObject* gameObject)
    {
        return Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }
    // Puts both animators in the outro state at the given times. Both fields must still be set.
    void SetTimes(float first, float second)
    {
        m_Animators->SetCurrent(m_Menu->firstAnimator.Get(), TitleMenuAnimator::kOutroState, first);
        m_Animators->SetCurrent(m_Menu->secondAnimator.Get(), TitleMenuAnimator::kOutroState, second);
    }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    Ref<TitleMenuAnimator> m_Menu;
    Ref<Sprite2DToolkit::SpriteComponent> m_PartSprite;
    Ref<Sprite2DToolkit::SpriteComponent> m_ChildSprite;
    Ref<Sprite2DToolkit::SpriteComponent> m_PlaySprite;
};

TEST_F(TitleMenuAnimatorTest, TheOutroPlaysOnBothAnimatorsAndIsDoneWhenTheSlowerOneIs)
{
    EXPECT_EQ(static_cast<Game::FrontEnd::ITitleMenu*>(m_Menu.Get()), Game::FrontEnd::ITitleMenu::Current()) << "the awake menu is the title's";
    m_Menu->PlayOutro();
    for (const Ref<NuvroEngine::Animator>& animator : {m_Menu->firstAnimator, m_Menu->secondAnimator})
    {
        ASSERT_EQ(1u, m_Animators->Of(animator.Get()).plays.size());
        EXPECT_EQ(TitleMenuAnimator::kOutroState, m_Animators->Of(animator.Get()).plays[0].stateName);
    }
    const struct
    {
        float first, second, time;
        bool done;
    } cases[] = {
        {0.2f, 0.6f, 0.2f, false}, {1.0f, 0.98f, 0.98f, false}, {0.99f, 1.0f, 0.99f, true}, {1.0f, 1.0f, 1.0f, true},
    };
    for (const auto& each : cases)
    {
        SetTimes(each.first, each.second);
        EXPECT_FLOAT_EQ(each.time, m_Menu->OutroTime()) << each.first << " " << each.second;
        EXPECT_EQ(each.done, m_Menu->IsOutroDone()) << each.first << " " << each.second;
    }
    // With both running the time would be 0.3. Once the second is switched off only the first
    // counts, which gives 0.5.
    SetTimes(0.5f, 0.3f);
    m_Menu->secondAnimator->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(0.5f, m_Menu->OutroTime()) << "an animator switched off with its panel holds nothing up";
    m_Menu->PlayOutro();
    // Still the one play from the start of the test.
    EXPECT_EQ(1u, m_Animators->Of(m_Menu->secondAnimator.Get()).plays.size()) << "and plays nothing";
    m_Menu->secondAnimator = nullptr;
    EXPECT_FLOAT_EQ(0.5f, m_Menu->OutroTime()) << "a missing animator counts as done";
    // With neither animator left the time stays at its starting value of 1, so the title is not
    // held up, and the PlayOutro below has nothing to play.
    m_Menu->firstAnimator = nullptr;
    EXPECT_TRUE(m_Menu->IsOutroDone());
    m_Menu->PlayOutro();
}

TEST_F(TitleMenuAnimatorTest, TheVideosSwitchTheMenusPartsOffAndOnAndANewPlayerDoesNotSeeItsPart)
{
    m_Menu->SetVisualsEnabled(false);
    EXPECT_FALSE(m_Menu->videoBehaviour->enabled());
    EXPECT_FALSE(m_Menu->firstRunPart->enabled());
    EXPECT_FALSE(m_Menu->animatedObject->activeSelf());
    m_Menu->SetVisualsEnabled(true);
    EXPECT_TRUE(m_Menu->videoBehaviour->enabled());
    EXPECT_TRUE(m_Menu->animatedObject->activeSelf());

    m_Menu->HideFirstRunPart();
    EXPECT_FALSE(m_Menu->firstRunPart->enabled());
    // One sprite is on the part's own object and one on a child, so both levels are covered.
    for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : {m_PartSprite, m_ChildSprite})
    {
        const Sprite2D::Color colour = sprite->Sprite().GetColor();
        EXPECT_EQ(0.0f, colour.a);
        // Checking the sum is enough, since it is zero when all three channels are.
        EXPECT_EQ(0.0f, colour.r + colour.g + colour.b);
    }
    // The play object is a sibling of the part, outside the search for its sprites.
    EXPECT_EQ(1.0f, m_PlaySprite->Sprite().GetColor().a) << "only the new player's part goes invisible";
}
} // namespace
