#pragma once

namespace Game::Core
{
// Extra battle values nobody reads yet.
struct ExtraBattleValues
{
};
} // namespace Game::Core
