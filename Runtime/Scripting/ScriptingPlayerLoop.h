#pragma once
// What the scripting layer hands the engine core when the script runtime starts:
// the invoker of script-provided player-loop systems and the script-memory scope
// that the core opens around behaviour passes, delayed calls and those systems.
// Removed again when the runtime stops.

namespace Scripting
{
void InstallPlayerLoopScriptHooks();
void RemovePlayerLoopScriptHooks();
} // namespace Scripting
