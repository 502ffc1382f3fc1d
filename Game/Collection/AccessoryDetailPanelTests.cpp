// The accessory detail page: equip and unequip with the limit's warning pop-up, the arrow
// and label following the equipped state, the arrows wrapping (and idle on an empty list),
// the model's offset by screen shape, and the model and rig given back on disable.

#include "Game/Collection/AccessoryDetailPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Collection/AccessoryTestSupport.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"

namespace
{
using namespace Game::Collection;
using Game::Core::AccessoryItem;
using ScriptRuntime::Ref;

// Wires a page by hand to plain objects and activates it once per test. The tests drive it through
// Show and simulated clicks, then read back the texts, the arrow's scale, the rig's vectors and
// the equipped ids in the player data.
class AccessoryDetailPanelTest : public AccessoryScreenTest
{
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override
    {
        AddText(AccessoryDetailPanel::kEquipKey, "Equip");
        AddText(AccessoryDetailPanel::kUnequipKey, "Unequip");
        AddText(AccessoryDetailPanel::kTooManyKey, "Too many");
        m_MoreImages.push_back("Game.FrontEnd.dll");
        AccessoryScreenTest::SetUp();
        // The lambdas read the members at each call, so a test changes the screen's shape by
        // writing m_Width and m_Height before its next Show.
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_width()", [this] { return m_Width; }).Static();
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_height()", [this] { return m_Height; }).Static();

        Ref<NuvroEngine::GameObject> model = MakeObject("Amulet");
        model->SetActive(false);
        AddPoolTemplate(model);
        // The template stays inactive and SpawnedPopups counts active objects only, so a count of
        // one means a pop-up that the page brought up.
        Ref<NuvroEngine::GameObject> popup = MakeObject("AccessoryWarning");
        popup->SetActive(false);
        Ref<Game::FrontEnd::PopupWidget> widget = popup->AddComponent<Game::FrontEnd::PopupWidget>();
        widget->messageText = Text("message");
        widget->messageText->transform()->set_parent(popup->transform());
        AddPoolTemplate(popup);

        m_Panel = &AddInactiveWidget<AccessoryDetailPanel>("detail");
        m_Panel->m_NameText = Text("name");
        m_Panel->m_DescriptionText = Text("description");
        m_Panel->m_PreviousButton = MakeObject("previous")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Panel->m_NextButton = MakeObject("next")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Panel->m_EquipButton = MakeObject("equip")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Panel->m_EquipArrow = Sprite("arrow");
        m_Panel->m_EquipLabel = Text("label");
        m_Panel->m_ModelRoot = MakeObject("model root")->transform();
        m_Panel->m_ViewRig = MakeObject("rig")->AddComponent<AccessoryViewRig>();
        // These values must be in place before Activate, because the page gives back the vectors
        // the rig held when it was enabled.
        m_Panel->m_ViewRig->m_VectorA = NuvroEngine::Vector3{1.0f, 1.0f, 1.0f};
        m_Panel->m_ViewRig->m_VectorB = NuvroEngine::Vector3{2.0f, 2.0f, 2.0f};
        for (int32_t id = 1; id <= kAccessories; ++id)
        {
            Ref<AccessoryItem> accessory = Accessory(id);
            accessory->ModelPath = System::String::New("Accessories/Amulet");
            accessory->ModelOffset = NuvroEngine::Vector3{0.0f, 0.0f, 5.0f};
            accessory->ModelOffsetSquare = NuvroEngine::Vector3{0.0f, 0.0f, 3.0f};
            // The id goes into A's x and B's y, so a test can tell whose vectors the rig holds:
            // after Show(4), A's x is 4.
            accessory->RigVectorA = NuvroEngine::Vector3{static_cast<float>(id), 0.0f, 0.0f};
            accessory->RigVectorB = NuvroEngine::Vector3{0.0f, static_cast<float>(id), 0.0f};
        }
        m_List = ScriptRuntime::New<AccessoryDetailPanel::AccessoryList>();
        // Accessory 5 exists but is not listed, which gives the arrow test a page opened from
        // outside its own list.
        for (int32_t id : {2, 4, 6})
            m_List->Add(Accessory(id));
        Activate();
    }
    void TearDown() override
    {
        // The list is a script object, so its reference is dropped before the base fixture tears
        // down.
        m_List = nullptr;
        AccessoryScreenTest::TearDown();
    }
    void Show(int32_t id) { m_Panel->Show(Accessory(id), m_List, m_Data); }
    // Runs one frame after the click, so that work the page leaves to the next frame is done
    // before a test checks the result.
    void PressEquip()
    {
        m_Panel->m_EquipButton->Item().SimulateClick();
        m_Loop.Frame(kFrame);
    }
    // Current is dereferenced unchecked, so a test has to call Show first.
    int32_t CurrentId() const { return m_Panel->Current()->Id; }
    NuvroEngine::Vector3 ArrowScale() const
    {
        const Sprite2D::Vector3 scale = m_Panel->m_EquipArrow->Sprite().Scale();
        return NuvroEngine::Vector3{scale.x, scale.y, scale.z};
    }
    // Leaves out inactive objects, which covers both the pool's template and a pop-up that has
    // been closed. A null search result counts as none found.
    std::vector<Ref<NuvroEngine::GameObject>> SpawnedPopups()
    {
        std::vector<Ref<NuvroEngine::GameObject>> found;
        const Ref<ScriptRuntime::Array<Ref<Game::FrontEnd::PopupWidget>>> popups = NuvroEngine::Object::FindObjectsOfType<Game::FrontEnd::PopupWidget>();
        for (int32_t i = 0; popups != nullptr && i < popups->Length(); ++i)
            if ((*popups)[i]->gameObject()->activeSelf())
                found.push_back((*popups)[i]->gameObject());
        return found;
    }

    // The default shape has a ratio of about 1.78, so a test that leaves it alone gets the
    // wide-screen model offset.
    int32_t m_Width = 1334;
    int32_t m_Height = 750;
    AccessoryDetailPanel* m_Panel = nullptr;
    Ref<AccessoryDetailPanel::AccessoryList> m_List;
};

TEST_F(AccessoryDetailPanelTest, ASeventhEquipWarnsAndWaitsAndOneOfTheSixUnequipsWithoutWarning)
{
    OwnAndEquip({1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6});
    Show(7);
    // Show plays a sound of its own; clearing the log here makes the later check speak for the
    // button press alone.
    m_Sounds.m_Requests.clear();
    PressEquip();
    const std::vector<Ref<NuvroEngine::GameObject>> shown = SpawnedPopups();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("Too many", TextOf(shown[0]->GetComponent<Game::FrontEnd::PopupWidget>()->messageText));
    EXPECT_FLOAT_EQ(-200.0f, shown[0]->transform()->localPosition().z);
    EXPECT_EQ(12, shown[0]->layer());
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6}), Equipped());
    EXPECT_TRUE(m_Sounds.m_Requests.empty());
    m_Loop.Frame(kFrame);
    EXPECT_EQ(1u, SpawnedPopups().size()) << "it waits while the pop-up is shown";
    // Closing the pop-up ends the wait. The two frames give the page time to go on, and the
    // equipped ids must still be the first six: the refused equip is dropped, not carried out
    // late.
    shown[0]->SetActive(false);
    m_Loop.Frame(kFrame);
    m_Loop.Frame(kFrame);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6}), Equipped());

    // Six are still equipped here, so this shows that the limit holds back equipping only.
    // Unequipping 4 leaves 1, 2, 3, 5, 6, and equipping it again appends it at the end instead of
    // putting it back in its old place.
    Show(4);
    m_Sounds.m_Requests.clear();
    PressEquip();
    EXPECT_TRUE(SpawnedPopups().empty());
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 5, 6}), Equipped());
    EXPECT_EQ(std::vector<std::string>{AccessoryDetailPanel::kUnequipSound}, SoundNames());
    PressEquip();
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 5, 6, 4}), Equipped());
}

// The arrow is flipped through the sign of its y scale while x stays at 0.9, so equipped reads as
// (0.9, -0.9) and free as (0.9, 0.9).
TEST_F(AccessoryDetailPanelTest, TheArrowAndLabelFollowTheEquippedState)
{
    OwnAndEquip({2, 4}, {2});
    Show(2);
    EXPECT_FLOAT_EQ(-0.9f, ArrowScale().y);
    EXPECT_FLOAT_EQ(0.9f, ArrowScale().x);
    EXPECT_EQ("Unequip", TextOf(m_Panel->m_EquipLabel));
    EXPECT_EQ("Accessory 2", TextOf(m_Panel->m_NameText));
    EXPECT_EQ("Does 2", TextOf(m_Panel->m_DescriptionText));
    Show(4);
    EXPECT_FLOAT_EQ(0.9f, ArrowScale().y);
    EXPECT_EQ("Equip", TextOf(m_Panel->m_EquipLabel));
    // Changes the data directly, with no button press, so only the page's own listening to the
    // player data can turn the arrow.
    m_Data->EquipItem(4);
    EXPECT_FLOAT_EQ(-0.9f, ArrowScale().y) << "the player data's change redraws the button";
    EXPECT_EQ(std::vector<std::string>{AccessoryDetailPanel::kShowSound}, std::vector<std::string>{SoundNames().front()});
}

TEST_F(AccessoryDetailPanelTest, TheArrowsWrapAtBothEndsAndFromAnAccessoryMissingFromTheList)
{
    struct Case
    {
        int32_t from;
        bool previous;
        int32_t to;
    };
    // Over the list 2, 4, 6 the first two rows wrap at the ends and the next two step normally.
    // From the unlisted 5, previous goes to the last entry, 6, and next to the first, 2.
    const Case cases[] = {
        {2, true, 6}, {6, false, 2}, {4, true, 2}, {4, false, 6}, {5, true, 6}, {5, false, 2},
    };
    for (const Case& c : cases)
    {
        Show(c.from);
        (c.previous ? m_Panel->m_PreviousButton : m_Panel->m_NextButton)->Item().SimulateClick();
        EXPECT_EQ(c.to, CurrentId()) << c.from << (c.previous ? " previous" : " next");
    }
    // Empties the same list object that Show passes on, so the page is opened on 5 with nothing to
    // step to.
    m_List->Clear();
    Show(5);
    m_Panel->m_NextButton->Item().SimulateClick();
    EXPECT_EQ(5, CurrentId()) << "an empty list leaves the page as it is";
}

TEST_F(AccessoryDetailPanelTest, TheModelTakesTheSquareOffsetOnlyBelowTheRatio)
{
    struct Case
    {
        int32_t width, height;
        float z;
    };
    // Each shape comes in both orientations: 1024 x 768 and 768 x 1024 both count as 1.33 and take
    // the square offset, 1334 x 750 and its turned twin as 1.78 and take the other. The ratio is
    // therefore long side to short side, whichever way the screen is held.
    const Case cases[] = {{1024, 768, 3.0f}, {768, 1024, 3.0f}, {1334, 750, 5.0f}, {750, 1334, 5.0f}};
    for (const Case& c : cases)
    {
        m_Width = c.width;
        m_Height = c.height;
        Show(2);
        ASSERT_NE(nullptr, m_Panel->m_Model);
        const Ref<NuvroEngine::Transform> model = m_Panel->m_Model->transform();
        EXPECT_FLOAT_EQ(c.z, model->localPosition().z) << c.width << " x " << c.height;
        // Both offsets have a y of zero, so the -0.86 is added by the page itself.
        EXPECT_FLOAT_EQ(-0.86f, model->localPosition().y);
        EXPECT_NEAR(180.0f, model->localEulerAngles().y, 0.01f);
        EXPECT_EQ(m_Panel->m_ModelRoot.Get(), model->parent().Get());
    }
}

// Shows two accessories before disabling, so that restoring the previous accessory's vectors (an x
// of 2) can be told from restoring those of enable time (an x of 1).
TEST_F(AccessoryDetailPanelTest, DisablingReturnsTheModelAndRestoresTheRigOfEnableTime)
{
    OwnAndEquip({2, 4}, {});
    Show(2);
    Show(4);
    EXPECT_FLOAT_EQ(4.0f, m_Panel->m_ViewRig->m_VectorA.x);
    // Keeps a reference of its own, because the page lets go of m_Model when it is disabled and
    // the test still has to look at the object.
    const Ref<NuvroEngine::GameObject> model = m_Panel->m_Model;
    ASSERT_NE(nullptr, model);
    m_Panel->gameObject()->SetActive(false);
    m_Loop.Frame(kFrame);
    EXPECT_EQ(nullptr, m_Panel->m_Model);
    EXPECT_FALSE(model->activeSelf()) << "back in the pool";
    EXPECT_FLOAT_EQ(1.0f, m_Panel->m_ViewRig->m_VectorA.x);
    EXPECT_FLOAT_EQ(2.0f, m_Panel->m_ViewRig->m_VectorB.y);
    EXPECT_TRUE(m_Panel->m_ViewRig->enabled());
    // The button sits on a separate object that is still active, so the click does fire; the page
    // stays quiet only if it stopped listening when disabled.
    m_Panel->m_EquipButton->Item().SimulateClick();
    m_Loop.Frame(kFrame);
    EXPECT_TRUE(Equipped().empty()) << "a disabled page hears no button";
}
} // namespace
