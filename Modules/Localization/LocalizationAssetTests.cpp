/*
 * Checks the localization asset through its defaults, its exact bytes, both ways of reading it and
 * its type tree, then the module's registration. The asset tests share a fixture that registers
 * the class and supplies one fresh asset. The expected bytes are built by hand with a stream
 * writer, so a change to the order or padding of the fields fails here. The module test stands
 * apart and uses a registry of its own.
 */
#include "Modules/Localization/LocalizationAsset.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Utilities/Word.h"

namespace
{
class LocalizationAssetTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterLocalizationClasses(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The class must be registered before an asset can be made, so the base set-up runs first;
        // TearDown goes the other way round and destroys the asset before the base cleans up.
        m_Asset = NewObject<LocalizationAsset>();
    }
    void TearDown() override
    {
        Object::DestroyPersistentAware(m_Asset);
        ObjectModelTest::TearDown();
    }

    LocalizationAsset* m_Asset = nullptr;
};

dynamic_array<uint8_t> Bytes(const StreamWriteTransfer& writer)
{
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

TEST_F(LocalizationAssetTest, ANewAssetIsAnEmptyEditorAsset)
{
    EXPECT_EQ(m_Asset->GetLocaleCode(), "");
    EXPECT_TRUE(m_Asset->GetStringTable().empty());
    EXPECT_TRUE(m_Asset->IsEditorAsset());
    EXPECT_STREQ(m_Asset->GetTypeInfo()->module, "Localization");
    EXPECT_EQ(m_Asset->GetTypeInfo()->persistentTypeID, 2083778819);
}

// The empty string at the front is the asset's name, which the base class writes ahead of the
// locale code.
TEST_F(LocalizationAssetTest, StreamLayoutWithAnEmptyAndAOneEntryTable)
{
    m_Asset->SetLocaleCode("fr");
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*m_Asset, bytes, 0);
    StreamWriteTransfer expected;
    expected.WriteString(std::string());
    expected.WriteString(std::string("fr"));
    expected.Write<uint8_t>(1);
    expected.Align();
    expected.Write<int32_t>(0);
    EXPECT_EQ(bytes, Bytes(expected));

    m_Asset->SetString("yes", "oui");
    WriteObjectToBytes(*m_Asset, bytes, 0);
    expected.WriteString(std::string("yes"));
    expected.WriteString(std::string("oui"));
    dynamic_array<uint8_t> withEntry = Bytes(expected);
    // The entry was appended behind a count of 0, which is now patched to 1. The empty name takes
    // bytes 0 to 3, the code's length 4 to 7, "fr" with padding 8 to 11 and the padded flag 12 to
    // 15, so the count's low byte is at 16.
    withEntry[16] = 1; // the count
    EXPECT_EQ(bytes, withEntry);

    LocalizationAsset* back = NewObject<LocalizationAsset>();
    ReadObjectFromBytes(*back, dynamic_array<uint8_t>(bytes), 0);
    EXPECT_EQ(back->GetLocaleCode(), "fr");
    ASSERT_EQ(back->GetStringTable().size(), 1u);
    EXPECT_EQ(back->GetStringTable().at(core::string("yes")), "oui");
    Object::DestroyPersistentAware(back);
}

TEST_F(LocalizationAssetTest, ReadingReplacesTheTableAndKeepsEveryEntryThroughBothReads)
{
    // The values differ from the keys' numbers, as in key13 with "text 39", so a wrongly paired
    // entry would show.
    for (int i = 0; i < 40; ++i)
        m_Asset->SetString(FormatString("key%d", i), FormatString("text %d", i * 3));
    // A new asset starts with true, so false proves that the flag was really read.
    m_Asset->SetEditorAsset(false);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*m_Asset, bytes, 0);
    TypeTree tree;
    BuildTypeTreeForObject(*m_Asset, tree, 0);

    LocalizationAsset* fast = NewObject<LocalizationAsset>();
    LocalizationAsset* checked = NewObject<LocalizationAsset>();
    for (LocalizationAsset* asset : {fast, checked})
        asset->SetString("stale", "entry");
    ReadObjectFromBytes(*fast, bytes, 0);
    // This read is guided by the type tree built from the source asset, whereas the fast one takes
    // the bytes in field order.
    EXPECT_TRUE(ReadObjectChecked(*checked, tree, bytes));
    for (LocalizationAsset* asset : {fast, checked})
    {
        // Compares contents without regard to order, which may differ between two hash tables.
        EXPECT_EQ(asset->GetStringTable(), m_Asset->GetStringTable());
        EXPECT_EQ(asset->GetStringTable().count(core::string("stale")), 0u);
        EXPECT_FALSE(asset->IsEditorAsset());
    }
    Object::DestroyPersistentAware(fast);
    Object::DestroyPersistentAware(checked);
}

TEST_F(LocalizationAssetTest, TypeTreeNamesAndFlags)
{
    TypeTree tree;
    BuildTypeTreeForObject(*m_Asset, tree, 0);
    const TypeTreeIterator root = tree.Root();
    const TypeTreeIterator code = root.FindChildByPath("Locale ISO Code");
    ASSERT_TRUE(code.IsValid());
    EXPECT_EQ(code.GetNode().m_MetaFlag & 0x4000000u, 0x4000000u);
    // The flag comes from the Align call that follows the field in the transfer.
    EXPECT_NE(root.FindChildByPath("Editor Asset").GetNode().m_MetaFlag & kTypeTreeAlignBytesFlag, 0u);
    EXPECT_STREQ(root.FindChildByPath("String Table").GetTypeName(), "map");
    // The asset's table is empty here, yet the tree still describes an entry and its two strings.
    EXPECT_STREQ(root.FindChildByPath("String Table.Array.data").GetTypeName(), "pair");
    EXPECT_STREQ(root.FindChildByPath("String Table.Array.data.second").GetTypeName(), "string");
    EXPECT_STREQ(root.FirstChild().GetName(), "m_Name");
}

TEST_F(LocalizationAssetTest, ACountLargerThanTheDataIsRefusedWithoutAllocating)
{
    StreamWriteTransfer crafted;
    crafted.WriteString(std::string());
    crafted.WriteString(std::string("de"));
    crafted.Write<uint8_t>(0);
    crafted.Align();
    // Claims 2147483647 entries with no bytes behind the count. The table must end up empty, so
    // the entry set beforehand has to go as well.
    crafted.Write<int32_t>(0x7FFFFFFF);
    m_Asset->SetString("old", "value");
    ReadObjectFromBytes(*m_Asset, Bytes(crafted), 0);
    EXPECT_TRUE(m_Asset->GetStringTable().empty());
}

TEST(LocalizationModule, RegistersItsDescriptorAndTracksInitialisation)
{
    ModuleCallbackRegistry registry;
    RegisterLocalizationModule(registry);
    ASSERT_EQ(registry.modules.size(), 1u);
    EXPECT_STREQ(registry.modules[0]->name, "Localization");
    // Taken before the callbacks run, because the flag belongs to the one static descriptor and
    // not to this local registry. The clean-up call below puts it back to false.
    const bool before = IsLocalizationModuleInitialized();
    registry.moduleInitialize.Invoke();
    EXPECT_TRUE(IsLocalizationModuleInitialized());
    registry.modulePerModule.Invoke();
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(IsLocalizationModuleInitialized());
    EXPECT_FALSE(before);
}
} // namespace
