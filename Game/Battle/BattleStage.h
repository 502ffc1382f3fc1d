#pragma once
// The root of a battle scene's stage: the object the battle manager hides at the end.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class BattleStage : public NuvroEngine::NovaBehaviour
{
};
} // namespace Game::Battle
