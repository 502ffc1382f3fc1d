#pragma once
// The battle view of one figure: the parts it is drawn from, each with its toolkit
// sprite. Effects on the figure colour every part at once.

#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/Sprite2D/Sprite.h"

namespace Game::Battle
{
class FigureBattleView : public ScriptRuntime::Object
{
public:
    void SetPartsColor(Sprite2D::Color color);

    // The parts' sprites; they belong to the view's game objects and outlive the view.
    std::vector<Sprite2D::Sprite*> m_PartSprites;
};
} // namespace Game::Battle
