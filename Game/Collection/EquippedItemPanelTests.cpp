// The equipped item panel: one refresh per new item, the pooled icon spawned for an item,
// handed back for none and reused for the next item, and its press handlers let go.

#include "Game/Collection/EquippedItemPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Items/TestItemIcon.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using namespace Game::Collection;
using Game::Items::ItemDefinition;
using Game::Items::TestItemIcon;
using ScriptRuntime::Ref;

// Replaces the engine's layer lookup with fixed numbers: 8 for the pool's layer, 9 for the icon
// layer and -1 for other names. The tests below compare against these numbers.
int32_t EquippedPanelTestLayer(ScriptRuntime::Object* name)
{
    const std::string text = static_cast<System::String*>(name)->ToUtf8();
    return text == EquippedItemPanel::kPoolLayer ? 8 : text == EquippedItemPanel::kIconLayer ? 9 : -1;
}

// Sets up a panel with its own text mesh, a pool template for the icon and two items whose
// description keys have known texts.
class EquippedItemPanelTest : public CollectionWidgetTest
{
protected:
    void SetUp() override
    {
        AddText(EquippedItemPanel::kNoItemKey, "No item");
        AddText("Item_Battery", "A battery");
        AddText("Item_Charm", "A charm");
        CollectionWidgetTest::SetUp();
        ScriptRuntime::AddInternalCall("NuvroEngine.LayerMask::NameToLayer(System.String)", &EquippedPanelTestLayer);
        Ref<NuvroEngine::GameObject> prefab = MakeObject("ItemIcon");
        prefab->AddComponent<TestItemIcon>();
        // The template lets the panel's spawn be served from a test object instead of a real icon
        // prefab.
        AddPoolTemplate(prefab);
        m_Panel = &AddWidget<EquippedItemPanel>("item panel");
        m_Panel->m_Description = &m_Description;
        m_Panel->m_IconParent = MakeObject("icon parent")->transform();
        m_Battery = Item(1, "Item_Battery");
        m_Charm = Item(2, "Item_Charm");
    }
    Ref<ItemDefinition> Item(int32_t id, const char* key)
    {
        Ref<ItemDefinition> item = Game::Core::TestResourceTable::Add<ItemDefinition>("Items/" + std::to_string(id));
        item->Id = id;
        item->DescriptionKey = System::String::New(key);
        return item;
    }
    // The panel hands out the base icon type; the cast is valid because the template carries a
    // TestItemIcon, and it gives access to the redraw count.
    TestItemIcon* Icon() { return static_cast<TestItemIcon*>(m_Panel->Icon().Get()); }

    EquippedItemPanel* m_Panel = nullptr;
    Sprite2D::TextMesh m_Description;
    Ref<ItemDefinition> m_Battery;
    Ref<ItemDefinition> m_Charm;
};

TEST_F(EquippedItemPanelTest, AnItemShowsItsTextAndAnIconUnderTheParent)
{
    m_Panel->SetItem(m_Battery);
    EXPECT_EQ("A battery", m_Description.Text());
    ASSERT_NE(nullptr, Icon());
    EXPECT_EQ(m_Battery.Get(), Icon()->Item().Get());
    EXPECT_EQ(m_Panel->m_IconParent.Get(), Icon()->transform()->parent().Get());
    // 9 is the icon layer, so the panel moved the spawned object to it.
    EXPECT_EQ(9, Icon()->gameObject()->layer());
    EXPECT_EQ(1, Icon()->m_Redraws);
    m_Panel->SetItem(m_Battery);
    EXPECT_EQ(1, Icon()->m_Redraws) << "the same item again refreshes nothing";
    // Replaces the text by hand: a needless refresh would put "A battery" back.
    m_Description.SetText("kept");
    m_Panel->SetItem(m_Battery);
    EXPECT_EQ("kept", m_Description.Text());
}

TEST_F(EquippedItemPanelTest, ItemNoneItemSpawnsTwiceReleasesOnceAndLeavesOneIcon)
{
    m_Panel->SetItem(m_Battery);
    // Holds on to the icon, because the panel drops its own reference on release and the layer is
    // checked afterwards.
    Ref<Game::Items::ItemIcon> first = m_Panel->Icon();
    m_Panel->SetItem(nullptr);
    EXPECT_EQ("No item", m_Description.Text());
    EXPECT_EQ(nullptr, m_Panel->Icon());
    EXPECT_EQ(8, first->gameObject()->layer()) << "the icon goes back on the pool's layer";
    // The free list is checked after a frame has run, once the released icon has arrived there.
    m_Loop.Frame(0.1);
    EXPECT_EQ(1u, Game::Core::ObjectPool::Instance()->FreeObjects("ItemIcon").size());
    m_Panel->SetItem(m_Charm);
    ASSERT_NE(nullptr, Icon());
    EXPECT_EQ(m_Charm.Get(), Icon()->Item().Get());
    EXPECT_EQ(0u, Game::Core::ObjectPool::Instance()->FreeObjects("ItemIcon").size()) << "the released icon is reused";
    // Goes from one item straight to another, without none in between, so the panel keeps its icon
    // and just rebinds it.
    m_Panel->SetItem(m_Battery);
    EXPECT_EQ(m_Battery.Get(), Icon()->Item().Get());
    EXPECT_EQ("A battery", m_Description.Text());
}

TEST_F(EquippedItemPanelTest, PressingTheIconOnlyLogsAndItsHandlersGoWithTheIconOrThePanel)
{
    Sprite2D::UIManager ui;
    Sprite2D::UIItem button(ui);
    m_Panel->SetItem(m_Battery);
    // The button is given to the icon after the panel has already tried to hook it.
    Icon()->m_Button = &button;
    // The copy of the icon gets its button now; enabling the panel again hooks it.
    m_Panel->gameObject()->SetActive(false);
    // Disabling forgot any hooked button, so OnEnable looks at the icon again and attaches to the
    // new one.
    m_Panel->gameObject()->SetActive(true);
    LogCapture log;
    // One simulated click raises both press and release, so both messages are expected in the log.
    button.SimulateClick();
    EXPECT_TRUE(log.Contains(EquippedItemPanel::kIconPressedText));
    EXPECT_TRUE(log.Contains(EquippedItemPanel::kIconReleasedText));
    EXPECT_EQ("A battery", m_Description.Text()) << "nothing changes on screen";

    m_Panel->gameObject()->SetActive(false);
    EXPECT_TRUE(button.OnPress.Empty()) << "a disabled panel does not listen";
    EXPECT_TRUE(button.OnRelease.Empty());
    m_Panel->gameObject()->SetActive(true);
    m_Panel->SetItem(nullptr);
    EXPECT_TRUE(button.OnPress.Empty()) << "an icon handed back is not listened to";
    // Lets the released icon reach the pool, so that the next item gets the same copy, which still
    // carries the test's button.
    m_Loop.Frame(0.1);
    m_Panel->SetItem(m_Charm);
    EXPECT_FALSE(button.OnPress.Empty()) << "the reused icon is";
    // Destroys the panel while its handlers are attached; they capture the panel, so both lists on
    // the surviving button must end up empty.
    NuvroEngine::Object::DestroyImmediate(m_Panel->gameObject().Get());
    EXPECT_TRUE(button.OnPress.Empty());
    EXPECT_TRUE(button.OnRelease.Empty());
}
} // namespace
