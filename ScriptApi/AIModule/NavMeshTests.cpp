// The navigation pre-update notification: found by the engine by name, silent without
// subscribers, and each subscriber once per call in subscription order.

#include "ScriptApi/AIModule/NavMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using NuvroEngine::AI::NavMesh;

// At file scope because the subscribers below are lambdas without captures, turned into plain
// function pointers by the unary plus.
std::vector<std::string> s_NavMeshCalls;

class NavMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Navigation tests");
        s_NavMeshCalls.clear();
    }
    void TearDown() override
    {
        // The event outlives each test, so its subscribers are removed here, while their runtime
        // is still up; left in place they would run in the next test.
        NavMesh::onPreUpdate().Clear();
        ScriptRuntime::Shutdown();
    }
};

TEST_F(NavMeshTest, ThePreUpdateEntryRunsEachSubscriberOncePerCallInSubscriptionOrder)
{
    ScriptRuntime::Class* klass = ScriptRuntime::FindClass(ScriptRuntime::FindImage("NuvroEngine.AIModule.dll"), "NuvroEngine.AI", "NavMesh");
    ASSERT_NE(nullptr, klass);
    const ScriptRuntime::Method* entry = ScriptRuntime::FindMethod(klass, "Internal_CallOnNavMeshPreUpdate", 0);
    ASSERT_NE(nullptr, entry);
    ScriptRuntime::Object* exception = nullptr;
    // The first call has no subscribers and must raise nothing.
    ScriptRuntime::Invoke(entry, nullptr, nullptr, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_TRUE(s_NavMeshCalls.empty());

    // Kept in a variable so that Remove can later be given the same delegate.
    const NavMesh::PreUpdateCallback second(+[] { s_NavMeshCalls.push_back("second"); });
    NavMesh::onPreUpdate().Add(NavMesh::PreUpdateCallback(+[] { s_NavMeshCalls.push_back("first"); }));
    NavMesh::onPreUpdate().Add(second);
    for (int frame = 0; frame < 2; ++frame)
        ScriptRuntime::Invoke(entry, nullptr, nullptr, &exception);
    EXPECT_EQ((std::vector<std::string>{"first", "second", "first", "second"}), s_NavMeshCalls);
    NavMesh::onPreUpdate().Remove(second);
    // Called directly this time: only one subscriber is left, so the four entries grow to five.
    NavMesh::Internal_CallOnNavMeshPreUpdate();
    EXPECT_EQ("first", s_NavMeshCalls.back());
    EXPECT_EQ(5u, s_NavMeshCalls.size());
}
} // namespace
