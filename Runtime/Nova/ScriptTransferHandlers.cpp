/*
 * Builds one handler table for each of five transfer kinds and hands it over under that kind, each
 * table filled before it is set.
 */
#include "Runtime/Nova/ScriptTransferHandlers.h"

#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Scripting/NovaManager.h"

void RegisterScriptTransferHandlers()
{
    struct Builder
    {
        ScriptTransferKind kind;
        void (*build)(ScriptTransferHandlerTable& table);
    };
    // The two Json kinds have no row here, so this function registers nothing for them.
    const Builder builders[] = {{kScriptTransferStreamRead, &BuildStreamReadHandlerTable}, {kScriptTransferStreamWrite, &BuildStreamWriteHandlerTable},
                                 {kScriptTransferTypeTree, &BuildTypeTreeHandlerTable}, {kScriptTransferRemap, &BuildRemapHandlerTable},
                                 {kScriptTransferCheckedRead, &BuildCheckedReadHandlerTable}};
    for (const Builder& builder : builders)
    {
        ScriptTransferHandlerTable* table = NewScriptTransferHandlerTable();
        builder.build(*table);
        SetScriptTransferHandlerTable(builder.kind, table);
    }
}

namespace
{
// Its constructor runs during static initialization and only stores the function's address; no
// table is built then.
struct ScriptTransferHandlersRegistrarInstaller
{
    ScriptTransferHandlersRegistrarInstaller() { SetScriptTransferHandlersRegistrar(&RegisterScriptTransferHandlers); }
} s_ScriptTransferHandlersRegistrarInstaller;
}
