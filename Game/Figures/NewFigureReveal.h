#pragma once
// The reveal of a figure the player has just obtained, as the reward presenters reach it:
// it is shown for a figure reward and stays until the player dismisses it. The figures'
// screens install it; with none installed nothing is shown and nobody waits.

#include "Game/Figures/PendingReward.h"

namespace Game::Figures
{
class NewFigureReveal
{
public:
    virtual ~NewFigureReveal() = default;
    virtual void Show(const ScriptRuntime::Ref<PendingReward>& reward) = 0;
    virtual bool IsShowing() const = 0;

    // The installed reveal, or null.
    static NewFigureReveal* Instance();
    // Installs the reveal (null removes it); the caller keeps ownership.
    static void Install(NewFigureReveal* reveal);
    static bool Showing() { return Instance() != nullptr && Instance()->IsShowing(); }
};
} // namespace Game::Figures
