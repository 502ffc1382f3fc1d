/*
 * Keeps the one installed tuning source in a file-wide pointer that is borrowed, not owned, and
 * supplies the base answers for class phrases and sounds.
 */
#include "Game/Battle/Tuning/BattleTuning.h"

namespace Game::Battle
{
namespace
{
BattleTuning* s_BattleTuningSource = nullptr;
} // namespace

BattleTuning& BattleTuning::Current()
{
    // Callers that can do without a source should ask Installed, which returns null instead of
    // raising.
    if (s_BattleTuningSource == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *s_BattleTuningSource;
}

ScriptRuntime::Ref<System::String> BattleTuning::ClassPhrase(int32_t)
{
    return System::String::Empty();
}

ScriptRuntime::Ref<System::String> BattleTuning::ClassSound(int32_t)
{
    return System::String::Empty();
}

void BattleTuning::Install(BattleTuning* source)
{
    s_BattleTuningSource = source;
}

BattleTuning* BattleTuning::Installed()
{
    return s_BattleTuningSource;
}
} // namespace Game::Battle
