#pragma once
// The listening side of the versus lobby's local network discovery: every broadcast heard
// carries one player's info and the game's version; the table keeps one entry per player
// id (the first info heard, the time it was last heard) and drops a player that has been
// silent for `timeout` seconds of unscaled time. What arrives is a hint from an unchecked
// sender: the table is capped, and texts are bounded and escaped before they are logged.

#include <cstdint>

#include "Game/LocalMultiplayer/LobbyPlayerInfo.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/Networking/NetworkDiscovery.h"

namespace Game::LocalMultiplayer
{
class LanPlayerEntry : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<LobbyPlayerInfo> info;
    float lastSeen;
};

class LanBattleDiscovery : public NuvroEngine::Networking::NetworkDiscovery
{
public:
    using EntryTable = System::Collections::Generic::Dictionary<ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<LanPlayerEntry>>;
    using PlayerList = System::Collections::Generic::List<ScriptRuntime::Ref<LobbyPlayerInfo>>;
    using PlainHandler = ScriptRuntime::Delegate<void()>;

    static constexpr float kDefaultTimeout = 2.0f;
    // More players than a lobby could show; ids beyond it are not listed until one leaves.
    static constexpr int32_t kMaxPlayers = kMaxNearbyPlayers;
    static constexpr int32_t kMaxTextLength = kMaxHintTextLength;

    void ctor();
    void Awake();
    void Update();
    void OnDisable();

    void OnReceivedBroadcast(ScriptRuntime::Ref<System::String> fromAddress, ScriptRuntime::Ref<System::String> data) override;
    void HandleBroadcast(ScriptRuntime::Ref<System::String> senderAddress, ScriptRuntime::Ref<System::String> text);
    void DropSilentPlayers();
    void ResetPlayers();
    ScriptRuntime::Ref<LobbyPlayerInfo> FindPlayer(ScriptRuntime::Ref<System::String> playerId) const;
    void RaisePlayersChanged();

    // The text up to and including its second closing brace; empty with fewer than two.
    static ScriptRuntime::Ref<System::String> CutPayload(const ScriptRuntime::Ref<System::String>& text);

    const ScriptRuntime::Ref<PlayerList>& get_Players() const { return Players; }
    void add_PlayersChanged(const PlainHandler& handler) { PlayersChanged.Add(handler); }
    void remove_PlayersChanged(const PlainHandler& handler) { PlayersChanged.Remove(handler); }

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    ScriptRuntime::Event<> PlayersChanged;
    float timeout;
    ScriptRuntime::Ref<EntryTable> entries;
    ScriptRuntime::Ref<PlayerList> Players;
};
} // namespace Game::LocalMultiplayer
