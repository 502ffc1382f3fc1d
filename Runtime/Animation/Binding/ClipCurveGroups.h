#pragma once
// Grouping of a clip's curves for its runtime build: each curve becomes streamed (cubic
// segments in a time-ordered key stream), dense (samples at the clip's rate) or constant
// (one value), whichever needs the least storage. A streamed key of a three-component
// curve counts 60 bytes against 12 per dense frame, a quaternion 76 against 16 and a
// float 28 against 4. Curves at a key spacing below one sample period, with stepped
// keys or forced to, are streamed.
//
// Value columns: within a group positions (3 values each), quaternions (4), Euler
// rotations (3), scales (3), floats (1) and object references (1); the groups follow
// each other (streamed, dense, constant), and so do their binding lists, so a clip's
// binding list and its value columns correspond one to one.

#include <cstdint>
#include <vector>

#include "Runtime/Animation/Clip/MuscleClipBuilder.h"
#include "Runtime/Math/AnimationCurve.h"

namespace kolvex
{
enum ClipCurveGroup : int
{
    kCurveDropped = -1,
    kCurveStreamed = 0,
    kCurveDense = 1,
    kCurveConstant = 2,
};

// Position, Euler and scale curves; a curve without keys or with a time that is not
// finite is dropped.
ClipCurveGroup ClassifyVectorCurve(const AnimationCurveVec3& curve, float sampleRate, bool forceStreamed);
// The constant test also accepts keys holding the first key's negation (the same turn).
ClipCurveGroup ClassifyQuaternionCurve(const AnimationCurveQuat& curve, float sampleRate, bool forceStreamed);
ClipCurveGroup ClassifyFloatCurve(const AnimationCurve& curve, float sampleRate, bool forceStreamed);

// The builder of clips' runtime data from their grouped curves. Bindings come from the
// generic binding registry: the transform bindings from their path, the float and
// object-reference curves' from the clip through CreateGenericBinding.
class CurveGroupingClipBuilder : public MuscleClipBuilder
{
public:
    CurveGroupingClipBuilder();
    void Begin(float rangeStart, float rangeStop, bool hasEvents, float sampleRate) override;
    void AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path, bool forceStreamed) override;
    void AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path, bool forceStreamed) override;
    void AddEulerCurve(const AnimationCurveVec3& curve, const core::string& path, bool forceStreamed) override;
    void AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path, bool forceStreamed) override;
    void AddFloatCurve(const AnimationCurve& curve, const GenericBinding& binding, bool forceStreamed) override;
    void AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const GenericBinding& binding) override;
    // True when any value is animated, or the clip has events.
    bool HasCurves() const override;
    ClipMuscleConstant* CreateMuscleClip(const AnimationClipSettings& settings, bool human, AnimationClipBindingConstant& bindings,
                                         memory::RuntimeBaseAllocator& allocator) override;
    void CreateGenericBinding(const core::string& path, const TypeRecord* type, int32_t script, const core::string& attribute, bool isPPtrCurve,
                              GenericBinding& binding) override;

    struct Group
    {
        // Copies: the clip may hand over resampled temporaries.
        std::vector<AnimationCurveVec3> positions, eulers, scales;
        std::vector<AnimationCurveQuat> quaternions;
        std::vector<AnimationCurve> floats;
        std::vector<std::vector<PPtrKeyframe>> objects;
        std::vector<GenericBinding> positionBindings, quaternionBindings, eulerBindings, scaleBindings, floatBindings, objectBindings;
        uint64_t valueCount = 0;
        uint64_t keyValueCount = 0;
    };
    // The groups' value counts and the humanoid index array, from the curves added so far.
    void CountGroupedCurves();
    const Group& GetGroup(int group) const { return m_Groups[group]; }
    const int32_t* GetHumanIndexArray() const { return m_HumanIndexArray; }

private:
    Group m_Groups[3];
    int32_t m_HumanIndexArray[200];
    bool m_HasEvents = false;
    float m_Start = 0;
    float m_Stop = 0;
    float m_SampleRate = 30;
};
} // namespace kolvex
