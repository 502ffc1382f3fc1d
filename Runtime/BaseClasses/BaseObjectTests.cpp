/*
 * Drives the object registry through test classes and checks what stays findable by ID and by
 * class after each make, registration and destroy. The fixture registers the test types, and
 * objects then come from `NewObject` or `Object::Produce` and go through `DestroyPersistentAware`.
 * The class-list tests keep their own model of the live objects beside the registry and compare
 * the two after the steps they take. Other tests cover the header bits, events that change the
 * list being walked, the stream form of names, and prefetch plans. Run-time IDs are handed out in
 * order, so several tests name them as plain numbers and depend on the order in which objects are
 * made.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TestPersistentManager.h"

namespace
{
// What a test object saw of the registry while it was being destroyed.
struct DestroyObservation
{
    // The starting values are the opposite of what a correct destroy reports, so a hook that never
    // runs cannot pass for a good result.
    bool cleanupCalled = false;
    bool foundDuringCleanup = true;
    // -1 is neither 0, the ID of an object that has none, nor a run-time ID, which is even.
    int32_t idDuringCleanup = -1;
    bool foundDuringDestructor = true;
    int32_t idDuringDestructor = -1;
};

// Reports into a `DestroyObservation` that the test owns, which must outlive the object because
// the destructor still writes to it. Objects without an observation skip the reporting.
class TestAsset : public NamedObject
{
public:
    TestAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    ~TestAsset() override
    {
        if (observation != nullptr)
        {
            observation->idDuringDestructor = GetInstanceID();
            // Looks up the ID saved in `observedID`, because the object's own ID already reads 0
            // here and would say nothing about the old entry.
            observation->foundDuringDestructor = Object::IDToPointer(observedID) != nullptr;
        }
    }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void CleanupBeforeDestroy() override
    {
        // Most tests set no observation, and their objects pass through here on every destroy too.
        if (observation == nullptr)
            return;
        observation->cleanupCalled = true;
        observation->idDuringCleanup = GetInstanceID();
        observation->foundDuringCleanup = Object::IDToPointer(observedID) != nullptr;
    }
    void ResetToDefaults() override { ++resetCount; }

    DestroyObservation* observation = nullptr;
    int32_t observedID = 0;
    // Shared by the classes here that count resets, `TestTransformLike` included, so a test can
    // see a reset of an object that it never gets a pointer to.
    static int resetCount;
};
TypeRecord TestAsset::s_Type;
int TestAsset::resetCount = 0;

// A concrete class outside the abstract TestBehaviourBase branch.
class TestTransformLike : public EditorExtension
{
public:
    TestTransformLike(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void ResetToDefaults() override { ++TestAsset::resetCount; }
};
TypeRecord TestTransformLike::s_Type;
// A type record with no C++ class behind it, which is enough to stand for an abstract type.
TypeRecord s_TestBehaviourBaseType;

class TestDerivedAsset : public TestAsset
{
public:
    TestDerivedAsset(MemLabelId label, int creationMode) : TestAsset(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};
TypeRecord TestDerivedAsset::s_Type;

class BaseObjectTest : public ObjectModelTest
{
protected:
    // Each class is registered after its base: `TestDerivedAsset` names the `TestAsset` record,
    // which is registered first.
    void RegisterTestClasses() override
    {
        RegisterObjectClass({&TestAsset::s_Type, NamedObject::GetTypeStatic(), "TestAsset", "", "Core", 100900, sizeof(TestAsset), &ProduceObjectOfType<TestAsset>});
        RegisterObjectClass({&TestTransformLike::s_Type, EditorExtension::GetTypeStatic(), "TestTransformLike", "", "Core", 100901, sizeof(TestTransformLike),
                             &ProduceObjectOfType<TestTransformLike>});
        // Size 0 and a null factory make this type abstract: `Produce` has nothing to build it
        // with and answers null.
        RegisterObjectClass({&s_TestBehaviourBaseType, EditorExtension::GetTypeStatic(), "TestBehaviourBase", "", "Core", 100902, 0, nullptr});
        RegisterObjectClass({&TestDerivedAsset::s_Type, TestAsset::GetTypeStatic(), "TestDerivedAsset", "", "Core", 100903, sizeof(TestDerivedAsset),
                             &ProduceObjectOfType<TestDerivedAsset>});
        // The counter is static and outlives a test, so it is cleared here before the next test
        // counts from it.
        TestAsset::resetCount = 0;
    }
};

// The expected numbers follow from the ID counter, which starts at -12 in each test and goes down
// by 2 for each object.
TEST_F(BaseObjectTest, RunTimeObjectsGetNegativeEvenIDsAndAHeaderWithLabelAndType)
{
    TestAsset* first = NewObject<TestAsset>(kMemTexture);
    TestAsset* second = NewObject<TestAsset>();
    TestTransformLike* third = NewObject<TestTransformLike>();
    EXPECT_EQ(first->GetInstanceID(), -12);
    EXPECT_EQ(second->GetInstanceID(), -14);
    EXPECT_EQ(third->GetInstanceID(), -16);

    // The script side reads the ID at byte offset 8.
    int32_t idAtOffset8 = 0;
    // Copies the bytes instead of reading through a cast pointer. The cast to `Object*` comes
    // first so that the offset counts from the `Object` part.
    std::memcpy(&idAtOffset8, reinterpret_cast<const char*>(static_cast<Object*>(first)) + 8, sizeof(idAtOffset8));
    EXPECT_EQ(idAtOffset8, -12);

    EXPECT_EQ(first->GetMemoryLabel(), kMemTexture);
    EXPECT_EQ(first->GetRuntimeTypeIndex(), TestAsset::GetTypeStatic()->runtimeTypeIndex);
    // 0xFFF covers bits 0-11, the label's 12 bits, so neither the hide flags nor the type index
    // can leak into the comparison.
    EXPECT_EQ(first->GetHeaderBits() & 0xFFF, uint32_t(kMemTextureId));
    EXPECT_TRUE(first->Is<NamedObject>());
    // `TestTransformLike` derives from `EditorExtension` directly, beside `NamedObject` and not
    // below it.
    EXPECT_FALSE(third->Is<NamedObject>());
    EXPECT_EQ(Object::IDToPointer(-14), second);
    EXPECT_STREQ(first->GetType()->className, "TestAsset");

    Object::DestroyPersistentAware(first);
    Object::DestroyPersistentAware(second);
    Object::DestroyPersistentAware(third);
    EXPECT_EQ(Object::IDToPointer(-14), nullptr);
}

TEST_F(BaseObjectTest, UnregisteredObjectHasAllOnesTypeBitsAndNoID)
{
    // Built on the stack without `Produce`, so nothing gives it an ID or a type index, and its
    // destructor runs at the end of the scope without any registry removal.
    TestAsset object(kMemTest, 0);
    EXPECT_EQ(object.GetInstanceID(), 0);
    // 2047 is 0x7FF, all 11 bits of the type index set.
    EXPECT_EQ(object.GetRuntimeTypeIndex(), 2047u);
    EXPECT_EQ(object.GetMemoryLabel(), kMemTest);
}

TEST_F(BaseObjectTest, ProduceRefusesAbstractTypesAndObjectsOfTheWrongBase)
{
    EXPECT_EQ(Object::Produce(Object::GetTypeStatic(), &s_TestBehaviourBaseType, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::Produce(Object::GetTypeStatic(), nullptr, 0, kMemBaseObject, kCreateObjectDefault), nullptr);

    // Asked for the behaviour branch, the transform-like object is reset, destroyed and
    // refused; its ID is not handed out again.
    EXPECT_EQ(Object::Produce(&s_TestBehaviourBaseType, TestTransformLike::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    // The refused object is gone, so the shared counter is the only trace that it was built and
    // reset before the base check turned it down.
    EXPECT_EQ(TestAsset::resetCount, 1);
    EXPECT_EQ(Object::IDToPointer(-12), nullptr);
    Object* next = NewObject<TestAsset>();
    // -12 went to the refused object, so the next one made gets -14.
    EXPECT_EQ(next->GetInstanceID(), -14);
    Object::DestroyPersistentAware(next);
}

TEST_F(BaseObjectTest, ProduceWithAGivenIDRegistersByCreationMode)
{
    // A null base type asks for no base check. A non-zero ID is used as given, where 0 would take
    // the next run-time ID.
    Object* locked = Object::Produce(nullptr, TestAsset::GetTypeStatic(), 40, kMemBaseObject, kCreateObjectDefault);
    Object* loading = Object::Produce(nullptr, TestAsset::GetTypeStatic(), 42, kMemBaseObject, kCreateObjectFromNonMainThread);
    EXPECT_EQ(Object::IDToPointer(40), locked);
    // The object already carries ID 42 but cannot be found by it until `RegisterLocked` runs.
    EXPECT_EQ(Object::IDToPointer(42), nullptr);
    EXPECT_EQ(loading->GetInstanceID(), 42);
    loading->RegisterLocked();
    EXPECT_EQ(Object::IDToPointer(42), loading);
    Object::DestroyPersistentAware(locked);
    Object::DestroyPersistentAware(loading);
}

// Naming the ID registered next changes only what is brought into the cache: each form
// registers by ID and by class, and a taken ID keeps its first object.
TEST_F(BaseObjectTest, RegisteringWithOrWithoutTheNextIDGivesTheSameRegistry)
{
    struct Case
    {
        const char* what;
        // The ID passed as the one to be registered later; 0 names none. It is a hint, so the
        // expectations below are the same for every row.
        int32_t laterID;
    };
    const Case cases[] = {
        {"no later ID", 0},
        {"a later ID", 60},
        {"a later ID that is already taken", 50},
        {"a later run-time ID", -30},
    };
    for (const Case& test : cases)
    {
        Object* first = Object::Produce(nullptr, TestAsset::GetTypeStatic(), 50, kMemBaseObject, kCreateObjectFromNonMainThread);
        // Both objects can carry ID 50 because neither is registered yet; the clash comes when the
        // second one registers.
        Object* duplicate = Object::Produce(nullptr, TestAsset::GetTypeStatic(), 50, kMemBaseObject, kCreateObjectFromNonMainThread);
        Object* later = Object::Produce(nullptr, TestAsset::GetTypeStatic(), 52, kMemBaseObject, kCreateObjectFromNonMainThread);
        first->RegisterLocked(test.laterID);
        // The ID map keeps `first` under 50, while the class list takes `duplicate` as well. The
        // counts below therefore expect one of each.
        duplicate->RegisterLocked(test.laterID);
        EXPECT_EQ(Object::IDToPointer(50), first) << test.what;
        // An object produced for loading is not registered by the others' registration.
        EXPECT_EQ(Object::IDToPointer(52), nullptr) << test.what;
        dynamic_array<Object*> found(kMemTempAlloc);
        Object::FindAllDerivedObjects(TestAsset::GetTypeStatic(), found, false);
        EXPECT_EQ(std::count(found.begin(), found.end(), first), 1) << test.what;
        EXPECT_EQ(std::count(found.begin(), found.end(), duplicate), 1) << test.what;
        EXPECT_EQ(std::count(found.begin(), found.end(), later), 0) << test.what;
        // The duplicate goes first, so its removal meets an entry for 50 that belongs to another
        // object and must leave it in place.
        Object::DestroyPersistentAware(duplicate);
        // Removing the second object under a taken ID leaves the first findable.
        EXPECT_EQ(Object::IDToPointer(50), first) << test.what;
        Object::DestroyPersistentAware(first);
        EXPECT_EQ(Object::IDToPointer(50), nullptr) << test.what;
        // This object was never registered, and the same destroy call still has to accept it.
        Object::DestroyPersistentAware(later);
    }
}

// Every way of registering raises the highest registered ID to the object's, run-time IDs
// (negative) leave it, and it stays when the object goes: no registered ID is above it.
TEST_F(BaseObjectTest, EveryWayOfRegisteringRaisesTheHighestRegisteredID)
{
    enum How
    {
        kProduced,
        kProducedWithoutTheLock,
        kRegisteredAfterLoading,
        kRegisteredNamingALaterID,
        kRunTime,
    };
    const struct
    {
        const char* what;
        How how;
        int32_t instanceID;
        // The highest ID expected once this row's object is registered. Rows build on each other:
        // ID 20 comes after 70, so the value stays at 70.
        int32_t highestAfter;
    } cases[] = {
        {"produced with its ID", kProduced, 70, 70},
        {"a lower ID", kProduced, 20, 70},
        {"produced without taking the lock", kProducedWithoutTheLock, 72, 72},
        {"registered after loading", kRegisteredAfterLoading, 74, 74},
        {"registered naming a later ID", kRegisteredNamingALaterID, 76, 76},
        {"a run-time object", kRunTime, 0, 76},
    };
    // Holds only on a freshly started object model, so nothing with a positive ID may be
    // registered before this line.
    EXPECT_EQ(Object::GetHighestRegisteredInstanceID(), 0);
    std::vector<Object*> made;
    for (const auto& test : cases)
    {
        Object* object = nullptr;
        switch (test.how)
        {
        case kProduced:
            object = Object::Produce(nullptr, TestAsset::GetTypeStatic(), test.instanceID, kMemBaseObject, kCreateObjectDefault);
            break;
        case kProducedWithoutTheLock:
            InstanceIDMap::Lock();
            object = Object::Produce(nullptr, TestAsset::GetTypeStatic(), test.instanceID, kMemBaseObject, kCreateObjectDefaultNoLock);
            InstanceIDMap::Unlock();
            break;
        case kRegisteredAfterLoading:
        case kRegisteredNamingALaterID:
            object = Object::Produce(nullptr, TestAsset::GetTypeStatic(), test.instanceID, kMemBaseObject, kCreateObjectFromNonMainThread);
            // Producing without registering must not raise the value yet, so the previous row's
            // result is expected. One object is pushed per row, which makes `made.size()` the
            // current row's index: for ID 74 it is 3, and `cases[2]` gives 72.
            EXPECT_EQ(Object::GetHighestRegisteredInstanceID(), made.empty() ? 0 : cases[made.size() - 1].highestAfter) << test.what;
            if (test.how == kRegisteredAfterLoading)
                object->RegisterLocked();
            else
                object->RegisterLocked(test.instanceID + 10);
            break;
        case kRunTime:
            object = NewObject<TestAsset>();
            break;
        }
        // Stops the test here, since a null object would otherwise be pushed and carried into the
        // clean-up loop.
        ASSERT_NE(object, nullptr) << test.what;
        made.push_back(object);
        // The row that registers 76 also names 86 as a later ID. Expecting 76 shows that naming an
        // ID does not count as registering it.
        EXPECT_EQ(Object::GetHighestRegisteredInstanceID(), test.highestAfter) << test.what;
    }
    for (Object* object : made)
        Object::DestroyPersistentAware(object);
    // The value is a high-water mark: with all these objects gone it is still 76, so it bounds the
    // registered IDs without saying that the highest is in use.
    EXPECT_EQ(Object::GetHighestRegisteredInstanceID(), 76);
}

TEST_F(BaseObjectTest, DestroyedObjectIsOutOfTheRegistryBeforeCleanupAndDestructor)
{
    DestroyObservation observation;
    TestAsset* object = NewObject<TestAsset>();
    object->observation = &observation;
    // Saved while the object is registered, because the removal sets the object's own ID to 0
    // before the destructor can read it.
    object->observedID = object->GetInstanceID();
    Object::DestroyPersistentAware(object);
    EXPECT_TRUE(observation.cleanupCalled);
    EXPECT_FALSE(observation.foundDuringCleanup);
    EXPECT_FALSE(observation.foundDuringDestructor);
    EXPECT_EQ(observation.idDuringDestructor, 0);
    // Destroying null is allowed and does nothing.
    Object::DestroyPersistentAware(nullptr);
}

TEST_F(BaseObjectTest, DuplicateIDKeepsTheFirstObjectFindableWhenTheSecondIsDestroyed)
{
    Object* first = Object::Produce(nullptr, TestAsset::GetTypeStatic(), 100, kMemBaseObject, kCreateObjectDefault);
    // In the default mode both objects register at once, so the second finds 100 taken. It is
    // still returned as a usable object and has to be destroyed like any other.
    Object* second = Object::Produce(nullptr, TestAsset::GetTypeStatic(), 100, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(Object::IDToPointer(100), first);
    Object::DestroyPersistentAware(second);
    EXPECT_EQ(Object::IDToPointer(100), first);
    dynamic_array<Object*> found(kMemTest);
    Object::FindAllDerivedObjects(TestAsset::GetTypeStatic(), found, false);
    // One member left shows that the second object did leave the class list, although the ID map
    // never pointed to it.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], first);
    Object::DestroyPersistentAware(first);
    EXPECT_EQ(Object::IDToPointer(100), nullptr);
}

TEST_F(BaseObjectTest, HideFlagsKeepTheirSevenBitsAndLeaveTheRestOfTheHeader)
{
    TestAsset* object = NewObject<TestAsset>(kMemTexture);
    // Holds the label and the type index with no hide flags set, the state that the later
    // comparisons must get back to.
    const uint32_t before = object->GetHeaderBits();
    // 0xFF is one bit wider than the field. Shifted by 13 it would reach bit 20, the persistent
    // bit, so the setter has to cut it to 0x7F first.
    object->SetHideFlags(0xFF);
    EXPECT_EQ(object->GetHideFlags(), 0x7Fu);
    EXPECT_EQ(object->GetHeaderBits() & ~(0x7Fu << 13), before);
    EXPECT_TRUE(object->HasHideFlagValue4());
    object->SetHideFlags(0);
    EXPECT_EQ(object->GetHeaderBits(), before);
    object->SetPersistent(true);
    EXPECT_EQ(object->GetHeaderBits(), before | (1u << 20));
    // Cleared before the destroy, because a persistent object is also reported to the persistent
    // manager, which this test does not set up.
    object->SetPersistent(false);
    Object::DestroyPersistentAware(object);
}

TEST_F(BaseObjectTest, DestroyingAPersistentObjectFirstMakesThePersistentManagerForgetIt)
{
    TestPersistentManager manager;
    SetPersistentManager(&manager);
    Object* persistent = Object::Produce(nullptr, TestAsset::GetTypeStatic(), 8, kMemBaseObject, kCreateObjectDefault);
    persistent->SetPersistent(true);
    Object* plain = NewObject<TestAsset>();
    Object::DestroyPersistentAware(persistent);
    Object::DestroyPersistentAware(plain);
    // One entry for two destroyed objects: the plain one is not reported.
    ASSERT_EQ(manager.forgotten.size(), 1u);
    EXPECT_EQ(manager.forgotten[0], (std::pair<int32_t, int>(8, 1)));
}

TEST_F(BaseObjectTest, FindAllDerivedObjectsCoversSubclassesAndSortsByID)
{
    Object* a = NewObject<TestAsset>();          // -12
    Object* b = NewObject<TestTransformLike>();  // -14
    Object* c = NewObject<TestAsset>();          // -16
    dynamic_array<int32_t> ids(kMemTest);
    Object::FindAllDerivedObjectIDs(EditorExtension::GetTypeStatic(), ids, true);
    // IDs sort as signed numbers, so among run-time objects the newest, with the lowest ID, comes
    // first.
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{-16, -14, -12}));
    dynamic_array<Object*> named(kMemTest);
    Object::FindAllDerivedObjects(NamedObject::GetTypeStatic(), named, true);
    // `b` is missing because its class does not derive from `NamedObject`, though the query on
    // `EditorExtension` above did find it.
    EXPECT_EQ(std::vector<Object*>(named.begin(), named.end()), (std::vector<Object*>{c, a}));

    int32_t loaded[] = {-12, 5, -14, -99};
    Object::ClearLoadedIDs(loaded, 4);
    // IDs of registered objects become 0 and the others stay: -12 and -14 are live here, while 5
    // and -99 belong to no object.
    EXPECT_EQ(std::vector<int32_t>(loaded, loaded + 4), (std::vector<int32_t>{0, 5, 0, -99}));
    EXPECT_TRUE(Object::IsInstanceIDAvailable(-16));
    EXPECT_FALSE(Object::IsInstanceIDAvailable(-99));
    for (Object* object : {a, b, c})
        Object::DestroyPersistentAware(object);
}

// The registered objects of each class, as the tests below expect them.
struct ClassMembersModel
{
    // Tests update this list beside the registry: an object is added after it is made and taken
    // out before it is destroyed, so no entry points to freed memory.
    std::vector<Object*> live;

    // Takes the vector by value, so sorting leaves the caller's order alone. The tests index into
    // `live` and rely on that order.
    static std::vector<Object*> SortedByID(std::vector<Object*> objects)
    {
        std::sort(objects.begin(), objects.end(), [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        return objects;
    }
    // Whether every class query, of a class and of the bases above it, finds exactly the
    // live objects of that class and its subclasses, each once.
    ::testing::AssertionResult MatchesRegistry() const
    {
        const TypeRecord* queries[] = {TestAsset::GetTypeStatic(), TestDerivedAsset::GetTypeStatic(), TestTransformLike::GetTypeStatic(),
                                       NamedObject::GetTypeStatic(), EditorExtension::GetTypeStatic()};
        for (const TypeRecord* query : queries)
        {
            std::vector<Object*> expected;
            for (Object* object : live)
                if (object->IsDerivedFrom(query))
                    expected.push_back(object);
            dynamic_array<Object*> found(kMemTest);
            Object::FindAllDerivedObjects(query, found, true);
            // Comparing whole sorted sequences catches a missing member, a stranger and a member
            // listed twice.
            if (std::vector<Object*>(found.begin(), found.end()) != SortedByID(expected))
                return ::testing::AssertionFailure() << query->className << ": " << found.size() << " found, " << expected.size() << " live";
            dynamic_array<int32_t> ids(kMemTest);
            // The unsorted ID query has no promised order, so only its length is compared.
            Object::FindAllDerivedObjectIDs(query, ids, false);
            if (ids.size() != expected.size())
                return ::testing::AssertionFailure() << query->className << ": " << ids.size() << " IDs, " << expected.size() << " live";
        }
        return ::testing::AssertionSuccess();
    }
};

Object* MakeObjectOfClass(char letter)
{
    switch (letter)
    {
    case 'a': return NewObject<TestAsset>();
    case 'd': return NewObject<TestDerivedAsset>();
    // Any letter other than a or d lands here, t among them.
    default: return NewObject<TestTransformLike>();
    }
}

// Each step of a case: a letter makes an object of its class (a TestAsset, d its subclass,
// t a TestTransformLike), a digit n destroys the n-th object made, and r followed by n
// registers the n-th object again. Destroyed places stay counted, so that n names the
// same object throughout a case.
TEST_F(BaseObjectTest, ClassQueriesFollowEveryMakeDestroyAndRepeatedRegistration)
{
    struct Case
    {
        const char* what;
        const char* steps;
    };
    // For example, "aaaa132a0" makes objects 0 to 3, destroys 1, 3 and 2, makes object 4 and
    // destroys 0, which leaves object 4 alone. A digit names one object, so a case can refer to
    // the first ten it makes, and it may destroy each of them once.
    const Case cases[] = {
        {"the only member leaves, then one joins", "a0a"},
        {"the last member leaves", "aaa2"},
        {"a middle member leaves, then the last, then the first", "aaaa132a0"},
        {"the first member leaves and the rest stay", "aaa0a"},
        {"the last leaves behind a tail of holes", "aaaaa1234aa"},
        {"a member leaves and a new one joins at the end", "aaa1aa0"},
        {"members registered again stay single", "aar0r1r0a0r1"},
        {"classes interleaved leave in any order", "atdatd30a4t5d1"},
        {"a subclass counts under its bases, not beside its class", "adad10da"},
    };
    for (const Case& test : cases)
    {
        ClassMembersModel model;
        std::vector<Object*> made;
        const std::string steps = test.steps;
        for (size_t i = 0; i < steps.size(); ++i)
        {
            const char step = steps[i];
            if (step == 'r')
            {
                // Takes the digit after the r as well, so the loop does not read it as a destroy
                // step.
                Object* object = made[static_cast<size_t>(steps[++i] - '0')];
                object->RegisterLocked();
                EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), object) << test.what;
            }
            else if (step >= '0' && step <= '9')
            {
                Object* object = made[static_cast<size_t>(step - '0')];
                // Leaves the model before the object is freed. `find` must succeed here, since
                // erasing the end iterator is undefined; that is why a case may not destroy the
                // same object twice.
                model.live.erase(std::find(model.live.begin(), model.live.end(), object));
                Object::DestroyPersistentAware(object);
            }
            else
            {
                made.push_back(MakeObjectOfClass(step));
                model.live.push_back(made.back());
            }
            // Checked after every step, so a failure names the step that broke the lists and not a
            // later one.
            ASSERT_TRUE(model.MatchesRegistry()) << test.what << ", after step " << i;
        }
        for (Object* object : model.live)
            Object::DestroyPersistentAware(object);
    }
}

// Lists that fill up, lose most of their members in random order and fill up again,
// which packs the survivors of each class together.
TEST_F(BaseObjectTest, ClassQueriesStayExactThroughChurnOfThreeClasses)
{
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(43);
    ClassMembersModel model;
    const char letters[] = {'a', 'd', 't'};
    // Reads the pointer before erasing it from the model, and erases before destroying, so the
    // model never holds a freed object.
    const auto destroyAt = [&](size_t index) {
        Object* object = model.live[index];
        model.live.erase(model.live.begin() + static_cast<ptrdiff_t>(index));
        Object::DestroyPersistentAware(object);
    };
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 300; ++i)
        {
            model.live.push_back(MakeObjectOfClass(letters[random() % 3]));
            // Runs all the class queries on every seventh object made, which keeps the cost down
            // while still looking at many list lengths.
            if (i % 7 == 0)
            {
                ASSERT_TRUE(model.MatchesRegistry()) << "round " << round << ", made " << i;
            }
        }
        // Stops at 30, so the next round adds its 300 objects to lists that hold scattered
        // survivors and grows them to 330 in all.
        while (model.live.size() > 30)
        {
            destroyAt(random() % model.live.size());
            if (model.live.size() % 7 == 0)
            {
                ASSERT_TRUE(model.MatchesRegistry()) << "round " << round << ", " << model.live.size() << " left";
            }
        }
    }
    while (!model.live.empty())
    {
        destroyAt(random() % model.live.size());
        ASSERT_TRUE(model.MatchesRegistry()) << model.live.size() << " left";
    }
}

// What a leaving member's will-destroy callback does to its class: it makes objects of the
// class (the first of which packs the list, moving the leaving member) and may destroy
// another member before the leaving one is out of the list.
struct ChangesWhileLeaving
{
    // The callback records what it makes and destroys here, so that the model still matches once
    // the destroy returns.
    ClassMembersModel* model = nullptr;
    int makeCount = 0;
    Object* alsoDestroyed = nullptr;
};
// Runs before the leaving object is out of its class list, so the list changes underneath a
// removal that has already begun. The removal must use the member's place as it is after the
// callback, not one read before it.
void ChangeClassWhileLeaving(void* userData, Object*, int)
{
    ChangesWhileLeaving& changes = *static_cast<ChangesWhileLeaving*>(userData);
    for (int i = 0; i < changes.makeCount; ++i)
        changes.model->live.push_back(NewObject<TestAsset>());
    if (changes.alsoDestroyed != nullptr)
    {
        auto& live = changes.model->live;
        live.erase(std::find(live.begin(), live.end(), changes.alsoDestroyed));
        // A nested destroy: this removal completes inside the outer one.
        Object::DestroyPersistentAware(changes.alsoDestroyed);
    }
}

TEST_F(BaseObjectTest, ClassQueriesStayExactWhenTheClassChangesWhileAMemberLeaves)
{
    struct Case
    {
        const char* what;
        // An index into the eight objects made. It has to be 3, 5, 6 or 7, since 0, 1, 2 and 4 are
        // gone by then; 3 is therefore the first member left.
        size_t leaving;
        int makeCount;
        int alsoDestroyed; // the index of another member destroyed by the callback, or -1
    };
    // Eight members fill the list; four leave first, so that the next one to join packs it.
    const Case cases[] = {
        {"the last member leaves while two join", 7, 2, -1},
        {"the first member leaves while one joins", 3, 1, -1},
        {"a middle member leaves while one joins and another leaves", 5, 1, 6},
        {"the last member leaves while the one before it leaves", 7, 0, 6},
        {"a member leaves while enough join to grow the list", 6, 9, 3},
    };
    for (const Case& test : cases)
    {
        ClassMembersModel model;
        std::vector<Object*> made;
        for (int i = 0; i < 8; ++i)
            made.push_back(NewObject<TestAsset>());
        // These four leave holes between the survivors 3, 5, 6 and 7, so packing the list really
        // moves members.
        for (size_t first : {0, 1, 2, 4})
            Object::DestroyPersistentAware(made[first]);
        for (size_t kept : {3, 5, 6, 7})
            model.live.push_back(made[kept]);
        ChangesWhileLeaving changes{&model, test.makeCount, test.alsoDestroyed < 0 ? nullptr : made[static_cast<size_t>(test.alsoDestroyed)]};
        Object* leaving = made[test.leaving];
        leaving->AddEvent(ChangeClassWhileLeaving, &changes);
        // Taken out of the model before the destroy starts, while the registry still lists it
        // during the callback. The two agree again only after the destroy returns, which is why
        // the callback itself checks nothing.
        model.live.erase(std::find(model.live.begin(), model.live.end(), leaving));
        Object::DestroyPersistentAware(leaving);
        EXPECT_TRUE(model.MatchesRegistry()) << test.what;
        // Whatever the removal left in the list is still consistent for the next ones.
        model.live.push_back(NewObject<TestAsset>());
        EXPECT_TRUE(model.MatchesRegistry()) << test.what << ", one more made";
        while (!model.live.empty())
        {
            Object::DestroyPersistentAware(model.live.back());
            model.live.pop_back();
            // Emptying the list one by one would expose a survivor whose recorded place no longer
            // matches its place in the list.
            ASSERT_TRUE(model.MatchesRegistry()) << test.what << ", " << model.live.size() << " left";
        }
    }
}

// Event callbacks: each records its call; some remove entries while the walk runs.
struct EventLog
{
    Object* object = nullptr;
    std::vector<int> calls;
};
// Global because the callbacks get null as their user data here, and that value is also part of
// what identifies an entry.
EventLog s_EventLog;
// Each call is logged as ten times the callback's number plus the event code. This callback drops
// its own entry while the walk is standing on it, so the walk must not depend on that entry
// afterwards.
void EventFirst(void* userData, Object*, int code)
{
    s_EventLog.calls.push_back(1 * 10 + code);
    // Removes its own entry and a later one.
    s_EventLog.object->RemoveEvent(EventFirst, userData);
}
void EventSecond(void*, Object*, int code) { s_EventLog.calls.push_back(2 * 10 + code); }
// Drops an entry that the walk has not reached yet; it must then be skipped.
void EventThird(void* userData, Object*, int code)
{
    s_EventLog.calls.push_back(3 * 10 + code);
    s_EventLog.object->RemoveEvent(EventSecond, userData);
}

TEST_F(BaseObjectTest, EventsRemovedDuringInvocationAreNotCalledAgain)
{
    Object* object = NewObject<TestAsset>();
    s_EventLog = {object, {}};
    // Entries are pushed at the front: the walk order is Third, First, Second.
    object->AddEvent(EventSecond, nullptr);
    object->AddEvent(EventFirst, nullptr);
    object->AddEvent(EventThird, nullptr);
    EXPECT_TRUE(object->HasEvent(EventSecond, nullptr));
    // An entry is matched by callback and user data together, so the same function with other user
    // data does not count.
    EXPECT_FALSE(object->HasEvent(EventSecond, object));

    object->InvokeEvent(7);
    // 37 is the third callback with code 7 and 17 the first. No 27 follows, because the third
    // removed the second before its turn.
    EXPECT_EQ(s_EventLog.calls, (std::vector<int>{37, 17}));
    EXPECT_FALSE(object->HasEvent(EventFirst, nullptr));
    EXPECT_FALSE(object->HasEvent(EventSecond, nullptr));

    // Destruction invokes the remaining entry with code 2 and frees it.
    s_EventLog.calls.clear();
    Object::DestroyPersistentAware(object);
    // Code 2 is `kWillDestroyEvent`. The callback again asks to remove `EventSecond`, which is
    // already gone, so removing an absent entry has to be harmless.
    EXPECT_EQ(s_EventLog.calls, (std::vector<int>{32}));
}

TEST_F(BaseObjectTest, NamedObjectNameRoundTripsThroughTheStreamForm)
{
    TestAsset* object = NewObject<TestAsset>();
    EXPECT_STREQ(object->GetName(), "");
    object->SetName("Hero");
    StreamWriteTransfer writer;
    object->WriteToStream(writer);
    // The length comes first as four bytes, lowest byte first, and then the characters with no
    // terminating zero.
    const std::vector<unsigned char> expected = {4, 0, 0, 0, 'H', 'e', 'r', 'o'};
    EXPECT_EQ(writer.GetData(), expected);

    TestAsset* copy = NewObject<TestAsset>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    copy->ReadFromStream(reader);
    EXPECT_STREQ(copy->GetName(), "Hero");

    // A length past the end of the data is refused without touching the name.
    const unsigned char truncated[] = {200, 0, 0, 0, 'x'};
    StreamReadTransfer bad(truncated, sizeof(truncated));
    copy->ReadFromStream(bad);
    EXPECT_TRUE(bad.HasFailed());
    EXPECT_STREQ(copy->GetName(), "Hero");
    Object::DestroyPersistentAware(object);
    Object::DestroyPersistentAware(copy);
}

TEST_F(BaseObjectTest, APrefetchPlanScopeUsesItsPlanAndPutsBackTheOneItReplacedEvenOnUnwind)
{
    // A plan's search moves past each ID it finds: that shows which plan a prefetch saw.
    TestAsset* objects[3] = {NewObject<TestAsset>(), NewObject<TestAsset>(), NewObject<TestAsset>()};
    const int32_t ids[3] = {objects[0]->GetInstanceID(), objects[1]->GetInstanceID(), objects[2]->GetInstanceID()};
    Object* pointers[3] = {objects[0], objects[1], objects[2]};
    Object::DeletePrefetchPlan outer{ids, pointers, 3};
    // Covers the last two objects, so `ids[2]` sits at index 1 here and at index 2 in the outer
    // plan.
    Object::DeletePrefetchPlan inner{ids + 1, pointers + 1, 2};
    {
        Object::DeletePrefetchPlanScope outerScope(outer);
        Object::PrefetchInstanceID(ids[0]);
        // `next` is one past the match: `ids[0]` was found at index 0.
        EXPECT_EQ(outer.next, 1u);
        try
        {
            Object::DeletePrefetchPlanScope innerScope(inner);
            Object::PrefetchInstanceID(ids[2]);
            // Leaves the inner scope by unwinding, so only its destructor can put the outer plan
            // back.
            throw std::runtime_error("cleanup failed");
        }
        catch (const std::runtime_error&)
        {
        }
        EXPECT_EQ(inner.next, 2u);
        EXPECT_EQ(outer.next, 1u);
        Object::PrefetchInstanceID(ids[1]);
        // The outer plan is in force again and goes on from index 1, where it finds `ids[1]`. Had
        // the inner plan stayed set, this would still be 1.
        EXPECT_EQ(outer.next, 2u);
    }
    // No plan once the last scope has gone.
    Object::PrefetchInstanceID(ids[2]);
    // `ids[2]` is the outer plan's next entry, so a plan still in force would have moved on to 3.
    EXPECT_EQ(outer.next, 2u);
    EXPECT_EQ(inner.next, 2u);
    for (TestAsset* object : objects)
        Object::DestroyPersistentAware(object);
}

TEST_F(BaseObjectTest, ExecutionRestrictionsReturnThePreviousValue)
{
    EXPECT_EQ(SetExecutionRestrictions(kDisableSendMessage), 0u);
    EXPECT_EQ(GetExecutionRestrictions(), uint32_t(kDisableSendMessage));
    // Answers the value set above and also puts the restrictions back to 0, so they do not carry
    // over into other tests.
    EXPECT_EQ(SetExecutionRestrictions(0), uint32_t(kDisableSendMessage));
    EXPECT_TRUE(IsPlayModeActive());
}
} // namespace
