// Installs, when the engine registers its modules, the hooks through which script
// behaviours join the render manager's OnRenderObject list and their camera's image
// effects, and through which cameras and the render manager call the behaviours back.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Nova/NovaBehaviour.h"

namespace
{
void AddNovaOnRenderObject(ListNode<Behaviour>& node)
{
    if (RenderManager* manager = GetRenderManager())
        manager->AddOnRenderObject(node);
}

// Only script behaviours join the render manager's list.
void SendNovaOnRenderObject(Behaviour& behaviour)
{
    static_cast<NovaBehaviour&>(behaviour).RenderObject();
}

// The one callback of every script image effect, so that cameras match the entries of
// one behaviour.
void RenderNovaImageEffect(Behaviour& behaviour, RenderTexture* source, RenderTexture* destination)
{
    NovaBehaviour::RenderImageCallback(static_cast<NovaBehaviour&>(behaviour), source, destination);
}

Camera::ImageFilter CameraImageFilter(const NovaBehaviour::ImageFilterEntry& entry)
{
    return Camera::ImageFilter{entry.behaviour, &RenderNovaImageEffect, entry.transformsToLDR, entry.kind};
}

void AddNovaImageFilter(GameObject& gameObject, const NovaBehaviour::ImageFilterEntry& entry)
{
    if (Camera* camera = gameObject.QueryComponent<Camera>())
        camera->AddImageFilter(CameraImageFilter(entry));
}

void RemoveNovaImageFilter(GameObject& gameObject, const NovaBehaviour::ImageFilterEntry& entry)
{
    if (Camera* camera = gameObject.QueryComponent<Camera>())
        camera->RemoveImageFilter(CameraImageFilter(entry));
}

void AddGameObjectNovaImageEffects(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObject();
    if (gameObject == nullptr)
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject->GetComponentAt(i);
        if (!IsObjectNovaBehaviour(component))
            continue;
        NovaBehaviour& behaviour = *static_cast<NovaBehaviour*>(component);
        if (behaviour.GetEnabled() && behaviour.IsRegistered())
            behaviour.AddImageEffect();
    }
}

void RegisterNovaCameraBridge(ModuleCallbackRegistry&)
{
    NovaBehaviourRenderHooks& nova = GetNovaBehaviourRenderHooks();
    nova.addOnRenderObject = &AddNovaOnRenderObject;
    nova.addImageFilter = &AddNovaImageFilter;
    nova.removeImageFilter = &RemoveNovaImageFilter;
    CameraRenderHooks& camera = GetCameraRenderHooks();
    camera.sendOnRenderObject = &SendNovaOnRenderObject;
    camera.addGameObjectImageEffects = &AddGameObjectNovaImageEffects;
}

ModuleDeclaration s_NovaCameraBridgeModule("ScriptingNovaCamera", &RegisterNovaCameraBridge);
} // namespace
