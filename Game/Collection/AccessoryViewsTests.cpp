// The accessory views: the equipped bar in equip order with its empty, non-accessory and
// sprite-less icons, taps and dimming; the info text; the preview's model, its layer,
// placement and frozen pose, the same accessory kept, and a missing model.

#include "Game/Collection/AccessoryViews.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Collection/AccessoryTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using namespace Game::Collection;
using Game::Core::AccessoryItem;
using ScriptRuntime::Ref;

// Records the id of each tapped accessory in order. It is a script object because the delegate is
// bound to a Ref and a member function.
class TappedAccessories : public ScriptRuntime::Object
{
public:
    void OnTapped(Ref<AccessoryItem> accessory) { m_Ids.push_back(accessory->Id); }
    std::vector<int32_t> m_Ids;
};

// Builds a bar of six icons, more than any test here equips, so there are always empty ones at the
// end.
class AccessoryViewsTest : public AccessoryScreenTest
{
protected:
    void SetUp() override
    {
        AccessoryScreenTest::SetUp();
        m_Bar = &AddWidget<EquippedAccessoryBar>("bar");
        m_Bar->m_Background = Sprite("background");
        for (int32_t i = 0; i < 6; ++i)
        {
            Ref<NuvroEngine::GameObject> object = MakeObject("icon");
            Ref<EquippedAccessoryIcon> icon = object->AddComponent<EquippedAccessoryIcon>();
            icon->m_TouchItem = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
            icon->m_Icon = Sprite("icon sprite");
            icon->m_Frame = Sprite("frame");
            m_Bar->m_Icons->Add(icon);
        }
        m_Tapped = ScriptRuntime::New<TappedAccessories>();
        m_Bar->add_IconTapped(EquippedAccessoryBar::AccessoryHandler(m_Tapped, &TappedAccessories::OnTapped));
    }
    void TearDown() override
    {
        m_Tapped = nullptr;
        AccessoryScreenTest::TearDown();
    }
    EquippedAccessoryIcon& Icon(int32_t index) { return *(*m_Bar->m_Icons)[index].Get(); }
    // One entry per icon: the sprite name when its object is active, "-" when it is hidden. A
    // hidden icon may still carry an old sprite, so the active flag decides. It needs every icon
    // to have its sprite.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        for (const Ref<EquippedAccessoryIcon>& icon : *m_Bar->m_Icons.Get())
            shown.push_back(icon->m_Icon->gameObject()->activeSelf() ? SpriteName(icon->m_Icon) : "-");
        return shown;
    }

    EquippedAccessoryBar* m_Bar = nullptr;
    Ref<TappedAccessories> m_Tapped;
};

TEST_F(AccessoryViewsTest, TheBarShowsTheEquippedInEquipOrderAndHidesTheRest)
{
    // Four are owned but only 3, 1 and 4 are equipped, in an order that isn't sorted, so a bar
    // sorted by id or showing all owned items would fail.
    OwnAndEquip({1, 2, 3, 4}, {3, 1, 4});
    m_Bar->Init(m_Data);
    EXPECT_EQ((std::vector<std::string>{"acc3", "acc1", "acc4", "-", "-", "-"}), Shown());
    // Icon 4 is the fifth, beyond the three equipped, so its click is hooked but its accessory is
    // null.
    Icon(4).m_TouchItem->Item().SimulateClick();
    EXPECT_TRUE(m_Tapped->m_Ids.empty()) << "an empty icon raises nothing";
    Icon(1).m_TouchItem->Item().SimulateClick();
    EXPECT_EQ(std::vector<int32_t>{1}, m_Tapped->m_Ids);

    // No call to Refresh here: the event of the player data triggers it. The two left move up one
    // place, and the third icon hides.
    m_Data->UnequipItem(3);
    EXPECT_EQ((std::vector<std::string>{"acc1", "acc4", "-", "-", "-", "-"}), Shown()) << "the player data's change redraws the bar";
}

TEST_F(AccessoryViewsTest, ANonAccessoryIdLeavesItsIconEmptyAndTheNextIconTakesTheNextId)
{
    // The held item is equipped but isn't an accessory. It uses up the second icon, so 5 appears
    // in the third rather than moving up.
    OwnAndEquip({2, kHeldItemId, 5}, {2, kHeldItemId, 5});
    m_Bar->Init(m_Data);
    EXPECT_EQ((std::vector<std::string>{"acc2", "-", "acc5", "-", "-", "-"}), Shown());
}

TEST_F(AccessoryViewsTest, AnIconWithoutItsSpriteLogsAndTheOthersStillFill)
{
    OwnAndEquip({1, 2}, {1, 2});
    // Only the sprite reference goes; the icon itself stays in the list and still uses up id 1.
    Icon(0).m_Icon = nullptr;
    // Must exist before Init, whose Refresh writes the message.
    LogCapture log;
    m_Bar->Init(m_Data);
    EXPECT_TRUE(log.Contains(EquippedAccessoryIcon::kMissingIconText));
    // Checked by icon because Shown would need the sprite that was removed.
    EXPECT_EQ("acc2", SpriteName(Icon(1).m_Icon));
    EXPECT_EQ(1, Icon(0).Item()->Id) << "the icon keeps its accessory for the taps";
}

TEST_F(AccessoryViewsTest, InitTwiceHoldsOneHandlerAndDimmingGreysAndStopsTheIcons)
{
    OwnAndEquip({1}, {1});
    m_Bar->Init(m_Data);
    m_Bar->Init(m_Data);
    // One tap must give one id; with the handlers of both Inits in place it would give two.
    Icon(0).m_TouchItem->Item().SimulateClick();
    EXPECT_EQ(std::vector<int32_t>{1}, m_Tapped->m_Ids);
    m_Bar->SetDimmed(true);
    // Background, frame and icon are each checked once, on different channels: 0.5 when dimmed, 1
    // when restored.
    EXPECT_FLOAT_EQ(0.5f, m_Bar->m_Background->Sprite().GetColor().r);
    EXPECT_FLOAT_EQ(0.5f, Icon(0).m_Frame->Sprite().GetColor().g);
    EXPECT_FALSE(Icon(0).m_TouchItem->Item().Enabled());
    m_Bar->SetDimmed(false);
    EXPECT_FLOAT_EQ(1.0f, Icon(0).m_Icon->Sprite().GetColor().b);
    EXPECT_TRUE(Icon(0).m_TouchItem->Item().Enabled());
}

TEST_F(AccessoryViewsTest, TheInfoTextNamesAndDescribesAnItemAndEmptiesForNone)
{
    ItemInfoText& info = AddWidget<ItemInfoText>("info");
    info.m_NameText = Text("name");
    info.m_DescriptionText = Text("description");
    info.SetItem(Accessory(4));
    EXPECT_EQ("Accessory 4", TextOf(info.m_NameText));
    EXPECT_EQ("Does 4", TextOf(info.m_DescriptionText));
    // Follows a real item, so the texts have something to clear.
    info.SetItem(nullptr);
    EXPECT_EQ("", TextOf(info.m_NameText));
    EXPECT_EQ("", TextOf(info.m_DescriptionText));
}

// Adds a preview with its texts and model parent, and gives accessory 2 a model path, a state and
// a placement.
class AccessoryPreviewTest : public AccessoryScreenTest
{
protected:
    void SetUp() override
    {
        AccessoryScreenTest::SetUp();
        m_Preview = &AddWidget<AccessoryPreview>("preview");
        m_Preview->m_NameText = Text("name");
        m_Preview->m_DescriptionText = Text("description");
        m_Preview->m_ModelParent = MakeObject("model parent")->transform();
        Ref<NuvroEngine::GameObject> prefab = MakeObject("Accessories/Amulet");
        Ref<NuvroEngine::GameObject> child = MakeObject("amulet body");
        // The animator sits on a child, so the tests also show that the lookup and the layer
        // change reach below the root.
        child->transform()->set_parent(prefab->transform());
        child->AddComponent<NuvroEngine::Animator>();
        Game::Core::TestResourceTable::AddObject("Accessories/Amulet", prefab);
        Ref<AccessoryItem> amulet = Accessory(2);
        amulet->ModelPath = System::String::New("Accessories/Amulet");
        amulet->PreviewState = System::String::New("Idle");
        amulet->PreviewPosition = NuvroEngine::Vector3{1.0f, 2.0f, 3.0f};
        amulet->PreviewEuler = NuvroEngine::Vector3{0.0f, 90.0f, 0.0f};
        amulet->PreviewScale = NuvroEngine::Vector3{2.0f, 2.0f, 2.0f};
    }

    AccessoryPreview* m_Preview = nullptr;
};

TEST_F(AccessoryPreviewTest, TheModelIsPlacedOnThePreviewLayerAndFrozenAtTheStartOfItsState)
{
    m_Preview->SetItem(Accessory(2));
    ASSERT_NE(nullptr, m_Preview->m_Model);
    EXPECT_EQ("Accessory 2", TextOf(m_Preview->m_NameText));
    const Ref<NuvroEngine::Transform> model = m_Preview->m_Model->transform();
    EXPECT_EQ(m_Preview->m_ModelParent.Get(), model->parent().Get());
    EXPECT_FLOAT_EQ(2.0f, model->localPosition().y);
    EXPECT_NEAR(90.0f, model->localEulerAngles().y, 0.01f);
    EXPECT_FLOAT_EQ(2.0f, model->localScale().x);
    EXPECT_EQ(12, m_Preview->m_Model->layer());
    EXPECT_EQ(12, model->GetChild(0)->gameObject()->layer()) << "the children too";
    const Ref<NuvroEngine::Animator> animator = model->GetChild(0)->gameObject()->GetComponent<NuvroEngine::Animator>();
    ASSERT_NE(nullptr, animator);
    // The recorded animator calls show the frozen pose: one Play at time 0, one speed change to 0
    // and one update.
    const NuvroEngine::TestAnimatorCalls::State& state = m_Animators->Of(animator.Get());
    ASSERT_EQ(1u, state.plays.size());
    EXPECT_EQ(NuvroEngine::TestAnimatorCalls::Hash("Idle"), state.plays[0].stateHash);
    EXPECT_EQ(0, state.plays[0].layer);
    EXPECT_FLOAT_EQ(0.0f, state.plays[0].normalizedTime);
    EXPECT_EQ(std::vector<float>{0.0f}, state.speeds);
    EXPECT_EQ(1, m_AnimatorUpdates);
}

TEST_F(AccessoryPreviewTest, TheSameAccessoryIsNotReloadedAndNoneShowsThePlaceholder)
{
    m_Preview->SetItem(Accessory(2));
    // Counted after the first load, so the comparison below shows only what the second SetItem
    // adds. Accessory(2) must give the same object each time, as the preview compares objects.
    const int loads = Game::Core::TestResourceTable::LoadsOf("Accessories/Amulet");
    const Ref<NuvroEngine::GameObject> model = m_Preview->m_Model;
    m_Preview->SetItem(Accessory(2));
    EXPECT_EQ(loads, Game::Core::TestResourceTable::LoadsOf("Accessories/Amulet"));
    EXPECT_EQ(model.Get(), m_Preview->m_Model.Get());
    m_Preview->SetItem(nullptr);
    EXPECT_EQ(nullptr, m_Preview->m_Model);
    EXPECT_EQ(AccessoryPreview::kPlaceholderText, TextOf(m_Preview->m_NameText));
}

TEST_F(AccessoryPreviewTest, AMissingModelLogsAndShowsTheTextsOnly)
{
    LogCapture log;
    // SetUp here gave a model path to accessory 2 only, so nothing loads for 5, yet its texts are
    // set before the load.
    m_Preview->SetItem(Accessory(5));
    EXPECT_TRUE(log.Contains(AccessoryPreview::kMissingModelText));
    EXPECT_EQ(nullptr, m_Preview->m_Model);
    EXPECT_EQ("Does 5", TextOf(m_Preview->m_DescriptionText));
}
} // namespace

// Registered with no fields or methods, as the test reaches the recorder from C++ alone.
NUVRO_SCRIPT_CLASS(TappedAccessories, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Collection.Tests", "TappedAccessories")
{
}
