// The item catalog: look-ups by id (the first of two wins, unknown ids keep their place),
// the items of each class, the ids it hands out; the defaults of a new item.

#include "Game/Items/ItemCatalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Game/Items/AccessoryItem.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Core::ItemCatalog;
using Game::Items::ItemDefinition;
using ScriptRuntime::Ref;

// Fixture with an empty catalog for each test. Assets are made through Make, which records them so
// that TearDown can destroy them; Add also gives an item its id and appends it to the catalog.
class ItemCatalogTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // Registered before Make is called, since CreateInstance depends on these script calls.
        RegisterScriptableObjectInternalCalls();
        m_Catalog = Make<ItemCatalog>();
    }
    void TearDown() override
    {
        // The catalog is in this list too, as it was created by Make. The assets are destroyed
        // while the script loop is still up, and the references dropped before the base fixture
        // goes down.
        for (Ref<NuvroEngine::ScriptableObject>& asset : m_Assets)
            NuvroEngine::Object::DestroyImmediate(asset.Get());
        m_Assets.clear();
        m_Catalog = nullptr;
        ScriptLoopTest::TearDown();
    }
    template<typename T>
    Ref<T> Make()
    {
        Ref<T> asset = NuvroEngine::ScriptableObject::CreateInstance<T>();
        m_Assets.push_back(asset);
        return asset;
    }
    template<typename T>
    Ref<T> Add(int32_t id)
    {
        Ref<T> item = Make<T>();
        item->Id = id;
        // Added straight to the list, with no check for an id already there, which lets a test put
        // in two items with the same id.
        m_Catalog->Items->Add(item);
        return item;
    }

    std::vector<Ref<NuvroEngine::ScriptableObject>> m_Assets;
    Ref<ItemCatalog> m_Catalog;
};

TEST_F(ItemCatalogTest, TheFirstItemOfAnIdWinsAndUnknownIdsKeepTheirPlace)
{
    Ref<ItemDefinition> first = Add<ItemDefinition>(3);
    Add<ItemDefinition>(3);
    EXPECT_EQ(first.Get(), m_Catalog->GetItem(3).Get());
    EXPECT_EQ(nullptr, m_Catalog->GetItem(4).Get());
    Ref<ItemCatalog::IdList> ids = ScriptRuntime::New<ItemCatalog::IdList>();
    // A repeated id is looked up again: 3, 99, 3 gives the first item, null, the first item, so
    // the count stays 3.
    for (int32_t id : {3, 99, 3})
        ids->Add(id);
    Ref<ItemCatalog::ItemList> found = m_Catalog->GetItems(ids);
    ASSERT_EQ(3, found->Count());
    EXPECT_EQ(first.Get(), (*found)[0].Get());
    EXPECT_EQ(nullptr, (*found)[1].Get());
    EXPECT_EQ(first.Get(), (*found)[2].Get());
}

TEST_F(ItemCatalogTest, ItemsOfEachClassInCatalogOrderAndIdsFromZero)
{
    // The two trait items stand on either side of the loadout item, so the test shows both the
    // filter and the kept order. The plain definition is in neither result, because the look-ups
    // compare the exact class.
    Add<ItemDefinition>(1);
    Ref<Game::Items::TraitItem> charm = Add<Game::Items::TraitItem>(2);
    Ref<Game::Items::LoadoutItem> hat = Add<Game::Items::LoadoutItem>(3);
    Ref<Game::Items::TraitItem> ring = Add<Game::Items::TraitItem>(4);
    ASSERT_EQ(2, m_Catalog->GetFigureItems()->Count());
    EXPECT_EQ(charm.Get(), (*m_Catalog->GetFigureItems())[0].Get());
    EXPECT_EQ(ring.Get(), (*m_Catalog->GetFigureItems())[1].Get());
    ASSERT_EQ(1, m_Catalog->GetLoadoutItems()->Count());
    // The counter starts at 0 although items 1 to 4 are in the catalog: NextId looks only at
    // LastId, not at the ids in use.
    EXPECT_EQ(0, m_Catalog->NextId());
    EXPECT_EQ(1, m_Catalog->NextId());
    // Dropping the list makes EnsureItems create a new, empty one.
    m_Catalog->Items = nullptr;
    m_Catalog->EnsureItems();
    EXPECT_EQ(0, m_Catalog->get_Items()->Count());
}

TEST_F(ItemCatalogTest, NewItemsHaveTheirDefaults)
{
    Ref<Game::Items::TraitItem> item = Make<Game::Items::TraitItem>();
    EXPECT_EQ(-1, item->Id);
    EXPECT_EQ(1, item->StackMode);
    EXPECT_EQ(-1, item->DisplayValue);
    EXPECT_EQ(1, item->ValueE);
    EXPECT_EQ(7, item->RequiredAbilityKind) << "no ability required";
    EXPECT_FALSE(item->NeedsPositiveAmount);
    EXPECT_EQ(0, item->AllowedElements->Count()) << "any element";
    EXPECT_EQ(0, item->Traits->Count());
    EXPECT_EQ(0, item->DisplayValues->Count());
    // A trait entry is a plain script object, not an asset, so it is made with New and needs no
    // DestroyImmediate.
    Ref<Game::Items::TraitEntry> trait = ScriptRuntime::New<Game::Items::TraitEntry>();
    EXPECT_EQ(1.0f, trait->Chance);
    EXPECT_EQ(-1, trait->Extra);

    Ref<Game::Core::AccessoryItem> accessory = Make<Game::Core::AccessoryItem>();
    EXPECT_EQ(-1, accessory->Id);
    EXPECT_EQ(1, accessory->StackMode);
    EXPECT_TRUE(accessory->ShownInInventory) << "an accessory whose asset does not set it is listed";
    EXPECT_EQ("", System::String::Utf8Of(accessory->ModelPath));
    EXPECT_EQ("", System::String::Utf8Of(accessory->PreviewState));
}
} // namespace
