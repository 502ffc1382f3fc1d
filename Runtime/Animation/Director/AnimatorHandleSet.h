#pragma once
// AnimatorHandleSet: bindings an animator keeps beside those of its clips and
// controllers. A stream handle names a path and property below the animator that must
// have a slot in its value arrays (a hidden binding clip carries their curves); a scene
// transform handle names a Transform whose access is refreshed each evaluation; a scene
// property handle names a property of a scene object that is read before the animator
// evaluates and written back after. Destroyed targets are dropped through object
// events instead of being read or written.

#include <cstdint>

#include "Runtime/Animation/Director/PlayableEvaluation.h"
#include "Runtime/BaseClasses/GenericAnimationBinding.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationClip;
class Object;
class Transform;
struct TypeRecord;

// Bound types of a property binding.
enum AnimatorBoundType : int32_t
{
    kBoundTypeNone = 0,
    kBoundTypeFloat = 5,
    kBoundTypeBool = 6,
    kBoundTypeGameObjectActive = 7,
    kBoundTypeObjectReference = 9,
    kBoundTypeInteger = 10,
    kBoundTypeInteger2 = 11,
};

struct AnimatorStreamHandle
{
    uint32_t pathHash = 0;
    // For a Transform: 1 position, 2 rotation, 3 scale, 4 a second rotation; otherwise
    // the hash of the attribute name.
    uint32_t attribute = 0;
    int32_t script = 0;
    const TypeRecord* classType = nullptr;
    core::string path;
    core::string propertyName;
    int32_t boundType = kBoundTypeNone;
    int32_t valueIndex = -1;
    int32_t skeletonNode = -1;
};

struct AnimatorSceneTransformHandle
{
    Transform* transform = nullptr;
    TransformAccess access{};
};

struct AnimatorBindingDescription
{
    uint32_t pathHash = 0;
    uint32_t attribute = 0;
    int32_t script = 0;
    const TypeRecord* classType = nullptr;
    bool isObjectReference = false;
    bool isInteger = false;
};

// A property found below a root object: where its value lives and how to reach it.
struct AnimatorBoundProperty
{
    void* valueLocation = nullptr;
    int32_t boundType = kBoundTypeNone;
    const KolvexAnimation::IGenericBinding* binding = nullptr;
    KolvexAnimation::BoundCurveRecord record;
    Object* boundObject = nullptr;

    float GetFloat() const;
    int32_t GetInt() const;
    // Whether the stored value changed.
    bool SetFloat(float value) const;
    bool SetInt(int32_t value) const;
};

struct AnimatorScenePropertyHandle
{
    AnimatorBindingDescription description;
    AnimatorBoundProperty property;
    Object* rootObject = nullptr;
    float value = 0;
    bool dirty = false;
};

// Finds a described property below the root (bound type 0 when it cannot be bound); the
// binding service installs it, and without it nothing binds.
typedef void (*AnimatorPropertyBinder)(const AnimatorBindingDescription& description, Object& root, AnimatorBoundProperty& property);
void SetAnimatorPropertyBinder(AnimatorPropertyBinder binder);

class AnimatorHandleSet
{
public:
    AnimatorHandleSet();
    ~AnimatorHandleSet();
    AnimatorHandleSet(const AnimatorHandleSet&) = delete;
    AnimatorHandleSet& operator=(const AnimatorHandleSet&) = delete;

    // The animator's clean-up: the binding clip goes and every callback is removed.
    void Destroy();
    void ResolveAll(const kolvex::PlayableEvalConstant& constant);
    void ReadSceneValues();
    void RefreshTransformAccess();
    void WriteSceneValues();
    // Rebuilt when stream handles were added since; null without stream handles.
    AnimationClip* GetBindingClip();

    // Adding handles registers the destroy callbacks they need.
    void AddStreamHandle(const AnimatorStreamHandle& handle);
    void AddSceneTransformHandle(Transform& transform);
    void AddScenePropertyHandle(const AnimatorBindingDescription& description, Object* root);
    void SetScenePropertyValue(size_t index, float value);

    const dynamic_array<AnimatorStreamHandle>& GetStreamHandles() const { return m_StreamHandles; }
    const dynamic_array<AnimatorSceneTransformHandle>& GetSceneTransformHandles() const { return m_SceneTransformHandles; }
    const dynamic_array<AnimatorScenePropertyHandle>& GetScenePropertyHandles() const { return m_ScenePropertyHandles; }

private:
    static void OnRootObjectEvent(void* userData, Object* object, int eventCode);
    static void OnBoundObjectEvent(void* userData, Object* object, int eventCode);
    void ResolveStreamHandle(const kolvex::PlayableEvalConstant& constant, AnimatorStreamHandle& handle) const;

    dynamic_array<AnimatorStreamHandle> m_StreamHandles;
    dynamic_array<AnimatorSceneTransformHandle> m_SceneTransformHandles;
    dynamic_array<AnimatorScenePropertyHandle> m_ScenePropertyHandles;
    AnimationClip* m_BindingClip = nullptr;
    bool m_BindingClipDirty = false;
};
