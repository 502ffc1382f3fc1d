// The transform visualizer: the copy made at the object, which follows the received state
// and goes away for a local player with authority or on the server; the line material and
// a missing shader; and one recording of the lines drawn for a received rotation.

#include "ScriptApi/Networking/NetworkTransformVisualizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/Calls/CoreModule/GLCalls.h"
#include "ScriptApi/Calls/CoreModule/MaterialCalls.h"
#include "ScriptApi/Calls/CoreModule/ShaderCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkTransform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace
{
using namespace NuvroEngine::Networking;
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Replaces the engine's shader, material and GL calls with recording fakes, so the tests can read
// the drawing as a list of calls without a graphics device.
class NetworkTransformVisualizerTest : public NetworkObjectTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.PhysicsModule.dll");
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        NetworkObjectTest::SetUp();
        RegisterQuaternionInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<int32_t(Ref<System::String>)>(ShaderCalls::PropertyToID::kScriptName, [](Ref<System::String>) { return 7; }).Static();
        // The flag is read when the search happens, not here, so a test can still take the shader
        // away after SetUp.
        m_Fakes->Add<ScriptRuntime::Object*(Ref<System::String>)>(ShaderCalls::Find::kScriptName, [this](Ref<System::String>) -> ScriptRuntime::Object* {
            return m_ShaderPresent ? NuvroEngine::NewFakeEngineObject<NuvroEngine::Shader>().DetachFloating() : nullptr;
        });
        m_Fakes->Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>(MaterialCalls::CreateWithShader::kScriptName,
                                                                          [](ScriptRuntime::Object* self, ScriptRuntime::Object*) {
                                                                              // Gives the new material a fake native object, as
                                                                              // the real constructor call would leave it with a
                                                                              // native one.
                                                                              static_cast<NuvroEngine::Object*>(self)->m_CachedPtr = NuvroEngine::FakeNativeObject();
                                                                          })
            .Static();
        m_Fakes->Add<void(ScriptRuntime::Object*, int32_t)>("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags)");
        // SetInt on a material ends in this call, which is why a test counts it to see the integer
        // property being set.
        m_Fakes->Add<void(ScriptRuntime::Object*, int32_t, float)>(MaterialCalls::SetFloatImpl::kScriptName);
        m_Fakes->Add<bool(ScriptRuntime::Object*, int32_t)>(MaterialCalls::SetPass::kScriptName, [](ScriptRuntime::Object*, int32_t) { return true; });
        m_Fakes->Add<void(int32_t)>(GLCalls::Begin::kScriptName).Static();
        m_Fakes->Add<void()>(GLCalls::End::kScriptName).Static();
        m_Fakes->Add<void(float, float, float)>(GLCalls::Vertex3::kScriptName).Static();
        m_Fakes->Add<void(float, float, float, float)>(GLCalls::ImmediateColor::kScriptName).Static();
    }
    void TearDown() override
    {
        // The material and the client's active flag are static and would outlast the test. A
        // material left behind would make CreateLineMaterial return early, and the test without a
        // shader would then see no warning.
        NetworkTransformVisualizer::ResetForTests();
        NetworkClient::s_Active = false;
        NetworkObjectTest::TearDown();
        // The fakes go last, so that calls made during the base TearDown still reach them.
        m_Fakes.reset();
    }

    // A networked object at (1, 2, 3) with a network transform and a visualizer of a
    // prefab, started on a client.
    Ref<NetworkTransformVisualizer> MakeVisualized(bool localPlayerAuthority = false)
    {
        ::GameObject* holder = MakeGameObject("watched");
        Ref<NetworkIdentity> identity = AddScriptOn<NetworkIdentity>(holder);
        identity->set_localPlayerAuthority(localPlayerAuthority);
        // m_Sync always refers to the object made last; a test that makes two loses its hold on
        // the first one's transform.
        m_Sync = AddScriptOn<NetworkTransform>(holder);
        Ref<NetworkTransformVisualizer> visualizer = AddScriptOn<NetworkTransformVisualizer>(holder);
        holder->Activate();
        // The place is set before OnStartClient, which puts the copy where the object is at that
        // moment. The turn of 45 degrees shows whether the copy wrongly takes over the object's
        // rotation instead of the identity.
        identity->transform()->set_position(Vector3{1.0f, 2.0f, 3.0f});
        identity->transform()->set_rotation(Quaternion::Euler(0.0f, 0.0f, 45.0f));
        m_Prefab = AddSceneScript<TestNetworkBehaviour>("ghost")->gameObject();
        visualizer->set_visualizerPrefab(m_Prefab);
        visualizer->OnStartClient();
        return visualizer;
    }
    // The calls recorded from the first one whose name starts so.
    std::vector<std::string> CallsFrom(const std::string& prefix) const
    {
        std::vector<std::string> calls;
        bool started = false;
        for (const ScriptRuntime::FakeCallRecord& call : m_Fakes->Calls())
        {
            // rfind with position 0 can only match at the start of the name. Once one call has
            // matched, all later calls are kept, whatever their names.
            started = started || call.name.rfind(prefix, 0) == 0;
            if (started)
                calls.push_back(call.Text());
        }
        return calls;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    bool m_ShaderPresent = true;
    Ref<NetworkTransform> m_Sync;
    Ref<NuvroEngine::GameObject> m_Prefab;
};

TEST_F(NetworkTransformVisualizerTest, TheCopyStartsAtTheObjectAndFollowsTheReceivedState)
{
    // FixedUpdate does nothing unless the server or the client is active, and it also needs the
    // identity to be marked as client or server, which UpdateClientServer does below.
    NetworkClient::s_Active = true;
    Ref<NetworkTransformVisualizer> visualizer = MakeVisualized();
    ASSERT_TRUE(NuvroEngine::Object::op_Implicit(visualizer->visualizer().Get()));
    EXPECT_NE(m_Prefab.Get(), visualizer->visualizer().Get());
    EXPECT_EQ((Vector3{1.0f, 2.0f, 3.0f}), visualizer->visualizer()->transform()->position());
    EXPECT_TRUE(Quaternion::op_Equality(Quaternion::identity(), visualizer->visualizer()->transform()->rotation()));
    ASSERT_NE(nullptr, NetworkTransformVisualizer::lineMaterial().Get());
    EXPECT_EQ(1u, m_Fakes->CountOf("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags)"));
    EXPECT_EQ("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags) 61", CallsFrom("NuvroEngine.Object::set_hideFlags").front());
    EXPECT_EQ(1u, m_Fakes->CountOf(MaterialCalls::SetFloatImpl::kScriptName)) << "one integer property set to 0";

    visualizer->netIdentity()->UpdateClientServer(true, false);
    // The received state is written straight into the transform's fields, so the test needs no
    // message and depends only on what the visualizer reads.
    m_Sync->m_TargetSyncPosition = Vector3{4.0f, 5.0f, 6.0f};
    visualizer->FixedUpdate();
    EXPECT_EQ((Vector3{4.0f, 5.0f, 6.0f}), visualizer->visualizer()->transform()->position());
    EXPECT_TRUE(Quaternion::op_Equality(Quaternion::identity(), visualizer->visualizer()->transform()->rotation())) << "no body: the identity";
    // The received rotation counts only for an object with a body. The copy has none here, so its
    // velocity is left alone while its rotation follows.
    m_Sync->m_RigidBody3D = NuvroEngine::NewFakeEngineObject<NuvroEngine::Rigidbody>();
    m_Sync->m_TargetSyncRotation3D = Quaternion::Euler(0.0f, 90.0f, 0.0f);
    visualizer->FixedUpdate();
    EXPECT_NEAR(90.0f, visualizer->visualizer()->transform()->rotation().eulerAngles().y, 0.01f);
}

TEST_F(NetworkTransformVisualizerTest, ALocalPlayerWithAuthorityOrTheServerLosesTheCopy)
{
    Ref<NetworkTransformVisualizer> other = MakeVisualized(false);
    other->OnStartLocalPlayer();
    EXPECT_NE(nullptr, other->visualizer().Get()) << "a client's copy of another's object keeps it";
    // The local player authority set on the object is enough for the removal; this callback does
    // not ask whether authority is actually held.
    Ref<NetworkTransformVisualizer> own = MakeVisualized(true);
    own->OnStartLocalPlayer();
    EXPECT_EQ(nullptr, own->visualizer().Get());
    StartServer();
    // The same object that kept its copy above loses it now, so the server side alone makes the
    // difference.
    other->netIdentity()->UpdateClientServer(false, true);
    other->OnStartLocalPlayer();
    EXPECT_EQ(nullptr, other->visualizer().Get()) << "on the server";
}

TEST_F(NetworkTransformVisualizerTest, WithoutTheLineShaderAWarningIsLoggedAndNothingIsDrawn)
{
    // This must come before MakeVisualized, whose OnStartClient does the search for the shader.
    m_ShaderPresent = false;
    LogCapture log;
    Ref<NetworkTransformVisualizer> visualizer = MakeVisualized();
    EXPECT_EQ(1, log.CountOfType(kLogTypeWarning));
    EXPECT_EQ(nullptr, NetworkTransformVisualizer::lineMaterial().Get());
    // With an update marked as received and the copy in place, the missing material is what keeps
    // the lines from being drawn.
    m_Sync->m_LastClientSyncTime = 1.0f;
    visualizer->OnRenderObject();
    EXPECT_EQ(0u, m_Fakes->CountOf(GLCalls::Begin::kScriptName));
}

TEST_F(NetworkTransformVisualizerTest, TheLinesRunToTheTargetAndAlongBothFacings)
{
    Ref<NetworkTransformVisualizer> visualizer = MakeVisualized();
    visualizer->OnRenderObject();
    EXPECT_EQ(0u, m_Fakes->CountOf(GLCalls::Begin::kScriptName)) << "nothing received yet";

    m_Sync->m_LastClientSyncTime = 1.0f;
    // The target differs from the object's (1, 2, 3) in x alone, so the two ends of the white line
    // are easy to tell apart in the record.
    m_Sync->m_TargetSyncPosition = Vector3{4.0f, 2.0f, 3.0f};
    visualizer->OnRenderObject();
    EXPECT_EQ((std::vector<std::string>{
                  "NuvroEngine.Material::SetPass(System.Int32) 0",
                  "NuvroEngine.GL::Begin(System.Int32) 1",
                  "NuvroEngine.GL::ImmediateColor(System.Single,System.Single,System.Single,System.Single) 1 1 1 1",
                  "NuvroEngine.GL::Vertex3(System.Single,System.Single,System.Single) 1 2 3",
                  "NuvroEngine.GL::Vertex3(System.Single,System.Single,System.Single) 4 2 3",
                  "NuvroEngine.GL::End()",
              }),
              CallsFrom("NuvroEngine.Material::SetPass"))
        << "an identity rotation draws the white line alone";

    // Without a body ReceivedRotation would stay at the identity and the two facing lines would be
    // left out.
    m_Sync->m_RigidBody3D = NuvroEngine::NewFakeEngineObject<NuvroEngine::Rigidbody>();
    m_Sync->m_TargetSyncRotation3D = Quaternion::Euler(0.0f, 0.0f, 90.0f);
    // The calls of the first drawing are dropped, so that the indices below count from the second
    // one.
    m_Fakes->ClearCalls();
    visualizer->OnRenderObject();
    const std::vector<std::string> calls = CallsFrom("NuvroEngine.GL::");
    // A line takes five calls: Begin, color, two vertices, End. The second line therefore starts
    // at index 5 with its color at 6, and the third starts at 10 with its color at 11 and its
    // vertices at 12 and 13. SetPass belongs to the material and comes before the first match, so
    // it is not counted.
    ASSERT_EQ(15u, calls.size()) << "three lines";
    EXPECT_EQ("NuvroEngine.GL::ImmediateColor(System.Single,System.Single,System.Single,System.Single) 1 0.92156863 0.015686275 1", calls[6]);
    EXPECT_EQ("NuvroEngine.GL::ImmediateColor(System.Single,System.Single,System.Single,System.Single) 0 1 0 1", calls[11]);
    EXPECT_EQ("NuvroEngine.GL::Vertex3(System.Single,System.Single,System.Single) 1 2 3", calls[12]);
    // The line ends at (1, 2, 3) + (0, 1, 0) = (1, 3, 3). Only y and z are compared, because the
    // turned axis may leave a tiny remainder in x.
    EXPECT_NE(std::string::npos, calls[13].find(" 3 3")) << calls[13] << ": the received facing, x turned 90 degrees about z";
}
} // namespace
