/*
 * Sends a battery to the accessory gauge of its side and charges that gauge on arrival. The flight
 * target and the reward look the gauge up anew through the battle manager, so both cope with a
 * battle that is gone. The amount depends on whether the accessory is running at the moment of the
 * reward.
 */
#include "Game/Battle/BatteryPickup.h"

#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
Ref<AccessoryGauge> SideGauge(bool firstSide)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    // No battle means no gauge, and both callers test for null.
    if (battle == nullptr)
        return nullptr;
    return firstSide ? battle->m_FirstGauge : battle->m_SecondGauge;
}
} // namespace

void BatteryPickup::ctor()
{
    BattlePickup::ctor();
    batteryValue = 2;
}

void BatteryPickup::LoadSettings()
{
    settings = BattleTuning::Current().PickupBlock();
}

Vector3 BatteryPickup::FlyTarget()
{
    Ref<AccessoryGauge> gauge = SideGauge(FirstSide);
    if (gauge == nullptr)
        return BattlePickup::FlyTarget();
    // Aims at the gauge's button if it has one, otherwise at the gauge itself.
    if (gauge->m_Button != nullptr)
        return gauge->m_Button->transform()->position();
    return gauge->transform()->position();
}

void BatteryPickup::GrantReward()
{
    Ref<AccessoryGauge> gauge = SideGauge(FirstSide);
    if (gauge == nullptr)
        return;
    BattleTuning& tuning = BattleTuning::Current();
    // The tuning values are percentages of the accessory's full charge, not units: 10 on an item
    // with a full charge of 200 adds 20.
    gauge->AddChargePercent(true, true, gauge->IsActive() ? tuning.BatteryChargeActive() : tuning.BatteryCharge());
    // The charge is already given at this point, so the second side loses only the sound.
    if (!FirstSide)
        return;
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = kBatterySound;
        player->Play(request);
    }
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::BatteryPickup, Game::Battle::BattlePickup, "Game.Battle.dll", "Game.Battle", "BatteryPickup")
{
    using Game::Battle::BatteryPickup;
    c.Field("batteryValue", &BatteryPickup::batteryValue);
    c.Method("ctor", &BatteryPickup::ctor);
    c.Method("LoadSettings", &BatteryPickup::LoadSettings).Virtual();
    c.Method("FlyTarget", &BatteryPickup::FlyTarget).Virtual();
    c.Method("GrantReward", &BatteryPickup::GrantReward).Virtual();
    c.Method("SyncId", &BatteryPickup::SyncId).Virtual();
}
