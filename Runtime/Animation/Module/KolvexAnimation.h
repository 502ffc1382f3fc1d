#pragma once
// The animation module's interface object: other modules reach the skeleton mapping of
// skinned meshes, the property-binding registration, an animator's binding fence and the
// property evaluators through it, without depending on the module.
//
// What it needs of an animator (its transforms, its avatar's skeleton and name, its
// binding fence) comes through the animator query that the animator component installs;
// without one no object counts as an animator.

#include <cstdint>

#include "Runtime/Interfaces/AnimationServices.h"

struct NovaScriptCache;

namespace kolvex
{
struct Skeleton;

struct AnimatorAvatarInfo
{
    bool hasTransformHierarchy = false;
    // The avatar's skeleton, bound first when needed; null without one.
    const Skeleton* skeleton = nullptr;
    const char* avatarName = nullptr; // null without an avatar
    int32_t avatarInstanceID = 0;
    JobFence* bindingFence = nullptr;
};

// False when the object is no animator.
typedef bool (*AnimatorAvatarQuery)(Object* animator, AnimatorAvatarInfo& info);
void SetAnimatorAvatarQuery(AnimatorAvatarQuery query);

class KolvexAnimation final : public IAnimationServices
{
public:
    bool MapBonesToSkeleton(Object* animator, const uint32_t* boneHashes, uint32_t count, int16_t* output) override;
    void RegisterPropertyBinding(const TypeRecord* type, int handlerIndex, ::KolvexAnimation::IGenericBinding* handler) override;
    JobFence* GetBindingJobFence(Object* animator) override;
    IAnimatedPropertyEvaluator* CreatePropertyEvaluator(Object* clip, ScriptingObjectPtr target) override;
    void DestroyPropertyEvaluator(IAnimatedPropertyEvaluator** evaluator) override;
};

// The animation module's start-up and shut-down: a second start-up, and a shut-down
// without start-up, do nothing.
void InitializeAnimationModule();
void CleanupAnimationModule();
bool IsAnimationModuleInitialized();

// The script-class flags the module keeps in a class's script cache: whether it derives
// from StateMachineBehaviour and whether it carries SharedBetweenAnimatorsAttribute.
void FlagAnimationScriptClass(NovaScriptCache& cache);
} // namespace kolvex
