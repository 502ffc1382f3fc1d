// The "JSONSerialize" module: at its start it joins the script host's domain starts,
// which then register its transfer kinds' tables, and the op-list builders, which then
// give every script class its lists of those kinds; at its stop it leaves both.

#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Scripting/NovaManager.h"

void RegisterJsonTransferHandlers()
{
    ScriptTransferHandlerTable* read = NewScriptTransferHandlerTable();
    BuildJsonReadHandlerTable(*read);
    SetScriptTransferHandlerTable(kScriptTransferJsonRead, read);
    ScriptTransferHandlerTable* write = NewScriptTransferHandlerTable();
    BuildJsonWriteHandlerTable(*write);
    SetScriptTransferHandlerTable(kScriptTransferJsonWrite, write);
}

void BuildJsonOpLists(ScriptingClassPtr klass, ScriptFieldOpListSet& set, bool& issued)
{
    AddScriptFieldOpList({kScriptTransferJsonRead, 0}, klass, set, issued);
    AddScriptFieldOpList({kScriptTransferJsonWrite, 0}, klass, set, issued);
}

namespace
{
ModuleDescriptor s_JSONSerializeModule = {"JSONSerialize", false};
bool s_JsonTransfersJoined = false;

void JoinJsonTransfers()
{
    if (s_JsonTransfersJoined)
        return;
    s_JsonTransfersJoined = true;
    GetScriptTransferHandlersRegisteredCallbacks().Register(&RegisterJsonTransferHandlers);
    RegisterOpListBuilder(&BuildJsonOpLists);
}

void LeaveJsonTransfers()
{
    if (!s_JsonTransfersJoined)
        return;
    s_JsonTransfersJoined = false;
    GetScriptTransferHandlersRegisteredCallbacks().Unregister(&RegisterJsonTransferHandlers);
    UnregisterOpListBuilder(&BuildJsonOpLists);
}

void RegisterJSONSerialize(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_JSONSerializeModule);
    registry.moduleInitialize.Register(&JoinJsonTransfers);
    registry.moduleCleanup.Register(&LeaveJsonTransfers);
}

ModuleDeclaration s_JSONSerializeDeclaration("JSONSerialize", &RegisterJSONSerialize);
} // namespace
