#pragma once
// The internal calls of the script AsyncOperation, whose first field holds its native
// operation:
//
//   "NuvroEngine.AsyncOperation::InternalDestroy" (pointer): the operation's hold on its
//       script object released, then one reference; the last frees it (0 does nothing)
//   "NuvroEngine.AsyncOperation::get_isDone", "...::get_progress",
//       "...::set_allowSceneActivation" (operation): the native operation's answers; a
//       null script object or a cleared pointer raises ArgumentNullException for
//       "_nuvro_self"
//
// The release arrives from the script object's finaliser, on whichever thread the
// runtime runs it; the count is atomic and only the last release destroys.

#include "Runtime/BaseClasses/ScriptingTypes.h"

class AsyncOperation;

void RegisterAsyncOperationInternalCalls();
