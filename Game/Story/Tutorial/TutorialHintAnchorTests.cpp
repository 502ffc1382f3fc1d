// The battle's spin-drop hint on the code-built battle: it ignores drops that are no spin
// drop, forces the first spin drop's next result to 1, waits out its spin, hangs the
// tapping hand on the drop's display (its parent, place and layer) and follows the drop's
// on and off (a drop spent already hides it at once) until the drop is used, then puts
// the hand back in the pool, remembers its run and ignores later drops; with its key, or
// in the application's first frame, it goes without running.

#include "Game/Story/Tutorial/TutorialHintAnchor.h"

#include <gtest/gtest.h>

#include "Game/Figures/PlayerData.h"
#include "Game/Story/Tutorial/BattleLessonTestFixture.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using namespace TutorialOverlayTestFixture;
using Game::Battle::BattleSpinDrop;
using Game::Battle::DropSpawner;
using Game::Story::TutorialGestureHint;
using Game::Story::TutorialHintAnchor;

constexpr int32_t kDisplayLayer = 9;

class TutorialHintAnchorTest : public BattleLessonTest
{
protected:
    TutorialHintAnchorTest() : BattleLessonTest({}) {}

    void TearDown() override
    {
        m_Anchor = nullptr;
        BattleLessonTest::TearDown();
    }
    void StartAnchor()
    {
        Frames(1);
        m_Anchor = Made("anchor")->AddComponent<TutorialHintAnchor>();
        Frames(1);
        ASSERT_TRUE(NuvroEngine::Object::op_Implicit(m_Anchor.Get()));
    }
    // A spin drop whose display hangs under a holder at the point.
    Ref<BattleSpinDrop> AddSpinDrop(bool spinning, bool spent)
    {
        GameObjectRef holder = Made("dropHolder");
        holder->transform()->set_position(Vector3{3, 4, 0});
        GameObjectRef display = Made("display");
        display->set_layer(kDisplayLayer);
        display->transform()->SetParent(holder->transform(), false);
        GameObjectRef dropObject = Made("spinDrop");
        Ref<BattleSpinDrop> drop = dropObject->AddComponent<BattleSpinDrop>();
        drop->DisplayObject = display;
        drop->IsSpinning = spinning;
        drop->IsSpent = spent;
        DropSpawner::Instance()->Register(dropObject);
        return drop;
    }
    Ref<TutorialGestureHint> ShownHint() { return m_Anchor->hint; }

    Ref<TutorialHintAnchor> m_Anchor;
};

TEST_F(TutorialHintAnchorTest, TheFirstSpinDropGetsItsResultForcedAndAHandOnItsDisplayUntilItIsUsed)
{
    StartAnchor();
    DropSpawner::Instance()->Register(Made("coin"));
    Frames(1);
    EXPECT_EQ(nullptr, ShownHint().Get()) << "a drop that is no spin drop is ignored";

    Ref<BattleSpinDrop> drop = AddSpinDrop(true, false);
    EXPECT_EQ(1, drop->ForcedResult);
    Frames(3);
    EXPECT_EQ(nullptr, ShownHint().Get()) << "no hand while the drop spins";
    drop->IsSpinning = false;
    Frames(1);
    Ref<TutorialGestureHint> hint = ShownHint();
    ASSERT_NE(nullptr, hint.Get());
    EXPECT_EQ(drop->DisplayObject->transform()->parent().Get(), hint->transform()->parent().Get());
    EXPECT_EQ((Vector3{3, 4, 0}), hint->transform()->position());
    EXPECT_EQ(kDisplayLayer, hint->gameObject()->layer());
    EXPECT_TRUE(hint->gameObject()->activeSelf());

    const struct
    {
        bool active;
        bool shown;
    } changes[] = {{false, false}, {true, true}, {false, false}, {true, true}};
    for (const auto& change : changes)
    {
        drop->SetActiveState(change.active);
        EXPECT_EQ(change.shown, hint->gameObject()->activeSelf()) << change.active;
    }
    EXPECT_FALSE(Game::Figures::PlayerData::Instance()->IsUnlocked(TutorialHintAnchor::kUnlockKey));
    drop->RaiseUsed();
    Frames(2);
    EXPECT_FALSE(hint->gameObject()->activeSelf()) << "back in the pool";
    EXPECT_NE(drop->DisplayObject->transform()->parent().Get(), hint->transform()->parent().Get());
    EXPECT_TRUE(Game::Figures::PlayerData::Instance()->IsUnlocked(TutorialHintAnchor::kUnlockKey));
    EXPECT_TRUE(drop->m_Activated.IsEmpty() && drop->m_Deactivated.IsEmpty() && drop->m_Used.IsEmpty());

    Ref<BattleSpinDrop> later = AddSpinDrop(false, false);
    Frames(2);
    EXPECT_EQ(-1, later->ForcedResult) << "only the first spin drop";
}

TEST_F(TutorialHintAnchorTest, ASpentDropHidesItsHandAtOnceAndItsLaterChangesStillShowAndHideIt)
{
    StartAnchor();
    Ref<BattleSpinDrop> drop = AddSpinDrop(false, true);
    Frames(1);
    Ref<TutorialGestureHint> hint = ShownHint();
    ASSERT_NE(nullptr, hint.Get());
    EXPECT_FALSE(hint->gameObject()->activeSelf());
    drop->SetActiveState(true);
    EXPECT_TRUE(hint->gameObject()->activeSelf());
    drop->SetActiveState(false);
    EXPECT_FALSE(hint->gameObject()->activeSelf());
}

TEST_F(TutorialHintAnchorTest, WithItsKeyOrInTheFirstFrameTheHintGoesWithoutRunning)
{
    ASSERT_EQ(1, NuvroEngine::Time::frameCount());
    m_Anchor = Made("first frame anchor")->AddComponent<TutorialHintAnchor>();
    m_Anchor->Start();
    Frames(1);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(m_Anchor.Get())) << "the application's first frame";

    Game::Figures::PlayerData::Instance()->AddUnlock(TutorialHintAnchor::kUnlockKey);
    m_Anchor = Made("seen anchor")->AddComponent<TutorialHintAnchor>();
    Frames(2);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(m_Anchor.Get())) << "the key held";
    Ref<BattleSpinDrop> drop = AddSpinDrop(false, false);
    Frames(2);
    EXPECT_EQ(-1, drop->ForcedResult);
}
} // namespace
