#include "Game/Tower/TowerBattleContext.h"

namespace Game::Tower
{
namespace
{
bool s_TowerBattleRunning = false;
}

bool TowerBattleContext::IsRunning()
{
    return s_TowerBattleRunning;
}

void TowerBattleContext::SetRunning(bool running)
{
    s_TowerBattleRunning = running;
}
} // namespace Game::Tower
