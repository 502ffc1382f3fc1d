/*
 * Turns the package's built-in messages into bytes and back, and registers them with the script
 * runtime. The wire form has no field names or tags, so a Deserialize must read in exactly the
 * order and widths its Serialize writes, and the two have to change together. Received lists are
 * checked against the bytes left before an array is made, and stored in the message once they are
 * filled. The registrations at the end bind the fields and the two methods to their script names.
 */
#include "ScriptApi/Networking/SystemMessages.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::Networking
{
namespace
{
// A received count of entries that the bytes left cannot hold, at the smallest size of
// one entry, is refused before an array is made for it.
void CheckCount(const NetworkReader& reader, uint32_t count, uint32_t smallestEntry, const char* what)
{
    // The product is taken in 64 bits because it could wrap in 32: 2147483648 entries of 2 bytes
    // would come to 0 and pass. Twelve bytes left admit four entries of 3 bytes, and eleven raise
    // the exception. This is a lower bound, so longer entries can still run out of data while
    // being read.
    if (uint64_t(count) * smallestEntry > reader.Remaining())
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException",
                                            std::string(what) + " count " + std::to_string(count) + " exceeds the " + std::to_string(reader.Remaining()) +
                                                " bytes left");
}
} // namespace

void ObjectIdMessage::Deserialize(Ref<NetworkReader> reader)
{
    netId = reader->ReadObjectId();
}
void ObjectIdMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WriteObjectId(netId);
}

void OwnerMessage::Deserialize(Ref<NetworkReader> reader)
{
    netId = reader->ReadObjectId();
    // The cast keeps the low 16 bits, which restores a negative id from its 32-bit form.
    playerControllerId = static_cast<int16_t>(reader->ReadPackedUInt32());
}
void OwnerMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WriteObjectId(netId);
    // The id is widened with its sign before it becomes unsigned, so -1 travels as 4294967295 and
    // not as 65535.
    writer->WritePackedUInt32(static_cast<uint32_t>(static_cast<int32_t>(playerControllerId)));
}

void ClientAuthorityMessage::Deserialize(Ref<NetworkReader> reader)
{
    netId = reader->ReadObjectId();
    authority = reader->ReadBool();
}
void ClientAuthorityMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WriteObjectId(netId);
    writer->WriteBool(authority);
}

void SpawnObjectMessage::Deserialize(Ref<NetworkReader> reader)
{
    netId = reader->ReadObjectId();
    assetId = reader->ReadAssetId();
    position = reader->ReadVector3();
    payload = reader->ReadSizedBytes();
    // The rotation is optional on reading: it is taken when the 16 bytes of its four floats are
    // left, and otherwise keeps its earlier value. Since the bytes left decide this, rotation must
    // stay the last field, and nothing else may follow this message in the same reader.
    if (reader->Remaining() >= 16)
        rotation = reader->ReadQuaternion();
}
void SpawnObjectMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WriteObjectId(netId);
    writer->WriteAssetId(assetId);
    writer->WriteVector3(position);
    writer->WriteSizedBytes(payload);
    // The rotation is written in every case, although the reader accepts a message without it.
    writer->WriteQuaternion(rotation);
}

void SpawnSceneObjectMessage::Deserialize(Ref<NetworkReader> reader)
{
    netId = reader->ReadObjectId();
    sceneId = reader->ReadSceneObjectId();
    position = reader->ReadVector3();
    // Unlike SpawnObjectMessage, a scene object's message ends with its payload and carries no
    // rotation.
    payload = reader->ReadSizedBytes();
}
void SpawnSceneObjectMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WriteObjectId(netId);
    writer->WriteSceneObjectId(sceneId);
    writer->WriteVector3(position);
    writer->WriteSizedBytes(payload);
}

void SpawnSequenceMessage::Deserialize(Ref<NetworkReader> reader)
{
    state = reader->ReadPackedUInt32();
}
void SpawnSequenceMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WritePackedUInt32(state);
}

void ScriptChannelListMessage::Deserialize(Ref<NetworkReader> reader)
{
    const uint16_t count = reader->ReadUInt16();
    // A name takes at least its two count bytes, a channel one.
    CheckCount(*reader.Get(), count, 3, "script");
    // Entries go into a local array, so if a read raises partway, scripts still holds its earlier
    // value.
    Ref<NetworkScriptEntries> entries = ScriptRuntime::NewArray<NetworkScriptEntry>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        (*entries.Get())[i].m_Name = reader->ReadString();
        (*entries.Get())[i].m_Channel = reader->ReadByte();
    }
    scripts = std::move(entries);
}
void ScriptChannelListMessage::Serialize(Ref<NetworkWriter> writer)
{
    // A null list is written as a count of zero, so it comes back as an empty array and not as
    // null.
    const int32_t count = scripts.Get() != nullptr ? scripts->Length() : 0;
    // The count has 16 bits on the wire, so the list must not exceed 65535 entries.
    writer->WriteUInt16(static_cast<uint16_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        writer->WriteString((*scripts.Get())[i].m_Name);
        writer->WriteByte((*scripts.Get())[i].m_Channel);
    }
}

void PeerAuthorityMessage::Deserialize(Ref<NetworkReader> reader)
{
    // Connection ids cross as unsigned values and are cast back, so -1 travels as 4294967295 and
    // returns as -1.
    connectionId = static_cast<int32_t>(reader->ReadPackedUInt32());
    netId = reader->ReadObjectId();
    authorityState = reader->ReadBool();
}
void PeerAuthorityMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WritePackedUInt32(static_cast<uint32_t>(connectionId));
    writer->WriteObjectId(netId);
    writer->WriteBool(authorityState);
}

void ErrorCodeMessage::Deserialize(Ref<NetworkReader> reader)
{
    errorCode = reader->ReadUInt16();
}
void ErrorCodeMessage::Serialize(Ref<NetworkWriter> writer)
{
    // Sixteen bits are sent, so the code has to fit in them to arrive unchanged.
    writer->WriteUInt16(static_cast<uint16_t>(errorCode));
}

void AddPlayerMessage::Deserialize(Ref<NetworkReader> reader)
{
    // The id has a fixed width of two bytes here, while OwnerMessage packs it. An id of -1 travels
    // as 65535, and the cast makes it negative again.
    playerControllerId = static_cast<int16_t>(reader->ReadUInt16());
    msgData = reader->ReadSizedBytes();
    // msgSize is not a field of its own on the wire; it is taken from the array received.
    msgSize = msgData->Length();
}
void AddPlayerMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WriteUInt16(static_cast<uint16_t>(playerControllerId));
    // The sender's msgSize is passed along with the array, so it must be set together with
    // msgData. Filling msgData alone does not update it.
    writer->WriteSizedBytes(msgData, msgSize);
}

void RemovePlayerMessage::Deserialize(Ref<NetworkReader> reader)
{
    playerControllerId = static_cast<int16_t>(reader->ReadUInt16());
}
void RemovePlayerMessage::Serialize(Ref<NetworkWriter> writer)
{
    // Uses the same fixed two bytes as AddPlayerMessage, so both messages carry the id alike.
    writer->WriteUInt16(static_cast<uint16_t>(playerControllerId));
}

void StringMessage::Deserialize(Ref<NetworkReader> reader)
{
    value = reader->ReadString();
}
void StringMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WriteString(value);
}

void IntegerMessage::Deserialize(Ref<NetworkReader> reader)
{
    value = static_cast<int32_t>(reader->ReadPackedUInt32());
}
void IntegerMessage::Serialize(Ref<NetworkWriter> writer)
{
    // The cast keeps the bit pattern, so negative values survive the trip: -2 goes out as
    // 4294967294 and reads back as -2.
    writer->WritePackedUInt32(static_cast<uint32_t>(value));
}

void LobbyReadyMessage::Deserialize(Ref<NetworkReader> reader)
{
    // The slot takes one byte, which limits it to 0 to 255.
    slotId = reader->ReadByte();
    readyState = reader->ReadBool();
}
void LobbyReadyMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WriteByte(slotId);
    writer->WriteBool(readyState);
}

void AnimationStateMessage::Deserialize(Ref<NetworkReader> reader)
{
    netId = reader->ReadObjectId();
    // The hash may be negative; it is carried as the unsigned value with the same bits and cast
    // back here.
    stateHash = static_cast<int32_t>(reader->ReadPackedUInt32());
    normalizedTime = reader->ReadSingle();
    parameters = reader->ReadSizedBytes();
}
void AnimationStateMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WriteObjectId(netId);
    writer->WritePackedUInt32(static_cast<uint32_t>(stateHash));
    writer->WriteSingle(normalizedTime);
    writer->WriteSizedBytes(parameters);
}

void AnimationParametersMessage::Deserialize(Ref<NetworkReader> reader)
{
    netId = reader->ReadObjectId();
    // These parameters use the same sized form as in AnimationStateMessage, but come without a
    // state or a time.
    parameters = reader->ReadSizedBytes();
}
void AnimationParametersMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WriteObjectId(netId);
    writer->WriteSizedBytes(parameters);
}

void AnimationTriggerMessage::Deserialize(Ref<NetworkReader> reader)
{
    netId = reader->ReadObjectId();
    hash = static_cast<int32_t>(reader->ReadPackedUInt32());
}
void AnimationTriggerMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WriteObjectId(netId);
    // The cast mirrors the one in Deserialize, so a trigger hash with its top bit set arrives as
    // the same negative number.
    writer->WritePackedUInt32(static_cast<uint32_t>(hash));
}

void ReconnectMessage::Deserialize(Ref<NetworkReader> reader)
{
    oldConnectionId = static_cast<int32_t>(reader->ReadPackedUInt32());
    // Narrowing to 16 bits gives -1 both for 65535, which this class writes, and for the
    // sign-extended form that OwnerMessage writes.
    playerControllerId = static_cast<int16_t>(reader->ReadPackedUInt32());
    netId = reader->ReadObjectId();
    msgData = reader->ReadSizedBytes();
    // As in AddPlayerMessage, the size comes from the received array and is not read separately.
    msgSize = msgData->Length();
}
void ReconnectMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WritePackedUInt32(static_cast<uint32_t>(oldConnectionId));
    // Here the id passes through 16 unsigned bits without sign extension, so -1 is packed as
    // 65535. That differs on the wire from OwnerMessage, although both read back as -1.
    writer->WritePackedUInt32(static_cast<uint16_t>(playerControllerId));
    writer->WriteObjectId(netId);
    writer->WriteSizedBytes(msgData, msgSize);
}

void PeerInfoMessage::Deserialize(Ref<NetworkReader> reader)
{
    connectionId = static_cast<int32_t>(reader->ReadPackedUInt32());
    address = reader->ReadString();
    port = static_cast<int32_t>(reader->ReadPackedUInt32());
    isHost = reader->ReadBool();
    isYou = reader->ReadBool();
    const uint32_t count = reader->ReadPackedUInt32();
    // With no players the method returns before touching playerIds, so a reused message keeps its
    // old list.
    if (count == 0)
        return;
    // An id and a controller take at least one byte each.
    CheckCount(*reader.Get(), count, 2, "player");
    // After the check, count is at most half the bytes left, so a forged huge count does not get
    // as far as this allocation.
    Ref<PeerInfoPlayers> players = ScriptRuntime::NewArray<PeerInfoPlayer>(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        // The reference fills the entry inside the array; a copy of the struct would lose the
        // values.
        PeerInfoPlayer& player = (*players.Get())[static_cast<int32_t>(i)];
        player.netId = reader->ReadObjectId();
        player.playerControllerId = static_cast<int16_t>(reader->ReadPackedUInt32());
    }
    // Assigned last, so playerIds does not change if an entry fails to read.
    playerIds = std::move(players);
}
void PeerInfoMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WritePackedUInt32(static_cast<uint32_t>(connectionId));
    writer->WriteString(address);
    writer->WritePackedUInt32(static_cast<uint32_t>(port));
    writer->WriteBool(isHost);
    writer->WriteBool(isYou);
    if (playerIds.Get() == nullptr)
    {
        // Deserialize reads this byte as a packed count, so it relies on a packed zero being a
        // single zero byte. A null list and an empty one therefore look the same to the receiver.
        writer->WriteByte(0);
        return;
    }
    writer->WritePackedUInt32(static_cast<uint32_t>(playerIds->Length()));
    for (const PeerInfoPlayer& player : *playerIds.Get())
    {
        writer->WriteObjectId(player.netId);
        // Sign-extended as in OwnerMessage, to match the narrowing cast on the reading side.
        writer->WritePackedUInt32(static_cast<uint32_t>(static_cast<int32_t>(player.playerControllerId)));
    }
}
Ref<System::String> PeerInfoMessage::ToString() const
{
    // The text leaves out the player list. Connection 3 on port 7000 with isHost false and isYou
    // true ends in "port 7000 host no you yes".
    return System::String::New("peer connection " + std::to_string(connectionId) + " address " + System::String::Utf8Of(address) + " port " +
                               std::to_string(port) + " host " + (isHost ? "yes" : "no") + " you " + (isYou ? "yes" : "no"));
}

void PeerListMessage::Deserialize(Ref<NetworkReader> reader)
{
    oldServerConnectionId = static_cast<int32_t>(reader->ReadPackedUInt32());
    const uint16_t count = reader->ReadUInt16();
    // A peer takes at least six bytes.
    CheckCount(*reader.Get(), count, 6, "peer");
    // The array holds references, so the loop creates a message for each slot before reading into
    // it.
    Ref<PeerInfoMessages> list = ScriptRuntime::NewArray<Ref<PeerInfoMessage>>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<PeerInfoMessage> peer = ScriptRuntime::New<PeerInfoMessage>();
        // The peer reads from the same reader, which leaves the position at the start of the next
        // one.
        peer->Deserialize(reader);
        (*list.Get())[i] = std::move(peer);
    }
    peers = std::move(list);
}
void PeerListMessage::Serialize(Ref<NetworkWriter> writer)
{
    writer->WritePackedUInt32(static_cast<uint32_t>(oldServerConnectionId));
    // As with the script list, null is sent as zero and arrives as an empty array.
    const int32_t count = peers.Get() != nullptr ? peers->Length() : 0;
    writer->WriteUInt16(static_cast<uint16_t>(count));
    // Peers follow one another with no length between them; each ends where its own player count
    // says. An entry must not be null, because its Serialize is called directly.
    for (int32_t i = 0; i < count; ++i)
        (*peers.Get())[i]->Serialize(writer);
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// #Type turns the C++ class name into the script name, so renaming a class also changes the name
// that scripts see.
#define NETWORK_MESSAGE_CLASS(Type) NUVRO_SCRIPT_CLASS(Type, NetworkMessageBase, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", #Type)
// Relies on the name c that the registration body provides. The last line has no semicolon because
// the place of use supplies it.
#define NETWORK_MESSAGE_SLOTS(Type)                                \
    c.Method("Deserialize", &Type::Deserialize).Virtual();         \
    c.Method("Serialize", &Type::Serialize).Virtual()

NETWORK_MESSAGE_CLASS(ObjectIdMessage)
{
    c.Field("netId", &ObjectIdMessage::netId);
    NETWORK_MESSAGE_SLOTS(ObjectIdMessage);
}

NETWORK_MESSAGE_CLASS(OwnerMessage)
{
    // The string is the name scripts use and the member pointer is the C++ storage, so renaming
    // one does not rename the other.
    c.Field("netId", &OwnerMessage::netId);
    c.Field("playerControllerId", &OwnerMessage::playerControllerId);
    NETWORK_MESSAGE_SLOTS(OwnerMessage);
}

NETWORK_MESSAGE_CLASS(ClientAuthorityMessage)
{
    c.Field("netId", &ClientAuthorityMessage::netId);
    c.Field("authority", &ClientAuthorityMessage::authority);
    NETWORK_MESSAGE_SLOTS(ClientAuthorityMessage);
}

NETWORK_MESSAGE_CLASS(SpawnObjectMessage)
{
    c.Field("netId", &SpawnObjectMessage::netId);
    c.Field("assetId", &SpawnObjectMessage::assetId);
    c.Field("position", &SpawnObjectMessage::position);
    c.Field("payload", &SpawnObjectMessage::payload);
    c.Field("rotation", &SpawnObjectMessage::rotation);
    NETWORK_MESSAGE_SLOTS(SpawnObjectMessage);
}

NETWORK_MESSAGE_CLASS(SpawnSceneObjectMessage)
{
    c.Field("netId", &SpawnSceneObjectMessage::netId);
    c.Field("sceneId", &SpawnSceneObjectMessage::sceneId);
    c.Field("position", &SpawnSceneObjectMessage::position);
    c.Field("payload", &SpawnSceneObjectMessage::payload);
    NETWORK_MESSAGE_SLOTS(SpawnSceneObjectMessage);
}

NETWORK_MESSAGE_CLASS(SpawnSequenceMessage)
{
    c.Field("state", &SpawnSequenceMessage::state);
    NETWORK_MESSAGE_SLOTS(SpawnSequenceMessage);
}

NETWORK_MESSAGE_CLASS(ScriptChannelListMessage)
{
    c.Field("scripts", &ScriptChannelListMessage::scripts);
    NETWORK_MESSAGE_SLOTS(ScriptChannelListMessage);
}

NETWORK_MESSAGE_CLASS(PeerAuthorityMessage)
{
    c.Field("connectionId", &PeerAuthorityMessage::connectionId);
    c.Field("netId", &PeerAuthorityMessage::netId);
    c.Field("authorityState", &PeerAuthorityMessage::authorityState);
    NETWORK_MESSAGE_SLOTS(PeerAuthorityMessage);
}

NETWORK_MESSAGE_CLASS(ErrorCodeMessage)
{
    c.Field("errorCode", &ErrorCodeMessage::errorCode);
    NETWORK_MESSAGE_SLOTS(ErrorCodeMessage);
}

// This message and NotReadyMessage register neither fields nor the two methods, whereas
// EmptyMessage below lists both methods itself.
NETWORK_MESSAGE_CLASS(ReadyMessage) {}

NETWORK_MESSAGE_CLASS(NotReadyMessage) {}

NETWORK_MESSAGE_CLASS(EmptyMessage)
{
    NETWORK_MESSAGE_SLOTS(EmptyMessage);
}

NETWORK_MESSAGE_CLASS(AddPlayerMessage)
{
    c.Field("playerControllerId", &AddPlayerMessage::playerControllerId);
    // Size and data are exposed separately, so a script that fills msgData also has to set msgSize
    // before sending.
    c.Field("msgSize", &AddPlayerMessage::msgSize);
    c.Field("msgData", &AddPlayerMessage::msgData);
    NETWORK_MESSAGE_SLOTS(AddPlayerMessage);
}

NETWORK_MESSAGE_CLASS(RemovePlayerMessage)
{
    c.Field("playerControllerId", &RemovePlayerMessage::playerControllerId);
    NETWORK_MESSAGE_SLOTS(RemovePlayerMessage);
}

NETWORK_MESSAGE_CLASS(StringMessage)
{
    c.Field("value", &StringMessage::value);
    // ctor is named without a cast here, unlike in IntegerMessage, where two overloads share the
    // name.
    c.Method(".ctor", &StringMessage::ctor);
    NETWORK_MESSAGE_SLOTS(StringMessage);
}

NETWORK_MESSAGE_CLASS(IntegerMessage)
{
    c.Field("value", &IntegerMessage::value);
    // The casts choose between the overloads of ctor, since the bare address would be ambiguous.
    // Scripts can then construct the message empty or with a value.
    c.Method(".ctor", static_cast<void (IntegerMessage::*)()>(&IntegerMessage::ctor));
    c.Method(".ctor", static_cast<void (IntegerMessage::*)(int32_t)>(&IntegerMessage::ctor));
    NETWORK_MESSAGE_SLOTS(IntegerMessage);
}

NETWORK_MESSAGE_CLASS(LobbyReadyMessage)
{
    c.Field("slotId", &LobbyReadyMessage::slotId);
    c.Field("readyState", &LobbyReadyMessage::readyState);
    NETWORK_MESSAGE_SLOTS(LobbyReadyMessage);
}

NETWORK_MESSAGE_CLASS(AnimationStateMessage)
{
    c.Field("netId", &AnimationStateMessage::netId);
    c.Field("stateHash", &AnimationStateMessage::stateHash);
    c.Field("normalizedTime", &AnimationStateMessage::normalizedTime);
    c.Field("parameters", &AnimationStateMessage::parameters);
    NETWORK_MESSAGE_SLOTS(AnimationStateMessage);
}

NETWORK_MESSAGE_CLASS(AnimationParametersMessage)
{
    c.Field("netId", &AnimationParametersMessage::netId);
    c.Field("parameters", &AnimationParametersMessage::parameters);
    NETWORK_MESSAGE_SLOTS(AnimationParametersMessage);
}

NETWORK_MESSAGE_CLASS(AnimationTriggerMessage)
{
    c.Field("netId", &AnimationTriggerMessage::netId);
    c.Field("hash", &AnimationTriggerMessage::hash);
    NETWORK_MESSAGE_SLOTS(AnimationTriggerMessage);
}

NETWORK_MESSAGE_CLASS(ReconnectMessage)
{
    c.Field("oldConnectionId", &ReconnectMessage::oldConnectionId);
    c.Field("playerControllerId", &ReconnectMessage::playerControllerId);
    c.Field("netId", &ReconnectMessage::netId);
    // Follows the same rule as in AddPlayerMessage: the sender sets the size along with the data.
    c.Field("msgSize", &ReconnectMessage::msgSize);
    c.Field("msgData", &ReconnectMessage::msgData);
    NETWORK_MESSAGE_SLOTS(ReconnectMessage);
}

// Registered as a struct, so an array holds the entries themselves and not references. It has no
// read or write methods because PeerInfoMessage handles its two fields.
NUVRO_SCRIPT_STRUCT(PeerInfoPlayer, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "PeerInfoPlayer")
{
    c.Field("netId", &PeerInfoPlayer::netId);
    c.Field("playerControllerId", &PeerInfoPlayer::playerControllerId);
}

NETWORK_MESSAGE_CLASS(PeerInfoMessage)
{
    c.Field("connectionId", &PeerInfoMessage::connectionId);
    c.Field("address", &PeerInfoMessage::address);
    c.Field("port", &PeerInfoMessage::port);
    c.Field("isHost", &PeerInfoMessage::isHost);
    c.Field("isYou", &PeerInfoMessage::isYou);
    c.Field("playerIds", &PeerInfoMessage::playerIds);
    NETWORK_MESSAGE_SLOTS(PeerInfoMessage);
    // Registered without the Virtual mark that the two message methods carry.
    c.Method("ToString", &PeerInfoMessage::ToString);
}

NETWORK_MESSAGE_CLASS(PeerListMessage)
{
    c.Field("oldServerConnectionId", &PeerListMessage::oldServerConnectionId);
    // The elements are PeerInfoMessage objects, whose own registration stands above.
    c.Field("peers", &PeerListMessage::peers);
    NETWORK_MESSAGE_SLOTS(PeerListMessage);
}
