#pragma once
// The script calls of the legacy Animation component and the script objects of its
// states. A state's script object ("NuvroEngine.AnimationState") is made on first request
// and holds the native state in "m_Ptr", which is cleared when the state goes.

#include "Runtime/BaseClasses/ScriptingTypes.h"

namespace legacy
{
class AnimationState;

// The state's script object; null when the script class is not loaded.
ScriptingObjectPtr GetStateScriptObject(AnimationState& state);
// Clears the script object's native pointer and drops it (the state is going).
void ReleaseStateScriptObject(AnimationState& state);
// The same for an opaque state (the sender of an animation event).
ScriptingObjectPtr GetLegacyStateScriptObject(void* state);

// "NuvroEngine.Animation::INTERNAL_CALL_Stop", "::PlayDefaultAnimation",
// "::GetStateCount" and "::GetStateAtIndex".
void RegisterLegacyAnimationInternalCalls();
} // namespace legacy
