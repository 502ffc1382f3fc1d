// The network transform over real bodies: the 2D rotation's range on the wire, the
// server's check of a refused 3D update, the server's change detection by movement and
// by speed, the character controller's interpolation and its jump at the end of an
// interval, the 2D body's fall while not grounded, and the owning client's send rate.

#include "ScriptApi/Networking/NetworkTransform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Dynamics/Bindings/CharacterControllerBindings.h"
#include "Runtime/Dynamics/Bindings/TestScriptPhysics.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "ScriptApi/PhysicsModule/CharacterController.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace
{
using namespace NuvroEngine::Networking;
using NuvroEngine::Quaternion;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Builds on the network object fixture with script physics added, and adds the 2D physics classes.
// Tests step the component by calling FixedUpdate or Update themselves, so the number of steps is
// exact.
class NetworkTransformMotionTest : public WithScriptPhysics<NetworkObjectTest>
{
protected:
    using Base = WithScriptPhysics<NetworkObjectTest>;

    void RegisterMoreTestClasses() override
    {
        Base::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        // The 2D image is added to the list before the base set-up runs, so that the set-up can
        // take it into account.
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        Base::SetUp();
        RegisterPhysics2DInternalCalls();
        RegisterCharacterControllerInternalCalls();
        RegisterQuaternionInternalCalls();
        // Comes after the last registration, so no call slot filled earlier outlives the newly
        // registered functions.
        ScriptRuntime::ClearInternalCallSlots();
        // The expected distances rest on this step: 0.02 s is a fifth of the 0.1 s send interval.
        m_Loop.Time().SetFixedDeltaTime(0.02f);
        // The loop's first frame has a fixed step of its own.
        m_Loop.Frame(0.1);
    }
    void TearDown() override
    {
        // Objects go before the base fixture is torn down. The check skips those a test has
        // already destroyed.
        for (const Ref<NuvroEngine::GameObject>& made : m_Made)
            if (NuvroEngine::Object::op_Implicit(made.Get()))
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        // The flag is static and some tests set it directly, so it would otherwise leak into the
        // next test.
        NetworkClient::s_Active = false;
        Base::TearDown();
    }

    // An object with an identity, the body the mode needs and a network transform in that
    // mode; its engine messages are left to the test (the component is disabled).
    template<typename Body>
    Ref<NetworkTransform> MakeSynced(TransformSyncMode mode, bool localPlayerAuthority = false)
    {
        // The body type and the mode are chosen separately, which lets a test pair a mode with the
        // wrong kind of body on purpose.
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("synced"));
        Ref<NetworkIdentity> identity = object->AddComponent<NetworkIdentity>();
        identity->set_localPlayerAuthority(localPlayerAuthority);
        Ref<Body> body = object->AddComponent<Body>();
        // Without gravity, velocity and position change only through the test or the code under
        // test, so exact values can be expected.
        if constexpr (std::is_same_v<Body, NuvroEngine::Rigidbody>)
            body->set_useGravity(false);
        if constexpr (std::is_same_v<Body, NuvroEngine::Rigidbody2D>)
            body->set_gravityScale(0.0f);
        Ref<NetworkTransform> sync = object->AddComponent<NetworkTransform>();
        sync->set_transformSyncMode(mode);
        // While disabled, the component is not stepped by m_Loop.Frame, which then only moves the
        // clock and the physics on.
        sync->set_enabled(false);
        m_Made.push_back(object);
        return sync;
    }
    static Ref<NetworkReader> ReaderOf(const Ref<NetworkWriter>& writer) { return ScriptRuntime::New<NetworkReader>(writer->ToArray()); }
    // The class of the exception the call raised; "" when it raised none.
    template<typename F>
    static std::string ErrorOf(F call)
    {
        try
        {
            call();
        }
        catch (ScriptRuntime::ScriptException& exception)
        {
            // The full name includes the namespace, as in System.InvalidOperationException. Other
            // kinds of C++ exception are not caught and fail the test.
            return ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
        }
        return "";
    }

    // Holds every object made by MakeSynced until TearDown destroys it.
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

TEST_F(NetworkTransformMotionTest, ATwoDimensionalRotationTravelsInTheRangeNoughtTo360)
{
    Ref<NetworkTransform> sync = MakeSynced<NuvroEngine::Rigidbody2D>(TransformSyncMode::SyncRigidbody2D);
    struct Case
    {
        float rotation;
        float sent;
    };
    // Whole turns are added or removed: -30 + 360 = 330, 725 - 720 = 5, and -360 becomes 0 rather
    // than 360.
    const Case cases[] = {{-30.0f, 330.0f}, {30.0f, 30.0f}, {725.0f, 5.0f}, {-360.0f, 0.0f}};
    for (const Case& c : cases)
    {
        sync->rigidbody2D()->set_rotation(c.rotation);
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        ASSERT_TRUE(sync->OnSerialize(writer, true));
        Ref<NetworkReader> reader = ReaderOf(writer);
        // Five floats of four bytes each: x and y of the position, x and y of the velocity, then
        // the angle. The initial state has no leading change mask, unlike the updates built in
        // later tests.
        ASSERT_EQ(20u, reader->Remaining()) << "position, velocity and the angle";
        // Skips position and velocity, leaving the angle as the next value.
        for (int i = 0; i < 4; ++i)
            reader->ReadSingle();
        EXPECT_NEAR(c.sent, reader->ReadSingle(), 0.001f) << c.rotation;
    }
}

TEST_F(NetworkTransformMotionTest, AMissingBodyRaisesFromTheWriterAndStopsTheReaderQuietly)
{
    // A 2D body under the 3D mode, so the body that the writer needs is absent.
    Ref<NetworkTransform> sync = MakeSynced<NuvroEngine::Rigidbody2D>(TransformSyncMode::SyncRigidbody3D);
    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
    EXPECT_EQ("System.InvalidOperationException", ErrorOf([&] { sync->OnSerialize(writer, true); }));

    Ref<NetworkTransform> flat = MakeSynced<NuvroEngine::Rigidbody>(TransformSyncMode::SyncRigidbody2D);
    Ref<NetworkWriter> block = ScriptRuntime::New<NetworkWriter>();
    // Supplies a complete 2D block of 20 bytes, so a shortage of data cannot be the reason that
    // nothing is read.
    for (int i = 0; i < 5; ++i)
        block->WriteSingle(1.0f);
    Ref<NetworkReader> reader = ReaderOf(block);
    flat->OnDeserialize(reader, true);
    EXPECT_EQ(20u, reader->Remaining()) << "mode 2 without a 2D body reads nothing";
}

TEST_F(NetworkTransformMotionTest, ARefusedUpdateKeepsTheTargetsButCountsAsReceived)
{
    StartServer();
    Ref<NetworkTransform> sync = MakeSynced<NuvroEngine::Rigidbody>(TransformSyncMode::SyncRigidbody3D, true);
    NetworkServer::Spawn(sync->gameObject());
    // The callback is a plain function pointer made from a lambda without captures, so it can
    // reach the flag only if the flag is static. Being static, it keeps its value between runs and
    // is reset explicitly.
    static bool s_Accept;
    s_Accept = false;
    sync->set_clientMoveCallback3D(NetworkTransform::ClientMoveCallback3D(+[](Vector3*, Vector3* velocity, Quaternion*) {
        // The callback receives pointers and may alter the proposed state. It zeroes the x
        // velocity whether it accepts or refuses, which lets the accepted case show that the
        // change is carried through.
        velocity->x = 0.0f;
        return s_Accept;
    }));
    // Builds a non-initial update: a nonzero change mask, position, velocity, then three angles.
    // All angles are zero, which is why the identity rotation is expected at the end.
    auto block = [](Vector3 position) {
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        writer->WritePackedUInt32(1);
        writer->WriteVector3(position);
        writer->WriteVector3(Vector3{2.0f, 0.0f, 0.0f});
        for (int i = 0; i < 3; ++i)
            writer->WriteSingle(0.0f);
        return writer;
    };
    // Moves the clock on, so the receive time checked below belongs to this frame.
    m_Loop.Frame(0.1);
    sync->OnDeserialize(ReaderOf(block(Vector3{4.0f, 0.0f, 0.0f})), false);
    // The target stays at zero although x = 4 was sent, yet the receive time is updated.
    EXPECT_EQ(Vector3::zero(), sync->targetSyncPosition());
    EXPECT_EQ(NuvroEngine::Time::time(), sync->lastClientSyncTime());

    s_Accept = true;
    sync->OnDeserialize(ReaderOf(block(Vector3{4.0f, 0.0f, 0.0f})), false);
    EXPECT_EQ((Vector3{4.0f, 0.0f, 0.0f}), sync->targetSyncPosition());
    // The block carried a velocity of 2 along x, and the callback set it to 0.
    EXPECT_EQ(Vector3::zero(), sync->targetSyncVelocity()) << "the check's change is kept";
    EXPECT_TRUE(Quaternion::op_Equality(Quaternion::identity(), sync->targetSyncRotation3D()));
}

TEST_F(NetworkTransformMotionTest, TheServerMarksTheStateChangedByMovementTurningOrSpeed)
{
    StartServer();
    struct Case
    {
        const char* what;
        float velocityThreshold;
        Vector3 move;
        Vector3 push;
        bool dirty;
    };
    // The speed limit applies to squared values: a push of 0.5 gives 0.25, well over 0.0001, while
    // a limit of 0 disables that check. A move of 0.0005 stays below the movement threshold, and a
    // move of 0.5 is noticed without any help from speed.
    const Case cases[] = {
        {"at rest", 0.0001f, {0, 0, 0}, {0, 0, 0}, false},
        {"a push below the movement threshold", 0.0001f, {0, 0, 0}, {0.5f, 0, 0}, true},
        {"a push with the speed check off", 0.0f, {0, 0, 0}, {0.5f, 0, 0}, false},
        {"a small move", 0.0001f, {0.0005f, 0, 0}, {0, 0, 0}, false},
        {"a move with the speed check off", 0.0f, {0.5f, 0, 0}, {0, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        // Each case needs a fresh object, because a dirty bit left by the previous case would make
        // FixedUpdateServer return at once.
        Ref<NetworkTransform> sync = MakeSynced<NuvroEngine::Rigidbody>(TransformSyncMode::SyncRigidbody3D);
        NetworkServer::Spawn(sync->gameObject());
        sync->set_velocityThreshold(c.velocityThreshold);
        // A first step with nothing altered shows that the baseline matches the spawn pose, so any
        // bit set later comes from the change made below.
        sync->FixedUpdate();
        EXPECT_EQ(0u, sync->syncVarDirtyBits()) << c.what << ": nothing changed yet";
        sync->transform()->set_position(c.move);
        sync->rigidbody3D()->set_velocity(c.push);
        sync->FixedUpdate();
        EXPECT_EQ(c.dirty ? 1u : 0u, sync->syncVarDirtyBits()) << c.what;
    }
}

TEST_F(NetworkTransformMotionTest, ACharacterControllerFollowsPerFixedStepThenJumpsAfterAnInterval)
{
    // FixedUpdateClient requires an active client or server. Setting the flag directly avoids
    // opening a connection.
    NetworkClient::s_Active = true;
    struct Case
    {
        float interpolateMovement;
        float perStep;
    };
    // One unit over five steps gives 0.2 per step, and a movement factor of 0.5 halves that to
    // 0.1.
    const Case cases[] = {{1.0f, 0.2f}, {0.5f, 0.1f}};
    for (const Case& c : cases)
    {
        Ref<NetworkTransform> sync = MakeSynced<NuvroEngine::CharacterController>(TransformSyncMode::SyncCharacterController);
        sync->netIdentity()->UpdateClientServer(true, false);
        sync->set_interpolateMovement(c.interpolateMovement);
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        // The mask must be nonzero for the update to be read. In this mode the block is a position
        // and three angles, with no velocity.
        writer->WritePackedUInt32(1);
        writer->WriteVector3(Vector3{1.0f, 0.0f, 0.0f});
        for (int i = 0; i < 3; ++i)
            writer->WriteSingle(0.0f);
        sync->OnDeserialize(ReaderOf(writer), false);
        // A receive time of zero would make FixedUpdateClient return straight away, and the steps
        // below would test nothing.
        ASSERT_NE(0.0f, sync->lastClientSyncTime());
        for (int step = 1; step <= 2; ++step)
        {
            // No frame passes between these steps, so no time has elapsed since the update and the
            // jump cannot set in early.
            sync->FixedUpdate();
            EXPECT_NEAR(c.perStep * static_cast<float>(step), sync->transform()->position().x, 0.001f) << c.interpolateMovement << " step " << step;
        }
        // 0.11 s is just over the interval of 0.1 s, so the next step takes the catch-up branch.
        // With a factor of 1 it goes from 0.4 to 0.6 and then straight to 1.0.
        m_Loop.Frame(0.11);
        sync->FixedUpdate();
        EXPECT_NEAR(1.0f, sync->transform()->position().x, 0.001f) << "the rest at once, 0.1 s after the update";
    }
}

TEST_F(NetworkTransformMotionTest, ATwoDimensionalBodyInTheAirKeepsItsOwnFallTowardALowerTarget)
{
    NetworkClient::s_Active = true;
    for (bool grounded : {false, true})
    {
        Ref<NetworkTransform> sync = MakeSynced<NuvroEngine::Rigidbody2D>(TransformSyncMode::SyncRigidbody2D);
        sync->netIdentity()->UpdateClientServer(true, false);
        sync->set_grounded(grounded);
        // With no rotation axis the block ends after four floats, so no angle has to be supplied.
        sync->set_syncRotationAxis(AxisSyncMode::None);
        // The body's own fall speed of -3 differs from the -10 that interpolation would give, so
        // the result shows which of the two was used.
        sync->rigidbody2D()->set_velocity(Vector2{0.0f, -3.0f});
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        writer->WritePackedUInt32(1);
        // Position (1, -1) and zero velocity. Over an interval of 0.1 s this asks for (10, -10).
        for (float value : {1.0f, -1.0f, 0.0f, 0.0f})
            writer->WriteSingle(value);
        sync->OnDeserialize(ReaderOf(writer), false);
        sync->FixedUpdate();
        const Vector2 velocity = sync->rigidbody2D()->velocity();
        EXPECT_NEAR(10.0f, velocity.x, 0.001f) << "one unit across in one interval of 0.1 s";
        EXPECT_NEAR(grounded ? -10.0f : -3.0f, velocity.y, 0.001f) << grounded;
    }
}

TEST_F(NetworkTransformMotionTest, AnOwningClientSendsAtMostOnceAnIntervalAndNothingAtRest)
{
    auto conn = RecordingNetworkConnection::Make(1, false);
    ASSERT_TRUE(NetworkClientScene::Ready(conn));
    // Drops whatever becoming ready has sent, so the counts below cover only the transform's
    // messages.
    conn->m_Sent.clear();
    Ref<NetworkTransform> sync = MakeSynced<NuvroEngine::Rigidbody>(TransformSyncMode::SyncRigidbody3D, true);
    sync->netIdentity()->SetNetworkInstanceId(NetworkObjectId::Of(5));
    sync->netIdentity()->ForceAuthority(true);
    // Ten frames of 0.02 s make 0.2 s, longer than one interval, so the movement check has run and
    // found nothing.
    for (int frame = 0; frame < 10; ++frame)
    {
        m_Loop.Frame(0.02);
        sync->Update();
    }
    EXPECT_EQ(0, conn->CountOfType(NetworkMessageType::LocalPlayerTransform)) << "at rest";

    // 0.5 s of movement at 0.02 s a frame: a send whenever more than 0.1 s has passed.
    std::vector<float> sendTimes;
    for (int frame = 0; frame < 25; ++frame)
    {
        // The body is moved, not the transform, because HasMoved reads the body's position when
        // one is present. Each frame adds 0.1 units.
        sync->rigidbody3D()->set_position(Vector3{0.1f * static_cast<float>(frame + 1), 0.0f, 0.0f});
        m_Loop.Frame(0.02);
        const size_t before = conn->m_Sent.size();
        sync->Update();
        if (conn->m_Sent.size() > before)
            sendTimes.push_back(NuvroEngine::Time::time());
    }
    EXPECT_EQ(static_cast<int>(sendTimes.size()), conn->CountOfType(NetworkMessageType::LocalPlayerTransform));
    // The strict comparison lets a send through after five or six frames, depending on rounding.
    // Even at six, 25 frames hold four sends.
    ASSERT_GE(sendTimes.size(), 4u);
    // The limit sits slightly below 0.1 s to allow for rounding in the float times.
    for (size_t i = 1; i < sendTimes.size(); ++i)
        EXPECT_GT(sendTimes[i] - sendTimes[i - 1], 0.0999f) << i;
    ASSERT_FALSE(conn->m_Sent.empty());
    EXPECT_EQ(1, conn->m_Sent.back().channelId);
    // The payload of the last message starts with the object's id, set to 5 above.
    Ref<NetworkReader> reader = conn->PayloadReader(conn->m_Sent.size() - 1);
    EXPECT_EQ(5u, reader->ReadPackedUInt32());
}
} // namespace
