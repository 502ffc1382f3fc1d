#pragma once
// Test support: a conversation character whose demanded layout the test sets (-1 for
// none).

#include "Game/Map/Layouts/LayoutCharacter.h"

namespace Game::Map
{
class TestLayoutCharacter : public LayoutCharacter
{
public:
    bool DemandedLayout(int32_t& layoutIndex) override
    {
        layoutIndex = demandedLayout;
        return demandedLayout >= 0;
    }

    int32_t demandedLayout = -1;
};
} // namespace Game::Map
