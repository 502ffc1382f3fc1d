#pragma once
// Test support: a lobby player entry whose change events a test raises, with a count of
// the handlers each holds; and a battle lobby whose player list is busy when the test
// says so, installed while it lives.

#include <cstddef>

#include "Game/Online/LobbyPlayerEntry.h"

namespace Game::Online
{
class TestLobbyPlayerEntry : public LobbyPlayerEntry
{
public:
    void RaiseChanged() { m_Changed.Invoke(ScriptRuntime::Ref<LobbyPlayerEntry>(this)); }
    void RaiseChangedB() { m_ChangedB.Invoke(); }
    void RaiseChangedC() { m_ChangedC.Invoke(); }
    size_t HandlerCount() const { return m_Changed.Count() + m_ChangedB.Count() + m_ChangedC.Count(); }
};

class TestBattleLobby : public BattleLobby
{
public:
    TestBattleLobby() { BattleLobby::Install(this); }
    ~TestBattleLobby() override { BattleLobby::Install(nullptr); }
    bool PlayerListBusy() const override { return busy; }
    void OfferComputerBattle() override { ++computerOffers; }
    void SetBackButtonShown(bool shown) override { backButtonShown = shown; }

    bool busy = false;
    int computerOffers = 0;
    bool backButtonShown = false;
};
} // namespace Game::Online
