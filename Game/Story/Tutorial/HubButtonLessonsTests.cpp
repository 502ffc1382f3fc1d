// The two hub-button lessons on the code-built map, run by the tutorial manager: both start
// only on a ready map; the pointer lesson freezes the map, keeps the hub button shut while
// the pointer appears and waits for its press however long the player takes, then gives the
// map back and saves its part; the guide lesson's two branches as a table (the texts, when
// the button takes a press, whether the pointer goes back to the pool); and a stop with the
// map frozen gives the app its active state back.

#include "Game/Story/Tutorial/HubButtonLessons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/SaveSystem.h"
#include "Game/Story/Tutorial/TutorialHubManagerTestFixture.h"

namespace
{
using namespace TutorialOverlayTestFixture;
using Game::Story::HubButtonGuideLesson;
using Game::Story::HubButtonMapLesson;
using Game::Story::HubButtonPointerLesson;
using Game::Story::TutorialManager;

class HubButtonLessonTest : public TutorialHubManagerTest
{
protected:
    void SetUp() override
    {
        TutorialHubManagerTest::SetUp();
        Frames(1);
    }
    // The lesson as the manager's only step on the map, started there.
    template<typename T>
    Ref<T> Start(Vector3 offset, const char* id = "HubButton")
    {
        Ref<T> lesson = NuvroEngine::ScriptableObject::CreateInstance<T>();
        lesson->Id = System::String::New(id);
        lesson->set_name(System::String::New(id));
        lesson->PointerOffset = offset;
        StartAsOnlyStep(lesson);
        return lesson;
    }
    Ref<Sprite2DToolkit::UIItemComponent> HubButton() { return m_Hud->secondaryButton->GetComponent<Sprite2DToolkit::UIItemComponent>(); }
    static int PartSaved(const char* key) { return Game::Figures::SaveSystem::GetInt(std::string(key) + Game::Story::kTutorialCompletionSuffix); }
    bool Running() const { return m_Manager->get_CurrentStep() != nullptr; }

};

TEST_F(HubButtonLessonTest, BothLessonsStartOnlyOnAReadyMap)
{
    Ref<HubButtonPointerLesson> pointer = NuvroEngine::ScriptableObject::CreateInstance<HubButtonPointerLesson>();
    Ref<HubButtonGuideLesson> guide = NuvroEngine::ScriptableObject::CreateInstance<HubButtonGuideLesson>();
    m_Steps = {pointer, guide};
    const struct
    {
        const char* what;
        bool popup, shown, mapInput, starts;
    } cases[] = {
        {"ready", false, false, true, true},
        {"pop-up up", true, false, true, false},
        {"HUD shown", false, true, true, false},
        {"map without taps", false, false, false, false},
    };
    for (const auto& c : cases)
    {
        m_Hud->popup->SetActive(c.popup);
        m_Hud->IsShown = c.shown;
        m_PathFinder->inputEnabled = c.mapInput;
        EXPECT_EQ(c.starts, pointer->CanStart()) << c.what;
        EXPECT_EQ(c.starts, guide->CanStart()) << c.what;
    }
}

TEST_F(HubButtonLessonTest, ThePointerLessonWaitsForThePressOfTheHubButtonOnAFrozenMap)
{
    Start<HubButtonPointerLesson>(Vector3{0, 0, 0});
    EXPECT_FALSE(HubButton()->enabled()) << "while the pointer appears";
    EXPECT_EQ(AllSwitches(false), Switches());
    Frames(2);
    // With no offset the pointer sits on the hub button at (4, 6), converted.
    EXPECT_EQ("2 flip - @ (70, 55, 0)", LastShow());
    EXPECT_EQ("text A1", LastText());
    EXPECT_EQ(kMapPointerLayer, LastPointer()->gameObject()->layer());
    ASSERT_TRUE(HubButton()->enabled());

    // A player who never presses keeps the map frozen with the pointer up.
    Frames(200);
    EXPECT_EQ(AllSwitches(false), Switches());
    EXPECT_TRUE(IsShowing(LastPointer()));
    EXPECT_EQ(0, PartSaved(HubButtonPointerLesson::kPartKey));

    Click(HubButton());
    Frames(2);
    EXPECT_EQ(AllSwitches(true), Switches());
    EXPECT_TRUE(LastPointer()->gameObject()->activeSelf()) << "hidden, not released to the pool";
    EXPECT_EQ(1, PartSaved(HubButtonPointerLesson::kPartKey));
    EXPECT_FALSE(Running());
}

TEST_F(HubButtonLessonTest, TheGuideLessonPointsAStrongPlayerAtTheHubButtonAndTapsAnyOtherThroughTwoMoreTexts)
{
    const struct
    {
        const char* what;
        int32_t level;
        std::vector<std::string> texts;
        int taps;           // after the first text
        bool click;         // the branch ends with the hub button's press
        bool released;      // the pointer went back to the pool
    } cases[] = {
        {"value 5", 5, {"text B1", "text B2"}, 0, true, false},
        {"value 4", 4, {"text B1", "text B3", "text B4"}, 2, false, true},
    };
    for (const auto& c : cases)
    {
        Player()->Figures->Clear();
        GiveFigure(c.level);
        TestPointerText::Log().clear();
        Game::Figures::SaveSystem::DeleteKey(std::string(HubButtonGuideLesson::kPartKey) + Game::Story::kTutorialCompletionSuffix);
        Start<HubButtonGuideLesson>(Vector3{1, -2, 0}, c.what);
        Frames(3);
        EXPECT_EQ("2 flip - @ (75, 45, 0)", LastShow()) << c.what;
        EXPECT_FALSE(HubButton()->enabled()) << c.what << ": not while the first text shows";
        EXPECT_EQ(AllSwitches(false), Switches()) << c.what;

        Tap();
        Frames(3);
        for (int tap = 0; tap < c.taps; ++tap)
        {
            EXPECT_FALSE(HubButton()->enabled()) << c.what << ", tap " << tap;
            Tap();
            Frames(3);
        }
        EXPECT_TRUE(HubButton()->enabled()) << c.what;
        const Ref<Game::Story::TutorialPointer> pointer = LastPointer();
        if (c.click)
        {
            EXPECT_TRUE(Running()) << c.what << ": waiting for the press";
            Click(HubButton());
        }
        Frames(30);
        EXPECT_EQ(c.texts, PointerTexts()) << c.what;
        EXPECT_EQ(AllSwitches(true), Switches()) << c.what;
        EXPECT_EQ(1, PartSaved(HubButtonGuideLesson::kPartKey)) << c.what;
        EXPECT_FALSE(Running()) << c.what;
        EXPECT_EQ(c.released, !pointer->gameObject()->activeSelf()) << c.what;
    }
}

TEST_F(HubButtonLessonTest, AStopWithTheMapFrozenGivesTheAppItsActiveStateBack)
{
    for (bool guide : {false, true})
    {
        if (guide)
            Start<HubButtonGuideLesson>(Vector3{0, 0, 0});
        else
            Start<HubButtonPointerLesson>(Vector3{0, 0, 0});
        Frames(3);
        ASSERT_FALSE(Game::Core::PersistentAppManager::Instance()->ActiveState()) << guide;
        m_Manager->Stop();
        Frames(1);
        EXPECT_TRUE(Game::Core::PersistentAppManager::Instance()->ActiveState()) << guide;
        EXPECT_TRUE(MapLocked()) << guide << ": the scene's own switches go with the scene";
        EXPECT_EQ(0, PartSaved(guide ? HubButtonGuideLesson::kPartKey : HubButtonPointerLesson::kPartKey)) << guide;
        Game::Story::TutorialMapProcedures::UnlockMap(m_Context);
    }
}
} // namespace
