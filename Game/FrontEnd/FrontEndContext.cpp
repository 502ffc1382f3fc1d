/*
 * Keeps the installed context and the installed battle in two separate static pointers, neither of
 * them owned, and supplies the base answers that hold when nothing overrides them.
 */
#include "Game/FrontEnd/FrontEndContext.h"

#include "ScriptApi/CoreModule/Camera.h"

namespace Game::FrontEnd
{
namespace
{
IFrontEndContext s_DefaultFrontEndContext;
IFrontEndContext* s_InstalledFrontEndContext = nullptr;
IRunningBattle* s_InstalledRunningBattle = nullptr;
} // namespace

IRunningBattle* IRunningBattle::Installed()
{
    return s_InstalledRunningBattle;
}

void IRunningBattle::Install(IRunningBattle* battle)
{
    s_InstalledRunningBattle = battle;
}

int32_t IFrontEndContext::BattleMode() const
{
    const IRunningBattle* battle = IRunningBattle::Installed();
    // The battle is looked up on each call, so installing or removing one takes effect at once;
    // with none installed the result is kNoBattle, -1.
    return battle != nullptr ? battle->BattleMode() : kNoBattle;
}

ScriptRuntime::Ref<NuvroEngine::Camera> IFrontEndContext::MapCamera() const
{
    return nullptr;
}

ScriptRuntime::Ref<ScriptRuntime::Object> IFrontEndContext::TutorialStep() const
{
    return nullptr;
}

IFrontEndContext& IFrontEndContext::Current()
{
    return s_InstalledFrontEndContext != nullptr ? *s_InstalledFrontEndContext : s_DefaultFrontEndContext;
}

void IFrontEndContext::Install(IFrontEndContext* context)
{
    s_InstalledFrontEndContext = context;
}
} // namespace Game::FrontEnd
