#pragma once
// The resource lookups behind the script Resources calls, over the resource index.
// Paths are normalised first: a null path is "", every backslash becomes "/".

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Resources_Bindings
{
// Whether the index path lies in the folder (or is the asset) that the prefix names:
// ASCII letter case ignored, one trailing "/" on either side ignored, an empty prefix
// matches everything, and a longer path only when "/" follows the prefix.
bool PathIsInFolder(const core::string& path, const core::string& prefix);
// The first entry at exactly the path whose object is of the class (or, for a game
// object, its first component of the class); null when none. A component search's
// exception is handed out and ends the search.
ScriptingObjectPtr Load(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr type, ScriptingExceptionPtr* exception);
// The instance IDs of every object below the folder of the class, in index order (a
// game object gives its first component of the class, if any).
void LoadAll(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr type, dynamic_array<int32_t>& instanceIDs, ScriptingExceptionPtr* exception);
// Queues the load of the path's resources and answers a new script ResourceRequest
// holding the operation.
ScriptingObjectPtr LoadAsyncInternal(ScriptingStringPtr path);
// Queues the unload of every asset nothing uses and answers a new script AsyncOperation
// holding the operation.
ScriptingObjectPtr UnloadUnusedAssets();
} // namespace Resources_Bindings
