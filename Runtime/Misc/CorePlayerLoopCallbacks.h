#pragma once
// The engine core's own systems of the player loop: the time step, the three
// behaviour passes, the delayed-call points, the end-of-frame callbacks and the
// allocators' frame maintenance.

void InstallCorePlayerLoopCallbacks();
// Writes null into every slot InstallCorePlayerLoopCallbacks filled.
void RemoveCorePlayerLoopCallbacks();
