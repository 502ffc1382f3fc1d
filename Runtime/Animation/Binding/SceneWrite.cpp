/*
 * Writes evaluated values into the scene: properties through the binding registry, and local
 * positions, rotations and scales straight into the transform hierarchy's storage. A record finds
 * its value by its place in the table, so slots must be counted in table order. Transform writes
 * compare first, and an unchanged value marks nothing. The functions that walk a table of
 * transforms wait for running jobs once, on the first bound one, and then use unsynced access. The
 * transform functions return whether anything changed.
 */
#include "Runtime/Animation/Binding/SceneWrite.h"

#include <cmath>

#include "Runtime/Transform/Transform.h"

namespace kolvex
{
namespace
{
// Tells a target once for each run of consecutive changes on it.
class WrittenTargets
{
public:
    // Changes on A, A, B, A tell A, then B, then A again: a pending target is told when a
    // different one follows, and the destructor tells the last. Targets must stay alive until
    // then.
    void Changed(Object* target)
    {
        if (m_Pending != nullptr && m_Pending != target)
            GenericBindingRegistry::NotifyWritten(*m_Pending);
        m_Pending = target;
    }
    ~WrittenTargets()
    {
        if (m_Pending != nullptr)
            GenericBindingRegistry::NotifyWritten(*m_Pending);
    }

private:
    Object* m_Pending = nullptr;
};

// The comparison is exact, with 0 and -0 the same. The form !(a == b) makes NaN count as
// different, so it is stored.
bool SameComponents(const float* stored, const float* value, int count)
{
    for (int i = 0; i < count; ++i)
        if (!(stored[i] == value[i]))
            return false;
    return true;
}

// Stores a local value; on a change marks the node with the always-notified systems and
// `selfMask`, and its descendants with `childMask`.
bool StoreAndMark(TransformHierarchy& h, uint32_t node, float* stored, const float* value, int count, uint64_t selfMask, uint64_t childMask)
{
    if (SameComponents(stored, value, count))
        return false;
    for (int i = 0; i < count; ++i)
        stored[i] = value[i];
    // localChangeMask goes to the node alone, since its descendants keep their local values.
    TransformHierarchy::MarkChanged(h, int32_t(node), h.localChangeMask | selfMask, childMask);
    return true;
}

// Scales to unit length: (0, 0, 0, 2) has squared length 4 and becomes (0, 0, 0, 1). A zero or
// tiny length gives the identity, and so does NaN, for which the negated test is true as well.
float4 NormalizedRotation(const float4& q)
{
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(lengthSquared > 1e-30f))
        return kIdentityQuaternion;
    const float scale = 1.0f / std::sqrt(lengthSquared);
    return q * scale;
}

bool WritePosition(TransformHierarchy& h, uint32_t node, const float4& position, uint64_t extraMask)
{
    const float value[3] = {position.x, position.y, position.z};
    const uint64_t mask = extraMask | h.positionMask;
    // Descendants get the same mask because they move along with the node.
    return StoreAndMark(h, node, h.localTRS[node].position, value, 3, mask, mask);
}

bool WriteRotation(TransformHierarchy& h, uint32_t node, const float4& rotation, uint64_t extraMask)
{
    // Normalized before comparing, so the stored value is checked against exactly what would be
    // stored.
    const float4 q = NormalizedRotation(rotation);
    const float value[4] = {q.x, q.y, q.z, q.w};
    const uint64_t mask = extraMask | h.rotationMask;
    // Turning a node leaves its own position but moves its descendants, so these are marked for
    // position too.
    return StoreAndMark(h, node, h.localTRS[node].rotation, value, 4, mask, mask | h.positionMask);
}

bool WriteScale(TransformHierarchy& h, uint32_t node, const float4& scale, uint64_t extraMask)
{
    const float value[3] = {scale.x, scale.y, scale.z};
    float* stored = h.localTRS[node].scale;
    if (SameComponents(stored, value, 3))
        return false;
    for (int i = 0; i < 3; ++i)
        stored[i] = value[i];
    // Runs after the store because it is given only the hierarchy and the node, not the new scale;
    // this step is why StoreAndMark is not used here.
    TransformHierarchy::UpdateTransformType(h, int32_t(node));
    const uint64_t mask = extraMask | h.scaleMask;
    // A node's scale also affects where its descendants lie and how they are turned, hence the two
    // further masks for them.
    TransformHierarchy::MarkChanged(h, int32_t(node), h.localChangeMask | mask, mask | h.rotationMask | h.positionMask);
    return true;
}

// The storage of a transform once any job still writing its hierarchy has finished.
TransformHierarchy* SyncedHierarchy(Transform& first)
{
    return first.GetTransformAccess().hierarchy;
}
} // namespace

void WriteFloatBindings(const SceneBindingSet& set, const ValueArray& values)
{
    const GenericBindingRegistry& registry = GetGenericBindingRegistry();
    WrittenTargets written;
    // Record i reads slot i. The loop ends at the shorter side, so targets without a value stay
    // untouched.
    for (uint32_t i = 0; i < set.floatBindingCount && i < values.counts.count[kValueFloat]; ++i)
    {
        const BoundCurve& record = set.floatBindings[i];
        if (record.target != nullptr && registry.SetFloat(record, values.floats[i]))
            written.Changed(record.target);
    }
}

void WriteIntBindings(const SceneBindingSet& set, const ValueArray& values)
{
    const GenericBindingRegistry& registry = GetGenericBindingRegistry();
    WrittenTargets written;
    for (uint32_t i = 0; i < set.integerBindingCount && i < values.counts.count[kValueInteger]; ++i)
    {
        const BoundCurve& record = set.integerBindings[i];
        // Integers share the float setter; the conversion is exact for magnitudes up to 16777216.
        if (record.target != nullptr && registry.SetFloat(record, float(values.integers[i])))
            written.Changed(record.target);
    }
}

void WriteObjectReferenceBindings(const SceneBindingSet& set, const ValueArray& values)
{
    const GenericBindingRegistry& registry = GetGenericBindingRegistry();
    WrittenTargets written;
    for (uint32_t i = 0; i < set.objectBindingCount; ++i)
    {
        // Object references are stored as integers behind the integer bindings: with 3 integer
        // bindings, object binding 1 reads slot 4.
        const uint32_t slot = set.integerBindingCount + i;
        const BoundCurve& record = set.objectBindings[i];
        if (slot < values.counts.count[kValueInteger] && record.target != nullptr && registry.SetPPtr(record, values.integers[slot]))
            written.Changed(record.target);
    }
}

bool WriteSkeletonPose(const SkeletonTransformBinding& binding, const SkeletonPose& pose, uint32_t firstNode, uint64_t extraMask)
{
    const uint32_t count = binding.nodeCount < pose.m_X.size() ? binding.nodeCount : pose.m_X.size();
    uint32_t start = firstNode;
    // Finds a transform to wait on. If no node from firstNode on is bound, nothing is touched.
    while (start < count && binding.nodeTransforms[start] == nullptr)
        ++start;
    if (start >= count)
        return false;
    // Called for the wait alone. The loop reads access unsynced, so a bound transform in another
    // hierarchy must have no job still writing it.
    SyncedHierarchy(*binding.nodeTransforms[start]);
    bool anything = false;
    for (uint32_t node = start; node < count; ++node)
    {
        Transform* transform = binding.nodeTransforms[node];
        if (transform == nullptr)
            continue;
        const TransformAccess access = transform->GetTransformAccessUnsynced();
        if (access.hierarchy == nullptr)
            continue;
        TransformHierarchy& h = *access.hierarchy;
        const xform& x = pose.m_X[node];
        const float position[3] = {x.t.x, x.t.y, x.t.z};
        const float4 q = NormalizedRotation(x.q);
        const float rotation[4] = {q.x, q.y, q.z, q.w};
        TransformTRS& stored = h.localTRS[access.index];
        // Position and rotation are compared separately but marked in one call, each adding its
        // mask only if it changed. The pose's scale is not written.
        const bool positionChanged = !SameComponents(stored.position, position, 3);
        const bool rotationChanged = !SameComponents(stored.rotation, rotation, 4);
        if (!positionChanged && !rotationChanged)
            continue;
        for (int i = 0; i < 3; ++i)
            stored.position[i] = position[i];
        for (int i = 0; i < 4; ++i)
            stored.rotation[i] = rotation[i];
        const uint64_t mask = extraMask | (positionChanged ? h.positionMask : 0) | (rotationChanged ? h.rotationMask : 0);
        TransformHierarchy::MarkChanged(h, int32_t(access.index), h.localChangeMask | mask, mask | (rotationChanged ? h.positionMask : 0));
        anything = true;
    }
    return anything;
}

bool WriteTransformBindings(const SceneBindingSet& set, const ValueArray& values, const Transform* skip, uint64_t extraMask)
{
    uint32_t first = 0;
    while (first < set.transformBindingCount && set.transformBindings[first].target == nullptr)
        ++first;
    if (first >= set.transformBindingCount)
        return false;
    SyncedHierarchy(*static_cast<Transform*>(set.transformBindings[first].target));

    bool anything = false;
    uint32_t slots[3] = {};
    for (uint32_t i = 0; i < set.transformBindingCount; ++i)
    {
        const BoundCurve& record = set.transformBindings[i];
        const int kind = TransformBindingValueKind(uint32_t(record.kind));
        if (kind < 0)
            continue;
        // The slot is taken before the checks below, so a record that is skipped still uses it up.
        // If the first of two positions has no target, the second still reads slot 1.
        const uint32_t slot = slots[kind]++;
        Transform* transform = static_cast<Transform*>(record.target);
        if (transform == nullptr || transform == skip || slot >= values.counts.count[kind])
            continue;
        const TransformAccess access = transform->GetTransformAccessUnsynced();
        if (access.hierarchy == nullptr)
            continue;
        TransformHierarchy& h = *access.hierarchy;
        // The write stands left of ||, so it runs even when `anything` is already true.
        if (kind == kValuePosition)
            anything = WritePosition(h, access.index, values.positions[slot], extraMask) || anything;
        else if (kind == kValueRotation)
            anything = WriteRotation(h, access.index, values.rotations[slot], extraMask) || anything;
        else
            anything = WriteScale(h, access.index, values.scales[slot], extraMask) || anything;
    }
    return anything;
}

// Does not wait for jobs, so the caller must make sure that none is still writing this hierarchy.
// A null `scale` leaves the stored scale as it is.
bool WriteLocalPose(Transform& transform, const float4& position, const float4& rotation, const float4* scale, uint64_t extraMask)
{
    const TransformAccess access = transform.GetTransformAccessUnsynced();
    if (access.hierarchy == nullptr)
        return false;
    TransformHierarchy& h = *access.hierarchy;
    bool anything = WritePosition(h, access.index, position, extraMask);
    anything = WriteRotation(h, access.index, rotation, extraMask) || anything;
    if (scale != nullptr)
        anything = WriteScale(h, access.index, *scale, extraMask) || anything;
    return anything;
}

bool WriteRootTransform(const SceneBindingSet& set, const ValueArray& values, Transform& animatorTransform, bool skipPositionAndRotation,
                        uint64_t extraMask)
{
    const TransformAccess access = animatorTransform.GetTransformAccess();
    if (access.hierarchy == nullptr)
        return false;
    TransformHierarchy& h = *access.hierarchy;
    bool changed = false;
    if (!skipPositionAndRotation)
    {
        // An index of -1 means the root has no such binding. It is ruled out before the cast,
        // which would turn it into a huge slot.
        if (set.rootPositionIndex >= 0 && uint32_t(set.rootPositionIndex) < values.counts.count[kValuePosition])
            changed = WritePosition(h, access.index, values.positions[set.rootPositionIndex], extraMask) || changed;
        if (set.rootRotationIndex >= 0 && uint32_t(set.rootRotationIndex) < values.counts.count[kValueRotation])
            changed = WriteRotation(h, access.index, values.rotations[set.rootRotationIndex], extraMask) || changed;
    }
    // Scale is written even when position and rotation are skipped.
    if (set.rootScaleIndex >= 0 && uint32_t(set.rootScaleIndex) < values.counts.count[kValueScale])
        changed = WriteScale(h, access.index, values.scales[set.rootScaleIndex], extraMask) || changed;
    return changed;
}
} // namespace kolvex
