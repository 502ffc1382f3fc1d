// The child transform: indices among the root's components, the configuration checks of
// OnValidate, the server's change detection on the squared distance, the interpolation
// per fixed step, values that are not finite, and the server's handler of message type
// 16 with its refusals.

#include "ScriptApi/Networking/NetworkTransformChild.h"

#include <gtest/gtest.h>

#include <limits>

#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkHandlerTable.h"
#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"

namespace
{
using namespace NuvroEngine::Networking;
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The cases set the public m_ fields directly, which gets past the setters and leaves OnValidate
// to be called by hand.
class NetworkTransformChildTest : public NetworkObjectTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.PhysicsModule.dll");
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        NetworkObjectTest::SetUp();
        RegisterQuaternionInternalCalls();
    }
    void TearDown() override
    {
        // The flag is static and one case sets it by hand, so it would otherwise stay on for the
        // tests that follow.
        NetworkClient::s_Active = false;
        NetworkObjectTest::TearDown();
    }

    struct Rig
    {
        Ref<NetworkIdentity> identity;
        Ref<NetworkTransformChild> turret;
        Ref<NetworkTransformChild> head;
    };
    // A root with an identity, a network transform and two child components, for a
    // turret and a head below it; active.
    Rig MakeRig(bool localPlayerAuthority = true)
    {
        ::GameObject* root = MakeGameObject("tank");
        Rig rig;
        rig.identity = AddScriptOn<NetworkIdentity>(root);
        rig.identity->set_localPlayerAuthority(localPlayerAuthority);
        AddScriptOn<NetworkTransform>(root);
        // The order of these two lines fixes the indices: turret is 0 and head is 1.
        rig.turret = AddScriptOn<NetworkTransformChild>(root);
        rig.head = AddScriptOn<NetworkTransformChild>(root);
        ::GameObject* turret = MakeGameObject("turret", root->QueryComponent<::Transform>());
        MakeGameObject("head", turret->QueryComponent<::Transform>());
        Ref<NuvroEngine::Transform> turretTransform = rig.identity->transform()->GetChild(0);
        // set_target runs OnValidate, which needs the NetworkTransform and both child components
        // on the root already.
        rig.turret->set_target(turretTransform);
        rig.head->set_target(turretTransform->GetChild(0));
        // Activation comes last, with the targets set, since Awake takes its baseline pose only
        // from a target that is present.
        root->Activate();
        return rig;
    }
    // Hands the handler a message without a transport. The payload has no StartMessage header, so
    // the reader begins at the object id.
    static Ref<NetworkMessage> Received(const Ref<NetworkConnection>& conn, const Ref<NetworkWriter>& payload)
    {
        Ref<NetworkMessage> message = ScriptRuntime::New<NetworkMessage>();
        message->conn = conn;
        message->reader = ScriptRuntime::New<NetworkReader>(payload->ToArray());
        return message;
    }
    // Builds the fields in the order SendTransform writes them. The three zero floats stand for
    // the rotation that the default AxisXYZ setting reads.
    static Ref<NetworkWriter> ChildUpdate(NetworkObjectId netId, uint32_t index, Vector3 position)
    {
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        writer->WriteObjectId(netId);
        writer->WritePackedUInt32(index);
        writer->WriteVector3(position);
        for (int i = 0; i < 3; ++i)
            writer->WriteSingle(0.0f);
        return writer;
    }
};

TEST_F(NetworkTransformChildTest, ChildrenAreNumberedInComponentOrderOnTheirRoot)
{
    Rig rig = MakeRig();
    EXPECT_EQ(0u, rig.turret->childIndex());
    EXPECT_EQ(1u, rig.head->childIndex());
    EXPECT_EQ(rig.turret->root().Get(), rig.identity->GetComponent<NetworkTransform>().Get());
    EXPECT_EQ(rig.head->root().Get(), rig.turret->root().Get()) << "the head's root is the top of its hierarchy";
}

TEST_F(NetworkTransformChildTest, ATargetWithoutParentOrWithoutARootTransformIsRefused)
{
    Rig rig = MakeRig();
    // An out-of-range value used as a marker: if it is still -1 afterwards, OnValidate returned
    // before its clamps.
    rig.turret->m_SendInterval = -1.0f;
    {
        LogCapture log;
        // The root's own transform has no parent, which is the first refusal.
        rig.turret->set_target(rig.identity->transform());
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    }
    EXPECT_EQ(nullptr, rig.turret->target().Get());
    EXPECT_EQ(-1.0f, rig.turret->sendInterval()) << "the clamps do not run";

    ::GameObject* bare = MakeGameObject("bare");
    // Here the target does have a parent, so the check gets as far as the top object and fails on
    // its missing NetworkTransform.
    Ref<NetworkTransformChild> lost = AddScriptOn<NetworkTransformChild>(bare);
    MakeGameObject("arm", bare->QueryComponent<::Transform>());
    LogCapture log;
    lost->set_target(lost->transform()->GetChild(0));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "a root without a NetworkTransform";
    EXPECT_EQ(nullptr, lost->target().Get());
}

TEST_F(NetworkTransformChildTest, OnValidateClampsTheSettings)
{
    Rig rig = MakeRig();
    rig.turret->m_SendInterval = -1.0f;
    // 8 is the first value past the accepted range of 0 to 7.
    rig.turret->m_SyncRotationAxis = 8;
    rig.turret->m_MovementThreshold = -1.0f;
    // The two factors test opposite ends: -1 is raised to 0.01 and 2 is cut to 1.
    rig.turret->m_InterpolateRotation = -1.0f;
    rig.turret->m_InterpolateMovement = 2.0f;
    rig.turret->OnValidate();
    EXPECT_EQ(0.0f, rig.turret->sendInterval());
    EXPECT_EQ(AxisSyncMode::None, rig.turret->syncRotationAxis());
    EXPECT_EQ(0.0f, rig.turret->movementThreshold());
    EXPECT_EQ(0.01f, rig.turret->interpolateRotation());
    EXPECT_EQ(1.0f, rig.turret->interpolateMovement());
}

TEST_F(NetworkTransformChildTest, TheServerComparesTheSquaredDistanceWithTheThreshold)
{
    StartServer();
    struct Case
    {
        float move;
        bool dirty;
    };
    // 0.02 squared is 0.0004, below 0.001; 0.05 squared is 0.0025.
    const Case cases[] = {{0.0f, false}, {0.02f, false}, {0.05f, true}};
    for (const Case& c : cases)
    {
        // A new rig for each case gives a clean dirty mask and a baseline at the origin, so the
        // move is the whole difference measured.
        Rig rig = MakeRig(false);
        NetworkServer::Spawn(rig.identity->gameObject());
        rig.turret->target()->set_localPosition(Vector3{c.move, 0.0f, 0.0f});
        rig.turret->FixedUpdate();
        // FixedUpdateServer sets bit 1 and no other, so the mask is exactly 1 or 0.
        EXPECT_EQ(c.dirty ? 1u : 0u, rig.turret->syncVarDirtyBits()) << c.move;
    }
}

TEST_F(NetworkTransformChildTest, AReceiverClosesHalfTheDistanceEachFixedStepAndDropsValuesThatAreNotFinite)
{
    // FixedUpdateClient stops unless a server or client is active, and this test has no real
    // connection to make one so.
    NetworkClient::s_Active = true;
    Rig rig = MakeRig(false);
    // The object has to count as client and not server, so that FixedUpdate takes only the
    // interpolating half.
    rig.identity->UpdateClientServer(true, false);
    // Moves the clock off 0, since a sync time of 0 would read as nothing received and stop the
    // interpolation.
    m_Loop.Frame(0.1);
    Ref<NetworkWriter> block = ScriptRuntime::New<NetworkWriter>();
    block->WriteVector3(Vector3{8.0f, 0.0f, 0.0f});
    for (int i = 0; i < 3; ++i)
        block->WriteSingle(0.0f);
    // With initialState true no flag byte is expected, so the payload is the bare block.
    rig.turret->OnDeserialize(ScriptRuntime::New<NetworkReader>(block->ToArray()), true);
    EXPECT_EQ(Vector3::zero(), rig.turret->target()->localPosition()) << "nothing applied on receipt";
    // With the default factor 0.5 and a target of 8, x goes from 0 to 4, then halfway on to 6,
    // then to 7.
    for (float expected : {4.0f, 6.0f, 7.0f})
    {
        rig.turret->FixedUpdate();
        EXPECT_NEAR(expected, rig.turret->target()->localPosition().x, 0.0001f);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    Ref<NetworkWriter> bad = ScriptRuntime::New<NetworkWriter>();
    // Only x is NaN, which is enough to drop the whole block.
    bad->WriteVector3(Vector3{nan, 0.0f, 0.0f});
    for (int i = 0; i < 3; ++i)
        bad->WriteSingle(0.0f);
    const float before = rig.turret->lastClientSyncTime();
    // The clock advances first, so a sync time wrongly taken from the bad block would differ from
    // the saved one.
    m_Loop.Frame(0.1);
    LogCapture log;
    rig.turret->OnDeserialize(ScriptRuntime::New<NetworkReader>(bad->ToArray()), true);
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    // The earlier target of 8 survives, so interpolation could go on toward the last good value.
    EXPECT_EQ(8.0f, rig.turret->targetSyncPosition().x);
    EXPECT_EQ(before, rig.turret->lastClientSyncTime());
}

TEST_F(NetworkTransformChildTest, TheServerTakesATypeSixteenUpdateOnlyForAnOwnedObjectsChild)
{
    StartServer();
    auto owner = Connect(1, true);
    auto stranger = Connect(2, true);
    Rig rig = MakeRig();
    // Ownership goes to this connection alone; the third one below owns a different object.
    ASSERT_TRUE(NetworkServer::SpawnOwnedBy(rig.identity->gameObject(), owner));
    Rig free = MakeRig(false);
    NetworkServer::Spawn(free.identity->gameObject());
    Ref<NetworkIdentity> plain = MakeNetworked("plain", 1);
    NetworkServer::Spawn(plain->gameObject());
    auto other = Connect(3, true);
    // Gives this sender a list that is not empty, so its attempt on the tank gets past the
    // missing-list error and reaches the ownership warning.
    other->AddOwnedObject(plain);
    struct Case
    {
        const char* what;
        Ref<NetworkConnection> conn;
        NetworkObjectId netId;
        uint32_t index;
        LogType logType;
    };
    // The rows follow the handler's checks in order, and each passes those before it. The object
    // without authority, for one, is refused before ownership is looked at, though this sender
    // does not own it either.
    const Case refused[] = {
        {"no object", owner, NetworkObjectId::Of(999), 0, kLogTypeError},
        {"no child component", owner, plain->netId(), 0, kLogTypeError},
        {"index 2 of two", owner, rig.identity->netId(), 2, kLogTypeError},
        {"no local player authority", owner, free.identity->netId(), 0, kLogTypeError},
        {"a sender owning no object at all", stranger, rig.identity->netId(), 0, kLogTypeError},
        {"another's object", other, rig.identity->netId(), 0, kLogTypeWarning},
    };
    for (const Case& c : refused)
    {
        LogCapture log;
        NetworkTransformChild::HandleChildTransform(Received(c.conn, ChildUpdate(c.netId, c.index, Vector3{1.0f, 2.0f, 3.0f})));
        EXPECT_EQ(1, log.CountOfType(c.logType)) << c.what;
        // Looks at the tank's turret after each refusal, including those aimed at other objects.
        EXPECT_EQ(Vector3::zero(), rig.turret->target()->localPosition()) << c.what;
    }
    // Time must be past 0 here, or the last check would also hold for a sync time that was never
    // set.
    m_Loop.Frame(0.1);
    // Goes in through the server's own entry point rather than the static handler. Index 1
    // addresses the head, so the turret at index 0 has to stay where it is.
    NetworkServer::OnClientChildTransformMessage(Received(owner, ChildUpdate(rig.identity->netId(), 1, Vector3{1.0f, 2.0f, 3.0f})));
    EXPECT_EQ((Vector3{1.0f, 2.0f, 3.0f}), rig.head->target()->localPosition()) << "a server that is no client applies at once";
    EXPECT_EQ(Vector3::zero(), rig.turret->target()->localPosition());
    EXPECT_EQ(NuvroEngine::Time::time(), rig.head->lastClientSyncTime());
}
} // namespace
