#pragma once
// What status effects read of the running battle, installed by the battle's side of the
// game (a test installs its own): whether it is paused, whether it is an online battle, and
// the behaviour on which effects run their coroutines. Without one installed, effects see
// an offline battle that is never paused and has no coroutine host.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Abilities
{
class StatusBattleContext
{
public:
    virtual ~StatusBattleContext() = default;

    // The installed context, or the offline one. Inline: every effect's tick asks it.
    static StatusBattleContext& Current() { return s_Installed != nullptr ? *s_Installed : Offline(); }
    static void Install(StatusBattleContext* context);
    static StatusBattleContext* Installed() { return s_Installed; }

    virtual bool IsPaused() const { return false; }
    virtual bool IsOnline() const { return false; }
    virtual ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> CoroutineHost() const { return nullptr; }

private:
    static StatusBattleContext& Offline();
    inline static StatusBattleContext* s_Installed = nullptr;
};
} // namespace Game::Abilities
