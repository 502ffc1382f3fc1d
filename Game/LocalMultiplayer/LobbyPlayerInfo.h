#pragma once
// A player as every list of the versus lobby shows one, and the record a device broadcasts
// to nearby ones: the player's info and the game's version. The info's data fields are
// what its JSON form holds (in this order); its events never travel.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace Game::Online
{
class MatchSession;
}

namespace Game::LocalMultiplayer
{
// Ordinal equality of two texts; null equals only null.
bool OrdinalEquals(const System::String* left, const System::String* right);

class LobbyPlayerInfo;

// What nearby devices say of their players is a hint from an unchecked sender: a list of
// them is capped, and texts are bounded before they are kept and escaped before a log.
inline constexpr int32_t kMaxNearbyPlayers = 64;
inline constexpr int32_t kMaxHintTextLength = 64;
// False for an info whose id is missing or too long to keep; otherwise cuts its name and
// avatar and clears what a sender cannot say of itself (friend, online, playing).
bool TakeAsHint(LobbyPlayerInfo& info);
// Control characters and backslashes written out, so a sender cannot forge log lines.
ScriptRuntime::Ref<System::String> EscapedForLog(const ScriptRuntime::Ref<System::String>& text);

class LobbyPlayerInfo : public ScriptRuntime::Object
{
public:
    using InfoHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<LobbyPlayerInfo>)>;
    using PlainHandler = ScriptRuntime::Delegate<void()>;

    static constexpr int32_t kDefaultRank = 1;
    static constexpr int32_t kDefaultRating = 2500;

    void ctor();
    // The local player as nearby devices see it: the session's id, display name, portrait
    // as avatar, earned level as rank and rating, every flag false. No session: the defaults.
    static ScriptRuntime::Ref<LobbyPlayerInfo> FromSession(const Online::MatchSession* session);

    // The same object or the same id (ordinal).
    bool Equals(const LobbyPlayerInfo* other) const;

    void add_Updated(const InfoHandler& handler) { Updated.Add(handler); }
    void remove_Updated(const InfoHandler& handler) { Updated.Remove(handler); }
    void add_StatusChanged(const PlainHandler& handler) { StatusChanged.Add(handler); }
    void remove_StatusChanged(const PlainHandler& handler) { StatusChanged.Remove(handler); }
    void add_StatusChangedFor(const InfoHandler& handler) { StatusChangedFor.Add(handler); }
    void remove_StatusChangedFor(const InfoHandler& handler) { StatusChangedFor.Remove(handler); }
    void add_OnlineChanged(const PlainHandler& handler) { OnlineChanged.Add(handler); }
    void remove_OnlineChanged(const PlainHandler& handler) { OnlineChanged.Remove(handler); }
    void add_OnlineChangedFor(const InfoHandler& handler) { OnlineChangedFor.Add(handler); }
    void remove_OnlineChangedFor(const InfoHandler& handler) { OnlineChangedFor.Remove(handler); }

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    ScriptRuntime::Event<ScriptRuntime::Ref<LobbyPlayerInfo>> Updated;
    ScriptRuntime::Event<> StatusChanged;
    ScriptRuntime::Event<ScriptRuntime::Ref<LobbyPlayerInfo>> StatusChangedFor;
    ScriptRuntime::Event<> OnlineChanged;
    ScriptRuntime::Event<ScriptRuntime::Ref<LobbyPlayerInfo>> OnlineChangedFor;

    ScriptRuntime::Ref<System::String> id;
    ScriptRuntime::Ref<System::String> displayName;
    ScriptRuntime::Ref<System::String> avatar;
    int32_t rank;
    int32_t rating;
    bool isFriend;
    bool isOnline;
    bool isPlaying;
};

class LocalBattlePayload : public ScriptRuntime::Object
{
public:
    // The game version the multiplayer client is configured with ("1.0" until set);
    // devices of another version ignore each other's broadcasts.
    static ScriptRuntime::Ref<System::String> ApplicationVersion();
    static void SetApplicationVersion(ScriptRuntime::Ref<System::String> version);

    ScriptRuntime::Ref<LobbyPlayerInfo> info;
    ScriptRuntime::Ref<System::String> version;
};
} // namespace Game::LocalMultiplayer
