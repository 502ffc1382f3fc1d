#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Transform/Transform.h"

namespace
{
RuntimeSceneManager* s_Manager = nullptr;

int32_t HandleOf(const RuntimeScene* scene) { return scene != nullptr ? scene->GetHandle() : 0; }
} // namespace

RuntimeScene::RuntimeScene(MemLabelId label) : m_Label(label), m_Handle(Object::AllocateNextInstanceID())
{
}

RuntimeScene::~RuntimeScene()
{
    while (ListNode<Transform>* node = m_Roots.first())
    {
        node->GetData()->SetSceneInternal(nullptr);
        node->RemoveFromList();
    }
}

void RuntimeScene::AddRoot(Transform& transform)
{
    ListNode<Transform>& node = transform.GetSceneRootNode();
    if (node.IsInList())
        return;
    m_Roots.push_back(node);
    transform.SetSceneInternal(this);
}

void RemoveRootFromScene(Transform& transform)
{
    ListNode<Transform>& node = transform.GetSceneRootNode();
    if (!node.IsInList())
        return;
    node.RemoveFromList();
    transform.SetSceneInternal(nullptr);
}

void NotifyRootSceneChanged(GameObject& gameObject, RuntimeScene* newScene, RuntimeScene* previousScene)
{
    if (newScene == previousScene)
        return;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.objectSceneChanged.Invoke(&gameObject, HandleOf(newScene));
    if (HandleOf(newScene) != HandleOf(previousScene))
        callbacks.objectSceneHandleChanged.Invoke(&gameObject, HandleOf(newScene));
}

RuntimeSceneManager::RuntimeSceneManager() : m_LoadedScenes(kMemSceneManager), m_IntegratingScenes(kMemSceneManager)
{
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    for (RuntimeScene* scene : m_LoadedScenes)
        NuvroDelete(scene, scene->GetMemoryLabel());
}

RuntimeScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (RuntimeScene* scene : m_LoadedScenes)
        if (scene->GetHandle() == handle)
            return scene;
    return nullptr;
}

RuntimeScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
}

bool RuntimeSceneManager::SetActiveScene(RuntimeScene* scene)
{
    if (scene == nullptr || scene == m_ActiveScene || GetSceneByHandle(scene->GetHandle()) != scene)
        return false;
    const int32_t previous = HandleOf(m_ActiveScene);
    m_ActiveScene = scene;
    GetGlobalCallbacks().activeSceneChanged.Invoke(previous, scene->GetHandle());
    return true;
}

RuntimeScene* RuntimeSceneManager::GetSceneForNewRoots() const
{
    if (!m_IntegratingScenes.empty())
        return m_IntegratingScenes.back();
    return GetActiveScene();
}

RuntimeScene* RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    RuntimeScene* scene = NuvroNew<RuntimeScene>(kMemSceneManager, kMemSceneManager);
    m_LoadedScenes.push_back(scene);
    SetActiveScene(scene);
    return scene;
}

void RuntimeSceneManager::BeginSceneIntegration(RuntimeScene* scene)
{
    m_IntegratingScenes.push_back(scene);
}

void RuntimeSceneManager::EndSceneIntegration(RuntimeScene* scene)
{
    if (m_IntegratingScenes.empty())
        return;
    Assert(m_IntegratingScenes.back() == scene);
    m_IntegratingScenes.pop_back();
    if (m_ActiveScene == nullptr)
        SetActiveScene(scene);
}

bool RuntimeSceneManager::RemoveScene(RuntimeScene* scene)
{
    for (size_t i = 0; i < m_LoadedScenes.size(); ++i)
    {
        if (m_LoadedScenes[i] != scene)
            continue;
        m_LoadedScenes.erase(m_LoadedScenes.begin() + i);
        for (size_t j = m_IntegratingScenes.size(); j-- > 0;)
            if (m_IntegratingScenes[j] == scene)
                m_IntegratingScenes.erase(m_IntegratingScenes.begin() + j);
        if (m_ActiveScene == scene)
            m_ActiveScene = nullptr;
        NuvroDelete(scene, scene->GetMemoryLabel());
        return true;
    }
    return false;
}

RuntimeSceneManager* GetRuntimeSceneManager() { return s_Manager; }

void SetRuntimeSceneManager(RuntimeSceneManager* manager) { s_Manager = manager; }
