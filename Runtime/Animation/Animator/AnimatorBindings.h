#pragma once
// The animator's script calls ("NuvroEngine.Animator::…"): parameters by name and by
// hash, layers, states, speed, root motion, controller and avatar, and the name hash.

void RegisterAnimatorInternalCalls();
