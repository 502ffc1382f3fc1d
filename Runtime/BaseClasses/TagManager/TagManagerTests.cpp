/*
 * Checks the tag manager through its three ways in: the built-in defaults, the version-2 stream,
 * and a checked read of version-1 data described by a type tree. Stream input is put together by a
 * small builder that follows the layout independently of the manager's own writer, so comparing
 * bytes after a round trip tests both directions. The fixture creates a manager for each test and
 * installs it in the manager context, and the tests then read data into it and look at names,
 * numbers and log messages.
 */
#include "Runtime/BaseClasses/TagManager/TagManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// Builds the version-2 stream form straight from its layout.
class TagStream
{
public:
    // Writes a count and then the names, for tags as well as layers, so calls must follow the
    // stream's order: tags, layers, sorting layers. No separate alignment is needed, since every
    // string is padded to 4 bytes.
    TagStream& Names(const std::vector<std::string>& names)
    {
        m_Writer.Write<int32_t>(int32_t(names.size()));
        for (const std::string& name : names)
            m_Writer.WriteString(name);
        return *this;
    }
    TagStream& SortingLayers(const std::vector<std::pair<std::string, uint32_t>>& layers)
    {
        m_Writer.Write<int32_t>(int32_t(layers.size()));
        for (const auto& layer : layers)
        {
            m_Writer.WriteString(layer.first);
            m_Writer.Write<uint32_t>(layer.second);
        }
        return *this;
    }
    // Refers to bytes inside the builder. Tests that chain calls on a temporary either copy the
    // result or use it within the same expression, before the builder is gone.
    const std::vector<unsigned char>& Data() const { return m_Writer.GetData(); }

private:
    StreamWriteTransfer m_Writer;
};

// All 32 places, with unnamed ones left empty, because the manager writes every layer and the
// round-trip tests compare the bytes exactly.
std::vector<std::string> DefaultLayerNames()
{
    std::vector<std::string> names(32);
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

class TagManagerTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_Manager = NewObject<TagManager>();
        // Makes GetTagManager return this instance.
        SetManagerInContext(kTagManager, m_Manager);
    }
    void TearDown() override
    {
        // The manager goes first, while the object system that the base fixture set up is still
        // running.
        Object::DestroyPersistentAware(m_Manager);
        ObjectModelTest::TearDown();
    }
    void Read(const std::vector<unsigned char>& data)
    {
        StreamReadTransfer reader(data.data(), data.size());
        m_Manager->ReadFromStream(reader);
    }

    TagManager* m_Manager = nullptr;
};

TEST_F(TagManagerTest, BuiltInTagsAndLayersAfterReset)
{
    EXPECT_EQ(GetTagManager(), m_Manager);
    EXPECT_STREQ(m_Manager->GetName(), "TagManager");
    EXPECT_TRUE(m_Manager->QueryFlag12());
    struct
    {
        const char* name;
        int32_t tag;
    } const tags[] = {{"Untagged", 0}, {"Respawn", 1}, {"Finish", 2}, {"EditorOnly", 3}, {"MainCamera", 5}, {"Player", 6}, {"GameController", 7}, {"Enemy", -1}};
    // The free function is checked on the same rows as the manager, so the two lookups cannot
    // drift apart. "Enemy" stands for a name that is not built in.
    for (const auto& row : tags)
    {
        EXPECT_EQ(m_Manager->StringToTag(row.name), row.tag) << row.name;
        EXPECT_EQ(BuiltinTagNumber(row.name), row.tag) << row.name;
    }
    // Number 4 is a gap in the built-in tags, so it has no name.
    EXPECT_EQ(m_Manager->TagToString(4), "");
    EXPECT_EQ(m_Manager->TagToString(6), "Player");
    EXPECT_EQ(m_Manager->NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(m_Manager->NameToLayer("UI"), 5);
    EXPECT_EQ(m_Manager->NameToLayer("Nothing"), -1);
    EXPECT_EQ(m_Manager->LayerToName(3), "");
    EXPECT_EQ(m_Manager->LayerToName(4), "Water");
}

TEST_F(TagManagerTest, LayerIndexOutOfBoundsIsAnErrorAndAnEmptyName)
{
    // 32 is the first number past the end and -1 the last before the start.
    for (int index : {32, -1, 1000})
    {
        // A new capture for each index makes the expected count 1 every time.
        LogCapture capture;
        EXPECT_EQ(m_Manager->LayerToName(index), "");
        EXPECT_EQ(capture.Count("Layer index out of bounds"), 1) << index;
    }
}

TEST_F(TagManagerTest, UserTagsAreNumberedFrom20000AndWriteBackTheSameList)
{
    const auto data = TagStream().Names({"Enemy", "Boss"}).Names(DefaultLayerNames()).SortingLayers({{"Default", 0}}).Data();
    Read(data);
    EXPECT_EQ(m_Manager->StringToTag("Enemy"), 20000);
    EXPECT_EQ(m_Manager->StringToTag("Boss"), 20001);
    EXPECT_EQ(m_Manager->TagToString(20001), "Boss");

    StreamWriteTransfer writer(kSerializedFile);
    m_Manager->WriteToStream(writer);
    // Equal bytes show that the built-in tags were left out, since only numbers from 20000 up are
    // written.
    EXPECT_EQ(writer.GetData(), data);
}

TEST_F(TagManagerTest, EmptyTagNamesAreWrittenSoLaterTagsKeepTheirNumbers)
{
    const auto data = TagStream().Names({"Enemy", "", "Boss"}).Names(DefaultLayerNames()).SortingLayers({{"Default", 0}}).Data();
    Read(data);
    // The empty name takes 20001, so "Boss" is the third entry and gets 20002. If the writer
    // skipped the blank, a second read would give it 20001.
    ASSERT_EQ(m_Manager->StringToTag("Boss"), 20002);

    StreamWriteTransfer writer(kSerializedFile);
    m_Manager->WriteToStream(writer);
    EXPECT_EQ(writer.GetData(), data);
    TagManager* reread = NewObject<TagManager>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    reread->ReadFromStream(reader);
    EXPECT_EQ(reread->StringToTag("Boss"), 20002);
    EXPECT_EQ(reread->TagToString(20002), "Boss");
    Object::DestroyPersistentAware(reread);
}

// The two directions differ here on purpose: the name leads to the built-in 6, while number 20000
// still carries the stored name.
TEST_F(TagManagerTest, DuplicateUserTagIsLoggedAndTheBuiltInKeepsItsNumber)
{
    LogCapture capture;
    Read(TagStream().Names({"Player"}).Names(DefaultLayerNames()).SortingLayers({}).Data());
    // Stops the test if nothing was logged, because the next line reads the first record.
    ASSERT_EQ(capture.Count("Default GameObject Tag: Player already registered"), 1);
    EXPECT_EQ(capture.Records()[0].instanceID, m_Manager->GetInstanceID());
    EXPECT_EQ(m_Manager->StringToTag("Player"), 6);
    EXPECT_EQ(m_Manager->TagToString(20000), "Player");
}

TEST_F(TagManagerTest, StoredLayersNeverRenameBuiltInsAndStopAt31)
{
    std::vector<std::string> layers = DefaultLayerNames();
    layers[1] = "Renamed";
    layers[8] = "Ground";
    layers[9] = "Extra";
    layers[31] = "Last";
    // Adds eight entries, 32 to 39, which the reader must step over to reach the sorting layers.
    layers.resize(40, "Beyond");
    Read(TagStream().Names({}).Names(layers).SortingLayers({}).Data());
    EXPECT_EQ(m_Manager->LayerToName(1), "TransparentFX");
    EXPECT_EQ(m_Manager->NameToLayer("Renamed"), -1);
    EXPECT_EQ(m_Manager->NameToLayer("Ground"), 8);
    EXPECT_EQ(m_Manager->LayerToName(31), "Last");
    EXPECT_EQ(m_Manager->NameToLayer("Extra"), 9);
    EXPECT_EQ(m_Manager->NameToLayer("Beyond"), -1);
}

TEST_F(TagManagerTest, SortingLayerValuesCountFromTheDefaultLayer)
{
    // The default layer is second, so its index is 1 and each value is the list position less 1.
    Read(TagStream().Names({}).Names(DefaultLayerNames()).SortingLayers({{"Back", 17}, {"Default", 0}, {"Front", 42}}).Data());
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 1);
    struct
    {
        int32_t value;
        // Values 5 and -2 come to positions 6 and -1, outside the three entries, and so give the
        // default layer's ID 0.
        uint32_t uniqueID;
    } const fromValue[] = {{-1, 17}, {0, 0}, {1, 42}, {5, 0}, {-2, 0}};
    for (const auto& row : fromValue)
        EXPECT_EQ(m_Manager->GetSortingLayerUniqueIDFromValue(row.value), row.uniqueID) << row.value;
    EXPECT_EQ(m_Manager->GetSortingLayerValueFromUniqueID(17), -1);
    EXPECT_EQ(m_Manager->GetSortingLayerValueFromUniqueID(42), 1);
    EXPECT_EQ(m_Manager->GetSortingLayerValueFromUniqueID(99), 0);
    EXPECT_EQ(m_Manager->GetSortingLayerUniqueIDFromName("Front"), 42u);
    EXPECT_EQ(m_Manager->GetSortingLayerUniqueIDFromName(""), 0u);
    EXPECT_TRUE(m_Manager->IsValidSortingLayerUniqueID(0));
    EXPECT_TRUE(m_Manager->IsValidSortingLayerUniqueID(17));
    EXPECT_FALSE(m_Manager->IsValidSortingLayerUniqueID(18));
}

TEST_F(TagManagerTest, SortingLayersWithoutDefaultGetItInsertedAtTheFront)
{
    Read(TagStream().Names({}).Names(DefaultLayerNames()).SortingLayers({{"Back", 17}, {"Front", 42}}).Data());
    // Two entries were stored and the default is put before them, which moves Front to position 2
    // and thus to value 2. The size is asserted first because the next lines index the list.
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 3u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].uniqueID, 0u);
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
    EXPECT_EQ(m_Manager->GetSortingLayerValueFromUniqueID(42), 2);
}

// The count claims about two billion names, but only 4 bytes follow it. The reader resets before
// it reads, so the built-in tags and the default sorting layer are still there after the failure.
TEST_F(TagManagerTest, CorruptCountsAreRefusedWithoutAllocatingOrCrashing)
{
    StreamWriteTransfer writer;
    writer.Write<int32_t>(0x7FFFFFFF); // tag count far past the data
    writer.Write<int32_t>(3);
    LogCapture capture;
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    m_Manager->ReadFromStream(reader);
    EXPECT_TRUE(reader.HasFailed());
    // The stream's own corruption message, then the tag manager's.
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 2);
    EXPECT_EQ(m_Manager->StringToTag("Player"), 6);
    EXPECT_EQ(m_Manager->GetSortingLayers().size(), 1u);
}
} // namespace

namespace
{
// The stored form of an older build: layers as single string fields.
struct VersionOneTags
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;

    VersionOneTags()
    {
        TypeTreeTransfer build(tree, 0);
        StreamWriteTransfer writer;
        build.BeginField("Base", "TagManager", nullptr, 0);
        build.SetVersion(1);
        build.BeginField("tags", "vector", nullptr, 0);
        build.BeginArray("Array", "Array", nullptr, 0);
        // The tree describes an array element once, whatever the length; the count and the
        // elements themselves go only into the bytes.
        build.TransferString("data", nullptr);
        build.EndArray();
        build.EndField();
        writer.Write<int32_t>(1);
        writer.WriteString("Enemy");
        // Just three of the 32 layer fields are stored, so the read also meets absent ones. The
        // built-in field has a name of its own to show that it is ignored.
        const char* layers[][2] = {{"Builtin Layer 0", "Ignored"}, {"User Layer 8", "Water Deep"}, {"User Layer 9", "Clouds"}};
        for (const auto& layer : layers)
        {
            build.TransferString(layer[0], nullptr);
            writer.WriteString(layer[1]);
        }
        build.EndField();
        bytes.assign(writer.GetData().begin(), writer.GetData().end());
    }
};
} // namespace

TEST_F(TagManagerTest, CheckedReadOfVersionOneLayers)
{
    VersionOneTags stored;
    EXPECT_TRUE(ReadObjectChecked(*m_Manager, stored.tree, stored.bytes));

    EXPECT_EQ(m_Manager->StringToTag("Enemy"), 20000);
    EXPECT_EQ(m_Manager->LayerToName(0), "Default"); // built-in layers never change
    EXPECT_EQ(m_Manager->LayerToName(8), "Water Deep");
    EXPECT_EQ(m_Manager->NameToLayer("Clouds"), 9);
    // Layer 10 has no stored field, so nothing is registered for it.
    EXPECT_EQ(m_Manager->LayerToName(10), "");
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 1u); // absent: the default alone
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
}
