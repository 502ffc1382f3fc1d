// The object pool on the real player loop: pools filled toward a count, first-in-first-
// out reuse, deferred and immediate releases, double releases, pool names from resource
// paths, the returned-to-pool call, and nothing made or handed out after quitting.

#include "Game/Core/Services/ObjectPool.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Core::ObjectPool;
using ScriptRuntime::Ref;

// A script component that counts the pool's return calls, so a test can tell a missing call from a
// repeated one.
class PoolableProbe : public NuvroEngine::NovaBehaviour, public Game::Core::IPoolable
{
public:
    void OnReturnedToPool() override { ++m_Returns; }
    int32_t m_Returns;
};

// Gives each test its own empty pool. Statics are reset on both sides of a test, because the
// pool's static state, its quitting mark included, would otherwise reach the next one.
class ObjectPoolTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        ObjectPool::ResetStatics();
        // With the statics just cleared, Instance() has no earlier pool to find and makes a new
        // one on its own game object.
        m_Pool = ObjectPool::Instance();
        ASSERT_NE(nullptr, m_Pool);
    }
    void TearDown() override
    {
        // The pool's object goes while the script runtime is still up, before the base fixture is
        // torn down. A test that destroyed the pool itself leaves m_Pool null and skips this step.
        if (m_Pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Pool->gameObject().Get());
        m_Pool = nullptr;
        ObjectPool::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    static Ref<NuvroEngine::GameObject> WrapperOf(GameObject* gameObject)
    {
        // The pool's interface takes script-side objects, while the fixture makes native ones.
        // Comparing wrapper pointers is how the tests below tell whether two references mean the
        // same object.
        return Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }
    // The template is active on purpose: a clone or a returned object found inactive must then
    // have been switched off by the pool.
    Ref<NuvroEngine::GameObject> Template(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        gameObject->Activate();
        return WrapperOf(gameObject);
    }
    static Ref<System::String> Text(const char* text) { return System::String::New(text); }
    size_t FreeCount(const char* name) const { return m_Pool->FreeObjects(name).size(); }
    // A scene root has no parent, so null is checked before the comparison and gives false.
    bool UnderPool(const Ref<NuvroEngine::GameObject>& gameObject)
    {
        Ref<NuvroEngine::Transform> parent = gameObject->transform()->parent();
        return parent != nullptr && parent.Get() == m_Pool->transform().Get();
    }

    // TearDown destroys whatever this holds. A test that destroys the pool must therefore clear it
    // or store the next pool here.
    Ref<ObjectPool> m_Pool;
};

TEST_F(ObjectPoolTest, CreatePoolFillsTheFreeListTowardTheCountWithInactiveClonesUnderThePool)
{
    Ref<NuvroEngine::GameObject> spark = Template("Spark");
    struct Case
    {
        int32_t count;
        size_t free;
    };
    // The count is a total to reach, not a number to add: 3 makes three clones, 5 adds only two
    // more, and 2 finds five already there and neither adds nor removes any.
    const Case cases[] = {{3, 3}, {5, 5}, {2, 5}};
    for (const Case& c : cases)
    {
        m_Pool->CreatePool(spark, c.count);
        EXPECT_EQ(c.free, FreeCount("Spark")) << c.count;
    }
    for (const Ref<NuvroEngine::GameObject>& clone : m_Pool->FreeObjects("Spark"))
    {
        // The free list holds copies only; the template itself is not put in it by filling.
        EXPECT_NE(spark.Get(), clone.Get());
        EXPECT_EQ("Spark", clone->name()->ToUtf8());
        EXPECT_FALSE(clone->activeSelf());
        EXPECT_TRUE(UnderPool(clone));
    }
    EXPECT_TRUE(spark->activeSelf()) << "the template stays as it was";
}

TEST_F(ObjectPoolTest, SpawnsReuseTheOldestFreeObjectThenMakeClones)
{
    Ref<NuvroEngine::GameObject> spark = Template("Spark");
    // One free clone only, so the first spawn below must reuse it and the second must make a new
    // one.
    m_Pool->CreatePool(spark, 1);
    const Ref<NuvroEngine::GameObject> pooled = m_Pool->FreeObjects("Spark")[0];
    Ref<NuvroEngine::GameObject> first = ObjectPool::SpawnByName(Text("Spark"), {1, 2, 3});
    // The last argument asks for the object to be left inactive, which the activeSelf checks below
    // tell apart from the default.
    Ref<NuvroEngine::GameObject> second = ObjectPool::SpawnByName(Text("Spark"), {0, 0, 0}, false);
    EXPECT_EQ(pooled.Get(), first.Get());
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ("Spark", second->name()->ToUtf8());
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(nullptr, first->transform()->parent()) << "spawned objects are scene roots";
    const NuvroEngine::Vector3 position = first->transform()->position();
    EXPECT_EQ(1.0f, position.x);
    EXPECT_EQ(2.0f, position.y);
    EXPECT_EQ(3.0f, position.z);

    // Released one by one, the first released comes back first; released in one frame,
    // the pass takes them in reverse order.
    ObjectPool::Release(first, true);
    // The free list is now first, second, and spawning takes from its front.
    ObjectPool::Release(second, true);
    EXPECT_EQ(first.Get(), ObjectPool::SpawnByName(Text("Spark"), {0, 0, 0}).Get());
    // Takes the second object out too, so the free list is empty before the deferred releases and
    // their order alone decides the next spawn.
    ObjectPool::SpawnByName(Text("Spark"), {0, 0, 0});
    ObjectPool::Release(first);
    ObjectPool::Release(second);
    // The pass in this frame handles the waiting releases from last to first: second enters the
    // free list before first, so second is spawned next.
    m_Loop.Frame(0.1);
    EXPECT_EQ(second.Get(), ObjectPool::SpawnByName(Text("Spark"), {0, 0, 0}).Get());
}

TEST_F(ObjectPoolTest, ADeferredReleaseWaitsForTheNextPass)
{
    Ref<NuvroEngine::GameObject> spark = Template("Spark");
    // A count of 0 registers the template without making clones, so the free count below changes
    // through the release alone.
    m_Pool->CreatePool(spark, 0);
    Ref<NuvroEngine::GameObject> spawned = ObjectPool::SpawnByName(Text("Spark"), {0, 0, 0});
    ObjectPool::Release(spawned);
    // Until a frame runs, the object stays active, outside the pool's hierarchy and off the free
    // list, so code that released it can still use it in the same frame.
    EXPECT_TRUE(spawned->activeSelf());
    EXPECT_FALSE(UnderPool(spawned));
    EXPECT_EQ(0u, FreeCount("Spark"));
    m_Loop.Frame(0.1);
    EXPECT_FALSE(spawned->activeSelf());
    EXPECT_TRUE(UnderPool(spawned));
    EXPECT_EQ(1u, FreeCount("Spark"));
}

// With no pool of that name, even an immediate release is split in two: the object becomes the
// template at once, but enters the free list only in the next frame. From then on it is both the
// template and a free object.
TEST_F(ObjectPoolTest, AnImmediateReleaseOfAnUnpooledNameMakesItTheTemplatePooledNextFrame)
{
    Ref<NuvroEngine::GameObject> stray = Template("Stray");
    ObjectPool::Release(stray, true);
    EXPECT_TRUE(m_Pool->HasPool("Stray"));
    EXPECT_EQ(stray.Get(), m_Pool->GetPrefab("Stray").Get());
    // Still active and not yet free, although the release asked for immediate handling.
    EXPECT_TRUE(stray->activeSelf());
    EXPECT_EQ(0u, FreeCount("Stray"));
    m_Loop.Frame(0.1);
    ASSERT_EQ(1u, FreeCount("Stray"));
    EXPECT_EQ(stray.Get(), m_Pool->FreeObjects("Stray")[0].Get());
    EXPECT_FALSE(stray->activeSelf());
}

TEST_F(ObjectPoolTest, ADoubleReleaseLogsOnceAndKeepsOneCopy)
{
    struct Case
    {
        // The two routes log at different levels: a warning for the immediate release, a plain log
        // line for the deferred one.
        bool immediate;
        LogType level;
    };
    const Case cases[] = {{true, kLogTypeWarning}, {false, kLogTypeLog}};
    for (const Case& c : cases)
    {
        Ref<NuvroEngine::GameObject> spark = Template("Spark");
        m_Pool->CreatePool(spark, 1);
        // This object is taken straight from the free list without being spawned, so any release
        // of it is already a second one.
        Ref<NuvroEngine::GameObject> pooled = m_Pool->FreeObjects("Spark")[0];
        LogCapture log;
        ObjectPool::Release(pooled, c.immediate);
        // The deferred release is only noticed in the pass, so the frame must run before counting.
        // For the immediate one it shows that no further message follows.
        m_Loop.Frame(0.1);
        const std::string text = std::string(ObjectPool::kDoubleReleaseText) + "Spark";
        EXPECT_EQ(1, log.Count(text)) << c.immediate;
        for (const CapturedLog& record : log.Records())
        {
            // Other messages may be captured as well; only the double release line has its level
            // checked.
            if (record.message != text)
                continue;
            EXPECT_EQ(c.level, record.type) << c.immediate;
        }
        EXPECT_EQ(1u, FreeCount("Spark")) << c.immediate;
    }
}

// The pool name is what remains after the last separator and before the extension:
// Effects/Hits/Spark.prefab gives Spark.
TEST_F(ObjectPoolTest, APathNamesItsPoolByFileNameWithoutExtensionOrFolders)
{
    Ref<NuvroEngine::GameObject> spark = Template("Spark");
    m_Pool->CreatePool(spark, 1);
    const Ref<NuvroEngine::GameObject> pooled = m_Pool->FreeObjects("Spark")[0];
    // The resources are never asked: their calls are not even registered here.
    EXPECT_EQ(pooled.Get(), ObjectPool::Spawn(Text("Effects/Hits/Spark.prefab"), {0, 0, 0}).Get());
    // A backslash separates folders too. The only pooled object is already out, so this spawn is a
    // new clone and only its existence is checked.
    EXPECT_NE(nullptr, ObjectPool::Spawn(Text("Other\\Spark"), {0, 0, 0}));
}

TEST_F(ObjectPoolTest, EveryPoolIsFoundByItsOwnNameAsPoolsComeAndGo)
{
    // Short plain names, a name beyond the in-place look-up's room and names outside ASCII,
    // found by name and through a resource path alike.
    const std::string longName(120, 'L');
    // The order matters: the indexes below refer to this list, with Smoke at 1.
    const std::vector<std::string> names = {"Spark", "Smoke", longName, "Étincelle", "火花"};
    std::vector<Ref<NuvroEngine::GameObject>> templates;
    for (const std::string& name : names)
    {
        templates.push_back(Template(name.c_str()));
        m_Pool->CreatePool(templates.back(), 1);
    }
    // A stray's immediate release adds its pool among the others.
    Ref<NuvroEngine::GameObject> stray = Template("Stray");
    // The stray's pool comes after the five named ones, so it too has to move when an earlier pool
    // is removed.
    ObjectPool::Release(stray, true);
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(templates[i].Get(), m_Pool->GetPrefab(names[i]).Get()) << names[i];
        Ref<NuvroEngine::GameObject> byPath = ObjectPool::Spawn(Text(("Effects/" + names[i] + ".prefab").c_str()), {0, 0, 0});
        ASSERT_NE(nullptr, byPath) << names[i];
        EXPECT_EQ(names[i], byPath->name()->ToUtf8());
        // Returned at once, so the pool is back to its single free object, and the check after it
        // would show a clone made by mistake.
        ObjectPool::Release(byPath, true);
        EXPECT_EQ(1u, FreeCount(names[i].c_str())) << names[i];
    }
    EXPECT_EQ(stray.Get(), m_Pool->GetPrefab("Stray").Get());

    // A pool taken out of the list is gone; the ones after it are still found as themselves.
    m_Pool->m_Pools.erase(m_Pool->m_Pools.begin() + 1);
    // The list was changed directly, not through a pool method, so a look-up may not rely on
    // remembered positions: the long name moved from 2 to 1 and Stray from 5 to 4.
    EXPECT_FALSE(m_Pool->HasPool("Smoke"));
    for (size_t i : {size_t(0), size_t(2), size_t(3), size_t(4)})
        EXPECT_EQ(templates[i].Get(), m_Pool->GetPrefab(names[i]).Get()) << names[i];
    EXPECT_EQ(stray.Get(), m_Pool->GetPrefab("Stray").Get());
    // Spawning the template again makes its pool anew at the end.
    Ref<NuvroEngine::GameObject> smoke = ObjectPool::SpawnPrefab(templates[1], {0, 0, 0});
    // SpawnPrefab needs no earlier CreatePool; it registers the template under its name when no
    // pool has it.
    ASSERT_NE(nullptr, smoke);
    EXPECT_EQ(templates[1].Get(), m_Pool->GetPrefab("Smoke").Get());
    EXPECT_EQ("Smoke", m_Pool->m_Pools.back().name);

    // A destroyed pool forgets every name; the next pool starts empty.
    NuvroEngine::Object::DestroyImmediate(m_Pool->gameObject().Get());
    // The new pool replaces the destroyed one in m_Pool, so TearDown destroys the right object.
    m_Pool = ObjectPool::Instance();
    ASSERT_NE(nullptr, m_Pool);
    for (const std::string& name : names)
        EXPECT_FALSE(m_Pool->HasPool(name)) << name;
    // The templates were never released into the old pool, so they outlive it and can be
    // registered again.
    m_Pool->CreatePool(templates[0], 0);
    EXPECT_EQ(templates[0].Get(), m_Pool->GetPrefab("Spark").Get());
}

TEST_F(ObjectPoolTest, PathsAskedAgainAndAgainKeepFindingTheirOwnPools)
{
    // More paths than the pool remembers names of, asked in turn, each text in a new string
    // every time; paths of one name in other folders, and names that begin alike.
    const std::vector<std::string> names = {"Coin", "Coin2", "Co", "Bonus", "Extra", "Spark"};
    for (const std::string& name : names)
        m_Pool->CreatePool(Template(name.c_str()), 1);
    const std::vector<std::pair<std::string, std::string>> paths = {
        {"Pickups/Coin.prefab", "Coin"}, {"Pickups/Coin2.prefab", "Coin2"}, {"Co", "Co"},
        {"Pickups/Bonus", "Bonus"},      {"Other\\Coin", "Coin"},          {"Extra.prefab", "Extra"},
        {"Effects/Spark.prefab", "Spark"}, {"Pickups/Coin.prefab", "Coin"}, {"A/B/Co.x", "Co"},
    };
    // Later rounds repeat every path after others have been asked in between, so both a remembered
    // and a forgotten name must lead to the same pool.
    for (int round = 0; round < 3; ++round)
        for (const auto& [path, name] : paths)
        {
            Ref<NuvroEngine::GameObject> spawned = ObjectPool::Spawn(Text(path.c_str()), {0, 0, 0});
            ASSERT_NE(nullptr, spawned) << path << ", round " << round;
            EXPECT_EQ(name, spawned->name()->ToUtf8()) << path << ", round " << round;
            // Each pool starts with one free object and gets it back after each turn. An empty
            // list here means that this pool's own object was handed out.
            EXPECT_EQ(0u, FreeCount(name.c_str())) << path << ", round " << round;
            ObjectPool::Release(spawned, true);
        }
    for (const std::string& name : names)
        EXPECT_EQ(1u, FreeCount(name.c_str())) << name;
}

// A name alone gives the pool nothing to clone from, so an unknown one yields null and leaves no
// empty pool behind. A null template yields null as well.
TEST_F(ObjectPoolTest, AnUnknownNameSpawnsNothingAndMakesNoPool)
{
    EXPECT_EQ(nullptr, ObjectPool::SpawnByName(Text("Nothing"), {0, 0, 0}));
    EXPECT_FALSE(m_Pool->HasPool("Nothing"));
    EXPECT_EQ(nullptr, m_Pool->GetPrefab("Nothing"));
    EXPECT_EQ(nullptr, ObjectPool::SpawnPrefab(nullptr, {0, 0, 0}));
}

TEST_F(ObjectPoolTest, EveryReturnAfterInitialisingCallsThePoolableOnce)
{
    GameObject* native = MakeGameObject("Marker");
    NovaBehaviour* probe = NewObject<NovaBehaviour>();
    // The script class is set before the component joins the object, and the object is activated
    // last, so it wakes with its probe in place.
    probe->GetManagedReference().SetScriptByClass(*probe, ScriptRuntime::ClassOf<PoolableProbe>(), nullptr);
    native->AppendComponent(probe);
    native->Activate();
    Ref<NuvroEngine::GameObject> marker = WrapperOf(native);
    // A precondition of the counts below: the pool reports returns only once it is initialised.
    ASSERT_TRUE(m_Pool->IsInitialised());
    ObjectPool::Release(marker, true);
    // Marker had no pool, so its first return is completed by this frame's pass and is counted
    // once, not once for the release and again for the pass.
    m_Loop.Frame(0.1);
    EXPECT_EQ(1, ScriptOf<PoolableProbe>(probe).m_Returns);
    // Marker is the only free object, so this spawn hands it out again and the result need not be
    // kept.
    ObjectPool::SpawnByName(Text("Marker"), {0, 0, 0});
    ObjectPool::Release(marker, true);
    EXPECT_EQ(2, ScriptOf<PoolableProbe>(probe).m_Returns);
}

TEST_F(ObjectPoolTest, ReleaseAfterWaitsScaledTimeThenPoolsInTheNextPass)
{
    Ref<NuvroEngine::GameObject> spark = Template("Spark");
    m_Pool->CreatePool(spark, 0);
    Ref<NuvroEngine::GameObject> spawned = ObjectPool::SpawnByName(Text("Spark"), {0, 0, 0});
    ObjectPool::ReleaseAfter(spawned, 0.25f);
    m_Loop.Frame(0.1);
    // Two frames of 0.1 make 0.2 seconds, short of the 0.25 asked for, so the object must still be
    // out.
    m_Loop.Frame(0.1);
    EXPECT_TRUE(spawned->activeSelf());
    // The third frame passes the delay, but the return still waits for a pass, so the test allows
    // up to five frames instead of naming the exact one.
    EXPECT_TRUE(m_Loop.FramesUntil([&] { return !spawned->activeSelf(); }, 5));
    EXPECT_EQ(1u, FreeCount("Spark"));
}

TEST_F(ObjectPoolTest, AfterQuittingNoPoolIsMadeAndSpawnsGiveNone)
{
    Ref<NuvroEngine::GameObject> spark = Template("Spark");
    m_Pool->CreatePool(spark, 2);
    // Called directly to set the quitting state while the pool still lives: its two free clones
    // are there, yet neither way of spawning hands one out.
    m_Pool->OnApplicationQuit();
    EXPECT_EQ(nullptr, ObjectPool::SpawnByName(Text("Spark"), {0, 0, 0}));
    EXPECT_EQ(nullptr, ObjectPool::SpawnPrefab(spark, {0, 0, 0}));
    NuvroEngine::Object::DestroyImmediate(m_Pool->gameObject().Get());
    // Cleared so that TearDown does not destroy the pool a second time.
    m_Pool = nullptr;
    EXPECT_EQ(nullptr, ObjectPool::Instance());
    // Searches the scene as well, since Instance() returning null would not by itself show that no
    // pool object was created.
    EXPECT_EQ(nullptr, NuvroEngine::Object::FindObjectOfType<ObjectPool>()) << "no pool was made";
    EXPECT_EQ(nullptr, ObjectPool::Spawn(Text("Spark"), {0, 0, 0}));
}
} // namespace

// The probe is registered as a script class because the test attaches it to a behaviour by class
// instead of constructing it.
NUVRO_SCRIPT_CLASS(PoolableProbe, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Game.Core.Tests", "PoolableProbe")
{
    c.Field("m_Returns", &PoolableProbe::m_Returns);
}
