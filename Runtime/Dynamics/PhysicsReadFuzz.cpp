// Feeds arbitrary bytes to the stream readers of the 3D physics records (manager, body,
// constant force, material, box, sphere and capsule colliders) and to their
// checked reads against their own type trees, then loads the record with the kit up (a
// body on an active game object joins the default scene and is stepped): any input must
// give a partial read and values the kit accepts or refuses with a report, never a crash,
// an unbounded allocation or a library assertion. The first byte picks the record and,
// with bit 7, the byte order.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/ProcessExit.h"

namespace
{
constexpr int kRecordCount = 8;

void IgnoreExit(int) {}

Object* MakeRecord(uint8_t selector)
{
    switch (selector % kRecordCount)
    {
        case 0: return NewObject<PhysicsManager>();
        case 1: return NewObject<Rigidbody>();
        case 2: return NewObject<ConstantForce>();
        case 3: return NewObject<PhysicMaterial>();
        case 4: return NewObject<BoxCollider>();
        case 5: return NewObject<SphereCollider>();
        case 6: return NewObject<CapsuleCollider>();
        default: return NewObject<TerrainCollider>();
    }
}

// A component is loaded on an active game object and stepped; the game object then goes
// with it. False for records that are not components.
bool LoadOnGameObject(Object& record)
{
    if (!record.Is<Nuvro::Component>())
        return false;
    GameObject* gameObject = NewObject<GameObject>();
    gameObject->ResetToDefaults();
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Transform* transform = NewObject<Transform>();
    transform->ResetToDefaults();
    gameObject->InsertComponentFirst(transform);
    gameObject->Activate();
    Nuvro::Component& component = static_cast<Nuvro::Component&>(record);
    gameObject->AttachComponentNoNotify(&component);
    component.OnLoaded(kDidLoadFromActivation);
    if (record.Is<ConstantForce>())
        static_cast<ConstantForce&>(record).FixedUpdate();
    Simulate(GetDefaultPhysicsSceneHandle(), 0.02f);
    gameObject->WillDestroyGameObject();
    gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
    transform->DetachForDestroy();
    for (size_t i = gameObject->GetComponentCount(); i-- > 0;)
        Object::DestroyPersistentAware(gameObject->GetComponentAt(i));
    Object::DestroyPersistentAware(gameObject);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing([] {
        RegisterGameObjectClasses();
        RegisterPhysicsClasses();
    });
    // The classes' start-up brings the kit and the default scene up.
    static bool started = [] {
        SetProcessExitHook(&IgnoreExit);
        GetTypeRegistry()->CallInitializeCallbacks();
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const bool swapBytes = (selector & 0x80) != 0;
    ++data;
    --size;

    Object* record = MakeRecord(selector);
    ReadFuzzInputBothWays(*record, swapBytes, data, size);
    record->CheckConsistency();
    if (record->Is<PhysicsManager>())
    {
        // The read settings become the manager of the next scene made and of loading.
        SetManagerInContext(kPhysicsManager, record);
        record->OnLoaded(kDefaultAwakeFromLoad);
        const int32_t handle = CreatePhysicsSceneInternal();
        Simulate(handle, 0.02f);
        DestroyPhysicsSceneInternal(handle);
        SetManagerInContext(kPhysicsManager, nullptr);
    }
    else if (record->Is<PhysicMaterial>())
        record->OnLoaded(kDefaultAwakeFromLoad);
    if (!LoadOnGameObject(*record))
        Object::DestroyPersistentAware(record);
    return 0;
}
