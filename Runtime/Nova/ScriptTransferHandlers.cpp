#include "Runtime/Nova/ScriptTransferHandlers.h"

#include "Runtime/Scripting/NovaManager.h"

void RegisterScriptTransferHandlers()
{
}

namespace
{
struct ScriptTransferHandlersRegistrarInstaller
{
    ScriptTransferHandlersRegistrarInstaller() { SetScriptTransferHandlersRegistrar(&RegisterScriptTransferHandlers); }
} s_ScriptTransferHandlersRegistrarInstaller;
}
