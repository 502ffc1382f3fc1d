// Everything the 2D physics module adds to the engine: its classes, and through the
// settings class's hooks the manager with its player-loop systems.

#include "Modules/Physics2D/Public/Physics2DRegistration.h"

#include "Modules/Physics2D/ColliderTiling.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/ConstantForce2D.h"
#include "Modules/Physics2D/Public/CollisionEffectors2D.h"
#include "Modules/Physics2D/Public/Effector2D.h"
#include "Modules/Physics2D/Public/ForceEffectors2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/2D/SpriteRendererMessages.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"

namespace
{
constexpr const char* kModuleName = "Physics2D";

// The messages this module sends: a composite announcing itself to the colliders of its
// hierarchy, and leaving them; the collision and trigger messages of the contact store,
// which every component that handles them receives, disabled script behaviours too.
// Defined with the classes, before the messages are numbered.
constexpr int32_t kCollision2DMessageOptions = EngineMessage::kSendToScripts | EngineMessage::kInSupportedMessagesMask;
// Held in one struct so that a single construction defines all nine messages together. The type
// given to each is the payload that its sender passes as data, so sender, handler and script
// method have to agree on it.
struct Physics2DMessages
{
    // Options of 0 leave out kSendToScripts: the two composite messages travel between engine
    // components and scripts don't receive them.
    EngineMessage compositeColliderAdded{"OnCompositeColliderAdded", 0, CompositeCollider2D::GetTypeStatic()};
    EngineMessage compositeColliderRemoved{"OnCompositeColliderRemoved", 0, CompositeCollider2D::GetTypeStatic()};
    // The payload of the three collision messages is a core value type looked up by name, not an
    // engine object class, and its name is passed again as the last argument.
    EngineMessage collisionEnter{"OnCollisionEnter2D", kCollision2DMessageOptions, GetCoreValueType("Collision2D"), "Collision2D"};
    EngineMessage collisionExit{"OnCollisionExit2D", kCollision2DMessageOptions, GetCoreValueType("Collision2D"), "Collision2D"};
    EngineMessage collisionStay{"OnCollisionStay2D", kCollision2DMessageOptions, GetCoreValueType("Collision2D"), "Collision2D"};
    // The trigger messages hand over a Collider2D instead of a Collision2D, and unlike the
    // collision messages they do not set kInSupportedMessagesMask.
    EngineMessage triggerEnter{"OnTriggerEnter2D", EngineMessage::kSendToScripts, Collider2D::GetTypeStatic()};
    EngineMessage triggerExit{"OnTriggerExit2D", EngineMessage::kSendToScripts, Collider2D::GetTypeStatic()};
    EngineMessage triggerStay{"OnTriggerStay2D", EngineMessage::kSendToScripts, Collider2D::GetTypeStatic()};
    EngineMessage jointBreak{"OnJointBreak2D", EngineMessage::kSendToScripts, Joint2D::GetTypeStatic()};
};

// A function-local static is built on the first call and lives until program exit, so references
// taken from it stay valid and every caller sees the same message objects. Whoever calls first
// defines all the messages, which is why RegisterPhysics2DClasses makes a call of its own.
Physics2DMessages& GetPhysics2DMessages()
{
    static Physics2DMessages s_Messages;
    return s_Messages;
}

// The cast is unchecked. It holds because each handler below is registered under the same class
// that it names here; registering a handler for another class would make the cast undefined
// behaviour.
template<typename Receiver>
Receiver& ReceiverOf(Object* receiver)
{
    return *static_cast<Receiver*>(receiver);
}

// Payloads arrive as const void*, yet some handlers write to theirs, so constness is dropped here
// and a read-only handler asks for it back, as in ArgumentOf<const Polygon2D>. Null stays null,
// and the callers test for it before they form a reference.
template<typename Argument>
Argument* ArgumentOf(const void* data)
{
    return static_cast<Argument*>(const_cast<void*>(data));
}

// Reads no payload, hence the null argument type at its registration.
void ColliderLayersChanged(Object* receiver, int32_t, const void*) { ReceiverOf<Collider2D>(receiver).RefreshFixtures(); }

// Runs for whichever component joins the game object, not just for effectors; OnComponentAdded
// decides whether the newcomer matters to this collider.
void ColliderDidAddComponent(Object* receiver, int32_t, const void* data)
{
    if (Nuvro::Component* component = ArgumentOf<Nuvro::Component>(data))
        ReceiverOf<Collider2D>(receiver).OnComponentAdded(*component);
}

// Counterpart of ColliderDidAddComponent. It lets a collider drop its attached effector when that
// one goes and take another that remains on the object.
void ColliderDidRemoveComponent(Object* receiver, int32_t, const void* data)
{
    if (Nuvro::Component* component = ArgumentOf<Nuvro::Component>(data))
        ReceiverOf<Collider2D>(receiver).OnComponentRemoved(*component);
}

// One polygon is shared by all colliders that get the message, so it is taken as const: a collider
// that altered it would change what the next one sees.
void ColliderSetPolygon2D(Object* receiver, int32_t, const void* data)
{
    if (const Polygon2D* polygon = ArgumentOf<const Polygon2D>(data))
        ReceiverOf<Collider2D>(receiver).OnSetPolygon2D(*polygon);
}

// The composite is passed on by reference, so a message without one has to end here.
void ColliderCompositeAdded(Object* receiver, int32_t, const void* data)
{
    if (CompositeCollider2D* composite = ArgumentOf<CompositeCollider2D>(data))
        ReceiverOf<Collider2D>(receiver).CompositeAdded(*composite);
}

void ColliderCompositeRemoved(Object* receiver, int32_t, const void* data)
{
    if (CompositeCollider2D* composite = ArgumentOf<CompositeCollider2D>(data))
        ReceiverOf<Collider2D>(receiver).CompositeRemoved(*composite);
}

// A template because the call goes to the concrete collider class: the box and the polygon each
// register their own instance, and the other collider classes register none.
template<typename TiledCollider>
void TilingPropertyChanged(Object* receiver, int32_t, const void* data)
{
    if (const SpriteTilingProperty* property = ArgumentOf<const SpriteTilingProperty>(data))
        ReceiverOf<TiledCollider>(receiver).OnSpriteTilingPropertyChange(*property);
}

// Wakes the body directly, so that a body without colliders also reacts to a layer change.
void RigidbodyLayersChanged(Object* receiver, int32_t, const void*) { ReceiverOf<Rigidbody2D>(receiver).WakeUp(); }

// The payload is deliberately writable: applying the motion marks it through didApply, and a later
// receiver of the same data can then tell that the motion has been used.
void RigidbodyAnimatorMove(Object* receiver, int32_t, const void* data)
{
    if (RootMotionData* motion = ArgumentOf<RootMotionData>(data))
        ReceiverOf<Rigidbody2D>(receiver).ApplyRootMotion(*motion);
}

// Handlers registered for the abstract base also serve the concrete colliders, so what is common
// to all of them belongs here. The last argument of RegisterHandler is the payload type and should
// match the cast inside the handler; null goes with handlers for which no type is declared.
void InitializeCollider2DClass()
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    const TypeRecord* collider = Collider2D::GetTypeStatic();
    const TypeRecord* component = Nuvro::Component::GetTypeStatic();
    const Physics2DMessages& messages = GetPhysics2DMessages();
    table.RegisterHandler(collider, GetLayersChangedMessage(), &ColliderLayersChanged, nullptr);
    table.RegisterHandler(collider, GetDidAddComponentMessage(), &ColliderDidAddComponent, component);
    table.RegisterHandler(collider, GetDidRemoveComponentMessage(), &ColliderDidRemoveComponent, component);
    table.RegisterHandler(collider, GetSetPolygon2DMessage(), &ColliderSetPolygon2D, GetCoreValueType("Polygon2D"));
    table.RegisterHandler(collider, messages.compositeColliderAdded, &ColliderCompositeAdded, CompositeCollider2D::GetTypeStatic());
    table.RegisterHandler(collider, messages.compositeColliderRemoved, &ColliderCompositeRemoved, CompositeCollider2D::GetTypeStatic());
}

// Both the box and the polygon install the tile services, and each class has a cleanup hook that
// removes them. Keep the two calls paired per class when a hook changes.
void InitializeBoxCollider2DClass()
{
    ColliderTiling::InstallTileServices();
    GetMessageDispatchTable().RegisterHandler(BoxCollider2D::GetTypeStatic(), GetSpriteTilingPropertyChangeMessage(),
                                              &TilingPropertyChanged<BoxCollider2D>, nullptr);
}

void CleanupBoxCollider2DClass() { ColliderTiling::RemoveTileServices(); }

void InitializePolygonCollider2DClass()
{
    ColliderTiling::InstallTileServices();
    GetMessageDispatchTable().RegisterHandler(PolygonCollider2D::GetTypeStatic(), GetSpriteTilingPropertyChangeMessage(),
                                              &TilingPropertyChanged<PolygonCollider2D>, nullptr);
}

void CleanupPolygonCollider2DClass() { ColliderTiling::RemoveTileServices(); }

// Rigidbody2D derives from Component and not from Collider2D, so the layer handler of the
// colliders does not cover it and it needs its own.
void InitializeRigidbody2DClass()
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.RegisterHandler(Rigidbody2D::GetTypeStatic(), GetLayersChangedMessage(), &RigidbodyLayersChanged, nullptr);
    table.RegisterHandler(Rigidbody2D::GetTypeStatic(), GetAnimatorMoveBuiltinMessage(), &RigidbodyAnimatorMove,
                          GetCoreValueType("RootMotionData"));
}

// Each rename gives the class, the old field name and the current one, so data saved under
// m_RaycastsHitTriggers is read into m_QueriesHitTriggers. Classes are named by string, which is
// how a PolygonCollider2D rename can stand in the hook of the settings class.
void InitializePhysics2DSettingsClass()
{
    RegisterRenamedSerializedField("Physics2DSettings", "m_RaycastsHitTriggers", "m_QueriesHitTriggers");
    RegisterRenamedSerializedField("Physics2DSettings", "m_RaycastsStartInColliders", "m_QueriesStartInColliders");
    RegisterRenamedSerializedField("Physics2DSettings", "m_MinPenetrationForPenalty", "m_DefaultContactOffset");
    RegisterRenamedSerializedField("PolygonCollider2D", "m_Poly", "m_Points");
    // The instance has to exist first: the next line uses the result of Get() without a null test.
    PhysicsManager2D::CreateInstance();
    PhysicsManager2D::Get()->Initialize();
}

// The field is declared once in the joint base but stored with each concrete joint, so the rename
// is registered for the derived classes as well.
void InitializeJoint2DClass() { RegisterRenamedSerializedFieldForDerived("Joint2D", "m_CollideConnected", "m_EnableCollision"); }

// Shortens the registration of concrete joints: size and factory both come from JointClass, so
// they can't disagree. It passes no hooks, so a joint that needs one has to call
// RegisterObjectClass itself.
template<typename JointClass>
void RegisterJoint2DClass(const TypeRecord* base, const char* name, int32_t persistentID)
{
    RegisterObjectClass({&JointClass::s_Type, base, name, "", kModuleName, persistentID, sizeof(JointClass), &ProduceObjectOfType<JointClass>});
}

// Serves two classes although only AreaEffector2D names it as its hook. Without that registration
// the PlatformEffector2D renames would be lost too.
void InitializeEffectorClasses()
{
    RegisterRenamedSerializedField("AreaEffector2D", "m_ForceDirection", "m_ForceAngle");
    RegisterRenamedSerializedField("PlatformEffector2D", "m_OneWay", "m_UseOneWay");
    RegisterRenamedSerializedField("PlatformEffector2D", "m_SideFriction", "m_UseSideFriction");
    RegisterRenamedSerializedField("PlatformEffector2D", "m_SideBounce", "m_UseSideBounce");
    RegisterRenamedSerializedField("PlatformEffector2D", "m_SideAngleVariance", "m_SideArc");
}

// Reverses the initialization: the manager is cleaned up while it still exists and destroyed
// afterwards. The test covers a shutdown in which no manager was created.
void CleanupPhysics2DSettingsClass()
{
    if (PhysicsManager2D* manager = PhysicsManager2D::Get())
        manager->Cleanup();
    PhysicsManager2D::DestroyInstance();
}
} // namespace

// These accessors are how other code reaches the messages. Each returns a reference into the
// shared struct, so senders and handler registrations use the same object.
const EngineMessage& GetCompositeColliderAddedMessage() { return GetPhysics2DMessages().compositeColliderAdded; }
const EngineMessage& GetCompositeColliderRemovedMessage() { return GetPhysics2DMessages().compositeColliderRemoved; }
const EngineMessage& GetCollisionEnter2DMessage() { return GetPhysics2DMessages().collisionEnter; }
const EngineMessage& GetCollisionExit2DMessage() { return GetPhysics2DMessages().collisionExit; }
const EngineMessage& GetCollisionStay2DMessage() { return GetPhysics2DMessages().collisionStay; }
const EngineMessage& GetTriggerEnter2DMessage() { return GetPhysics2DMessages().triggerEnter; }
const EngineMessage& GetTriggerExit2DMessage() { return GetPhysics2DMessages().triggerExit; }
const EngineMessage& GetTriggerStay2DMessage() { return GetPhysics2DMessages().triggerStay; }
const EngineMessage& GetJointBreak2DMessage() { return GetPhysics2DMessages().jointBreak; }

// Registers base classes before the classes derived from them, an order to keep when adding one.
// Persistent IDs need not rise along the way, but each must be unique, since types are looked up
// by them.
void RegisterPhysics2DClasses()
{
    // Makes a repeated call harmless. ID 50 belongs to Rigidbody2D, registered further down, so
    // finding that very type record under it means an earlier call went through this list. If the
    // ID of Rigidbody2D changes, this number has to change with it.
    if (FindTypeByPersistentID(50) == &Rigidbody2D::s_Type)
        return;
    // The result is dropped on purpose; the call is there to construct the messages now.
    GetPhysics2DMessages();
    // The entries after the class size are the factory, the initialization hook, a slot left null
    // here, and the cleanup hook. Most registrations stop after the factory because their class
    // needs no hooks.
    RegisterObjectClass({&Physics2DSettings::s_Type, GlobalGameManager::GetTypeStatic(), "Physics2DSettings", "", kModuleName, 19,
                         sizeof(Physics2DSettings), &ProduceObjectOfType<Physics2DSettings>, &InitializePhysics2DSettingsClass, nullptr,
                         &CleanupPhysics2DSettingsClass});
    RegisterObjectClass({&PhysicsMaterial2D::s_Type, NamedObject::GetTypeStatic(), "PhysicsMaterial2D", "", kModuleName, 62, sizeof(PhysicsMaterial2D),
                         &ProduceObjectOfType<PhysicsMaterial2D>});
    RegisterObjectClass({&Rigidbody2D::s_Type, Nuvro::Component::GetTypeStatic(), "Rigidbody2D", "", kModuleName, 50, sizeof(Rigidbody2D),
                         &ProduceObjectOfType<Rigidbody2D>, &InitializeRigidbody2DClass});
    // A null factory marks a class that is registered as a base but can't be produced itself. Its
    // hook still runs and sets up the handlers that the concrete colliders share.
    RegisterObjectClass({&Collider2D::s_Type, Behaviour::GetTypeStatic(), "Collider2D", "", kModuleName, 53, sizeof(Collider2D), nullptr,
                         &InitializeCollider2DClass});
    RegisterObjectClass({&CircleCollider2D::s_Type, Collider2D::GetTypeStatic(), "CircleCollider2D", "", kModuleName, 58, sizeof(CircleCollider2D),
                         &ProduceObjectOfType<CircleCollider2D>});
    RegisterObjectClass({&BoxCollider2D::s_Type, Collider2D::GetTypeStatic(), "BoxCollider2D", "", kModuleName, 61, sizeof(BoxCollider2D),
                         &ProduceObjectOfType<BoxCollider2D>, &InitializeBoxCollider2DClass, nullptr, &CleanupBoxCollider2DClass});
    RegisterObjectClass({&PolygonCollider2D::s_Type, Collider2D::GetTypeStatic(), "PolygonCollider2D", "", kModuleName, 60,
                         sizeof(PolygonCollider2D), &ProduceObjectOfType<PolygonCollider2D>, &InitializePolygonCollider2DClass, nullptr,
                         &CleanupPolygonCollider2DClass});
    // A composite is itself a Collider2D, so the handlers registered for that base, those for the
    // composite messages included, apply to it as well.
    RegisterObjectClass({&CompositeCollider2D::s_Type, Collider2D::GetTypeStatic(), "CompositeCollider2D", "", kModuleName, 66,
                         sizeof(CompositeCollider2D), &ProduceObjectOfType<CompositeCollider2D>});
    RegisterObjectClass({&EdgeCollider2D::s_Type, Collider2D::GetTypeStatic(), "EdgeCollider2D", "", kModuleName, 68, sizeof(EdgeCollider2D),
                         &ProduceObjectOfType<EdgeCollider2D>});
    RegisterObjectClass({&CapsuleCollider2D::s_Type, Collider2D::GetTypeStatic(), "CapsuleCollider2D", "", kModuleName, 70,
                         sizeof(CapsuleCollider2D), &ProduceObjectOfType<CapsuleCollider2D>});
    RegisterObjectClass({&Joint2D::s_Type, Behaviour::GetTypeStatic(), "Joint2D", "", kModuleName, 230, sizeof(Joint2D), nullptr,
                         &InitializeJoint2DClass});
    // A second abstract level between Joint2D and most joints. Its ID, 229, is below the 230 of
    // its base, yet it has to come after it.
    RegisterObjectClass({&AnchoredJoint2D::s_Type, Joint2D::GetTypeStatic(), "AnchoredJoint2D", "", kModuleName, 229, sizeof(AnchoredJoint2D), nullptr});
    RegisterJoint2DClass<SpringJoint2D>(AnchoredJoint2D::GetTypeStatic(), "SpringJoint2D", 231);
    RegisterJoint2DClass<DistanceJoint2D>(AnchoredJoint2D::GetTypeStatic(), "DistanceJoint2D", 232);
    RegisterJoint2DClass<HingeJoint2D>(AnchoredJoint2D::GetTypeStatic(), "HingeJoint2D", 233);
    RegisterJoint2DClass<SliderJoint2D>(AnchoredJoint2D::GetTypeStatic(), "SliderJoint2D", 234);
    RegisterJoint2DClass<WheelJoint2D>(AnchoredJoint2D::GetTypeStatic(), "WheelJoint2D", 235);
    RegisterJoint2DClass<FixedJoint2D>(AnchoredJoint2D::GetTypeStatic(), "FixedJoint2D", 255);
    RegisterJoint2DClass<FrictionJoint2D>(AnchoredJoint2D::GetTypeStatic(), "FrictionJoint2D", 256);
    // RelativeJoint2D and TargetJoint2D derive straight from Joint2D, so code written for
    // AnchoredJoint2D must not expect them.
    RegisterJoint2DClass<RelativeJoint2D>(Joint2D::GetTypeStatic(), "RelativeJoint2D", 254);
    RegisterJoint2DClass<TargetJoint2D>(Joint2D::GetTypeStatic(), "TargetJoint2D", 257);
    RegisterObjectClass({&Effector2D::s_Type, Behaviour::GetTypeStatic(), "Effector2D", "", kModuleName, 248, sizeof(Effector2D), nullptr});
    // Carries the hook with the field renames for PlatformEffector2D too, which is why that class
    // is registered without one.
    RegisterObjectClass({&AreaEffector2D::s_Type, Effector2D::GetTypeStatic(), "AreaEffector2D", "", kModuleName, 249, sizeof(AreaEffector2D),
                         &ProduceObjectOfType<AreaEffector2D>, &InitializeEffectorClasses});
    RegisterObjectClass({&PointEffector2D::s_Type, Effector2D::GetTypeStatic(), "PointEffector2D", "", kModuleName, 250, sizeof(PointEffector2D),
                         &ProduceObjectOfType<PointEffector2D>});
    RegisterObjectClass({&PlatformEffector2D::s_Type, Effector2D::GetTypeStatic(), "PlatformEffector2D", "", kModuleName, 251,
                         sizeof(PlatformEffector2D), &ProduceObjectOfType<PlatformEffector2D>});
    RegisterObjectClass({&SurfaceEffector2D::s_Type, Effector2D::GetTypeStatic(), "SurfaceEffector2D", "", kModuleName, 252, sizeof(SurfaceEffector2D),
                         &ProduceObjectOfType<SurfaceEffector2D>});
    RegisterObjectClass({&BuoyancyEffector2D::s_Type, Effector2D::GetTypeStatic(), "BuoyancyEffector2D", "", kModuleName, 253,
                         sizeof(BuoyancyEffector2D), &ProduceObjectOfType<BuoyancyEffector2D>});
    // Only a base for ConstantForce2D here, so it has no factory and has to precede it.
    RegisterObjectClass({&PhysicsUpdateBehaviour2D::s_Type, Behaviour::GetTypeStatic(), "PhysicsUpdateBehaviour2D", "", kModuleName, 246,
                         sizeof(PhysicsUpdateBehaviour2D), nullptr});
    RegisterObjectClass({&ConstantForce2D::s_Type, PhysicsUpdateBehaviour2D::GetTypeStatic(), "ConstantForce2D", "", kModuleName, 247,
                         sizeof(ConstantForce2D), &ProduceObjectOfType<ConstantForce2D>});
}

namespace
{
// The module joins every program that links it, the player among them.
ModuleDescriptor s_Physics2DModule = {"Physics2D", false};

// Entry point for the module system: it first ties the module descriptor to the registry, then
// registers the classes. The guard in RegisterPhysics2DClasses lets other code, such as a test,
// register the classes as well.
void RegisterPhysics2DModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_Physics2DModule);
    RegisterPhysics2DClasses();
}

// Constructed during static initialization, which is how the module makes itself known without
// being called by name. It stands below s_Physics2DModule, and objects of one source file are
// initialized in order of definition, so the descriptor is ready before it.
ModuleDeclaration s_Physics2DDeclaration("Physics2D", &RegisterPhysics2DModule);
} // namespace
