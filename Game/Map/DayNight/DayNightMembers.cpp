/*
 * Passes each member's target to the current DayNightSwitcher and takes it back on disable. The
 * switcher is looked up at every call and not kept, so a member may outlive it or wake before it.
 */
#include "Game/Map/DayNight/DayNightMembers.h"

#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

void DayNightAnimationMember::Register()
{
    // The target is tested here because RegisterAnimation raises a null reference exception for a
    // null player.
    if (Ref<DayNightSwitcher> switcher = DayNightSwitcher::Instance(); switcher != nullptr && target != nullptr)
        switcher->RegisterAnimation(target);
}

void DayNightAnimationMember::OnDisable()
{
    // The switcher may already be gone when a scene closes, hence the same two tests.
    // Unregistering leaves the last tint on the player.
    if (Ref<DayNightSwitcher> switcher = DayNightSwitcher::Instance(); switcher != nullptr && target != nullptr)
        switcher->UnregisterAnimation(target);
}

void DayNightSpriteMember::Register()
{
    // Repeated calls are harmless to the list: RegisterSprite keeps one entry per sprite and only
    // tints it again.
    if (Ref<DayNightSwitcher> switcher = DayNightSwitcher::Instance(); switcher != nullptr && target != nullptr)
        switcher->RegisterSprite(target);
}

void DayNightSpriteMember::OnDisable()
{
    if (Ref<DayNightSwitcher> switcher = DayNightSwitcher::Instance(); switcher != nullptr && target != nullptr)
        switcher->UnregisterSprite(target);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::DayNightAnimationMember, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "DayNightAnimationMember")
{
    c.Field("target", &Game::Map::DayNightAnimationMember::target);
    c.Method("OnEnable", &Game::Map::DayNightAnimationMember::OnEnable);
    c.Method("Start", &Game::Map::DayNightAnimationMember::Start);
    c.Method("OnDisable", &Game::Map::DayNightAnimationMember::OnDisable);
}

NUVRO_SCRIPT_CLASS(Game::Map::DayNightSpriteMember, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "DayNightSpriteMember")
{
    c.Field("target", &Game::Map::DayNightSpriteMember::target);
    c.Method("OnEnable", &Game::Map::DayNightSpriteMember::OnEnable);
    c.Method("Start", &Game::Map::DayNightSpriteMember::Start);
    c.Method("OnDisable", &Game::Map::DayNightSpriteMember::OnDisable);
}
