/*
 * Keeps a plain pointer to the installed query without owning it, so the installer must put null
 * back before that query is destroyed.
 */
#include "Game/Toolkits/PointerHits/PointerHitQuery.h"

namespace Game::Toolkits
{
namespace
{
NullPointerHitQuery s_NullPointerHitQuery;
PointerHitQuery* s_PointerHitQuery = &s_NullPointerHitQuery;
} // namespace

PointerHitQuery& PointerHitQuery::Instance()
{
    return *s_PointerHitQuery;
}

void PointerHitQuery::SetInstance(PointerHitQuery* query)
{
    s_PointerHitQuery = query != nullptr ? query : &s_NullPointerHitQuery;
}
} // namespace Game::Toolkits
