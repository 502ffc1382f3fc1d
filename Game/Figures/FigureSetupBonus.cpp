/*
 * Holds the installed source in one atomic pointer; a reader that gets it also sees what the
 * installer wrote before installing it.
 */
#include "Game/Figures/FigureSetupBonus.h"

#include <atomic>

namespace Game::Figures
{
namespace
{
std::atomic<const FigureSetupBonus*> s_SetupBonusSource{nullptr};
} // namespace

const FigureSetupBonus* FigureSetupBonus::Installed()
{
    return s_SetupBonusSource.load(std::memory_order_acquire);
}

void FigureSetupBonus::Install(const FigureSetupBonus* source)
{
    s_SetupBonusSource.store(source, std::memory_order_release);
}
} // namespace Game::Figures
