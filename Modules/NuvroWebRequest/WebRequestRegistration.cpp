#include "Modules/NuvroWebRequest/WebRequestRegistration.h"

#include "Modules/NuvroWebRequest/NuvroWebRequest.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_WebRequestModule = {"WebRequest", false};

ModuleDeclaration s_WebRequestDeclaration("WebRequest", &RegisterWebRequestModule);
} // namespace

void RegisterWebRequestModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_WebRequestModule);
    registry.moduleInitialize.Register(&NuvroWebRequestManager::Initialize);
    registry.moduleCleanup.Register(&NuvroWebRequestManager::Shutdown);
}
