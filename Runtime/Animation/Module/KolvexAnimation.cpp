/*
 * Connects the animation module to the rest of the engine by installing its hooks at start-up and
 * withdrawing them at shut-down. In between, the KolvexAnimation object handed to SetIAnimation
 * answers requests for bone mapping, binding fences and property evaluators. Whatever it needs to
 * know about an animator comes through a query function set separately, and without that function
 * those requests fail quietly. Newly created script caches pass through a callback that marks
 * state machine behaviours. The hooks share file-level pointers and one flag, which pairs each
 * start-up with one shut-down.
 */
#include "Runtime/Animation/Module/KolvexAnimation.h"

#include <cstdio>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Animation/Animator/AnimatorBehaviourMessages.h"
#include "Runtime/Animation/Binding/AnimatedPropertyEvaluator.h"
#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Binding/ClipCurveGroups.h"
#include "Runtime/Animation/Binding/CurveSetBinding.h"
#include "Runtime/Animation/Binding/GenericBindingRegistry.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Events/AnimationEvents.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Evaluation/Skeleton.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/Interfaces/SkinnedMeshAnimation.h"
#include "Runtime/Nova/NovaScriptCache.h"

namespace kolvex
{
namespace
{
// The largest value an int16_t holds. A node of 40000 would wrap to -25536 in the cast, so it is
// turned into -1 first.
constexpr int32_t kLargestBoneIndex = 32767;

AnimatorAvatarQuery s_AnimatorAvatarQuery = nullptr;
KolvexAnimation* s_AnimationInterface = nullptr;
CurveGroupingClipBuilder* s_ClipBuilder = nullptr;
bool s_AnimationModuleInitialized = false;

// The walk starts at the class itself, so a class of that name counts as deriving from it. Only
// the name is compared, not a namespace.
bool DerivesFromClassNamed(const ScriptRuntime::Class* klass, const char* name)
{
    for (; klass != nullptr; klass = klass->parent)
        if (klass->name == name)
            return true;
    return false;
}

// Looks at the attributes listed on this class only; unlike the walk above, it does not climb to
// the parents.
bool CarriesAttributeNamed(const ScriptRuntime::Class& klass, const char* name)
{
    for (const ScriptRuntime::Class* attribute : klass.attributes)
        if (attribute != nullptr && attribute->name == name)
            return true;
    return false;
}

// Two script assets of one script class animate the same values.
const void* ScriptClassOfScriptAsset(int32_t scriptInstanceID)
{
    Object* object = Object::IDToPointer(scriptInstanceID);
    // A missing object and one that is not a script both give null, so the caller cannot tell the
    // two apart.
    if (object == nullptr || !object->Is<NovaScript>())
        return nullptr;
    return static_cast<NovaScript*>(object)->GetScriptClass();
}
} // namespace

void SetAnimatorAvatarQuery(AnimatorAvatarQuery query)
{
    s_AnimatorAvatarQuery = query;
}

// Fills output with one skeleton node index per bone hash and returns true only if every bone was
// found. After a failure part way, the entries before the missing bone are written, the missing
// one is -1 and the rest are untouched, so output must not be used.
bool KolvexAnimation::MapBonesToSkeleton(Object* animator, const uint32_t* boneHashes, uint32_t count, int16_t* output)
{
    AnimatorAvatarInfo info;
    if (animator == nullptr || s_AnimatorAvatarQuery == nullptr || !s_AnimatorAvatarQuery(animator, info))
        return false;
    // Bones are mapped only for an avatar without a transform hierarchy; this refusal logs
    // nothing, unlike a missing bone.
    if (info.hasTransformHierarchy || info.skeleton == nullptr)
        return false;
    // An empty bone list succeeds, but only after the animator and its skeleton have passed the
    // checks above.
    if (count == 0)
        return true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t node = FindSkeletonNode(*info.skeleton, boneHashes[i]);
        // The output holds 16-bit indices: a node beyond them is as good as missing.
        output[i] = int16_t(node >= 0 && node <= kLargestBoneIndex ? node : -1);
        if (output[i] == -1)
        {
            // snprintf cuts a long avatar name to fit the buffer and still ends the text with a
            // zero.
            char message[512];
            std::snprintf(message, sizeof(message),
                          "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is generated in optimized mode, or if the "
                          "Avatar is valid for the attached SkinnedMeshRenderer.",
                          info.avatarName != nullptr ? info.avatarName : "NULL");
            ErrorStringObject(message, info.avatarName != nullptr ? info.avatarInstanceID : 0);
            return false;
        }
    }
    return true;
}

void KolvexAnimation::RegisterPropertyBinding(const TypeRecord* type, int handlerIndex, ::KolvexAnimation::IGenericBinding* handler)
{
    GetGenericBindingRegistry().RegisterCustomBinding(type, handlerIndex, handler);
}

JobFence* KolvexAnimation::GetBindingJobFence(Object* animator)
{
    AnimatorAvatarInfo info;
    if (animator == nullptr || s_AnimatorAvatarQuery == nullptr || !s_AnimatorAvatarQuery(animator, info))
        return nullptr;
    return info.bindingFence;
}

IAnimatedPropertyEvaluator* KolvexAnimation::CreatePropertyEvaluator(Object* clip, ScriptingObjectPtr target)
{
    if (clip == nullptr || !clip->Is<AnimationClip>())
        return nullptr;
    // Only the clip's float curves are handed over; its position, rotation and scale curves play
    // no part in the evaluator.
    return AnimatedPropertyEvaluator::Create(&static_cast<AnimationClip*>(clip)->m_FloatCurves, target);
}

// Takes the address of the caller's pointer so it can be cleared, which makes a second call on the
// same variable do nothing.
void KolvexAnimation::DestroyPropertyEvaluator(IAnimatedPropertyEvaluator** evaluator)
{
    if (evaluator == nullptr || *evaluator == nullptr)
        return;
    NuvroDelete(*evaluator, kMemAnimation);
    *evaluator = nullptr;
}

void FlagAnimationScriptClass(NovaScriptCache& cache)
{
    // A cache without a class keeps its two flags as they were.
    if (cache.klass == nullptr)
        return;
    cache.isStateMachineBehaviour = DerivesFromClassNamed(cache.klass, "StateMachineBehaviour");
    cache.sharedBetweenAnimators = CarriesAttributeNamed(*cache.klass, "SharedBetweenAnimatorsAttribute");
}

void InitializeAnimationModule()
{
    if (s_AnimationModuleInitialized)
        return;
    // Set before the hooks go in, so a repeated call returns early instead of replacing the
    // builder and interface objects and losing the old ones.
    s_AnimationModuleInitialized = true;
    // Skinned meshes without bone transforms take their matrices from the animator.
    SetSkinnedMeshAnimation(GetAnimatorSkinning());
    s_ClipBuilder = NuvroNew<CurveGroupingClipBuilder>(kMemAnimation);
    SetMuscleClipBuilder(s_ClipBuilder);
    InstallGenericBindingRegistrar();
    SetClipBindingScriptResolver(&ScriptClassOfScriptAsset);
    s_AnimationInterface = NuvroNew<KolvexAnimation>(kMemAnimation);
    SetIAnimation(s_AnimationInterface);
    // Registers the same function pointer that shut-down passes to the remove call; both must name
    // the same function.
    AddScriptCacheCreatedCallback(&FlagAnimationScriptClass);
    RegisterStateMachineBehaviourMessages();
    InstallAnimationEventDelivery();
}

void CleanupAnimationModule()
{
    if (!s_AnimationModuleInitialized)
        return;
    s_AnimationModuleInitialized = false;
    RemoveAnimationEventDelivery();
    UnregisterStateMachineBehaviourMessages();
    RemoveScriptCacheCreatedCallback(&FlagAnimationScriptClass);
    // The pointer is withdrawn before the object is deleted, so nobody can fetch an interface that
    // is already freed. The clip builder below follows the same order.
    SetIAnimation(nullptr);
    NuvroDelete(s_AnimationInterface, kMemAnimation);
    s_AnimationInterface = nullptr;
    SetClipBindingScriptResolver(nullptr);
    // Modules that withdraw their bindings after this find the registrar gone; the
    // registry goes with it, so that it never keeps a binding freed after shut-down.
    RemoveGenericBindingRegistrar();
    DestroyGenericBindingRegistry();
    ReleaseTypeTreeCache();
    SetMuscleClipBuilder(nullptr);
    NuvroDelete(s_ClipBuilder, kMemAnimation);
    s_ClipBuilder = nullptr;
    SetSkinnedMeshAnimation(nullptr);
}

bool IsAnimationModuleInitialized()
{
    return s_AnimationModuleInitialized;
}
} // namespace kolvex
