#pragma once
// What a figure reads of the battle being fought: the bonus its set-up grants a figure for
// a stat type (the set-up's two bonus groups). The battle, above the figures, installs its
// source when its library loads; while none is installed (outside the battle's library,
// as in the figures' own tests) no bonus applies.

#include <cstdint>

namespace Game::Figures
{
class FigureInstance;

class FigureSetupBonus
{
public:
    virtual ~FigureSetupBonus() = default;
    // 0 when no battle set-up is current.
    virtual int32_t BonusFor(const FigureInstance& figure, int32_t type) const = 0;

    static const FigureSetupBonus* Installed();
    // Installs the source (null removes it); the caller keeps ownership.
    static void Install(const FigureSetupBonus* source);
};
} // namespace Game::Figures
