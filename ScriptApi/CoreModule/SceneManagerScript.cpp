#include "ScriptApi/CoreModule/SceneManagerScript.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::SceneManagement
{
namespace
{
SceneManager::Notifications s_Notifications;
}

void SceneManager::Internal_SceneLoaded(Scene scene, int32_t mode)
{
    ++s_Notifications.loadedCount;
    s_Notifications.lastLoaded = scene;
    s_Notifications.lastLoadMode = mode;
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    ++s_Notifications.unloadedCount;
    s_Notifications.lastUnloaded = scene;
}

void SceneManager::Internal_ActiveSceneChanged(Scene previous, Scene next)
{
    ++s_Notifications.activeChangedCount;
    s_Notifications.previousActive = previous;
    s_Notifications.active = next;
}

const SceneManager::Notifications& SceneManager::GetNotifications()
{
    return s_Notifications;
}

void SceneManager::ResetNotifications()
{
    s_Notifications = Notifications();
}
} // namespace NuvroEngine::SceneManagement

using NuvroEngine::SceneManagement::Scene;
using NuvroEngine::SceneManagement::SceneManager;

NUVRO_SCRIPT_STRUCT(Scene, "NuvroEngine.CoreModule.dll", "NuvroEngine.SceneManagement", "Scene")
{
    c.Field("m_Handle", &Scene::m_Handle);
}

NUVRO_SCRIPT_CLASS(SceneManager, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.SceneManagement", "SceneManager")
{
    c.Method("Internal_SceneLoaded", &SceneManager::Internal_SceneLoaded);
    c.Method("Internal_SceneUnloaded", &SceneManager::Internal_SceneUnloaded);
    c.Method("Internal_ActiveSceneChanged", &SceneManager::Internal_ActiveSceneChanged);
}
