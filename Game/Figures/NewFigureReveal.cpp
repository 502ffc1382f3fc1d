/*
 * Holds one process-wide pointer to the installed reveal, which is not owned here and is null
 * until Install sets it.
 */
#include "Game/Figures/NewFigureReveal.h"

namespace Game::Figures
{
namespace
{
NewFigureReveal* s_InstalledReveal = nullptr;
}

NewFigureReveal* NewFigureReveal::Instance()
{
    return s_InstalledReveal;
}

void NewFigureReveal::Install(NewFigureReveal* reveal)
{
    s_InstalledReveal = reveal;
}
} // namespace Game::Figures
