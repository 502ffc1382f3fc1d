#pragma once
// What the rest of the game sees of the screen flow a scene shows first (the avatar and
// name choice of a new game): its completion. The screen raises Completed when the
// player has finished it; the opening waits for it before it hands the player over.

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Game::FrontEnd
{
class ScreenFlowHub
{
public:
    using CompletedHandler = ScriptRuntime::InterlockedEvent<>::Handler;

    static void add_Completed(const CompletedHandler& handler);
    static void remove_Completed(const CompletedHandler& handler);
    // Calls the handlers present when the raise starts.
    static void RaiseCompleted();
    static size_t CompletedHandlerCount();
    // Drops every handler (the script runtime's restart).
    static void ResetStatics();
};
} // namespace Game::FrontEnd
