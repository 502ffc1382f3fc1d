#pragma once
// The internal calls scripts reach the particle system through: the component's play,
// stop, clear, emission and particle exchange, and the main module's values. Each call
// completes the system's pending update first.

void RegisterParticleSystemInternalCalls();
