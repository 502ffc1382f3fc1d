/*
 * Keeps a curve value in two forms, the editable keys and a cubic form with the multiplier folded
 * in, and picks between them when evaluating. BuildOptimizedCurves links the two: it creates the
 * blocks the state needs, refits the cubics and records in the flag whether they may be used.
 * Evaluate trusts that flag alone, so whoever edits keys through GetOrCreateMaxCurve or
 * GetOrCreateMinCurve has to rebuild afterwards, or the old cubics stay in use. Each block belongs
 * to one value and is allocated and freed under that value's label.
 */
#include "Runtime/ParticleSystem/MinMaxCurve.h"

#include <cmath>
#include <new>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Wrap mode "clamp" at both ends and the rotation order a new particle curve carries.
constexpr int32_t kParticleCurveWrap = kWrapClamp;
constexpr int32_t kParticleCurveRotationOrder = 4;
constexpr float kOptimizableTimeTolerance = 1e-4f;
constexpr float kFlatThreshold = 1e-6f;

// Gives the curve height that, once multiplied by the scalar, yields the scalar again: -2 gives 1,
// and 1 * -2 is -2. A scalar within 1e-6 of zero gives a curve of zeros.
float FlatValueFor(float scalar)
{
    return std::fabs(scalar) > kFlatThreshold ? 1.0f : 0.0f;
}
}

void SetCurveFlat(AnimationCurve& curve, float value)
{
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.AssignKeys(keys, keys + 2);
}

void SetCurveRamp(AnimationCurve& curve)
{
    Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    // A slope of 1 at both ends makes the cubic between the keys a straight line, so time 0.25
    // gives 0.25.
    keys[0].outSlope = 1.0f;
    keys[1].inSlope = 1.0f;
    curve.AssignKeys(keys, keys + 2);
}

bool OptimizedPolynomialCurve::IsCurveOptimizable(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    if (curve.HasWeightedKeys())
        return false;
    // A single key is a constant and an empty curve evaluates to 0 in the cubic form, so key times
    // do not matter here.
    if (n <= 1)
        return true;
    return std::fabs(curve.GetKey(0).time) <= kOptimizableTimeTolerance &&
           std::fabs(curve.GetKey(n - 1).time - 1.0f) <= kOptimizableTimeTolerance;
}

bool OptimizedPolynomialCurve::BuildFromCurve(const AnimationCurve& curve, float scale)
{
    if (!IsCurveOptimizable(curve))
        return false;
    // With fewer than three keys the split stays at 1, so times in [0, 1] use segment 0 alone.
    // Three keys move it to the middle key's time.
    timeValue = 1.0f;
    for (float* segment : segments)
        segment[0] = segment[1] = segment[2] = segment[3] = 0.0f;
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        segments[0][3] = segments[1][3] = curve.GetKey(0).value * scale;
        return true;
    }
    curve.GetSegmentCoefficients(0, 1, segments[0]);
    if (n == 3)
    {
        curve.GetSegmentCoefficients(1, 2, segments[1]);
        timeValue = curve.GetKey(1).time;
    }
    else
    {
        for (int i = 0; i < 4; ++i)
            segments[1][i] = segments[0][i];
    }
    // Scaling all four coefficients scales the whole cubic: a ramp of slope 1 with scale 3 becomes
    // 3u, which is 1.5 at u = 0.5. The scale is fixed from then on, so a new scalar needs a new
    // build.
    for (float* segment : segments)
        for (int i = 0; i < 4; ++i)
            segment[i] *= scale;
    return true;
}

float OptimizedPolynomialCurve::Evaluate(float t) const
{
    const float* s = segments[0];
    float u = t;
    if (t > timeValue)
    {
        s = segments[1];
        // Segment 1 counts time from its own start: with timeValue 0.5, t = 0.75 is evaluated at u
        // = 0.25.
        u = t - timeValue;
    }
    float p = s[0] * u;
    p = s[1] + p;
    p = u * p;
    p = s[2] + p;
    p = u * p;
    p = s[3] + p;
    return p;
}

MinMaxCurve::MinMaxCurve(MemLabelId inLabel)
    : label(inLabel), minMaxState(kMMCScalar), flags(0), minScalar(1.0f), scalar(1.0f), minCurve(nullptr), maxCurve(nullptr)
{
    // The block pointers are already null at this point, as Reset tests them to find existing
    // curves.
    Reset(kMMCScalar, 1.0f);
}

// Copies the blocks themselves, so the two values can be changed and destroyed independently. The
// copy also takes over the other value's label.
MinMaxCurve::MinMaxCurve(const MinMaxCurve& other)
    : label(other.label), minMaxState(other.minMaxState), flags(other.flags), minScalar(other.minScalar), scalar(other.scalar),
      minCurve(nullptr), maxCurve(nullptr)
{
    if (other.minCurve != nullptr)
        minCurve = new (NUVRO_MALLOC_ALIGNED(label, sizeof(CurveBlock), alignof(CurveBlock))) CurveBlock(*other.minCurve);
    if (other.maxCurve != nullptr)
        maxCurve = new (NUVRO_MALLOC_ALIGNED(label, sizeof(CurveBlock), alignof(CurveBlock))) CurveBlock(*other.maxCurve);
}

MinMaxCurve& MinMaxCurve::operator=(const MinMaxCurve& other)
{
    if (this == &other)
        return *this;
    MemLabelId ownLabel = label;
    // Copying keeps this value's label: its blocks belong to the owner it lives in.
    MinMaxCurve copy(other);
    FreeBlock(minCurve);
    FreeBlock(maxCurve);
    minMaxState = copy.minMaxState;
    flags = copy.flags;
    minScalar = copy.minScalar;
    scalar = copy.scalar;
    if (copy.minCurve != nullptr)
        minCurve = new (NUVRO_MALLOC_ALIGNED(ownLabel, sizeof(CurveBlock), alignof(CurveBlock))) CurveBlock(*copy.minCurve);
    if (copy.maxCurve != nullptr)
        maxCurve = new (NUVRO_MALLOC_ALIGNED(ownLabel, sizeof(CurveBlock), alignof(CurveBlock))) CurveBlock(*copy.maxCurve);
    return *this;
}

MinMaxCurve::~MinMaxCurve()
{
    FreeBlock(minCurve);
    FreeBlock(maxCurve);
}

void MinMaxCurve::FreeBlock(CurveBlock*& block)
{
    if (block == nullptr)
        return;
    // The block was built with placement new in labelled memory, so the destructor is called by
    // hand before the memory goes back under the same label. The null then lets a later request
    // create a new block.
    block->~CurveBlock();
    FreeLabeled(block, label);
    block = nullptr;
}

CurveBlock* MinMaxCurve::CreateBlock(float flatScalar)
{
    CurveBlock* block = new (NUVRO_MALLOC_ALIGNED(label, sizeof(CurveBlock), alignof(CurveBlock))) CurveBlock();
    block->curve.m_PreInfinity = kParticleCurveWrap;
    block->curve.m_PostInfinity = kParticleCurveWrap;
    block->curve.m_RotationOrder = kParticleCurveRotationOrder;
    block->polynomial = OptimizedPolynomialCurve{{{0, 0, 0, 0}, {0, 0, 0, 0}}, 1.0f};
    SetCurveFlat(block->curve, FlatValueFor(flatScalar));
    return block;
}

AnimationCurve& MinMaxCurve::GetOrCreateMaxCurve()
{
    if (maxCurve == nullptr)
        maxCurve = CreateBlock(scalar);
    return maxCurve->curve;
}

AnimationCurve& MinMaxCurve::GetOrCreateMinCurve()
{
    if (minCurve == nullptr)
        minCurve = CreateBlock(minScalar);
    return minCurve->curve;
}

void MinMaxCurve::StoreOptimized(bool optimized)
{
    // Only the optimized bit changes; other bits in flags are kept.
    flags = static_cast<uint8_t>(optimized ? (flags | kOptimizedFlag) : (flags & ~kOptimizedFlag));
}

bool MinMaxCurve::Reset(MinMaxCurveState state, float value)
{
    minMaxState = state;
    StoreOptimized(false);
    minScalar = value;
    scalar = value;
    // Existing curves are flattened in every state, so a later switch to a curve mode does not
    // bring old keys back. The curve modes then overwrite them with the ramp.
    if (maxCurve != nullptr)
        SetCurveFlat(maxCurve->curve, FlatValueFor(scalar));
    if (minCurve != nullptr)
        SetCurveFlat(minCurve->curve, FlatValueFor(minScalar));
    if (state == kMMCCurve || state == kMMCTwoCurves)
        SetCurveRamp(GetOrCreateMaxCurve());
    if (state == kMMCTwoCurves)
        SetCurveRamp(GetOrCreateMinCurve());
    return BuildOptimizedCurves();
}

void MinMaxCurve::SetScalar(float value)
{
    scalar = value;
    BuildOptimizedCurves();
}

void MinMaxCurve::SetMinScalar(float value)
{
    minScalar = value;
    BuildOptimizedCurves();
}

void MinMaxCurve::SetState(MinMaxCurveState state)
{
    minMaxState = state;
    BuildOptimizedCurves();
}

bool MinMaxCurve::BuildOptimizedCurves()
{
    bool result = false;
    if (minMaxState == kMMCCurve || minMaxState == kMMCTwoCurves)
    {
        GetOrCreateMaxCurve();
        bool maxBuilt = maxCurve->polynomial.BuildFromCurve(maxCurve->curve, scalar);
        if (minMaxState == kMMCTwoCurves)
        {
            GetOrCreateMinCurve();
            // Both curves are multiplied by scalar; minScalar is not used as a multiplier. If the
            // maximum curve cannot be fitted, the minimum is not tried, and the cleared flag sends
            // Evaluate to the keys of both.
            result = maxBuilt && minCurve->polynomial.BuildFromCurve(minCurve->curve, scalar);
        }
        else
        {
            result = maxBuilt;
        }
    }
    // The constant states arrive here with false, which clears a flag left over from a curve
    // state.
    StoreOptimized(result);
    return result;
}

void MinMaxCurve::ClampNonNegative()
{
    // Since fmin returns its numeric argument, a NaN scalar becomes 1e7.
    scalar = scalar < 0.0f ? 0.0f : std::fmin(scalar, 1e7f);
    // The rebuild may come before minScalar is limited, because the cubics contain only scalar.
    BuildOptimizedCurves();
    minScalar = minScalar < 0.0f ? 0.0f : std::fmin(minScalar, 1e7f);
}

void MinMaxCurve::ReleaseCurves()
{
    FreeBlock(minCurve);
    FreeBlock(maxCurve);
    // In a curve state this creates new flat blocks at once, so the pointers are null afterwards
    // only in the constant states.
    BuildOptimizedCurves();
}

float MinMaxCurve::Evaluate(float t, float r) const
{
    switch (minMaxState)
    {
        case kMMCScalar:
            return scalar;
        case kMMCTwoConstants:
            // With minScalar 2, scalar 6 and r = 0.25 the result is 2 + 0.25 * 4 = 3.
            return minScalar + r * (scalar - minScalar);
        case kMMCCurve:
        {
            // The flag is set only after a build that created the blocks, so no null test is
            // needed on this path, and the multiplier is already in the coefficients.
            if (IsOptimized())
                return maxCurve->polynomial.Evaluate(t);
            float hi = maxCurve != nullptr ? maxCurve->curve.Evaluate(t) : 0.0f;
            return hi * scalar;
        }
        case kMMCTwoCurves:
        {
            if (IsOptimized())
            {
                float lo = minCurve->polynomial.Evaluate(t);
                float hi = maxCurve->polynomial.Evaluate(t);
                return lo + r * (hi - lo);
            }
            // The keys do not include the multiplier, so it is applied here; a curve without a
            // block counts as 0.
            float lo = (minCurve != nullptr ? minCurve->curve.Evaluate(t) : 0.0f) * scalar;
            float hi = (maxCurve != nullptr ? maxCurve->curve.Evaluate(t) : 0.0f) * scalar;
            return lo + r * (hi - lo);
        }
        default:
            // Unknown stored states evaluate as the constant.
            return scalar;
    }
}
