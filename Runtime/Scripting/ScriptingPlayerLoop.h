#pragma once
// What the scripting layer hands the engine core when the script runtime starts:
// the invoker of script-provided player-loop systems, the script-memory scope that
// the core opens around behaviour passes, delayed calls and those systems, the
// script-side types of the loop's phases and systems, and the systems that call the
// core script module's static methods (mouse events, queued synchronisation-context
// tasks, the before-render event). Removed again when the runtime stops.

namespace Scripting
{
// Installed after the script domain started, so that the core module's classes exist.
void InstallPlayerLoopScriptHooks();
void RemovePlayerLoopScriptHooks();

// Whether "PreUpdate/SendMouseEvents" calls the scripts; the build settings say so
// when the game uses mouse events. Off until set.
void SetSendMouseEventsUsed(bool used);
} // namespace Scripting
