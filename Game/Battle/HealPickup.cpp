/*
 * Flies a pickup to its side's roster and, on reward, heals that side's active figure.
 * LoadSettings has to run before GrantReward, which reads the minimum amount from the loaded
 * block. The amount and the sound come from HealItemButton, so a change there alters this heal
 * too.
 */
#include "Game/Battle/HealPickup.h"

#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/HealItemButton.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

void HealPickup::ctor()
{
    BattlePickup::ctor();
    // The field has no initialiser in the class, so the share of a tenth is set here; SetValue may
    // replace it later.
    healShare = 0.1f;
}

void HealPickup::LoadSettings()
{
    settings = BattleTuning::Current().PickupBlock();
}

Vector3 HealPickup::FlyTarget()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    Ref<TeamRoster> roster;
    if (battle != nullptr)
        roster = FirstSide ? battle->m_FirstRoster : battle->m_SecondRoster;
    if (roster == nullptr)
        return BattlePickup::FlyTarget();
    // The roster's touch area sits on the roster's own object.
    if (roster->m_TouchItem != nullptr)
        return roster->m_TouchItem->transform()->position();
    return roster->transform()->position();
}

void HealPickup::GrantReward()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr)
        return;
    Ref<ActionManager> actions = FirstSide ? battle->FirstSideActions() : battle->SecondSideActions();
    if (actions == nullptr || actions->Figure() == nullptr)
        return;
    Ref<Game::Figures::FigureStats> record = actions->Figure()->Stats();
    // Checked before any health is added, so a pickup cannot bring a defeated figure back.
    if (record == nullptr || record->IsDefeated())
        return;
    const int32_t maximum = record->MaxHealth();
    // Summed in 64 bits, as HealAmount can reach the largest int32_t. With a maximum of 420, a
    // minimum of 30 and a share of 0.1 the heal is 42: 10 becomes 52, while 400 would give 442 and
    // is held to 420.
    const int64_t healed = static_cast<int64_t>(record->CurrentHealth) + HealItemButton::HealAmount(maximum, settings.minimumAmount, healShare);
    record->CurrentHealth = static_cast<int32_t>(healed > maximum ? maximum : healed);
    // Without a sound player the heal still stands, only silently.
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = HealItemButton::kHealSound;
        player->Play(request);
    }
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::HealPickup, Game::Battle::BattlePickup, "Game.Battle.dll", "Game.Battle", "HealPickup")
{
    using Game::Battle::HealPickup;
    c.Field("healShare", &HealPickup::healShare);
    c.Method("ctor", &HealPickup::ctor);
    c.Method("LoadSettings", &HealPickup::LoadSettings).Virtual();
    c.Method("FlyTarget", &HealPickup::FlyTarget).Virtual();
    c.Method("GrantReward", &HealPickup::GrantReward).Virtual();
    c.Method("SyncId", &HealPickup::SyncId).Virtual();
}
