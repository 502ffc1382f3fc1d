#pragma once
// What other engine modules reach of the animation module through its interface object
// (the one the module stores with SetIAnimation while it runs): the skeleton indices of
// a skinned mesh's bones, the registration of property bindings, the fence of an
// animator's binding jobs, and evaluators that drive the fields of a script object
// from a clip's float curves.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

class Object;
struct JobFence;
struct TypeRecord;
namespace KolvexAnimation
{
class IGenericBinding;
}

// Writes the curves' values into the fields of a script object at a time.
class IAnimatedPropertyEvaluator
{
public:
    virtual ~IAnimatedPropertyEvaluator() = default;
    // The object's data: the script object the evaluator was made for, or one of its
    // class. Null does nothing.
    virtual void Evaluate(void* objectData, float time) = 0;
};

class IAnimationServices : public IAnimation
{
public:
    // The skeleton node index of each bone hash; false (after an error) when a hash
    // names no node, and false without a skeleton or for an animator with transforms.
    virtual bool MapBonesToSkeleton(Object* animator, const uint32_t* boneHashes, uint32_t count, int16_t* output) = 0;
    virtual void RegisterPropertyBinding(const TypeRecord* type, int handlerIndex, KolvexAnimation::IGenericBinding* handler) = 0;
    // Null for an object that is no animator.
    virtual JobFence* GetBindingJobFence(Object* animator) = 0;
    // An evaluator of the clip's float curves for the target's fields; null when the
    // object is no clip. The caller owns it and gives it back to DestroyPropertyEvaluator.
    virtual IAnimatedPropertyEvaluator* CreatePropertyEvaluator(Object* clip, ScriptingObjectPtr target) = 0;
    // Frees the evaluator and clears the pointer; a null evaluator is tolerated.
    virtual void DestroyPropertyEvaluator(IAnimatedPropertyEvaluator** evaluator) = 0;
};

// The running animation module's services; null while it does not run.
inline IAnimationServices* GetAnimationServices()
{
    return static_cast<IAnimationServices*>(GetAnimationInterface());
}
