/*
 * Tests the manager mainly through byte streams that a small builder writes by hand, so the layout
 * is checked against something other than the class's own writer. The fixture registers a script
 * and a material class, installs a test persistent manager that records reads, and creates one
 * manager per test. The cases cover lookup order, closure walks and cycles, preload order, exact
 * bytes, damaged counts, the type-tree round trip, remapping and the manager slot. Expected ID
 * lists are compared in order, since order is part of what is promised.
 */
#include "Runtime/Misc/ResourceManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TestPersistentManager.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// The script asset class as the walk knows it, by name.
class TestScriptAsset : public NamedObject
{
public:
    TestScriptAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};
// Stands for a class that is not a script. Only its registered name matters, so there is no C++
// class behind it.
TypeRecord s_MaterialType;

// Copied into a standard vector so that the test library can compare and print the bytes.
std::vector<uint8_t> Vec(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The shift is larger than the IDs used here, so a reference that was passed over is easy to spot:
// 80 has to become 1080.
class AddThousand : public GenerateIDFunctor
{
public:
    int32_t GenerateID(int32_t instanceID, uint32_t) override { return instanceID + 1000; }
};

// Writes a stream the way the build writes one, straight from the layout.
class StreamBuilder
{
public:
    // Appends the integer in the machine's own byte order, which is why the streams are read with
    // flags 0, without a swap.
    StreamBuilder& Int(int32_t value)
    {
        Append(&value, 4);
        return *this;
    }
    // Puts the instance ID in the file ID's place with path ID 0, 12 bytes in all. The tests
    // expect the read to give that same number back as the instance ID.
    StreamBuilder& Reference(int32_t instanceID)
    {
        const int64_t pathID = 0;
        Append(&instanceID, 4);
        Append(&pathID, 8);
        return *this;
    }
    // The length counts the text without its padding: "ui/icon" takes 4 + 7 + 1 = 12 bytes, "abcd"
    // takes 4 + 4 = 8.
    StreamBuilder& Key(const char* text)
    {
        Int(static_cast<int32_t>(std::strlen(text)));
        Append(text, std::strlen(text));
        return Align();
    }
    // Pads relative to the start of the stream, and adds nothing when the size is already a
    // multiple of 4.
    StreamBuilder& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    dynamic_array<uint8_t> Build() const { return dynamic_array<uint8_t>(bytes.begin(), bytes.end(), kMemTempAlloc); }
    std::vector<uint8_t> bytes;

private:
    void Append(const void* data, size_t size)
    {
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    }
};

// One line of the dependency table in plain integers, which Stream turns into references.
struct Row
{
    int32_t object;
    std::vector<int32_t> dependencies;
};

class ResourceManagerTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        // The name has to be exactly this one, because the preload recognises scripts by comparing
        // the class name.
        RegisterObjectClass({&TestScriptAsset::s_Type, NamedObject::GetTypeStatic(), "NovaScript", "", "Core", 115, sizeof(TestScriptAsset),
                             &ProduceObjectOfType<TestScriptAsset>});
        // Registered without a factory: the tests look this class up but do not create an object
        // of it.
        RegisterObjectClass({&s_MaterialType, NamedObject::GetTypeStatic(), "Material", "", "Core", 21, 16, nullptr});
    }
    void SetUp() override
    {
        // The base fixture comes first, as the object created last needs the classes registered.
        // TearDown goes through the steps in reverse.
        ObjectModelTest::SetUp();
        SetPersistentManager(&m_Files);
        m_Manager = NewObject<ResourceManager>();
    }
    void TearDown() override
    {
        Object::DestroyPersistentAware(m_Manager);
        // The pointer refers to a member of this fixture, so it must be withdrawn before the
        // fixture is destroyed.
        SetPersistentManager(nullptr);
        ObjectModelTest::TearDown();
    }

    // A stream of the entries in the given order and the rows.
    static dynamic_array<uint8_t> Stream(const std::vector<std::pair<const char*, int32_t>>& entries, const std::vector<Row>& rows)
    {
        StreamBuilder builder;
        builder.Int(static_cast<int32_t>(entries.size()));
        for (const auto& entry : entries)
            builder.Key(entry.first).Reference(entry.second);
        builder.Int(static_cast<int32_t>(rows.size()));
        for (const Row& row : rows)
        {
            builder.Reference(row.object).Int(static_cast<int32_t>(row.dependencies.size()));
            for (int32_t dependency : row.dependencies)
                builder.Reference(dependency);
            // Adds nothing for these rows, as counts and references are multiples of 4, but keeps
            // the builder in step with the stream form.
            builder.Align();
        }
        return builder.Align().Build();
    }
    // Keeps the order of the range, so a comparison also checks how equal keys are arranged.
    static std::vector<int32_t> IDs(ResourceManager::range range)
    {
        std::vector<int32_t> ids;
        for (auto it = range.first; it != range.second; ++it)
            ids.push_back(it->second.GetInstanceID());
        return ids;
    }
    // Starts from an empty array, so the result is the whole closure with the start in front.
    std::vector<int32_t> Collect(int32_t id) const
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        m_Manager->CollectDependencies(id, ids);
        return std::vector<int32_t>(ids.begin(), ids.end());
    }

    // Its list of read objects shows which IDs the preload asked for, and in what order.
    TestPersistentManager m_Files;
    ResourceManager* m_Manager = nullptr;
};
} // namespace

TEST_F(ResourceManagerTest, PathsAreFoundLowerCasedWithEqualKeysInReadOrder)
{
    // The last key equals the first but arrives after greater ones, so the read has to place 12
    // behind 10 although its insertion hint points to the end.
    ReadObjectFromBytes(*m_Manager, Stream({{"textures/a", 10}, {"textures/b", 14}, {"Textures/A", 16}, {"textures/a", 12}}, {}), 0);

    struct Case
    {
        const char* path;
        std::vector<int32_t> found;
    };
    const Case cases[] = {
        {"Textures/A", {10, 12}},  // texture read first, then the sprite
        {"textures/a", {10, 12}},
        {"TEXTURES\\A", {}},        // only letters are lower-cased
        {"textures/", {}},
        {"textures/ab", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IDs(m_Manager->GetPathRange(core::string(c.path))), c.found) << c.path;

    // A key holding an upper-case letter is never found by path, but it is listed.
    EXPECT_EQ(IDs(m_Manager->GetAllResources()), (std::vector<int32_t>{16, 10, 12, 14}));
    // The fixture creates the manager without putting it into its slot.
    EXPECT_EQ(GetResourceManager(), nullptr);
}

// The rows are given as 9, 3, 5 and have to come out as 3, 5, 9. They also form the cycle 3, 5, 9,
// 3, so the walks end only if repeated IDs are refused.
TEST_F(ResourceManagerTest, RowsAreSortedAfterTheReadAndWalkedOncePerID)
{
    ReadObjectFromBytes(*m_Manager, Stream({}, {{9, {3}}, {3, {5, 7}}, {5, {9}}}), 0);
    ASSERT_EQ(m_Manager->GetDependentAssets().size(), 3u);
    EXPECT_EQ(m_Manager->GetDependentAssets()[0].m_Object.GetInstanceID(), 3);
    EXPECT_EQ(m_Manager->GetDependentAssets()[2].m_Object.GetInstanceID(), 9);

    struct Case
    {
        int32_t start;
        std::vector<int32_t> collected;
    };
    // From 3 the walk goes to 5, then to 9, whose only dependency 3 is already collected, and only
    // then to 7. That puts 9 before 7: depth first, not level by level.
    const Case cases[] = {
        {3, {3, 5, 9, 7}},
        {9, {9, 3, 5, 7}},
        {5, {5, 9, 3, 7}},
        {7, {7}},   // no row: only the ID itself
        {4, {4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Collect(c.start), c.collected) << c.start;

    // The collection appends to what the array holds and skips IDs already in it.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    // As 5 is already present, its row is not entered, so 9 is missing from the result although 3
    // depends on it through 5.
    ids.push_back(5);
    m_Manager->CollectDependencies(3, ids);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{5, 3, 7}));
}

TEST_F(ResourceManagerTest, ACycleIsCollectedAndPreloadedOncePerPass)
{
    ReadObjectFromBytes(*m_Manager, Stream({}, {{21, {23}}, {23, {21}}}), 0);
    EXPECT_EQ(Collect(21), (std::vector<int32_t>{21, 23}));

    // The walk starts at 21 without loading it, loads 23, follows that row back to 21 and loads it
    // as a dependency. There it stops, as the row of 21 was already visited.
    m_Manager->PreloadDependencies(21);
    // Neither is a script: the first pass loads nothing, the second B then A.
    EXPECT_EQ(m_Files.readObjects, (std::vector<int32_t>{23, 21}));
}

// The first pass walks through the material without loading it and reaches the nested script 37
// before script 35. The second takes all dependencies in table order, 33, 39, 37, 35, so both
// scripts show up again.
TEST_F(ResourceManagerTest, ScriptAssetsOfTheClosureLoadInTheFirstPass)
{
    const int32_t object = 31, material = 33, script = 35, nestedScript = 37, shader = 39;
    // The shader gets no class on purpose: an ID of unknown class must be left to the second pass.
    m_Files.AddSerializedClass(material, &s_MaterialType);
    m_Files.AddSerializedClass(script, TestScriptAsset::GetTypeStatic());
    m_Files.AddSerializedClass(nestedScript, TestScriptAsset::GetTypeStatic());
    ReadObjectFromBytes(*m_Manager, Stream({}, {{object, {material, script}}, {material, {shader, nestedScript}}}), 0);

    m_Manager->PreloadDependencies(object);
    EXPECT_EQ(m_Files.readObjects, (std::vector<int32_t>{nestedScript, script, material, shader, nestedScript, script}));

    // A loaded object answers its class itself.
    m_Files.readObjects.clear();
    // No serialized class is recorded for this ID, so the type can come only from the live object.
    Object* loadedScript = NewObject<TestScriptAsset>();
    dynamic_array<ResourceManager_Dependency> rows(kMemTempAlloc);
    rows.resize_initialized(1);
    rows[0].m_Object = PPtr<Object>(41);
    rows[0].m_Dependencies.push_back(PPtr<Object>(loadedScript->GetInstanceID()));
    // Goes through the setter instead of a stream, so the table left by the earlier read is
    // replaced as a whole.
    m_Manager->SetDependentAssets(rows);
    m_Manager->PreloadDependencies(41);
    EXPECT_TRUE(m_Files.readObjects.empty());  // found in the registry, nothing read
    Object::DestroyPersistentAware(loadedScript);
}

TEST_F(ResourceManagerTest, TheStreamFormIsLaidOutByteForByte)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*m_Manager, bytes, 0);
    // An empty manager writes just its two counts, 4 zero bytes each.
    EXPECT_EQ(Vec(bytes), std::vector<uint8_t>(8, 0));

    // The entries are given against key order, so the write that follows shows the sorting and not
    // a copy of the input.
    const dynamic_array<uint8_t> stream = Stream({{"ui/icon", 40}, {"abcd", 42}}, {{44, {40, 42}}, {46, {}}});
    ReadObjectFromBytes(*m_Manager, stream, 0);
    WriteObjectToBytes(*m_Manager, bytes, 0);
    // Written in key order: "abcd" before "ui/icon".
    EXPECT_EQ(Vec(bytes), Vec(Stream({{"abcd", 42}, {"ui/icon", 40}}, {{44, {40, 42}}, {46, {}}})));
    // Adds up the layout by hand: 4 for the entry count, 20 for "abcd", 24 for "ui/icon", 4 for
    // the row count, then rows of 40 and 16, which makes 108 bytes.
    EXPECT_EQ(Vec(stream).size(), 4u + (4 + 4 + 12) + (4 + 8 + 12) + 4u + (12 + 4 + 24) + (12 + 4));
}

// Each case damages a valid stream of 56 bytes and reads it into a manager that already holds a
// known index. The old entry and the old row must both survive, so a half-applied read would show.
TEST_F(ResourceManagerTest, CountsThatTheBytesCannotHoldKeepTheOldIndex)
{
    const dynamic_array<uint8_t> good = Stream({{"a", 50}}, {{50, {52}}});
    // Skips the entry count (4), the key "a" with its length and padding (4 + 1 + 3) and the
    // reference (12), so the row count lies at byte 24 and the dependency count at 24 + 4 + 12 =
    // 40.
    const size_t rowCountAt = 4 + 8 + 12;
    struct Case
    {
        const char* what;
        size_t keep;
        size_t patchAt;
        int32_t patch;
    };
    // The cuts also fail at a count: with 50 bytes kept, one dependency needs 12 and 6 are left;
    // with 6 kept, one entry needs 16 and 2 are left.
    const Case cases[] = {
        {"entry count far beyond the data", good.size(), 0, 0x10000000},
        {"negative entry count", good.size(), 0, -5},
        {"row count beyond the data", good.size(), rowCountAt, 1000},
        {"dependency count beyond the data", good.size(), rowCountAt + 4 + 12, 0x7fffffff},
        {"cut inside a row", good.size() - 6, 0, 0},
        {"cut inside the key", 6, 0, 0},
    };
    for (const Case& c : cases)
    {
        // A new manager for each case, so that one case cannot hide or cause a failure in the
        // next.
        ResourceManager* target = NewObject<ResourceManager>();
        ReadObjectFromBytes(*target, Stream({{"kept", 60}}, {{60, {62}}}), 0);
        dynamic_array<uint8_t> damaged(good.begin(), good.begin() + c.keep, kMemTempAlloc);
        // A patch of 0 marks a case that only cuts the stream and overwrites nothing.
        if (c.patch != 0)
            std::memcpy(damaged.data() + c.patchAt, &c.patch, 4);
        LogCapture capture;
        ReadObjectFromBytes(*target, damaged, 0);
        EXPECT_EQ(IDs(target->GetAllResources()), (std::vector<int32_t>{60})) << c.what;
        ASSERT_EQ(target->GetDependentAssets().size(), 1u) << c.what;
        EXPECT_EQ(target->GetDependentAssets()[0].m_Object.GetInstanceID(), 60) << c.what;
        Object::DestroyPersistentAware(target);
    }
}

TEST_F(ResourceManagerTest, TheTypeTreeDescribesTheStreamAndReadsItBack)
{
    // Two equal keys check that their order survives the round trip, and the rows are given as 74,
    // 72 so that the sort has something to do.
    ReadObjectFromBytes(*m_Manager, Stream({{"sounds/click", 70}, {"sounds/click", 72}}, {{74, {70}}, {72, {}}}), 0);
    TypeTree tree;
    BuildTypeTreeForObject(*m_Manager, tree, 0);
    struct Case
    {
        const char* path;
        const char* type;
    };
    // The paths step through the "Array" and "data" nodes, so the nesting is checked along with
    // the type names.
    const Case cases[] = {
        {"m_Container", "map"},
        {"m_Container.Array", "Array"},
        {"m_Container.Array.data", "pair"},
        {"m_Container.Array.data.first", "string"},
        {"m_Container.Array.data.first.Array.data", "char"},
        {"m_Container.Array.data.second", "PPtr<Object>"},
        {"m_Container.Array.data.second.m_PathID", "SInt64"},
        {"m_DependentAssets", "vector"},
        {"m_DependentAssets.Array.data", "ResourceManager_Dependency"},
        {"m_DependentAssets.Array.data.m_Object", "PPtr<Object>"},
        {"m_DependentAssets.Array.data.m_Dependencies.Array.data", "PPtr<Object>"},
    };
    for (const Case& c : cases)
    {
        TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.GetTypeName(), c.type) << c.path;
    }
    EXPECT_STREQ(tree.Root().GetTypeName(), "ResourceManager");

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*m_Manager, bytes, 0);
    // Read into a second manager, so that nothing left in the first can make the comparison pass.
    ResourceManager* copy = NewObject<ResourceManager>();
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes));
    EXPECT_EQ(IDs(copy->GetPathRange(core::string("Sounds/Click"))), (std::vector<int32_t>{70, 72}));
    ASSERT_EQ(copy->GetDependentAssets().size(), 2u);
    EXPECT_EQ(copy->GetDependentAssets()[0].m_Object.GetInstanceID(), 72);  // sorted after the read
    EXPECT_EQ(copy->GetDependentAssets()[1].m_Dependencies.size(), 1u);

    // A stored tree without the table leaves the table as it was.
    TypeTree older = tree;
    // Renames the node in a copy of the tree while the bytes stay the same. The reader then finds
    // no field of the expected name, but must still take over the container that precedes it.
    older.SetName(older.Root().FindChildByPath("m_DependentAssets"), "m_Other");
    ResourceManager* partial = NewObject<ResourceManager>();
    ASSERT_TRUE(ReadObjectChecked(*partial, older, bytes));
    EXPECT_EQ(IDs(partial->GetAllResources()), (std::vector<int32_t>{70, 72}));
    EXPECT_TRUE(partial->GetDependentAssets().empty());
    Object::DestroyPersistentAware(copy);
    Object::DestroyPersistentAware(partial);
}

// Covers the three places that hold a reference: a container value, a row's object and a row's
// dependencies. Two dependencies show that the whole list is visited.
TEST_F(ResourceManagerTest, RemappingPassesEveryReference)
{
    ReadObjectFromBytes(*m_Manager, Stream({{"a", 80}}, {{82, {84, 86}}}), 0);
    AddThousand functor;
    // The new IDs are looked for in the manager itself, so the transfer has to be one that writes
    // back.
    RemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    m_Manager->RemapReferences(transfer);
    EXPECT_EQ(IDs(m_Manager->GetPathRange(core::string("a"))), (std::vector<int32_t>{1080}));
    const ResourceManager_Dependency& row = m_Manager->GetDependentAssets()[0];
    EXPECT_EQ(row.m_Object.GetInstanceID(), 1082);
    EXPECT_EQ(row.m_Dependencies[0].GetInstanceID(), 1084);
    EXPECT_EQ(row.m_Dependencies[1].GetInstanceID(), 1086);
    EXPECT_TRUE(m_Manager->QueryFlag12());
    EXPECT_STREQ(m_Manager->GetName(), "ResourceManager");
}

TEST_F(ResourceManagerTest, TheManagerOfSlotTwelve)
{
    SetManagerInContext(kResourceManager, m_Manager);
    EXPECT_EQ(GetResourceManager(), m_Manager);
    // The cleanup has to empty the slot, or it would still point to the manager after TearDown
    // destroys it.
    m_Manager->CleanupBeforeDestroy();
    EXPECT_EQ(GetResourceManager(), nullptr);
}
