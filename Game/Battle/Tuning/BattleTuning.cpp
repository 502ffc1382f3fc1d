#include "Game/Battle/Tuning/BattleTuning.h"

namespace Game::Battle
{
namespace
{
BattleTuning* s_BattleTuningSource = nullptr;
} // namespace

BattleTuning& BattleTuning::Current()
{
    if (s_BattleTuningSource == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *s_BattleTuningSource;
}

void BattleTuning::Install(BattleTuning* source)
{
    s_BattleTuningSource = source;
}
} // namespace Game::Battle
