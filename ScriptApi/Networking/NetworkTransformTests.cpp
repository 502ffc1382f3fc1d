// The network transform's state encoding and how a receiver takes it: the angle and
// rotation encodings, the block's size per axis setting, an update without dirty bits,
// an owner's copy, the server's check of client values, values that are not finite, and
// the server's handler of message type 6 with each of its refusals.

#include "ScriptApi/Networking/NetworkTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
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

class NetworkTransformTest : public NetworkObjectTest
{
protected:
    void SetUp() override
    {
        // Both names must be in the list before the base SetUp runs. The quaternion calls are
        // registered after it, and the tests need them for Quaternion::Euler and eulerAngles.
        m_MoreImages.push_back("NuvroEngine.PhysicsModule.dll");
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        NetworkObjectTest::SetUp();
        RegisterQuaternionInternalCalls();
    }

    // An active object with an identity and a transform synchronised in mode 1.
    Ref<NetworkTransform> MakeSynced(const char* name, bool localPlayerAuthority = false)
    {
        ::GameObject* holder = MakeGameObject(name);
        Ref<NetworkIdentity> identity = AddScriptOn<NetworkIdentity>(holder);
        // The authority flag is set while the holder is still inactive, so it already holds when
        // Activate runs.
        identity->set_localPlayerAuthority(localPlayerAuthority);
        Ref<NetworkTransform> sync = AddScriptOn<NetworkTransform>(holder);
        holder->Activate();
        // The mode is set after activation, so a test starts in mode 1 whatever mode the component
        // had until then.
        sync->set_transformSyncMode(TransformSyncMode::SyncTransform);
        return sync;
    }
    static std::vector<uint8_t> Bytes(const Ref<NetworkWriter>& writer)
    {
        return ByteArrayContents(writer->ToArray().Get());
    }
    static Ref<NetworkReader> ReaderOf(const Ref<NetworkWriter>& writer) { return ScriptRuntime::New<NetworkReader>(writer->ToArray()); }
    // An update block of mode 1 as a sender writes it: the flag, the position, the angles
    // of axis 7 uncompressed.
    static Ref<NetworkWriter> Mode1Update(Vector3 position, Vector3 euler)
    {
        // The flag 1 packs into a single byte, so the block is 1 + 12 + 12 = 25 bytes. The layout
        // is fixed to axis 7 without compression, so a receiver set to another axis or compression
        // would read it wrongly.
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        writer->WritePackedUInt32(1);
        writer->WriteVector3(position);
        writer->WriteSingle(euler.x);
        writer->WriteSingle(euler.y);
        writer->WriteSingle(euler.z);
        return writer;
    }
    static Ref<NetworkMessage> Received(const Ref<NetworkConnection>& conn, const Ref<NetworkWriter>& payload)
    {
        Ref<NetworkMessage> message = ScriptRuntime::New<NetworkMessage>();
        message->conn = conn;
        // Each message gets its own reader over the payload's bytes, so the handler starts at the
        // first byte however far the writer has moved.
        message->reader = ScriptRuntime::New<NetworkReader>(payload->ToArray());
        return message;
    }
};

TEST_F(NetworkTransformTest, AnglesTravelAsFloatsOrTruncatedWholeDegrees)
{
    struct Case
    {
        int32_t compression;
        float angle;
        std::vector<uint8_t> bytes;
        float arrives;
    };
    // A compressed angle is cut towards zero and sent as a signed 16-bit number, low byte first:
    // 270.9 becomes 270 = 0x010E, bytes 14 and 1, and -45.5 becomes -45 = 0xFFD3. 40000 does not
    // fit in 16 signed bits; its bits 0x9C40 read back as 40000 - 65536 = -25536. NaN and infinity
    // travel as 0. Mode 3 is no known compression: it writes nothing and reads 0.
    const Case cases[] = {
        {1, 270.9f, {14, 1}, 270.0f},
        {2, 359.7f, {0x67, 0x01}, 359.0f},
        {1, -45.5f, {0xD3, 0xFF}, -45.0f},
        {0, 270.5f, {0x00, 0x40, 0x87, 0x43}, 270.5f},
        {1, 40000.0f, {0x40, 0x9C}, -25536.0f},
        {1, std::numeric_limits<float>::quiet_NaN(), {0, 0}, 0.0f},
        {1, std::numeric_limits<float>::infinity(), {0, 0}, 0.0f},
        {3, 12.0f, {}, 0.0f},
    };
    for (const Case& c : cases)
    {
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        NetworkTransform::WriteAngle(writer, c.angle, static_cast<CompressionSyncMode>(c.compression));
        // The bytes are compared before the value, so writer and reader cannot agree on a wrong
        // encoding and still pass.
        EXPECT_EQ(c.bytes, Bytes(writer)) << c.compression << " " << c.angle;
        Ref<NetworkReader> reader = ReaderOf(writer);
        EXPECT_EQ(c.arrives, NetworkTransform::ReadAngle(reader, static_cast<CompressionSyncMode>(c.compression))) << c.compression << " " << c.angle;
        // Reading must take exactly the bytes that were written, also in the case that writes
        // none; otherwise the next value in the stream would start at the wrong place.
        EXPECT_EQ(0u, reader->Remaining());
    }
}

TEST_F(NetworkTransformTest, TheAxisSettingChoosesWhichAnglesTravelInTheOrderXYZ)
{
    struct Case
    {
        int32_t axis;
        std::vector<float> sent;
    };
    // Euler angles 10.5, 20.5, 30.5, truncated on the way.
    const Case cases[] = {{0, {}}, {1, {10}}, {2, {20}}, {3, {30}}, {4, {10, 20}}, {5, {10, 30}}, {6, {20, 30}}, {7, {10, 20, 30}}, {8, {}}};
    // The halves keep the truncation stable: an angle that comes back from the quaternion as
    // 10.4999 still gives 10, while a whole 10 could come back as 9.9999 and give 9.
    const Quaternion rotation = Quaternion::Euler(10.5f, 20.5f, 30.5f);
    for (const Case& c : cases)
    {
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        NetworkTransform::WriteRotation3D(writer, rotation, static_cast<AxisSyncMode>(c.axis), CompressionSyncMode::Low);
        Ref<NetworkReader> reader = ReaderOf(writer);
        // Low compression takes two bytes for an angle, so axis 5 with x and z must leave four
        // bytes. The check is fatal because the reads below depend on the length.
        ASSERT_EQ(c.sent.size() * 2, reader->Remaining()) << c.axis;
        for (float angle : c.sent)
            EXPECT_EQ(angle, static_cast<float>(reader->ReadInt16())) << c.axis;
        // Read back: the angles not sent are zero; nothing sent reads the identity.
        Ref<NetworkReader> again = ReaderOf(writer);
        // The first reader has been used up by the loop above, so the block is decoded from a
        // second one.
        const Vector3 euler = NetworkTransform::ReadRotation3D(again, static_cast<AxisSyncMode>(c.axis), CompressionSyncMode::Low).eulerAngles();
        float expected[3] = {0, 0, 0};
        int32_t indices[3];
        // SelectedAngles tells which components the sent angles belong to. For axis 5 it gives the
        // indices 0 and 2, so sent {10, 30} becomes expected {10, 0, 30}.
        const int32_t count = NetworkTransform::SelectedAngles(static_cast<AxisSyncMode>(c.axis), indices);
        for (int32_t i = 0; i < count; ++i)
            expected[indices[i]] = c.sent[i];
        // The angles go through a quaternion and back, hence the tolerance instead of an exact
        // comparison.
        EXPECT_NEAR(expected[0], euler.x, 0.01f) << c.axis;
        EXPECT_NEAR(expected[1], euler.y, 0.01f) << c.axis;
        EXPECT_NEAR(expected[2], euler.z, 0.01f) << c.axis;
    }
}

TEST_F(NetworkTransformTest, AnUpdateWritesTheFlagThenThePositionThenTheSelectedAngles)
{
    Ref<NetworkTransform> sync = MakeSynced("mover");
    sync->transform()->set_position(Vector3{1.0f, 2.0f, 3.0f});
    sync->transform()->set_rotation(Quaternion::Euler(10.0f, 20.0f, 30.0f));
    struct Case
    {
        int32_t axis;
        int32_t compression;
        uint32_t afterFlag;
    };
    // afterFlag is the 12 bytes of position plus the angles: 4 bytes each without compression, 2
    // with compression 1 or 2. Axis 7 thus gives 12 + 12 = 24 or 12 + 6 = 18, and axis 3 with
    // compression 2 gives 12 + 2 = 14.
    const Case cases[] = {{5, 0, 12 + 8}, {0, 0, 12}, {7, 0, 24}, {7, 1, 18}, {3, 2, 14}};
    for (const Case& c : cases)
    {
        sync->set_syncRotationAxis(static_cast<AxisSyncMode>(c.axis));
        sync->set_rotationSyncCompression(static_cast<CompressionSyncMode>(c.compression));
        // An update without a dirty bit is cut down to its flag byte, so the bit is set before
        // each call.
        sync->SetDirtyBit(1);
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        EXPECT_TRUE(sync->OnSerialize(writer, false));
        Ref<NetworkReader> reader = ReaderOf(writer);
        ASSERT_EQ(1 + c.afterFlag, reader->Remaining()) << c.axis << " " << c.compression;
        EXPECT_EQ(1, reader->ReadByte());
        const Vector3 position = reader->ReadVector3();
        EXPECT_EQ(1.0f, position.x);
        EXPECT_EQ(3.0f, position.z);
        // Axis 5 leaves out the middle angle, so this case shows that z follows x directly, with
        // no gap for y.
        if (c.axis == 5)
        {
            EXPECT_NEAR(10.0f, reader->ReadSingle(), 0.01f) << "x first";
            EXPECT_NEAR(30.0f, reader->ReadSingle(), 0.01f) << "then z";
        }
    }
    // The initial state has no flag.
    Ref<NetworkWriter> initial = ScriptRuntime::New<NetworkWriter>();
    // With no angles selected the position is all that remains, so a total of 12 bytes proves that
    // no flag byte came first.
    sync->set_syncRotationAxis(AxisSyncMode::None);
    EXPECT_TRUE(sync->OnSerialize(initial, true));
    EXPECT_EQ(12u, initial->FullPosition());
}

TEST_F(NetworkTransformTest, WithoutDirtyBitsAnUpdateIsTheSingleByteZeroAndModeNoneWritesNoBlock)
{
    Ref<NetworkTransform> sync = MakeSynced("still");
    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
    // The result false says that there is no state to send, yet the zero flag is written, so a
    // receiver that reads the block finds a flag and stops there.
    EXPECT_FALSE(sync->OnSerialize(writer, false));
    EXPECT_EQ(std::vector<uint8_t>{0}, Bytes(writer));

    // In mode none even the initial state is empty. The position of 0 also rules out a lone flag
    // byte.
    sync->set_transformSyncMode(TransformSyncMode::SyncNone);
    Ref<NetworkWriter> initial = ScriptRuntime::New<NetworkWriter>();
    EXPECT_FALSE(sync->OnSerialize(initial, true));
    EXPECT_EQ(0u, initial->FullPosition());
}

TEST_F(NetworkTransformTest, AClientMovesItsCopyAtOnceAndTheOwnerConsumesTheBlockUnchanged)
{
    Ref<NetworkTransform> sync = MakeSynced("copy");
    // The frame moves the clock off zero. Without it, a sync time taken from Time::time() could
    // not be told from the initial 0.
    m_Loop.Frame(0.5);
    sync->OnDeserialize(ReaderOf(Mode1Update(Vector3{4.0f, 5.0f, 6.0f}, Vector3{0.0f, 90.0f, 0.0f})), false);
    EXPECT_EQ(4.0f, sync->transform()->position().x);
    EXPECT_NEAR(90.0f, sync->transform()->rotation().eulerAngles().y, 0.01f);
    EXPECT_EQ(NuvroEngine::Time::time(), sync->lastClientSyncTime());
    EXPECT_NE(0.0f, sync->lastClientSyncTime());

    Ref<NetworkTransform> owned = MakeSynced("owned");
    // Forced authority makes this object the owner's copy, whose own transform must win over what
    // the server sends back.
    owned->netIdentity()->ForceAuthority(true);
    Ref<NetworkReader> reader = ReaderOf(Mode1Update(Vector3{4.0f, 5.0f, 6.0f}, Vector3{0.0f, 90.0f, 0.0f}));
    owned->OnDeserialize(reader, false);
    // Skipping the values does not excuse the owner from reading them: bytes left in the reader
    // would be taken for the start of whatever is read next.
    EXPECT_EQ(0u, reader->Remaining()) << "the whole block is read";
    EXPECT_EQ(Vector3::zero(), owned->transform()->position());
    EXPECT_TRUE(Quaternion::op_Equality(Quaternion::identity(), owned->transform()->rotation()));
}

TEST_F(NetworkTransformTest, ReceivedValuesThatAreNotFiniteAreDroppedWithALog)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Vector3 position;
        Vector3 euler;
    };
    // Each case spoils a single component. The last two carry a good position with a bad angle, so
    // they show that an update is dropped as a whole and its position (1, 1, 1) is not applied.
    const Case cases[] = {{{nan, 0, 0}, {0, 0, 0}}, {{0, -inf, 0}, {0, 0, 0}}, {{1, 1, 1}, {0, nan, 0}}, {{1, 1, 1}, {inf, 0, 0}}};
    Ref<NetworkTransform> sync = MakeSynced("guarded");
    // The start position differs from every position in the cases and from the origin, so neither
    // a partial update nor a reset to zero could pass unnoticed.
    sync->transform()->set_position(Vector3{7.0f, 7.0f, 7.0f});
    m_Loop.Frame(0.5);
    for (const Case& c : cases)
    {
        // A new capture for each case makes the count of one error hold for that update alone.
        LogCapture log;
        sync->OnDeserialize(ReaderOf(Mode1Update(c.position, c.euler)), false);
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
        EXPECT_EQ((Vector3{7.0f, 7.0f, 7.0f}), sync->transform()->position());
        EXPECT_TRUE(Quaternion::op_Equality(Quaternion::identity(), sync->transform()->rotation()));
        EXPECT_EQ(0.0f, sync->lastClientSyncTime()) << "a dropped update is no update";
    }
}

TEST_F(NetworkTransformTest, TheServersCheckMayChangeOrRefuseAClientsValues)
{
    StartServer();
    Ref<NetworkTransform> sync = MakeSynced("checked", true);
    NetworkServer::Spawn(sync->gameObject());
    // The callback is a plain function pointer, made by the unary plus, and so cannot capture. A
    // static local is reachable without a capture and lets the test change the answer between
    // updates.
    static bool s_Accept = false;
    sync->set_clientMoveCallback3D(NetworkTransform::ClientMoveCallback3D(+[](Vector3* position, Vector3* velocity, Quaternion* rotation) {
        EXPECT_EQ(Vector3::zero(), *velocity) << "mode 1 has no velocity";
        (void)rotation;
        // The callback works on the received values through pointers, so a change made here is
        // what gets applied if it returns true: (4, 5, 6) becomes (4, 0, 6). If it returns false,
        // the change is discarded with the rest.
        position->y = 0.0f;
        return s_Accept;
    }));
    m_Loop.Frame(0.5);
    s_Accept = false;
    sync->OnDeserialize(ReaderOf(Mode1Update(Vector3{4.0f, 5.0f, 6.0f}, Vector3{0.0f, 0.0f, 0.0f})), false);
    EXPECT_EQ(Vector3::zero(), sync->transform()->position()) << "refused";
    EXPECT_EQ(NuvroEngine::Time::time(), sync->lastClientSyncTime()) << "a refused update still counts as received";

    s_Accept = true;
    sync->OnDeserialize(ReaderOf(Mode1Update(Vector3{4.0f, 5.0f, 6.0f}, Vector3{0.0f, 0.0f, 0.0f})), false);
    EXPECT_EQ((Vector3{4.0f, 0.0f, 6.0f}), sync->transform()->position()) << "the check's value is applied";
}

TEST_F(NetworkTransformTest, TheServerTakesATypeSixUpdateOnlyFromTheObjectsOwner)
{
    StartServer();
    auto owner = Connect(1, true);
    auto other = Connect(2, true);
    Ref<NetworkTransform> sync = MakeSynced("owned", true);
    // The later cases need an object that really belongs to this connection, so the test stops if
    // the spawn fails.
    ASSERT_TRUE(NetworkServer::SpawnOwnedBy(sync->gameObject(), owner));
    Ref<NetworkTransform> unowned = MakeSynced("no authority");
    NetworkServer::Spawn(unowned->gameObject());
    Ref<NetworkIdentity> plain = MakeNetworked("plain", 1);
    NetworkServer::Spawn(plain->gameObject());
    // A client's message has the object's id where the update block has its flag, then the
    // position and three uncompressed angles.
    auto update = [](NetworkObjectId netId) {
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        writer->WriteObjectId(netId);
        writer->WriteVector3(Vector3{3.0f, 2.0f, 1.0f});
        writer->WriteSingle(0.0f);
        writer->WriteSingle(0.0f);
        writer->WriteSingle(0.0f);
        return writer;
    };
    struct Case
    {
        const char* what;
        Ref<NetworkConnection> conn;
        NetworkObjectId netId;
        LogType logType;
    };
    auto noObjects = RecordingNetworkConnection::Make(3, true);
    // Owning some other object gets this connection past the refusal for a sender that owns
    // nothing, so its case reaches the comparison with the objects it does own.
    other->AddOwnedObject(plain);
    // In the order of the cases: an id that names no object, an object without the component, one
    // that clients may not move, a sender without objects, and a sender with the wrong object. The
    // last is logged as a warning, the others as errors.
    const Case refused[] = {
        {"no object", owner, NetworkObjectId::Of(999), kLogTypeError},
        {"no NetworkTransform", owner, plain->netId(), kLogTypeError},
        {"no local player authority", owner, unowned->netId(), kLogTypeError},
        {"a sender owning nothing", noObjects, sync->netId(), kLogTypeError},
        {"another's object", other, sync->netId(), kLogTypeWarning},
    };
    m_Loop.Frame(0.5);
    for (const Case& c : refused)
    {
        LogCapture log;
        NetworkTransform::HandleTransform(Received(c.conn, update(c.netId)));
        EXPECT_EQ(1, log.CountOfType(c.logType)) << c.what;
        // The owned object is checked after every case, also where the message named a different
        // one: no refusal may move it or set its sync time.
        EXPECT_EQ(Vector3::zero(), sync->transform()->position()) << c.what;
        EXPECT_EQ(0.0f, sync->lastClientSyncTime()) << c.what;
    }
    // The accepted update goes in through the server's message entry, not straight to
    // HandleTransform, so the path between the two is covered as well.
    NetworkServer::OnClientTransformMessage(Received(owner, update(sync->netId())));
    EXPECT_EQ((Vector3{3.0f, 2.0f, 1.0f}), sync->transform()->position());
    EXPECT_EQ(NuvroEngine::Time::time(), sync->lastClientSyncTime());
}

TEST_F(NetworkTransformTest, OnValidateClampsTheSettings)
{
    Ref<NetworkTransform> sync = MakeSynced("clamped");
    // The values go straight into the fields, past the setters, so that OnValidate is what has to
    // correct them.
    sync->m_TransformSyncMode = 5;
    sync->m_SendInterval = -1.0f;
    sync->m_SyncRotationAxis = 8;
    sync->m_MovementThreshold = -1.0f;
    sync->m_VelocityThreshold = -1.0f;
    sync->m_SnapThreshold = -1.0f;
    sync->m_InterpolateRotation = -1.0f;
    sync->m_InterpolateMovement = -1.0f;
    sync->m_RotationSyncCompression = 9;
    sync->OnValidate();
    EXPECT_EQ(TransformSyncMode::SyncTransform, sync->transformSyncMode());
    EXPECT_EQ(0.0f, sync->sendInterval());
    EXPECT_EQ(AxisSyncMode::None, sync->syncRotationAxis());
    EXPECT_EQ(0.0f, sync->movementThreshold());
    EXPECT_EQ(0.0f, sync->velocityThreshold());
    // The snap threshold and both interpolation factors are raised to 0.01 and not to 0, unlike
    // the interval and the other thresholds.
    EXPECT_EQ(0.01f, sync->snapThreshold());
    EXPECT_EQ(0.01f, sync->interpolateRotation());
    EXPECT_EQ(0.01f, sync->interpolateMovement());
    EXPECT_EQ(9, sync->m_RotationSyncCompression) << "the compression is not checked";
}
} // namespace
