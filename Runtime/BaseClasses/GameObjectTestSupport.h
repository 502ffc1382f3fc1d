#pragma once
// Game objects for programs that build scenes without the test fixture (fuzz targets and
// benchmarks): one made as code makes it, with a transform, and its destruction as the
// engine's game-object utility performs it.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

// Inactive until activated.
inline GameObject* MakeGameObjectWithTransform(const Vector3f& position = Vector3f(0, 0, 0))
{
    GameObject* gameObject = NewObject<GameObject>();
    gameObject->ResetToDefaults();
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Transform* transform = NewObject<Transform>();
    transform->ResetToDefaults();
    gameObject->InsertComponentFirst(transform);
    transform->SetPosition(position);
    return gameObject;
}

// The transform leaves its tree before the objects leave the registry. The game object
// must have no children.
inline void DestroyGameObjectWithComponents(GameObject* gameObject)
{
    gameObject->WillDestroyGameObject();
    gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
    if (Transform* transform = gameObject->QueryComponent<Transform>())
        transform->DetachForDestroy();
    for (size_t i = gameObject->GetComponentCount(); i-- > 0;)
        Object::DestroyPersistentAware(gameObject->GetComponentAt(i));
    Object::DestroyPersistentAware(gameObject);
}
