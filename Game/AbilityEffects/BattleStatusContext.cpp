/*
 * Forwards each question to the battle manager when asked and keeps no state, so an answer follows
 * the battle at that moment.
 */
#include "Game/AbilityEffects/BattleStatusContext.h"

#include "Game/Battle/BattleManager.h"

namespace Game::AbilityEffects
{
bool BattleStatusContext::IsPaused() const
{
    return Game::Battle::BattleManager::InstanceIsPaused();
}

bool BattleStatusContext::IsOnline() const
{
    ScriptRuntime::Ref<Game::Battle::BattleSetup> setup = Game::Battle::BattleManager::CurrentSetup();
    // Without a set-up the battle counts as offline.
    return setup != nullptr && setup->m_Mode == kOnlineConnectionMode;
}

ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> BattleStatusContext::CoroutineHost() const
{
    return Game::Battle::BattleManager::Instance();
}

namespace
{
BattleStatusContext s_BattleStatusContext;

struct BattleStatusContextInstaller
{
    BattleStatusContextInstaller() { Game::Abilities::StatusBattleContext::Install(&s_BattleStatusContext); }
};
// Constructed after the context above it, so what it installs already exists.
const BattleStatusContextInstaller s_BattleStatusContextInstaller;
} // namespace
} // namespace Game::AbilityEffects
