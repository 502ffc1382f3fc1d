/*
 * Turns an object's pose and motion into a block of untagged values and back, so each mode's
 * writer and reader must keep the same fields in the same order. Blocks arrive through
 * OnDeserialize for state updates and HandleTransform for a client's message, and both meet in
 * ReadBlock. The transform mode applies a block directly, while the body and character modes first
 * store it in the m_TargetSync fields and then move the object or leave the rest as targets. Both
 * entry points stamp m_LastClientSyncTime, and on a server a nonzero stamp makes those modes write
 * the stored targets instead of the object's own pose.
 */
#include "ScriptApi/Networking/NetworkTransform.h"

#include <climits>
#include <cmath>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkHandlerTable.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "ScriptApi/PhysicsModule/CharacterController.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace NuvroEngine::Networking
{
namespace
{
bool Finite(float value)
{
    return std::isfinite(value);
}

// One NaN or infinite component fails the whole value, so a caller can drop an update before any
// part of it is stored.
bool Finite(Vector3 value)
{
    return Finite(value.x) && Finite(value.y) && Finite(value.z);
}

bool Finite(Vector2 value)
{
    return Finite(value.x) && Finite(value.y);
}

bool Finite(Quaternion value)
{
    return Finite(value.x) && Finite(value.y) && Finite(value.z) && Finite(value.w);
}

// Index 0 is x and 1 is y; every other index falls through to z, so callers pass indices from
// SelectedAngles.
float AngleOf(Vector3 v, int32_t index)
{
    return index == 0 ? v.x : index == 1 ? v.y : v.z;
}

// The counterpart of AngleOf for reading: the conditional yields a reference to the chosen
// component, which is then assigned through the pointer.
void SetComponent(Vector3* v, int32_t index, float value)
{
    (index == 0 ? v->x : index == 1 ? v->y : v->z) = value;
}

// Truncated toward zero, as the compressed angle keeps it; values that fit no 32-bit
// integer (infinities and NaN included) are never converted unguarded.
int32_t TruncatedAngle(float angle)
{
    if (!std::isfinite(angle))
        return 0;
    // 2147483520 is the largest float below 2^31, as floats of that size lie 128 apart. Converting
    // 2^31 or more to int32_t would be undefined behaviour, so the top of the range is clamped
    // here.
    if (angle >= 2147483520.0f)
        return INT32_MAX;
    if (angle <= -2147483648.0f)
        return INT32_MIN;
    // Truncation drops the fraction on both sides of zero: 359.9 becomes 359 and -90.7 becomes
    // -90.
    return static_cast<int32_t>(angle);
}

// The 2D rotation sent in [0, 360).
float Reduced2DAngle(float angle)
{
    // fmod keeps the sign of its first argument, so 450 gives 90 but -90 stays -90 and needs the
    // added turn below to become 270.
    float reduced = std::fmod(angle, 360.0f);
    if (reduced < 0.0f)
        reduced += 360.0f;
    return reduced;
}

// Lets the 2D mode share the 3D target and previous-position fields, with z held at 0.
Vector3 FromVector2(Vector2 v)
{
    return Vector3{v.x, v.y, 0.0f};
}

Vector2 ToVector2(Vector3 v)
{
    return Vector2{v.x, v.y};
}
} // namespace

// Sets the defaults: ten sends a second, all three rotation angles, and snapping beyond 5 units.
// Both interpolation factors start nonzero, so a received pose is not forced onto the body at once
// unless another condition asks for it.
void NetworkTransform::ctor()
{
    m_SendInterval = 0.1f;
    m_SyncRotationAxis = static_cast<int32_t>(AxisSyncMode::AxisXYZ);
    m_MovementThreshold = 0.001f;
    m_VelocityThreshold = 0.0001f;
    m_SnapThreshold = 5.0f;
    m_InterpolateRotation = 1.0f;
    m_InterpolateMovement = 1.0f;
    m_Grounded = true;
}

Ref<NuvroEngine::Rigidbody> NetworkTransform::rigidbody3D() const
{
    return m_RigidBody3D;
}

Ref<NuvroEngine::Rigidbody2D> NetworkTransform::rigidbody2D() const
{
    return m_RigidBody2D;
}

Ref<NuvroEngine::CharacterController> NetworkTransform::characterController() const
{
    return m_CharacterController;
}

// Caches whichever bodies the object has and takes the current pose as the baseline for the
// previous-value fields. A component absent at this point is looked up again by CheckComponent
// when a block is written.
void NetworkTransform::Awake()
{
    m_RigidBody3D = GetComponent<NuvroEngine::Rigidbody>();
    m_RigidBody2D = GetComponent<NuvroEngine::Rigidbody2D>();
    m_CharacterController = GetComponent<NuvroEngine::CharacterController>();
    m_PrevPosition = transform()->position();
    m_PrevRotation = transform()->rotation();
    m_PrevVelocity = 0.0f;
    // The writer is created only for objects whose owning client has local authority.
    if (localPlayerAuthority())
        m_LocalWriter = ScriptRuntime::New<NetworkWriter>();
}

// Brings edited settings back into range. An unknown sync mode falls back to the plain transform,
// while an unknown axis setting turns rotation sync off.
void NetworkTransform::OnValidate()
{
    if (m_TransformSyncMode < 0 || m_TransformSyncMode >= 5)
        m_TransformSyncMode = static_cast<int32_t>(TransformSyncMode::SyncTransform);
    if (m_SendInterval < 0.0f)
        m_SendInterval = 0.0f;
    if (m_SyncRotationAxis < 0 || m_SyncRotationAxis >= 8)
        m_SyncRotationAxis = 0;
    if (m_MovementThreshold < 0.0f)
        m_MovementThreshold = 0.0f;
    if (m_VelocityThreshold < 0.0f)
        m_VelocityThreshold = 0.0f;
    // A negative snap distance becomes a small positive one, whereas an explicit 0 is kept and
    // makes any nonzero distance snap.
    if (m_SnapThreshold < 0.0f)
        m_SnapThreshold = 0.01f;
    // Zero is left alone because the readers test for exactly 0 to apply a rotation at once; a
    // negative factor is therefore raised to 0.01 and keeps interpolation on. The movement factor
    // below follows the same rule.
    if (m_InterpolateRotation < 0.0f)
        m_InterpolateRotation = 0.01f;
    if (m_InterpolateMovement < 0.0f)
        m_InterpolateMovement = 0.01f;
}

// Fills indices in ascending order and returns how many are set. The array needs room for three
// entries, and those past the count are left unwritten. AxisXZ gives {0, 2} and 2. Writers and
// readers both loop over this result, which keeps their angle order equal.
int32_t NetworkTransform::SelectedAngles(AxisSyncMode mode, int32_t* indices)
{
    switch (mode)
    {
    case AxisSyncMode::AxisX: indices[0] = 0; return 1;
    case AxisSyncMode::AxisY: indices[0] = 1; return 1;
    case AxisSyncMode::AxisZ: indices[0] = 2; return 1;
    case AxisSyncMode::AxisXY: indices[0] = 0; indices[1] = 1; return 2;
    case AxisSyncMode::AxisXZ: indices[0] = 0; indices[1] = 2; return 2;
    case AxisSyncMode::AxisYZ: indices[0] = 1; indices[1] = 2; return 2;
    case AxisSyncMode::AxisXYZ: indices[0] = 0; indices[1] = 1; indices[2] = 2; return 3;
    default: return 0;
    }
}

void NetworkTransform::WriteAngle(Ref<NetworkWriter> writer, float angle, CompressionSyncMode compression)
{
    switch (compression)
    {
    case CompressionSyncMode::None: writer->WriteSingle(angle); break;
    case CompressionSyncMode::Low:
    case CompressionSyncMode::High: writer->WriteInt16(static_cast<int16_t>(static_cast<uint32_t>(TruncatedAngle(angle)) & 0xFFFFu)); break;
    default: break;
    }
}

// Must mirror WriteAngle case by case, including the default that consumes nothing, or every later
// field in the block would be read from the wrong place.
float NetworkTransform::ReadAngle(Ref<NetworkReader> reader, CompressionSyncMode compression)
{
    switch (compression)
    {
    case CompressionSyncMode::None: return reader->ReadSingle();
    case CompressionSyncMode::Low:
    case CompressionSyncMode::High: return static_cast<float>(reader->ReadInt16());
    default: return 0.0f;
    }
}

// Converts to Euler angles and writes the selected ones. With AxisXZ and a rotation of (10, 20,
// 30) the values 10 and 30 are sent, and the y angle is lost to the receiver.
void NetworkTransform::WriteRotation3D(Ref<NetworkWriter> writer, Quaternion rot, AxisSyncMode mode, CompressionSyncMode compression)
{
    int32_t indices[3];
    const int32_t count = SelectedAngles(mode, indices);
    if (count == 0)
        return;
    const Vector3 euler = rot.eulerAngles();
    for (int32_t i = 0; i < count; ++i)
        WriteAngle(writer, AngleOf(euler, indices[i]), compression);
}

Quaternion NetworkTransform::ReadRotation3D(Ref<NetworkReader> reader, AxisSyncMode mode, CompressionSyncMode compression)
{
    int32_t indices[3];
    const int32_t count = SelectedAngles(mode, indices);
    if (count == 0)
        return Quaternion::identity();
    // Angles that were not sent stay 0, so the AxisXZ values 10 and 30 are rebuilt as Euler(10, 0,
    // 30).
    Vector3 euler = Vector3::zero();
    for (int32_t i = 0; i < count; ++i)
        SetComponent(&euler, indices[i], ReadAngle(reader, compression));
    // Angles that are not finite make no rotation; the caller drops the update.
    if (!Finite(euler))
        return Quaternion{NAN, NAN, NAN, NAN};
    return Quaternion::Euler(euler);
}

// Spin uses the rotation's axis selection, so with the axis setting None no spin values are
// written or read in the 3D mode, even when spin sync is on.
void NetworkTransform::WriteSpin3D(Ref<NetworkWriter> writer, Vector3 angularVelocity, AxisSyncMode mode, CompressionSyncMode compression)
{
    int32_t indices[3];
    const int32_t count = SelectedAngles(mode, indices);
    for (int32_t i = 0; i < count; ++i)
        WriteAngle(writer, AngleOf(angularVelocity, indices[i]), compression);
}

// Unselected axes come back as 0. Finiteness is left to the caller, which checks the result before
// storing it.
Vector3 NetworkTransform::ReadSpin3D(Ref<NetworkReader> reader, AxisSyncMode mode, CompressionSyncMode compression)
{
    int32_t indices[3];
    const int32_t count = SelectedAngles(mode, indices);
    Vector3 spin = Vector3::zero();
    for (int32_t i = 0; i < count; ++i)
        SetComponent(&spin, indices[i], ReadAngle(reader, compression));
    return spin;
}

// Makes sure the component the current mode reads from is present, looking it up again when the
// cached reference tests false. Raises InvalidOperationException if the object still has none; the
// modes without a component pass straight through.
void NetworkTransform::CheckComponent()
{
    const char* missing = nullptr;
    switch (transformSyncMode())
    {
    case TransformSyncMode::SyncRigidbody2D:
        if (!NuvroEngine::Object::op_Implicit(m_RigidBody2D.Get()))
            m_RigidBody2D = GetComponent<NuvroEngine::Rigidbody2D>();
        if (!NuvroEngine::Object::op_Implicit(m_RigidBody2D.Get()))
            missing = "Rigidbody2D";
        break;
    case TransformSyncMode::SyncRigidbody3D:
        if (!NuvroEngine::Object::op_Implicit(m_RigidBody3D.Get()))
            m_RigidBody3D = GetComponent<NuvroEngine::Rigidbody>();
        if (!NuvroEngine::Object::op_Implicit(m_RigidBody3D.Get()))
            missing = "Rigidbody";
        break;
    case TransformSyncMode::SyncCharacterController:
        if (!NuvroEngine::Object::op_Implicit(m_CharacterController.Get()))
            m_CharacterController = GetComponent<NuvroEngine::CharacterController>();
        if (!NuvroEngine::Object::op_Implicit(m_CharacterController.Get()))
            missing = "CharacterController";
        break;
    default: break;
    }
    if (missing != nullptr)
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException",
                                            "NetworkTransform sync mode " + std::to_string(m_TransformSyncMode) + " needs a " + missing + " on the object");
}

// True once this server has stamped a received update. The stamp is reset to 0 when the server
// starts or authority begins, so until the next update the object's own pose is sent.
bool NetworkTransform::ServerRelays()
{
    return isServer() && m_LastClientSyncTime != 0.0f;
}

// CheckComponent has to run before the body and character writers. The body writers dereference
// their component without a test of their own.
void NetworkTransform::WriteBlock(Ref<NetworkWriter> writer)
{
    switch (transformSyncMode())
    {
    case TransformSyncMode::SyncTransform: SerializeModeTransform(writer); break;
    case TransformSyncMode::SyncRigidbody2D: CheckComponent(); SerializeMode2D(writer); break;
    case TransformSyncMode::SyncRigidbody3D: CheckComponent(); SerializeMode3D(writer); break;
    case TransformSyncMode::SyncCharacterController: CheckComponent(); SerializeModeCharacter(writer); break;
    default: break;
    }
}

// This mode keeps no received targets, since its reader moves the transform directly, so the
// transform's current pose is what gets sent in every case.
void NetworkTransform::SerializeModeTransform(Ref<NetworkWriter> writer)
{
    Ref<NuvroEngine::Transform> own = transform();
    const Vector3 position = own->position();
    const Quaternion rotation = own->rotation();
    writer->WriteVector3(position);
    if (syncRotationAxis() != AxisSyncMode::None)
        WriteRotation3D(writer, rotation, syncRotationAxis(), rotationSyncCompression());
    m_PrevPosition = position;
    m_PrevRotation = rotation;
    m_PrevVelocity = 0.0f;
}

// The relay choice covers position, velocity and rotation, so clients get the values last received
// rather than a body that may still be on its way there. Spin is taken from the body in both
// cases.
void NetworkTransform::SerializeMode3D(Ref<NetworkWriter> writer)
{
    const bool relay = ServerRelays();
    writer->WriteVector3(relay ? m_TargetSyncPosition : m_RigidBody3D->position());
    writer->WriteVector3(relay ? m_TargetSyncVelocity : m_RigidBody3D->velocity());
    if (syncRotationAxis() != AxisSyncMode::None)
        WriteRotation3D(writer, relay ? m_TargetSyncRotation3D : m_RigidBody3D->rotation(), syncRotationAxis(), rotationSyncCompression());
    if (m_SyncSpin)
        WriteSpin3D(writer, m_RigidBody3D->angularVelocity(), syncRotationAxis(), rotationSyncCompression());
    // The baseline records the body itself even when targets were relayed. m_PrevVelocity holds
    // the squared speed: a velocity of (3, 4, 0) stores 25, not 5.
    m_PrevPosition = m_RigidBody3D->position();
    m_PrevRotation = transform()->rotation();
    m_PrevVelocity = m_RigidBody3D->velocity().sqrMagnitude();
}

// Any axis setting other than None sends the single 2D angle; which axis it names makes no
// difference here. Unlike the 3D mode, spin is written even when the axis setting is None.
void NetworkTransform::SerializeMode2D(Ref<NetworkWriter> writer)
{
    const bool relay = ServerRelays();
    const Vector2 position = relay ? ToVector2(m_TargetSyncPosition) : m_RigidBody2D->position();
    const Vector2 velocity = relay ? ToVector2(m_TargetSyncVelocity) : m_RigidBody2D->velocity();
    writer->WriteSingle(position.x);
    writer->WriteSingle(position.y);
    writer->WriteSingle(velocity.x);
    writer->WriteSingle(velocity.y);
    if (syncRotationAxis() != AxisSyncMode::None)
        WriteAngle(writer, Reduced2DAngle(relay ? m_TargetSyncRotation2D : m_RigidBody2D->rotation()), rotationSyncCompression());
    if (m_SyncSpin)
        WriteAngle(writer, m_RigidBody2D->angularVelocity(), rotationSyncCompression());
    m_PrevPosition = FromVector2(m_RigidBody2D->position());
    m_PrevRotation = transform()->rotation();
    m_PrevVelocity = m_RigidBody2D->velocity().sqrMagnitude();
}

// The block has no velocity, and the baseline speed is set to 0 to match. The baseline pose is the
// transform's own, also when targets are relayed.
void NetworkTransform::SerializeModeCharacter(Ref<NetworkWriter> writer)
{
    Ref<NuvroEngine::Transform> own = transform();
    const bool relay = ServerRelays();
    const Vector3 position = own->position();
    const Quaternion rotation = own->rotation();
    writer->WriteVector3(relay ? m_TargetSyncPosition : position);
    if (syncRotationAxis() != AxisSyncMode::None)
        WriteRotation3D(writer, relay ? m_TargetSyncRotation3D : rotation, syncRotationAxis(), rotationSyncCompression());
    m_PrevPosition = position;
    m_PrevRotation = rotation;
    m_PrevVelocity = 0.0f;
}

bool NetworkTransform::OnSerialize(Ref<NetworkWriter> writer, bool initialState)
{
    // Later updates open with a flag byte, 0 for unchanged and 1 for a block to follow. An initial
    // state has no flag, as it is written whether or not anything is dirty; OnDeserialize follows
    // the same split.
    if (!initialState)
    {
        if (syncVarDirtyBits() == 0)
        {
            writer->WriteByte(0);
            return false;
        }
        writer->WriteByte(1);
    }
    // SyncNone and values outside the enum write no block, matching the default case of ReadBlock,
    // which reads nothing.
    if (m_TransformSyncMode < 1 || m_TransformSyncMode > 4)
        return false;
    WriteBlock(writer);
    return true;
}

// True on clients and on a host, which is server and client at once. A false result therefore
// means a server without a client side, where the body readers move straight to the target.
bool NetworkTransform::ApplyingSide()
{
    return !isServer() || isClient();
}

bool NetworkTransform::ServerOnly()
{
    return isServer() && !isClient();
}

// Logs and returns Dropped, so a reader can reject a block in a single return statement. The log
// is skipped when error logging is off; the drop is not.
NetworkTransform::BlockResult NetworkTransform::DropNonFinite(const char* what)
{
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error("NetworkTransform of object " + std::to_string(netId().m_Value) + " dropped an update whose " + what + " is not finite");
    return BlockResult::Dropped;
}

void NetworkTransform::OnDeserialize(Ref<NetworkReader> reader, bool initialState)
{
    // With a local client active in the same process, the server's object already holds this
    // state, so nothing is read or applied.
    if (isServer() && NetworkServer::localClientActive())
        return;
    if (!initialState && reader->ReadPackedUInt32() == 0)
        return;
    // Rejected still stamps the time, and so does a block skipped because this side has authority;
    // only Dropped leaves the earlier stamp in place.
    if (ReadBlock(reader, initialState) != BlockResult::Dropped)
        m_LastClientSyncTime = NuvroEngine::Time::time();
}

NetworkTransform::BlockResult NetworkTransform::ReadBlock(Ref<NetworkReader> reader, bool initialState)
{
    switch (transformSyncMode())
    {
    case TransformSyncMode::SyncTransform: return UnserializeModeTransform(reader, initialState);
    case TransformSyncMode::SyncRigidbody2D: return UnserializeMode2D(reader, initialState);
    case TransformSyncMode::SyncRigidbody3D: return UnserializeMode3D(reader, initialState);
    case TransformSyncMode::SyncCharacterController: return UnserializeModeCharacter(reader, initialState);
    default: return BlockResult::Applied;
    }
}

// Reads the whole block before deciding anything, then moves the transform without storing
// targets, so neither snapping nor interpolation settings play a part in this mode.
NetworkTransform::BlockResult NetworkTransform::UnserializeModeTransform(Ref<NetworkReader> reader, bool initialState)
{
    (void)initialState;
    const bool rotates = syncRotationAxis() != AxisSyncMode::None;
    Vector3 position = reader->ReadVector3();
    Quaternion rotation = rotates ? ReadRotation3D(reader, syncRotationAxis(), rotationSyncCompression()) : Quaternion::identity();
    // The side with authority keeps its own pose. The test comes after the reads so that the
    // reader already stands past the block.
    if (hasAuthority())
        return BlockResult::Applied;
    if (!Finite(position))
        return DropNonFinite("position");
    if (!Finite(rotation))
        return DropNonFinite("rotation");
    if (isServer() && m_ClientMoveCallback3D)
    {
        // The callback's signature requires a velocity, but this block has none: it gets zero, and
        // any change it makes to that value is discarded. Changes to position and rotation are
        // applied below.
        Vector3 velocity = Vector3::zero();
        if (!m_ClientMoveCallback3D(&position, &velocity, &rotation))
            return BlockResult::Rejected;
    }
    transform()->set_position(position);
    if (rotates)
        transform()->set_rotation(rotation);
    return BlockResult::Applied;
}

// Stores the received motion as targets after the checks have passed, then decides how much to
// apply now. Because nothing is stored before the last check, a dropped or rejected update leaves
// the previous targets whole.
NetworkTransform::BlockResult NetworkTransform::UnserializeMode3D(Ref<NetworkReader> reader, bool initialState)
{
    const bool rotates = syncRotationAxis() != AxisSyncMode::None;
    Vector3 position = reader->ReadVector3();
    Vector3 velocity = reader->ReadVector3();
    Quaternion rotation = rotates ? ReadRotation3D(reader, syncRotationAxis(), rotationSyncCompression()) : Quaternion::identity();
    if (hasAuthority())
    {
        // The spin is read and thrown away so that the reader ends at the end of the block for
        // whatever follows it.
        if (m_SyncSpin)
            ReadSpin3D(reader, syncRotationAxis(), rotationSyncCompression());
        return BlockResult::Applied;
    }
    if (!Finite(position) || !Finite(velocity))
        return DropNonFinite("position or velocity");
    if (!Finite(rotation))
        return DropNonFinite("rotation");
    if (isServer() && m_ClientMoveCallback3D)
    {
        if (!m_ClientMoveCallback3D(&position, &velocity, &rotation))
            return BlockResult::Rejected;
    }
    // Starts from the current target, so that when spin is not synced the assignment below leaves
    // the stored value as it was.
    Vector3 spin = m_TargetSyncAngularVelocity3D;
    if (m_SyncSpin)
    {
        spin = ReadSpin3D(reader, syncRotationAxis(), rotationSyncCompression());
        if (!Finite(spin))
            return DropNonFinite("spin");
    }
    m_TargetSyncPosition = position;
    m_TargetSyncVelocity = velocity;
    // Without synced rotation the local value is just an identity placeholder and must not
    // overwrite the target, unless the server's callback ran and may have set it.
    if (rotates || (isServer() && m_ClientMoveCallback3D))
        m_TargetSyncRotation3D = rotation;
    m_TargetSyncAngularVelocity3D = spin;

    Ref<NuvroEngine::Rigidbody> body = m_RigidBody3D;
    if (!NuvroEngine::Object::op_Implicit(body.Get()))
        return BlockResult::Applied;
    if (ApplyingSide())
    {
        // A send interval of 0 leaves no time span to interpolate over, so the received values are
        // applied directly and the snap and interpolation rules are skipped.
        if (GetNetworkSendInterval() == 0.0f)
        {
            body->MovePosition(m_TargetSyncPosition);
            body->set_velocity(m_TargetSyncVelocity);
            if (rotates)
                body->MoveRotation(m_TargetSyncRotation3D);
            if (m_SyncSpin)
                body->set_angularVelocity(m_TargetSyncAngularVelocity3D);
            return BlockResult::Applied;
        }
        // With the default threshold of 5, a body 6 units away jumps to the target and takes its
        // velocity, while one 3 units away stays put and the target fields keep the goal.
        if (Vector3::Distance(body->position(), m_TargetSyncPosition) > m_SnapThreshold)
        {
            body->set_position(m_TargetSyncPosition);
            body->set_velocity(m_TargetSyncVelocity);
        }
        if (m_InterpolateRotation == 0.0f && rotates)
        {
            body->set_rotation(m_TargetSyncRotation3D);
            if (m_SyncSpin)
                body->set_angularVelocity(m_TargetSyncAngularVelocity3D);
        }
        if (m_InterpolateMovement == 0.0f)
            body->set_position(m_TargetSyncPosition);
        // The first state has no earlier pose to blend from, so the rotation is set outright
        // whatever the interpolation factor.
        if (initialState && rotates)
            body->set_rotation(m_TargetSyncRotation3D);
        return BlockResult::Applied;
    }
    // Reached on a server without a client side, which follows the received motion without
    // snapping or smoothing.
    body->MovePosition(m_TargetSyncPosition);
    body->MoveRotation(m_TargetSyncRotation3D);
    body->set_velocity(m_TargetSyncVelocity);
    return BlockResult::Applied;
}

NetworkTransform::BlockResult NetworkTransform::UnserializeMode2D(Ref<NetworkReader> reader, bool initialState)
{
    Ref<NuvroEngine::Rigidbody2D> body = m_RigidBody2D;
    if (!NuvroEngine::Object::op_Implicit(body.Get()))
        return BlockResult::Applied;
    const bool rotates = syncRotationAxis() != AxisSyncMode::None;
    Vector2 position;
    position.x = reader->ReadSingle();
    position.y = reader->ReadSingle();
    Vector2 velocity;
    velocity.x = reader->ReadSingle();
    velocity.y = reader->ReadSingle();
    float rotation = rotates ? ReadAngle(reader, rotationSyncCompression()) : 0.0f;
    if (hasAuthority())
    {
        if (m_SyncSpin)
            ReadAngle(reader, rotationSyncCompression());
        return BlockResult::Applied;
    }
    if (!Finite(position) || !Finite(velocity))
        return DropNonFinite("position or velocity");
    if (!Finite(rotation))
        return DropNonFinite("rotation");
    // Kept in a variable because it is needed twice: to run the callback, and later to decide
    // whether a rotation it may have set is stored although none was sent.
    const bool checked = isServer() && m_ClientMoveCallback2D;
    if (checked && !m_ClientMoveCallback2D(&position, &velocity, &rotation))
        return BlockResult::Rejected;
    float spin = m_TargetSyncAngularVelocity2D;
    if (m_SyncSpin)
    {
        spin = ReadAngle(reader, rotationSyncCompression());
        if (!Finite(spin))
            return DropNonFinite("spin");
    }
    // The 2D values go into the shared 3D fields with z at 0, from where ToVector2 takes them back
    // for the body.
    m_TargetSyncPosition = FromVector2(position);
    m_TargetSyncVelocity = FromVector2(velocity);
    if (rotates || checked)
        m_TargetSyncRotation2D = rotation;
    m_TargetSyncAngularVelocity2D = spin;

    if (ApplyingSide())
    {
        if (GetNetworkSendInterval() == 0.0f)
        {
            transform()->set_position(m_TargetSyncPosition);
            body->set_velocity(ToVector2(m_TargetSyncVelocity));
            if (rotates)
                body->MoveRotation(m_TargetSyncRotation2D);
            if (m_SyncSpin)
                body->set_angularVelocity(m_TargetSyncAngularVelocity2D);
            return BlockResult::Applied;
        }
        // The same snap rule as in 3D, measured in the plane. Within the threshold the body keeps
        // its place, unless movement interpolation is 0.
        if (Vector2::Distance(body->position(), ToVector2(m_TargetSyncPosition)) > m_SnapThreshold)
        {
            body->set_position(ToVector2(m_TargetSyncPosition));
            body->set_velocity(ToVector2(m_TargetSyncVelocity));
        }
        if (m_InterpolateRotation == 0.0f && rotates)
        {
            body->set_rotation(m_TargetSyncRotation2D);
            if (m_SyncSpin)
                body->set_angularVelocity(m_TargetSyncAngularVelocity2D);
        }
        if (m_InterpolateMovement == 0.0f)
            body->set_position(ToVector2(m_TargetSyncPosition));
        if (initialState)
            body->set_rotation(m_TargetSyncRotation2D);
        return BlockResult::Applied;
    }
    transform()->set_position(m_TargetSyncPosition);
    body->MoveRotation(m_TargetSyncRotation2D);
    body->set_velocity(ToVector2(m_TargetSyncVelocity));
    return BlockResult::Applied;
}

// Follows the 3D reader without velocity or spin, and moves the transform rather than the
// controller. It also works out a per-step movement toward the target.
NetworkTransform::BlockResult NetworkTransform::UnserializeModeCharacter(Ref<NetworkReader> reader, bool initialState)
{
    const bool rotates = syncRotationAxis() != AxisSyncMode::None;
    Vector3 position = reader->ReadVector3();
    Quaternion rotation = rotates ? ReadRotation3D(reader, syncRotationAxis(), rotationSyncCompression()) : Quaternion::identity();
    if (hasAuthority())
        return BlockResult::Applied;
    if (!Finite(position))
        return DropNonFinite("position");
    if (!Finite(rotation))
        return DropNonFinite("rotation");
    Ref<NuvroEngine::CharacterController> controller = m_CharacterController;
    const bool present = NuvroEngine::Object::op_Implicit(controller.Get());
    const bool checked = isServer() && m_ClientMoveCallback3D;
    if (checked)
    {
        // The callback needs a current velocity, and only the controller can supply it. Without
        // one the update ends here and the targets stay unchanged.
        if (!present)
            return BlockResult::Applied;
        Vector3 velocity = controller->velocity();
        if (!m_ClientMoveCallback3D(&position, &velocity, &rotation))
            return BlockResult::Rejected;
    }
    m_TargetSyncPosition = position;
    if (rotates || checked)
        m_TargetSyncRotation3D = rotation;
    if (!present)
        return BlockResult::Applied;

    Ref<NuvroEngine::Transform> own = transform();
    const float interval = GetNetworkSendInterval();
    // Spreads the remaining distance over one send interval: 1 unit to go, an interval of 0.1 and
    // a fixed step of 0.02 give 0.2 per step, arriving in five steps. The test avoids dividing by
    // a zero interval. It is taken before any snap below moves the transform.
    if (interval != 0.0f)
        m_FixedPosDiff = (m_TargetSyncPosition - own->position()) / interval * NuvroEngine::Time::fixedDeltaTime();
    else
        m_FixedPosDiff = Vector3::zero();
    if (ApplyingSide())
    {
        if (interval == 0.0f)
        {
            own->set_position(m_TargetSyncPosition);
            if (rotates)
                own->set_rotation(m_TargetSyncRotation3D);
            return BlockResult::Applied;
        }
        if (Vector3::Distance(own->position(), m_TargetSyncPosition) > m_SnapThreshold)
            own->set_position(m_TargetSyncPosition);
        if (m_InterpolateRotation == 0.0f && rotates)
            own->set_rotation(m_TargetSyncRotation3D);
        if (m_InterpolateMovement == 0.0f)
            own->set_position(m_TargetSyncPosition);
        if (initialState && rotates)
            own->set_rotation(m_TargetSyncRotation3D);
        return BlockResult::Applied;
    }
    own->set_position(m_TargetSyncPosition);
    own->set_rotation(m_TargetSyncRotation3D);
    return BlockResult::Applied;
}

// Finds the target object from the id and lets the block through only if the object exists, has
// this component, allows local player authority and is owned by the sending connection. Each
// failed check ends the call with the rest of the message unread.
void NetworkTransform::HandleTransform(Ref<NetworkMessage> netMsg)
{
    const NetworkObjectId netId = netMsg->reader->ReadObjectId();
    Ref<NuvroEngine::GameObject> found = NetworkServer::FindLocalObject(netId);
    if (!NuvroEngine::Object::op_Implicit(found.Get()))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("transform update for object " + std::to_string(netId.m_Value) + " dropped: no such object");
        return;
    }
    Ref<NetworkTransform> foundSync = found->GetComponent<NetworkTransform>();
    if (!NuvroEngine::Object::op_Implicit(foundSync.Get()))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("transform update for object " + std::to_string(netId.m_Value) + " dropped: it has no NetworkTransform");
        return;
    }
    if (!foundSync->localPlayerAuthority())
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("transform update for object " + std::to_string(netId.m_Value) + " dropped: it has no local player authority");
        return;
    }
    // The list can be null for a connection that owns nothing, so it is tested before Contains is
    // called.
    Ref<NetworkConnection::ObjectIdList> owned = netMsg->conn->clientOwnedObjects();
    if (owned.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("transform update for object " + std::to_string(netId.m_Value) + " dropped: the sender owns no objects");
        return;
    }
    // Without this test a client could move an object that belongs to another connection. It is
    // logged as a warning, the other refusals as errors.
    if (!owned->Contains(netId))
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("transform update for object " + std::to_string(netId.m_Value) + " dropped: the sender does not own it");
        return;
    }
    // Calls ReadBlock directly because this message has no changed flag, which OnDeserialize would
    // expect. The stamp is what turns on relaying in later state updates.
    if (foundSync->ReadBlock(netMsg->reader, false) != BlockResult::Dropped)
        foundSync->m_LastClientSyncTime = NuvroEngine::Time::time();
}

// Passes on the references held by the two callback delegates, so that the visitor reaches what
// they hold. The object must be a NetworkTransform, as the cast is unchecked.
void NetworkTransform::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    NetworkTransform* self = static_cast<NetworkTransform*>(object);
    self->m_ClientMoveCallback3D.VisitReferences(visitor);
    self->m_ClientMoveCallback2D.VisitReferences(visitor);
}
} // namespace NuvroEngine::Networking
