#pragma once
// What the tower carousel asks of the page dots under it: as many dots as pages, and the
// toggle group through which the dots show and pick the page. The loadout hub's page dots
// provide it.

#include <cstdint>

#include "Platform/Sprite2D/UIControls.h"

namespace Game::Tower
{
class TowerPageDots
{
public:
    virtual ~TowerPageDots() = default;
    virtual void SetCount(int32_t count) = 0;
    virtual Sprite2D::ToggleGroup& Group() = 0;
};
} // namespace Game::Tower
