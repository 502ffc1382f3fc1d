// The versus item lesson on a versus screen built in code: when it may start, and its
// walk through the item picker, in which only the expected control takes the tap that
// moves it on, the figure picker stays grey and shut until the first item is taken, and
// the item picker takes no touch from the first item's mark to the confirm.

#include "Game/Story/Tutorial/PvpItemLesson.h"

#include <gtest/gtest.h>

#include "Game/Story/Tutorial/VersusLessonTestSupport.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using namespace TutorialOverlayTestFixture;
using Game::Story::PvpItemLesson;

class PvpItemLessonTest : public VersusLessonTest
{
protected:
    void SetUp() override
    {
        VersusLessonTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Lesson = NuvroEngine::ScriptableObject::CreateInstance<PvpItemLesson>();
    }
    void TearDown() override
    {
        if (m_Lesson != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Lesson.Get(), true);
        m_Lesson = nullptr;
        VersusLessonTest::TearDown();
    }
    void GiveNewItem()
    {
        Player()->LoadoutItemIds->Add(7);
        Player()->EquippedItemIds->Add(7);
    }
    // Whether every card of the figure picker is grey and takes no touch.
    bool CardsShut()
    {
        for (int32_t i = 0; i < m_Picker->Cards->Count(); ++i)
            if (Enabled((*m_Picker->Cards)[i]->Input) || Tint((*m_Picker->Cards)[i]->Sprite).r != 0.5f)
                return false;
        return true;
    }

    Ref<PvpItemLesson> m_Lesson;
};

TEST_F(PvpItemLessonTest, StartsOnlyOnAnOpenVersusScreenWithANewItemOnceNoSceneLoads)
{
    const struct
    {
        const char* what;
        bool screen, loading, newItem, starts;
    } cases[] = {
        {"all there", true, false, true, true},
        {"no new item", true, false, false, false},
        {"a scene still loading", true, true, true, false},
        {"no versus screen", false, false, true, false},
    };
    for (const auto& c : cases)
    {
        Player()->EquippedItemIds->Clear();
        if (c.newItem)
            GiveNewItem();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(c.loading, !c.loading, !c.loading);
        if (!c.screen)
            PvpBattleScreen::ResetStatics();
        EXPECT_EQ(c.starts, m_Lesson->CanStart()) << c.what;
        m_Screen->Awake();
    }
}

TEST_F(PvpItemLessonTest, OnlyTheSlotTheFirstItemAndTheActionButtonMoveTheLessonOn)
{
    GiveNewItem();
    Ref<Game::Online::ItemPickerWidget> items = m_Screen->ItemPicker;
    Ref<Game::Online::ItemPickerEntry> first = (*items->Items)[0];
    Ref<NuvroEngine::Coroutine> run = m_Screen->StartCoroutine(m_Lesson->RunPart(0));
    Frames(2);
    EXPECT_TRUE(CardsShut());
    EXPECT_FALSE(Enabled(m_Screen->InputBehaviour));
    EXPECT_EQ(0.5f, Tint(m_Screen->TintedSprite).g);
    Click(items->SlotButton);
    Frames(2);
    EXPECT_EQ(nullptr, ShownPointer()) << "the slot counts only after the screen's change";

    m_Screen->Changed.Invoke();
    Frames(2);
    Ref<TutorialPointer> pointer = ShownPointer();
    ASSERT_NE(nullptr, pointer);
    // The slot's sprite at (2, 3) reaches 20 by 10 units up and right.
    EXPECT_EQ(OnOverlay(Vector3{22, 13, 0}), pointer->transform()->position());
    Click(first->Button);
    Click(m_Screen->TeamPanel->ActionButton);
    Frames(2);
    EXPECT_TRUE(items->get_Responsive()) << "neither the item nor the button counts before the slot";
    Click(items->SlotButton);
    Frames(2);
    Click(first->Button);
    Frames(2);
    EXPECT_TRUE(items->get_Responsive()) << "the item counts only once the list is open";

    items->ListOpened.Invoke();
    Frames(2);
    EXPECT_EQ(OnOverlay(Vector3{24, 11, 0}), pointer->transform()->position());
    EXPECT_FALSE(items->get_Responsive());
    EXPECT_TRUE(CardsShut());
    Click((*items->Items)[1]->Button);
    Click(m_Screen->TeamPanel->ActionButton);
    Frames(2);
    EXPECT_TRUE(CardsShut()) << "only the first item counts";

    Click(first->Button);
    Frames(2);
    EXPECT_FALSE(CardsShut());
    EXPECT_TRUE(Enabled((*m_Picker->Cards)[0]->Input));
    EXPECT_EQ(1.0f, Tint((*m_Picker->Cards)[2]->Sprite).r);
    EXPECT_TRUE(Enabled(m_Screen->InputBehaviour));
    EXPECT_EQ(1.0f, Tint(m_Screen->TintedSprite).g);
    EXPECT_FALSE(items->get_Responsive()) << "the picker waits for the confirm";
    Click(m_Screen->TeamPanel->ActionButton);
    Frames(2);
    EXPECT_TRUE(items->get_Responsive());
    EXPECT_TRUE(m_Screen->TeamPanel->ActionButton->Item().OnClick.Empty()) << "the lesson lets go of the button";
}
} // namespace
