/*
 * Turns a native contact pair snapshot into the script object that a 2D collision message hands to
 * scripts. The registered converter receives the message's raw data and passes it to the creating
 * function, which looks up the script classes and field offsets, builds a native view with its
 * contact points, and copies both into script memory. The settings decide whether the object and
 * its contact array are fresh or the shared pair held in the two statics. Fields are written by
 * byte offset, so the native value types must match the script fields in size and layout.
 */
#include "Modules/Physics2D/Bindings/Collision2DObjects.h"

#include <algorithm>
#include <cstring>

#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingMessageArguments.h"

namespace
{
constexpr int kFirstReusedContactCount = 128;

// With reuse on, the next message overwrites both, so their contents hold only until then.
ScriptRuntime::RunObject<ScriptRuntime::Object> s_ReusedCollision2D;
ScriptRuntime::RunObject<ScriptRuntime::Object> s_ReusedContacts2D;

// Where a field of the collision object lives, found by name.
struct Collision2DLayout
{
    ScriptingClassPtr collision = nullptr;
    ScriptingClassPtr contact = nullptr;
    // Byte offsets from the start of the script object; -1 stands for a field that was not found.
    int collider = -1, otherCollider = -1, rigidbody = -1, otherRigidbody = -1;
    int relativeVelocity = -1, enabled = -1, contactCount = -1, reusedContacts = -1, legacyContacts = -1;
};

int FieldOffset(ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = Scripting::GetFieldByName(klass, name);
    return field != nullptr ? Scripting::GetFieldOffset(field) : -1;
}

// Succeeds only when both classes and all nine fields are found, so a caller never writes through
// an offset of -1.
bool FindCollision2DLayout(Collision2DLayout& layout)
{
    layout.collision = Scripting::FindClass("NuvroEngine.Physics2DModule.dll", "NuvroEngine", "Collision2D");
    layout.contact = Scripting::FindClass("NuvroEngine.Physics2DModule.dll", "NuvroEngine", "ContactPoint2D");
    if (layout.collision == nullptr || layout.contact == nullptr)
        return false;
    // Paired by index with the names below: entry 0 puts the offset of m_Collider into
    // layout.collider. Both lists must keep the same order and length.
    int* offsets[] = {&layout.collider, &layout.otherCollider, &layout.rigidbody, &layout.otherRigidbody, &layout.relativeVelocity,
                      &layout.enabled, &layout.contactCount, &layout.reusedContacts, &layout.legacyContacts};
    const char* names[] = {"m_Collider", "m_OtherCollider", "m_Rigidbody", "m_OtherRigidbody", "m_RelativeVelocity",
                           "m_Enabled", "m_ContactCount", "m_ReusedContacts", "m_LegacyContacts"};
    for (size_t i = 0; i < std::size(names); ++i)
        if ((*offsets[i] = FieldOffset(layout.collision, names[i])) < 0)
            return false;
    return true;
}

template<typename T>
void WriteField(ScriptingObjectPtr object, int offset, const T& value)
{
    std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(T));
}

// References to script objects go through the runtime's own store, unlike the plain values, which
// are copied as bytes.
void StoreField(ScriptingObjectPtr object, int offset, ScriptingObjectPtr value)
{
    ScriptRuntime::StoreReference(reinterpret_cast<ScriptRuntime::Object**>(reinterpret_cast<char*>(object) + offset), value);
}

// The message data must point to a ContactPairSnapshot2D; no data gives a null argument.
ScriptingObjectPtr ConvertCollision2DArgument(const void* data)
{
    return data != nullptr ? CreateCollision2D(*static_cast<const ContactPairSnapshot2D*>(data)) : nullptr;
}
} // namespace

ScriptingObjectPtr CreateCollision2D(const ContactPairSnapshot2D& snapshot)
{
    Collision2DLayout layout;
    if (!FindCollision2DLayout(layout))
        return nullptr;
    Collision2DView view;
    dynamic_array<ContactPoint2DView> points(kMemTempAlloc);
    BuildCollision2DView(snapshot, view, points);
    const int count = int(points.size());

    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool reuse = settings != nullptr && settings->m_ReuseCollisionCallbacks;
    ScriptingObjectPtr collision = nullptr;
    ScriptingArrayPtr contacts = nullptr;
    if (reuse)
    {
        contacts = s_ReusedContacts2D.Get();
        // The array only grows: a first message with 3 points makes 128 elements, one with 200
        // replaces it with 200, and a later one with 5 keeps the 200.
        if (contacts == nullptr || Scripting::GetArrayLength(contacts) < count)
        {
            const int length = contacts == nullptr ? std::max(kFirstReusedContactCount, count) : count;
            s_ReusedContacts2D.Set(ScriptRuntime::Ref<ScriptRuntime::Object>(Scripting::NewArray(layout.contact, int(sizeof(ContactPoint2DView)), length)));
            contacts = s_ReusedContacts2D.Get();
        }
        collision = s_ReusedCollision2D.GetOrMake([&] { return ScriptRuntime::Ref<ScriptRuntime::Object>(Scripting::NewObject(layout.collision)); }).Get();
        // Stored again for every message, because the array may just have been replaced. Only one
        // of the two contact fields holds an array; the other is cleared.
        StoreField(collision, layout.reusedContacts, contacts);
        StoreField(collision, layout.legacyContacts, nullptr);
    }
    else
    {
        contacts = Scripting::NewArray(layout.contact, int(sizeof(ContactPoint2DView)), count);
        collision = Scripting::NewObject(layout.collision);
        StoreField(collision, layout.reusedContacts, nullptr);
        StoreField(collision, layout.legacyContacts, contacts);
    }
    // Only the first count elements are written, so a reused array keeps older points behind them.
    // With no points there is no first element to address.
    if (count > 0)
        std::memcpy(Scripting::GetArrayElementAddress(contacts, 0, int(sizeof(ContactPoint2DView))), points.data(), points.size() * sizeof(ContactPoint2DView));
    WriteField(collision, layout.collider, view.collider);
    WriteField(collision, layout.otherCollider, view.otherCollider);
    WriteField(collision, layout.rigidbody, view.rigidbody);
    WriteField(collision, layout.otherRigidbody, view.otherRigidbody);
    WriteField(collision, layout.relativeVelocity, view.relativeVelocity);
    WriteField(collision, layout.enabled, view.enabled);
    WriteField(collision, layout.contactCount, view.contactCount);
    return collision;
}

void RegisterCollision2DMessageArgument()
{
    SetScriptingMessageArgumentConverter(GetCoreValueType("Collision2D"), &ConvertCollision2DArgument);
}
