// The loadout ability lesson on a code-built map and loadout hub: started in the hub it
// begins with the home's lock; the figure of value 10 or more is filled into the detail
// panel, the card pointer keeps in view, the third ability entry is the target, the start
// of a drag ends the lesson and the pointer goes back to the pool at scale 0.75; started on
// the map it leaves the map by the hub-bound unlock and waits for a ready hub.

#include "Game/Story/Tutorial/LoadoutAbilityLesson.h"

#include <gtest/gtest.h>

#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Story/Tutorial/TutorialHubTestFixture.h"

namespace
{
using namespace TutorialOverlayTestFixture;

class LoadoutAbilityLessonTest : public TutorialHubTest
{
protected:
    void SetUp() override
    {
        TutorialHubTest::SetUp();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
    }
    void TearDown() override
    {
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        TutorialHubTest::TearDown();
    }
    static bool Grey(const Ref<NuvroEngine::Component>& control) { return ChildColor(control).r == 0.5f; }
};

TEST_F(LoadoutAbilityLessonTest, StartsWithAFigureOfValueTenAndTheMapReadyOrAHub)
{
    struct Case
    {
        int32_t level;
        bool mapReady;
        bool hub;
        bool starts;
    };
    Ref<LoadoutAbilityLesson> lesson = NuvroEngine::ScriptableObject::CreateInstance<LoadoutAbilityLesson>();
    m_Steps = {lesson};
    for (const Case& c : {Case{10, true, false, true}, Case{9, true, false, false}, Case{12, false, false, false}, Case{10, false, true, true}})
    {
        Player()->Figures->Clear();
        GiveFigure(c.level);
        m_Hud->popup->SetActive(!c.mapReady);
        if (c.hub && m_Hub == nullptr)
            BuildHub();
        EXPECT_EQ(c.starts, lesson->CanStart()) << c.level << (c.mapReady ? " ready" : " busy") << (c.hub ? " hub" : "");
    }
}

TEST_F(LoadoutAbilityLessonTest, InTheHubItLeadsToTheThirdAbilityEntryAndEndsAtTheStartOfADrag)
{
    GiveFigure(9);
    FigureRef strong = GiveFigure(10);
    BuildHub();
    RunStep<LoadoutAbilityLesson>([](LoadoutAbilityLesson& lesson) { lesson.FigureOffset = Vector3{0, 2, 0}; });
    Frames(2);
    EXPECT_FALSE(MapLocked());
    EXPECT_FALSE(m_Hub->ControlC->enabled());
    EXPECT_TRUE(Grey(m_Hub->ControlC));
    EXPECT_FALSE(m_Hub->GateHolder->enabled() || m_Hub->ControlA->enabled() || m_Hub->ControlB->enabled());
    EXPECT_FALSE(m_Hub->HomeExtra->gameObject()->activeSelf());
    EXPECT_TRUE(PointerTexts().empty()) << "half a second first";
    StepFor(0.6);
    // The figure anchor at (2, 3) plus (0, 2), converted.
    EXPECT_EQ("text HA2", LastText());
    EXPECT_EQ("2 - - @ (60, 50, 0)", LastShow());

    Click(m_Hub->FigureAnchor);
    Frames(2);
    EXPECT_TRUE(m_Hub->GateHolder->enabled() && m_Hub->ControlA->enabled() && m_Hub->ControlB->enabled());
    EXPECT_EQ(strong.Get(), m_Hub->DetailPanel->Figure.Get());
    EXPECT_FALSE(m_Hub->DetailPanel->ButtonA->Interactable || m_Hub->DetailPanel->ButtonB->Interactable);
    EXPECT_TRUE(m_Hub->DetailPanel->FirstCard->Interactable);
    EXPECT_EQ("text HA3", LastText());
    // The first card at (1, 1), converted, kept in view.
    EXPECT_EQ("0 - keep @ (55, 30, 0)", LastShow());

    Click(m_Hub->DetailPanel->FirstCard->Item);
    Frames(2);
    Ref<Game::Abilities::AbilityDragController> drag = m_Hub->DetailPanel->AbilityDrag->GetComponent<Game::Abilities::AbilityDragController>();
    EXPECT_FALSE(drag->ThirdButtonItem->enabled() || drag->SecondButton->Interactable);
    EXPECT_EQ(0.5f, drag->ThirdButtonSprite->Sprite().GetColor().r) << "the close button greyed";
    EXPECT_EQ("text HA4", LastText());
    // The third entry at (2, 4), through the hub's UI camera.
    EXPECT_EQ("2 - - @ (60, 45, 0)", LastShow());
    Ref<TutorialPointer> pointer = LastPointer();
    EXPECT_EQ((Vector3{0.75f, 0.75f, 0.75f}), pointer->transform()->localScale());

    EXPECT_EQ(1u, drag->DragStartedHandlerCount());
    drag->m_DragStarted.Invoke(nullptr);
    Frames(4);
    EXPECT_EQ(0u, drag->DragStartedHandlerCount());
    EXPECT_TRUE(drag->ThirdButtonItem->enabled() && drag->SecondButton->Interactable);
    EXPECT_EQ(1.0f, drag->ThirdButtonSprite->Sprite().GetColor().r);
    EXPECT_TRUE(m_Hub->ControlC->enabled());
    EXPECT_FALSE(Grey(m_Hub->ControlC));
    EXPECT_TRUE(m_Hub->DetailPanel->ButtonA->Interactable && m_Hub->DetailPanel->ButtonB->Interactable);
    EXPECT_FALSE(m_Hub->HomeExtra->gameObject()->activeSelf()) << "the home extra stays hidden";
    const std::vector<GameObjectRef> free = Game::Core::ObjectPool::Instance()->FreeObjects("TutorialPointer");
    ASSERT_EQ(1u, free.size()) << "the pointer goes back to the pool";
    EXPECT_EQ((Vector3{0.75f, 0.75f, 0.75f}), free[0]->transform()->localScale());
}

TEST_F(LoadoutAbilityLessonTest, OnTheMapItLeavesByTheHubBoundUnlockAndWaitsForAReadyHub)
{
    GiveFigure(10);
    RunStep<LoadoutAbilityLesson>([](LoadoutAbilityLesson& lesson) { lesson.HubButtonOffset = Vector3{0, 1, 0}; });
    Frames(2);
    EXPECT_EQ(AllSwitches(false), Switches());
    EXPECT_EQ("text HA1", LastText());
    // The hub button at (4, 6) plus (0, 1).
    EXPECT_EQ("2 flip - @ (70, 60, 0)", LastShow());
    Click(m_Hud->secondaryButton->GetComponent<Sprite2DToolkit::UIItemComponent>());
    EXPECT_EQ(HubBoundSwitches(), Switches());
    Game::FrontEnd::RecordingSceneLoader::SetFlags(true, false, false);
    BuildHub();
    StepFor(1.0);
    EXPECT_TRUE(m_Hub->ControlC->enabled()) << "not before the scene is ready";
    Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
    StepFor(0.6);
    EXPECT_FALSE(m_Hub->ControlC->enabled());
    EXPECT_EQ("text HA2", LastText());
}
} // namespace
