#pragma once
// The engine core's own systems of the player loop: the time step, the three
// behaviour passes, the delayed-call points, the end-of-frame callbacks, the
// allocators' frame maintenance, and the screen's pointer tracking.

void InstallCorePlayerLoopCallbacks();

// Runs at the start of every frame, right before the time step; null runs nothing. The camera module
// installs the step that keeps the previous frame for motion vectors.
typedef void (*PlayerUpdateTimeHook)();
void SetPlayerUpdateTimeHook(PlayerUpdateTimeHook hook);
PlayerUpdateTimeHook GetPlayerUpdateTimeHook();
// Writes null into every slot InstallCorePlayerLoopCallbacks filled.
void RemoveCorePlayerLoopCallbacks();
