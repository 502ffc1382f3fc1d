/*
 * Puts the banner back at its stored place and tweens it from there to a point derived from that
 * same place.
 */
#include "Game/Battle/SpecialBattleBanner.h"

#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
void SpecialBattleBanner::SlideIn()
{
    ScriptRuntime::Ref<NuvroEngine::Transform> placed = transform();
    // Without this reset a second call would begin where the first one ended; a stored x of 50
    // ends at 250 each time.
    placed->set_position(StoredPosition);
    const NuvroEngine::Vector3 end{StoredPosition.x + kSlideDistance, StoredPosition.y, StoredPosition.z};
    if (Tweening::Vector3Tween slide = Tweening::Move(placed, end, kSlideSeconds))
        slide->SetEase(kSlideEase);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::SpecialBattleBanner, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "SpecialBattleBanner")
{
    c.Field("StoredPosition", &Game::Battle::SpecialBattleBanner::StoredPosition);
    c.Method("SlideIn", &Game::Battle::SpecialBattleBanner::SlideIn);
}
