#pragma once
// The engine core's own systems of the player loop: the time step, the three
// behaviour passes, the delayed-call points, the end-of-frame callbacks, the
// allocators' frame maintenance, and the screen's pointer tracking.

void InstallCorePlayerLoopCallbacks();
// Writes null into every slot InstallCorePlayerLoopCallbacks filled.
void RemoveCorePlayerLoopCallbacks();
