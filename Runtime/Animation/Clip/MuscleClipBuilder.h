#pragma once
// What the clip hands the compiler of its curves. The animation evaluation installs
// the real builder; without one no curve is compiled and a clip gets the empty default
// constant. Tests install recording builders.

#include "Runtime/Animation/Clip/AnimationClipCurves.h"
#include "Runtime/Animation/Clip/ClipMuscleConstant.h"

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
    // Fills a binding from a curve's path, bound type, script and attribute.
    virtual void CreateGenericBinding(const core::string& path, const TypeRecord* type, int32_t script, const core::string& attribute, bool isPPtrCurve,
                                      GenericBinding& binding) = 0;
};

void SetMuscleClipBuilder(MuscleClipBuilder* builder);
MuscleClipBuilder* GetMuscleClipBuilder();
