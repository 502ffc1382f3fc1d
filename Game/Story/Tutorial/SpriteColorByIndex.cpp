/*
 * Looks up a colour by its zero-based index and hands it to the linked sprite, so SetSprite must
 * come before the first SetColor.
 */
#include "Game/Story/Tutorial/SpriteColorByIndex.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
void SpriteColorByIndex::SetColor(int32_t index)
{
    m_Sprite->SetColor(Colors[static_cast<size_t>(index)]);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::SpriteColorByIndex, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "SpriteColorByIndex")
{
    c.Method("SetColor", &Game::Story::SpriteColorByIndex::SetColor);
}
