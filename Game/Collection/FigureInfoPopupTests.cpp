// The compact figure pop-up: stat totals in their order, slots, type icon and item, the
// ability pop-up and the type panel opened and closed by taps (one at a time, the blocker
// closing the open one), the frame kept inside the screen's edges, and its handlers let go.

#include "Game/Collection/FigureInfoPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Collection/InfoPopup/TestAbilityInfoPopup.h"
#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Items/TestItemIcon.h"
#include "Platform/Sprite2D/ToolkitCamera.h"

namespace
{
using namespace Game::Collection;
using Game::Abilities::AbilityDefinition;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Wires a pop-up by hand from parts the fixture owns, so that tests can click its buttons and read
// its labels directly. The pop-up has three slots while the test figure has two abilities, which
// leaves one slot empty.
class FigureInfoPopupTest : public CollectionWidgetTest
{
protected:
    void SetUp() override
    {
        AddText(FigureInfoPopup::kNoItemKey, "No item");
        AddText("Item_Charm", "A charm");
        CollectionWidgetTest::SetUp();
        // Refresh takes its item icon from the object pool, so a template carrying an icon
        // component has to be there before a figure with an item is shown.
        Ref<NuvroEngine::GameObject> prefab = MakeObject("ItemIcon");
        prefab->AddComponent<Game::Items::TestItemIcon>();
        AddPoolTemplate(prefab);
        m_Camera.RefreshScreenSize(200, 100);

        // Stays inactive until Activate below, because OnEnable subscribes only to buttons that
        // are already assigned.
        m_Popup = &AddInactiveWidget<FigureInfoPopup>("info pop-up");
        FigureInfoPopup& popup = *m_Popup;
        popup.m_Camera = &m_Camera;
        popup.m_Body = MakeObject("body")->transform();
        popup.m_FrameTransform = MakeObject("frame")->transform();
        // The frame hangs under the body, so shifting the body moves the frame, as KeepOnScreen
        // expects.
        popup.m_FrameTransform->SetParent(popup.m_Body);
        // A width of 4 puts the frame's edges 2 units to either side of its transform.
        m_Frame.SetDimensions(Sprite2D::Vector2{4, 2});
        popup.m_Frame = &m_Frame;
        for (int i = 0; i < 4; ++i)
            popup.m_StatLabels[i] = &m_StatLabels[i];
        popup.m_Slots = ScriptRuntime::NewArray<Ref<AbilitySlotItem>>(kSlots);
        for (int32_t i = 0; i < kSlots; ++i)
        {
            // The slots keep raw pointers to these parts. Each part has its own allocation, so the
            // pointers stay valid while the vectors grow.
            m_Buttons.push_back(std::make_unique<Sprite2D::UIItem>(m_UI));
            // Two sprites per slot, frame first: slot i has its frame at index 2i and its icon at
            // 2i + 1.
            m_SlotSprites.push_back(std::make_unique<Sprite2D::Sprite>(&m_Sprites, 0));
            m_SlotSprites.push_back(std::make_unique<Sprite2D::Sprite>(&m_Sprites, 0));
            AbilitySlotItem& slot = AddWidget<AbilitySlotItem>("slot");
            slot.m_Button = m_Buttons.back().get();
            slot.m_Frame = m_SlotSprites[m_SlotSprites.size() - 2].get();
            slot.m_Icon = m_SlotSprites.back().get();
            slot.m_IconObject = MakeObject("icon");
            slot.m_EmptyMarker = MakeObject("empty");
            // Slots stand at x = 0, 3 and 6, so a test can tell which one the ability pop-up moved
            // to. Their y of -1 differs from the pop-up's 4, which shows that y is not copied.
            slot.transform()->set_position(Vector3{3.0f * static_cast<float>(i), -1, 0});
            (*popup.m_Slots.Get())[i] = Ref<AbilitySlotItem>(&slot);
        }
        Ref<NuvroEngine::GameObject> abilityPopup = MakeObject("ability pop-up");
        popup.m_AbilityPopup = abilityPopup->AddComponent<Game::Abilities::TestAbilityInfoPopup>();
        abilityPopup->transform()->set_position(Vector3{0, 4, 2});
        abilityPopup->SetActive(false);
        Ref<NuvroEngine::GameObject> typePanel = MakeObject("type panel");
        popup.m_TypePanel = typePanel->AddComponent<Game::Map::TypeMatchupPanel>();
        typePanel->SetActive(false);
        popup.m_TypeIcon = &m_TypeIcon;
        popup.m_InfoButton = &m_InfoButton;
        popup.m_ItemIconParent = MakeObject("item parent")->transform();
        popup.m_ItemLabel = &m_ItemLabel;
        popup.m_TapBlocker = &m_Blocker;
        popup.m_TapBlockerObject = MakeObject("blocker");
        popup.m_TapBlockerObject->SetActive(false);
        // A separate object, so that tests can move the tracked transform without moving the
        // frame.
        popup.m_Tracked = MakeObject("tracked")->transform();
        // Last of the wiring: the click handlers are added to the parts assigned above.
        Activate();

        m_Strike = CatalogAbility(11, 3);
        m_Guard = CatalogAbility(12, 4);
        m_Definition = m_Figures.Definition(1);
        m_Definition->Abilities->Add(Game::Figures::TestFigures::Entry(11, 10));
        m_Definition->Abilities->Add(Game::Figures::TestFigures::Entry(12, 20));
        m_Definition->Element = 2;
        // Four different bonuses make a swapped label visible. Critical has 3 and dodge 4, while
        // the labels show dodge before critical.
        m_Definition->StatBonusHealth = 1;
        m_Definition->StatBonusStrength = 2;
        m_Definition->StatBonusCritical = 3;
        m_Definition->StatBonusDodge = 4;
    }
    // Each call gives another instance of the same definition, which SetFigure treats as a
    // different figure.
    Ref<FigureInstance> Figure()
    {
        Ref<FigureInstance> figure = m_Figures.Owned(m_Definition, 1);
        // The learned abilities are the test's, in place of the starting ones.
        figure->Abilities()->Clear();
        figure->Abilities()->Add(m_Strike);
        figure->Abilities()->Add(m_Guard);
        // One of the two abilities is unlocked, so the slots show both kinds of frame.
        figure->UnlockedAbilityCount = 1;
        return figure;
    }
    AbilitySlotItem& Slot(int32_t index) { return *(*m_Popup->m_Slots.Get())[index].Get(); }
    bool AbilityPopupOpen() { return m_Popup->m_AbilityPopup->gameObject()->activeSelf(); }
    bool TypePanelOpen() { return m_Popup->m_TypePanel->gameObject()->activeSelf(); }
    bool BlockerShown() { return m_Popup->m_TapBlockerObject->activeSelf(); }

    // One more than the figure's abilities; the last slot serves as the empty one.
    static constexpr int32_t kSlots = 3;
    // Declared ahead of the buttons that are built with it, since members are constructed in this
    // order and destroyed in reverse.
    Sprite2D::UIManager m_UI;
    Sprite2D::ToolkitCamera m_Camera{1u << 5, Sprite2D::Vector2{200, 100}, 5.0f};
    Sprite2D::SlicedSprite m_Frame;
    Sprite2D::TextMesh m_StatLabels[4];
    std::vector<std::unique_ptr<Sprite2D::UIItem>> m_Buttons;
    std::vector<std::unique_ptr<Sprite2D::Sprite>> m_SlotSprites;
    Sprite2D::Sprite m_TypeIcon{&m_Sprites, 0};
    Sprite2D::UIItem m_InfoButton{m_UI};
    Sprite2D::TextMesh m_ItemLabel;
    Sprite2D::UIItem m_Blocker{m_UI};
    FigureInfoPopup* m_Popup = nullptr;
    Ref<AbilityDefinition> m_Strike;
    Ref<AbilityDefinition> m_Guard;
    Ref<FigureDefinition> m_Definition;
};

TEST_F(FigureInfoPopupTest, AFigureShowsItsStatTotalsSlotsTypeAndItem)
{
    Ref<FigureInstance> figure = Figure();
    m_Popup->SetFigure(figure);
    // Base value plus bonus in label order: 20 + 1, 5 + 2, 0 + 4 and 0 + 3.
    const char* totals[] = {"21", "7", "4", "3"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(totals[i], m_StatLabels[i].Text()) << "health, strength, dodge, critical: " << i;
    EXPECT_EQ(m_Strike.Get(), Slot(0).Ability().Get());
    EXPECT_EQ(m_Guard.Get(), Slot(1).Ability().Get());
    EXPECT_EQ(nullptr, Slot(2).Ability().Get()) << "more slots than abilities leave the rest empty";
    EXPECT_EQ("frame_empty_on", m_SlotSprites[0]->CurrentDefinition()->name) << "the first is unlocked";
    // Index 2 is the frame of the second slot, whose ability is still locked.
    EXPECT_EQ("frame_empty", m_SlotSprites[2]->CurrentDefinition()->name);
    EXPECT_EQ("type_2", m_TypeIcon.CurrentDefinition()->name);
    EXPECT_EQ("No item", m_ItemLabel.Text());
    EXPECT_EQ(nullptr, m_Popup->m_ItemIcon);

    Ref<Game::Items::ItemDefinition> charm = Game::Core::TestResourceTable::Add<Game::Items::ItemDefinition>("Items/charm");
    charm->DescriptionKey = System::String::New("Item_Charm");
    // A new instance is needed: giving the item to the figure already shown and setting it again
    // would not redraw.
    Ref<FigureInstance> wearing = Figure();
    wearing->HeldItem = charm;
    m_Popup->SetFigure(wearing);
    EXPECT_EQ("A charm", m_ItemLabel.Text());
    ASSERT_NE(nullptr, m_Popup->m_ItemIcon);
    EXPECT_EQ(charm.Get(), m_Popup->m_ItemIcon->Item().Get());
    EXPECT_EQ(m_Popup->m_ItemIconParent.Get(), m_Popup->m_ItemIcon->transform()->parent().Get());
    // Going back to the figure without an item takes the branch that releases the icon and clears
    // the reference.
    m_Popup->SetFigure(figure);
    EXPECT_EQ(nullptr, m_Popup->m_ItemIcon) << "the icon goes back to the pool";
}

TEST_F(FigureInfoPopupTest, TappingASlotOpensTheAbilityPopupAboveItAndTheSameSlotClosesIt)
{
    m_Popup->SetFigure(Figure());
    // The second slot, at x = 3, holds the second ability.
    m_Buttons[1]->SimulateClick();
    ASSERT_TRUE(AbilityPopupOpen());
    EXPECT_EQ(m_Guard.Get(), m_Popup->m_AbilityPopup->Ability().Get());
    const Vector3 position = m_Popup->m_AbilityPopup->transform()->position();
    EXPECT_FLOAT_EQ(3.0f, position.x) << "the slot's x";
    EXPECT_FLOAT_EQ(4.0f, position.y) << "its own y";
    EXPECT_FLOAT_EQ(2.0f, position.z);
    EXPECT_TRUE(BlockerShown());
    // One tap, one sound request.
    EXPECT_EQ(1u, m_Sounds.m_Requests.size());

    m_Buttons[0]->SimulateClick();
    EXPECT_TRUE(AbilityPopupOpen());
    EXPECT_EQ(m_Strike.Get(), m_Popup->m_AbilityPopup->Ability().Get()) << "another slot moves it";
    EXPECT_FLOAT_EQ(0.0f, m_Popup->m_AbilityPopup->transform()->position().x);
    m_Buttons[2]->SimulateClick();
    EXPECT_TRUE(AbilityPopupOpen()) << "an empty slot ignores the tap";
    // The first slot's ability is still the one shown, because the empty slot changed nothing, so
    // this tap closes the pop-up.
    m_Buttons[0]->SimulateClick();
    EXPECT_FALSE(AbilityPopupOpen());
    EXPECT_FALSE(BlockerShown());
    EXPECT_EQ(nullptr, m_Popup->m_AbilityPopup->Ability().Get());

    // Opening the same slot again works because closing cleared the pop-up's ability.
    m_Buttons[0]->SimulateClick();
    m_Blocker.SimulateClick();
    EXPECT_FALSE(AbilityPopupOpen()) << "the blocker closes the open pop-up";
    // The press handler has removed itself as part of closing.
    EXPECT_TRUE(m_Blocker.OnPress.Empty());
}

TEST_F(FigureInfoPopupTest, TheTypePanelAndTheAbilityPopupAreNeverOpenTogether)
{
    Ref<FigureInstance> figure = Figure();
    m_Popup->SetFigure(figure);
    m_Buttons[0]->SimulateClick();
    // The ability pop-up closes first and hides the blocker; opening the panel then shows it again
    // with the panel's own close method.
    m_InfoButton.SimulateClick();
    EXPECT_TRUE(TypePanelOpen());
    EXPECT_FALSE(AbilityPopupOpen());
    EXPECT_EQ(figure.Get(), m_Popup->m_TypePanel->Figure().Get());
    EXPECT_TRUE(BlockerShown());
    // The third slot is empty. The panel closes all the same, since that happens before the slot
    // is examined.
    m_Buttons[2]->SimulateClick();
    EXPECT_FALSE(TypePanelOpen()) << "any slot tap closes the type panel";
    // The first of the two clicks opens the panel again and the second closes it.
    m_InfoButton.SimulateClick();
    m_InfoButton.SimulateClick();
    EXPECT_FALSE(TypePanelOpen());
    EXPECT_FALSE(BlockerShown());
    m_InfoButton.SimulateClick();
    m_Blocker.SimulateClick();
    EXPECT_FALSE(TypePanelOpen());
}

// Calls Start directly for several combinations of active flags, reading each object's own flag
// and not its state under its parents.
TEST_F(FigureInfoPopupTest, StartingClosesThePanelsByTheirOwnFlagAndFollowsThePopupsTransform)
{
    struct Case
    {
        const char* name;
        bool abilityActive;
        bool abilityParentActive;
        bool typeActive;
    };
    const Case cases[] = {
        {"both open", true, true, true},
        {"open under a closed parent", true, false, false},
        {"both closed", false, true, false},
    };
    for (const Case& c : cases)
    {
        // A new parent per case, so that the flag set in one case does not carry over to the next.
        Ref<NuvroEngine::GameObject> parent = MakeObject("panel parent");
        Ref<NuvroEngine::GameObject> ability = m_Popup->m_AbilityPopup->gameObject();
        ability->transform()->SetParent(parent->transform());
        parent->SetActive(c.abilityParentActive);
        ability->SetActive(c.abilityActive);
        m_Popup->m_TypePanel->gameObject()->SetActive(c.typeActive);
        // Shown beforehand, so that a Start which went through the close methods, and with them
        // HideBlocker, would be noticed.
        m_Popup->m_TapBlockerObject->SetActive(true);
        m_Popup->Start();
        EXPECT_FALSE(AbilityPopupOpen()) << c.name;
        EXPECT_FALSE(TypePanelOpen()) << c.name;
        EXPECT_EQ(c.abilityParentActive, parent->activeSelf()) << c.name << ": the parent is left alone";
        EXPECT_TRUE(BlockerShown()) << c.name << ": the tap blocker is left alone";
        EXPECT_EQ(m_Popup->transform().Get(), m_Popup->m_Tracked.Get()) << c.name;
    }
}

TEST_F(FigureInfoPopupTest, TheSameFigureKeepsSubPopupsOpenAndAnotherClosesThem)
{
    Ref<FigureInstance> figure = Figure();
    m_Popup->SetFigure(figure);
    m_Buttons[0]->SimulateClick();
    // The same instance returns early, before anything is closed.
    m_Popup->SetFigure(figure);
    EXPECT_TRUE(AbilityPopupOpen());
    // Same definition and same abilities but another instance, which is enough to close the
    // pop-up.
    m_Popup->SetFigure(Figure());
    EXPECT_FALSE(AbilityPopupOpen());
    // Only the reference is dropped, so the slots still hold the last figure's abilities.
    m_Popup->Clear();
    EXPECT_EQ(nullptr, m_Popup->Figure().Get());
    EXPECT_EQ(m_Strike.Get(), Slot(0).Ability().Get()) << "clearing leaves the display";
}

TEST_F(FigureInfoPopupTest, TheFrameIsKeptFivePixelsInsideTheScreensEdges)
{
    struct Case
    {
        float frameX;
        float bodyX;
    };
    // The camera shows x from -10 to 10 on 200 pixels; the frame is 4 wide.
    const Case cases[] = {{-9.0f, 1.5f}, {9.0f, -1.5f}, {0.0f, 0.0f}, {-7.5f, 0.0f}};
    float tracked = 0.0f;
    for (const Case& c : cases)
    {
        m_Popup->m_FrameTransform->set_localPosition(Vector3{c.frameX, 0, 0});
        // The tracked transform moves by 1 in each case, since KeepOnScreen does nothing while it
        // stands still.
        m_Popup->m_Tracked->set_position(Vector3{tracked += 1.0f, 0, 0});
        m_Popup->KeepOnScreen();
        EXPECT_NEAR(c.bodyX, m_Popup->m_Body->localPosition().x, 1e-4f) << c.frameX;
    }
    // This frame position would call for a shift of 1.5, but the tracked transform has not moved
    // since the last case.
    m_Popup->m_FrameTransform->set_localPosition(Vector3{-9.0f, 0, 0});
    m_Popup->KeepOnScreen();
    EXPECT_FLOAT_EQ(0.0f, m_Popup->m_Body->localPosition().x) << "an unmoved tracked transform skips the check";

    // Before its screen gives it a camera and a transform to follow, the late update
    // leaves the body where it is.
    Sprite2D::ToolkitCamera* camera = m_Popup->m_Camera;
    ScriptRuntime::Ref<NuvroEngine::Transform> followed = m_Popup->m_Tracked;
    // Run 0 lacks only the camera, run 1 only the followed transform, so each check is tested
    // alone.
    for (int missing = 0; missing < 2; ++missing)
    {
        m_Popup->m_Camera = missing == 0 ? nullptr : camera;
        m_Popup->m_Tracked = missing == 1 ? nullptr : followed;
        // Moved so that an unchanged position cannot be the reason for the body staying put; the
        // frame is still off the left edge.
        followed->set_position(Vector3{tracked += 1.0f, 0, 0});
        m_Popup->LateUpdate();
        EXPECT_FLOAT_EQ(0.0f, m_Popup->m_Body->localPosition().x) << (missing == 0 ? "no camera" : "nothing followed");
    }
}

TEST_F(FigureInfoPopupTest, ButtonsSwitchTogetherAndTheirHandlersGoWithThePopup)
{
    m_Popup->SetFigure(Figure());
    m_Popup->SetButtonsEnabled(false);
    for (const std::unique_ptr<Sprite2D::UIItem>& button : m_Buttons)
        EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(m_InfoButton.Enabled());
    m_Popup->SetButtonsEnabled(true);
    EXPECT_TRUE(m_InfoButton.Enabled());

    // Opens the ability pop-up, so that the blocker has a press handler for the destruction to
    // remove.
    m_Buttons[0]->SimulateClick();
    // Destroys the pop-up at once. The buttons and the blocker belong to the fixture and outlive
    // it, so their events can still be inspected for leftover handlers.
    NuvroEngine::Object::DestroyImmediate(m_Popup->gameObject().Get());
    for (const std::unique_ptr<Sprite2D::UIItem>& button : m_Buttons)
        EXPECT_TRUE(button->OnClickWithItem.Empty());
    EXPECT_TRUE(m_InfoButton.OnClick.Empty());
    EXPECT_TRUE(m_Blocker.OnPress.Empty());
}
} // namespace
