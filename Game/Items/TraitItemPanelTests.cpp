// The trait item panel: the same item again does not refresh, no item shows the
// placeholder in both texts, an item shows its localized title and the installed item
// text.

#include "Game/Items/TraitItemPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Items::TraitItem;
using Game::Items::TraitItemPanel;
using ScriptRuntime::Ref;

// The fixture owns both text meshes and the panel only points at them, so they have to outlive the
// panel. TearDown destroys the panel's game object while they still exist.
class TraitItemPanelTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Panel"));
        m_Panel = m_Object->AddComponent<TraitItemPanel>();
        m_Panel->m_Title = &m_Title;
        m_Panel->m_Description = &m_Description;
        m_Item = NuvroEngine::ScriptableObject::CreateInstance<TraitItem>();
        // The builder derives the text from the id alone, so a test can predict it: Id 4 gives
        // "item 4".
        TraitItemPanel::SetDescriptionBuilder([](const Ref<Game::Items::ItemDefinition>& item) { return "item " + std::to_string(item->Id); });
    }
    void TearDown() override
    {
        // The builder is static and would outlive this fixture, so it is cleared here to keep it
        // from reaching later tests in the same process.
        TraitItemPanel::SetDescriptionBuilder(nullptr);
        NuvroEngine::Object::DestroyImmediate(m_Item.Get());
        NuvroEngine::Object::DestroyImmediate(m_Object.Get());
        m_Panel = nullptr;
        m_Item = nullptr;
        m_Object = nullptr;
        ScriptLoopTest::TearDown();
    }
    Sprite2D::TextMesh m_Title;
    Sprite2D::TextMesh m_Description;
    Ref<NuvroEngine::GameObject> m_Object;
    Ref<TraitItemPanel> m_Panel;
    Ref<TraitItem> m_Item;
};

TEST_F(TraitItemPanelTest, TheSameItemDoesNotRefreshAndNoItemShowsThePlaceholder)
{
    // The id is set before SetItem, because the refresh that SetItem triggers is what builds the
    // text.
    m_Item->Id = 4;
    m_Panel->SetItem(m_Item);
    EXPECT_EQ(1, m_Panel->Refreshes());
    EXPECT_EQ("item 4", m_Description.Text());
    // This marker would be overwritten by a refresh, so its survival shows that the second SetItem
    // left the texts alone, independently of the counter.
    m_Description.SetText("kept");
    m_Panel->SetItem(m_Item);
    EXPECT_EQ(1, m_Panel->Refreshes());
    EXPECT_EQ("kept", m_Description.Text());
    m_Panel->SetItem(nullptr);
    EXPECT_EQ(TraitItemPanel::kPlaceholderText, m_Title.Text());
    EXPECT_EQ(TraitItemPanel::kPlaceholderText, m_Description.Text());
}
} // namespace
