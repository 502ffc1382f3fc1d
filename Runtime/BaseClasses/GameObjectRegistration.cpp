// Registers the game object, component, behaviour and transform classes and defines
// the messages game objects and transforms send.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/TransformRegistration.h"

void CreateActiveGameObjectLists();
void DestroyActiveGameObjectLists();

namespace
{
struct GameObjectMessages
{
    EngineMessage layersChanged{"OnLayersChanged", 0};
    EngineMessage didAddComponent{"OnDidAddComponent", 0, Nuvro::Component::GetTypeStatic()};
    EngineMessage didRemoveComponent{"OnDidRemoveComponent", 0, Nuvro::Component::GetTypeStatic()};
};
GameObjectMessages* s_Messages = nullptr;

void InitializeBehaviourClass() { CreateBehaviourManagers(); }
void CleanupBehaviourClass() { DestroyBehaviourManagers(); }
void InitializeGameObjectClass() { CreateActiveGameObjectLists(); }
void CleanupGameObjectClass() { DestroyActiveGameObjectLists(); }
} // namespace

const EngineMessage& GetLayersChangedMessage() { return s_Messages->layersChanged; }
const EngineMessage& GetDidAddComponentMessage() { return s_Messages->didAddComponent; }
const EngineMessage& GetDidRemoveComponentMessage() { return s_Messages->didRemoveComponent; }

void RegisterGameObjectClasses()
{
    if (s_Messages == nullptr)
        s_Messages = NuvroNew<GameObjectMessages>(kMemBaseObject);
    RegisterObjectClass({&GameObject::s_Type, EditorExtension::GetTypeStatic(), "GameObject", "", "Core", 1, sizeof(GameObject),
                         &ProduceObjectOfType<GameObject>, &InitializeGameObjectClass, nullptr, &CleanupGameObjectClass});
    RegisterObjectClass({&Nuvro::Component::s_Type, EditorExtension::GetTypeStatic(), "Component", "Nuvro", "Core", 2, sizeof(Nuvro::Component),
                         &ProduceObjectOfType<Nuvro::Component>});
    RegisterObjectClass({&Behaviour::s_Type, Nuvro::Component::GetTypeStatic(), "Behaviour", "", "Core", 8, sizeof(Behaviour), nullptr,
                         &InitializeBehaviourClass, nullptr, &CleanupBehaviourClass});
    // Every game object has a transform: the class comes with the game-object classes.
    RegisterTransformClasses();
}

void UnregisterGameObjectMessages()
{
    NuvroDelete(s_Messages, kMemBaseObject);
    s_Messages = nullptr;
    UnregisterTransformMessages();
}
