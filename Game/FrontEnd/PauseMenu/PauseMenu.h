#pragma once
// The pause and options menu of the game's screens, as far as the battle uses it: the
// event it raises when the player asks to quit. The menu's screens and flows are built on
// this class.

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
class PauseMenu : public NuvroEngine::NovaBehaviour
{
public:
    using QuitHandler = ScriptRuntime::Delegate<void()>;

    virtual ~PauseMenu() = default;

    void add_QuitRequested(const QuitHandler& handler) { m_QuitRequested.Add(handler); }
    void remove_QuitRequested(const QuitHandler& handler) { m_QuitRequested.Remove(handler); }
    size_t QuitHandlerCount() const { return m_QuitRequested.Count(); }

    ScriptRuntime::InterlockedEvent<> m_QuitRequested;
};
} // namespace Game::FrontEnd
