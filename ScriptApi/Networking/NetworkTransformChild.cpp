/*
 * Mirrors the local pose of one child transform between server and clients, in two directions. On
 * the server, FixedUpdate marks the component dirty once the pose has left the last written one,
 * and OnSerialize and OnDeserialize carry it to clients. An owning client sends from Update
 * instead, and HandleChildTransform checks and takes that on the server. Both routes share
 * WriteBlock and ReadBlock, so the layout has one home. ReadBlock only stores targets;
 * FixedUpdateClient moves the transform toward them. OnValidate has to find the child index before
 * a send can name the right child.
 */
#include "ScriptApi/Networking/NetworkTransformChild.h"

#include <cmath>
#include <string>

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

namespace NuvroEngine::Networking
{
namespace
{
// Used for engine objects, which go through the engine's own truth test; writers, connections and
// arrays are compared with nullptr instead.
bool Present(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// One NaN or infinity in any component fails the whole vector.
bool Finite(Vector3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(Quaternion q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Returns void so that HandleChildTransform can log and leave in a single return statement.
void RefuseChild(const std::string& why)
{
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error("child transform update dropped: " + why);
}
} // namespace

// Fields not set here keep the value they got at creation. FixedUpdateClient relies on
// m_LastClientSyncTime being 0 until a first update arrives.
void NetworkTransformChild::ctor()
{
    m_SendInterval = 0.1f;
    m_SyncRotationAxis = static_cast<int32_t>(AxisSyncMode::AxisXYZ);
    m_MovementThreshold = 0.001f;
    m_InterpolateRotation = 0.5f;
    m_InterpolateMovement = 0.5f;
}

// OnValidate may clear the target again, so target() can be null right after a call with a valid
// transform.
void NetworkTransformChild::set_target(Ref<NuvroEngine::Transform> value)
{
    m_Target = std::move(value);
    OnValidate();
}

void NetworkTransformChild::Awake()
{
    if (Present(m_Target.Get()))
    {
        // The starting pose becomes the baseline for change detection, so a child that has not
        // moved since is not taken as changed.
        m_PrevPosition = m_Target->localPosition();
        m_PrevRotation = m_Target->localRotation();
    }
    if (localPlayerAuthority())
        m_LocalWriter = ScriptRuntime::New<NetworkWriter>();
}

// Finds the root and the child index from the target, then clamps the settings. A target without a
// parent, or without a NetworkTransform at the top, is cleared and ends the method at once, so the
// clamps are skipped.
void NetworkTransformChild::OnValidate()
{
    if (Present(m_Target.Get()))
    {
        Ref<NuvroEngine::Transform> parent = m_Target->parent();
        if (!Present(parent.Get()))
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("NetworkTransformChild target cannot be the top transform");
            m_Target = nullptr;
            return;
        }
        // Climbs to the topmost transform. For tank/turret/head with head as target, parent starts
        // at turret and ends at tank, and only tank is searched for the NetworkTransform.
        while (Present(parent->parent().Get()))
            parent = parent->parent();
        m_Root = parent->gameObject()->GetComponent<NetworkTransform>();
        if (!Present(m_Root.Get()))
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("NetworkTransformChild root must have a NetworkTransform");
            m_Target = nullptr;
            return;
        }
    }
    // Also runs when no target is set but an earlier call has found a root, so the index is worked
    // out anew each time.
    if (Present(m_Root.Get()))
    {
        m_ChildIndex = kNoIndex;
        Ref<ScriptRuntime::Array<Ref<NetworkTransformChild>>> children = m_Root->GetComponents<NetworkTransformChild>();
        for (int32_t i = 0; i < children->Length(); ++i)
        {
            // The index is the position in GetComponents order, and HandleChildTransform looks it
            // up in the same kind of list on the server. Both ends therefore need these components
            // in the same order on the root.
            if ((*children.Get())[i].Get() == this)
            {
                m_ChildIndex = static_cast<uint32_t>(i);
                break;
            }
        }
        // The root was found by way of the target, but this component sits on some other object,
        // so no index could address it.
        if (m_ChildIndex == kNoIndex)
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("NetworkTransformChild is not on the root of its target");
            m_Target = nullptr;
        }
    }
    if (m_SendInterval < 0.0f)
        m_SendInterval = 0.0f;
    // Values 0 to 7 are accepted. Anything else becomes 0, which is AxisSyncMode::None and turns
    // rotation sync off.
    if (m_SyncRotationAxis < 0 || m_SyncRotationAxis > 7)
        m_SyncRotationAxis = 0;
    if (m_MovementThreshold < 0.0f)
        m_MovementThreshold = 0.0f;
    // A negative factor becomes 0.01, a slow approach, while exactly 0 is left alone because
    // FixedUpdateClient takes it as "snap to the target".
    if (m_InterpolateRotation < 0.0f)
        m_InterpolateRotation = 0.01f;
    if (m_InterpolateRotation > 1.0f)
        m_InterpolateRotation = 1.0f;
    if (m_InterpolateMovement < 0.0f)
        m_InterpolateMovement = 0.01f;
    if (m_InterpolateMovement > 1.0f)
        m_InterpolateMovement = 1.0f;
}

// The block carries no mark of the axis or compression setting, so sender and receiver must have
// the same ones or the reader takes the wrong number of bytes. With None the rotation is left out
// altogether.
void NetworkTransformChild::WriteBlock(Ref<NetworkWriter> writer)
{
    writer->WriteVector3(m_Target->localPosition());
    if (syncRotationAxis() != AxisSyncMode::None)
        NetworkTransform::WriteRotation3D(writer, m_Target->localRotation(), syncRotationAxis(), rotationSyncCompression());
    // Whatever was written last is the new baseline, for the server's check in FixedUpdateServer
    // and the client's in HasMoved alike.
    m_PrevPosition = m_Target->localPosition();
    m_PrevRotation = m_Target->localRotation();
}

bool NetworkTransformChild::OnSerialize(Ref<NetworkWriter> writer, bool initialState)
{
    // An initial state is the bare block. A later one starts with a flag, 0 for no change or 1 for
    // a block following, and OnDeserialize has to branch on initialState in the same way.
    if (!initialState)
    {
        if (syncVarDirtyBits() == 0)
        {
            writer->WriteByte(0);
            return false;
        }
        writer->WriteByte(1);
    }
    WriteBlock(writer);
    return true;
}

// Applied and Rejected both count as having heard from the sender; Dropped means the values were
// unusable. Only a block that passes every check changes the sync targets.
NetworkTransformChild::BlockResult NetworkTransformChild::ReadBlock(Ref<NetworkReader> reader)
{
    const bool rotates = syncRotationAxis() != AxisSyncMode::None;
    // The whole block is read before any check, so the reader ends up past it whatever the result.
    Vector3 position = reader->ReadVector3();
    Quaternion rotation = rotates ? NetworkTransform::ReadRotation3D(reader, syncRotationAxis(), rotationSyncCompression()) : Quaternion::identity();
    // The side with authority moves the child itself, so the values are consumed but not stored.
    if (hasAuthority())
        return BlockResult::Applied;
    if (!Finite(position) || !Finite(rotation))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("NetworkTransformChild of object " + std::to_string(netId().m_Value) + " dropped an update that is not finite");
        return BlockResult::Dropped;
    }
    // The callback gets pointers, so it can change the position or rotation before they are stored
    // as well as refuse them. The velocity is a zero filler, since the block carries none.
    if (isServer() && m_ClientMoveCallback3D)
    {
        Vector3 velocity = Vector3::zero();
        if (!m_ClientMoveCallback3D(&position, &velocity, &rotation))
            return BlockResult::Rejected;
    }
    m_TargetSyncPosition = position;
    if (rotates)
        m_TargetSyncRotation3D = rotation;
    return BlockResult::Applied;
}

void NetworkTransformChild::OnDeserialize(Ref<NetworkReader> reader, bool initialState)
{
    // A server with a local client already holds the real pose, so it returns without touching the
    // reader.
    if (isServer() && NetworkServer::localClientActive())
        return;
    // OnSerialize wrote this flag as one byte, so the read relies on 0 and 1 packing into a single
    // byte.
    if (!initialState && reader->ReadPackedUInt32() == 0)
        return;
    if (ReadBlock(reader) != BlockResult::Dropped)
        m_LastClientSyncTime = NuvroEngine::Time::time();
}

// On a host both halves run, the server's first.
void NetworkTransformChild::FixedUpdate()
{
    if (isServer())
        FixedUpdateServer();
    if (isClient())
        FixedUpdateClient();
}

void NetworkTransformChild::FixedUpdateServer()
{
    // A component that is already dirty needs no second comparison, and a send interval of 0
    // switches the server's change detection off.
    if (syncVarDirtyBits() != 0 || !NetworkServer::active() || !isServer() || GetNetworkSendInterval() == 0.0f)
        return;
    if (!Present(m_Target.Get()))
        return;
    const float moved = (m_Target->localPosition() - m_PrevPosition).sqrMagnitude();
    // The distance is squared and the threshold is not: at the default 0.001 a move of 0.05 gives
    // 0.0025 and counts, one of 0.02 gives 0.0004 and does not. Both position and rotation must be
    // under the threshold to skip.
    if (moved < m_MovementThreshold && Quaternion::Angle(m_PrevRotation, m_Target->localRotation()) < m_MovementThreshold)
        return;
    SetDirtyBit(1);
}

void NetworkTransformChild::FixedUpdateClient()
{
    // Zero means no update has come in yet, so there is no target to move toward.
    if (m_LastClientSyncTime == 0.0f)
        return;
    if (!NetworkServer::active() && !NetworkClient::active())
        return;
    if (!isServer() && !isClient())
        return;
    // The owner must not be pulled back toward values that lag behind its own movement.
    if (GetNetworkSendInterval() == 0.0f || hasAuthority() || !Present(m_Target.Get()))
        return;
    // Each step closes a fixed share of what remains: at 0.5, a gap of 8 shrinks to 4, 2, then 1.
    // A factor of 0 would never move in Lerp, hence the direct assignment.
    if (m_InterpolateMovement > 0.0f)
        m_Target->set_localPosition(Vector3::Lerp(m_Target->localPosition(), m_TargetSyncPosition, m_InterpolateMovement));
    else
        m_Target->set_localPosition(m_TargetSyncPosition);
    if (m_InterpolateRotation > 0.0f)
        m_Target->set_localRotation(Quaternion::Slerp(m_Target->localRotation(), m_TargetSyncRotation3D, m_InterpolateRotation));
    else
        m_Target->set_localRotation(m_TargetSyncRotation3D);
}

// Sends only from an owning client; where a server is active, the pose is already there.
void NetworkTransformChild::Update()
{
    if (!hasAuthority() || !localPlayerAuthority() || NetworkServer::active())
        return;
    const float now = NuvroEngine::Time::time();
    if (now - m_LastClientSendTime > GetNetworkSendInterval())
    {
        SendTransform();
        // The time is taken even when SendTransform found nothing to send, so the movement check
        // itself also runs at the send interval.
        m_LastClientSendTime = now;
    }
}

// The squared distance is compared with 0.00001, so a move counts from about 0.0032 units. This is
// fixed and does not use m_MovementThreshold.
bool NetworkTransformChild::HasMoved()
{
    if ((m_Target->localPosition() - m_PrevPosition).sqrMagnitude() > kLocalMovementThreshold)
        return true;
    return Quaternion::Angle(m_Target->localRotation(), m_PrevRotation) > kLocalRotationThreshold;
}

void NetworkTransformChild::SendTransform()
{
    if (!Present(m_Target.Get()) || !HasMoved())
        return;
    Ref<NetworkConnection> conn = NetworkClientScene::readyConnection();
    // Leaving before WriteBlock keeps the old baseline, so the movement still counts once a
    // connection is ready.
    if (conn.Get() == nullptr)
        return;
    if (m_LocalWriter.Get() == nullptr)
        m_LocalWriter = ScriptRuntime::New<NetworkWriter>();
    // The id, index and block must stay in the order HandleChildTransform reads them, and the
    // message must be finished before it is sent.
    m_LocalWriter->StartMessage(NetworkMessageType::LocalChildTransform);
    m_LocalWriter->WritePackedUInt32(netId().m_Value);
    m_LocalWriter->WritePackedUInt32(m_ChildIndex);
    WriteBlock(m_LocalWriter);
    m_LocalWriter->FinishMessage();
    conn->SendWriter(m_LocalWriter, GetNetworkChannel());
}

// Every check runs before ReadBlock, so a refused message changes nothing on the component.
void NetworkTransformChild::HandleChildTransform(Ref<NetworkMessage> netMsg)
{
    const NetworkObjectId netId = netMsg->reader->ReadObjectId();
    const uint32_t childIndex = netMsg->reader->ReadPackedUInt32();
    const std::string object = "object " + std::to_string(netId.m_Value);
    Ref<NuvroEngine::GameObject> found = NetworkServer::FindLocalObject(netId);
    if (!Present(found.Get()))
        return RefuseChild("no " + object);
    Ref<ScriptRuntime::Array<Ref<NetworkTransformChild>>> children = found->GetComponents<NetworkTransformChild>();
    if (children.Get() == nullptr || children->Length() == 0)
        return RefuseChild(object + " has no NetworkTransformChild");
    // Compared unsigned, so kNoIndex from a client that never found its index is out of range too,
    // and the cast below cannot turn negative.
    if (childIndex >= static_cast<uint32_t>(children->Length()))
        return RefuseChild(object + " has no child " + std::to_string(childIndex));
    Ref<NetworkTransformChild> foundSync = (*children.Get())[static_cast<int32_t>(childIndex)];
    if (!Present(foundSync.Get()))
        return RefuseChild(object + " has no component at child " + std::to_string(childIndex));
    if (!foundSync->localPlayerAuthority())
        return RefuseChild(object + " has no local player authority");
    Ref<NetworkConnection::ObjectIdList> owned = netMsg->conn->clientOwnedObjects();
    if (owned.Get() == nullptr)
        return RefuseChild("the sender owns no objects");
    // A sender with no owned list is logged as an error above; one that owns other objects gets
    // only a warning here.
    if (!owned->Contains(netId))
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("child transform update for " + object + " dropped: the sender does not own it");
        return;
    }
    const BlockResult result = foundSync->ReadBlock(netMsg->reader);
    // A Rejected block goes on, and the lines below then use the targets stored earlier.
    if (result == BlockResult::Dropped)
        return;
    foundSync->m_LastClientSyncTime = NuvroEngine::Time::time();
    // Without a client side, FixedUpdateClient never runs for this object, so the pose is set
    // directly. It then differs from the baseline, which lets FixedUpdateServer mark it dirty for
    // the clients.
    if (!foundSync->isClient() && Present(foundSync->m_Target.Get()))
    {
        foundSync->m_Target->set_localPosition(foundSync->m_TargetSyncPosition);
        foundSync->m_Target->set_localRotation(foundSync->m_TargetSyncRotation3D);
    }
}

// The callback is not registered as a field below, so the references it holds are reported to the
// visitor here.
void NetworkTransformChild::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<NetworkTransformChild*>(object)->m_ClientMoveCallback3D.VisitReferences(visitor);
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(NetworkTransformChild, NetworkBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkTransformChild")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_Target", &NetworkTransformChild::m_Target, kept);
    c.Field("m_ChildIndex", &NetworkTransformChild::m_ChildIndex, kept);
    c.Field("m_Root", &NetworkTransformChild::m_Root, kept);
    c.Field("m_SendInterval", &NetworkTransformChild::m_SendInterval, kept);
    c.Field("m_SyncRotationAxis", &NetworkTransformChild::m_SyncRotationAxis, kept);
    c.Field("m_RotationSyncCompression", &NetworkTransformChild::m_RotationSyncCompression, kept);
    c.Field("m_MovementThreshold", &NetworkTransformChild::m_MovementThreshold, kept);
    c.Field("m_InterpolateRotation", &NetworkTransformChild::m_InterpolateRotation, kept);
    c.Field("m_InterpolateMovement", &NetworkTransformChild::m_InterpolateMovement, kept);
    // A scratch buffer made again on demand by SendTransform, so it is kept out of serialization.
    c.Field("m_LocalWriter", &NetworkTransformChild::m_LocalWriter, kept | ScriptRuntime::kFieldNotSerialized);
    c.Method(".ctor", &NetworkTransformChild::ctor);
    c.Method("Awake", &NetworkTransformChild::Awake);
    c.Method("OnValidate", &NetworkTransformChild::OnValidate);
    c.Method("FixedUpdate", &NetworkTransformChild::FixedUpdate);
    c.Method("Update", &NetworkTransformChild::Update);
    c.Method("get_target", &NetworkTransformChild::target);
    c.Method("set_target", &NetworkTransformChild::set_target);
    c.Method("get_childIndex", &NetworkTransformChild::childIndex);
    c.Method("get_sendInterval", &NetworkTransformChild::sendInterval);
    c.Method("set_sendInterval", &NetworkTransformChild::set_sendInterval);
    c.Method("get_syncRotationAxis", &NetworkTransformChild::syncRotationAxis);
    c.Method("set_syncRotationAxis", &NetworkTransformChild::set_syncRotationAxis);
    c.Method("get_rotationSyncCompression", &NetworkTransformChild::rotationSyncCompression);
    c.Method("set_rotationSyncCompression", &NetworkTransformChild::set_rotationSyncCompression);
    c.Method("get_movementThreshold", &NetworkTransformChild::movementThreshold);
    c.Method("set_movementThreshold", &NetworkTransformChild::set_movementThreshold);
    c.Method("get_interpolateRotation", &NetworkTransformChild::interpolateRotation);
    c.Method("set_interpolateRotation", &NetworkTransformChild::set_interpolateRotation);
    c.Method("get_interpolateMovement", &NetworkTransformChild::interpolateMovement);
    c.Method("set_interpolateMovement", &NetworkTransformChild::set_interpolateMovement);
    c.Method("get_targetSyncPosition", &NetworkTransformChild::targetSyncPosition);
    c.Method("get_targetSyncRotation3D", &NetworkTransformChild::targetSyncRotation3D);
    c.Method("get_lastClientSyncTime", &NetworkTransformChild::lastClientSyncTime);
    c.Method("HandleChildTransform", &NetworkTransformChild::HandleChildTransform);
    c.Traverse(&NetworkTransformChild::Traverse);
}
