#pragma once
// The game-wide event hub, made on first use for one run of the script runtime. For now
// it holds the bonus counter the map's pickups raise.

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
class GameEvents : public ScriptRuntime::Object
{
public:
    static ScriptRuntime::Ref<GameEvents> Current();
    // Forgets the hub (the script runtime's restart).
    static void ResetStatics();

    float BonusCounter() const { return m_BonusCounter; }
    void AddBonus(float amount) { m_BonusCounter += amount; }

    float m_BonusCounter;
};
} // namespace Game::Core
