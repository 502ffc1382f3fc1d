#pragma once
// Every script class's list of internal calls, for the check that the player registers each
// call as its list declares it. A new list is added here.

#include "ScriptApi/Calls/CoreModule/TransformCalls.h"

inline constexpr const ScriptRuntime::ScriptCallList* kEveryScriptCallList[] = {
    &TransformCalls::kList,
};
