/*
 * Keeps the handles through which animation code reaches stream values and scene objects, and
 * moves scene values between handles and objects. Adding a handle only records it; ResolveAll then
 * turns stream handles into value indices and binds scene properties. After that, ReadSceneValues
 * copies object values into the handles, SetScenePropertyValue marks a value as pending, and
 * WriteSceneValues pushes pending values out. The set registers itself for destroy events on the
 * objects it points at, so its pointers are cleared when those objects go away. GetBindingClip
 * builds, on demand, a clip that describes the stream handles.
 */
#include "Runtime/Animation/Director/AnimatorHandleSet.h"

#include <cmath>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
// Shared by every set in the process. While it is null, ResolveAll leaves scene properties in
// their default state.
AnimatorPropertyBinder s_PropertyBinder = nullptr;

constexpr uint32_t kBindingClipHideFlags = 61;

// Linear search where both the path hash and the attribute must match. The first match wins, and
// -1 means not found, which is also the unresolved value of valueIndex.
int32_t FindBoundAttribute(const kolvex::BoundAttribute* records, uint32_t count, uint32_t pathHash, uint32_t attribute)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (records[i].pathHash == pathHash && records[i].attribute == attribute)
            return int32_t(i);
    }
    return -1;
}
} // namespace

void SetAnimatorPropertyBinder(AnimatorPropertyBinder binder)
{
    s_PropertyBinder = binder;
}

// Bound properties.

float AnimatorBoundProperty::GetFloat() const
{
    // The bound type decides how valueLocation is read, so the two must always be set together.
    // The direct cases dereference valueLocation without a null check.
    switch (boundType)
    {
        case kBoundTypeFloat:
            return *static_cast<const float*>(valueLocation);
        case kBoundTypeBool:
            return *static_cast<const bool*>(valueLocation) ? 1.0f : 0.0f;
        case kBoundTypeInteger:
        case kBoundTypeInteger2:
            return float(*static_cast<const int32_t*>(valueLocation));
        case kBoundTypeGameObjectActive:
        {
            const GameObject* gameObject = dynamic_cast<const GameObject*>(boundObject);
            return gameObject != nullptr && gameObject->IsActive() ? 1.0f : 0.0f;
        }
        default:
            // Types without direct storage go through the binding object. With no binding, as in a
            // default property, the result is 0.
            return binding != nullptr ? binding->GetFloatValue(record) : 0.0f;
    }
}

int32_t AnimatorBoundProperty::GetInt() const
{
    switch (boundType)
    {
        case kBoundTypeInteger:
        case kBoundTypeInteger2:
            return *static_cast<const int32_t*>(valueLocation);
        case kBoundTypeObjectReference:
            return binding != nullptr ? binding->GetObjectReferenceValue(record) : 0;
        default:
            // Bool, float and active-state properties have no integer path of their own, so they
            // are read as float and converted.
            return kolvex::FloatToIntegerValue(GetFloat());
    }
}

// The return value tells whether the target changed. The method is const because it writes through
// the stored pointers and leaves the property itself untouched.
bool AnimatorBoundProperty::SetFloat(float value) const
{
    switch (boundType)
    {
        case kBoundTypeFloat:
        {
            float& stored = *static_cast<float*>(valueLocation);
            // An exact comparison, so even a tiny difference counts as a change. NaN is unequal to
            // everything, so writing it reports a change each time.
            const bool changed = stored != value;
            stored = value;
            return changed;
        }
        case kBoundTypeBool:
        {
            bool& stored = *static_cast<bool*>(valueLocation);
            // Animated values are continuous, so anything within 0.001 of zero counts as false:
            // 0.0005 gives false, while 0.5 and -0.5 both give true.
            const bool next = std::fabs(value) > 0.001f;
            const bool changed = stored != next;
            stored = next;
            return changed;
        }
        case kBoundTypeInteger:
        case kBoundTypeInteger2:
            // Adding 0.5 and taking the floor rounds to the nearest integer with halves going up:
            // 2.5 becomes 3 and -2.5 becomes -2. SetInt handles both integer types itself, so the
            // two setters cannot call each other endlessly.
            return SetInt(kolvex::FloatToIntegerValue(std::floor(value + 0.5f)));
        case kBoundTypeGameObjectActive:
        {
            GameObject* gameObject = dynamic_cast<GameObject*>(boundObject);
            if (gameObject == nullptr)
                return false;
            const bool next = std::fabs(value) > 0.001f;
            // Leaves early when the state already matches, so Activate and Deactivate run only on
            // a real transition.
            if (gameObject->IsActive() == next)
                return false;
            if (next)
                gameObject->Activate();
            else
                gameObject->Deactivate(0);
            return true;
        }
        default:
            if (binding == nullptr)
                return false;
            // The old value is not read back here, so this path reports a change even when the
            // same value is written again.
            binding->SetFloatValue(record, value);
            return true;
    }
}

bool AnimatorBoundProperty::SetInt(int32_t value) const
{
    switch (boundType)
    {
        case kBoundTypeInteger:
        case kBoundTypeInteger2:
        {
            int32_t& stored = *static_cast<int32_t*>(valueLocation);
            const bool changed = stored != value;
            stored = value;
            return changed;
        }
        // Object references are passed as integers and must keep this path: falling through to
        // SetFloat would convert the value to float, which cannot hold every integer above
        // 16777216 exactly.
        case kBoundTypeObjectReference:
            if (binding == nullptr)
                return false;
            binding->SetObjectReferenceValue(record, value);
            return true;
        default:
            return SetFloat(float(value));
    }
}

// The set.

AnimatorHandleSet::AnimatorHandleSet() : m_StreamHandles(kMemAnimation), m_SceneTransformHandles(kMemAnimation), m_ScenePropertyHandles(kMemAnimation)
{
}

AnimatorHandleSet::~AnimatorHandleSet()
{
    Destroy();
}

// Unregisters before clearing the arrays, because the events carry a raw pointer to this set and
// would otherwise call into it after it is gone. Pointers already nulled by the destroy callbacks
// are skipped. The set can be filled again afterwards.
void AnimatorHandleSet::Destroy()
{
    if (m_BindingClip != nullptr)
        Object::DestroyPersistentAware(m_BindingClip);
    m_BindingClip = nullptr;
    for (AnimatorSceneTransformHandle& handle : m_SceneTransformHandles)
    {
        if (handle.transform != nullptr)
            handle.transform->RemoveEvent(&OnRootObjectEvent, this);
    }
    for (AnimatorScenePropertyHandle& handle : m_ScenePropertyHandles)
    {
        if (handle.rootObject != nullptr)
            handle.rootObject->RemoveEvent(&OnRootObjectEvent, this);
        if (handle.property.boundObject != nullptr)
            handle.property.boundObject->RemoveEvent(&OnBoundObjectEvent, this);
    }
    m_SceneTransformHandles.clear();
    m_ScenePropertyHandles.clear();
    m_StreamHandles.clear();
}

void AnimatorHandleSet::AddStreamHandle(const AnimatorStreamHandle& handle)
{
    m_StreamHandles.push_back(handle);
    // The clip lists one binding per stream handle, so a new handle makes it stale. It is rebuilt
    // on the next GetBindingClip call.
    m_BindingClipDirty = true;
}

void AnimatorHandleSet::AddSceneTransformHandle(Transform& transform)
{
    // The access data stays empty until RefreshTransformAccess runs, either directly or through
    // ResolveAll.
    m_SceneTransformHandles.push_back(AnimatorSceneTransformHandle{&transform, TransformAccess{}});
    // One registration per object is enough, since the callback walks all handles and clears each
    // one that refers to it.
    if (!transform.HasEvent(&OnRootObjectEvent, this))
        transform.AddEvent(&OnRootObjectEvent, this);
}

void AnimatorHandleSet::AddScenePropertyHandle(const AnimatorBindingDescription& description, Object* root)
{
    // The reference is used only within this call; a later emplace_back may move the array's
    // storage.
    AnimatorScenePropertyHandle& handle = m_ScenePropertyHandles.emplace_back();
    handle.description = description;
    handle.rootObject = root;
    if (root != nullptr && !root->HasEvent(&OnRootObjectEvent, this))
        root->AddEvent(&OnRootObjectEvent, this);
}

void AnimatorHandleSet::SetScenePropertyValue(size_t index, float value)
{
    // An index past the end is ignored. Otherwise the value only waits in the handle until
    // WriteSceneValues runs.
    if (index >= m_ScenePropertyHandles.size())
        return;
    m_ScenePropertyHandles[index].value = value;
    m_ScenePropertyHandles[index].dirty = true;
}

void AnimatorHandleSet::ResolveStreamHandle(const kolvex::PlayableEvalConstant& constant, AnimatorStreamHandle& handle) const
{
    // Reset first, so that every failure path below leaves the handle unresolved instead of
    // keeping an index from an earlier evaluation constant.
    handle.valueIndex = -1;
    if (handle.classType == Transform::GetTypeStatic())
    {
        if (constant.skeletonPathHashes == nullptr)
        {
            WarningString(("Could not resolve '" + std::string(handle.path.c_str()) +
                           "' because the avatar is invalid. Please assign a valid Avatar or create one with AvatarBuilder.")
                              .c_str());
            return;
        }
        handle.skeletonNode = -1;
        for (uint32_t node = 0; node < constant.skeletonNodeCount; ++node)
        {
            if (constant.skeletonPathHashes[node] == handle.pathHash)
            {
                handle.skeletonNode = int32_t(node);
                break;
            }
        }
        if (handle.skeletonNode < 0)
        {
            WarningString(("Could not resolve '" + std::string(handle.path.c_str()) + "' because it is not a child Transform in the Animator hierarchy.").c_str());
            return;
        }
        // Each skeleton node owns three consecutive entries, so node 5 uses entries 15, 16 and 17.
        // Without the table the node is still recorded but the value index stays -1.
        const int32_t* indices = constant.skeletonNodeValueIndices != nullptr ? constant.skeletonNodeValueIndices + 3 * handle.skeletonNode : nullptr;
        switch (handle.attribute)
        {
            case 1:
                handle.valueIndex = indices != nullptr ? indices[0] : -1;
                break;
            // Attributes 2 and 4 share the middle entry of the node's three.
            case 2:
            case 4:
                handle.valueIndex = indices != nullptr ? indices[1] : -1;
                break;
            case 3:
                handle.valueIndex = indices != nullptr ? indices[2] : -1;
                break;
            default:
                WarningString(("Could not resolve '" + std::string(handle.path.c_str()) + "' for property " + std::string(handle.propertyName.c_str())).c_str());
                break;
        }
        return;
    }
    // The bound type picks the table to search. kBoundTypeInteger lives among the float bindings,
    // and only kBoundTypeInteger2 uses the integer bindings, so an index is meaningful only
    // together with the type.
    switch (handle.boundType)
    {
        case kBoundTypeFloat:
        case kBoundTypeBool:
        case kBoundTypeGameObjectActive:
        case kBoundTypeInteger:
            handle.valueIndex = FindBoundAttribute(constant.floatBindings, constant.floatBindingCount, handle.pathHash, handle.attribute);
            break;
        case kBoundTypeInteger2:
            handle.valueIndex = FindBoundAttribute(constant.integerBindings, constant.integerBindingCount, handle.pathHash, handle.attribute);
            break;
        case kBoundTypeObjectReference:
            handle.valueIndex = FindBoundAttribute(constant.objectBindings, constant.objectBindingCount, handle.pathHash, handle.attribute);
            break;
        default:
            break;
    }
}

// Can be run again when the constant or the scene changes: stream indices are recomputed and scene
// properties are bound afresh.
void AnimatorHandleSet::ResolveAll(const kolvex::PlayableEvalConstant& constant)
{
    for (AnimatorStreamHandle& handle : m_StreamHandles)
        ResolveStreamHandle(constant, handle);
    RefreshTransformAccess();
    for (AnimatorScenePropertyHandle& handle : m_ScenePropertyHandles)
    {
        if (handle.rootObject != nullptr)
        {
            // The old registration must go before the property is reset, because the reset loses
            // the only pointer to the bound object.
            if (handle.property.boundObject != nullptr)
                handle.property.boundObject->RemoveEvent(&OnBoundObjectEvent, this);
            // Starts from a default property so that nothing from the previous binding survives if
            // the binder does not fill it in.
            handle.property = AnimatorBoundProperty();
            if (s_PropertyBinder != nullptr)
                s_PropertyBinder(handle.description, *handle.rootObject, handle.property);
        }
        // Also reached by handles whose root is gone: they keep their earlier binding and still
        // need to hear when the bound object is destroyed.
        Object* bound = handle.property.boundObject;
        if (bound != nullptr && !bound->HasEvent(&OnBoundObjectEvent, this))
            bound->AddEvent(&OnBoundObjectEvent, this);
    }
}

void AnimatorHandleSet::ReadSceneValues()
{
    for (AnimatorScenePropertyHandle& handle : m_ScenePropertyHandles)
    {
        // Bound types below kBoundTypeFloat count as unresolved, and the handle keeps its last
        // value.
        if (handle.property.boundType < kBoundTypeFloat)
            continue;
        handle.value = handle.description.isInteger ? float(handle.property.GetInt()) : handle.property.GetFloat();
    }
}

void AnimatorHandleSet::RefreshTransformAccess()
{
    for (AnimatorSceneTransformHandle& handle : m_SceneTransformHandles)
    {
        if (handle.transform != nullptr)
            handle.access = handle.transform->GetTransformAccess();
    }
}

void AnimatorHandleSet::WriteSceneValues()
{
    for (AnimatorScenePropertyHandle& handle : m_ScenePropertyHandles)
    {
        // An unresolved handle stays dirty, so a value set before binding is written by the first
        // call after ResolveAll succeeds for it.
        if (handle.property.boundType < kBoundTypeFloat || !handle.dirty)
            continue;
        if (handle.description.isInteger)
            handle.property.SetInt(kolvex::FloatToIntegerValue(handle.value));
        else
            handle.property.SetFloat(handle.value);
        handle.dirty = false;
    }
    for (AnimatorSceneTransformHandle& handle : m_SceneTransformHandles)
    {
        if (handle.transform == nullptr)
            continue;
        // Fetched anew rather than taken from handle.access, so the hierarchy queued is the
        // current one. This happens for each live transform handle, whether or not a property was
        // written.
        const TransformAccess access = handle.transform->GetTransformAccess();
        if (access.hierarchy != nullptr)
            QueueTransformHierarchy(*access.hierarchy);
    }
}

AnimationClip* AnimatorHandleSet::GetBindingClip()
{
    // With no stream handles there is nothing to describe, so this may return null. The set keeps
    // ownership of the clip, and Destroy releases it.
    if (m_StreamHandles.empty() || !m_BindingClipDirty)
        return m_BindingClip;
    if (m_BindingClip == nullptr)
    {
        m_BindingClip = NewObject<AnimationClip>(kMemBaseObject);
        m_BindingClip->ResetToDefaults();
        m_BindingClip->OnLoaded(4);
        m_BindingClip->SetHideFlags(kBindingClipHideFlags);
    }
    // The clip object is reused between rebuilds, so old curves are removed first; otherwise
    // existing handles would be added a second time.
    m_BindingClip->ClearCurves();
    for (const AnimatorStreamHandle& handle : m_StreamHandles)
    {
        if (handle.classType == Transform::GetTypeStatic())
        {
            if (handle.attribute == 1 || handle.attribute == 3)
            {
                // The keys are the same for every handle; only the path and the kind of curve
                // differ. Attribute 1 gives a position curve and 3 a scale curve.
                AnimationCurveVec3 curve;
                curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0)));
                curve.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(1, 1, 1)));
                if (handle.attribute == 1)
                    m_BindingClip->AddPositionCurve(curve, handle.path);
                else
                    m_BindingClip->AddScaleCurve(curve, handle.path);
            }
            else if (handle.attribute == 2)
            {
                AnimationCurveQuat curve;
                curve.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
                curve.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(1, 1, 1, 1)));
                m_BindingClip->AddRotationCurve(curve, handle.path);
            }
            continue;
        }
        switch (handle.boundType)
        {
            case kBoundTypeFloat:
            case kBoundTypeBool:
            case kBoundTypeGameObjectActive:
            case kBoundTypeInteger:
            case kBoundTypeInteger2:
            {
                AnimationCurve curve;
                curve.AddKey(KeyframeTpl<float>(0, 0));
                curve.AddKey(KeyframeTpl<float>(1, 1));
                m_BindingClip->AddFloatCurve(curve, handle.path, handle.classType, handle.propertyName, handle.script);
                break;
            }
            case kBoundTypeObjectReference:
            {
                // Only the key times are set here; the references keep whatever a new keyframe
                // holds by default.
                dynamic_array<PPtrKeyframe> keys(kMemTempAlloc);
                keys.emplace_back().time = 0;
                keys.emplace_back().time = 1;
                m_BindingClip->AddPPtrCurve(keys, handle.path, handle.classType, handle.propertyName, handle.script);
                break;
            }
            default:
                break;
        }
    }
    // The muscle clip is dropped and built again after all curves are in place, so that it matches
    // the new set of curves.
    m_BindingClip->ClearMuscleClip();
    m_BindingClip->EnsureMuscleClip();
    m_BindingClipDirty = false;
    return m_BindingClip;
}

void AnimatorHandleSet::OnRootObjectEvent(void* userData, Object* object, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    AnimatorHandleSet& set = *static_cast<AnimatorHandleSet*>(userData);
    for (AnimatorSceneTransformHandle& handle : set.m_SceneTransformHandles)
    {
        // The slot is emptied, not erased, so the positions of the other handles stay the same and
        // later loops skip it by its null transform.
        if (handle.transform == object)
            handle = AnimatorSceneTransformHandle();
    }
    for (AnimatorScenePropertyHandle& handle : set.m_ScenePropertyHandles)
    {
        // Only the root is cleared. The bound object may be a different, still living object, and
        // its own callback takes care of it.
        if (handle.rootObject == object)
            handle.rootObject = nullptr;
    }
}

void AnimatorHandleSet::OnBoundObjectEvent(void* userData, Object* object, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    AnimatorHandleSet& set = *static_cast<AnimatorHandleSet*>(userData);
    for (AnimatorScenePropertyHandle& handle : set.m_ScenePropertyHandles)
    {
        // Resetting the whole property drops valueLocation along with the object, so later reads
        // and writes do not touch freed memory. The description and root remain, so ResolveAll can
        // bind it again while the root lives.
        if (handle.property.boundObject == object)
            handle.property = AnimatorBoundProperty();
    }
}
