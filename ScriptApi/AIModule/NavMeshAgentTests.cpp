// The script agent over the engine's agent: a destination set from script sends the crowd
// agent there; an agent outside the crowd answers false.

#include "ScriptApi/AIModule/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Modules/AI/Bindings/NavMeshAgentBindings.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Manager/NavMeshAgent.h"
#include "Modules/AI/Manager/NavMeshComponentsTestSupport.h"
#include "Modules/AI/Manager/NavMeshData.h"
#include "Modules/AI/Manager/NavMeshManager.h"
#include "Modules/AI/Manager/NavMeshObstacle.h"
#include "Modules/AI/Manager/NavMeshProjectSettings.h"
#include "Modules/AI/Manager/NavMeshSettings.h"
#include "Modules/AI/Manager/OffMeshLink.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
using ScriptRuntime::Ref;

// Runs a script runtime on top of the navigation fixture and ties script agents to native ones.
class NavMeshAgentScriptTest : public NavMeshComponentsTest
{
protected:
    void SetUp() override
    {
        NavMeshComponentsTest::SetUp();
        // The hooks go in before the domain starts and come out only after it has shut down, so
        // the runtime has them for its whole life.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Navigation agent script tests");
        RegisterNavMeshAgentInternalCalls();
    }
    void TearDown() override
    {
        // The references have to be dropped while the runtime that owns the objects is still up.
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        NavMeshComponentsTest::TearDown();
    }
    NuvroEngine::AI::NavMeshAgent* ScriptOf(::NavMeshAgent* native)
    {
        Ref<NuvroEngine::AI::NavMeshAgent> wrapper = ScriptRuntime::New<NuvroEngine::AI::NavMeshAgent>();
        Scripting::ConnectScriptingWrapper(wrapper.Get(), native);
        // The stored reference keeps the wrapper alive until TearDown, which makes the plain
        // pointer returned here valid for the whole test.
        m_Wrappers.push_back(Ref<ScriptRuntime::Object>(wrapper.Get()));
        return wrapper.Get();
    }
    ::NavMeshAgent* MakeAgent(const Vector3f& at)
    {
        GameObject* gameObject = MakeGameObject("Agent");
        // Placed before activation, so that the agent starts from this point.
        TransformOf(gameObject)->SetPosition(at);
        ::NavMeshAgent* agent = Add<::NavMeshAgent>(gameObject);
        gameObject->Activate();
        return agent;
    }
    // What the body raised, "class: message", or "" when it returned.
    static std::string RaisedBy(const std::function<void()>& body)
    {
        try
        {
            body();
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            auto* thrown = static_cast<System::Exception*>(exception.GetException());
            return ScriptRuntime::GetObjectClass(thrown)->FullName() + ": " + (System::String::Utf8Of(thrown->m_Message));
        }
        return "";
    }
    std::vector<Ref<ScriptRuntime::Object>> m_Wrappers;
    NavMeshData* m_Data = nullptr;
};
} // namespace

TEST_F(NavMeshAgentScriptTest, ADestinationFromScriptSendsTheCrowdAgentThere)
{
    ::NavMeshAgent* outside;
    {
        LogCapture log;
        // No mesh has been added yet, so this agent becomes active outside the crowd; the capture
        // covers just that activation.
        outside = MakeAgent(Vector3f(1, 0, 1));
    }
    NuvroEngine::AI::NavMeshAgent* script = ScriptOf(outside);
    bool sent = true;
    // The flag starts as true, so a false can only have come from the call; the empty text shows
    // that the refusal raises nothing.
    EXPECT_EQ(RaisedBy([&] { sent = script->SetDestination(NuvroEngine::Vector3{5, 0, 5}); }), "");
    EXPECT_FALSE(sent);

    m_Data = NewObject<NavMeshData>();
    m_Made.push_back(m_Data);
    NavMeshTileBuilder builder;
    // The bounds and the quad cover 0 to 10 in x and z, so the agent at (1, 0, 1) and the target
    // (5, 0, 5) both lie on the mesh.
    builder.SetBounds(Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    builder.AddQuad(0, 0, 10, 10);
    m_Data->m_NavMeshTiles.push_back(NavMeshTileData{builder.Build(), Hash128()});
    m_Data->m_NavMeshBuildSettings.tileSize = 60;
    ASSERT_NE(GetNavMeshManager()->AddNavMeshData(*m_Data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)), 0);
    // Adding the mesh must bring the agent that is already active into the crowd, without another
    // activation.
    ASSERT_NE(outside->GetCrowdHandle(), 0u);
    EXPECT_EQ(RaisedBy([&] { sent = script->SetDestination(NuvroEngine::Vector3{5, 0, 5}); }), "");
    EXPECT_TRUE(sent);
    const CrowdAgent* agent = GetNavMeshManager()->GetCrowd()->GetAgent(outside->GetCrowdHandle());
    // The target is itself a point of the mesh, so the nearest point equals it and an exact
    // comparison works.
    EXPECT_EQ(agent->requestedDestination, Vector3f(5, 0, 5));
    EXPECT_EQ(agent->moveState, kCrowdMoveMoving);
}
