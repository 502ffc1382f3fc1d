#pragma once
// A player of the local battle lobby as its player list shows one: the player's code,
// name and status icon, a score and a second number, whether the player is listed,
// available and busy, and three change events (the first passes the entry). The lobby
// owns its entries and raises the events when a player's record changes. BattleLobby is
// the lobby as the cards reach it: whether its player list is busy. The lobby installs
// itself; while none is installed the list is not busy.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Game::Online
{
class LobbyPlayerEntry : public ScriptRuntime::Object
{
public:
    using ChangedHandler = ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<LobbyPlayerEntry>>::Handler;
    using PlainHandler = ScriptRuntime::InterlockedEvent<>::Handler;

    void add_Changed(const ChangedHandler& handler) { m_Changed.Add(handler); }
    void remove_Changed(const ChangedHandler& handler) { m_Changed.Remove(handler); }
    void add_ChangedB(const PlainHandler& handler) { m_ChangedB.Add(handler); }
    void remove_ChangedB(const PlainHandler& handler) { m_ChangedB.Remove(handler); }
    void add_ChangedC(const PlainHandler& handler) { m_ChangedC.Add(handler); }
    void remove_ChangedC(const PlainHandler& handler) { m_ChangedC.Remove(handler); }

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    ScriptRuntime::Ref<System::String> playerCode;
    ScriptRuntime::Ref<System::String> name;
    ScriptRuntime::Ref<System::String> statusIconName;
    int32_t score;
    int32_t secondNumber;
    bool listed;
    bool available;
    bool busy;

protected:
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<LobbyPlayerEntry>> m_Changed;
    ScriptRuntime::InterlockedEvent<> m_ChangedB;
    ScriptRuntime::InterlockedEvent<> m_ChangedC;
};

class BattleLobby
{
public:
    virtual ~BattleLobby() = default;
    virtual bool PlayerListBusy() const = 0;
    // What the matchmaking menu asks of the lobby: the battle against the computer offered
    // in place of the primary action (its action panel slid in), the back button, and the
    // name of a nearby player as the lobby's discovery or the low-energy link knows it
    // (empty: neither does).
    virtual void OfferComputerBattle() {}
    virtual void SetBackButtonShown(bool shown) { (void)shown; }
    virtual std::string NearbyPlayerName(const std::string& playerId) const
    {
        (void)playerId;
        return std::string();
    }

    // The installed lobby, or null.
    static BattleLobby* Instance();
    // Installs the lobby (null removes it); the caller keeps ownership.
    static void Install(BattleLobby* lobby);
};
} // namespace Game::Online
