#include "Game/Map/SubtitlePanel.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
void SubtitlePanel::Play(ScriptRuntime::Ref<LineList> lines)
{
    playing = std::move(lines);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::SubtitlePanel, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "SubtitlePanel")
{
    c.Field("playing", &Game::Map::SubtitlePanel::playing);
    c.Method("Play", &Game::Map::SubtitlePanel::Play);
}
