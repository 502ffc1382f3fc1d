/*
 * Builds the script Collision object, with its array of contacts, from a native collision record
 * as seen by the side that receives the message. MakeScriptCollisionObject finds the script
 * classes and field offsets, picks the other body and collider, obtains new or reused objects, and
 * then writes the fields and contacts by offset. The reused objects live in two file-level slots
 * shared by all messages. RegisterCollisionScriptObjects hands the maker to the module.
 */
#include "Runtime/Dynamics/Bindings/CollisionBindings.h"

#include <algorithm>
#include <cstring>

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/CollisionCallbacks.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// The script ContactPoint, field for field.
struct ScriptContactPoint
{
    Vector3f point;
    Vector3f normal;
    // Colliders are held as instance IDs, not references, so a whole contact can be copied as
    // plain bytes. An ID of 0 stands for no collider.
    int32_t thisCollider;
    int32_t otherCollider;
    float separation;
};
// Two vectors of 12 bytes and three 4-byte values give 24 + 12 = 36. A change of size would shift
// every array element after the first.
static_assert(sizeof(ScriptContactPoint) == 36, "the script's contact record has this layout");

// The classes and field offsets of this run's script side.
struct CollisionClasses
{
    ScriptingClassPtr collision = nullptr;
    ScriptingClassPtr contactPoint = nullptr;
    // An offset of -1 means the field was not found.
    int impulse = -1;
    int relativeVelocity = -1;
    int rigidbody = -1;
    int collider = -1;
    int contactCount = -1;
    int reusedContacts = -1;
    int legacyContacts = -1;
};

int FieldOffset(ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = Scripting::GetFieldByName(klass, name);
    return field != nullptr ? Scripting::GetFieldOffset(field) : -1;
}

// Succeeds only when both classes and all seven offsets are found. After a failure the struct may
// be partly filled and must not be used.
bool FindCollisionClasses(CollisionClasses& classes)
{
    classes.collision = Scripting::FindClass("NuvroEngine.PhysicsModule.dll", "NuvroEngine", "Collision");
    classes.contactPoint = Scripting::FindClass("NuvroEngine.PhysicsModule.dll", "NuvroEngine", "ContactPoint");
    if (classes.collision == nullptr || classes.contactPoint == nullptr)
        return false;
    classes.impulse = FieldOffset(classes.collision, "m_Impulse");
    classes.relativeVelocity = FieldOffset(classes.collision, "m_RelativeVelocity");
    classes.rigidbody = FieldOffset(classes.collision, "m_Rigidbody");
    classes.collider = FieldOffset(classes.collision, "m_Collider");
    classes.contactCount = FieldOffset(classes.collision, "m_ContactCount");
    classes.reusedContacts = FieldOffset(classes.collision, "m_ReusedContacts");
    classes.legacyContacts = FieldOffset(classes.collision, "m_LegacyContacts");
    for (int offset : {classes.impulse, classes.relativeVelocity, classes.rigidbody, classes.collider, classes.contactCount, classes.reusedContacts,
                       classes.legacyContacts})
        if (offset < 0)
            return false;
    return true;
}

// With the manager's reuse setting on, one Collision and one contact array serve every
// message of a run: the array holds at least 64 entries and grows to the largest count.
ScriptRuntime::RunObject<ScriptRuntime::Object> s_ReusedCollision;
ScriptRuntime::RunObject<ScriptRuntime::Object> s_ReusedContacts;

// For plain values only: T must have the size of the script field, or neighbouring fields are
// overwritten. References go through WriteReference.
template<typename T>
void WriteValue(ScriptingObjectPtr object, int offset, const T& value)
{
    std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(T));
}

// Accepts null, which clears the field; this matters for a reused object that still holds earlier
// references.
void WriteReference(ScriptingObjectPtr object, int offset, ScriptingObjectPtr value)
{
    ScriptRuntime::StoreReference(reinterpret_cast<ScriptRuntime::Object**>(reinterpret_cast<char*>(object) + offset), value);
}

ScriptingObjectPtr WrapperOf(::Object* object)
{
    return object != nullptr ? Scripting::GetScriptingWrapper(object) : nullptr;
}
} // namespace

ScriptingObjectPtr MakeScriptCollisionObject(const CollisionRecord& record)
{
    CollisionClasses classes;
    if (!FindCollisionClasses(classes))
        return nullptr;
    // Side 0 receiving sees side 1 as the other, and the velocity turned round.
    const bool sideOne = record.flipped != 0;
    // With flipped 0 the receiver is side 0: the other body is body1, and a recorded velocity of
    // (0, -3, 0) is given as (0, 3, 0). With flipped set, the other body is body0 and the velocity
    // stays as recorded.
    Rigidbody* otherBody = sideOne ? record.body0 : record.body1;
    Collider* otherCollider = sideOne ? record.collider0 : record.collider1;
    const Vector3f relativeVelocity = sideOne ? record.relativeVelocity : -record.relativeVelocity;
    const int count = int(record.contacts.size());

    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager the call falls back to fresh objects.
    const bool reuse = manager != nullptr && manager->m_ReuseCollisionCallbacks;
    ScriptingObjectPtr collision = nullptr;
    ScriptingArrayPtr contacts = nullptr;
    if (reuse)
    {
        contacts = s_ReusedContacts.Get();
        // The array is replaced only when it is too short. A first message with 3 contacts
        // allocates 64 entries, one with 70 replaces them with 70, and a later one with 10 keeps
        // the 70.
        if (contacts == nullptr || Scripting::GetArrayLength(contacts) < count)
        {
            const int length = contacts == nullptr ? std::max(count, 64) : count;
            contacts = Scripting::NewArray(classes.contactPoint, int(sizeof(ScriptContactPoint)), length);
            s_ReusedContacts.Set(ScriptRuntime::Ref<ScriptRuntime::Object>(contacts));
        }
        // The same object is handed out again, so a script that holds on to it sees it overwritten
        // by the next message.
        collision = s_ReusedCollision.Get();
        if (collision == nullptr)
        {
            collision = Scripting::NewObject(classes.collision);
            s_ReusedCollision.Set(ScriptRuntime::Ref<ScriptRuntime::Object>(collision));
        }
    }
    else
    {
        collision = Scripting::NewObject(classes.collision);
        // A fresh array has exactly one entry per contact, and none when the record has no
        // contacts.
        contacts = Scripting::NewArray(classes.contactPoint, int(sizeof(ScriptContactPoint)), count);
    }
    if (collision == nullptr || contacts == nullptr)
        return nullptr;
    WriteValue(collision, classes.impulse, record.impulse);
    WriteValue(collision, classes.relativeVelocity, relativeVelocity);
    WriteReference(collision, classes.rigidbody, WrapperOf(otherBody));
    WriteReference(collision, classes.collider, WrapperOf(otherCollider));
    // The count is stored separately because a reused array can be longer; entries past it still
    // hold earlier contacts.
    WriteValue(collision, classes.contactCount, int32_t(count));
    // Exactly one of the two array fields is set and the other is cleared, which tells the script
    // side which mode filled the object.
    WriteReference(collision, classes.reusedContacts, reuse ? contacts : nullptr);
    WriteReference(collision, classes.legacyContacts, reuse ? nullptr : contacts);
    for (int i = 0; i < count; ++i)
    {
        const ContactRecord& contact = record.contacts[size_t(i)];
        const Collider* own = sideOne ? contact.collider1 : contact.collider0;
        const Collider* other = sideOne ? contact.collider0 : contact.collider1;
        // The normal is turned for side 1, whereas the velocity is turned for side 0. A recorded
        // normal of (0, 1, 0) reaches side 1 as (0, -1, 0).
        const ScriptContactPoint point{contact.point, sideOne ? -contact.normal : contact.normal, own != nullptr ? own->GetInstanceID() : 0,
                                       other != nullptr ? other->GetInstanceID() : 0, contact.separation};
        std::memcpy(Scripting::GetArrayElementAddress(contacts, i, int(sizeof(ScriptContactPoint))), &point, sizeof(point));
    }
    return collision;
}

namespace
{
struct CollisionObjectsRegistrar
{
    CollisionObjectsRegistrar() { AddInternalCallRegistrar(&RegisterCollisionScriptObjects); }
} s_CollisionObjectsRegistrar;
} // namespace

// Runs from the registrar above and also from RegisterPhysicsInternalCalls, so it has to stay
// harmless to repeat.
void RegisterCollisionScriptObjects()
{
    SetScriptCollisionMaker(&MakeScriptCollisionObject);
}
