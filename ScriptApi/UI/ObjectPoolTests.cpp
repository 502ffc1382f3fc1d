// The UI package's object and list pools.

#include "ScriptApi/UI/ObjectPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"

namespace UIObjectPoolTests
{
class Pooled : public ScriptRuntime::Object
{
public:
    // Goes up by one for each call of CountUse. Nothing here sets a start value, so the expected
    // counts rely on a new object's field being zero.
    int32_t m_Uses;
};
} // namespace UIObjectPoolTests

NUVRO_SCRIPT_CLASS(UIObjectPoolTests::Pooled, ScriptRuntime::Object, "Tests.dll", "Tests", "UIPooled")
{
    c.Field("m_Uses", &UIObjectPoolTests::Pooled::m_Uses);
}

namespace
{
using NuvroEngine::UI::ListPool;
using NuvroEngine::UI::ObjectPool;
using ScriptRuntime::Ref;
using UIObjectPoolTests::Pooled;

class UIObjectPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("UI pool tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
    }
    // The list pools live outside the fixture, one per element type, and keep released script
    // lists. They are emptied before the runtime shuts down, so no pool still refers to an object
    // of a stopped runtime.
    void TearDown() override
    {
        ListPool<int32_t>::ResetForTests();
        ListPool<Ref<Pooled>>::ResetForTests();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    // Serves as the get action in one test and as the release action in others, so m_Uses counts
    // whichever event the pool was built to report.
    static void CountUse(Ref<Pooled> pooled) { ++pooled->m_Uses; }

    std::vector<std::string> m_Log;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};

TEST_F(UIObjectPoolTest, CountsFollowGetsAndReleasesAndTheLastReleasedComesBackFirst)
{
    // The first constructor argument runs on Get, the second on Release.
    ObjectPool<Pooled> pool(&CountUse, nullptr);
    Ref<Pooled> a = pool.Get();
    Ref<Pooled> b = pool.Get();
    Ref<Pooled> c = pool.Get();
    EXPECT_EQ(3, pool.totalCount());
    EXPECT_EQ(3, pool.activeCount());
    EXPECT_EQ(0, pool.inactiveCount());

    pool.Release(a);
    pool.Release(b);
    EXPECT_EQ(3, pool.totalCount());
    EXPECT_EQ(1, pool.activeCount());
    EXPECT_EQ(2, pool.inactiveCount());
    // The idle objects form a stack: a was pushed first and b on top of it, so b comes back first
    // and then a.
    EXPECT_EQ(b.Get(), pool.Get().Get());
    EXPECT_EQ(a.Get(), pool.Get().Get());
    EXPECT_EQ(3, pool.totalCount());
    // a was handed out twice and c once, and releasing a added nothing because the release action
    // is null.
    EXPECT_EQ(2, a->m_Uses);
    EXPECT_EQ(1, c->m_Uses);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(UIObjectPoolTest, AnElementThePoolNeverMadeJoinsTheIdleStack)
{
    ObjectPool<Pooled> pool(nullptr, &CountUse);
    Ref<Pooled> stranger = ScriptRuntime::New<Pooled>();
    // Release does not ask where an object came from: it runs the action and pushes the object.
    pool.Release(stranger);
    EXPECT_EQ(0, pool.totalCount());
    EXPECT_EQ(1, pool.inactiveCount());
    // The active count is the total less the idle ones, here 0 - 1 = -1, because the total grows
    // when the pool makes an object and not when it takes one in.
    EXPECT_EQ(-1, pool.activeCount());
    EXPECT_EQ(1, stranger->m_Uses);
    EXPECT_EQ(stranger.Get(), pool.Get().Get());
    EXPECT_EQ(0, pool.totalCount());
}

TEST_F(UIObjectPoolTest, OnlyAnImmediateDoubleReleaseIsReportedAndItIsNotPushed)
{
    // A release is compared with the top of the stack alone. In "A, B, A" the top is B when A
    // returns, so nothing is logged and 3 entries are idle for two objects. In "A, A, A" the
    // second and third releases both meet A on top, giving 2 messages and 1 idle entry.
    struct Case
    {
        const char* what;
        std::vector<int> releases;  // indices into a, b
        int logged;
        int idle;
    } cases[] = {
        {"A, A", {0, 0}, 1, 1},
        {"A, B, A", {0, 1, 0}, 0, 3},
        {"A, A, A", {0, 0, 0}, 2, 1},
        {"A, B, B", {0, 1, 1}, 1, 2},
    };
    for (const Case& c : cases)
    {
        // The log belongs to the fixture, so it is emptied to count one case at a time.
        m_Log.clear();
        ObjectPool<Pooled> pool(nullptr, &CountUse);
        // The pool is new and both Gets come before any release, so the two elements are distinct
        // objects.
        Ref<Pooled> elements[] = {pool.Get(), pool.Get()};
        for (int index : c.releases)
            pool.Release(elements[index]);
        EXPECT_EQ(c.logged, static_cast<int>(m_Log.size())) << c.what;
        EXPECT_EQ(c.idle, pool.inactiveCount()) << c.what;
        if (!m_Log.empty())
        {
            // rfind with position 0 can match at the very start only, which makes this a prefix
            // test.
            EXPECT_EQ(0u, m_Log[0].rfind("0: ", 0)) << c.what << ": " << m_Log[0];
        }
    }
    // A reported release runs no release action, and the object is handed out once.
    ObjectPool<Pooled> pool(nullptr, &CountUse);
    Ref<Pooled> a = pool.Get();
    pool.Release(a);
    pool.Release(a);
    EXPECT_EQ(1, a->m_Uses);
    EXPECT_EQ(a.Get(), pool.Get().Get());
    // The first Get emptied the stack, so this one has to make another object. Had the double
    // release been pushed, a would come back here again.
    EXPECT_NE(a.Get(), pool.Get().Get());
}

TEST_F(UIObjectPoolTest, AListFromAListPoolIsEmptyWhateverItHeldWhenReleased)
{
    Ref<System::Collections::Generic::List<int32_t>> numbers = ListPool<int32_t>::Get();
    numbers->Add(1);
    numbers->Add(2);
    ListPool<int32_t>::Release(numbers);
    Ref<System::Collections::Generic::List<int32_t>> again = ListPool<int32_t>::Get();
    // numbers still refers to the list after its release, so this shows that the same list was
    // reused and not that a new one happened to be empty.
    EXPECT_EQ(numbers.Get(), again.Get());
    EXPECT_EQ(0, again->Count());

    Ref<System::Collections::Generic::List<Ref<Pooled>>> objects = ListPool<Ref<Pooled>>::Get();
    objects->Add(ScriptRuntime::New<Pooled>());
    ListPool<Ref<Pooled>>::Release(objects);
    EXPECT_EQ(0, ListPool<Ref<Pooled>>::Get()->Count());
    // Each element type has a pool of its own.
    EXPECT_EQ(1, ListPool<int32_t>::Pool().totalCount());
    // The second Get above took the released list back, so the total stays at 1 although Get ran
    // twice.
    EXPECT_EQ(1, ListPool<Ref<Pooled>>::Pool().totalCount());
}
} // namespace
