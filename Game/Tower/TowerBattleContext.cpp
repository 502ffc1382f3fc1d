#include "Game/Tower/TowerBattleContext.h"

namespace Game::Tower
{
namespace
{
bool s_TowerBattleRunning = false;
int32_t s_TowerEntryKind = 0;
} // namespace

bool TowerBattleContext::IsRunning()
{
    return s_TowerBattleRunning;
}

void TowerBattleContext::SetRunning(bool running)
{
    s_TowerBattleRunning = running;
}

int32_t TowerBattleContext::CurrentEntryKind()
{
    return s_TowerEntryKind;
}

void TowerBattleContext::SetCurrentEntryKind(int32_t kind)
{
    s_TowerEntryKind = kind;
}
} // namespace Game::Tower
