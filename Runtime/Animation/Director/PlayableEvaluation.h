#pragma once
// The records that pass between an animator and the animation playables it evaluates.
// PlayableEvalConstant exists once per bound animator (the value layout, defaults and
// per-clip curve maps); PlayableEvalInput travels down the tree by value, mixers
// handing modified copies to their inputs; PlayableEvalOutput is one set of buffers
// per evaluation level.

#include <cstdint>

#include "Runtime/Animation/Clip/ClipMuscleEvaluation.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animation/Evaluation/ValueArray.h"

class AnimationClip;

namespace kolvex
{
// Value types of the bound values.
enum BoundValueType : int32_t
{
    kBoundValueFloat = 1,
    kBoundValueInteger = 3,
    kBoundValuePosition = 6,
    kBoundValueRotation = 7,
    kBoundValueScale = 8,
};

struct BoundValue
{
    uint32_t pathHash = 0;
    int32_t type = kBoundValueFloat;
    int32_t index = 0;
};

// The order in which an euler rotation's axes are applied.
enum EulerRotationOrder : uint8_t
{
    kEulerXYZ = 0,
    kEulerXZY = 1,
    kEulerYZX = 2,
    kEulerYXZ = 3,
    kEulerZXY = 4,
    kEulerZYX = 5,
};

// One bound clip: for each value kind, the clip curve that feeds value i (-1: not
// animated). A position or scale reads three consecutive curves, a rotation four; a
// rotation without a quaternion curve may have three euler curves (degrees) instead,
// applied in its rotation order.
struct ClipBindingRecord
{
    const AnimationClip* clip = nullptr;
    uint32_t valueCount = 0;
    const int32_t* curveIndices[kValueKindCount] = {};
    const int32_t* eulerCurveIndices = nullptr;
    const uint8_t* eulerRotationOrders = nullptr;
};

// The quaternion of euler angles in degrees, the axes applied in the given order. The sines
// and cosines of the half angles come from a polynomial, so the result is the same on every
// machine and unit length only to float accuracy.
float4 EulerToQuaternion(float4 degrees, uint8_t order);

// Where a clip holds a root transform's curves (first clip curve of each, -1 for none).
struct RootCurves
{
    int32_t position = -1;
    int32_t quaternion = -1;
    int32_t euler = -1;
    uint8_t rotationOrder = 4;
};

// The curves of one bound transform in a binding's curve map (-1 where it has none).
RootCurves BoundTransformCurves(const ClipBindingRecord& binding, int32_t positionIndex, int32_t rotationIndex);

// A clip's root transform at its start and stop values and from its stored start and stop
// deltas, and whether it has position and rotation curves.
struct RootTransforms
{
    xform m_StartX;
    xform m_StopX;
    xform m_DeltaStopX;
    xform m_DeltaStartX;
    bool m_HasPosition = false;
    bool m_HasRotation = false;
};

// Rotations read from the start and stop values are normalised (a zero one gives the
// identity); those of the deltas are taken as stored. Curves beyond the values read as absent.
RootTransforms ExtractRootTransforms(const RootCurves& curves, const ClipMuscleConstant& constant, const ClipValues& startValues, const ClipValues& stopValues);

// A bound transform's start and stop from a clip's stored start and stop values, and its
// additive reference from the clip's reference pose (the start when the clip has none).
// Position and rotation are read only where the mask entry is set and the binding has the
// curves; else the translation is 0 and the rotation the identity. Rotations are taken as
// stored. Scales are one.
struct RootValueDeltas
{
    xform m_StartX;
    xform m_StopX;
    xform m_ReferenceX;
};
RootValueDeltas GetRootValueDeltas(int32_t positionIndex, int32_t rotationIndex, const ClipMuscleConstant& constant, const ClipBindingRecord& binding,
                                   const ValueArrayMask& mask);

// Writes one bound transform (index -1 skips a kind) from the sampled curves where the
// binding has them, else from the defaults; the mask entry becomes true where a curve was
// read, else `defaultFlag`. A quaternion curve is normalised (a zero one gives the
// identity); without one, Euler curves are converted in their rotation order.
void WriteTransformValues(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex, const ValueArray& defaults, const ClipValues& curves,
                          const ClipBindingRecord& binding, ValueArray& values, ValueArrayMask& mask, bool defaultFlag);

// A float curve bound to the animator itself; it drives a controller parameter.
struct ParameterCurveBinding
{
    uint32_t pathHash = 0;
    uint32_t attributeHash = 0;
    int32_t classType = 0;
    int32_t valueIndex = -1;
};

// A generic binding by path and attribute; its position in its list is its value index.
struct BoundAttribute
{
    uint32_t pathHash = 0;
    uint32_t attribute = 0;
};

struct PlayableEvalConstant
{
    ValueArrayCounts counts;
    const ValueArray* defaultValues = nullptr;
    // Every bound value with its path (used by layer masks).
    const BoundValue* values = nullptr;
    uint32_t valueCount = 0;
    const ClipBindingRecord* clipBindings = nullptr;
    uint32_t clipBindingCount = 0;
    bool useBindingValueCount = false;
    const ParameterCurveBinding* parameterCurves = nullptr;
    uint32_t parameterCurveCount = 0;
    int32_t gravityWeightIndex = -1;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
    int32_t rootMotionBoneIndex = -1;
    uint32_t rootMotionBonePathHash = 0;
    bool rootTransformBound = false;
    bool humanoid = false;
    bool singleHumanPose = true;
    bool hasHumanSkeleton = false;
    // The avatar's skeleton (null when the avatar has none): node path hashes and, per
    // node, the position, rotation and scale value indices (-1 where not bound).
    const uint32_t* skeletonPathHashes = nullptr;
    const int32_t* skeletonNodeValueIndices = nullptr;
    uint32_t skeletonNodeCount = 0;
    // The animator's generic bindings by kind of value.
    const BoundAttribute* floatBindings = nullptr;
    uint32_t floatBindingCount = 0;
    const BoundAttribute* integerBindings = nullptr;
    uint32_t integerBindingCount = 0;
    const BoundAttribute* objectBindings = nullptr;
    uint32_t objectBindingCount = 0;

    const ClipBindingRecord* FindClipBinding(const AnimationClip* clip) const
    {
        for (uint32_t i = 0; i < clipBindingCount; ++i)
        {
            if (clipBindings[i].clip == clip)
                return &clipBindings[i];
        }
        return nullptr;
    }
    ValueSelection RootSelection() const { return ValueSelection::Root(rootPositionIndex, rootRotationIndex, rootScaleIndex); }
};

inline constexpr uint32_t kFullHumanPoseMask[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0x0007FFFFu};

struct PlayableEvalInput
{
    bool valuesRequested = true;
    const ValueArrayMask* requestedMask = nullptr;
    int32_t targetIndex = -1;
    float targetNormalizedTime = 0;
    bool additive = false;
    uint32_t humanPoseMask[3] = {kFullHumanPoseMask[0], kFullHumanPoseMask[1], kFullHumanPoseMask[2]};
    bool rootMotionRequested = false;
    bool rootTransformRequested = false;
    const ValueArray* defaultsOverride = nullptr;
    const ValueArray* currentValues = nullptr;

    const ValueArray& Defaults(const PlayableEvalConstant& constant) const { return defaultsOverride != nullptr ? *defaultsOverride : *constant.defaultValues; }
};

struct PlayableEvalOutput
{
    ValueArray* values = nullptr;
    ValueArrayMask* mask = nullptr;
    // The step's root motion (and a humanoid's feet), and the human pose of a humanoid
    // animator (null otherwise).
    MotionTransforms motion;
    HumanPose* humanPose = nullptr;
    bool hasRootMotion = false;
    bool hasHumanPose = false;
    bool footIK = false;
    bool playableIK = false;
};

// Buffers sized by the constant, with a human pose for a humanoid; false (and nothing held)
// when the allocator is exhausted.
bool CreateEvalOutput(const PlayableEvalConstant& constant, PlayableEvalOutput& output, memory::RuntimeBaseAllocator& allocator);
void DestroyEvalOutput(PlayableEvalOutput& output, memory::RuntimeBaseAllocator& allocator);
// Motion, human pose, flags and the mask are copied; values only where the source wrote them.
void CopyEvalOutput(const PlayableEvalOutput& source, PlayableEvalOutput& destination);

// The motion-record mask of a blend: the feet take part only for a humanoid.
inline constexpr uint64_t kAllMotionMaskBits = ~uint64_t(0);
} // namespace kolvex
