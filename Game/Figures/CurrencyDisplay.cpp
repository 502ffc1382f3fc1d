#include "Game/Figures/CurrencyDisplay.h"

#include <algorithm>

#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
void CurrencyDisplay::AddAmount(int32_t amount, bool animate)
{
    if (animate)
        ++m_AddAnimationsPlayed;
    PlayerData::Instance()->AddTickets(amount);
    const int64_t shown = static_cast<int64_t>(m_ShownAmount) + amount;
    m_ShownAmount = static_cast<int32_t>(std::clamp<int64_t>(shown, 0, INT32_MAX));
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::CurrencyDisplay, NuvroEngine::NovaBehaviour, "Game.Figures.dll", "Game.Figures", "CurrencyDisplay")
{
    c.Method("AddAmount", &Game::Figures::CurrencyDisplay::AddAmount);
}
