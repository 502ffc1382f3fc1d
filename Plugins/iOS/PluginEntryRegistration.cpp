// Hands the plug-in's entry points to the script runtime at every start of it, under the
// names the game's scripts declare them by.

#include "Game/Platform/PluginEntryCalls.h"
#include "Plugins/iOS/NativeHelpers.h"
#include "Plugins/iOS/PluginEntryPoints.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
// The entries carry the names of their rows, so each side is named in full.
#define NUVRO_PLUGIN_ENTRY(method, parameters, signature, function) \
    InternalCallEntry{PluginEntryCalls::method::kEngineName, ::ScriptRuntime::ScriptCallFunction<signature>(&::function), \
                      ::ScriptRuntime::InternalCallSignature<signature>()},

void RegisterPluginEntryPoints()
{
    const InternalCallEntry entries[] = {NUVRO_PLUGIN_ENTRY_CALLS(NUVRO_PLUGIN_ENTRY)};
    RegisterInternalCalls(entries, sizeof(entries) / sizeof(entries[0]));
}

struct RegisterWithThePlugIn
{
    RegisterWithThePlugIn() { AddInternalCallRegistrar(&RegisterPluginEntryPoints); }
};
const RegisterWithThePlugIn s_RegisterWithThePlugIn;
} // namespace
