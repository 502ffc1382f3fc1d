/*
 * Keeps one shared pointer to the installed services and falls back to a default object, so
 * callers always get a reference.
 */
#include "Game/Collection/CollectionServices.h"

namespace Game::Collection
{
namespace
{
CollectionServices s_NoServices;
CollectionServices* s_Services = nullptr;
} // namespace

CollectionServices& CollectionServices::Current()
{
    return s_Services != nullptr ? *s_Services : s_NoServices;
}

void CollectionServices::Install(CollectionServices* services)
{
    s_Services = services;
}
} // namespace Game::Collection
