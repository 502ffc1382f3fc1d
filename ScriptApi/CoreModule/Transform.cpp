/*
 * Gives scripts the working half of the transform classes. Most methods make one internal call,
 * passing the object itself first and vectors or rotations as pointers to their floats; a value
 * result is written by the call into a local that is then returned, and an object result is cast
 * back to a transform. Euler angles, axis vectors, Translate and the Rotate family combine those
 * methods, so they always work from the engine's current pose and keep no copy here. The child
 * enumerator adds just an index on top of childCount and GetChild. The registration blocks at the
 * end tie the methods to their script names.
 */
#include "ScriptApi/CoreModule/Transform.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/TransformCalls.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using TransformPointer = ScriptRuntime::Object*;
using TransformResult = Ref<ScriptRuntime::Object>;

// The calls below see bare float pointers, so a padded or widened struct would shift what they
// read and write. The sizes must be exactly 3, 4 and 16 floats, which is 12, 16 and 64 bytes with
// a four-byte float. The test covers size alone; the order of the fields has to be kept by hand.
static_assert(sizeof(Vector3) == 3 * sizeof(float) && sizeof(Quaternion) == 4 * sizeof(float) && sizeof(Matrix4x4) == 16 * sizeof(float),
              "script values cross as their floats in field order");

// One call object for each engine entry, shared by all transforms, so the transform concerned is
// the first argument at each use. The pair for the world position sits in the header instead,
// because its callers are inline there.
ScriptCall<TransformCalls::get_localPosition_Injected> s_GetLocalPosition;
ScriptCall<TransformCalls::set_localPosition_Injected> s_SetLocalPosition;
ScriptCall<TransformCalls::get_rotation_Injected> s_GetRotation;
ScriptCall<TransformCalls::set_rotation_Injected> s_SetRotation;
ScriptCall<TransformCalls::get_localRotation_Injected> s_GetLocalRotation;
ScriptCall<TransformCalls::set_localRotation_Injected> s_SetLocalRotation;
ScriptCall<TransformCalls::get_localScale_Injected> s_GetLocalScale;
ScriptCall<TransformCalls::set_localScale_Injected> s_SetLocalScale;
ScriptCall<TransformCalls::get_lossyScale_Injected> s_GetLossyScale;
ScriptCall<TransformCalls::get_worldToLocalMatrix_Injected> s_GetWorldToLocal;
ScriptCall<TransformCalls::get_localToWorldMatrix_Injected> s_GetLocalToWorld;
ScriptCall<TransformCalls::GetParent> s_GetParent;
ScriptCall<TransformCalls::SetParent> s_SetParent;
ScriptCall<TransformCalls::GetRoot> s_GetRoot;
ScriptCall<TransformCalls::get_childCount> s_GetChildCount;
ScriptCall<TransformCalls::DetachChildren> s_DetachChildren;
ScriptCall<TransformCalls::SetAsFirstSibling> s_SetAsFirstSibling;
ScriptCall<TransformCalls::SetAsLastSibling> s_SetAsLastSibling;
ScriptCall<TransformCalls::SetSiblingIndex> s_SetSiblingIndex;
ScriptCall<TransformCalls::GetSiblingIndex> s_GetSiblingIndex;
ScriptCall<TransformCalls::FindRelativeTransformWithPath> s_FindRelative;
ScriptCall<TransformCalls::IsChildOf> s_IsChildOf;
ScriptCall<TransformCalls::get_hasChanged> s_GetHasChanged;
ScriptCall<TransformCalls::set_hasChanged> s_SetHasChanged;
ScriptCall<TransformCalls::GetChild> s_GetChild;
ScriptCall<TransformCalls::RotateAroundInternal_Injected> s_RotateAround;
ScriptCall<TransformCalls::Internal_LookAt_Injected> s_LookAt;
ScriptCall<TransformCalls::TransformDirection_Injected> s_TransformDirection;
ScriptCall<TransformCalls::InverseTransformDirection_Injected> s_InverseTransformDirection;
ScriptCall<TransformCalls::TransformPoint_Injected> s_TransformPoint;
ScriptCall<TransformCalls::InverseTransformPoint_Injected> s_InverseTransformPoint;

// Pi divided by 180: an angle of 90 degrees becomes about 1.5708 radians.
constexpr float kDegreesToRadians = 0.017453292f;

// Views a vector as its first float. It takes a non-const reference, so callers must hand over a
// named variable; here that is a local or a by-value parameter, and the pointer is good only until
// that method returns.
float* Slot(Vector3& v)
{
    return reinterpret_cast<float*>(&v);
}
float* Slot(Quaternion& q)
{
    return reinterpret_cast<float*>(&q);
}

// Turns the untyped reference an internal call returns into a typed one. It is meant for calls
// whose result is a transform, since the target class is fixed here and not looked up from the
// object.
Ref<Transform> AsTransform(TransformResult found)
{
    return ScriptRuntime::StaticRefCast<Transform>(std::move(found));
}
} // namespace

Vector3 Transform::localPosition()
{
    Vector3 result;
    s_GetLocalPosition(this, Slot(result));
    return result;
}

// Taking the value by copy gives Slot a variable it can point to and leaves the caller's vector
// out of reach of the call; the other setters rely on the same thing.
void Transform::set_localPosition(Vector3 value)
{
    s_SetLocalPosition(this, Slot(value));
}

// The angles are worked out from the quaternion at each read, so they need not match the numbers
// last set: 370 and 10 degrees about y are the same orientation, and the quaternion keeps no count
// of full turns.
Vector3 Transform::eulerAngles()
{
    return rotation().eulerAngles();
}

void Transform::set_eulerAngles(Vector3 value)
{
    set_rotation(Quaternion::Euler(value));
}

Vector3 Transform::localEulerAngles()
{
    return localRotation().eulerAngles();
}

// Replaces the whole local rotation. Changing one angle therefore means reading all three, editing
// one and writing them back.
void Transform::set_localEulerAngles(Vector3 value)
{
    set_localRotation(Quaternion::Euler(value));
}

// The world direction of the local x axis: the unit vector turned by the world rotation. Scale
// plays no part, as only the rotation is read. The up and forward methods do the same for y and z.
Vector3 Transform::right()
{
    return Quaternion::op_Multiply(rotation(), Vector3{1.0f, 0.0f, 0.0f});
}

Vector3 Transform::up()
{
    return Quaternion::op_Multiply(rotation(), Vector3{0.0f, 1.0f, 0.0f});
}

Vector3 Transform::forward()
{
    return Quaternion::op_Multiply(rotation(), Vector3{0.0f, 0.0f, 1.0f});
}

Quaternion Transform::rotation()
{
    Quaternion result;
    s_GetRotation(this, Slot(result));
    return result;
}

void Transform::set_rotation(Quaternion value)
{
    s_SetRotation(this, Slot(value));
}

Quaternion Transform::localRotation()
{
    Quaternion result;
    s_GetLocalRotation(this, Slot(result));
    return result;
}

void Transform::set_localRotation(Quaternion value)
{
    s_SetLocalRotation(this, Slot(value));
}

Vector3 Transform::localScale()
{
    Vector3 result;
    s_GetLocalScale(this, Slot(result));
    return result;
}

void Transform::set_localScale(Vector3 value)
{
    s_SetLocalScale(this, Slot(value));
}

// The class pointers are compared for equality, so a class derived from RectTransform gets no
// warning. The warning does not stop anything; the reparenting below runs in either case.
void Transform::set_parent(Ref<Transform> value)
{
    // Only the exact class: a layout rectangle reparented this way loses its layout values.
    if (ScriptRuntime::GetObjectClass(this) == ScriptRuntime::ClassOf<RectTransform>())
        Debug::LogWarning(System::String::New("The parent of a RectTransform is being set through the parent property, which keeps its world pose; "
                                             "SetParent with worldPositionStays false keeps its layout values instead."),
                          Ref<NuvroEngine::Object>(this));
    SetParent(std::move(value), true);
}

Ref<Transform> Transform::GetParent()
{
    return AsTransform(s_GetParent(this));
}

// A null parent is passed on as a null pointer. This is the one place that reaches the engine's
// reparenting call, so the parent setters and the one-argument overload end here too.
void Transform::SetParent(Ref<Transform> parent, bool worldPositionStays)
{
    s_SetParent(this, parent.Get(), worldPositionStays);
}

Matrix4x4 Transform::worldToLocalMatrix()
{
    Matrix4x4 result;
    // The matrix exposes its own float array, so no Slot overload is needed for it.
    s_GetWorldToLocal(this, result.e);
    return result;
}

Matrix4x4 Transform::localToWorldMatrix()
{
    Matrix4x4 result;
    s_GetLocalToWorld(this, result.e);
    return result;
}

// Example: with a turn of 90 degrees about y, a Self translation of (0, 0, 1) becomes (1, 0, 0) in
// the world, so a transform at (5, 0, 0) moves to (6, 0, 0). With World the same call would end at
// (5, 0, 1).
void Transform::Translate(Vector3 translation, Space relativeTo)
{
    const Vector3 from = position();
    const Vector3 offset = relativeTo == Space::World ? translation : TransformDirection(translation);
    set_position(from + offset);
}

// This tests for Self while Translate tests for World, so a Space value outside the two counts as
// World here and as Self there.
void Transform::Rotate(Vector3 eulers, Space relativeTo)
{
    const Quaternion turn = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self)
    {
        // The turn is the right-hand factor, so it acts in the transform's own frame, before the
        // existing local rotation. Swapping the factors would turn about the parent's axes.
        set_localRotation(Quaternion::op_Multiply(localRotation(), turn));
        return;
    }
    // Read once, because the product below uses it three times and must see the same rotation each
    // time.
    const Quaternion world = rotation();
    // The inner product restates the world turn in the transform's own frame, and multiplying by
    // the world rotation brings it back. For a unit quaternion the whole reduces to turn times
    // world, a turn about the world axes.
    set_rotation(Quaternion::op_Multiply(world, Quaternion::op_Multiply(Quaternion::op_Multiply(Quaternion::Inverse(world), turn), world)));
}

void Transform::RotateAroundInternal(Vector3 axis, float radians)
{
    s_RotateAround(this, Slot(axis), radians);
}

// The engine call takes a world axis in radians, so a Self axis is turned into world space first
// and the degrees are converted on the way. A world axis goes through as given.
void Transform::Rotate(Vector3 axis, float angle, Space relativeTo)
{
    const Vector3 worldAxis = relativeTo == Space::Self ? transform()->TransformDirection(axis) : axis;
    RotateAroundInternal(worldAxis, angle * kDegreesToRadians);
}

void Transform::LookAt(Ref<Transform> target)
{
    // The engine's own truth test is used because a plain pointer check would miss a destroyed
    // object whose script reference is still set. It must come before the target's position is
    // read.
    if (!Object::op_Implicit(target.Get()))
        return;
    Internal_LookAt(target->position(), Vector3{0.0f, 1.0f, 0.0f});
}

void Transform::Internal_LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    s_LookAt(this, Slot(worldPosition), Slot(worldUp));
}

// Both pointers refer to locals of this method: the argument copy is the input and result is the
// output. The three mapping methods below follow the same order, input before output.
Vector3 Transform::TransformDirection(Vector3 direction)
{
    Vector3 result;
    s_TransformDirection(this, Slot(direction), Slot(result));
    return result;
}

Vector3 Transform::InverseTransformDirection(Vector3 direction)
{
    Vector3 result;
    s_InverseTransformDirection(this, Slot(direction), Slot(result));
    return result;
}

Vector3 Transform::TransformPoint(Vector3 point)
{
    Vector3 result;
    s_TransformPoint(this, Slot(point), Slot(result));
    return result;
}

Vector3 Transform::InverseTransformPoint(Vector3 point)
{
    Vector3 result;
    s_InverseTransformPoint(this, Slot(point), Slot(result));
    return result;
}

Ref<Transform> Transform::GetRoot()
{
    return AsTransform(s_GetRoot(this));
}

int32_t Transform::childCount()
{
    return s_GetChildCount(this);
}

void Transform::DetachChildren()
{
    s_DetachChildren(this);
}

void Transform::SetAsFirstSibling()
{
    s_SetAsFirstSibling(this);
}

void Transform::SetAsLastSibling()
{
    s_SetAsLastSibling(this);
}

void Transform::SetSiblingIndex(int32_t index)
{
    s_SetSiblingIndex(this, index);
}

int32_t Transform::GetSiblingIndex()
{
    return s_GetSiblingIndex(this);
}

// Static, so the starting transform is an explicit argument and not this.
Ref<Transform> Transform::FindRelativeTransformWithPath(Ref<Transform> transform, Ref<System::String> path, bool isActiveOnly)
{
    return AsTransform(s_FindRelative(transform.Get(), path.Get(), isActiveOnly));
}

Ref<Transform> Transform::Find(Ref<System::String> name)
{
    // Only null is refused here; an empty name goes on to the engine. The final false means the
    // search is not limited to active objects.
    if (name.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "name");
    return FindRelativeTransformWithPath(Ref<Transform>(this), std::move(name), false);
}

Vector3 Transform::lossyScale()
{
    Vector3 result;
    s_GetLossyScale(this, Slot(result));
    return result;
}

bool Transform::IsChildOf(Ref<Transform> parent)
{
    return s_IsChildOf(this, parent.Get());
}

bool Transform::hasChanged()
{
    return s_GetHasChanged(this);
}

void Transform::set_hasChanged(bool value)
{
    s_SetHasChanged(this, value);
}

// The new enumerator holds a reference to this transform and starts at index -1, so MoveNext has
// to be called before the first Current.
Ref<Transform::ChildEnumerator> Transform::GetEnumerator()
{
    return ScriptRuntime::New<ChildEnumerator>(Ref<Transform>(this));
}

// The index is handed to the engine as given, with no range test on this side.
Ref<Transform> Transform::GetChild(int32_t index)
{
    return AsTransform(s_GetChild(this, index));
}

Ref<Transform> Transform::ChildEnumerator::Current()
{
    // The outer reference is null when the enumerator was made without its constructor argument,
    // so this raises the script exception instead of calling through a null pointer.
    if (m_Outer.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object.");
    return m_Outer->GetChild(m_CurrentIndex);
}

// With two children the index goes from -1 to 0 and 1, both true, then to 2, which is false. If a
// child is removed during the walk, later siblings move down an index, so the next step can pass
// over one.
bool Transform::ChildEnumerator::MoveNext()
{
    if (m_Outer.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object.");
    // Asked anew at each step and before the index moves, so an exception from the call leaves the
    // enumerator where it was.
    const int32_t count = m_Outer->childCount();
    return ++m_CurrentIndex < count;
}

} // namespace NuvroEngine

using NuvroEngine::Component;
using NuvroEngine::RectTransform;
using NuvroEngine::Ref;
using NuvroEngine::Space;
using NuvroEngine::Transform;
using NuvroEngine::Vector3;

// The strings are the names scripts use, so renaming a C++ method must leave them as they are.
// Where a method is overloaded, the static_cast picks the one overload that is bound; SetParent,
// for instance, is bound in its two-argument form.
NUVRO_SCRIPT_CLASS(NuvroEngine::Transform, Component, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Transform")
{
    c.Method("get_position", &Transform::position);
    c.Method("set_position", &Transform::set_position);
    c.Method("get_localPosition", &Transform::localPosition);
    c.Method("set_localPosition", &Transform::set_localPosition);
    c.Method("get_eulerAngles", &Transform::eulerAngles);
    c.Method("set_eulerAngles", &Transform::set_eulerAngles);
    c.Method("get_localEulerAngles", &Transform::localEulerAngles);
    c.Method("set_localEulerAngles", &Transform::set_localEulerAngles);
    c.Method("get_right", &Transform::right);
    c.Method("get_up", &Transform::up);
    c.Method("get_forward", &Transform::forward);
    c.Method("get_rotation", &Transform::rotation);
    c.Method("set_rotation", &Transform::set_rotation);
    c.Method("get_localRotation", &Transform::localRotation);
    c.Method("set_localRotation", &Transform::set_localRotation);
    c.Method("get_localScale", &Transform::localScale);
    c.Method("set_localScale", &Transform::set_localScale);
    c.Method("get_parent", &Transform::parent);
    c.Method("set_parent", &Transform::set_parent);
    c.Method("GetParent", &Transform::GetParent);
    c.Method("SetParent", static_cast<void (Transform::*)(Ref<Transform>, bool)>(&Transform::SetParent));
    c.Method("Translate", static_cast<void (Transform::*)(Vector3, Space)>(&Transform::Translate));
    c.Method("Rotate", static_cast<void (Transform::*)(Vector3, Space)>(&Transform::Rotate));
    c.Method("LookAt", static_cast<void (Transform::*)(Ref<Transform>)>(&Transform::LookAt));
    c.Method("TransformDirection", &Transform::TransformDirection);
    c.Method("InverseTransformDirection", &Transform::InverseTransformDirection);
    c.Method("TransformPoint", static_cast<Vector3 (Transform::*)(Vector3)>(&Transform::TransformPoint));
    c.Method("InverseTransformPoint", &Transform::InverseTransformPoint);
    c.Method("get_root", &Transform::root);
    c.Method("get_childCount", &Transform::childCount);
    c.Method("DetachChildren", &Transform::DetachChildren);
    c.Method("SetAsFirstSibling", &Transform::SetAsFirstSibling);
    c.Method("SetAsLastSibling", &Transform::SetAsLastSibling);
    c.Method("SetSiblingIndex", &Transform::SetSiblingIndex);
    c.Method("GetSiblingIndex", &Transform::GetSiblingIndex);
    c.Method("Find", &Transform::Find);
    c.Method("get_lossyScale", &Transform::lossyScale);
    c.Method("IsChildOf", &Transform::IsChildOf);
    c.Method("get_hasChanged", &Transform::hasChanged);
    c.Method("set_hasChanged", &Transform::set_hasChanged);
    c.Method("GetEnumerator", &Transform::GetEnumerator);
    c.Method("GetChild", &Transform::GetChild);
}
// The slash in the name marks a class nested in Transform. The fields are registered without the
// m_ prefix of their C++ members.
NUVRO_SCRIPT_CLASS(Transform::ChildEnumerator, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Transform/ChildEnumerator")
{
    c.Field("outer", &Transform::ChildEnumerator::m_Outer);
    c.Field("currentIndex", &Transform::ChildEnumerator::m_CurrentIndex);
    c.Method("get_Current", &Transform::ChildEnumerator::Current);
    c.Method("MoveNext", &Transform::ChildEnumerator::MoveNext);
    c.Method("Reset", &Transform::ChildEnumerator::Reset);
}
// Transform is named as the base class, which matches the C++ inheritance.
NUVRO_SCRIPT_CLASS(RectTransform, NuvroEngine::Transform, "NuvroEngine.CoreModule.dll", "NuvroEngine", "RectTransform")
{
    c.Method("SendReapplyDrivenProperties", &RectTransform::SendReapplyDrivenProperties);
    c.Method("get_rect", &RectTransform::rect);
    c.Method("get_anchoredPosition", &RectTransform::anchoredPosition);
    c.Method("set_anchoredPosition", &RectTransform::set_anchoredPosition);
    c.Method("get_sizeDelta", &RectTransform::sizeDelta);
    c.Method("set_sizeDelta", &RectTransform::set_sizeDelta);
}
