/*
 * Gives each new holder its own fresh ShelfLayout, and registers the class with its layout field
 * and constructor so that script code can reach them by name.
 */
#include "Game/Figures/Shop/ShelfLayoutHolder.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures::Shop
{
void ShelfLayoutHolder::ctor()
{
    layout = ScriptRuntime::New<ShelfLayout>();
}
} // namespace Game::Figures::Shop

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::ShelfLayoutHolder, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "ShelfLayoutHolder")
{
    using Game::Figures::Shop::ShelfLayoutHolder;
    c.Field("layout", &ShelfLayoutHolder::layout);
    c.Method("ctor", &ShelfLayoutHolder::ctor);
}
