/*
 * Looks up a type's sprite name and registers the panel with the script runtime.
 */
#include "Game/Map/TypeMatchup/TypeMatchupPanel.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
const char* TypeMatchupPanel::TypeSpriteName(int32_t type)
{
    // The count follows the table, now seven entries: 6 reads its empty last name, while -1 and 7
    // never index the array.
    constexpr int32_t count = static_cast<int32_t>(sizeof(kTypeSprites) / sizeof(kTypeSprites[0]));
    return type >= 0 && type < count ? kTypeSprites[type] : "";
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::TypeMatchupPanel, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TypeMatchupPanel")
{
    c.Field("figure", &Game::Map::TypeMatchupPanel::m_Figure);
    c.Method("SetFigure", &Game::Map::TypeMatchupPanel::SetFigure).Virtual();
}
