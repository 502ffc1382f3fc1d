#include "Game/Battle/BattleManager.h"

namespace Game::Battle
{
void BattleManager::ReplaceFigure(ScriptRuntime::Ref<BattleFigure> figure, bool firstSide)
{
    // Releasing the side's figure when it is the one coming in would send the new
    // current figure to the pool.
    if (figure != nullptr && (firstSide ? m_FirstFigure : m_SecondFigure).Get() == figure.Get())
        return;
    SetActiveFigure(std::move(figure), firstSide);
}
} // namespace Game::Battle
