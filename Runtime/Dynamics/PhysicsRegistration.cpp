// Everything the 3D physics module adds to the engine: its classes, and through the
// manager class's hooks the kit, the scenes and the player-loop systems.

#include "Runtime/Dynamics/PhysicsRegistration.h"

#include <cstring>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"

namespace
{
constexpr const char* kModuleName = "Physics";

// Start-up hook of the PhysicsManager class, registered below together with CleanupPhysicsModule
// as its counterpart.
void InitializePhysicsModule()
{
    StartPhysicsModule();
}

// The table hands over a plain Object. The unchecked cast holds because this handler is registered
// for the Collider type alone; the same goes for the other handlers here and their own types.
void ColliderLayersChanged(Object* receiver, int32_t, const void*)
{
    static_cast<Collider*>(receiver)->OnLayersChanged();
}

void ColliderForceRecreate(Object* receiver, int32_t, const void*)
{
    static_cast<Collider*>(receiver)->OnForceRecreate();
}

// Registered on the base class. Collider has no producer of its own, so the receivers are boxes,
// meshes and the other derived colliders.
void InitializeColliderClass()
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.RegisterHandler(Collider::GetTypeStatic(), GetLayersChangedMessage(), &ColliderLayersChanged, nullptr);
    table.RegisterHandler(Collider::GetTypeStatic(), GetForceRecreateColliderMessage(), &ColliderForceRecreate, nullptr);
}

// ApplyRootMotion takes the motion data by non-const reference while messages carry const data,
// hence the const_cast. A message without data is ignored.
void RigidbodyAnimatorMove(Object* receiver, int32_t, const void* data)
{
    if (data != nullptr)
        static_cast<Rigidbody*>(receiver)->ApplyRootMotion(*static_cast<RootMotionData*>(const_cast<void*>(data)));
}

// The value type named here describes the message's data and has to match what
// RigidbodyAnimatorMove casts to.
void InitializeRigidbodyClass()
{
    GetMessageDispatchTable().RegisterHandler(Rigidbody::GetTypeStatic(), GetAnimatorMoveBuiltinMessage(), &RigidbodyAnimatorMove,
                                              GetCoreValueType("RootMotionData"));
}

void MeshColliderMeshModified(Object* receiver, int32_t, const void*)
{
    static_cast<MeshCollider*>(receiver)->OnMeshModified();
}

void MeshColliderMeshDeleted(Object* receiver, int32_t, const void*)
{
    static_cast<MeshCollider*>(receiver)->OnMeshDeleted();
}

// A mesh collider follows its mesh through two messages, one for a changed mesh and one for a
// deleted mesh, so each gets its own handler.
void InitializeMeshColliderClass()
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.RegisterHandler(MeshCollider::GetTypeStatic(), GetDidModifyMeshMessage(), &MeshColliderMeshModified, nullptr);
    table.RegisterHandler(MeshCollider::GetTypeStatic(), GetDidModifyMeshDeleteMessage(), &MeshColliderMeshDeleted, nullptr);
}

// Owned here: created by InitializeTerrainColliderClass, deleted by CleanupTerrainColliderClass,
// and null outside that span.
TerrainPhysicsModule* s_TerrainPhysicsModule = nullptr;

// The data is read as a 32-bit value without a null check, so whoever sends the message must
// always pass one.
void TerrainColliderTerrainChanged(Object* receiver, int32_t, const void* data)
{
    static_cast<TerrainCollider*>(receiver)->OnTerrainChanged(*static_cast<const uint32_t*>(data));
}

void InitializeTerrainColliderClass()
{
    // Ties together two names of one field, so that data stored under the one is still read into
    // the other.
    RegisterRenamedSerializedField("TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders");
    // The terrain defines the message; without the terrain module nothing sends it.
    for (EngineMessage* message : GetEngineMessageList())
        if (std::strcmp(message->name, "OnTerrainChanged") == 0)
        {
            // The message is found by its text name in the engine's list, which means it must
            // already be in that list when this hook runs. The first match is enough.
            GetMessageDispatchTable().RegisterHandler(TerrainCollider::GetTypeStatic(), *message, &TerrainColliderTerrainChanged, nullptr);
            break;
        }
    // The guard keeps a second call from allocating another module and losing the first.
    if (s_TerrainPhysicsModule == nullptr)
    {
        s_TerrainPhysicsModule = new TerrainPhysicsModule();
        SetITerrainPhysics(s_TerrainPhysicsModule);
    }
}

// Withdraws the interface only if it still points at this module, so an implementation installed
// by someone else stays in place. That happens before the delete, leaving no pointer to a freed
// object, and the null afterwards lets a later start-up create the module anew.
void CleanupTerrainColliderClass()
{
    if (GetITerrainPhysics() == s_TerrainPhysicsModule)
        SetITerrainPhysics(nullptr);
    delete s_TerrainPhysicsModule;
    s_TerrainPhysicsModule = nullptr;
}
} // namespace

// Adds the physics types to the engine's registry, each with its base type, persistent ID, size,
// producer and optional hooks. The ID is the key a type is looked up by, so each must stay unique
// and unchanged. Base classes come before the classes derived from them.
void RegisterPhysicsClasses()
{
    // The manager's type stands for the whole set: if ID 55 already leads to it, everything below
    // has been registered, and a repeated call does nothing.
    if (FindTypeByPersistentID(55) == &PhysicsManager::s_Type)
        return;
    // The only entry whose hooks start and stop the module as a whole; the other hooks set up a
    // single class.
    RegisterObjectClass({&PhysicsManager::s_Type, GlobalGameManager::GetTypeStatic(), "PhysicsManager", "", kModuleName, 55, sizeof(PhysicsManager),
                         &ProduceObjectOfType<PhysicsManager>, &InitializePhysicsModule, nullptr, &CleanupPhysicsModule});
    RegisterObjectClass({&Rigidbody::s_Type, Nuvro::Component::GetTypeStatic(), "Rigidbody", "", kModuleName, 54, sizeof(Rigidbody),
                         &ProduceObjectOfType<Rigidbody>, &InitializeRigidbodyClass});
    RegisterObjectClass({&ConstantForce::s_Type, Behaviour::GetTypeStatic(), "ConstantForce", "", kModuleName, 75, sizeof(ConstantForce),
                         &ProduceObjectOfType<ConstantForce>});
    // The null producer means a plain Collider cannot be created through the registry; it serves
    // as a base type only. Joint below is registered the same way.
    RegisterObjectClass({&Collider::s_Type, Nuvro::Component::GetTypeStatic(), "Collider", "", kModuleName, 56, sizeof(Collider), nullptr,
                         &InitializeColliderClass});
    RegisterObjectClass({&BoxCollider::s_Type, Collider::GetTypeStatic(), "BoxCollider", "", kModuleName, 65, sizeof(BoxCollider),
                         &ProduceObjectOfType<BoxCollider>});
    RegisterObjectClass({&SphereCollider::s_Type, Collider::GetTypeStatic(), "SphereCollider", "", kModuleName, 135, sizeof(SphereCollider),
                         &ProduceObjectOfType<SphereCollider>});
    RegisterObjectClass({&CapsuleCollider::s_Type, Collider::GetTypeStatic(), "CapsuleCollider", "", kModuleName, 136, sizeof(CapsuleCollider),
                         &ProduceObjectOfType<CapsuleCollider>});
    RegisterObjectClass({&MeshCollider::s_Type, Collider::GetTypeStatic(), "MeshCollider", "", kModuleName, 64, sizeof(MeshCollider),
                         &ProduceObjectOfType<MeshCollider>, &InitializeMeshColliderClass});
    // Listed under a module name of its own, and the only collider with a cleanup hook, since its
    // start-up allocates the terrain module.
    RegisterObjectClass({&TerrainCollider::s_Type, Collider::GetTypeStatic(), "TerrainCollider", "", "TerrainPhysics", 154, sizeof(TerrainCollider),
                         &ProduceObjectOfType<TerrainCollider>, &InitializeTerrainColliderClass, nullptr, &CleanupTerrainColliderClass});
    RegisterObjectClass({&Joint::s_Type, Nuvro::Component::GetTypeStatic(), "Joint", "", kModuleName, 57, sizeof(Joint), nullptr});
    RegisterObjectClass({&HingeJoint::s_Type, Joint::GetTypeStatic(), "HingeJoint", "", kModuleName, 59, sizeof(HingeJoint),
                         &ProduceObjectOfType<HingeJoint>});
    RegisterObjectClass({&FixedJoint::s_Type, Joint::GetTypeStatic(), "FixedJoint", "", kModuleName, 138, sizeof(FixedJoint),
                         &ProduceObjectOfType<FixedJoint>});
    RegisterObjectClass({&SpringJoint::s_Type, Joint::GetTypeStatic(), "SpringJoint", "", kModuleName, 145, sizeof(SpringJoint),
                         &ProduceObjectOfType<SpringJoint>});
    RegisterObjectClass({&CharacterJoint::s_Type, Joint::GetTypeStatic(), "CharacterJoint", "", kModuleName, 144, sizeof(CharacterJoint),
                         &ProduceObjectOfType<CharacterJoint>});
    RegisterObjectClass({&ConfigurableJoint::s_Type, Joint::GetTypeStatic(), "ConfigurableJoint", "", kModuleName, 153, sizeof(ConfigurableJoint),
                         &ProduceObjectOfType<ConfigurableJoint>});
    // Also a Collider by type, so code that handles colliders in general meets it too; its
    // start-up hook is a static method of the class itself.
    RegisterObjectClass({&CharacterController::s_Type, Collider::GetTypeStatic(), "CharacterController", "", kModuleName, 143,
                         sizeof(CharacterController), &ProduceObjectOfType<CharacterController>, &CharacterController::InitializeClass});
    RegisterObjectClass({&PhysicMaterial::s_Type, NamedObject::GetTypeStatic(), "PhysicMaterial", "", kModuleName, 134, sizeof(PhysicMaterial),
                         &ProduceObjectOfType<PhysicMaterial>});
}

namespace
{
// The module joins every program that links it, the player among them.
ModuleDescriptor s_PhysicsModule = {"Physics", false};

// Called with the engine's callback registry; it adds the module's descriptor and then its
// classes.
void RegisterPhysicsModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_PhysicsModule);
    RegisterPhysicsClasses();
}

// Constructed during static initialisation, before main, which is how the module announces itself
// without being called by name. Only the callback is handed over here; the classes are registered
// when it runs.
ModuleDeclaration s_PhysicsDeclaration("Physics", &RegisterPhysicsModule);
} // namespace
