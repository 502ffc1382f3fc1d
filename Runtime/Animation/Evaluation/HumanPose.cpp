/*
 * Implements whole-pose arithmetic on humanoid poses: clearing, copying, differencing, blending,
 * layering and mirroring. Root and goal transforms get quaternion-aware handling, while muscles,
 * hand values and translation slots are combined number by number, often through ForEachValue. A
 * weighted blend runs ClearHumanPoseForBlend, then AccumulateHumanPose per input, then
 * FinishHumanPoseBlend, which makes the summed rotations unit length again. SubtractHumanPose
 * produces the deltas that AddHumanPose, ScaleHumanPose and AddHumanPoseLayer take. Masks select
 * parts by bit, but functions differ in whether an unselected part is kept or reset.
 */
#include "Runtime/Animation/Evaluation/HumanPose.h"

#include <cstring>
#include <utility>

#include "Runtime/Animation/Evaluation/ValueLanes.h"

namespace kolvex
{
namespace
{
constexpr float4 kZero4{0, 0, 0, 0};
constexpr float4 kOne4{1, 1, 1, 1};

float Dot4(float4 a, float4 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// q and -q are the same rotation, so the sign nearer the reference is chosen; otherwise a linear
// mix could cancel out or take the long way round. A dot product of zero keeps q as it is.
float4 AlignQuaternion(float4 q, float4 reference)
{
    return Dot4(q, reference) < 0 ? q * -1.0f : q;
}

// Moves q toward the identity by keeping w and scaling the vector part.
float4 WeighQuaternion(float4 q, float weight)
{
    // The angle does not scale linearly: a 90 degree turn at weight 0.5 halves the tangent of its
    // half angle and becomes about 53 degrees. A half turn has w = 0, so a positive weight leaves
    // it a half turn after normalising.
    return NormalizePoseQuaternion({q.x * weight, q.y * weight, q.z * weight, q.w});
}

// b seen from a; the scale of a is not inverted and the result has scale one.
xform RelativeXform(const xform& a, const xform& b)
{
    // The conjugate equals the inverse only for a unit quaternion, so a.q must be normalised.
    const float4 conj = QuatConjugate(a.q);
    return {QuatRotate(conj, b.t - a.t), QuatMultiply(conj, b.q), kOne4};
}

xform ScaledDeltaXform(const xform& delta, float weight)
{
    return {delta.t * weight, WeighQuaternion(delta.q, weight), kOne4};
}

void ClearHandValues(HandPose& hand)
{
    for (float& value : hand.m_DoFArray)
        value = 0;
}

// Covers muscles, both hands and the translation slots, but not the root, goals or look-at fields,
// which callers handle themselves. Elements are read before they are written, so out may be the
// same pose as a or b, as AccumulateHumanPose relies on.
template<typename Op>
void ForEachValue(HumanPose& out, const HumanPose& a, const HumanPose& b, Op op)
{
    for (int i = 0; i < kHumanDoFCount; ++i)
        out.m_DoFArray[i] = op(a.m_DoFArray[i], b.m_DoFArray[i]);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        out.m_LeftHandPose.m_DoFArray[i] = op(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i]);
        out.m_RightHandPose.m_DoFArray[i] = op(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i]);
    }
    for (int i = 0; i < kHumanTDoFCount; ++i)
    {
        const float4 x = a.m_TDoFArray[i];
        const float4 y = b.m_TDoFArray[i];
        out.m_TDoFArray[i] = {op(x.x, y.x), op(x.y, y.y), op(x.z, y.z), op(x.w, y.w)};
    }
}

void BlendXform(xform& destination, const xform& source, float weight)
{
    destination.t = destination.t + (source.t - destination.t) * weight;
    // Aligning first makes the normalised mix below follow the shorter arc.
    const float4 aligned = AlignQuaternion(source.q, destination.q);
    destination.q = NormalizePoseQuaternion(destination.q + (aligned - destination.q) * weight);
    destination.s = destination.s + (source.s - destination.s) * weight;
}

void AddLayerXform(xform& destination, const xform& delta, float weight)
{
    // The delta moves in the destination's own frame, so the translation has to use the rotation
    // before the next line changes it. The delta's scale is ignored.
    destination.t = destination.t + QuatRotate(destination.q, destination.s * (delta.t * weight));
    destination.q = QuatMultiply(destination.q, WeighQuaternion(delta.q, weight));
}

// Four-float lanes for the goal part of the mirror, which compilers otherwise assemble
// component by component through the stack.
using lanes::Lanes;
using LaneBits = uint32_t __attribute__((vector_size(16)));

// Rows to columns: four quaternions become their x, y, z and w lanes, and back.
void TransposeLanes(Lanes& a, Lanes& b, Lanes& c, Lanes& d)
{
    // With rows a to d, t0 is a0 b0 a1 b1 and t2 is c0 d0 c1 d1; joining their low halves gives a0
    // b0 c0 d0, the x lane. Transposing twice restores the rows, so the same function serves both
    // directions.
    const Lanes t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Lanes t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Lanes t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Lanes t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Mask lanes must be all ones or all zeros, because the choice is made bit by bit. The copies
// through memcpy reinterpret the float bits without converting values.
Lanes SelectLanes(LaneBits mask, Lanes chosen, Lanes otherwise)
{
    LaneBits a, b;
    std::memcpy(&a, &chosen, sizeof(a));
    std::memcpy(&b, &otherwise, sizeof(b));
    const LaneBits result = (a & mask) | (b & ~mask);
    Lanes lanes;
    std::memcpy(&lanes, &result, sizeof(lanes));
    return lanes;
}

// The four rotations normalised as NormalizePoseQuaternion does (the same sum of squares,
// the estimate of InvSqrtRefined refined twice, at most 1e-30 giving the identity), one
// quaternion per lane.
void NormalizeFourQuaternions(Lanes (&q)[4])
{
    Lanes x = q[0], y = q[1], z = q[2], w = q[3];
    TransposeLanes(x, y, z, w);
    // After the transpose, lane i of d is the squared length of quaternion i.
    const Lanes d = x * x + y * y + z * z + w * w;
    LaneBits bits;
    std::memcpy(&bits, &d, sizeof(bits));
    // Shifting the bits right halves the exponent, so the subtraction yields a rough 1/sqrt(d) for
    // the Newton steps below to sharpen.
    const LaneBits guessBits = 0x5F375A86u - (bits >> 1);
    Lanes r;
    std::memcpy(&r, &guessBits, sizeof(r));
    r = r * (1.5f - 0.5f * d * r * r);
    // An exact value is left alone: for d = 4 and r = 0.5 the factor is (3 - 1) * 0.5 = 1.
    r = r * (3.0f - d * r * r) * 0.5f;
    r = r * (3.0f - d * r * r) * 0.5f;
    // Lanes at or below the threshold (a zero one's infinite estimate among them) take the
    // identity.
    const LaneBits keep = (LaneBits)(d > 1e-30f);
    const Lanes zero{0, 0, 0, 0};
    const Lanes one{1, 1, 1, 1};
    // The fallbacks differ by lane so that a rejected quaternion becomes (0, 0, 0, 1).
    x = SelectLanes(keep, x * r, zero);
    y = SelectLanes(keep, y * r, zero);
    z = SelectLanes(keep, z * r, zero);
    w = SelectLanes(keep, w * r, one);
    TransposeLanes(x, y, z, w);
    q[0] = x;
    q[1] = y;
    q[2] = z;
    q[3] = w;
}

// Reflects across the plane x = 0: the position's x flips, and so do the rotation's y and z,
// turning +90 degrees about y into -90. Length is unchanged, so no normalising is needed, and the
// scale stays as it is.
void MirrorXform(xform& x)
{
    x.t = x.t * float4{-1, 1, 1, 0};
    x.q = x.q * float4{1, -1, -1, 1};
}
} // namespace

// Sets 32 + 32 + 19 = 83 bits: the root, 4 goals, 55 muscles, 2 hands and 21 translation slots.
// The spare bits of the last word stay clear because CopyHumanPoseMasked compares whole masks for
// equality.
HumanPoseMask FullHumanPoseMask()
{
    HumanPoseMask mask;
    mask.word[0] = 0xFFFFFFFFu;
    mask.word[1] = 0xFFFFFFFFu;
    mask.word[2] = 0x0007FFFFu;
    return mask;
}


void InitHandPose(HandPose& hand)
{
    hand = HandPose();
}

void InitHumanPose(HumanPose& pose)
{
    pose = HumanPose();
}

// Resets fields one by one; within a goal it writes just m_X, and within a hand just the value
// array.
void ClearHumanPose(HumanPose& pose)
{
    pose.m_RootX = xform();
    pose.m_LookAtPosition = kZero4;
    pose.m_LookAtWeight = kZero4;
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = xform();
    for (float& value : pose.m_DoFArray)
        value = 0;
    ClearHandValues(pose.m_LeftHandPose);
    ClearHandValues(pose.m_RightHandPose);
    for (float4& slot : pose.m_TDoFArray)
        slot = kZero4;
}

void CopyHumanPose(HumanPose& destination, const HumanPose& source, uint32_t options)
{
    // The option keeps the look-at fields too, not just the root and goals.
    if ((options & kCopyHumanPoseKeepRootAndGoals) == 0)
    {
        destination.m_RootX = source.m_RootX;
        destination.m_LookAtPosition = source.m_LookAtPosition;
        destination.m_LookAtWeight = source.m_LookAtWeight;
        for (int g = 0; g < kHumanGoalCount; ++g)
            destination.m_GoalArray[g] = source.m_GoalArray[g];
    }
    // ForEachValue takes two inputs, so the source is passed twice and the second is ignored.
    ForEachValue(destination, source, source, [](float a, float) { return a; });
}

// Parts outside the mask are reset to zero or a default transform, not left at their old values;
// BlendHumanPose at weight 1 is the one that keeps them. The look-at fields are written only on
// the full-mask path.
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (mask == FullHumanPoseMask())
    {
        CopyHumanPose(destination, source, 0);
        return;
    }
    for (int i = 0; i < kHumanDoFCount; ++i)
        destination.m_DoFArray[i] = mask.Test(kHumanPoseMaskMuscleBit + i) ? source.m_DoFArray[i] : 0.0f;
    const bool left = mask.Test(kHumanPoseMaskLeftHandBit);
    const bool right = mask.Test(kHumanPoseMaskRightHandBit);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        destination.m_LeftHandPose.m_DoFArray[i] = left ? source.m_LeftHandPose.m_DoFArray[i] : 0.0f;
        destination.m_RightHandPose.m_DoFArray[i] = right ? source.m_RightHandPose.m_DoFArray[i] : 0.0f;
    }
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = mask.Test(kHumanPoseMaskGoalBit + g) ? source.m_GoalArray[g].m_X : xform();
    destination.m_RootX = mask.Test(kHumanPoseMaskRootBit) ? source.m_RootX : xform();
    for (int i = 0; i < kHumanTDoFCount; ++i)
        destination.m_TDoFArray[i] = mask.Test(kHumanPoseMaskTDoFBit + i) ? source.m_TDoFArray[i] : kZero4;
}

// The delta is a seen from b, so b goes first into RelativeXform even though the values are a - b.
// Delta transforms come out with scale one.
void SubtractHumanPose(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    for (int g = 0; g < kHumanGoalCount; ++g)
        out.m_GoalArray[g].m_X = RelativeXform(b.m_GoalArray[g].m_X, a.m_GoalArray[g].m_X);
    out.m_RootX = RelativeXform(b.m_RootX, a.m_RootX);
    ForEachValue(out, a, b, [](float x, float y) { return x - y; });
}

void AddHumanPose(HumanPose& out, const HumanPose& a, const HumanPose& delta)
{
    // The base stands on the left because SubtractHumanPose stores its delta in the base's frame.
    for (int g = 0; g < kHumanGoalCount; ++g)
        out.m_GoalArray[g].m_X = XformMul(a.m_GoalArray[g].m_X, delta.m_GoalArray[g].m_X);
    out.m_RootX = XformMul(a.m_RootX, delta.m_RootX);
    ForEachValue(out, a, delta, [](float x, float y) { return x + y; });
}

// Weight 0 gives a delta that changes nothing, and weight 1 gives the delta back with its
// rotations normalised and its transform scales set to one.
void ScaleHumanPose(HumanPose& out, const HumanPose& delta, float weight)
{
    for (int g = 0; g < kHumanGoalCount; ++g)
        out.m_GoalArray[g].m_X = ScaledDeltaXform(delta.m_GoalArray[g].m_X, weight);
    out.m_RootX = ScaledDeltaXform(delta.m_RootX, weight);
    ForEachValue(out, delta, delta, [weight](float x, float) { return x * weight; });
}

void ClearHumanPoseForBlend(HumanPose& pose)
{
    // The quaternion starts at zero, not at the identity, because it is a running sum and an
    // identity would count as an extra input. Scale starts at one because accumulation does not
    // touch it.
    const xform cleared{kZero4, kZero4, kOne4};
    pose.m_RootX = cleared;
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = cleared;
    for (float& value : pose.m_DoFArray)
        value = 0;
    ClearHandValues(pose.m_LeftHandPose);
    ClearHandValues(pose.m_RightHandPose);
    for (float4& slot : pose.m_TDoFArray)
        slot = kZero4;
}

// Adds one weighted input: values 2 at weight 0.25 and 4 at weight 0.75 sum to 0.5 + 3 = 3.5.
// Rotations remain unnormalised until FinishHumanPoseBlend.
void AccumulateHumanPose(HumanPose& accumulator, const HumanPose& pose, float weight)
{
    auto accumulate = [weight](xform& sum, const xform& x) {
        sum.t = sum.t + x.t * weight;
        // Alignment is against the running sum, so the first input, facing a zero sum, keeps its
        // sign and sets the side for later ones.
        sum.q = sum.q + AlignQuaternion(x.q, sum.q) * weight;
    };
    accumulate(accumulator.m_RootX, pose.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
        accumulate(accumulator.m_GoalArray[g].m_X, pose.m_GoalArray[g].m_X);
    ForEachValue(accumulator, accumulator, pose, [weight](float sum, float x) { return sum + weight * x; });
}

// Fills missing weight with the identity rotation: a total of 0.75 adds (0, 0, 0, 0.25) before
// normalising, and a total of 0 yields the identity. Translations and values need no such step,
// since their missing share would add zero; they stay as summed.
void FinishHumanPoseBlend(HumanPose& accumulator, float totalWeight)
{
    float missing = 1.0f - totalWeight;
    // A total above 1, say 1.2, would give -0.2 and push rotations away from the identity, hence
    // the clamp.
    missing = missing < 0 ? 0.0f : (missing > 1 ? 1.0f : missing);
    const float4 rest{0, 0, 0, missing};
    accumulator.m_RootX.q = NormalizePoseQuaternion(accumulator.m_RootX.q + rest);
    for (HumanGoal& goal : accumulator.m_GoalArray)
        goal.m_X.q = NormalizePoseQuaternion(goal.m_X.q + rest);
}

// Works in place and leaves the selected parts untouched, so a finished blend can be cut down to
// its mask without a second pose.
void ResetUnmaskedHumanPose(HumanPose& pose, const HumanPoseMask& mask)
{
    if (!mask.Test(kHumanPoseMaskRootBit))
        pose.m_RootX = xform();
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        if (!mask.Test(kHumanPoseMaskGoalBit + g))
            pose.m_GoalArray[g].m_X = xform();
    }
    for (int i = 0; i < kHumanDoFCount; ++i)
    {
        if (!mask.Test(kHumanPoseMaskMuscleBit + i))
            pose.m_DoFArray[i] = 0;
    }
    if (!mask.Test(kHumanPoseMaskLeftHandBit))
        ClearHandValues(pose.m_LeftHandPose);
    if (!mask.Test(kHumanPoseMaskRightHandBit))
        ClearHandValues(pose.m_RightHandPose);
    for (int i = 0; i < kHumanTDoFCount; ++i)
    {
        if (!mask.Test(kHumanPoseMaskTDoFBit + i))
            pose.m_TDoFArray[i] = kZero4;
    }
}

void BlendHumanPose(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight)
{
    // Written as a negated test so that a NaN weight also returns here.
    if (!(weight > 0))
        return;
    // From weight 1 up the source is copied exactly, which avoids rounding and means larger
    // weights do not extrapolate.
    const bool copy = weight >= 1;
    // For example, 2 blended towards 6 at weight 0.25 gives 1.5 + 1.5 = 3.
    auto value = [copy, weight](float& d, float s) { d = copy ? s : (1.0f - weight) * d + weight * s; };
    auto transform = [copy, weight](xform& d, const xform& s) {
        if (copy)
            d = s;
        else
            BlendXform(d, s, weight);
    };
    if (mask.Test(kHumanPoseMaskRootBit))
        transform(destination.m_RootX, source.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        if (mask.Test(kHumanPoseMaskGoalBit + g))
            transform(destination.m_GoalArray[g].m_X, source.m_GoalArray[g].m_X);
    }
    for (int i = 0; i < kHumanDoFCount; ++i)
    {
        if (mask.Test(kHumanPoseMaskMuscleBit + i))
            value(destination.m_DoFArray[i], source.m_DoFArray[i]);
    }
    const bool left = mask.Test(kHumanPoseMaskLeftHandBit);
    const bool right = mask.Test(kHumanPoseMaskRightHandBit);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        if (left)
            value(destination.m_LeftHandPose.m_DoFArray[i], source.m_LeftHandPose.m_DoFArray[i]);
        if (right)
            value(destination.m_RightHandPose.m_DoFArray[i], source.m_RightHandPose.m_DoFArray[i]);
    }
    for (int i = 0; i < kHumanTDoFCount; ++i)
    {
        if (!mask.Test(kHumanPoseMaskTDoFBit + i))
            continue;
        float4& d = destination.m_TDoFArray[i];
        const float4 s = source.m_TDoFArray[i];
        value(d.x, s.x);
        value(d.y, s.y);
        value(d.z, s.z);
        value(d.w, s.w);
    }
}

// Adds a weighted delta on top of the selected parts and keeps the rest. Unlike BlendHumanPose it
// has no cap at 1, so a weight of 2 adds a value's delta twice.
void AddHumanPoseLayer(HumanPose& destination, const HumanPose& delta, const HumanPoseMask& mask, float weight)
{
    if (!(weight > 0))
        return;
    if (mask.Test(kHumanPoseMaskRootBit))
        AddLayerXform(destination.m_RootX, delta.m_RootX, weight);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        if (mask.Test(kHumanPoseMaskGoalBit + g))
            AddLayerXform(destination.m_GoalArray[g].m_X, delta.m_GoalArray[g].m_X, weight);
    }
    for (int i = 0; i < kHumanDoFCount; ++i)
    {
        if (mask.Test(kHumanPoseMaskMuscleBit + i))
            destination.m_DoFArray[i] += weight * delta.m_DoFArray[i];
    }
    const bool left = mask.Test(kHumanPoseMaskLeftHandBit);
    const bool right = mask.Test(kHumanPoseMaskRightHandBit);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        if (left)
            destination.m_LeftHandPose.m_DoFArray[i] += weight * delta.m_LeftHandPose.m_DoFArray[i];
        if (right)
            destination.m_RightHandPose.m_DoFArray[i] += weight * delta.m_RightHandPose.m_DoFArray[i];
    }
    for (int i = 0; i < kHumanTDoFCount; ++i)
    {
        if (mask.Test(kHumanPoseMaskTDoFBit + i))
            destination.m_TDoFArray[i] = destination.m_TDoFArray[i] + delta.m_TDoFArray[i] * weight;
    }
}

// Mirrors in place by flipping centre parts and exchanging left with right. The look-at fields are
// not touched.
void MirrorHumanPose(HumanPose& pose)
{
    // Spine, chest and upper chest, then neck, head, eyes and jaw: the side-to-side and
    // twisting muscles change sign; the eyes keep their slots.
    static const float kCentreSigns[21] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    float* muscles = pose.m_DoFArray;
    // In each centre group of three the first muscle keeps its sign: Spine Front-Back (0) stays,
    // while Left-Right (1) and Twist (2) flip.
    for (int i = 0; i < 21; ++i)
        muscles[i] *= kCentreSigns[i];
    // The left and right legs (21-28, 29-36) and arms (37-45, 46-54) change places, four
    // values at a time.
    auto swapFour = [muscles](int a, int b) {
        // Both sides are loaded before either is stored, or the second copy would read overwritten
        // values. Limb muscles change sides without a sign change.
        Lanes left, right;
        std::memcpy(&left, muscles + a, sizeof(left));
        std::memcpy(&right, muscles + b, sizeof(right));
        std::memcpy(muscles + a, &right, sizeof(right));
        std::memcpy(muscles + b, &left, sizeof(left));
    };
    swapFour(21, 29);
    swapFour(25, 33);
    swapFour(37, 46);
    swapFour(41, 50);
    // An arm has nine muscles, so one is left over after two groups of four.
    std::swap(muscles[45], muscles[54]);

    // The goals change sides, mirrored, each with a half turn about its own y (feet) or z
    // (hands) axis. For a mirrored rotation (x, -y, -z, w) the products with the half turns
    // (0, 1, 0, 0) and (0, 0, 1, 0) are the permutations (z, w, x, y) and (-y, -x, w, z) of
    // the unmirrored one, so they are written as such.
    Lanes translations[kHumanGoalCount];
    Lanes rotations[kHumanGoalCount];
    Lanes scales[kHumanGoalCount];
    const Lanes mirrorTranslation{-1, 1, 1, 0};
    const Lanes handSigns{-1, -1, 1, 1};
    // Results go to temporaries because goals trade places: writing goal 0 at once would destroy
    // the source of goal 1.
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        // Flipping the lowest bit pairs the sides: 0 with 1 for the feet, 2 with 3 for the hands.
        const xform& source = pose.m_GoalArray[g ^ 1].m_X;
        const Lanes q = lanes::Load(source.q);
        translations[g] = lanes::Load(source.t) * mirrorTranslation;
        // An identity foot becomes (0, 1, 0, 0) and an identity hand (0, 0, 1, 0), the bare half
        // turns. Applying either permutation twice returns the original quaternion.
        rotations[g] = g < 2 ? __builtin_shufflevector(q, q, 2, 3, 0, 1) : __builtin_shufflevector(q, q, 1, 0, 3, 2) * handSigns;
        scales[g] = lanes::Load(source.s);
    }
    NormalizeFourQuaternions(rotations);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        lanes::Store(x.t, translations[g]);
        lanes::Store(x.q, rotations[g]);
        lanes::Store(x.s, scales[g]);
    }
    // The root has no opposite side and takes no half turn, so the plain reflection is enough.
    MirrorXform(pose.m_RootX);

    for (int i = 0; i < kHandDoFCount; ++i)
        std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);

    // Every translation slot is mirrored; slots 5-8 and 9-12, and 13-16 and 17-20, change
    // sides in the same pass.
    float4* slots = pose.m_TDoFArray;
    // Slots 0-4 lie on the centre line and have no partner, so they are reflected where they
    // stand.
    for (int i = 0; i < 5; ++i)
        lanes::Store(slots[i], lanes::Load(slots[i]) * mirrorTranslation);
    // The starts 5 and 13 are the left leg and left arm; their right-hand partners lie four slots
    // further on.
    for (int first : {5, 13})
    {
        for (int i = first; i < first + 4; ++i)
        {
            const Lanes left = lanes::Load(slots[i]) * mirrorTranslation;
            const Lanes right = lanes::Load(slots[i + 4]) * mirrorTranslation;
            lanes::Store(slots[i], right);
            lanes::Store(slots[i + 4], left);
        }
    }
}
} // namespace kolvex
