#pragma once
// Carries a shelf layout in the shop scene or in a shop's layout prefab; the shelves take
// the layout of the holder their shop code chooses.

#include "Game/Figures/Shop/ShopStock.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Figures::Shop
{
class ShelfLayoutHolder : public NuvroEngine::NovaBehaviour
{
public:
    // The default spacing.
    void ctor();

    ScriptRuntime::Ref<ShelfLayout> layout;
};
} // namespace Game::Figures::Shop
