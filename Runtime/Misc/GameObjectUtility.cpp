#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/GameObject.h"

Nuvro::Component* AddComponentUnchecked(GameObject& gameObject, const TypeRecord* type)
{
    if (type == nullptr)
        return nullptr;
    Object* object = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    if (!object->Is<Nuvro::Component>())
    {
        Object::DestroyPersistentAware(object);
        return nullptr;
    }
    Nuvro::Component* component = static_cast<Nuvro::Component*>(object);
    gameObject.AttachComponentNoNotify(component);
    component->ResetToDefaults();
    component->Reset();
    component->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}
