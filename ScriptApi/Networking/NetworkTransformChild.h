#pragma once
// Keeps one child transform of a networked object (a turret, a head) in step, in local
// coordinates, beside the root's network transform. Several may sit on the root, one per
// child, each known by its index among the root's child components. Receivers always
// interpolate; an owning client with local player authority sends in message type 16:
// the object's id and the child index (both packed), then the block: the local position
// (3 floats) and the rotation as the axis setting and compression select.
//
// Received values that are not finite drop the update with a log.

#include <cstdint>

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/Networking/NetworkBehaviour.h"
#include "ScriptApi/Networking/NetworkTransform.h"

namespace NuvroEngine
{
class Transform;
}

namespace NuvroEngine::Networking
{
class NetworkMessage;

class NetworkTransformChild : public NetworkBehaviour
{
public:
    // The child's index until it is found among the root's components.
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
    static constexpr float kLocalMovementThreshold = 0.00001f;
    static constexpr float kLocalRotationThreshold = 0.00001f;

    void ctor();

    Ref<NuvroEngine::Transform> target() const { return m_Target; }
    Ref<NetworkTransform> root() const { return m_Root; }
    void set_target(Ref<NuvroEngine::Transform> value);
    uint32_t childIndex() const { return m_ChildIndex; }
    float sendInterval() const { return m_SendInterval; }
    void set_sendInterval(float value) { m_SendInterval = value; }
    AxisSyncMode syncRotationAxis() const { return static_cast<AxisSyncMode>(m_SyncRotationAxis); }
    void set_syncRotationAxis(AxisSyncMode value) { m_SyncRotationAxis = static_cast<int32_t>(value); }
    CompressionSyncMode rotationSyncCompression() const { return static_cast<CompressionSyncMode>(m_RotationSyncCompression); }
    void set_rotationSyncCompression(CompressionSyncMode value) { m_RotationSyncCompression = static_cast<int32_t>(value); }
    float movementThreshold() const { return m_MovementThreshold; }
    void set_movementThreshold(float value) { m_MovementThreshold = value; }
    float interpolateRotation() const { return m_InterpolateRotation; }
    void set_interpolateRotation(float value) { m_InterpolateRotation = value; }
    float interpolateMovement() const { return m_InterpolateMovement; }
    void set_interpolateMovement(float value) { m_InterpolateMovement = value; }
    void set_clientMoveCallback3D(NetworkTransform::ClientMoveCallback3D callback) { m_ClientMoveCallback3D = std::move(callback); }
    Vector3 targetSyncPosition() const { return m_TargetSyncPosition; }
    Quaternion targetSyncRotation3D() const { return m_TargetSyncRotation3D; }
    float lastClientSyncTime() const { return m_LastClientSyncTime; }

    void Awake();
    void OnValidate();
    void FixedUpdate();
    void Update();

    bool OnSerialize(Ref<NetworkWriter> writer, bool initialState) override;
    void OnDeserialize(Ref<NetworkReader> reader, bool initialState) override;
    int32_t GetNetworkChannel() override { return 1; }
    float GetNetworkSendInterval() override { return m_SendInterval; }

    // The server's handler of message type 16.
    static void HandleChildTransform(Ref<NetworkMessage> netMsg);

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    Ref<NuvroEngine::Transform> m_Target;
    uint32_t m_ChildIndex;
    Ref<NetworkTransform> m_Root;
    float m_SendInterval;
    int32_t m_SyncRotationAxis;
    int32_t m_RotationSyncCompression;
    float m_MovementThreshold;
    float m_InterpolateRotation;
    float m_InterpolateMovement;
    NetworkTransform::ClientMoveCallback3D m_ClientMoveCallback3D;
    Vector3 m_TargetSyncPosition;
    Quaternion m_TargetSyncRotation3D;
    float m_LastClientSyncTime;
    float m_LastClientSendTime;
    Vector3 m_PrevPosition;
    Quaternion m_PrevRotation;
    Ref<NetworkWriter> m_LocalWriter;

private:
    enum class BlockResult
    {
        Applied,
        Rejected,
        Dropped,
    };

    void WriteBlock(Ref<NetworkWriter> writer);
    BlockResult ReadBlock(Ref<NetworkReader> reader);
    void FixedUpdateServer();
    void FixedUpdateClient();
    bool HasMoved();
    void SendTransform();
};
} // namespace NuvroEngine::Networking
