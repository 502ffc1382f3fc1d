/*
 * Keeps a list of nearby players from the broadcasts they send. A received text is cut to its
 * payload, parsed and filtered; a new sender is added, a known one only has its time renewed, and
 * each Update drops those that have been silent too long. The table keyed by id and the Players
 * list hold the same players and must change together. Awake has to run before the first broadcast
 * is handled, because it creates Players.
 */
#include "Game/LocalMultiplayer/LanBattleDiscovery.h"

#include <string>

#include "Game/Online/OnlineSession.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/JSONSerializeModule/JsonUtility.h"

namespace Game::LocalMultiplayer
{
using ScriptRuntime::Ref;

namespace
{
// {0} is the sender's address and {1} the cut text, not the whole broadcast.
constexpr char kUnreadableBroadcast[] = "Unreadable nearby broadcast from {0}: {1}";

Ref<System::String> LocalPlayerId()
{
    // Null when no match session is current.
    const Online::MatchSession* session = Online::MatchSession::Current();
    return session != nullptr ? session->OwnId : nullptr;
}
} // namespace

void LanBattleDiscovery::ctor()
{
    timeout = kDefaultTimeout;
    entries = ScriptRuntime::New<EntryTable>();
    NetworkDiscovery::ctor();
}

void LanBattleDiscovery::Awake()
{
    // Made here and not in the constructor, which is why ResetPlayers and FindPlayer test for null
    // while the entry table is used without a test.
    Players = ScriptRuntime::New<PlayerList>();
}

void LanBattleDiscovery::Update()
{
    NetworkDiscovery::Update();
    DropSilentPlayers();
}

void LanBattleDiscovery::OnDisable()
{
    ResetPlayers();
}

void LanBattleDiscovery::OnReceivedBroadcast(Ref<System::String> fromAddress, Ref<System::String> data)
{
    HandleBroadcast(std::move(fromAddress), std::move(data));
}

// Keeps everything up to and including the second closing brace, which ends a payload holding one
// nested object; whatever follows is dropped. From {"a":{"b":1}}xx the braces at 11 and 12 are
// found and the first 13 characters are kept. A null text or one with fewer than two closing
// braces gives an empty string.
Ref<System::String> LanBattleDiscovery::CutPayload(const Ref<System::String>& text)
{
    if (text.Get() == nullptr)
        return System::String::New("");
    const std::u16string_view view = text->View();
    const size_t first = view.find(u'}');
    const size_t second = first == std::u16string_view::npos ? first : view.find(u'}', first + 1);
    if (second == std::u16string_view::npos)
        return System::String::New("");
    return System::String::NewUtf16(view.substr(0, second + 1));
}

void LanBattleDiscovery::HandleBroadcast(Ref<System::String> senderAddress, Ref<System::String> text)
{
    Ref<System::String> kept = CutPayload(text);
    Ref<LocalBattlePayload> payload;
    try
    {
        payload = NuvroEngine::JsonUtility::FromJson<LocalBattlePayload>(kept);
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        // Address and text both come from another device, so they are escaped before they reach
        // the log.
        auto arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(2);
        (*arguments)[0] = Ref<ScriptRuntime::Object>(EscapedForLog(senderAddress).Get());
        (*arguments)[1] = Ref<ScriptRuntime::Object>(EscapedForLog(kept).Get());
        NuvroEngine::Debug::LogErrorFormat(System::String::New(kUnreadableBroadcast), arguments);
        return;
    }
    // An empty text, or a payload without an info or an id, carries no player.
    if (payload.Get() == nullptr || payload->info.Get() == nullptr || payload->info->id.Get() == nullptr)
        return;
    Ref<LobbyPlayerInfo> info = payload->info;
    // Skips the broadcast of this very player.
    if (OrdinalEquals(info->id.Get(), LocalPlayerId().Get()))
        return;
    // Players on a different application version are left out of the list without a message.
    if (!OrdinalEquals(payload->version.Get(), LocalBattlePayload::ApplicationVersion().Get()))
        return;

    Ref<LanPlayerEntry> entry;
    if (!entries->TryGetValue(info->id, &entry))
    {
        // The limit applies only to unknown ids, so with a full table the players already listed
        // are still renewed. The limit is tested first, and a full table never gets as far as
        // TakeAsHint.
        if (entries->Count() >= kMaxPlayers || !TakeAsHint(*info))
            return;
        entry = ScriptRuntime::New<LanPlayerEntry>();
        entry->info = info;
        entries->Add(info->id, entry);
        // Table and list are both updated before the event, so a handler already finds the new
        // player.
        Players->Add(info);
        RaisePlayersChanged();
    }
    // Unscaled time keeps running when the game's time scale is changed or set to zero, so a pause
    // does not stretch the timeout.
    entry->lastSeen = NuvroEngine::Time::unscaledTime();
}

void LanBattleDiscovery::DropSilentPlayers()
{
    // Walked by index from the last entry to the first: a removal shifts only entries
    // already walked, so the sweep needs no copy of the keys.
    bool removed = false;
    for (int32_t i = entries->Count(); i-- > 0;)
    {
        const float now = NuvroEngine::Time::unscaledTime();
        const EntryTable::Entry& each = entries->Entries()[static_cast<size_t>(i)];
        // An entry goes as soon as its silence reaches the timeout. With a timeout of 5 and a last
        // broadcast at 10, it is kept at 14.9 and dropped at 15.
        if (now - each.value->lastSeen < timeout)
            continue;
        // Own references to key and entry are taken because each points into the table and must
        // not be used once Remove has changed it.
        const Ref<System::String> key = each.key;
        const Ref<LanPlayerEntry> entry = each.value;
        for (int32_t index = 0; index < Players->Count(); ++index)
        {
            if ((*Players)[index]->Equals(entry->info.Get()))
            {
                Players->RemoveAt(index);
                break;
            }
        }
        entries->Remove(key);
        removed = true;
    }
    // One event for the whole sweep, however many players it dropped.
    if (removed)
        RaisePlayersChanged();
}

// Empties both collections without raising PlayersChanged, unlike the sweep. It also works before
// Awake, when there is no list yet.
void LanBattleDiscovery::ResetPlayers()
{
    entries->Clear();
    if (Players.Get() != nullptr)
        Players->Clear();
}

// Searches the list by id and returns the listed object itself, not a copy. The result is null
// when nobody matches or when Awake has not run.
Ref<LobbyPlayerInfo> LanBattleDiscovery::FindPlayer(Ref<System::String> playerId) const
{
    if (Players.Get() == nullptr)
        return nullptr;
    for (int32_t index = 0; index < Players->Count(); ++index)
    {
        const Ref<LobbyPlayerInfo>& info = (*Players)[index];
        if (OrdinalEquals(info->id.Get(), playerId.Get()))
            return info;
    }
    return nullptr;
}

void LanBattleDiscovery::RaisePlayersChanged()
{
    if (!PlayersChanged.IsEmpty())
        PlayersChanged.Invoke();
}

void LanBattleDiscovery::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The event is not registered as a field, so the references its handlers hold are reported to
    // the visitor here.
    static_cast<LanBattleDiscovery*>(object)->PlayersChanged.VisitReferences(visitor);
}
} // namespace Game::LocalMultiplayer

NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::LanPlayerEntry, ScriptRuntime::Object, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer", "LanPlayerEntry")
{
    using Game::LocalMultiplayer::LanPlayerEntry;
    c.Field("info", &LanPlayerEntry::info);
    c.Field("lastSeen", &LanPlayerEntry::lastSeen);
}

NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::LanBattleDiscovery, NuvroEngine::Networking::NetworkDiscovery, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer",
                   "LanBattleDiscovery")
{
    using Game::LocalMultiplayer::LanBattleDiscovery;
    // The table and the list are live state, private and not serialized; timeout is registered
    // without these flags.
    constexpr uint32_t runtimeOnly = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("timeout", &LanBattleDiscovery::timeout);
    c.Field("entries", &LanBattleDiscovery::entries, runtimeOnly);
    c.Field("Players", &LanBattleDiscovery::Players, runtimeOnly);
    c.Method(".ctor", &LanBattleDiscovery::ctor);
    c.Method("Awake", &LanBattleDiscovery::Awake);
    c.Method("Update", &LanBattleDiscovery::Update);
    c.Method("OnDisable", &LanBattleDiscovery::OnDisable);
    // The only method here registered as virtual: it is the entry point for received broadcasts
    // and passes them on to HandleBroadcast.
    c.Method("OnReceivedBroadcast", &LanBattleDiscovery::OnReceivedBroadcast).Virtual();
    c.Method("HandleBroadcast", &LanBattleDiscovery::HandleBroadcast);
    c.Method("DropSilentPlayers", &LanBattleDiscovery::DropSilentPlayers);
    c.Method("ResetPlayers", &LanBattleDiscovery::ResetPlayers);
    c.Method("FindPlayer", &LanBattleDiscovery::FindPlayer);
    c.Method("get_Players", &LanBattleDiscovery::get_Players);
    c.Method("add_PlayersChanged", &LanBattleDiscovery::add_PlayersChanged);
    c.Method("remove_PlayersChanged", &LanBattleDiscovery::remove_PlayersChanged);
    c.Traverse(&LanBattleDiscovery::Traverse);
}
