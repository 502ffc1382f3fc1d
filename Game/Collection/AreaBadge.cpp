/*
 * Chooses the badge's sprite from the current host profile each time the component is enabled.
 */
#include "Game/Collection/AreaBadge.h"

#include <string>

#include "Game/Collection/CollectionServices.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Collection
{
void AreaBadge::OnEnable()
{
    // Read only here, so a profile that changes while the badge stays enabled shows at the next
    // enable.
    const bool special = CollectionServices::Current().HostProfileId() == kSpecialHostProfile;
    Badge->Sprite().SetSprite(std::string(special ? kSpecialHostSprite : kUsualSprite));
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::AreaBadge, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "AreaBadge")
{
    using Game::Collection::AreaBadge;
    c.Field("Badge", &AreaBadge::Badge);
    c.Method("OnEnable", &AreaBadge::OnEnable);
}
