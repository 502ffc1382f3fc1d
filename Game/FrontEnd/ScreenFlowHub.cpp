/*
 * Keeps one process-wide completion event behind static functions, so the screen that raises it
 * and the code that waits need not know each other.
 */
#include "Game/FrontEnd/ScreenFlowHub.h"

namespace Game::FrontEnd
{
namespace
{
ScriptRuntime::InterlockedEvent<>& CompletedEvent()
{
    // Built on first use, so handlers can be added at any point of start-up.
    static ScriptRuntime::InterlockedEvent<> s_Completed;
    return s_Completed;
}
} // namespace

void ScreenFlowHub::add_Completed(const CompletedHandler& handler)
{
    CompletedEvent().Add(handler);
}

void ScreenFlowHub::remove_Completed(const CompletedHandler& handler)
{
    CompletedEvent().Remove(handler);
}

void ScreenFlowHub::RaiseCompleted()
{
    CompletedEvent().Invoke();
}

size_t ScreenFlowHub::CompletedHandlerCount()
{
    return CompletedEvent().Count();
}

void ScreenFlowHub::ResetStatics()
{
    CompletedEvent().Clear();
}
} // namespace Game::FrontEnd
