#pragma once
// A currency counter on screen, as the screens that pay out reach it: AddAmount plays the
// add animation when asked, adds the amount to the player data's currency counter and
// moves the shown number by the amount (a negative amount takes off), never below 0.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Figures
{
class CurrencyDisplay : public NuvroEngine::NovaBehaviour
{
public:
    void AddAmount(int32_t amount, bool animate);
    int32_t ShownAmount() const { return m_ShownAmount; }
    // How many add animations were started.
    int32_t AddAnimationsPlayed() const { return m_AddAnimationsPlayed; }

    int32_t m_ShownAmount;
    int32_t m_AddAnimationsPlayed;
};
} // namespace Game::Figures
