#pragma once
// What the clip hands the compiler of its curves. The animation evaluation installs
// the real builder; without one no curve is compiled and a clip gets the empty default
// constant. Tests install recording builders.

#include "Runtime/Animation/Clip/AnimationClipCurves.h"
#include "Runtime/Animation/Clip/ClipMuscleConstant.h"

class AnimationClip;

// One value that a clip and its additive reference clip both animate, from their combined
// binding set: where each clip holds it among its sampled values (the first float; -1 when
// that clip does not hold it). A rotation keeps its quaternion and its Euler angles apart,
// each Euler form with its clip's rotation order.
struct ClipPairBinding
{
    enum Kind : int32_t
    {
        kPosition,
        kRotation,
        kScale,
        kFloat,
    };
    Kind kind = kFloat;
    int32_t offset[2] = {-1, -1};      // [this clip, the reference clip]
    int32_t eulerOffset[2] = {-1, -1}; // rotations held as Euler angles (degrees)
    int32_t rotationOrder[2] = {4, 4};
};

class MuscleClipBuilder
{
public:
    virtual ~MuscleClipBuilder() = default;

    // A new build of one clip: its range, whether it has events and its sample rate.
    virtual void Begin(float rangeStart, float rangeStop, bool hasEvents, float sampleRate) = 0;
    virtual void AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality) = 0;
    virtual void AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path, bool highQuality) = 0;
    virtual void AddEulerCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality) = 0;
    virtual void AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality) = 0;
    virtual void AddFloatCurve(const AnimationCurve& curve, const GenericBinding& binding, bool highQuality) = 0;
    virtual void AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const GenericBinding& binding) = 0;
    virtual bool HasCurves() const = 0;
    // The compiled constant from the allocator; fills the binding constant.
    virtual kolvex::ClipMuscleConstant* CreateMuscleClip(const AnimationClipSettings& settings, bool human, AnimationClipBindingConstant& bindings,
                                                         kolvex::memory::RuntimeBaseAllocator& allocator) = 0;
    // Derives the constant's motion data from its curves: the values at its start and stop
    // times, the root transforms there and, for a human clip, the delta pose and the feet at
    // the start, and the average speeds over 20 steps. The allocator is not used: the samples
    // are taken with temporary memory.
    virtual void ComputeMotionData(kolvex::ClipMuscleConstant& constant, bool human, kolvex::memory::RuntimeBaseAllocator& allocator);
    // The values the two clips share, from their combined binding set; false without one.
    virtual bool CollectClipPairBindings(const AnimationClip& clip, const AnimationClip& reference, dynamic_array<ClipPairBinding>& bindings)
    {
        (void)clip, (void)reference, (void)bindings;
        return false;
    }
    // Fills a binding from a curve's path, bound type, script and attribute.
    virtual void CreateGenericBinding(const core::string& path, const TypeRecord* type, int32_t script, const core::string& attribute, bool isPPtrCurve,
                                      GenericBinding& binding) = 0;
};

void SetMuscleClipBuilder(MuscleClipBuilder* builder);
MuscleClipBuilder* GetMuscleClipBuilder();
