/*
 * Keeps a single non-owning pointer to the installed services and falls back on a default object
 * that answers nothing.
 */
#include "Game/Figures/Shop/ShopServices.h"

namespace Game::Figures::Shop
{
namespace
{
ShopServices s_NoServices;
ShopServices* s_Services = nullptr;
} // namespace

ShopServices& ShopServices::Current()
{
    return s_Services != nullptr ? *s_Services : s_NoServices;
}

void ShopServices::Install(ShopServices* services)
{
    s_Services = services;
}
} // namespace Game::Figures::Shop
