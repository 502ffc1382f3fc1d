#pragma once
// Test support: an item icon that counts its redraws.


#include "Game/Items/ItemIcon.h"

namespace Game::Items
{
class TestItemIcon : public ItemIcon
{
public:
    void Redraw() override { ++m_Redraws; }

    int32_t m_Redraws;
};
} // namespace Game::Items
