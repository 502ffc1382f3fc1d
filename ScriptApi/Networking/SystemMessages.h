#pragma once
// The package's own message bodies. Fields in wire order (encodings of NetworkWriter.h):
//   ObjectIdMessage        netId (packed)
//   OwnerMessage           netId, playerControllerId (sign-extended, packed)
//   ClientAuthorityMessage netId, authority (bool)
//   SpawnObjectMessage     netId, assetId (16 bytes), position, payload (sized), rotation
//   SpawnSceneObjectMessage netId, sceneId (packed), position, payload (sized)
//   SpawnSequenceMessage   state (packed)
//   ScriptChannelListMessage count (uint16), then per script name (string), channel (byte)
//   PeerAuthorityMessage   connectionId (packed), netId, authorityState (bool)
//   ErrorCodeMessage       errorCode (low 16 bits)
//   AddPlayerMessage       playerControllerId (uint16), msgData (sized)
//   RemovePlayerMessage    playerControllerId (uint16)
//   StringMessage          value (string)
//   IntegerMessage         value (packed)
//   LobbyReadyMessage      slotId (byte), readyState (bool)
//   AnimationStateMessage  netId, stateHash (packed), normalizedTime (float), parameters (sized)
//   AnimationParametersMessage netId, parameters (sized)
//   AnimationTriggerMessage netId, hash (packed)
//   ReconnectMessage       oldConnectionId (packed), playerControllerId (zero-extended,
//                          packed), netId, msgData (sized)
//   PeerInfoMessage        connectionId, address, port, isHost, isYou, then the player
//                          count (packed) and per player netId, playerControllerId; a
//                          single 0 without players
//   PeerListMessage        oldServerConnectionId (packed), count (uint16), the peers
// Ready, not-ready and empty messages have no body.

#include <cstdint>

#include "ScriptApi/Networking/NetworkMessageBase.h"

namespace NuvroEngine::Networking
{
class ObjectIdMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    NetworkObjectId netId;
};

class OwnerMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    NetworkObjectId netId;
    int16_t playerControllerId;
};

class ClientAuthorityMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    NetworkObjectId netId;
    bool authority;
};

class SpawnObjectMessage : public NetworkMessageBase
{
public:
    // The rotation is read only when 16 bytes remain in the reader's storage; otherwise
    // it keeps its value.
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    NetworkObjectId netId;
    NetworkAssetId assetId;
    Vector3 position;
    Ref<ByteArray> payload;
    Quaternion rotation;
};

class SpawnSceneObjectMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    NetworkObjectId netId;
    NetworkSceneObjectId sceneId;
    Vector3 position;
    Ref<ByteArray> payload;
};

class SpawnSequenceMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    uint32_t state;
};

class ScriptChannelListMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    // No list is written as an empty one.
    void Serialize(Ref<NetworkWriter> writer) override;

    Ref<NetworkScriptEntries> scripts;
};

class PeerAuthorityMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    int32_t connectionId;
    NetworkObjectId netId;
    bool authorityState;
};

class ErrorCodeMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    int32_t errorCode;
};

class ReadyMessage : public NetworkMessageBase
{
};

class NotReadyMessage : public NetworkMessageBase
{
};

class EmptyMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override { (void)reader; }
    void Serialize(Ref<NetworkWriter> writer) override { (void)writer; }
};

class AddPlayerMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    int16_t playerControllerId;
    int32_t msgSize;
    Ref<ByteArray> msgData;
};

class RemovePlayerMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    int16_t playerControllerId;
};

class StringMessage : public NetworkMessageBase
{
public:
    void ctor(Ref<System::String> text) { value = std::move(text); }
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    Ref<System::String> value;
};

class IntegerMessage : public NetworkMessageBase
{
public:
    void ctor() { value = 0; }
    void ctor(int32_t number) { value = number; }
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    int32_t value;
};

class LobbyReadyMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    uint8_t slotId;
    bool readyState;
};

class AnimationStateMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    NetworkObjectId netId;
    int32_t stateHash;
    float normalizedTime;
    Ref<ByteArray> parameters;
};

class AnimationParametersMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    NetworkObjectId netId;
    Ref<ByteArray> parameters;
};

class AnimationTriggerMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    NetworkObjectId netId;
    int32_t hash;
};

class ReconnectMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;

    int32_t oldConnectionId;
    int16_t playerControllerId;
    NetworkObjectId netId;
    int32_t msgSize;
    Ref<ByteArray> msgData;
};

// One player object of a peer.
struct PeerInfoPlayer
{
    NetworkObjectId netId;
    int16_t playerControllerId;
};
using PeerInfoPlayers = ScriptRuntime::Array<PeerInfoPlayer>;

class PeerInfoMessage : public NetworkMessageBase
{
public:
    // A count of players the bytes left cannot hold is refused before anything is made.
    void Deserialize(Ref<NetworkReader> reader) override;
    void Serialize(Ref<NetworkWriter> writer) override;
    Ref<System::String> ToString() const;

    int32_t connectionId;
    Ref<System::String> address;
    int32_t port;
    bool isHost;
    bool isYou;
    Ref<PeerInfoPlayers> playerIds;
};
using PeerInfoMessages = ScriptRuntime::Array<Ref<PeerInfoMessage>>;

class PeerListMessage : public NetworkMessageBase
{
public:
    void Deserialize(Ref<NetworkReader> reader) override;
    // No list is written as an empty one.
    void Serialize(Ref<NetworkWriter> writer) override;

    int32_t oldServerConnectionId;
    Ref<PeerInfoMessages> peers;
};
} // namespace NuvroEngine::Networking
