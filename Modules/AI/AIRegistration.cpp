// The "AI" module: the navigation agent, obstacle and link components, the baked surface
// asset, the project's areas and agent types, the scene's navigation settings (whose class
// initialisation makes the navigation manager), and the module's descriptor with its
// initialised flag.

#include "Modules/AI/Manager/NavMeshAgent.h"
#include "Modules/AI/Manager/NavMeshData.h"
#include "Modules/AI/Manager/NavMeshObstacle.h"
#include "Modules/AI/Manager/NavMeshProjectSettings.h"
#include "Modules/AI/Manager/NavMeshSettings.h"
#include "Modules/AI/Manager/OffMeshLink.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_AIModule = {"AI", false};

void RegisterAI(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_AIModule);
    RegisterNavMeshAgentClass();
    RegisterNavMeshObstacleClass();
    RegisterOffMeshLinkClass();
    RegisterNavMeshDataClass();
    RegisterNavMeshProjectSettingsClass();
    RegisterNavMeshSettingsClass();
}

ModuleDeclaration s_AIDeclaration("AI", &RegisterAI);
} // namespace
