/*
 * Sorts animation curves into streamed, dense and constant groups as they are added, then compiles
 * the groups into a clip constant with its list of bindings. Begin must come before the curves,
 * because each one is classified at once with the sample rate set there. Within a group the order
 * is positions, quaternions, Euler angles, scales, floats and then object references. Counting,
 * the binding list and the writing of values all walk the groups in this order, and a change to
 * one of them must be made in the others, or bindings would point at the wrong values.
 */
#include "Runtime/Animation/Binding/ClipCurveGroups.h"

#include "Runtime/Animation/Binding/GenericBindingRegistry.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Evaluation/ClipBaking.h"
#include "Runtime/Logging/LogAssert.h"

namespace kolvex
{
namespace
{
constexpr int32_t kGroupingTransformTypeID = 4;
constexpr int32_t kGroupingAnimatorTypeID = 95;
// Stored as the customType of the Euler bindings made here, the field that carries a curve's
// rotation order.
constexpr uint8_t kDefaultEulerOrder = 4;

// These overloads let the templates below handle vectors and quaternions alike, one component at a
// time.
inline int ComponentCount(const Vector3f&) { return 3; }
inline int ComponentCount(const Quaternionf&) { return 4; }
inline float Component(const Vector3f& v, int i) { return v[i]; }
inline float Component(const Quaternionf& q, int i) { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }

template<typename T>
float SquaredLength(const T& v)
{
    float sum = 0;
    for (int i = 0; i < ComponentCount(v); ++i)
        sum += Component(v, i) * Component(v, i);
    return sum;
}

// With a sign of -1 this measures the distance from a to the negated b, since a - (-1) * b is a +
// b.
template<typename T>
float SquaredDistance(const T& a, const T& b, float sign)
{
    float sum = 0;
    for (int i = 0; i < ComponentCount(a); ++i)
    {
        const float d = Component(a, i) - sign * Component(b, i);
        sum += d * d;
    }
    return sum;
}

// One component that is infinite or not a number is enough to make the whole key stepped.
template<typename T>
bool IsStepped(const T& slope)
{
    for (int i = 0; i < ComponentCount(slope); ++i)
        if (!std::isfinite(Component(slope, i)))
            return true;
    return false;
}
inline bool IsStepped(float slope) { return !std::isfinite(slope); }

template<typename Key>
bool KeyIsStepped(const Key& key)
{
    return IsStepped(key.inSlope) || IsStepped(key.outSlope);
}

// The steps shared by every curve kind after the constant test: streamed when forced,
// stepped at the first key or smaller as a stream; a single key is dense; then streamed
// when a later key is stepped or closer than a sample period.
template<typename Curve>
ClipCurveGroup StreamedOrDense(const Curve& curve, float sampleRate, bool forceStreamed, int streamedKeyBytes, int frameBytes)
{
    const int keys = curve.GetKeyCount();
    // The size test compares the bytes of all keys with the bytes of all samples. A float curve of
    // 10 seconds at 30 samples per second takes 300 * 4 = 1200 bytes dense. With 42 keys it takes
    // 42 * 28 = 1176 streamed and is streamed, while with 43 keys (1204) the key spacing decides.
    const float range = curve.GetKey(keys - 1).time - curve.GetKey(0).time;
    if (forceStreamed || KeyIsStepped(curve.GetKey(0)) || float(keys) * float(streamedKeyBytes) < range * sampleRate * float(frameBytes))
        return kCurveStreamed;
    // A single key has a range of 0 and so never wins the size test. It gets this far when it
    // fails the constant test, for example through a finite slope that is not zero.
    if (keys == 1)
        return kCurveDense;
    const float period = 1.0f / sampleRate;
    for (int i = 1; i < keys; ++i)
    {
        if (KeyIsStepped(curve.GetKey(i)))
            return kCurveStreamed;
        // Keys closer than a sample period could fall between two samples and be lost. The margin
        // of 0.0005 seconds allows for rounded key times: at 30 samples per second keys 0.033
        // apart still pass, while keys 0.032 apart are streamed.
        if (std::fabs(curve.GetKey(i).time - curve.GetKey(i - 1).time) - period < -0.0005f)
            return kCurveStreamed;
    }
    return kCurveDense;
}

// The classifiers call this first, because they go on to read key 0 and the time range. Only the
// first and last key times are checked, not those between.
template<typename Curve>
bool HasFiniteRange(const Curve& curve)
{
    return curve.GetKeyCount() > 0 && std::isfinite(curve.GetKey(0).time) && std::isfinite(curve.GetKey(curve.GetKeyCount() - 1).time);
}

template<typename Curve>
bool IsConstantVectorCurve(const Curve& curve, bool acceptNegation)
{
    const auto& first = curve.GetKey(0).value;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        const auto& key = curve.GetKey(i);
        // The limit is 1e-6 squared, as the lengths are squared. Written as a negated comparison,
        // the test also rejects slopes that are not numbers, so a stepped curve is never constant
        // even when all its values are equal.
        if (!(SquaredLength(key.inSlope) <= 1e-12f) || !(SquaredLength(key.outSlope) <= 1e-12f))
            return false;
        // Each key is compared with the first and not with the one before it, so a slow drift in
        // small steps cannot pass as constant.
        const bool same = SquaredDistance(key.value, first, 1.0f) <= 1e-12f || (acceptNegation && SquaredDistance(key.value, first, -1.0f) <= 1e-12f);
        if (!same)
            return false;
    }
    return true;
}

GenericBinding TransformBindingOf(const core::string& path, uint32_t attribute, uint8_t customType = 0)
{
    GenericBinding binding = GetGenericBindingRegistry().CreateTransformBinding(path, attribute);
    binding.customType = customType;
    return binding;
}

// Each overload writes as many floats as its type has components. The caller moves its output
// pointer on by the same number.
void CopyValue(const Vector3f& v, float* out)
{
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}
void CopyValue(const Quaternionf& q, float* out)
{
    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
}
void CopyValue(float v, float* out)
{
    out[0] = v;
}
} // namespace

ClipCurveGroup ClassifyVectorCurve(const AnimationCurveVec3& curve, float sampleRate, bool forceStreamed)
{
    if (!HasFiniteRange(curve))
        return kCurveDropped;
    if (IsConstantVectorCurve(curve, false))
        return kCurveConstant;
    // With 60 bytes per key against 12 per sample, streaming is smaller when there are more than 5
    // sample periods per key.
    return StreamedOrDense(curve, sampleRate, forceStreamed, 60, 12);
}

ClipCurveGroup ClassifyQuaternionCurve(const AnimationCurveQuat& curve, float sampleRate, bool forceStreamed)
{
    if (!HasFiniteRange(curve))
        return kCurveDropped;
    // A quaternion and its negation are the same rotation, so keys that differ only in sign still
    // count as constant.
    if (IsConstantVectorCurve(curve, true))
        return kCurveConstant;
    return StreamedOrDense(curve, sampleRate, forceStreamed, 76, 16);
}

ClipCurveGroup ClassifyFloatCurve(const AnimationCurve& curve, float sampleRate, bool forceStreamed)
{
    if (!HasFiniteRange(curve))
        return kCurveDropped;
    bool constant = true;
    const float first = curve.GetKey(0).value;
    for (int i = 0; i < curve.GetKeyCount() && constant; ++i)
    {
        const Keyframe& key = curve.GetKey(i);
        // All three comparisons are false for a value that is not a number, and an infinite slope
        // fails as well. Stepped curves therefore go on to the streamed or dense choice.
        constant = std::fabs(key.inSlope) <= 1e-6f && std::fabs(key.outSlope) <= 1e-6f && std::fabs(key.value - first) <= 1e-6f;
    }
    if (constant)
        return kCurveConstant;
    return StreamedOrDense(curve, sampleRate, forceStreamed, 28, 4);
}

CurveGroupingClipBuilder::CurveGroupingClipBuilder()
{
    Begin(0, 0, false, 30);
}

void CurveGroupingClipBuilder::Begin(float rangeStart, float rangeStop, bool hasEvents, float sampleRate)
{
    // Drops the curves and bindings of an earlier clip, so one builder can be used again for the
    // next.
    for (Group& group : m_Groups)
        group = Group();
    // An entry of -1 means that no curve drives that index.
    std::fill(m_HumanIndexArray, m_HumanIndexArray + 200, -1);
    m_HasEvents = hasEvents;
    m_Start = rangeStart;
    m_Stop = rangeStop;
    // A rate that is zero, negative or not finite becomes 30. The classifiers divide by the rate,
    // and the dense clip is sampled with it.
    m_SampleRate = sampleRate > 0 && std::isfinite(sampleRate) ? sampleRate : 30.0f;
}

void CurveGroupingClipBuilder::AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path, bool forceStreamed)
{
    const ClipCurveGroup group = ClassifyVectorCurve(curve, m_SampleRate, forceStreamed);
    // A curve with no keys, or with a first or last key time that is not finite, is left out
    // without a message, and its binding with it. The curve and binding lists must grow together,
    // since they are matched by position.
    if (group == kCurveDropped)
        return;
    m_Groups[group].positions.push_back(curve);
    m_Groups[group].positionBindings.push_back(TransformBindingOf(path, 1));
}

void CurveGroupingClipBuilder::AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path, bool forceStreamed)
{
    const ClipCurveGroup group = ClassifyQuaternionCurve(curve, m_SampleRate, forceStreamed);
    if (group == kCurveDropped)
        return;
    m_Groups[group].quaternions.push_back(curve);
    m_Groups[group].quaternionBindings.push_back(TransformBindingOf(path, 2));
}

void CurveGroupingClipBuilder::AddEulerCurve(const AnimationCurveVec3& curve, const core::string& path, bool forceStreamed)
{
    const ClipCurveGroup group = ClassifyVectorCurve(curve, m_SampleRate, forceStreamed);
    if (group == kCurveDropped)
        return;
    m_Groups[group].eulers.push_back(curve);
    m_Groups[group].eulerBindings.push_back(TransformBindingOf(path, 4, kDefaultEulerOrder));
}

void CurveGroupingClipBuilder::AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path, bool forceStreamed)
{
    const ClipCurveGroup group = ClassifyVectorCurve(curve, m_SampleRate, forceStreamed);
    if (group == kCurveDropped)
        return;
    m_Groups[group].scales.push_back(curve);
    m_Groups[group].scaleBindings.push_back(TransformBindingOf(path, 3));
}

void CurveGroupingClipBuilder::AddFloatCurve(const AnimationCurve& curve, const GenericBinding& binding, bool forceStreamed)
{
    // Transform values have their own methods above, with three or four components per binding. A
    // single float bound to a transform would break that layout, so it is refused with a warning.
    if (binding.typeID == kGroupingTransformTypeID)
    {
        DebugStringToFile("Cannot bind generic curve on Transform component, only position, rotation and scale curve are supported.", __FILE__, __LINE__,
                          kLogModeScriptingWarning);
        return;
    }
    const ClipCurveGroup group = ClassifyFloatCurve(curve, m_SampleRate, forceStreamed);
    if (group == kCurveDropped)
        return;
    m_Groups[group].floats.push_back(curve);
    m_Groups[group].floatBindings.push_back(binding);
}

void CurveGroupingClipBuilder::AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const GenericBinding& binding)
{
    if (keys.empty() || binding.typeID == kGroupingTransformTypeID)
        return;
    // Object references cannot be blended or sampled, so they go to the streamed group without
    // being classified, even when the curve has a single key.
    m_Groups[kCurveStreamed].objects.emplace_back(keys.begin(), keys.end());
    m_Groups[kCurveStreamed].objectBindings.push_back(binding);
}

// Starts from scratch on each call, so it can run any number of times, and must run again after a
// curve is added.
void CurveGroupingClipBuilder::CountGroupedCurves()
{
    std::fill(m_HumanIndexArray, m_HumanIndexArray + 200, -1);
    uint64_t before = 0;
    for (Group& group : m_Groups)
    {
        uint64_t values = 0, keyValues = 0;
        auto count = [&](const auto& curves, int components) {
            for (const auto& curve : curves)
            {
                values += components;
                keyValues += uint64_t(curve.GetKeyCount()) * components;
            }
        };
        count(group.positions, 3);
        count(group.quaternions, 4);
        count(group.eulers, 3);
        count(group.scales, 3);
        for (size_t i = 0; i < group.floats.size(); ++i)
        {
            const GenericBinding& binding = group.floatBindings[i];
            // Records where the value of such an Animator curve lies among all values of the clip.
            // If the first group holds one position and two floats, its second float gets 0 + 3 +
            // 1 = 4. The attribute check keeps the write inside the 200 entries, and of two curves
            // with the same attribute the later one wins.
            if (binding.typeID == kGroupingAnimatorTypeID && binding.customType == 8 && binding.attribute < 200)
                m_HumanIndexArray[binding.attribute] = int32_t(before + values);
            values += 1;
            keyValues += uint64_t(group.floats[i].GetKeyCount());
        }
        for (const std::vector<PPtrKeyframe>& keys : group.objects)
        {
            values += 1;
            keyValues += keys.size();
        }
        group.valueCount = values;
        group.keyValueCount = keyValues;
        // The next group's values start where this group's end, so the recorded indices count
        // across groups.
        before += values;
    }
}

bool CurveGroupingClipBuilder::HasCurves() const
{
    // The counts are out of date after a curve is added, so they are rebuilt first. This const
    // method therefore writes the builder's counts and index array.
    const_cast<CurveGroupingClipBuilder*>(this)->CountGroupedCurves();
    // A clip with events and no curves still counts as having content.
    return m_Groups[0].valueCount + m_Groups[1].valueCount + m_Groups[2].valueCount > 0 || m_HasEvents;
}

ClipMuscleConstant* CurveGroupingClipBuilder::CreateMuscleClip(const AnimationClipSettings& settings, bool human, AnimationClipBindingConstant& bindings,
                                                               memory::RuntimeBaseAllocator& allocator)
{
    (void)settings, (void)human;
    // Must run before anything below, since valueCount sizes the streamed, dense and constant
    // data.
    CountGroupedCurves();
    bindings.genericBindings.clear();
    bindings.pptrCurveMapping.clear();
    // The bindings are written group by group in the same order in which the values were counted.
    // A reader finds a binding's first value by adding up the value counts of those before it.
    // They are already replaced when a later allocation fails and null is returned.
    for (const Group& group : m_Groups)
        for (const std::vector<GenericBinding>* list : {&group.positionBindings, &group.quaternionBindings, &group.eulerBindings, &group.scaleBindings,
                                                         &group.floatBindings, &group.objectBindings})
            for (const GenericBinding& binding : *list)
                bindings.genericBindings.push_back(binding);

    Clip* clip = NewRecord<Clip>(allocator);
    if (clip == nullptr)
        return nullptr;

    // Streamed curves: their keys by column, object references as steps through the table.
    const Group& streamed = m_Groups[kCurveStreamed];
    std::vector<StreamedKey> keys;
    // The first value of the current curve within the streamed data. It has to move on by the
    // component count after each curve, or the next curve's keys would land on this one's values.
    int32_t column = 0;
    auto stream = [&](const auto& curves, int components) {
        for (const auto& curve : curves)
        {
            AddStreamedKeys(keys, curve, column);
            column += components;
        }
    };
    stream(streamed.positions, 3);
    stream(streamed.quaternions, 4);
    stream(streamed.eulers, 3);
    stream(streamed.scales, 3);
    stream(streamed.floats, 1);
    for (const std::vector<PPtrKeyframe>& objectKeys : streamed.objects)
    {
        std::vector<float> times, values;
        for (const PPtrKeyframe& key : objectKeys)
        {
            times.push_back(key.time);
            // The curve's value is the position the object is about to take in the table. A first
            // curve with two keys yields 0 and 1, and the next curve starts at 2. An object used
            // by two keys gets two entries.
            values.push_back(float(bindings.pptrCurveMapping.size()));
            bindings.pptrCurveMapping.push_back(key.value);
        }
        AddConstantStepKeys(keys, times.data(), values.data(), uint32_t(times.size()), column);
        column += 1;
    }
    if (!FinishStreamedClip(clip->m_StreamedClip, keys, uint32_t(streamed.valueCount), allocator))
        return nullptr;

    // Dense curves: sampled over the clip's range.
    const Group& dense = m_Groups[kCurveDense];
    std::vector<DenseCurveSource> sources;
    uint32_t first = 0;
    auto sample = [&](const auto& curves, int components, auto member) {
        for (const auto& curve : curves)
        {
            DenseCurveSource source;
            // The source points at the curve inside its group, so the groups must not change until
            // the dense clip is built. Positions, Euler angles and scales all go through the
            // vector pointer, and firstIndex tells their values apart.
            source.*member = &curve;
            source.firstIndex = first;
            sources.push_back(source);
            first += uint32_t(components);
        }
    };
    sample(dense.positions, 3, &DenseCurveSource::vectorCurve);
    sample(dense.quaternions, 4, &DenseCurveSource::rotationCurve);
    sample(dense.eulers, 3, &DenseCurveSource::vectorCurve);
    sample(dense.scales, 3, &DenseCurveSource::vectorCurve);
    sample(dense.floats, 1, &DenseCurveSource::floatCurve);
    // Sampling covers the range given to Begin, not the range of the curves' own keys. With no
    // dense curves the step is skipped, so an empty group is not treated as a failure.
    if (dense.valueCount > 0 && !BuildDenseClip(clip->m_DenseClip, uint32_t(dense.valueCount), m_SampleRate, m_Start, m_Stop, sources, allocator))
        return nullptr;

    // Constant curves: the first key's value.
    const Group& constant = m_Groups[kCurveConstant];
    if (!AllocateCountedArray(clip->m_ConstantClip.data, uint32_t(constant.valueCount), allocator))
        return nullptr;
    float* out = clip->m_ConstantClip.data.begin();
    auto first_values = [&](const auto& curves, int components) {
        for (const auto& curve : curves)
        {
            // The first key can stand for the whole curve, because the constant test allowed the
            // others to differ from it by no more than 1e-6, or for a quaternion by its sign. The
            // writes below fill exactly valueCount floats.
            CopyValue(curve.GetKey(0).value, out);
            out += components;
        }
    };
    first_values(constant.positions, 3);
    first_values(constant.quaternions, 4);
    first_values(constant.eulers, 3);
    first_values(constant.scales, 3);
    first_values(constant.floats, 1);

    ClipMuscleConstant* muscle = CreateClipMuscleConstant(allocator);
    if (muscle == nullptr)
        return nullptr;
    muscle->m_Clip.Set(clip);
    // Copied from the state left by the count at the top, so the indices agree with the values
    // just written.
    std::copy(m_HumanIndexArray, m_HumanIndexArray + 200, muscle->m_IndexArray);
    return muscle;
}

void CurveGroupingClipBuilder::CreateGenericBinding(const core::string& path, const TypeRecord* type, int32_t script, const core::string& attribute,
                                                    bool isPPtrCurve, GenericBinding& binding)
{
    binding = GetGenericBindingRegistry().CreateGenericBinding(path, type, script, attribute, isPPtrCurve);
}
} // namespace kolvex
