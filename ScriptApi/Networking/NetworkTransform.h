#pragma once
// Keeps a networked object's position and rotation in step between the server and its
// clients, as a plain transform, a 2D or 3D rigid body or a character controller. The
// server writes the state into the behaviour's state updates; an owning client with local
// player authority sends its own in message type 6, which the server checks and relays.
//
// One state block, by mode (angles as floats, or as 16-bit whole degrees when compressed;
// a rotation as the Euler angles the axis setting selects, in the order x, y, z):
//   1 transform:        position (3 floats), rotation
//   2 2D rigid body:    position x, y; velocity x, y; rotation in [0, 360); spin when asked
//   3 3D rigid body:    position, velocity (3 floats each), rotation; spin when asked
//   4 character:        position, rotation
// Type 6: the object's id (packed), then the block.
//
// Received values that are not finite drop the whole update with a log: they never reach
// a body or a transform.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/Networking/NetworkBehaviour.h"

namespace NuvroEngine
{
class CharacterController;
class Rigidbody;
class Rigidbody2D;
} // namespace NuvroEngine

namespace NuvroEngine::Networking
{
class NetworkMessage;

enum class TransformSyncMode : int32_t
{
    SyncNone = 0,
    SyncTransform = 1,
    SyncRigidbody2D = 2,
    SyncRigidbody3D = 3,
    SyncCharacterController = 4,
};

enum class AxisSyncMode : int32_t
{
    None = 0,
    AxisX = 1,
    AxisY = 2,
    AxisZ = 3,
    AxisXY = 4,
    AxisXZ = 5,
    AxisYZ = 6,
    AxisXYZ = 7,
};

enum class CompressionSyncMode : int32_t
{
    None = 0,
    Low = 1,
    High = 2,
};

class NetworkTransform : public NetworkBehaviour
{
public:
    // A server-side check of a client's update; it may change the values, false rejects it.
    using ClientMoveCallback3D = ScriptRuntime::Delegate<bool(Vector3*, Vector3*, Quaternion*)>;
    using ClientMoveCallback2D = ScriptRuntime::Delegate<bool(Vector2*, Vector2*, float*)>;

    // Below these a client's own body counts as not moved (send side).
    static constexpr float kLocalMovementThreshold = 0.00001f;
    static constexpr float kLocalRotationThreshold = 0.00001f;
    static constexpr float kLocalVelocityThreshold = 0.00001f;
    // The share of the received velocity that moves a target on per fixed step.
    static constexpr float kExtrapolationShare = 0.1f;

    void ctor();

    TransformSyncMode transformSyncMode() const { return static_cast<TransformSyncMode>(m_TransformSyncMode); }
    void set_transformSyncMode(TransformSyncMode value) { m_TransformSyncMode = static_cast<int32_t>(value); }
    float sendInterval() const { return m_SendInterval; }
    void set_sendInterval(float value) { m_SendInterval = value; }
    AxisSyncMode syncRotationAxis() const { return static_cast<AxisSyncMode>(m_SyncRotationAxis); }
    void set_syncRotationAxis(AxisSyncMode value) { m_SyncRotationAxis = static_cast<int32_t>(value); }
    CompressionSyncMode rotationSyncCompression() const { return static_cast<CompressionSyncMode>(m_RotationSyncCompression); }
    void set_rotationSyncCompression(CompressionSyncMode value) { m_RotationSyncCompression = static_cast<int32_t>(value); }
    bool syncSpin() const { return m_SyncSpin; }
    void set_syncSpin(bool value) { m_SyncSpin = value; }
    float movementThreshold() const { return m_MovementThreshold; }
    void set_movementThreshold(float value) { m_MovementThreshold = value; }
    float velocityThreshold() const { return m_VelocityThreshold; }
    void set_velocityThreshold(float value) { m_VelocityThreshold = value; }
    float snapThreshold() const { return m_SnapThreshold; }
    void set_snapThreshold(float value) { m_SnapThreshold = value; }
    float interpolateRotation() const { return m_InterpolateRotation; }
    void set_interpolateRotation(float value) { m_InterpolateRotation = value; }
    float interpolateMovement() const { return m_InterpolateMovement; }
    void set_interpolateMovement(float value) { m_InterpolateMovement = value; }
    void set_clientMoveCallback3D(ClientMoveCallback3D callback) { m_ClientMoveCallback3D = std::move(callback); }
    void set_clientMoveCallback2D(ClientMoveCallback2D callback) { m_ClientMoveCallback2D = std::move(callback); }
    Ref<NuvroEngine::Rigidbody> rigidbody3D() const;
    Ref<NuvroEngine::Rigidbody2D> rigidbody2D() const;
    Ref<NuvroEngine::CharacterController> characterController() const;
    bool grounded() const { return m_Grounded; }
    void set_grounded(bool value) { m_Grounded = value; }
    Vector3 targetSyncPosition() const { return m_TargetSyncPosition; }
    Vector3 targetSyncVelocity() const { return m_TargetSyncVelocity; }
    Quaternion targetSyncRotation3D() const { return m_TargetSyncRotation3D; }
    float targetSyncRotation2D() const { return m_TargetSyncRotation2D; }
    float lastClientSyncTime() const { return m_LastClientSyncTime; }

    void Awake();
    void OnValidate();
    void FixedUpdate();
    void Update();

    bool OnSerialize(Ref<NetworkWriter> writer, bool initialState) override;
    void OnDeserialize(Ref<NetworkReader> reader, bool initialState) override;
    void OnStartServer() override { m_LastClientSyncTime = 0.0f; }
    void OnStartAuthority() override { m_LastClientSyncTime = 0.0f; }
    int32_t GetNetworkChannel() override { return 1; }
    float GetNetworkSendInterval() override { return m_SendInterval; }

    // The server's handler of message type 6.
    static void HandleTransform(Ref<NetworkMessage> netMsg);

    // The angle and rotation encodings, shared with the child transform.
    static void WriteAngle(Ref<NetworkWriter> writer, float angle, CompressionSyncMode compression);
    static float ReadAngle(Ref<NetworkReader> reader, CompressionSyncMode compression);
    static void WriteRotation3D(Ref<NetworkWriter> writer, Quaternion rot, AxisSyncMode mode, CompressionSyncMode compression);
    static Quaternion ReadRotation3D(Ref<NetworkReader> reader, AxisSyncMode mode, CompressionSyncMode compression);
    static void WriteSpin3D(Ref<NetworkWriter> writer, Vector3 angularVelocity, AxisSyncMode mode, CompressionSyncMode compression);
    static Vector3 ReadSpin3D(Ref<NetworkReader> reader, AxisSyncMode mode, CompressionSyncMode compression);
    // The rotation angles and their count that an axis setting sends.
    static int32_t SelectedAngles(AxisSyncMode mode, int32_t* indices);

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    int32_t m_TransformSyncMode;
    float m_SendInterval;
    int32_t m_SyncRotationAxis;
    int32_t m_RotationSyncCompression;
    bool m_SyncSpin;
    float m_MovementThreshold;
    float m_VelocityThreshold;
    float m_SnapThreshold;
    float m_InterpolateRotation;
    float m_InterpolateMovement;
    ClientMoveCallback3D m_ClientMoveCallback3D;
    ClientMoveCallback2D m_ClientMoveCallback2D;
    Ref<NuvroEngine::Rigidbody> m_RigidBody3D;
    Ref<NuvroEngine::Rigidbody2D> m_RigidBody2D;
    Ref<NuvroEngine::CharacterController> m_CharacterController;
    bool m_Grounded;
    Vector3 m_TargetSyncPosition;
    Vector3 m_TargetSyncVelocity;
    Vector3 m_FixedPosDiff;
    Quaternion m_TargetSyncRotation3D;
    Vector3 m_TargetSyncAngularVelocity3D;
    float m_TargetSyncRotation2D;
    float m_TargetSyncAngularVelocity2D;
    float m_LastClientSyncTime;
    float m_LastClientSendTime;
    Vector3 m_PrevPosition;
    Quaternion m_PrevRotation;
    float m_PrevRotation2D;
    float m_PrevVelocity;
    Ref<NetworkWriter> m_LocalWriter;

private:
    // How a received block ended: applied (or kept as targets), refused by the server's
    // check, or dropped for values that are not finite.
    enum class BlockResult
    {
        Applied,
        Rejected,
        Dropped,
    };

    void CheckComponent();
    void WriteBlock(Ref<NetworkWriter> writer);
    void SerializeModeTransform(Ref<NetworkWriter> writer);
    void SerializeMode3D(Ref<NetworkWriter> writer);
    void SerializeMode2D(Ref<NetworkWriter> writer);
    void SerializeModeCharacter(Ref<NetworkWriter> writer);
    BlockResult ReadBlock(Ref<NetworkReader> reader, bool initialState);
    BlockResult UnserializeModeTransform(Ref<NetworkReader> reader, bool initialState);
    BlockResult UnserializeMode3D(Ref<NetworkReader> reader, bool initialState);
    BlockResult UnserializeMode2D(Ref<NetworkReader> reader, bool initialState);
    BlockResult UnserializeModeCharacter(Ref<NetworkReader> reader, bool initialState);
    bool ApplyingSide();
    bool ServerOnly();
    bool ServerRelays();
    BlockResult DropNonFinite(const char* what);

    void FixedUpdateServer();
    void FixedUpdateClient();
    bool VelocityChanged();
    void InterpolateRigidbody3D();
    void InterpolateRigidbody2D();
    void InterpolateCharacter();
    bool HasMoved();
    void SendTransform();
};
} // namespace NuvroEngine::Networking
