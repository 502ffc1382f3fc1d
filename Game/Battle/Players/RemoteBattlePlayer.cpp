/*
 * Turns the messages of a peer into calls on the local roster, markers and battle. Each replay
 * first looks up what the message names in the current state and returns without effect when
 * nothing fits. A charged ability spans two messages, and the link between them is a flag on the
 * action manager, not on the player. The drop starter is one pointer shared by all players, so it
 * has to be installed before a drop arrives.
 */
#include "Game/Battle/Players/RemoteBattlePlayer.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Battle
{
namespace
{
RemoteBattlePlayer::DropStarter s_DropStarter = nullptr;
}

void RemoteBattlePlayer::InstallDropStarter(DropStarter starter)
{
    s_DropStarter = starter;
}

void RemoteBattlePlayer::ctor()
{
    BattlePlayer::ctor();
    m_Seed = -1;
}

void RemoteBattlePlayer::ReplaySwap(int32_t figureId)
{
    NuvroEngine::Debug::Log(System::String::New(std::string(kSwapLogText) + std::to_string(figureId)));
    if (m_Team == nullptr || m_Roster == nullptr)
        return;
    for (const RecordRef& record : *m_Team.Get())
        if (record != nullptr && record->Definition != nullptr && record->Definition->Id == figureId)
        {
            m_Roster->SelectFigure(record, false);
            return;
        }
}

void RemoteBattlePlayer::ReplayAbility(int32_t abilityId, bool charging, float syncValue)
{
    if (m_ActionManager == nullptr || m_ActionManager->m_Markers == nullptr)
        return;
    Marker found;
    // Readiness is part of the match and is checked before the charge is looked at, so the message
    // that completes a charge also needs a ready marker.
    for (const Marker& marker : *m_ActionManager->m_Markers.Get())
        if (marker != nullptr && marker->Definition() != nullptr && marker->IsReady() && marker->Definition()->Id() == abilityId)
        {
            found = marker;
            break;
        }
    if (found == nullptr)
        return;
    if (charging)
    {
        m_ActionManager->MarkRemoteCharging();
    }
    else
    {
        // Stored before the charge check, so that a charged use and an instant one both receive
        // the value.
        if (m_Stats != nullptr)
            m_Stats->SyncValue = syncValue;
        // The charging message has already fallen through to UseMarker, so this one only ends the
        // charge; going on would tap the marker a second time.
        if (m_ActionManager->RemoteCharging())
        {
            m_ActionManager->MarkRemoteChargeDone();
            return;
        }
    }
    UseMarker(found);
}

void RemoteBattlePlayer::ReplayDrop(int32_t dropType, int32_t seed)
{
    ScriptRuntime::Ref<BattleManager> battle = m_BattleManager != nullptr ? m_BattleManager : BattleManager::Instance();
    if (battle == nullptr || !battle->IsInProgress())
        return;
    // The type comes from the peer: one outside the known types would index past the
    // drops' tables.
    if (dropType < kFirstDropType || dropType > kLastDropType)
    {
        NuvroEngine::Debug::LogWarning(System::String::New(std::string(kRefusedDropText) + std::to_string(dropType)));
        return;
    }
    const ScriptRuntime::Ref<BattleFigure>& figure = battle->SecondFigure();
    std::string name = kDropObjectPrefix;
    // Any missing link leaves the bare prefix as the name, and the drop is still made.
    if (figure != nullptr && figure->Stats() != nullptr && figure->Stats()->Definition != nullptr && figure->Stats()->Definition->Name != nullptr)
        name += figure->Stats()->Definition->Name->ToUtf8();
    ScriptRuntime::Ref<NuvroEngine::GameObject> drop = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    if (s_DropStarter != nullptr)
        s_DropStarter(*drop.Get(), dropType, figure, seed);
    NuvroEngine::Debug::Log(System::String::New(std::string(kDropLogText) + std::to_string(dropType)));
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::RemoteBattlePlayer, Game::Battle::BattlePlayer, "Game.Battle.dll", "Game.Battle", "RemoteBattlePlayer")
{
    using Game::Battle::RemoteBattlePlayer;
    c.Field("seed", &RemoteBattlePlayer::m_Seed);
    c.Method("ctor", &RemoteBattlePlayer::ctor);
    c.Method("Update", &RemoteBattlePlayer::Update).Virtual();
    c.Method("Decide", &RemoteBattlePlayer::Decide).Virtual();
    c.Method("get_Seed", &RemoteBattlePlayer::Seed);
    c.Method("set_Seed", &RemoteBattlePlayer::set_Seed);
    c.Method("get_SharedSeed", &RemoteBattlePlayer::SharedSeed).Virtual();
    c.Method("ReplaySwap", &RemoteBattlePlayer::ReplaySwap);
    c.Method("ReplayAbility", &RemoteBattlePlayer::ReplayAbility);
    c.Method("ReplayDrop", &RemoteBattlePlayer::ReplayDrop);
}
