/*
 * Sets one colour on the sprites of a figure's parts, skipping null entries, and registers the
 * view's class with the script runtime.
 */
#include "Game/Battle/FigureView/FigureBattleView.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
void FigureBattleView::SetPartsColor(Sprite2D::Color color)
{
    for (Sprite2D::Sprite* sprite : m_PartSprites)
        if (sprite != nullptr)
            sprite->SetColor(color);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::FigureBattleView, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "FigureBattleView")
{
}
