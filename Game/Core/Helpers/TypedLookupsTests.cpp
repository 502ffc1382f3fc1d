// Exact-type lookups over a list of script objects and the typed access to a spawner's
// objects: a subclass is no match for its base, ending a missing status does nothing,
// the lists asked for are new and never null, lookups make no script objects, and a
// spawned widget starts inactive in front of the battle layers, is told its side and
// only then activated.

#include "Game/Core/Helpers/TypedLookups.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/TestResourceTable.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
// Base of the test statuses. End only counts its calls, which shows which object of a list was
// ended and how often.
class LookupStatus : public ScriptRuntime::Object
{
public:
    void End() { ++endCount; }
    // The tests expect this to be 0 in a new object, since they compare it with exact counts.
    int32_t endCount;
};
// Poison and burn add nothing to their base. They differ only in type identity, which is all the
// lookups compare.
class LookupPoison : public LookupStatus
{
};
class LookupBurn : public LookupStatus
{
};

// Records what the widget looked like at the moment it was told its side. After Spawn returns the
// object is already active, so the order of the steps could no longer be seen from outside.
class LookupWidget : public NuvroEngine::NovaBehaviour
{
public:
    void set_Side(bool value)
    {
        side = value;
        activeWhenSided = gameObject()->activeSelf();
        NuvroEngine::Vector3 position = transform()->position();
        depthWhenSided = position.z;
    }
    bool side;
    bool activeWhenSided;
    float depthWhenSided;
};
// Never added to an object in these tests, so looking for it covers the case where spawned objects
// lack the component.
class LookupOther : public NuvroEngine::NovaBehaviour
{
};
} // namespace

// The test types are registered outside the unnamed namespace, between its two blocks, and each
// names its direct base as the second argument.
NUVRO_SCRIPT_CLASS(LookupStatus, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Core.Tests", "LookupStatus")
{
    c.Field("endCount", &LookupStatus::endCount);
}
NUVRO_SCRIPT_CLASS(LookupPoison, LookupStatus, "ScriptLoop.Tests.dll", "Game.Core.Tests", "LookupPoison") {}
NUVRO_SCRIPT_CLASS(LookupBurn, LookupStatus, "ScriptLoop.Tests.dll", "Game.Core.Tests", "LookupBurn") {}
NUVRO_SCRIPT_CLASS(LookupWidget, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Game.Core.Tests", "LookupWidget") {}
NUVRO_SCRIPT_CLASS(LookupOther, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Game.Core.Tests", "LookupOther") {}

namespace
{
using Game::Core::ExactType;
using Game::Core::SpawnedObjects;
using Game::Core::TypedLookups;
using ScriptRuntime::Ref;
using StatusList = System::Collections::Generic::List<Ref<LookupStatus>>;

class TypedLookupsTest : public ScriptLoopTest
{
protected:
    // The base fixture is set up first and torn down last, so the resource table and the pool live
    // entirely inside its lifetime.
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        Game::Core::TestResourceTable::Install();
    }
    void TearDown() override
    {
        Game::Core::TestResourceTable::Clear();
        // Only a test that called PoolOfWidget has a pool to destroy. The reference is dropped and
        // the pool's statics are reset before the base fixture ends, so the next test starts with
        // a new pool.
        if (m_Pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Pool->gameObject().Get());
        m_Pool = nullptr;
        Game::Core::ObjectPool::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // A pool of one free widget named after the template, which carries a LookupWidget.
    Ref<NuvroEngine::GameObject> PoolOfWidget(const char* name)
    {
        // Fetched on first use, so tests that need no pool leave the member null and TearDown has
        // nothing to destroy.
        if (m_Pool == nullptr)
            m_Pool = Game::Core::ObjectPool::Instance();
        Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        prefab->AddComponent<LookupWidget>();
        m_Pool->CreatePool(prefab, 1);
        // The pool was made with one object, so this is the one a spawn must hand out; the caller
        // keeps it to compare identities.
        return m_Pool->FreeObjects(name)[0];
    }
    Ref<Game::Core::ObjectPool> m_Pool;
    // Elements keep the order given, which the tests for the first match and for list order rely
    // on; a null element is added as it is.
    Ref<StatusList> MakeStatuses(std::initializer_list<Ref<LookupStatus>> statuses)
    {
        Ref<StatusList> list = ScriptRuntime::New<StatusList>();
        for (const Ref<LookupStatus>& status : statuses)
            list->Add(status);
        return list;
    }
};

// The burn between the two poisons shows that the lookups pass over other types and keep list
// order. LookupStatus is the element type of the list but no element's own type, so asking for it
// finds nothing.
TEST_F(TypedLookupsTest, OnlyTheExactTypeMatches)
{
    Ref<LookupPoison> poison = ScriptRuntime::New<LookupPoison>();
    Ref<LookupPoison> secondPoison = ScriptRuntime::New<LookupPoison>();
    Ref<StatusList> list = MakeStatuses({poison, ScriptRuntime::New<LookupBurn>(), secondPoison});

    EXPECT_EQ(nullptr, (TypedLookups::FirstOfType<LookupStatus>(list)).Get()) << "a subclass is no match for its base";
    EXPECT_FALSE((TypedLookups::HasOfType<LookupStatus>(list)));
    EXPECT_EQ(poison.Get(), (TypedLookups::FirstOfType<LookupPoison>(list)).Get());
    EXPECT_TRUE((TypedLookups::HasOfType<LookupBurn>(list)));

    Ref<System::Collections::Generic::List<Ref<LookupPoison>>> poisons = TypedLookups::AllOfType<LookupPoison>(list);
    ASSERT_EQ(2, poisons->Count());
    EXPECT_EQ(poison.Get(), (*poisons.Get())[0].Get());
    EXPECT_EQ(secondPoison.Get(), (*poisons.Get())[1].Get());
    // Same two matches as above, but the result is a list of LookupStatus references.
    EXPECT_EQ(2, (TypedLookups::AllOfTypeAsBase<LookupPoison>(list))->Count());
    EXPECT_TRUE((TypedLookups::AllOfType<LookupStatus>(list)).Get() != nullptr);
    EXPECT_EQ(0, (TypedLookups::AllOfType<LookupStatus>(list))->Count()) << "no match gives an empty list";
}

// The missing type is asked for first, so the counts at the end also prove that this call ended
// nothing.
TEST_F(TypedLookupsTest, EndingEndsTheFirstMatchOnlyAndAMissingOneNothing)
{
    Ref<LookupPoison> poison = ScriptRuntime::New<LookupPoison>();
    Ref<LookupPoison> secondPoison = ScriptRuntime::New<LookupPoison>();
    Ref<StatusList> list = MakeStatuses({poison, secondPoison});
    EXPECT_FALSE((TypedLookups::EndFirstOfType<LookupBurn>(list)));
    EXPECT_TRUE((TypedLookups::EndFirstOfType<LookupPoison>(list)));
    EXPECT_EQ(1, poison->endCount);
    EXPECT_EQ(0, secondPoison->endCount);
}

// The list is built before the live objects are counted, so only the lookups themselves could
// change the number. One query finds a match and the other runs through the whole list, which
// covers both ways out of the loop.
TEST_F(TypedLookupsTest, LookupsMakeNoScriptObjects)
{
    Ref<StatusList> list = MakeStatuses({ScriptRuntime::New<LookupBurn>(), ScriptRuntime::New<LookupPoison>()});
    const size_t before = ScriptRuntime::GetLiveObjectCount();
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_TRUE((TypedLookups::HasOfType<LookupPoison>(list)));
        EXPECT_FALSE((TypedLookups::HasOfType<LookupStatus>(list)));
    }
    EXPECT_EQ(before, ScriptRuntime::GetLiveObjectCount());
}

// Follows one spawn through its steps: taken from the pool, placed, told its side while inactive,
// activated and added to the list.
TEST_F(TypedLookupsTest, ASpawnIsSidedInactiveInFrontThenActivatedAndKept)
{
    const Ref<NuvroEngine::GameObject> pooled = PoolOfWidget("Token");
    Ref<SpawnedObjects::GameObjectList> spawned = ScriptRuntime::New<SpawnedObjects::GameObjectList>();
    // The path "Battle/Token" is expected to give the object pooled as "Token". Side 2 checks that
    // any side other than 0 becomes true.
    Ref<LookupWidget> widget = SpawnedObjects::Spawn<LookupWidget>(*spawned.Get(), System::String::New("Battle/Token"), 2, 3.5f, -4.0f);
    ASSERT_NE(nullptr, widget);
    EXPECT_EQ(pooled.Get(), widget->gameObject().Get());
    EXPECT_TRUE(widget->side);
    // The two values saved inside set_Side show that the object was still inactive then and
    // already stood at the spawn depth of -175.
    EXPECT_FALSE(widget->activeWhenSided);
    EXPECT_EQ(SpawnedObjects::kSpawnDepth, widget->depthWhenSided);
    EXPECT_TRUE(widget->gameObject()->activeSelf());
    const NuvroEngine::Vector3 position = widget->transform()->position();
    EXPECT_EQ(3.5f, position.x);
    EXPECT_EQ(-4.0f, position.y);
    ASSERT_EQ(1, spawned->Count());
    EXPECT_EQ(pooled.Get(), (*spawned.Get())[0].Get());

    EXPECT_EQ(widget.Get(), SpawnedObjects::GetFirst<LookupWidget>(*spawned.Get()).Get());
    EXPECT_EQ(nullptr, SpawnedObjects::GetFirst<LookupOther>(*spawned.Get()).Get()) << "objects without the component give null";
    EXPECT_EQ(0, SpawnedObjects::GetAll<LookupOther>(*spawned.Get())->Count());
    EXPECT_EQ(1, SpawnedObjects::GetAll<LookupWidget>(*spawned.Get())->Count());
    // No pool or resource exists under this name, so there is no widget to tell its side. The
    // error comes before the object is added, which is why the list still holds one entry
    // afterwards.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] {
                  SpawnedObjects::Spawn<LookupWidget>(*spawned.Get(), System::String::New("Missing"), 0, 0, 0);
              })) << "a spawn that gives nothing";
    EXPECT_EQ(1, spawned->Count());
}

// Covers the two kinds of null a lookup can meet, an element and the list itself, and then the
// three outcomes of Cast.
TEST_F(TypedLookupsTest, NullsRaiseAndTheCastRefusesAnotherType)
{
    // A null element is not skipped: the type test raises as soon as the loop reaches it.
    Ref<StatusList> withNull = MakeStatuses({nullptr});
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { (TypedLookups::FirstOfType<LookupBurn>(withNull)); }));
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { (TypedLookups::FirstOfType<LookupBurn>(Ref<StatusList>())); }));

    EXPECT_EQ(nullptr, ExactType<LookupBurn>::Cast(nullptr).Get());
    // Held as a plain Object reference, so the cast has to go by the object's own type. A burn is
    // a LookupStatus by inheritance, yet the cast to that base is refused.
    Ref<ScriptRuntime::Object> burn = ScriptRuntime::New<LookupBurn>();
    EXPECT_EQ(burn.Get(), ExactType<LookupBurn>::Cast(burn).Get());
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] { ExactType<LookupStatus>::Cast(burn); }));
}
} // namespace
