// Everything the 2D physics module adds to the engine: its classes, and through the
// settings class's hooks the manager with its player-loop systems.

#include "Modules/Physics2D/Public/Physics2DModule.h"

#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/ConstantForce2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"

namespace
{
constexpr const char* kModuleName = "Physics2D";

// Passed along with the settings class's registration as its initialize hook. It registers the
// field renames before it creates the manager.
void InitializePhysics2DSettingsClass()
{
    // Maps the field name found in older data to the current one, so that values stored under the
    // first name still load.
    RegisterRenamedSerializedField("Physics2DSettings", "m_RaycastsHitTriggers", "m_QueriesHitTriggers");
    RegisterRenamedSerializedField("Physics2DSettings", "m_RaycastsStartInColliders", "m_QueriesStartInColliders");
    RegisterRenamedSerializedField("Physics2DSettings", "m_MinPenetrationForPenalty", "m_DefaultContactOffset");
    // This rename belongs to the polygon collider but is registered here, because the settings
    // class is the only one in this module with an initialize hook.
    RegisterRenamedSerializedField("PolygonCollider2D", "m_Poly", "m_Points");
    // The instance must exist before the next line, which uses the result of Get without a null
    // check.
    PhysicsManager2D::CreateInstance();
    PhysicsManager2D::Get()->Initialize();
}

void CleanupPhysics2DSettingsClass()
{
    // Cleanup has to run while the instance is alive, so it precedes the destruction. The null
    // test lets this hook run when no manager was created.
    if (PhysicsManager2D* manager = PhysicsManager2D::Get())
        manager->Cleanup();
    PhysicsManager2D::DestroyInstance();
}
} // namespace

void RegisterPhysics2DClasses()
{
    // Makes repeated calls harmless: Rigidbody2D under its ID 50 stands for the whole set.
    // Comparing the type itself means that another class found under that ID does not count as
    // this module being registered.
    if (FindTypeByPersistentID(50) == &Rigidbody2D::s_Type)
        return;
    // The number after the module name is the class's persistent ID, the key used by the lookup
    // above, so it must be unique and stay the same. This entry alone carries the two hooks that
    // start and stop the manager.
    RegisterObjectClass({&Physics2DSettings::s_Type, GlobalGameManager::GetTypeStatic(), "Physics2DSettings", "", kModuleName, 19,
                         sizeof(Physics2DSettings), &ProduceObjectOfType<Physics2DSettings>, &InitializePhysics2DSettingsClass, nullptr,
                         &CleanupPhysics2DSettingsClass});
    RegisterObjectClass({&PhysicsMaterial2D::s_Type, NamedObject::GetTypeStatic(), "PhysicsMaterial2D", "", kModuleName, 62, sizeof(PhysicsMaterial2D),
                         &ProduceObjectOfType<PhysicsMaterial2D>});
    RegisterObjectClass({&Rigidbody2D::s_Type, Nuvro::Component::GetTypeStatic(), "Rigidbody2D", "", kModuleName, 50, sizeof(Rigidbody2D),
                         &ProduceObjectOfType<Rigidbody2D>});
    // The null producer marks a class that is only a base and is not created through its
    // registration. It is listed before the colliders that name it as their base.
    RegisterObjectClass({&Collider2D::s_Type, Behaviour::GetTypeStatic(), "Collider2D", "", kModuleName, 53, sizeof(Collider2D), nullptr});
    RegisterObjectClass({&CircleCollider2D::s_Type, Collider2D::GetTypeStatic(), "CircleCollider2D", "", kModuleName, 58, sizeof(CircleCollider2D),
                         &ProduceObjectOfType<CircleCollider2D>});
    RegisterObjectClass({&BoxCollider2D::s_Type, Collider2D::GetTypeStatic(), "BoxCollider2D", "", kModuleName, 61, sizeof(BoxCollider2D),
                         &ProduceObjectOfType<BoxCollider2D>});
    RegisterObjectClass({&PolygonCollider2D::s_Type, Collider2D::GetTypeStatic(), "PolygonCollider2D", "", kModuleName, 60,
                         sizeof(PolygonCollider2D), &ProduceObjectOfType<PolygonCollider2D>});
    RegisterObjectClass({&CompositeCollider2D::s_Type, Collider2D::GetTypeStatic(), "CompositeCollider2D", "", kModuleName, 66,
                         sizeof(CompositeCollider2D), &ProduceObjectOfType<CompositeCollider2D>});
    RegisterObjectClass({&EdgeCollider2D::s_Type, Collider2D::GetTypeStatic(), "EdgeCollider2D", "", kModuleName, 68, sizeof(EdgeCollider2D),
                         &ProduceObjectOfType<EdgeCollider2D>});
    RegisterObjectClass({&CapsuleCollider2D::s_Type, Collider2D::GetTypeStatic(), "CapsuleCollider2D", "", kModuleName, 70,
                         sizeof(CapsuleCollider2D), &ProduceObjectOfType<CapsuleCollider2D>});
    // Another base without a producer, registered ahead of ConstantForce2D, which derives from it.
    RegisterObjectClass({&PhysicsUpdateBehaviour2D::s_Type, Behaviour::GetTypeStatic(), "PhysicsUpdateBehaviour2D", "", kModuleName, 246,
                         sizeof(PhysicsUpdateBehaviour2D), nullptr});
    RegisterObjectClass({&ConstantForce2D::s_Type, PhysicsUpdateBehaviour2D::GetTypeStatic(), "ConstantForce2D", "", kModuleName, 247,
                         sizeof(ConstantForce2D), &ProduceObjectOfType<ConstantForce2D>});
}
