/*
 * Checks the preload data class from global-manager loading down to single stream bytes. The first
 * fixture registers the class, installs a test persistent manager and owns the objects the tests
 * create; the second adds a filled sample object. The transfer tests write that sample to bytes,
 * read it back by stream and by type tree, damage the bytes and remap the references. Several
 * expected values depend on the exact sizes of the sample's name and lists, so changing the sample
 * means recomputing them.
 */
#include "Runtime/PreloadManager/PreloadData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TestPersistentManager.h"

namespace
{
class PreloadDataTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterPreloadDataClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetPersistentManager(&m_Files);
    }
    void TearDown() override
    {
        // The objects go first, while the persistent manager is still installed and the classes
        // are still registered.
        for (Object* object : m_Created)
            Object::DestroyPersistentAware(object);
        SetPersistentManager(nullptr);
        // Registering the class installed this accessor outside the fixture, so it is cleared here
        // and does not carry over into the next test.
        SetPreloadDataAssetsAccessor(nullptr);
        ObjectModelTest::TearDown();
    }
    // Creates an object that TearDown destroys. A test must not destroy it itself, or it would be
    // destroyed twice.
    template<typename T>
    T* Make()
    {
        T* object = NewObject<T>();
        m_Created.push_back(object);
        return object;
    }

    TestPersistentManager m_Files;
    std::vector<Object*> m_Created;
};

TEST_F(PreloadDataTest, LoadingTheGlobalManagersLoadsTheListedAssetsInOrder)
{
    PreloadData* preload = Make<PreloadData>();
    // The IDs are unsorted and include a 0, so the test would notice loading that sorts the list
    // or skips null references.
    for (int32_t id : {505, 501, 0, 503})
        preload->GetAssets().push_back(PPtr<Object>(id));
    m_Files.AddFileObject("globalgamemanagers.assets", 1, preload->GetInstanceID());

    EXPECT_EQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 0), "");
    EXPECT_EQ(m_Files.loadedObjects, (std::vector<int32_t>{505, 501, 0, 503}));
}

TEST_F(PreloadDataTest, TheAccessorAppendsAndIgnoresObjectsOfOtherClasses)
{
    PreloadData* preload = Make<PreloadData>();
    preload->GetAssets().push_back(PPtr<Object>(42));
    dynamic_array<int32_t> ids(kMemTempAlloc);
    // An entry that is there beforehand shows that the accessor appends: 7 must stay in front of
    // 42.
    ids.push_back(7);
    CopyPreloadDataAssets(preload, ids);
    // NamedObject is the base of PreloadData, not derived from it, so the type check turns it away
    // and nothing is added.
    CopyPreloadDataAssets(Make<NamedObject>(), ids);
    CopyPreloadDataAssets(nullptr, ids);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(ids[1], 42);
}
} // namespace

namespace
{
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::string> Dependencies(const PreloadData& preload)
{
    std::vector<std::string> names;
    for (const SharedConstString& name : preload.GetDependencies())
        names.push_back(name.c_str());
    return names;
}

std::vector<int32_t> Assets(const PreloadData& preload)
{
    std::vector<int32_t> ids;
    for (const PPtr<Object>& asset : preload.GetAssets())
        ids.push_back(asset.GetInstanceID());
    return ids;
}

// Maps each ID to a predictable new one, so the remapped values can be worked out by hand: 12
// gives 1012.
class AddThousand : public GenerateIDFunctor
{
public:
    int32_t GenerateID(int32_t instanceID, uint32_t) override { return instanceID + 1000; }
};

class PreloadDataTransferTest : public PreloadDataTest
{
protected:
    // The values exercise edge cases: a 13-character name that needs padding, a negative ID, one
    // dependency of 8 characters that needs no padding and one of a single character that does,
    // and a flag that differs from its default.
    PreloadData* MakeFilled()
    {
        PreloadData* preload = Make<PreloadData>();
        preload->SetName("sharedassets0");
        preload->GetAssets().push_back(PPtr<Object>(12));
        preload->GetAssets().push_back(PPtr<Object>(-4));
        preload->GetDependencies().emplace_back("bundle-a");
        preload->GetDependencies().emplace_back("b");
        preload->SetExplicitDataLayout(true);
        return preload;
    }
};
} // namespace

TEST_F(PreloadDataTransferTest, TheStreamFormIsLaidOutByteForByte)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> dependencies;
        std::vector<uint8_t> bytes;
    };
    // The 13 zero bytes of the first case are 4 for the name length, 4 for each of the two counts
    // and 1 for the flag. The other two cases both come to 25 bytes, because 5 characters plus 3
    // of padding take the same room as 8 characters.
    const Case cases[] = {
        {"empty record: name, two zero counts, one byte", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a 5-byte name gets 3 padding bytes",
         {"abcde"},
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 0}},
        {"an 8-byte name gets none",
         {"abcdefgh"},
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0}},
    };
    for (const Case& c : cases)
    {
        PreloadData* preload = Make<PreloadData>();
        for (const char* name : c.dependencies)
            preload->GetDependencies().emplace_back(name);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBytes(*preload, bytes, 0);
        EXPECT_EQ(Bytes(bytes), c.bytes) << c.what;
    }

    // An asset reference is 12 bytes (file ID, then the 64-bit path ID), then padding.
    PreloadData* withAsset = Make<PreloadData>();
    withAsset->GetAssets().push_back(PPtr<Object>(7));
    withAsset->SetExplicitDataLayout(true);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*withAsset, bytes, 0);
    // In order: 4 bytes of name length, the count 1, the reference with 7 in its first four bytes
    // and eight zero bytes after it, the dependency count 0, and the flag. That makes 4 + 4 + 12 +
    // 4 + 1 = 25.
    EXPECT_EQ(Bytes(bytes), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(PreloadDataTransferTest, StreamAndCheckedReadsGiveBackWhatWasWritten)
{
    PreloadData* source = MakeFilled();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*source, bytes, 0);

    PreloadData* streamed = Make<PreloadData>();
    ReadObjectFromBytes(*streamed, bytes, 0);
    EXPECT_STREQ(streamed->GetName(), "sharedassets0");
    EXPECT_EQ(Assets(*streamed), (std::vector<int32_t>{12, -4}));
    EXPECT_EQ(Dependencies(*streamed), (std::vector<std::string>{"bundle-a", "b"}));
    EXPECT_TRUE(streamed->GetExplicitDataLayout());

    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    std::vector<std::string> fields;
    // Walks the direct children in order, since the checked read depends on the tree matching the
    // order in which the stream was written.
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        fields.push_back(std::string(child.GetName()) + ":" + child.GetTypeName());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name:string", "m_Assets:vector", "m_Dependencies:vector", "m_ExplicitDataLayout:bool"}));
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Assets.Array.data").GetTypeName(), "PPtr<Object>");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Dependencies.Array.data").GetTypeName(), "string");
    EXPECT_EQ(tree.Root().FindChildByPath("m_ExplicitDataLayout").GetNode().m_ByteSize, 1);

    PreloadData* checked = Make<PreloadData>();
    // The bytes come from the stream write and the tree from BuildTypeTree, so this fails if the
    // two disagree about the layout.
    ASSERT_TRUE(ReadObjectChecked(*checked, tree, bytes));
    EXPECT_EQ(Assets(*checked), (std::vector<int32_t>{12, -4}));
    EXPECT_EQ(Dependencies(*checked), (std::vector<std::string>{"bundle-a", "b"}));
    EXPECT_TRUE(checked->GetExplicitDataLayout());

    // A stored tree without the flag leaves it false.
    TypeTree older = tree;
    // The byte with the value 1 is still in the data, but under a name the class does not ask for.
    // The flag staying false shows that fields are matched by name and not by position.
    older.SetName(older.Root().FindChildByPath("m_ExplicitDataLayout"), "m_SomethingElse");
    PreloadData* fromOlder = Make<PreloadData>();
    ASSERT_TRUE(ReadObjectChecked(*fromOlder, older, bytes));
    EXPECT_EQ(Dependencies(*fromOlder), (std::vector<std::string>{"bundle-a", "b"}));
    EXPECT_FALSE(fromOlder->GetExplicitDataLayout());
}

TEST_F(PreloadDataTransferTest, CountsThatTheBytesCannotHoldKeepTheOldLists)
{
    PreloadData* source = MakeFilled();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*source, bytes, 0);
    // The name takes 4 bytes of length and 13 characters padded to 16, which puts the asset count
    // at offset 20. The two references fill offsets 24 to 47, and the dependency count follows at
    // 48.
    const size_t assetCountAt = 4 + 16;  // after the padded name "sharedassets0"

    struct Case
    {
        const char* what;
        size_t keep;            // bytes kept of the stream
        int32_t assetCount;     // replaces the stored asset count when not 0
    };
    // The whole stream is 73 bytes. The third case keeps 30, leaving 6 bytes after a count that
    // needs 24. The last keeps 67: its dependency count of 2 passes the check, and the read fails
    // inside the second name's length, which begins at offset 64.
    const Case cases[] = {
        {"asset count far beyond the data", bytes.size(), 0x7fffffff},
        {"negative asset count", bytes.size(), -1},
        {"cut inside the assets", assetCountAt + 10, 0},
        {"cut inside the dependencies", bytes.size() - 6, 0},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> damaged(bytes.begin(), bytes.begin() + c.keep, kMemTempAlloc);
        if (c.assetCount != 0)
            std::memcpy(damaged.data() + assetCountAt, &c.assetCount, 4);
        PreloadData* target = Make<PreloadData>();
        // The old content differs from the sample's, so a list that was kept can be told from one
        // that was read.
        target->GetAssets().push_back(PPtr<Object>(99));
        target->GetDependencies().emplace_back("kept");
        LogCapture capture;
        ReadObjectFromBytes(*target, damaged, 0);
        EXPECT_EQ(Dependencies(*target), (std::vector<std::string>{"kept"})) << c.what;
        // 28 is the 4-byte count plus two 12-byte references, so this holds for a stream that ends
        // before its asset list does.
        if (c.keep < assetCountAt + 28)
        {
            EXPECT_EQ(Assets(*target), (std::vector<int32_t>{99})) << c.what;
        }
        // The source had the flag set. It comes after both lists, so a read that stops in either
        // of them leaves the target's default.
        EXPECT_FALSE(target->GetExplicitDataLayout()) << c.what;
    }
}

TEST_F(PreloadDataTransferTest, RemappingChangesOnlyTheAssets)
{
    PreloadData* preload = MakeFilled();
    AddThousand functor;
    RemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    preload->RemapReferences(transfer);
    // 12 + 1000 and -4 + 1000. The names and the flag hold no references and must come through
    // unchanged.
    EXPECT_EQ(Assets(*preload), (std::vector<int32_t>{1012, 996}));
    EXPECT_EQ(Dependencies(*preload), (std::vector<std::string>{"bundle-a", "b"}));
    EXPECT_STREQ(preload->GetName(), "sharedassets0");
    EXPECT_TRUE(preload->GetExplicitDataLayout());

    // Without write-back the functor's results are dropped. Had they been stored, the IDs would
    // now be 2012 and 1996.
    RemapTransfer readOnly(0, false);
    readOnly.SetGenerateIDFunctor(&functor);
    preload->RemapReferences(readOnly);
    EXPECT_EQ(Assets(*preload), (std::vector<int32_t>{1012, 996}));
    EXPECT_TRUE(preload->QueryFlag12());
}
