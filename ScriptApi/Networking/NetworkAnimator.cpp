/*
 * Replicates an animator's layer 0 state, parameter values and triggers between server and
 * clients. To send, FixedUpdate checks permission, lets CheckSendRate send the timed parameter
 * message, then sends a state message if CheckAnimStateChanged reports a change; SetTrigger has a
 * path of its own. To receive, a static handler decodes the message, finds the object by its net
 * id and hands the values to that instance, and the server's handlers then relay them.
 * WriteParameters and ReadParameters must walk the same parameters in the same order, because the
 * payload holds neither names nor indices.
 */
#include "ScriptApi/Networking/NetworkAnimator.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkHandlerTable.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace NuvroEngine::Networking
{
// One reusable message per type, shared by the server's and the client's handler. The next message
// of that type overwrites its contents, so nothing may keep a reference to it as a record of an
// earlier message.
Ref<AnimationStateMessage> NetworkAnimator::s_AnimationMessage;
Ref<AnimationParametersMessage> NetworkAnimator::s_AnimationParametersMessage;
Ref<AnimationTriggerMessage> NetworkAnimator::s_AnimationTriggerMessage;

namespace
{
constexpr const char* kSentPrefix = "Sent: ";
constexpr const char* kReceivedPrefix = "Received: ";
constexpr int32_t kDiagnosticParameters = 6;

// Asks the engine's own object test instead of comparing the reference with null.
bool Present(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Maps an index to one of 32 bits by its low five bits, which also keeps the shift within the
// width of the type. Index 33 gives 33 & 31 = 1 and so shares its bit with index 1.
uint32_t ParameterBit(int32_t index)
{
    return 1u << (static_cast<uint32_t>(index) & 31u);
}

// Creates the message on first use and returns the same instance afterwards; clearing the slot
// makes the next call create a new one.
template<typename T>
Ref<T> Reusable(Ref<T>& slot)
{
    if (slot.Get() == nullptr)
        slot = ScriptRuntime::New<T>();
    return slot;
}

// A message without a parameter array is read as an empty payload, so the reader is always built
// over a real array.
Ref<NetworkReader> ReaderOver(const Ref<ByteArray>& bytes)
{
    return ScriptRuntime::New<NetworkReader>(bytes.Get() != nullptr ? bytes : ScriptRuntime::NewArray<uint8_t>(0));
}

// Tests the gate before any text is built, so a closed gate costs no string work. A message
// without a connection is logged with connection -1.
void LogServerMessage(const char* what, NetworkObjectId netId, const Ref<NetworkConnection>& conn)
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log(std::string(what) + " for object " + std::to_string(netId.m_Value) + " from connection " +
                        std::to_string(conn.Get() != nullptr ? conn->connectionId() : -1));
}
} // namespace

Ref<NuvroEngine::Animator> NetworkAnimator::animator() const
{
    return m_Animator;
}

// Clears the auto-send selection as well, because its bits are positions in the previous
// animator's parameter list. Select parameters after setting the animator, not before.
void NetworkAnimator::set_animator(Ref<NuvroEngine::Animator> value)
{
    m_Animator = std::move(value);
    ResetParameterOptions();
}

void NetworkAnimator::ResetParameterOptions()
{
    NetworkLog::Log("ResetParameterOptions");
    m_ParameterSendBits = 0;
}

// The selection travels in no message. ReadParameters consults the receiver's own bits, so both
// ends need the same selection or the values of a timed message land on the wrong parameters.
void NetworkAnimator::SetParameterAutoSend(int32_t index, bool value)
{
    if (value)
        m_ParameterSendBits |= ParameterBit(index);
    else
        m_ParameterSendBits &= ~ParameterBit(index);
}

bool NetworkAnimator::GetParameterAutoSend(int32_t index) const
{
    return (m_ParameterSendBits & ParameterBit(index)) != 0;
}

Ref<System::String> NetworkAnimator::param(int32_t index) const
{
    switch (index)
    {
    case 0: return m_Param0;
    case 1: return m_Param1;
    case 2: return m_Param2;
    case 3: return m_Param3;
    case 4: return m_Param4;
    case 5: return m_Param5;
    default: return nullptr;
    }
}

// Keeps the last value sent or received as display text for the first six parameters; later ones
// are sent and read but leave no text. An integer "level" of -5 gives "Sent: level : -5".
void NetworkAnimator::SetDiagnostic(int32_t index, const char* prefix, Ref<System::String> name, const std::string& value)
{
    if (index >= kDiagnosticParameters)
        return;
    Ref<System::String> text = System::String::New(std::string(prefix) + System::String::Utf8Of(name.Get()) + " : " + value);
    switch (index)
    {
    case 0: m_Param0 = text; break;
    case 1: m_Param1 = text; break;
    case 2: m_Param2 = text; break;
    case 3: m_Param3 = text; break;
    case 4: m_Param4 = text; break;
    // Index 5, since higher ones returned above.
    default: m_Param5 = text; break;
    }
}

// Decides which side drives the animation. The server does so when the object has no local player
// authority, or when it has but no client owns it; in all other cases the answer is whether this
// instance has authority.
bool NetworkAnimator::sendMessagesAllowed()
{
    if (isServer())
    {
        if (!localPlayerAuthority())
            return true;
        Ref<NetworkIdentity> identity = netIdentity();
        if (identity.Get() != nullptr && identity->clientAuthorityOwner().Get() == nullptr)
            return true;
    }
    return hasAuthority();
}

void NetworkAnimator::FixedUpdate()
{
    if (!sendMessagesAllowed())
        return;
    // Created before CheckSendRate, which uses the writer without testing it.
    if (m_ParameterWriter.Get() == nullptr)
        m_ParameterWriter = ScriptRuntime::New<NetworkWriter>();
    // Runs ahead of the state check, whose early return would otherwise hold back the timed
    // parameters whenever the state has not changed.
    CheckSendRate();
    int32_t stateHash = 0;
    float normalizedTime = 0.0f;
    if (!CheckAnimStateChanged(&stateHash, &normalizedTime))
        return;
    Ref<AnimationStateMessage> msg = ScriptRuntime::New<AnimationStateMessage>();
    msg->netId = netId();
    msg->stateHash = stateHash;
    msg->normalizedTime = normalizedTime;
    // The writer is shared with the timed message, so it is rewound; otherwise those bytes would
    // stand in front of this payload.
    m_ParameterWriter->SeekZero();
    // A state message carries every parameter that can travel, whatever the auto-send selection
    // is.
    WriteParameters(m_ParameterWriter, false);
    msg->parameters = m_ParameterWriter->ToArray();
    SendMessage(NetworkMessageType::Animation, msg);
}

// Sends the selected parameters at most once per send interval; an interval of 0 turns the timed
// message off. With no parameter selected the message still goes out, with an empty payload.
void NetworkAnimator::CheckSendRate()
{
    const float interval = GetNetworkSendInterval();
    const float now = NuvroEngine::Time::time();
    if (!sendMessagesAllowed() || interval == 0.0f || !(m_SendTimer < now))
        return;
    // Counted from the current time, not from the previous deadline, so a late step is not
    // followed by a burst of catch-up messages.
    m_SendTimer = now + interval;
    Ref<AnimationParametersMessage> msg = ScriptRuntime::New<AnimationParametersMessage>();
    msg->netId = netId();
    m_ParameterWriter->SeekZero();
    WriteParameters(m_ParameterWriter, true);
    msg->parameters = m_ParameterWriter->ToArray();
    SendMessage(NetworkMessageType::AnimationParameters, msg);
}

// Reports a change of layer 0 once, and gives the state's own hash and time only when one settled
// state directly follows another. Starting from hash 0, Idle reports 0, Walk after it reports
// Walk's hash, a transition to Run reports 0, Run itself reports 0 because the transition cleared
// the remembered hash, and Jump after Run reports Jump's hash. Receivers take 0 as parameters
// without a state to play.
bool NetworkAnimator::CheckAnimStateChanged(int32_t* stateHash, float* normalizedTime)
{
    *stateHash = 0;
    *normalizedTime = 0.0f;
    if (m_Animator->IsInTransition(0))
    {
        const AnimatorTransitionInfo transition = m_Animator->GetAnimatorTransitionInfo(0);
        if (transition.fullPathHash() == m_TransitionHash)
            return false;
        // Remembering the transition keeps later steps from reporting it again. Clearing the state
        // hash makes the state at its end count as a change, even when it is the state the
        // transition started from.
        m_TransitionHash = transition.fullPathHash();
        m_AnimationHash = 0;
        return true;
    }
    const AnimatorStateInfo state = m_Animator->GetCurrentAnimatorStateInfo(0);
    if (state.fullPathHash() == m_AnimationHash)
        return false;
    // The remembered hash is 0 for the first state and after a transition; the outputs then stay
    // 0.
    if (m_AnimationHash != 0)
    {
        *stateHash = state.fullPathHash();
        *normalizedTime = state.normalizedTime();
    }
    // Forgets the finished transition, so that the same one is reported when it happens again.
    m_TransitionHash = 0;
    m_AnimationHash = state.fullPathHash();
    return true;
}

// The server sends to the object's ready observers, a client to its ready connection. A client
// without one drops the message silently.
void NetworkAnimator::SendMessage(int16_t msgType, Ref<NetworkMessageBase> msg)
{
    if (isServer())
    {
        NetworkServer::SendToReady(gameObject(), msgType, std::move(msg));
        return;
    }
    // The declaration inside the if limits the connection to this branch; the second part is the
    // actual test.
    if (Ref<NetworkConnection> conn = NetworkClientScene::readyConnection(); conn.Get() != nullptr)
        conn->Send(msgType, std::move(msg));
}

// Writes the values back to back in the animator's order, with no count and no names. With
// autoSend the unselected parameters are left out entirely, and the reader has to leave out the
// same ones.
void NetworkAnimator::WriteParameters(Ref<NetworkWriter> writer, bool autoSend)
{
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::AnimatorControllerParameter>>> parameters = m_Animator->parameters();
    if (parameters.Get() == nullptr)
        return;
    for (int32_t i = 0; i < parameters->Length(); ++i)
    {
        if (autoSend && !GetParameterAutoSend(i))
            continue;
        Ref<NuvroEngine::AnimatorControllerParameter> parameter = (*parameters.Get())[i];
        switch (parameter->type())
        {
        case kIntParameter:
        {
            const int32_t value = m_Animator->GetInteger(parameter->nameHash());
            // The cast keeps the two's complement bits: -5 becomes 0xFFFFFFFB, which the packed
            // form writes as five bytes, while small non-negative values take a single byte.
            writer->WritePackedUInt32(static_cast<uint32_t>(value));
            SetDiagnostic(i, kSentPrefix, parameter->name(), std::to_string(value));
            break;
        }
        case kFloatParameter:
        {
            const float value = m_Animator->GetFloat(parameter->nameHash());
            writer->WriteSingle(value);
            SetDiagnostic(i, kSentPrefix, parameter->name(), std::to_string(value));
            break;
        }
        case kBoolParameter:
        {
            const bool value = m_Animator->GetBool(parameter->nameHash());
            writer->WriteBool(value);
            SetDiagnostic(i, kSentPrefix, parameter->name(), value ? "True" : "False");
            break;
        }
        // Other types, such as triggers, use up an index but write no bytes.
        default: break;
        }
    }
}

// The mirror of WriteParameters. Each read must take exactly the bytes its counterpart wrote,
// since one skipped or extra value shifts everything after it.
void NetworkAnimator::ReadParameters(Ref<NetworkReader> reader, bool autoSend)
{
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::AnimatorControllerParameter>>> parameters = m_Animator->parameters();
    if (parameters.Get() == nullptr)
        return;
    for (int32_t i = 0; i < parameters->Length(); ++i)
    {
        if (autoSend && !GetParameterAutoSend(i))
            continue;
        Ref<NuvroEngine::AnimatorControllerParameter> parameter = (*parameters.Get())[i];
        switch (parameter->type())
        {
        case kIntParameter:
        {
            const int32_t value = static_cast<int32_t>(reader->ReadPackedUInt32());
            // Set by name hash, while the position in the list alone decides which value is taken
            // from the stream.
            m_Animator->SetInteger(parameter->nameHash(), value);
            SetDiagnostic(i, kReceivedPrefix, parameter->name(), std::to_string(value));
            break;
        }
        case kFloatParameter:
        {
            const float value = reader->ReadSingle();
            m_Animator->SetFloat(parameter->nameHash(), value);
            SetDiagnostic(i, kReceivedPrefix, parameter->name(), std::to_string(value));
            break;
        }
        case kBoolParameter:
        {
            const bool value = reader->ReadBool();
            m_Animator->SetBool(parameter->nameHash(), value);
            SetDiagnostic(i, kReceivedPrefix, parameter->name(), value ? "True" : "False");
            break;
        }
        // Must read nothing, just as the writer wrote nothing for these types.
        default: break;
        }
    }
}

// Contributes to the initial state alone; later changes travel as animation messages, so an update
// writes nothing and returns false.
bool NetworkAnimator::OnSerialize(Ref<NetworkWriter> writer, bool initialState)
{
    if (!initialState)
        return false;
    // In the middle of a transition the next state is written, so a new observer starts in the
    // state the animator is heading for.
    const AnimatorStateInfo state = m_Animator->IsInTransition(0) ? m_Animator->GetNextAnimatorStateInfo(0) : m_Animator->GetCurrentAnimatorStateInfo(0);
    writer->WriteInt32(state.fullPathHash());
    writer->WriteSingle(state.normalizedTime());
    WriteParameters(writer, false);
    return true;
}

// Reads in the order OnSerialize wrote: four bytes of hash, four of time, then all parameters. The
// parameters are set before the state is played.
void NetworkAnimator::OnDeserialize(Ref<NetworkReader> reader, bool initialState)
{
    if (!initialState)
        return;
    const int32_t stateHash = reader->ReadInt32();
    const float normalizedTime = reader->ReadSingle();
    ReadParameters(reader, false);
    m_Animator->Play(stateHash, 0, normalizedTime);
}

void NetworkAnimator::SetTrigger(Ref<System::String> triggerName)
{
    SetTrigger(NuvroEngine::Animator::StringToHash(std::move(triggerName)));
}

// Sends the trigger without firing it on the local animator. An owner with local player authority
// sends it to the server; a server whose object lacks that authority sends it to the ready
// observers; anyone else sends nothing.
void NetworkAnimator::SetTrigger(int32_t hash)
{
    Ref<AnimationTriggerMessage> msg = ScriptRuntime::New<AnimationTriggerMessage>();
    msg->netId = netId();
    msg->hash = hash;
    if (hasAuthority() && localPlayerAuthority())
    {
        Ref<NetworkConnection> conn = NetworkClientScene::readyConnection();
        if (NetworkClient::allClients()->Count() > 0 && conn.Get() != nullptr)
            conn->Send(NetworkMessageType::AnimationTrigger, msg);
        // Returns even when nothing could be sent, so an owner's call never goes on to the
        // server's broadcast.
        return;
    }
    if (isServer() && !localPlayerAuthority())
        NetworkServer::SendToReady(gameObject(), NetworkMessageType::AnimationTrigger, msg);
}

// An instance with authority is the source of these values, so it ignores them; otherwise an older
// echo could overwrite its current state.
void NetworkAnimator::HandleAnimMsg(Ref<AnimationStateMessage> msg)
{
    if (hasAuthority())
        return;
    // Hash 0 means that no state is to be played; the parameters that came along are applied all
    // the same.
    if (msg->stateHash != 0)
        m_Animator->Play(msg->stateHash, 0, msg->normalizedTime);
    ReadParameters(ReaderOver(msg->parameters), false);
}

void NetworkAnimator::HandleAnimParamsMsg(Ref<AnimationParametersMessage> msg)
{
    if (hasAuthority())
        return;
    // Reads with the receiver's own selection, which must match the sender's.
    ReadParameters(ReaderOver(msg->parameters), true);
}

// Has no authority check, unlike the two handlers above: SetTrigger does not fire locally, so an
// owner's animator fires when the trigger arrives as a message.
void NetworkAnimator::HandleAnimTriggerMsg(int32_t hash)
{
    m_Animator->SetTrigger(hash);
}

// Returns null both for a missing object and for one without this component, which leaves the
// handlers a single test.
Ref<NetworkAnimator> NetworkAnimator::FindAnimator(Ref<NuvroEngine::GameObject> found)
{
    if (!Present(found.Get()))
        return nullptr;
    Ref<NetworkAnimator> animSync = found->GetComponent<NetworkAnimator>();
    return Present(animSync.Get()) ? animSync : nullptr;
}

// Applies the message to the server's own copy and then relays it. A message for an unknown
// object, or for one without an animator component, ends before the relay.
void NetworkAnimator::OnAnimationServerMessage(Ref<NetworkMessage> netMsg)
{
    Ref<AnimationStateMessage> msg = Reusable(s_AnimationMessage);
    netMsg->ReadMessage(msg);
    LogServerMessage("animation state", msg->netId, netMsg->conn);
    Ref<NuvroEngine::GameObject> found = NetworkServer::FindLocalObject(msg->netId);
    Ref<NetworkAnimator> animSync = FindAnimator(found);
    if (animSync.Get() == nullptr)
        return;
    animSync->HandleAnimMsg(msg);
    // Sent even when HandleAnimMsg ignored the values because this instance has authority.
    NetworkServer::SendToReady(found, NetworkMessageType::Animation, msg);
}

void NetworkAnimator::OnAnimationParametersServerMessage(Ref<NetworkMessage> netMsg)
{
    Ref<AnimationParametersMessage> msg = Reusable(s_AnimationParametersMessage);
    netMsg->ReadMessage(msg);
    LogServerMessage("animation parameters", msg->netId, netMsg->conn);
    Ref<NuvroEngine::GameObject> found = NetworkServer::FindLocalObject(msg->netId);
    Ref<NetworkAnimator> animSync = FindAnimator(found);
    if (animSync.Get() == nullptr)
        return;
    // Applied with the server's copy of the selection, whereas the relay below passes the payload
    // on without depending on it.
    animSync->HandleAnimParamsMsg(msg);
    NetworkServer::SendToReady(found, NetworkMessageType::AnimationParameters, msg);
}

void NetworkAnimator::OnAnimationTriggerServerMessage(Ref<NetworkMessage> netMsg)
{
    Ref<AnimationTriggerMessage> msg = Reusable(s_AnimationTriggerMessage);
    netMsg->ReadMessage(msg);
    LogServerMessage("animation trigger", msg->netId, netMsg->conn);
    Ref<NuvroEngine::GameObject> found = NetworkServer::FindLocalObject(msg->netId);
    Ref<NetworkAnimator> animSync = FindAnimator(found);
    if (animSync.Get() == nullptr)
        return;
    animSync->HandleAnimTriggerMsg(msg->hash);
    NetworkServer::SendToReady(found, NetworkMessageType::AnimationTrigger, msg);
}

// Takes the object from the client scene and, unlike the server's handler, relays nothing. It does
// not touch the message's connection, which may therefore be null.
void NetworkAnimator::OnAnimationClientMessage(Ref<NetworkMessage> netMsg)
{
    Ref<AnimationStateMessage> msg = Reusable(s_AnimationMessage);
    netMsg->ReadMessage(msg);
    if (Ref<NetworkAnimator> animSync = FindAnimator(NetworkClientScene::FindLocalObject(msg->netId)); animSync.Get() != nullptr)
        animSync->HandleAnimMsg(msg);
}

void NetworkAnimator::OnAnimationParametersClientMessage(Ref<NetworkMessage> netMsg)
{
    Ref<AnimationParametersMessage> msg = Reusable(s_AnimationParametersMessage);
    netMsg->ReadMessage(msg);
    if (Ref<NetworkAnimator> animSync = FindAnimator(NetworkClientScene::FindLocalObject(msg->netId)); animSync.Get() != nullptr)
        animSync->HandleAnimParamsMsg(msg);
}

void NetworkAnimator::OnAnimationTriggerClientMessage(Ref<NetworkMessage> netMsg)
{
    Ref<AnimationTriggerMessage> msg = Reusable(s_AnimationTriggerMessage);
    netMsg->ReadMessage(msg);
    if (Ref<NetworkAnimator> animSync = FindAnimator(NetworkClientScene::FindLocalObject(msg->netId)); animSync.Get() != nullptr)
        animSync->HandleAnimTriggerMsg(msg->hash);
}

// Empties the slots, so the next handler call creates its message anew through Reusable.
void NetworkAnimator::ResetForTests()
{
    s_AnimationMessage = nullptr;
    s_AnimationParametersMessage = nullptr;
    s_AnimationTriggerMessage = nullptr;
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// Describes the class to the script runtime. The quoted names are the ones scripts and the runtime
// see and can differ from the C++ members, as with param0 and m_Param0.
NUVRO_SCRIPT_CLASS(NetworkAnimator, NetworkBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkAnimator")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    constexpr uint32_t shared = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic;
    // The animator and the selection bits are the only instance fields here without the
    // not-serialized flag; the hashes, the writer, the timer and the display texts are run-time
    // state.
    c.Field("m_Animator", &NetworkAnimator::m_Animator, kept);
    c.Field("m_ParameterSendBits", &NetworkAnimator::m_ParameterSendBits, kept);
    c.Field("m_AnimationHash", &NetworkAnimator::m_AnimationHash, kept | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_TransitionHash", &NetworkAnimator::m_TransitionHash, kept | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_ParameterWriter", &NetworkAnimator::m_ParameterWriter, kept | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_SendTimer", &NetworkAnimator::m_SendTimer, kept | ScriptRuntime::kFieldNotSerialized);
    c.Field("param0", &NetworkAnimator::m_Param0, ScriptRuntime::kFieldNotSerialized);
    c.Field("param1", &NetworkAnimator::m_Param1, ScriptRuntime::kFieldNotSerialized);
    c.Field("param2", &NetworkAnimator::m_Param2, ScriptRuntime::kFieldNotSerialized);
    c.Field("param3", &NetworkAnimator::m_Param3, ScriptRuntime::kFieldNotSerialized);
    c.Field("param4", &NetworkAnimator::m_Param4, ScriptRuntime::kFieldNotSerialized);
    c.Field("param5", &NetworkAnimator::m_Param5, ScriptRuntime::kFieldNotSerialized);
    c.StaticField("s_AnimationMessage", &NetworkAnimator::s_AnimationMessage, shared);
    c.StaticField("s_AnimationParametersMessage", &NetworkAnimator::s_AnimationParametersMessage, shared);
    c.StaticField("s_AnimationTriggerMessage", &NetworkAnimator::s_AnimationTriggerMessage, shared);
    c.Method("FixedUpdate", &NetworkAnimator::FixedUpdate);
    c.Method("get_animator", &NetworkAnimator::animator);
    c.Method("set_animator", &NetworkAnimator::set_animator);
    c.Method("ResetParameterOptions", &NetworkAnimator::ResetParameterOptions);
    c.Method("SetParameterAutoSend", &NetworkAnimator::SetParameterAutoSend);
    c.Method("GetParameterAutoSend", &NetworkAnimator::GetParameterAutoSend);
    // The cast picks the overload that takes a hash, as the bare member name would be ambiguous.
    c.Method("SetTrigger", static_cast<void (NetworkAnimator::*)(int32_t)>(&NetworkAnimator::SetTrigger));
}
