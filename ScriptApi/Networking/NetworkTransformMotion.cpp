// The per-step half of the network transform: the server's check that marks the state
// changed, the interpolation toward the last received state on clients without
// authority, and the owning client's timed sending of message type 6.

#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkTransform.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "ScriptApi/PhysicsModule/CharacterController.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace NuvroEngine::Networking
{
namespace
{
// Body references go through the engine's own object-to-bool conversion, not a comparison with
// nullptr. The interpolation methods, the change checks and SendTransform pick their branch by
// this test, so a body must pass it before it is dereferenced.
bool Present(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}
} // namespace

// The two halves are not exclusive: where both roles hold, the server's check runs first and the
// client's interpolation follows in the same step.
void NetworkTransform::FixedUpdate()
{
    if (isServer())
        FixedUpdateServer();
    if (isClient())
        FixedUpdateClient();
}

void NetworkTransform::FixedUpdateServer()
{
    // A dirty bit that is still set means an update is already waiting, so measuring again would
    // add nothing. A send interval of zero switches the check off.
    if (syncVarDirtyBits() != 0 || !NetworkServer::active() || !isServer() || GetNetworkSendInterval() == 0.0f)
        return;
    Ref<NuvroEngine::Transform> own = transform();
    // The distance is taken from m_PrevPosition, which this method does not move. Slow drift
    // therefore adds up over many steps until it reaches the threshold, instead of being lost as a
    // series of tiny moves.
    const float moved = (own->position() - m_PrevPosition).magnitude();
    if (moved < m_MovementThreshold)
    {
        // The movement threshold also serves as the limit for the angle. Speed is looked at last,
        // and only when both position and rotation stayed below it.
        const float turned = Quaternion::Angle(m_PrevRotation, own->rotation());
        if (turned < m_MovementThreshold && !VelocityChanged())
            return;
    }
    SetDirtyBit(1);
}

// Works on squared speeds, because m_PrevVelocity holds a squared magnitude too. With a previous
// value of 0, a push to speed 0.5 gives a difference of 0.25, so m_VelocityThreshold is a limit in
// squared units, not in units per second. Modes without a rigid body, or with the body missing,
// report no change.
bool NetworkTransform::VelocityChanged()
{
    float squaredSpeed;
    if (transformSyncMode() == TransformSyncMode::SyncRigidbody3D && Present(m_RigidBody3D.Get()))
        squaredSpeed = m_RigidBody3D->velocity().sqrMagnitude();
    else if (transformSyncMode() == TransformSyncMode::SyncRigidbody2D && Present(m_RigidBody2D.Get()))
        squaredSpeed = m_RigidBody2D->velocity().sqrMagnitude();
    else
        return false;
    // Zero or a negative threshold turns the speed check off. Without this line a threshold of 0
    // would report a change at every step, since the comparison below accepts equality. The
    // negated form also catches NaN.
    if (!(m_VelocityThreshold > 0.0f))
        return false;
    return std::fabs(squaredSpeed - m_PrevVelocity) >= m_VelocityThreshold;
}

void NetworkTransform::FixedUpdateClient()
{
    // Zero stands for "no update received yet". Going on would pull the object toward targets that
    // no message has set.
    if (m_LastClientSyncTime == 0.0f)
        return;
    if (!NetworkServer::active() && !NetworkClient::active())
        return;
    if (!isServer() && !isClient())
        return;
    // The interpolation methods for rigid bodies divide by the send interval, so zero must not get
    // past here. An object with authority is moved locally and must not be dragged back toward
    // received state.
    if (GetNetworkSendInterval() == 0.0f || hasAuthority())
        return;
    switch (transformSyncMode())
    {
    case TransformSyncMode::SyncRigidbody3D: InterpolateRigidbody3D(); break;
    case TransformSyncMode::SyncRigidbody2D: InterpolateRigidbody2D(); break;
    case TransformSyncMode::SyncCharacterController: InterpolateCharacter(); break;
    // The remaining modes have no per-step interpolation, so their objects are left where they
    // are.
    default: break;
    }
}

void NetworkTransform::InterpolateRigidbody3D()
{
    Ref<NuvroEngine::Rigidbody> body = m_RigidBody3D;
    if (!Present(body.Get()))
        return;
    const float interval = GetNetworkSendInterval();
    const float step = NuvroEngine::Time::fixedDeltaTime();
    // The velocity is chosen to cover the remaining distance in one send interval. One unit away
    // with a factor of 1 and an interval of 0.1 s gives 10 units per second, or 0.2 units in a
    // step of 0.02 s. It is worked out afresh each step, so it shrinks as the body closes in.
    if (m_InterpolateMovement != 0.0f)
        body->set_velocity((m_TargetSyncPosition - body->position()) * m_InterpolateMovement / interval);
    // The factor is a share of the remaining turn per step: a step of 0.02 s with a factor of 1
    // turns the body 2 percent of the way.
    if (m_InterpolateRotation != 0.0f)
        body->MoveRotation(Quaternion::Slerp(body->rotation(), m_TargetSyncRotation3D, step * m_InterpolateRotation));
    // The target itself moves on along its last received velocity, so the body has something to
    // follow until the next update. This happens even when movement interpolation is off.
    m_TargetSyncPosition = m_TargetSyncPosition + m_TargetSyncVelocity * step * kExtrapolationShare;
}

// Follows the same plan as the 3D method, but in the x and y plane, with one angle about z and an
// exception for falling bodies.
void NetworkTransform::InterpolateRigidbody2D()
{
    Ref<NuvroEngine::Rigidbody2D> body = m_RigidBody2D;
    if (!Present(body.Get()))
        return;
    const float interval = GetNetworkSendInterval();
    const float step = NuvroEngine::Time::fixedDeltaTime();
    if (m_InterpolateMovement != 0.0f)
    {
        // A target 1 across and 1 down, with a factor of 1 and an interval of 0.1 s, gives (10,
        // -10). If the body is not grounded, the y part is then replaced by the body's current
        // fall speed, while x stays at 10.
        Vector2 velocity = (Vector2{m_TargetSyncPosition.x, m_TargetSyncPosition.y} - body->position()) * m_InterpolateMovement / interval;
        // A body in the air falls by its own physics, not toward a lower target.
        if (!m_Grounded && velocity.y < 0.0f)
            velocity.y = body->velocity().y;
        body->set_velocity(velocity);
    }
    if (m_InterpolateRotation != 0.0f)
    {
        const Quaternion toward = Quaternion::Euler(0.0f, 0.0f, m_TargetSyncRotation2D);
        // Here the share is also divided by the interval: 0.02 * 1 / 0.1 turns a fifth of the
        // remaining way per step. The blend is done on quaternions, and only the z angle goes back
        // to the body.
        const Quaternion rotation = Quaternion::Slerp(transform()->rotation(), toward, step * m_InterpolateRotation / interval);
        body->MoveRotation(rotation.eulerAngles().z);
        // The target angle is carried forward only while rotation interpolation is on, unlike the
        // target position below.
        m_TargetSyncRotation2D += m_TargetSyncAngularVelocity2D * step * kExtrapolationShare;
    }
    m_TargetSyncPosition = m_TargetSyncPosition + m_TargetSyncVelocity * step * kExtrapolationShare;
}

// Moves by m_FixedPosDiff, a fixed portion per step, rather than by a velocity. For a target one
// unit away with an interval of 0.1 s and steps of 0.02 s the portion is 0.2, so five steps cover
// the distance at a factor of 1.
void NetworkTransform::InterpolateCharacter()
{
    Ref<NuvroEngine::CharacterController> controller = m_CharacterController;
    if (!Present(controller.Get()))
        return;
    Ref<NuvroEngine::Transform> own = transform();
    // Nothing is left to do once the portion is zero and the rotation has arrived. If only the
    // rotation is still off, the method carries on so that the turn can finish.
    if (m_FixedPosDiff == Vector3::zero() && Quaternion::op_Equality(m_TargetSyncRotation3D, own->rotation()))
        return;
    const float step = NuvroEngine::Time::fixedDeltaTime();
    if (m_InterpolateMovement != 0.0f)
        controller->Move(m_FixedPosDiff * m_InterpolateMovement);
    // With a step of 0.02 s and a factor of 1 the share is 0.2 of the remaining turn.
    if (m_InterpolateRotation != 0.0f)
        own->set_rotation(Quaternion::Slerp(own->rotation(), m_TargetSyncRotation3D, step * m_InterpolateRotation * 10.0f));
    if (NuvroEngine::Time::time() - m_LastClientSyncTime > GetNetworkSendInterval())
    {
        // No newer update within one interval: close the rest of the way at once.
        m_FixedPosDiff = Vector3::zero();
        // The position is read after this step's own Move, so the remainder is exact. At 0.4 of 1
        // unit with a portion of 0.2, the step first reaches 0.6 and then covers the last 0.4. The
        // portion was cleared above so that later steps do not carry the controller past the
        // target.
        controller->Move(m_TargetSyncPosition - own->position());
    }
}

void NetworkTransform::Update()
{
    // Only an owner with local player authority reports its pose, and not where a server is active
    // in the same process.
    if (!hasAuthority() || !localPlayerAuthority() || NetworkServer::active())
        return;
    const float now = NuvroEngine::Time::time();
    if (now - m_LastClientSendTime > GetNetworkSendInterval())
    {
        SendTransform();
        // The time is stored even if SendTransform found nothing to send. The timer therefore
        // limits how often movement is checked, and an object that starts to move may wait up to
        // about an interval for its first message.
        m_LastClientSendTime = now;
    }
}

// Compares the current pose with the one recorded at the last send, in the order position,
// rotation, speed, and stops at the first that exceeds its limit. The source is whichever body is
// present, 3D before 2D, whatever the sync mode says. SendTransform must record its values from
// the same source, or the comparison would mix two poses.
bool NetworkTransform::HasMoved()
{
    float distance;
    if (Present(m_RigidBody3D.Get()))
        distance = (m_RigidBody3D->position() - m_PrevPosition).magnitude();
    else if (Present(m_RigidBody2D.Get()))
        distance = (m_RigidBody2D->position() - Vector2{m_PrevPosition.x, m_PrevPosition.y}).magnitude();
    else
        distance = (transform()->position() - m_PrevPosition).magnitude();
    if (distance > kLocalMovementThreshold)
        return true;

    // The 2D angle has a baseline of its own and is compared as a plain number, so a full extra
    // turn counts as 360 degrees. The quaternion branches see no difference after a full turn.
    float turned;
    if (Present(m_RigidBody3D.Get()))
        turned = Quaternion::Angle(m_RigidBody3D->rotation(), m_PrevRotation);
    else if (Present(m_RigidBody2D.Get()))
        turned = std::fabs(m_RigidBody2D->rotation() - m_PrevRotation2D);
    else
        turned = Quaternion::Angle(transform()->rotation(), m_PrevRotation);
    if (turned > kLocalRotationThreshold)
        return true;

    // Both sides are squared speeds, as in VelocityChanged. Without a body there is no speed to
    // compare, and the object counts as unmoved.
    if (Present(m_RigidBody3D.Get()))
        return std::fabs(m_RigidBody3D->velocity().sqrMagnitude() - m_PrevVelocity) > kLocalVelocityThreshold;
    if (Present(m_RigidBody2D.Get()))
        return std::fabs(m_RigidBody2D->velocity().sqrMagnitude() - m_PrevVelocity) > kLocalVelocityThreshold;
    return false;
}

void NetworkTransform::SendTransform()
{
    if (!HasMoved())
        return;
    // Leaving here keeps the recorded pose as it was, so movement made without a ready connection
    // is still noticed at a later check.
    Ref<NetworkConnection> conn = NetworkClientScene::readyConnection();
    if (conn.Get() == nullptr)
        return;
    // The writer is made on the first send and then reused for every later message of this
    // component.
    if (m_LocalWriter.Get() == nullptr)
        m_LocalWriter = ScriptRuntime::New<NetworkWriter>();
    m_LocalWriter->StartMessage(NetworkMessageType::LocalPlayerTransform);
    // The object's id comes first in the payload, ahead of the block, so the receiver can tell
    // which object the rest belongs to.
    m_LocalWriter->WritePackedUInt32(netId().m_Value);
    if (m_TransformSyncMode < 1 || m_TransformSyncMode > 4)
        return;
    WriteBlock(m_LocalWriter);
    // The pose is recorded only once the block is written. From here on HasMoved measures against
    // this pose.
    if (Present(m_RigidBody3D.Get()))
    {
        m_PrevPosition = m_RigidBody3D->position();
        m_PrevRotation = m_RigidBody3D->rotation();
        m_PrevVelocity = m_RigidBody3D->velocity().sqrMagnitude();
    }
    else if (Present(m_RigidBody2D.Get()))
    {
        const Vector2 position = m_RigidBody2D->position();
        // The 2D position has no depth, so z is stored as 0. HasMoved reads back only x and y.
        m_PrevPosition = Vector3{position.x, position.y, 0.0f};
        m_PrevRotation2D = m_RigidBody2D->rotation();
        m_PrevVelocity = m_RigidBody2D->velocity().sqrMagnitude();
    }
    else
    {
        m_PrevPosition = transform()->position();
        m_PrevRotation = transform()->rotation();
    }
    m_LocalWriter->FinishMessage();
    conn->SendWriter(m_LocalWriter, GetNetworkChannel());
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// The slash marks a type nested in NetworkTransform. The values are taken from the C++ enum, so
// both sides share the same numbers, while the names are strings that must match the script side
// by hand.
NUVRO_SCRIPT_STRUCT(TransformSyncMode, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkTransform/TransformSyncMode")
{
    c.EnumValue("SyncNone", TransformSyncMode::SyncNone);
    c.EnumValue("SyncTransform", TransformSyncMode::SyncTransform);
    c.EnumValue("SyncRigidbody2D", TransformSyncMode::SyncRigidbody2D);
    c.EnumValue("SyncRigidbody3D", TransformSyncMode::SyncRigidbody3D);
    c.EnumValue("SyncCharacterController", TransformSyncMode::SyncCharacterController);
}

NUVRO_SCRIPT_STRUCT(AxisSyncMode, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkTransform/AxisSyncMode")
{
    c.EnumValue("None", AxisSyncMode::None);
    c.EnumValue("AxisX", AxisSyncMode::AxisX);
    c.EnumValue("AxisY", AxisSyncMode::AxisY);
    c.EnumValue("AxisZ", AxisSyncMode::AxisZ);
    c.EnumValue("AxisXY", AxisSyncMode::AxisXY);
    c.EnumValue("AxisXZ", AxisSyncMode::AxisXZ);
    c.EnumValue("AxisYZ", AxisSyncMode::AxisYZ);
    c.EnumValue("AxisXYZ", AxisSyncMode::AxisXYZ);
}

NUVRO_SCRIPT_STRUCT(CompressionSyncMode, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkTransform/CompressionSyncMode")
{
    c.EnumValue("None", CompressionSyncMode::None);
    c.EnumValue("Low", CompressionSyncMode::Low);
    c.EnumValue("High", CompressionSyncMode::High);
}

// Binds the class to its script counterpart by name, so renaming a C++ member does not rename what
// scripts see. Pose baselines and interpolation targets are not listed as fields, and scripts get
// at the targets through the getters below.
NUVRO_SCRIPT_CLASS(NetworkTransform, NetworkBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkTransform")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_TransformSyncMode", &NetworkTransform::m_TransformSyncMode, kept);
    c.Field("m_SendInterval", &NetworkTransform::m_SendInterval, kept);
    c.Field("m_SyncRotationAxis", &NetworkTransform::m_SyncRotationAxis, kept);
    c.Field("m_RotationSyncCompression", &NetworkTransform::m_RotationSyncCompression, kept);
    c.Field("m_SyncSpin", &NetworkTransform::m_SyncSpin, kept);
    c.Field("m_MovementThreshold", &NetworkTransform::m_MovementThreshold, kept);
    c.Field("m_VelocityThreshold", &NetworkTransform::m_VelocityThreshold, kept);
    c.Field("m_SnapThreshold", &NetworkTransform::m_SnapThreshold, kept);
    c.Field("m_InterpolateRotation", &NetworkTransform::m_InterpolateRotation, kept);
    c.Field("m_InterpolateMovement", &NetworkTransform::m_InterpolateMovement, kept);
    // The body, controller and writer references are marked as not serialized, since they belong
    // to a running object and are not saved settings.
    c.Field("m_RigidBody3D", &NetworkTransform::m_RigidBody3D, kept | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_RigidBody2D", &NetworkTransform::m_RigidBody2D, kept | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_CharacterController", &NetworkTransform::m_CharacterController, kept | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_Grounded", &NetworkTransform::m_Grounded, kept);
    c.Field("m_LocalWriter", &NetworkTransform::m_LocalWriter, kept | ScriptRuntime::kFieldNotSerialized);
    c.Method(".ctor", &NetworkTransform::ctor);
    c.Method("Awake", &NetworkTransform::Awake);
    c.Method("OnValidate", &NetworkTransform::OnValidate);
    // The engine messages are bound by name. The server and client halves are not bound, so they
    // are reached only through FixedUpdate.
    c.Method("FixedUpdate", &NetworkTransform::FixedUpdate);
    c.Method("Update", &NetworkTransform::Update);
    c.Method("get_transformSyncMode", &NetworkTransform::transformSyncMode);
    c.Method("set_transformSyncMode", &NetworkTransform::set_transformSyncMode);
    c.Method("get_sendInterval", &NetworkTransform::sendInterval);
    c.Method("set_sendInterval", &NetworkTransform::set_sendInterval);
    c.Method("get_syncRotationAxis", &NetworkTransform::syncRotationAxis);
    c.Method("set_syncRotationAxis", &NetworkTransform::set_syncRotationAxis);
    c.Method("get_rotationSyncCompression", &NetworkTransform::rotationSyncCompression);
    c.Method("set_rotationSyncCompression", &NetworkTransform::set_rotationSyncCompression);
    c.Method("get_syncSpin", &NetworkTransform::syncSpin);
    c.Method("set_syncSpin", &NetworkTransform::set_syncSpin);
    c.Method("get_movementThreshold", &NetworkTransform::movementThreshold);
    c.Method("set_movementThreshold", &NetworkTransform::set_movementThreshold);
    c.Method("get_velocityThreshold", &NetworkTransform::velocityThreshold);
    c.Method("set_velocityThreshold", &NetworkTransform::set_velocityThreshold);
    c.Method("get_snapThreshold", &NetworkTransform::snapThreshold);
    c.Method("set_snapThreshold", &NetworkTransform::set_snapThreshold);
    c.Method("get_interpolateRotation", &NetworkTransform::interpolateRotation);
    c.Method("set_interpolateRotation", &NetworkTransform::set_interpolateRotation);
    c.Method("get_interpolateMovement", &NetworkTransform::interpolateMovement);
    c.Method("set_interpolateMovement", &NetworkTransform::set_interpolateMovement);
    // The component references and the received targets below have getters but no setters, so
    // scripts can read them without replacing them. m_Grounded can be set, because the 2D
    // interpolation depends on the caller saying whether the body is in the air.
    c.Method("get_rigidbody3D", &NetworkTransform::rigidbody3D);
    c.Method("get_rigidbody2D", &NetworkTransform::rigidbody2D);
    c.Method("get_characterController", &NetworkTransform::characterController);
    c.Method("get_grounded", &NetworkTransform::grounded);
    c.Method("set_grounded", &NetworkTransform::set_grounded);
    c.Method("get_targetSyncPosition", &NetworkTransform::targetSyncPosition);
    c.Method("get_targetSyncVelocity", &NetworkTransform::targetSyncVelocity);
    c.Method("get_targetSyncRotation3D", &NetworkTransform::targetSyncRotation3D);
    c.Method("get_targetSyncRotation2D", &NetworkTransform::targetSyncRotation2D);
    c.Method("get_lastClientSyncTime", &NetworkTransform::lastClientSyncTime);
    c.Method("HandleTransform", &NetworkTransform::HandleTransform);
    c.Traverse(&NetworkTransform::Traverse);
}
