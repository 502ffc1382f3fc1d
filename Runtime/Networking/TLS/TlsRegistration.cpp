#include "Runtime/Networking/TLS/TlsRegistration.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Networking/TLS/TlsInterface.h"

namespace
{
ModuleDescriptor s_TlsModule = {"TLS", false};
bool s_TlsStarted = false;

// The module stands at two places of the hook order; the table is installed by the first.
void StartTls()
{
    if (s_TlsStarted)
        return;
    s_TlsStarted = true;
    ScriptRuntime::InstallSecureConnectionTable(&GetTlsInterface());
}

// The runtime may still hold the table after the module ends, so it stays installed.
void EndTls()
{
    s_TlsStarted = false;
}

ModuleDeclaration s_TlsDeclaration("TLS", &RegisterTlsModule);
} // namespace

void RegisterTlsModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_TlsModule);
    registry.moduleInitialize.Register(&StartTls);
    registry.moduleCleanup.Register(&EndTls);
}
