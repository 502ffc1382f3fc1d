/*
 * Gives one side of the battle a boost status and plays a sound when the pickup is granted.
 * SetValue may fix the level beforehand; otherwise GrantReward works it out from the settings'
 * table at the moment of the grant. The status comes from a factory held in one static pointer, so
 * a single installation serves every pickup.
 */
#include "Game/Battle/BoostPickup.h"

#include <cmath>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
BoostPickup::BoostFactory s_BoostFactory = nullptr;

void PlayBoostSound()
{
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = BoostPickup::kBoostSound;
        player->Play(request);
    }
}

Ref<ActionManager> SideActions(bool firstSide)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr)
        return nullptr;
    return firstSide ? battle->FirstSideActions() : battle->SecondSideActions();
}
} // namespace

void BoostPickup::InstallBoostFactory(BoostFactory factory)
{
    s_BoostFactory = factory;
}

BoostPickup::BoostFactory BoostPickup::InstalledBoostFactory()
{
    return s_BoostFactory;
}

int32_t BoostPickup::LevelFromTable(const std::vector<BattleTuning::PickupLevelStep>& table, int32_t averageLevel)
{
    // Scanning from the back makes the highest reached step win, which relies on thresholds in
    // ascending order. With steps 1, 10 and 20 worth 1, 2 and 3, an average of 15 skips 20, stops
    // at 10 and gives 2.
    for (auto step = table.rbegin(); step != table.rend(); ++step)
        if (step->threshold <= averageLevel)
            return step->value;
    return 1;
}

void BoostPickup::ctor()
{
    BattlePickup::ctor();
    // 0 is a level of its own, so only a negative value can stand for "use the table".
    boostLevel = -1;
}

void BoostPickup::SetValue(float value)
{
    // A value that is no number leaves the level to the table.
    boostLevel = std::isfinite(value) && std::fabs(value) < 1.0e9f ? static_cast<int32_t>(std::lround(value)) : -1;
}

void BoostPickup::LoadSettings()
{
    settings = BattleTuning::Current().PickupBlock();
}

Vector3 BoostPickup::FlyTarget()
{
    Ref<ActionManager> actions = SideActions(FirstSide);
    if (actions == nullptr || actions->m_FrameSprite == nullptr)
        return BattlePickup::FlyTarget();
    // With a width of 200 and the frame at x = 100, the first side's target is 100 + 100 = 200 and
    // the second's is 100 - 75 = 25.
    const float width = actions->m_FrameSprite->Sprite().Size().x;
    const Vector3 frame = actions->m_FrameSprite->transform()->position();
    // The second side's meter is mirrored: its target sits inside the frame's left part.
    const float offset = FirstSide ? width * 0.5f : width * 0.75f * -0.5f;
    return Vector3{frame.x + offset, frame.y, frame.z};
}

void BoostPickup::GrantReward()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr || !battle->IsInProgress())
        return;
    Ref<ActionManager> actions = FirstSide ? battle->FirstSideActions() : battle->SecondSideActions();
    if (actions == nullptr || s_BoostFactory == nullptr)
        return;
    const int32_t level = boostLevel >= 0 ? boostLevel : LevelFromTable(settings.levelTable, battle->AverageLevel());
    Ref<Game::Abilities::StatusEffect> boost = s_BoostFactory(actions, 1, level, -1.0f);
    if (boost == nullptr)
        return;
    Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(actions, boost);
    // Reached only once a status has been applied; each early return above leaves the grant
    // silent.
    PlayBoostSound();
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::BoostPickup, Game::Battle::BattlePickup, "Game.Battle.dll", "Game.Battle", "BoostPickup")
{
    using Game::Battle::BoostPickup;
    c.Field("boostLevel", &BoostPickup::boostLevel);
    c.Method("ctor", &BoostPickup::ctor);
    c.Method("LoadSettings", &BoostPickup::LoadSettings).Virtual();
    c.Method("FlyTarget", &BoostPickup::FlyTarget).Virtual();
    c.Method("GrantReward", &BoostPickup::GrantReward).Virtual();
    c.Method("SyncId", &BoostPickup::SyncId).Virtual();
}
