// The item info display: an item's localized name and description written when the item
// changes, the same item again writing nothing, and none leaving both texts empty.

#include "Game/Items/ItemInfoDisplay.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Items/TraitItem.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Items::ItemInfoDisplay;
using ScriptRuntime::Ref;

// Fixture with one display, two recording labels and one item whose keys are found in a small text
// table.
class ItemInfoDisplayTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // Added before the base SetUp, so the image is in the list when the script loop starts.
        m_MoreImages.push_back("Nuvro.RichText.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // Both keys have texts that differ from the keys themselves, so a label showing the bare
        // key would fail the test.
        m_Texts.AddTable("EN", "Common", "<texts><entry key='item_name'>Lucky charm</entry><entry key='item_text'>Brings luck</entry></texts>");
        m_Texts.Install();
        m_Object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Info"));
        m_Display = m_Object->AddComponent<ItemInfoDisplay>();
        m_Display->NameText = m_Object->AddComponent<RichText::RecordingRichText>();
        // This label lives on a second game object that is not below the first, so TearDown has to
        // destroy it separately.
        m_Display->DescriptionText = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Text"))->AddComponent<RichText::RecordingRichText>();
        m_Item = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::TraitItem>();
        m_Item->NameKey = System::String::New("item_name");
        m_Item->DescriptionKey = System::String::New("item_text");
    }
    void TearDown() override
    {
        NuvroEngine::Object::DestroyImmediate(m_Item.Get());
        // Reached through the display, so it must go before m_Object, which carries the display,
        // and before m_Display is cleared.
        NuvroEngine::Object::DestroyImmediate(m_Display->DescriptionText->gameObject().Get());
        NuvroEngine::Object::DestroyImmediate(m_Object.Get());
        m_Display = nullptr;
        m_Item = nullptr;
        m_Object = nullptr;
        // The localization service is static and outlasts the fixture; clearing the host keeps it
        // from pointing at m_Texts after the test.
        Game::Core::LocalizationService::SetHost(nullptr);
        ScriptLoopTest::TearDown();
    }
    // The cast relies on SetUp having put recording labels in both places.
    static std::string TextOf(const Ref<RichText::RichTextBase>& label) { return static_cast<RichText::RecordingRichText*>(label.Get())->Recorded().text; }

    Game::Core::TestLocalizationHost m_Texts;
    Ref<NuvroEngine::GameObject> m_Object;
    Ref<ItemInfoDisplay> m_Display;
    Ref<Game::Items::TraitItem> m_Item;
};

TEST_F(ItemInfoDisplayTest, AChangedItemWritesItsTextsTheSameItemNothingAndNoneEmptiesThem)
{
    m_Display->SetItem(m_Item);
    EXPECT_EQ("Lucky charm", TextOf(m_Display->NameText));
    EXPECT_EQ("Brings luck", TextOf(m_Display->DescriptionText));
    // A marker written behind the display's back: it survives only if binding the same item again
    // writes nothing.
    m_Display->NameText->set_text(System::String::New("kept"));
    m_Display->SetItem(m_Item);
    EXPECT_EQ("kept", TextOf(m_Display->NameText)) << "the same item writes nothing";
    m_Display->SetItem(nullptr);
    EXPECT_EQ(nullptr, m_Display->get_Item());
    EXPECT_EQ("", TextOf(m_Display->NameText));
    EXPECT_EQ("", TextOf(m_Display->DescriptionText));
}
} // namespace
