/*
 * Exercises the registry through its global functions: tests register records, number them where
 * indices matter, and check ranges, lookups, logged errors and callback order. The fixture creates
 * a registry before a test and destroys it afterwards, but keeps the records and names itself,
 * because the registry stores pointers to them and writes to the records even while it is being
 * destroyed. Some tests share a large tree built from a table, while the others register just the
 * few types they need.
 */
#include "Runtime/BaseClasses/TypeRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/BaseClasses/EngineTypeFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Registers types into a fresh global registry with records owned by the test.
class TypeRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_HadRegistry = GetTypeRegistry() != nullptr;
        // Skipping here keeps the test body from running, but TearDown still runs; m_HadRegistry
        // then stops it from destroying a registry the test did not create.
        if (m_HadRegistry)
            GTEST_SKIP() << "a registry is already running";
        CreateTypeRegistry();
    }
    void TearDown() override
    {
        if (!m_HadRegistry)
            DestroyTypeRegistry();
    }

    // Returns the destination record, which holds the registered copy and later receives the
    // index. Numbering is left to the caller, so several types can be added first.
    TypeRecord* Add(const char* name, const TypeRecord* base, int32_t id, bool isAbstract = false, bool excluded = false)
    {
        m_Names.emplace_back(name);
        TypeRecord& record = m_Records.emplace_back();
        TypeRegistration registration;
        registration.record.base = base;
        registration.record.className = m_Names.back().c_str();
        registration.record.module = "Core";
        registration.record.persistentTypeID = id;
        registration.record.size = 16;
        registration.record.isAbstract = isAbstract;
        registration.record.isExcluded = excluded;
        registration.destination = &record;
        RegisterRuntimeType(registration);
        return &record;
    }

    // Looked up on each call, so it is null until a type with ID 0 is registered.
    TypeRecord* Object() { return FindTypeByPersistentID(0); }

    // The whole engine tree plus the twelve value types.
    void RegisterEngineTree()
    {
        // Object has to be present before the second pass below, which finds bases by name.
        Add("Object", nullptr, 0, true);
        static const char* const kValueTypes[] = {"int", "bool", "float", "NovaObject", "Collision", "Vector3f", "RootMotionData",
                                                  "Collision2D", "AudioMixerLiveUpdateFloat", "AudioMixerLiveUpdateBool", "Polygon2D", "void"};
        for (int i = 0; i < 12; ++i)
            RegisterNonObjectType(100000 + i, &m_Records.emplace_back(), kValueTypes[i], "");
        for (const EngineTypeFixtureEntry& entry : kEngineTypeFixture)
        {
            const char* name = entry.qualifiedName;
            // Drops the qualifier, since types are registered under their plain names: "A::B"
            // becomes "B".
            if (const char* separator = std::strstr(name, "::"))
                name = separator + 2;
            Add(name, nullptr, entry.persistentTypeID, entry.isAbstract);
        }
        // Bases are set once all records exist.
        for (const EngineTypeFixtureEntry& entry : kEngineTypeFixture)
        {
            const char* baseName = entry.baseName;
            if (const char* separator = std::strstr(baseName, "::"))
                baseName = separator + 2;
            // Writes the base straight into the registered record, because registering the ID
            // again would be reported as a conflict. It has to happen before numbering, which
            // builds the tree from these pointers.
            FindTypeByPersistentID(entry.persistentTypeID)->base = FindTypeByName(baseName);
        }
        GetTypeRegistry()->AssignRuntimeTypeIndices();
    }

    bool m_HadRegistry = false;
    // A deque keeps its elements in place when it grows at the end. The registry holds pointers to
    // these records and to the characters of the names, and a short string may store its
    // characters inside the string object, so a vector that moved its elements would break both.
    std::deque<TypeRecord> m_Records;
    std::deque<std::string> m_Names;
};

TEST_F(TypeRegistryTest, EngineTreeIsNumberedInPreOrderWithSiblingsByName)
{
    RegisterEngineTree();
    const TypeRecord* object = Object();
    EXPECT_EQ(object->runtimeTypeIndex, 0u);
    EXPECT_EQ(object->descendantCount, 207u);
    // The 207 types of the Object tree, Object included, plus the 12 value types.
    EXPECT_EQ(GetTypeRegistry()->GetTypeCount(), 219u);
    for (uint32_t i = 0; i < GetTypeRegistry()->GetTypeCount(); ++i)
    {
        const TypeRecord* type = GetTypeByRuntimeIndex(i);
        ASSERT_NE(type, nullptr) << i;
        EXPECT_EQ(type->runtimeTypeIndex, i);
        EXPECT_TRUE(type->IsDerivedFrom(type)) << type->className;
        // Object has index 0 and size 207, so exactly the indices 0 to 206 pass the range test.
        EXPECT_EQ(type->IsDerivedFrom(object), i < 207) << type->className;
    }

    const TypeRecord* collider2D = FindTypeByName("Collider2D");
    const char* const kChildren[] = {"BoxCollider2D", "CapsuleCollider2D", "CircleCollider2D", "CompositeCollider2D",
                                     "EdgeCollider2D", "PolygonCollider2D", "TilemapCollider2D"};
    // Collider2D itself plus its seven children. As that leaves no room for grandchildren, the
    // children sit directly behind it at offsets 1 to 7, in name order.
    EXPECT_EQ(collider2D->descendantCount, 8u);
    for (uint32_t i = 0; i < 7; ++i)
    {
        const TypeRecord* child = GetTypeByRuntimeIndex(collider2D->runtimeTypeIndex + 1 + i);
        EXPECT_STREQ(child->className, kChildren[i]);
        EXPECT_TRUE(child->IsDerivedFrom(FindTypeByName("Behaviour")));
        EXPECT_FALSE(child->IsDerivedFrom(FindTypeByName("Renderer")));
    }

    // Value types follow the whole Object tree.
    EXPECT_GE(FindTypeByName("int")->runtimeTypeIndex, 207u);
    // The value types are separate roots, each with a range of one. Their order among themselves
    // follows a hash map, so only the lower bound of the index is checked above.
    EXPECT_EQ(FindTypeByName("int")->descendantCount, 1u);
    EXPECT_STREQ(FindTypeByName("Component")->classNamespace, "");
}

TEST_F(TypeRegistryTest, FindAllDerivedTypesListsTheSubtreeWithOrWithoutAbstractTypes)
{
    RegisterEngineTree();
    const TypeRecord* behaviour = FindTypeByName("Behaviour");
    dynamic_array<const TypeRecord*> all(kMemTest);
    FindAllDerivedTypes(behaviour, all, false);
    ASSERT_EQ(all.size(), behaviour->descendantCount);
    // In pre-order a base comes before its subclasses, so the type asked for is the first entry.
    EXPECT_EQ(all[0], behaviour);

    dynamic_array<const TypeRecord*> concrete(kMemTest);
    FindAllDerivedTypes(behaviour, concrete, true);
    EXPECT_LT(concrete.size(), all.size());
    for (const TypeRecord* type : concrete)
    {
        EXPECT_FALSE(type->isAbstract) << type->className;
        EXPECT_TRUE(type->IsDerivedFrom(behaviour));
    }
    // The loop above would also pass on an empty list; finding one known concrete type shows that
    // the filter keeps what it should.
    bool foundAudioSource = false;
    for (const TypeRecord* type : concrete)
        foundAudioSource |= std::strcmp(type->className, "AudioSource") == 0;
    EXPECT_TRUE(foundAudioSource);
}

TEST_F(TypeRegistryTest, NameLookupIsExactUnlessCaseInsensitiveIsAsked)
{
    RegisterEngineTree();
    const TypeRecord* tagManager = FindTypeByPersistentID(78);
    EXPECT_EQ(FindTypeByName("TagManager"), tagManager);
    // The same spelling misses in the exact lookup and is found by the scan that ignores case.
    EXPECT_EQ(FindTypeByName("tagmanager"), nullptr);
    EXPECT_EQ(FindTypeByName("tagmanager", true), tagManager);
    EXPECT_EQ(FindTypeByName("NoSuchClass", true), nullptr);
    EXPECT_EQ(FindTypeByPersistentID(424242), nullptr);
}

TEST_F(TypeRegistryTest, ConflictingClassIDIsReportedAndTheLaterRegistrationWins)
{
    TypeRecord* object = Add("Object", nullptr, 0, true);
    Add("First", object, 500);
    LogCapture capture;
    // The count is compared with its earlier value, since other tests in the same process may have
    // raised it. The conflict is expected to break into the debugger once.
    const int breaksBefore = TestEnvironment::DebugBreakCount();
    TypeRecord* second = Add("Second", object, 500);
    EXPECT_EQ(capture.Count("ClassID 500 (Second) conflicts with that of another class (First). Please resolve the conflict."), 1);
    EXPECT_EQ(TestEnvironment::DebugBreakCount(), breaksBefore + 1);
    EXPECT_EQ(FindTypeByPersistentID(500), second);
    // ID and name are filed separately: Second takes over ID 500, but the entry under the name
    // First is untouched.
    EXPECT_NE(FindTypeByName("First"), nullptr);
}

TEST_F(TypeRegistryTest, ExcludedTypesAreKnownByIDOnly)
{
    TypeRecord* object = Add("Object", nullptr, 0, true);
    TypeRecord* hidden = Add("Hidden", object, 600, false, true);
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    EXPECT_EQ(FindTypeByPersistentID(600), hidden);
    EXPECT_EQ(FindTypeByName("Hidden"), nullptr);
    EXPECT_EQ(hidden->runtimeTypeIndex, kUnassignedRuntimeTypeIndex);
    // The one type counted is Object itself; Hidden got no node and so adds nothing to its base's
    // range.
    EXPECT_EQ(object->descendantCount, 1u);
}

TEST_F(TypeRegistryTest, ANextRegistryWithoutAClassDoesNotSeeTheRangeOfTheLastOne)
{
    TypeRecord* object = Add("Object", nullptr, 0, true);
    TypeRecord* component = Add("Component", object, 2);
    Add("Transform", component, 4);
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    ASSERT_EQ(component->descendantCount, 2u);

    // The classes' records live on; the next registry numbers only what it is given.
    DestroyTypeRegistry();
    // The fixture's TearDown destroys this second registry, so the test does not have to.
    CreateTypeRegistry();
    TypeRegistration asset;
    asset.record.base = object;
    asset.record.className = "Asset";
    asset.record.persistentTypeID = 600;
    TypeRecord& assetRecord = m_Records.emplace_back();
    asset.destination = &assetRecord;
    // Asset is registered ahead of its base on purpose of the check: numbering starts from ID 0
    // whatever the order, so Object gets index 0 and Asset 1.
    RegisterRuntimeType(asset);
    TypeRegistration root;
    root.record.className = "Object";
    root.record.persistentTypeID = 0;
    // Reuses the record of the first registry, so the base pointers of Component and Asset still
    // lead to the numbered Object.
    root.destination = object;
    RegisterRuntimeType(root);
    GetTypeRegistry()->AssignRuntimeTypeIndices();

    EXPECT_EQ(component->runtimeTypeIndex, kUnassignedRuntimeTypeIndex);
    // Component had index 1 and size 2 in the first registry. Had it kept them, Asset at index 1
    // would give 1 - 1 = 0, which is below 2, and would pass as a Component. With the index
    // unassigned and the size 0, no index can pass.
    EXPECT_FALSE(assetRecord.IsDerivedFrom(component));
    EXPECT_TRUE(assetRecord.IsDerivedFrom(object));
}

TEST_F(TypeRegistryTest, PlaceholderOfAnUnregisteredIDIsSharedAndDerivesFromNothing)
{
    RegisterEngineTree();
    TypeRecord* results[2] = {};
    // Both threads ask for the same new ID. Whether one finds the other's record under the read
    // lock or loses the insertion under the write lock, the pointers must be equal.
    std::thread first([&] { results[0] = GetOrCreateUnregisteredType(777); });
    std::thread second([&] { results[1] = GetOrCreateUnregisteredType(777); });
    first.join();
    second.join();
    ASSERT_NE(results[0], nullptr);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0]->persistentTypeID, 777);
    EXPECT_STREQ(results[0]->className, "[UNREGISTERED]");
    EXPECT_EQ(results[0]->runtimeTypeIndex, kUnassignedRuntimeTypeIndex);
    // 0x80000000 - 0 is far above Object's size of 207, so the range test fails.
    EXPECT_FALSE(results[0]->IsDerivedFrom(Object()));
    // Creating a placeholder does not register the ID.
    EXPECT_EQ(FindTypeByPersistentID(777), nullptr);
}

TEST_F(TypeRegistryTest, MoreThanTheTypeLimitIsRefusedWithAnError)
{
    TypeRecord* object = Add("Object", nullptr, 0, true);
    // With Object this makes 1101 types. The numbers run from 10000 to 11099, all five digits
    // long, so name order equals numeric order and Type11099 comes last, at index 1100 before the
    // limit is applied.
    for (int i = 0; i < 1100; ++i)
        Add(("Type" + std::to_string(10000 + i)).c_str(), object, 1000 + i);
    LogCapture capture;
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    EXPECT_EQ(capture.Count("Too many types registered: 1101 types, at most 1024 can be numbered."), 1);
    EXPECT_EQ(GetTypeRegistry()->GetTypeCount(), 1024u);
    // Object's range is cut from 1101 to 1024, so it does not reach past the table.
    EXPECT_EQ(object->descendantCount, 1024u);
    const TypeRecord* last = FindTypeByName("Type11099");
    EXPECT_EQ(last->runtimeTypeIndex, kUnassignedRuntimeTypeIndex);
    EXPECT_FALSE(last->IsDerivedFrom(object));
    EXPECT_EQ(GetTypeByRuntimeIndex(1023)->runtimeTypeIndex, 1023u);
    EXPECT_EQ(GetTypeByRuntimeIndex(1024), nullptr);
}

// Global because the callbacks are plain function pointers: a lambda converts to one only if it
// captures nothing.
std::vector<int> s_CallbackOrder;

TEST_F(TypeRegistryTest, CallbacksRunByClassIDAscendingAndCleanupDescending)
{
    s_CallbackOrder.clear();
    TypeRecord* object = Add("Object", nullptr, 0, true);
    // The registry outlives the test body and unnumbers its records when destroyed.
    TypeRecord* records[2] = {&m_Records.emplace_back(), &m_Records.emplace_back()};
    // Registered with the higher ID first, so that the expected order cannot come from the order
    // of registration.
    const int ids[2] = {900, 800};
    for (int i = 0; i < 2; ++i)
    {
        TypeRegistration registration;
        registration.record.base = object;
        registration.record.className = i == 0 ? "Late" : "Early";
        registration.record.persistentTypeID = ids[i];
        registration.destination = records[i];
        if (i == 0)
        {
            registration.initialize = [] { s_CallbackOrder.push_back(900); };
            registration.cleanup = [] { s_CallbackOrder.push_back(-900); };
        }
        else
        {
            registration.initialize = [] { s_CallbackOrder.push_back(800); };
            // Only this type has a postInitialize callback; the other one's null entry must be
            // skipped, so 8000 appears once.
            registration.postInitialize = [] { s_CallbackOrder.push_back(8000); };
            registration.cleanup = [] { s_CallbackOrder.push_back(-800); };
        }
        RegisterRuntimeType(registration);
    }
    GetTypeRegistry()->CallInitializeCallbacks();
    GetTypeRegistry()->CallPostInitializeCallbacks();
    GetTypeRegistry()->CallCleanupCallbacks();
    EXPECT_EQ(s_CallbackOrder, (std::vector<int>{800, 900, 8000, -900, -800}));
}

TEST_F(TypeRegistryTest, AttributeBitSetMarksTheTypesThatCarryTheAttribute)
{
    static TypeRecord attributeType;
    // Static because Link puts the set on a global list that has no removal, and numbering in
    // later tests still walks it and reads this set.
    static TypeAttributeBitSet bitSet(&attributeType);
    // Has to come before numbering, which fills only the sets already linked.
    bitSet.Link();
    TypeRecord* object = Add("Object", nullptr, 0, true);
    static const int value = 1;
    static const TypeAttribute attributes[] = {{&attributeType, &value}};
    TypeRecord& carrier = m_Records.emplace_back();
    TypeRegistration registration;
    registration.record.base = object;
    registration.record.className = "Carrier";
    registration.record.persistentTypeID = 321;
    registration.record.attributes = attributes;
    registration.record.attributeCount = 1;
    registration.destination = &carrier;
    RegisterRuntimeType(registration);
    TypeRecord* plain = Add("Plain", object, 322);
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    // Object, Carrier and Plain get the indices 0, 1 and 2, so just bit 1 of the first word is
    // set. The mark does not spread to the base or to a sibling.
    EXPECT_TRUE(bitSet.Contains(&carrier));
    EXPECT_FALSE(bitSet.Contains(plain));
    EXPECT_FALSE(bitSet.Contains(object));
}
} // namespace
