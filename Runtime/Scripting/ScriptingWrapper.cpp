// Binding of wrappers to native objects, in the minimal form the runtime interface
// needs; the wrapper registry builds on this entry point.

#include "Runtime/Scripting/Scripting.h"

namespace Scripting
{
void ConnectScriptingWrapper(ScriptingObjectPtr wrapper, ::Object* native)
{
    SetCachedPtr(wrapper, native);
}
} // namespace Scripting
