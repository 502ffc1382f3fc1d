// A pool placed in a scene with its startup lists: it fills the preload list and the
// startup list when it wakes and tells objects of their return once it is up; a second
// pool in the scene is refused and the first is found again.

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::ObjectPool;
using Game::Core::PoolEntry;
using ScriptRuntime::Ref;

class PrewarmProbe : public NuvroEngine::NovaBehaviour, public Game::Core::IPoolable
{
public:
    void OnReturnedToPool() override { ++m_Returns; }
    int32_t m_Returns;
};

class ObjectPoolStartupTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        ObjectPool::ResetStatics();
    }
    void TearDown() override
    {
        ObjectPool::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // A behaviour of the class on a new inactive game object, not yet awake.
    template<typename ScriptClass>
    NovaBehaviour* AddInactive(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, ScriptRuntime::ClassOf<ScriptClass>(), nullptr);
        gameObject->AppendComponent(behaviour);
        return behaviour;
    }
    static Ref<NuvroEngine::GameObject> WrapperOf(GameObject* gameObject)
    {
        return Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }
    static Ref<System::Collections::Generic::List<Ref<PoolEntry>>> Entries(Ref<NuvroEngine::GameObject> prefab, int32_t count)
    {
        auto list = ScriptRuntime::New<System::Collections::Generic::List<Ref<PoolEntry>>>();
        list->Add(ScriptRuntime::New<PoolEntry>(prefab, count));
        return list;
    }
};

TEST_F(ObjectPoolStartupTest, StartupListsArePreWarmedOnWakeAndASecondPoolIsRefused)
{
    NovaBehaviour* probe = AddInactive<PrewarmProbe>("Marker");
    probe->GetGameObject()->Activate();
    GameObject* spark = MakeGameObject("Spark");
    NovaBehaviour* poolBehaviour = AddInactive<ObjectPool>("scene pool");
    ObjectPool& pool = ScriptOf<ObjectPool>(poolBehaviour);
    pool.startupPools = Entries(WrapperOf(probe->GetGameObject()), 2);
    pool.preloadPools = Entries(WrapperOf(spark), 1);
    poolBehaviour->GetGameObject()->Activate();

    ASSERT_TRUE(pool.IsInitialised());
    EXPECT_EQ(&pool, ObjectPool::Instance().Get());
    EXPECT_EQ(1u, pool.FreeObjects("Spark").size());
    EXPECT_EQ(2u, pool.FreeObjects("Marker").size());
    // The pre-warmed clones carry their own probe, which their filling never told of a return.
    for (const auto& clone : pool.FreeObjects("Marker"))
    {
        auto behaviours = clone->GetComponents<NuvroEngine::NovaBehaviour>();
        ASSERT_EQ(1, behaviours->Length());
        auto* cloneProbe = dynamic_cast<PrewarmProbe*>((*behaviours)[0].Get());
        ASSERT_NE(nullptr, cloneProbe) << "the clone's script behaviour is the template's class";
        EXPECT_EQ(0, cloneProbe->m_Returns);
    }
    // The template itself, released once the pool is up, is told of its return.
    ObjectPool::Release(WrapperOf(probe->GetGameObject()), true);
    EXPECT_EQ(1, ScriptOf<PrewarmProbe>(probe).m_Returns);

    LogCapture log;
    NovaBehaviour* second = AddInactive<ObjectPool>("second pool");
    const PPtr<GameObject> secondObject(second->GetGameObject());
    second->GetGameObject()->Activate();
    m_Loop.Frame(0.1);
    EXPECT_EQ(1, log.Count(ObjectPool::kDuplicateText));
    EXPECT_EQ(nullptr, static_cast<GameObject*>(secondObject)) << "the second pool's object is destroyed";
    EXPECT_EQ(&pool, ObjectPool::Instance().Get()) << "the first pool is found again";
}
} // namespace

NUVRO_SCRIPT_CLASS(PrewarmProbe, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Game.Core.Tests", "PrewarmProbe")
{
    c.Field("m_Returns", &PrewarmProbe::m_Returns);
}
