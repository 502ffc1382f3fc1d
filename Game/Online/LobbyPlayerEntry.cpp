/*
 * Keeps the process-wide pointer through which the battle lobby is reached, and registers
 * LobbyPlayerEntry with the script runtime. Install writes the pointer and Instance reads it, so a
 * caller has to allow for null until a lobby is installed. The entry's data goes out as fields,
 * its events as add and remove methods, and Traverse reports what the events hold.
 */
#include "Game/Online/LobbyPlayerEntry.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Online
{
namespace
{
BattleLobby* s_BattleLobby = nullptr;
}

BattleLobby* BattleLobby::Instance()
{
    return s_BattleLobby;
}

void BattleLobby::Install(BattleLobby* lobby)
{
    // Replaces the previous pointer without deleting the lobby behind it.
    s_BattleLobby = lobby;
}

// The three events are not among the registered fields; this hands the visitor the references they
// hold.
void LobbyPlayerEntry::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* entry = static_cast<LobbyPlayerEntry*>(object);
    entry->m_Changed.VisitReferences(visitor);
    entry->m_ChangedB.VisitReferences(visitor);
    entry->m_ChangedC.VisitReferences(visitor);
}
} // namespace Game::Online

NUVRO_SCRIPT_CLASS(Game::Online::LobbyPlayerEntry, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "LobbyPlayerEntry")
{
    using Game::Online::LobbyPlayerEntry;
    c.Field("playerCode", &LobbyPlayerEntry::playerCode);
    c.Field("name", &LobbyPlayerEntry::name);
    c.Field("statusIconName", &LobbyPlayerEntry::statusIconName);
    c.Field("score", &LobbyPlayerEntry::score);
    c.Field("secondNumber", &LobbyPlayerEntry::secondNumber);
    c.Field("listed", &LobbyPlayerEntry::listed);
    c.Field("available", &LobbyPlayerEntry::available);
    c.Field("busy", &LobbyPlayerEntry::busy);
    c.Method("add_Changed", &LobbyPlayerEntry::add_Changed);
    c.Method("remove_Changed", &LobbyPlayerEntry::remove_Changed);
    c.Method("add_ChangedB", &LobbyPlayerEntry::add_ChangedB);
    c.Method("remove_ChangedB", &LobbyPlayerEntry::remove_ChangedB);
    c.Method("add_ChangedC", &LobbyPlayerEntry::add_ChangedC);
    c.Method("remove_ChangedC", &LobbyPlayerEntry::remove_ChangedC);
    c.Traverse(&LobbyPlayerEntry::Traverse);
}
