// The legacy animation sampler: binds every animated property of the component's clips
// once, picks the states that take part, weighs them per layer (higher layers first, each
// layer taking what the layers above left) and writes the blended values.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Binding/CurveSetBinding.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace legacy
{
namespace
{
// One threshold serves several tests: whether a state takes part, whether a weight sum is large
// enough to divide by, and whether a weight may set a discrete value or enter a per-property
// blend.
constexpr float kMinimumWeight = 1e-4f;
constexpr float kDegreesToRadians = 0.017453292f;
// Per-state scratch values up to this count live on the stack.
constexpr size_t kStackStates = 499;

// Scratch floats: on the stack for ordinary state counts.
class ScratchFloats
{
public:
    explicit ScratchFloats(size_t count) : m_Heap(kMemTempAlloc)
    {
        // A count of exactly 499 still uses the stack buffer; 500 is the first to go to the heap.
        // Neither buffer is cleared, so a weight must be written before it is read, as
        // LayerWeights does.
        if (count > kStackStates)
        {
            m_Heap.resize_uninitialized(count);
            m_Data = m_Heap.data();
        }
        else
            m_Data = m_Stack;
    }
    float& operator[](size_t index) { return m_Data[index]; }

private:
    float m_Stack[kStackStates];
    dynamic_array<float> m_Heap;
    // In the stack case this points into the object itself, so a memberwise copy would go on using
    // the first object's buffer. Pass it by reference, as LayerWeights takes it.
    float* m_Data;
};

bool Participates(const AnimationState& state)
{
    // A NaN weight compares false and also leaves the state out. Because the weights that pass are
    // above the threshold, the topmost layer group of a blend has a positive sum.
    return state.m_Clip != nullptr && state.IsEnabled() && state.m_Weight > kMinimumWeight && state.m_BlendMode == 0;
}

// Higher layers first; within a layer names in descending byte order, a longer name
// before its own prefix.
bool StateOrder(const AnimationState* a, const AnimationState* b)
{
    if (a->m_Layer != b->m_Layer)
        return a->m_Layer > b->m_Layer;
    // Only the shared length is compared, as unsigned bytes without regard to locale: "b" (98)
    // comes before "a" (97), and lower case before upper case.
    const size_t common = std::min(a->m_Name.size(), b->m_Name.size());
    const int byBytes = std::memcmp(a->m_Name.c_str(), b->m_Name.c_str(), common);
    if (byBytes != 0)
        return byBytes > 0;
    // "Walk2" goes before "Walk": the four shared bytes match and 5 > 4. Two states equal in layer
    // and name give false both ways, as the strict ordering of std::sort requires.
    return a->m_Name.size() > b->m_Name.size();
}

// The blend weights of `count` states (in list order): each layer group takes what the
// groups above left, then all are scaled to sum to 1 (or set to 0 when they sum to
// nothing).
void LayerWeights(AnimationState* const* states, size_t count, ScratchFloats& weights)
{
    // States of one layer must stand side by side, as StateOrder leaves them; a split layer would
    // be weighed as two groups. For example, a top state of 0.3 takes 0.3 and leaves 0.7. Below
    // it, 0.5 and 1.5 sum to 2, so the factor is 0.7 / 2 = 0.35 and they get 0.175 and 0.525. The
    // total is 1, so the final scaling changes nothing.
    float remaining = 1.0f;
    size_t groupStart = 0;
    while (groupStart < count)
    {
        size_t groupEnd = groupStart;
        float sum = 0;
        while (groupEnd < count && states[groupEnd]->m_Layer == states[groupStart]->m_Layer)
            sum += states[groupEnd++]->m_Weight;
        // A group summing to 1 or less is not scaled up to use all that is left, so the rest
        // passes to lower layers; only a larger sum is shrunk to fit.
        const float factor = remaining / std::max(sum, 1.0f);
        remaining = remaining - sum * remaining;
        // A sum above 1 drives the remainder negative (0.7 - 2 * 0.7 = -0.7), which would give the
        // lower layers negative weights. The negated test also turns NaN into 0.
        if (!(remaining > 0))
            remaining = 0;
        for (size_t i = groupStart; i < groupEnd; ++i)
            weights[i] = factor * states[i]->m_Weight;
        groupStart = groupEnd;
    }
    float total = 0;
    for (size_t i = 0; i < count; ++i)
        total += weights[i];
    // A lone state of weight 0.2 is scaled by 5 to a full 1, so a low weight does not fade the
    // property towards its present value. The threshold keeps a near-zero total from being divided
    // by.
    const float scale = total > kMinimumWeight ? 1.0f / total : 0.0f;
    for (size_t i = 0; i < count; ++i)
        weights[i] *= scale;
}

bool IsNotifiedKind(int32_t kind)
{
    return kind == kolvex::kBindFloat || kind == kolvex::kBindBool || kind == kolvex::kBindInt || kind == kolvex::kBindEnum;
}

// Tells an object once for each run of writes on it.
class WriteNotices
{
public:
    void Wrote(const kolvex::BoundCurve& bound)
    {
        if (!IsNotifiedKind(bound.kind) || bound.target == nullptr)
            return;
        // The notice for a target waits until a different target is written, so it covers the
        // whole run. Targets A, A, B, A give three notices: A, B and, from the destructor, A
        // again.
        if (m_Last != nullptr && m_Last != bound.target)
            kolvex::GenericBindingRegistry::NotifyWritten(*m_Last);
        m_Last = bound.target;
    }
    // Closes the last run, which no later write would end. Each blend function holds one instance
    // for its whole pass, so this notice follows its final write.
    ~WriteNotices()
    {
        if (m_Last != nullptr)
            kolvex::GenericBindingRegistry::NotifyWritten(*m_Last);
    }

private:
    Object* m_Last = nullptr;
};

// The blend of one property over the given states and weights.
class PropertyBlend
{
public:
    // Keeps a reference, so the array holding the bound curve must not be resized while the blend
    // lives. The index must be that curve's position in m_BoundCurves, because the states' curve
    // slots use the same numbering.
    PropertyBlend(const kolvex::BoundCurve& bound, size_t curveIndex) : m_Bound(bound), m_Index(curveIndex) {}

    void Add(const AnimationState& state, float weight)
    {
        // The slot is an untyped pointer: the casts below rely on the bound kind matching the
        // curve type that RebuildBindings stored. It must not be null, and both blend functions
        // pass only states that have a curve at this index.
        const void* curve = state.m_Curves[m_Index];
        const float time = state.m_WrappedTime;
        m_Contributed = true;
        switch (m_Bound.kind)
        {
            case kolvex::kBindTransformPosition:
            case kolvex::kBindTransformScale:
            {
                const Vector3f v = static_cast<const Vector3Curve*>(curve)->curve.Evaluate(time);
                m_Vector = Vector3f(m_Vector.x + v.x * weight, m_Vector.y + v.y * weight, m_Vector.z + v.z * weight);
                break;
            }
            case kolvex::kBindTransformRotation:
            case kolvex::kBindTransformEuler:
            {
                Quaternionf q;
                if (m_Bound.kind == kolvex::kBindTransformRotation)
                    q = static_cast<const QuaternionCurve*>(curve)->curve.Evaluate(time);
                else
                {
                    // Euler curves hold degrees. Turning each sample into a quaternion first lets
                    // states blend as whole rotations instead of angle by angle.
                    const Vector3f degrees = static_cast<const Vector3Curve*>(curve)->curve.Evaluate(time);
                    q = EulerToQuaternion(Vector3f(degrees.x * kDegreesToRadians, degrees.y * kDegreesToRadians, degrees.z * kDegreesToRadians), kOrderZXY);
                }
                // q and -q are the same rotation, yet summing them cancels out. With (0, 0, 0,
                // 0.5) gathered so far, adding (0, 0, 0, -1) at 0.5 gives a dot of -0.5, so the
                // sign flips and the sum becomes (0, 0, 0, 1) instead of zero.
                const float dot = m_Rotation.x * q.x + m_Rotation.y * q.y + m_Rotation.z * q.z + m_Rotation.w * q.w;
                const float signedWeight = dot < 0 ? -weight : weight;
                m_Rotation = Quaternionf(m_Rotation.x + q.x * signedWeight, m_Rotation.y + q.y * signedWeight, m_Rotation.z + q.z * signedWeight,
                                         m_Rotation.w + q.w * signedWeight);
                break;
            }
            default:
            {
                // Apart from enums, the kinds that land here, bools and ints included, are summed
                // as plain weighted floats.
                const float value = static_cast<const FloatCurve*>(curve)->curve.Evaluate(time);
                if (m_Bound.kind == kolvex::kBindEnum)
                {
                    // A discrete value: the strictly heaviest state's.
                    if (weight > m_HeaviestWeight && weight > kMinimumWeight)
                    {
                        // Averaging the discrete values 1 and 3 would give 2, a choice neither
                        // state made. With weights 0.4, 0.4 and 0.2 the first state wins, since a
                        // tie fails the strict test.
                        m_HeaviestWeight = weight;
                        m_Float = value;
                    }
                }
                else
                    m_Float += value * weight;
                break;
            }
        }
    }

    void Write(WriteNotices& notices, uint64_t systems) const
    {
        // Without a contribution the target keeps its present value; writing on would set it to
        // the zeros the sums start from.
        if (!m_Contributed || m_Bound.target == nullptr)
            return;
        switch (m_Bound.kind)
        {
            case kolvex::kBindTransformPosition:
                static_cast<Transform*>(m_Bound.target)->SetLocalPositionWithSystems(m_Vector, systems);
                break;
            case kolvex::kBindTransformScale:
                static_cast<Transform*>(m_Bound.target)->SetLocalScaleWithSystems(m_Vector, systems);
                break;
            case kolvex::kBindTransformRotation:
            case kolvex::kBindTransformEuler:
            {
                const Quaternionf& q = m_Rotation;
                const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
                // A weighted sum of unit quaternions is often shorter than 1. Identity and a half
                // turn about x, at 0.5 each, give (0.5, 0, 0, 0.5) of length 0.707, which
                // normalizes to a quarter turn. A sum near zero has no usable direction, so
                // identity replaces a division by almost nothing.
                const Quaternionf normalized = length < 1e-5f ? Quaternionf(0, 0, 0, 1) : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
                static_cast<Transform*>(m_Bound.target)->SetLocalRotationWithSystems(normalized, systems);
                break;
            }
            case kolvex::kUnbound:
                break;
            default:
                kolvex::WriteMaterialCurve(m_Bound, m_Float);
                notices.Wrote(m_Bound);
                break;
        }
    }

private:
    const kolvex::BoundCurve& m_Bound;
    size_t m_Index;
    Vector3f m_Vector{0, 0, 0};
    // Starts at all zeros, not identity, so that no identity share mixes into the blend. The first
    // state then meets a dot product of 0 and keeps its own sign.
    Quaternionf m_Rotation{0, 0, 0, 0};
    float m_Float = 0;
    float m_HeaviestWeight = 0;
    bool m_Contributed = false;
};

// The ids must be built from the same path, type, attribute and script as in the place calls of
// RebuildBindings, or a curve would not find its entry there. Curves go in here whether playable
// or not.
void AddCurveIDs(kolvex::CurveIDSet& set, const AnimationClip& clip)
{
    const TypeRecord* transform = Transform::GetTypeStatic();
    for (const QuaternionCurve& curve : clip.m_RotationCurves)
        set.Insert(kolvex::MakeCurveID(curve.path.c_str(), transform, "m_LocalRotation", nullptr));
    for (const Vector3Curve& curve : clip.m_EulerCurves)
        set.Insert(kolvex::MakeCurveID(curve.path.c_str(), transform, "m_LocalEuler", nullptr));
    for (const Vector3Curve& curve : clip.m_PositionCurves)
        set.Insert(kolvex::MakeCurveID(curve.path.c_str(), transform, "m_LocalPosition", nullptr));
    for (const Vector3Curve& curve : clip.m_ScaleCurves)
        set.Insert(kolvex::MakeCurveID(curve.path.c_str(), transform, "m_LocalScale", nullptr));
    for (const FloatCurve& curve : clip.m_FloatCurves)
        set.Insert(kolvex::MakeCurveID(curve.path.c_str(), curve.classID, curve.attribute.c_str(), Object::IDToPointer(curve.script)));
}

template<typename Curve>
bool IsPlayable(const Curve& curve)
{
    // Only the first and last key times are checked. A rejected curve leaves its slot null, so the
    // state counts as not animating that property and its weight goes to the others.
    const int keys = curve.GetKeyCount();
    return keys > 0 && std::isfinite(curve.GetKey(0).time) && std::isfinite(curve.GetKey(keys - 1).time);
}
} // namespace

namespace sampling
{
// Gathers the ids of all clips, binds them below the root transform, then gives each state an
// array of curve pointers with one slot per bound property. Slot j of every state belongs to
// m_BoundCurves[j]. The slots point into the clips' own curve arrays, so a change that moves those
// arrays calls for another rebuild.
void RebuildBindings(Animation& animation)
{
    kolvex::CurveIDSet set;
    GameObject* gameObject = animation.GetGameObject();
    Transform* root = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // Cleared before the root check, so an object without a transform ends up with no bound curves
    // and Sample returns early.
    animation.m_BoundCurves.clear();
    animation.m_AffectedTransforms.clear();
    if (root != nullptr)
    {
        for (AnimationState* state : animation.m_States)
            if (state->m_Clip != nullptr)
                AddCurveIDs(set, *state->m_Clip);
        dynamic_array<kolvex::BoundCurve> bound(kMemTempAlloc);
        kolvex::BindCurveSet(kolvex::GetTypeTreeCache(), set, *root, bound, animation.m_AffectedTransforms);
        // Only bound entries stay; each set entry learns its position among them.
        dynamic_array<int32_t> position(bound.size(), -1, kMemTempAlloc);
        for (size_t i = 0; i < bound.size(); ++i)
        {
            if (bound[i].kind == kolvex::kUnbound)
                continue;
            // If entry 1 of four is unbound, the positions become 0, -1, 1, 2, which closes the
            // gap in m_BoundCurves.
            position[i] = int32_t(animation.m_BoundCurves.size());
            animation.m_BoundCurves.push_back(bound[i]);
        }
        for (AnimationState* state : animation.m_States)
        {
            // Only an array made by an earlier rebuild is freed; a pointer without the flag
            // belongs to someone else.
            if (state->HasFlag(AnimationState::kOwnsCurves))
                delete[] state->m_Curves;
            // The trailing parentheses set every slot to null, meaning no curve. The set is at
            // least as large as the list of bound curves, so any bound index fits, also for a
            // state without a clip.
            state->m_Curves = new StateCurve[std::max<size_t>(set.Size(), 1)]();
            state->SetFlag(AnimationState::kOwnsCurves, true);
            const AnimationClip* clip = state->m_Clip;
            if (clip == nullptr)
                continue;
            const TypeRecord* transform = Transform::GetTypeStatic();
            auto place = [&](const kolvex::CurveID& id, const void* curve) {
                // The id went in through AddCurveIDs, so Insert serves as a lookup here. When a
                // clip has two playable curves for one property, the later one overwrites the
                // slot.
                const int32_t entry = set.Insert(id);
                if (entry >= 0 && size_t(entry) < position.size() && position[size_t(entry)] >= 0)
                    state->m_Curves[position[size_t(entry)]] = curve;
            };
            for (const QuaternionCurve& curve : clip->m_RotationCurves)
                if (IsPlayable(curve.curve))
                    place(kolvex::MakeCurveID(curve.path.c_str(), transform, "m_LocalRotation", nullptr), &curve);
            for (const Vector3Curve& curve : clip->m_EulerCurves)
                if (IsPlayable(curve.curve))
                    place(kolvex::MakeCurveID(curve.path.c_str(), transform, "m_LocalEuler", nullptr), &curve);
            for (const Vector3Curve& curve : clip->m_PositionCurves)
                if (IsPlayable(curve.curve))
                    place(kolvex::MakeCurveID(curve.path.c_str(), transform, "m_LocalPosition", nullptr), &curve);
            for (const Vector3Curve& curve : clip->m_ScaleCurves)
                if (IsPlayable(curve.curve))
                    place(kolvex::MakeCurveID(curve.path.c_str(), transform, "m_LocalScale", nullptr), &curve);
            for (const FloatCurve& curve : clip->m_FloatCurves)
                if (IsPlayable(curve.curve))
                    place(kolvex::MakeCurveID(curve.path.c_str(), curve.classID, curve.attribute.c_str(), Object::IDToPointer(curve.script)), &curve);
        }
    }
    // CollectActive recomputes the state masks only when the picked states differ from the cached
    // ones, so a kept cache could leave the new bound curves without masks.
    animation.DropActiveCache();
    animation.m_Dirty &= ~uint32_t(Animation::kRebindCurves);
}

// Fills the active cache; false when more states than it holds follow.
bool CollectActive(Animation& animation)
{
    AnimationState* picked[Animation::kActiveCacheSize];
    int32_t count = 0;
    const size_t total = animation.m_States.size();
    for (size_t i = 0; i < total; ++i)
    {
        AnimationState* state = animation.m_States[i];
        if (!Participates(*state))
            continue;
        if (count == Animation::kActiveCacheSize)
            return false;
        picked[count++] = state;
        // A full cache with list entries still to come already means the slow path, without
        // checking whether those entries would take part.
        if (count == Animation::kActiveCacheSize && i + 1 < total)
            return false;
    }
    // Order counts as well as membership, because bit k in each mask stands for the state at place
    // k of the cache.
    const bool same = count == animation.m_ActiveCount && std::equal(picked, picked + count, animation.m_ActiveStates);
    if (same)
        return true;
    animation.m_ActiveCount = count;
    std::copy(picked, picked + count, animation.m_ActiveStates);
    for (size_t j = 0; j < animation.m_BoundCurves.size(); ++j)
    {
        uint32_t mask = 0;
        // One bit per cached state, so the cache size must not exceed the 32 bits of the mask.
        for (int32_t k = 0; k < count; ++k)
            if (picked[k]->m_Curves != nullptr && picked[k]->m_Curves[j] != nullptr)
                mask |= 1u << k;
        animation.m_BoundCurves[j].stateMask = mask;
    }
    return true;
}

void BlendFast(Animation& animation, uint64_t systems)
{
    WriteNotices notices;
    AnimationState* states[Animation::kActiveCacheSize];
    ScratchFloats weights(Animation::kActiveCacheSize);
    size_t count = 0;
    uint32_t previousMask = 0;
    for (size_t j = 0; j < animation.m_BoundCurves.size(); ++j)
    {
        const kolvex::BoundCurve& bound = animation.m_BoundCurves[j];
        const uint32_t mask = bound.stateMask;
        if (mask == 0)
            continue;
        // Neighbouring properties animated by the same states share one weight calculation, as
        // state weights do not change during the pass. Starting from 0 is enough to force the
        // first calculation, since zero masks are skipped above.
        if (mask != previousMask)
        {
            count = 0;
            for (int32_t k = 0; k < animation.m_ActiveCount; ++k)
                if ((mask & (1u << k)) != 0)
                    states[count++] = animation.m_ActiveStates[k];
            // Weights cover only the states that animate this property: a higher layer without a
            // curve for it takes nothing from the layers below.
            LayerWeights(states, count, weights);
            previousMask = mask;
        }
        PropertyBlend blend(bound, j);
        for (size_t i = 0; i < count; ++i)
            blend.Add(*states[i], weights[i]);
        blend.Write(notices, systems);
    }
}

void BlendPerProperty(Animation& animation, uint64_t systems)
{
    WriteNotices notices;
    const size_t total = animation.m_States.size();
    dynamic_array<AnimationState*> states(kMemTempAlloc);
    if (total > kStackStates)
        states.reserve(total);
    AnimationState* stackStates[kStackStates];
    ScratchFloats weights(total);
    for (size_t j = 0; j < animation.m_BoundCurves.size(); ++j)
    {
        AnimationState** list = total > kStackStates ? states.data() : stackStates;
        size_t count = 0;
        // Without cached masks, the contributing states are found anew for each property, in list
        // order, so layers stay grouped for LayerWeights.
        for (AnimationState* state : animation.m_States)
            if (Participates(*state) && state->m_Curves != nullptr && state->m_Curves[j] != nullptr)
                list[count++] = state;
        LayerWeights(list, count, weights);
        const kolvex::BoundCurve& bound = animation.m_BoundCurves[j];
        PropertyBlend blend(bound, j);
        // A discrete value: the heaviest contributing state's, the earlier one on ties.
        for (size_t i = 0; i < count; ++i)
            if (weights[i] > kMinimumWeight)
                blend.Add(*list[i], weights[i]);
        blend.Write(notices, systems);
    }
}
} // namespace sampling

void Animation::Sample()
{
    for (const kolvex::BoundCurve& bound : m_BoundCurves)
    {
        // Looking the id up again detects a target that has been destroyed or replaced before any
        // write goes through the stored pointer. One stale target is enough to rebind everything,
        // and the loop must stop there because the drop affects the array being walked.
        if (Object::IDToPointer(bound.targetInstanceID) != bound.target)
        {
            DropBoundCurves();
            m_Dirty |= kRebindCurves;
            break;
        }
    }
    if ((m_Dirty & kRebindCurves) != 0)
        sampling::RebuildBindings(*this);
    if ((m_Dirty & kResortStates) != 0)
    {
        // Runs before CollectActive, since both blend paths take the layer order from the order of
        // this list.
        std::sort(m_States.begin(), m_States.end(), &StateOrder);
        m_Dirty &= ~uint32_t(kResortStates);
        DropActiveCache();
    }
    if (m_BoundCurves.empty())
        return;
    // A component animating physics also tells the change systems that follow animated
    // transforms (the physics bodies driven by them).
    const TransformChangeDispatch* changes = GetTransformChangeDispatch();
    const uint64_t systems = m_AnimatePhysics && changes != nullptr ? changes->SystemsInterestedInKinds(1u << kTransformChangeAnimation) : 0;
    if (!sampling::CollectActive(*this))
        sampling::BlendPerProperty(*this, systems);
    else if (m_ActiveCount > 0)
        sampling::BlendFast(*this, systems);
    // Changes are queued once after all properties are written, and also when no state took part.
    for (Transform* transform : m_AffectedTransforms)
        transform->QueueChanges();
}
} // namespace legacy
