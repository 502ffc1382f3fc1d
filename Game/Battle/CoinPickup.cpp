/*
 * Aims a coin and pays it out through the battle's coin counter. Both steps look the counter up
 * anew, so one that disappears between them only changes the path taken. Without a live counter,
 * the coin uses the base pickup's target and its worth goes straight into the player data.
 */
#include "Game/Battle/CoinPickup.h"

#include "Game/Battle/BattleManager.h"
#include "Game/Figures/CurrencyDisplay.h"
#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Null without a battle; both callers test the result with op_Implicit before they use it.
Ref<Game::Figures::CurrencyDisplay> CoinCounter()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    return battle != nullptr ? battle->m_CoinCounter : nullptr;
}
} // namespace

void CoinPickup::ctor()
{
    BattlePickup::ctor();
    coinValue = 1;
}

Vector3 CoinPickup::FlyTarget()
{
    Ref<Game::Figures::CurrencyDisplay> counter = CoinCounter();
    if (!NuvroEngine::Object::op_Implicit(counter.Get()))
        return BattlePickup::FlyTarget();
    return counter->transform()->position();
}

void CoinPickup::GrantReward()
{
    // A worth of zero or less is dropped, so a pickup can't take coins away.
    if (!FirstSide || coinValue <= 0)
        return;
    Ref<Game::Figures::CurrencyDisplay> counter = CoinCounter();
    if (NuvroEngine::Object::op_Implicit(counter.Get()))
        counter->AddAmount(coinValue);
    else
        Game::Figures::PlayerData::Instance()->AddCurrency(coinValue);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::CoinPickup, Game::Battle::BattlePickup, "Game.Battle.dll", "Game.Battle", "CoinPickup")
{
    using Game::Battle::CoinPickup;
    c.Field("coinValue", &CoinPickup::coinValue);
    c.Method("ctor", &CoinPickup::ctor);
    c.Method("FlyTarget", &CoinPickup::FlyTarget).Virtual();
    c.Method("GrantReward", &CoinPickup::GrantReward).Virtual();
    c.Method("SyncId", &CoinPickup::SyncId).Virtual();
}
