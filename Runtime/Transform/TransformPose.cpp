/*
 * Computes and writes the poses of transforms whose local position, rotation and scale lie in a
 * TransformHierarchy, one slot per node, with parentIndex leading up to the root and ending at -1.
 * World reads climb from the node to the root and apply one ancestor after another; conversions
 * into a node's space gather that chain and undo it from the root down. World writes bring the
 * value into the parent's space and then go the way of the local writes: store, compare, and mark
 * the node and its subtree for the interested systems. Most public setters then queue the storage
 * if something changed, while a few leave that to the caller. Except for the three plain local
 * getters, access goes through GetPoseAccess, which builds the storage if there is none.
 */
#include "Runtime/Transform/TransformPose.h"

#include <cmath>

#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// This and the next two helpers read the raw floats of a slot. They check nothing, so k must be a
// slot in use.
Vector3f PositionOf(const TransformHierarchy& h, int32_t k)
{
    const float* p = h.localTRS[k].position;
    return Vector3f(p[0], p[1], p[2]);
}
Quaternionf RotationOf(const TransformHierarchy& h, int32_t k)
{
    const float* q = h.localTRS[k].rotation;
    return Quaternionf(q[0], q[1], q[2], q[3]);
}
Vector3f ScaleOf(const TransformHierarchy& h, int32_t k)
{
    const float* s = h.localTRS[k].scale;
    return Vector3f(s[0], s[1], s[2]);
}

// The rotation seen through the reflection diag(sign S).
Quaternionf Mirror(const Quaternionf& q, const Vector3f& s)
{
    // An axis of the rotation changes sign when the other two scale signs differ. For the scale
    // (-1, 1, 1), x stays while y and z are negated; for (-1, -1, 1), x and y are negated; three
    // negative signs cancel out. Applying it twice gives back the input, which the inverse
    // conversions rely on. signbit also counts -0 as negative.
    const bool nx = std::signbit(s.x), ny = std::signbit(s.y), nz = std::signbit(s.z);
    return Quaternionf(ny != nz ? -q.x : q.x, nx != nz ? -q.y : q.y, nx != ny ? -q.z : q.z, q.w);
}

// Uses only the signs of the scale, so a direction keeps its length. Zero of either sign leaves a
// component as it is.
Vector3f Flip(const Vector3f& v, const Vector3f& s)
{
    return Vector3f(s.x < 0.0f ? -v.x : v.x, s.y < 0.0f ? -v.y : v.y, s.z < 0.0f ? -v.z : v.z);
}

// A scale close to zero has no usable inverse. Returning 0 collapses that axis to 0 instead of
// producing infinities that would spread through the rest of the chain.
float ReciprocalOf(float s) { return std::fabs(s) < 1e-9f ? 0.0f : 1.0f / s; }
Vector3f Reciprocal(const Vector3f& s) { return Vector3f(ReciprocalOf(s.x), ReciprocalOf(s.y), ReciprocalOf(s.z)); }

// Slots from `slot` up to the root, node first.
void CollectChain(const TransformHierarchy& h, int32_t slot, dynamic_array<int32_t>& chain)
{
    // Appends to the chain, with the root as the last entry, so callers walk it backwards to start
    // at the root. A slot of -1 adds nothing, and a conversion over an empty chain returns its
    // input unchanged.
    for (int32_t k = slot; k != -1; k = h.parentIndex[k])
        chain.push_back(k);
}

Matrix3x3f RotationScaleMatrix(const Quaternionf& q, const Vector3f& s)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    m.Scale(s);
    return m;
}

Matrix3x3f ScaleMatrix(const Vector3f& s)
{
    Matrix3x3f m = Matrix3x3f::identity;
    m.Get(0, 0) = s.x;
    m.Get(1, 1) = s.y;
    m.Get(2, 2) = s.z;
    return m;
}

void StoreFloats(float* destination, const float* source, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = source[i];
}

// Same bits compare equal; a NaN component always differs.
bool SameFloats(const float* a, const float* b, int count)
{
    // Written as a negated == so that NaN counts as a difference. 0 and -0 compare equal.
    for (int i = 0; i < count; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// Stores a local value and flags the node (selfMask) and its subtree (childMask) when
// any compared component changed. The value is stored in either case.
bool WriteComponents(TransformHierarchy& h, int32_t k, float* stored, const float* value, int count, uint64_t selfMask, uint64_t childMask,
                     bool updateType)
{
    // The comparison has to come before the store; afterwards the two would be the same.
    const bool changed = !SameFloats(stored, value, count);
    StoreFloats(stored, value, count);
    if (!changed)
        return false;
    // The transform type is refreshed only for a changed scale, since WriteScale is the one caller
    // that asks for it.
    if (updateType)
        TransformHierarchy::UpdateTransformType(h, k);
    TransformHierarchy::MarkChanged(h, k, selfMask, childMask);
    return true;
}

// Like the two writers below, returns whether the stored value changed, which the public setters
// use to decide about queueing. selfMask goes to the node, childMask to the nodes under it.
bool WritePosition(TransformHierarchy& h, int32_t k, const Vector3f& p, uint64_t selfMask, uint64_t childMask)
{
    const float values[3] = {p.x, p.y, p.z};
    return WriteComponents(h, k, h.localTRS[k].position, values, 3, selfMask, childMask, false);
}
bool WriteRotation(TransformHierarchy& h, int32_t k, const Quaternionf& q, uint64_t selfMask, uint64_t childMask)
{
    const float values[4] = {q.x, q.y, q.z, q.w};
    return WriteComponents(h, k, h.localTRS[k].rotation, values, 4, selfMask, childMask, false);
}
bool WriteScale(TransformHierarchy& h, int32_t k, const Vector3f& s, uint64_t selfMask, uint64_t childMask)
{
    const float values[3] = {s.x, s.y, s.z};
    return WriteComponents(h, k, h.localTRS[k].scale, values, 3, selfMask, childMask, true);
}

// Writes position and rotation already in the parent space, flags and reports them.
// `excluded`: systems whose bits the write leaves as they are, on the node and below.
bool WriteLocalPositionAndRotation(TransformHierarchy& h, int32_t k, const Vector3f& p, const Quaternionf& q, uint64_t excluded = 0)
{
    const float position[3] = {p.x, p.y, p.z};
    const float rotation[4] = {q.x, q.y, q.z, q.w};
    // Both comparisons are made before either store. The two parts are judged apart, so that
    // systems interested in rotation alone are not flagged for a mere move.
    const bool positionChanged = !SameFloats(h.localTRS[k].position, position, 3);
    const bool rotationChanged = !SameFloats(h.localTRS[k].rotation, rotation, 4);
    StoreFloats(h.localTRS[k].position, position, 3);
    StoreFloats(h.localTRS[k].rotation, rotation, 4);
    if (!positionChanged && !rotationChanged)
        return false;
    // The systems that care about what really changed. The node also gets localChangeMask. The
    // subtree gets positionMask when only the rotation changed, because turning a node moves
    // everything below it. The excluded bits are taken out of both masks last, so no other term
    // can bring them back.
    const uint64_t u = (positionChanged ? h.positionMask : 0) | (rotationChanged ? h.rotationMask : 0);
    TransformHierarchy::MarkChanged(h, k, (h.localChangeMask | u) & ~excluded, (u | (rotationChanged ? h.positionMask : 0)) & ~excluded);
    return true;
}

// Sign vectors of the Euler composition per rotation order, the first-applied axis on
// the right of the product.
struct EulerSigns
{
    // Signs for x, y, z and w: r1 belongs to the first product of each component in
    // SetLocalEulerAngles and r2 to the second.
    float r1[4];
    float r2[4];
};
// Indexed by the rotation order. The magnitudes of the products are the same for every order and
// only their signs depend on it, which is why a table is enough.
constexpr EulerSigns kEulerSigns[kRotationOrderCount] = {
    {{1, 1, 1, 1}, {-1, 1, -1, 1}},  {{1, 1, 1, 1}, {1, 1, -1, -1}}, {{1, -1, 1, 1}, {-1, 1, 1, 1}},
    {{1, 1, 1, 1}, {-1, 1, 1, -1}},  {{1, -1, 1, 1}, {1, 1, -1, 1}}, {{1, -1, 1, 1}, {1, 1, 1, -1}},
};

// Keeps the index into the sign table in range: a negative or too large order falls back to the
// default one.
int ClampOrder(int order) { return order >= 0 && order < kRotationOrderCount ? order : kOrderDefault; }
} // namespace

namespace TransformPose
{
Quaternionf NormalizeSafe(const Quaternionf& q)
{
    // The test is negated so that a NaN length takes the identity branch together with zero and
    // very short quaternions. Dividing by such a length would give unusable components.
    const float lengthSquared = Dot(q, q);
    if (!(lengthSquared > 1e-30f))
        return Quaternionf(0, 0, 0, 1);
    return q * (1.0f / std::sqrt(lengthSquared));
}

// Takes a world point into the space of the given slot, with that slot's own position, rotation
// and scale undone as well. To get a value in a node's parent space, callers pass the parent's
// slot.
Vector3f WorldToLocalPoint(const TransformHierarchy& h, int32_t slot, const Vector3f& point)
{
    dynamic_array<int32_t> chain(kMemTempAlloc);
    CollectChain(h, slot, chain);
    Vector3f p = point;
    for (size_t i = chain.size(); i-- > 0;)
    {
        const int32_t k = chain[i];
        // Undoes one node in the reverse of the order in which it is applied: position, then
        // rotation, then scale. With a node at (5, 0, 0), no rotation and a scale of 2, the point
        // (9, 0, 0) becomes 4 and then 2 on x.
        p = Scale(Reciprocal(ScaleOf(h, k)), RotateVectorByQuat(Conjugate(RotationOf(h, k)), p - PositionOf(h, k)));
    }
    return p;
}

Quaternionf WorldToLocalRotation(const TransformHierarchy& h, int32_t slot, const Quaternionf& rotation)
{
    dynamic_array<int32_t> chain(kMemTempAlloc);
    CollectChain(h, slot, chain);
    Quaternionf q = rotation;
    for (size_t i = chain.size(); i-- > 0;)
    {
        const int32_t k = chain[i];
        // The reverse of the step in GetRotation, which mirrors first and then multiplies by the
        // node's rotation. Scale sizes play no part, only their signs.
        q = Mirror(QuaternionMultiply(Conjugate(RotationOf(h, k)), q), ScaleOf(h, k));
    }
    return q;
}

// Does the work of the two functions above in one walk over the chain. Position and rotation are
// both input and output.
void WorldToLocalPose(const TransformHierarchy& h, int32_t slot, Vector3f& position, Quaternionf& rotation)
{
    dynamic_array<int32_t> chain(kMemTempAlloc);
    CollectChain(h, slot, chain);
    for (size_t i = chain.size(); i-- > 0;)
    {
        const int32_t k = chain[i];
        const Quaternionf inverse = Conjugate(RotationOf(h, k));
        const Vector3f s = ScaleOf(h, k);
        position = Scale(Reciprocal(s), RotateVectorByQuat(inverse, position - PositionOf(h, k)));
        rotation = Mirror(QuaternionMultiply(inverse, rotation), s);
    }
}

// Returns whether anything changed but does not queue the storage, so the caller has to do that.
bool SetWorldPose(TransformHierarchy& h, int32_t slot, const Vector3f& position, const Quaternionf& rotation, const Matrix3x3f& worldScale)
{
    Vector3f p = position;
    Quaternionf q = rotation;
    const int32_t parent = h.parentIndex[slot];
    // Slot 0 is the root, whose world pose and local pose are the same.
    if (slot != 0 && parent != -1)
        WorldToLocalPose(h, parent, p, q);
    q = NormalizeSafe(q);
    bool changed = WriteLocalPositionAndRotation(h, slot, p, q);

    Matrix3x3f target;
    QuaternionToMatrix(rotation, target);
    target *= worldScale;
    if (slot != 0)
    {
        for (int32_t a = parent; a != -1; a = h.parentIndex[a])
        {
            Matrix3x3f inverse = ScaleMatrix(Reciprocal(ScaleOf(h, a)));
            Matrix3x3f unrotate;
            QuaternionToMatrix(Conjugate(RotationOf(h, a)), unrotate);
            inverse *= unrotate;
            inverse *= target;
            target = inverse;
        }
    }
    Matrix3x3f local;
    QuaternionToMatrix(Conjugate(q), local);
    local *= target;
    const Vector3f scale(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    // WriteScale stands on the left of || on purpose: with changed first, a pose that had already
    // changed would skip the scale write.
    changed = WriteScale(h, slot, scale, h.localChangeMask | h.scaleMask, h.positionMask | h.rotationMask | h.scaleMask) || changed;
    return changed;
}
} // namespace TransformPose

// Reads ----------------------------------------------------------------------------

Vector3f Transform::GetLocalPosition()
{
    // The three local getters do not build a storage. Until there is one, the member fields hold
    // the values.
    const TransformAccess a = GetTransformAccess();
    return a.hierarchy != nullptr ? PositionOf(*a.hierarchy, a.index) : m_LocalPosition;
}

Quaternionf Transform::GetLocalRotation()
{
    const TransformAccess a = GetTransformAccess();
    return a.hierarchy != nullptr ? RotationOf(*a.hierarchy, a.index) : m_LocalRotation;
}

Vector3f Transform::GetLocalScale()
{
    const TransformAccess a = GetTransformAccess();
    return a.hierarchy != nullptr ? ScaleOf(*a.hierarchy, a.index) : m_LocalScale;
}

TransformAccess Transform::GetPoseAccess()
{
    // Builds the storage on first use. The callers use the returned hierarchy without a null
    // check, so they depend on this step.
    if (m_Hierarchy == nullptr)
        RebuildHierarchy();
    return GetTransformAccess();
}

Vector3f Transform::GetPosition()
{
    const TransformAccess a = GetPoseAccess();
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f p = PositionOf(h, a.index);
    // Starts at the parent because the node's own position is already in the parent's space. Each
    // step applies scale, rotation and position, in that order. A local 1 on x under a parent at 5
    // with a scale of 2 gives 5 + 2 * 1 = 7.
    for (int32_t k = h.parentIndex[a.index]; k != -1; k = h.parentIndex[k])
        p = PositionOf(h, k) + RotateVectorByQuat(RotationOf(h, k), Scale(ScaleOf(h, k), p));
    return p;
}

Quaternionf Transform::GetRotation()
{
    const TransformAccess a = GetPoseAccess();
    const TransformHierarchy& h = *a.hierarchy;
    Quaternionf q = RotationOf(h, a.index);
    // A negative scale on an ancestor turns the handedness of what lies below it, so the rotation
    // gathered so far is mirrored before that ancestor's rotation goes in front. With positive
    // scales this is a plain product.
    for (int32_t k = h.parentIndex[a.index]; k != -1; k = h.parentIndex[k])
        q = QuaternionMultiply(RotationOf(h, k), Mirror(q, ScaleOf(h, k)));
    return q;
}

// Climbs once for both values, with the same steps as GetPosition and GetRotation. The outputs are
// written only at the end.
void TransformPose::GetWorldPositionAndRotation(const TransformHierarchy& h, int32_t slot, Vector3f& position, Quaternionf& rotation)
{
    Vector3f p = PositionOf(h, slot);
    Quaternionf q = RotationOf(h, slot);
    for (int32_t k = h.parentIndex[slot]; k != -1; k = h.parentIndex[k])
    {
        const Quaternionf r = RotationOf(h, k);
        const Vector3f s = ScaleOf(h, k);
        p = PositionOf(h, k) + RotateVectorByQuat(r, Scale(s, p));
        q = QuaternionMultiply(r, Mirror(q, s));
    }
    position = p;
    rotation = q;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation)
{
    const TransformAccess a = GetPoseAccess();
    TransformPose::GetWorldPositionAndRotation(*a.hierarchy, static_cast<int32_t>(a.index), position, rotation);
}

Vector3f Transform::TransformPoint(const Vector3f& point)
{
    const TransformAccess a = GetPoseAccess();
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f p = point;
    // Starts at the node itself, unlike GetPosition, because the point is given in the node's own
    // space. The origin therefore gives the node's world position.
    for (int32_t k = static_cast<int32_t>(a.index); k != -1; k = h.parentIndex[k])
        p = PositionOf(h, k) + RotateVectorByQuat(RotationOf(h, k), Scale(ScaleOf(h, k), p));
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point)
{
    const TransformAccess a = GetPoseAccess();
    return TransformPose::WorldToLocalPoint(*a.hierarchy, static_cast<int32_t>(a.index), point);
}

Vector3f Transform::TransformVector(const Vector3f& vector)
{
    const TransformAccess a = GetPoseAccess();
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f v = vector;
    // The same climb as for a point but without the positions, so scale changes the length of the
    // result.
    for (int32_t k = static_cast<int32_t>(a.index); k != -1; k = h.parentIndex[k])
        v = RotateVectorByQuat(RotationOf(h, k), Scale(ScaleOf(h, k), v));
    return v;
}

Vector3f Transform::TransformDirection(const Vector3f& direction)
{
    const TransformAccess a = GetPoseAccess();
    const TransformHierarchy& h = *a.hierarchy;
    // The node's own scale is left out completely, and of the ancestors' scales only the signs
    // count. The result keeps the length of the input for unit rotations.
    Vector3f d = RotateVectorByQuat(RotationOf(h, a.index), direction);
    for (int32_t k = h.parentIndex[a.index]; k != -1; k = h.parentIndex[k])
        d = RotateVectorByQuat(RotationOf(h, k), Flip(d, ScaleOf(h, k)));
    return d;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction)
{
    const TransformAccess a = GetPoseAccess();
    const TransformHierarchy& h = *a.hierarchy;
    dynamic_array<int32_t> chain(kMemTempAlloc);
    CollectChain(h, static_cast<int32_t>(a.index), chain);
    Vector3f d = direction;
    for (size_t i = chain.size(); i-- > 0;)
    {
        const int32_t k = chain[i];
        d = RotateVectorByQuat(Conjugate(RotationOf(h, k)), d);
        // Entry 0 of the chain is the node itself, whose scale TransformDirection does not use, so
        // it is skipped here too and the two functions undo each other.
        if (i != 0)
            d = Flip(d, ScaleOf(h, k));
    }
    return d;
}

Matrix4x4f TransformPose::CalculateLocalToWorld(const TransformHierarchy& h, int32_t slot)
{
    Matrix4x4f result = Matrix4x4f::identity;
    for (int32_t k = slot; k != -1; k = h.parentIndex[k])
    {
        Matrix4x4f node;
        node.SetTRS(PositionOf(h, k), RotationOf(h, k), ScaleOf(h, k));
        Matrix4x4f product;
        // Each ancestor is multiplied on the left, so the node's own matrix acts on a point first
        // and the root's last.
        MultiplyMatrices3x4(node, result, product);
        result = product;
    }
    return result;
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    const TransformAccess a = GetPoseAccess();
    return TransformPose::CalculateLocalToWorld(*a.hierarchy, static_cast<int32_t>(a.index));
}

Matrix4x4f Transform::GetWorldToLocalMatrix() { return CalculateWorldToLocalMatrix(); }

Matrix4x4f Transform::CalculateWorldToLocalMatrix()
{
    const TransformAccess a = GetPoseAccess();
    const TransformHierarchy& h = *a.hierarchy;
    Matrix4x4f result = Matrix4x4f::identity;
    for (int32_t k = static_cast<int32_t>(a.index); k != -1; k = h.parentIndex[k])
    {
        // Inverts one node as inverse scale times inverse of position and rotation. The result
        // grows on the right while climbing, so the root's inverse acts first on a world point, as
        // in WorldToLocalPoint.
        Matrix4x4f inverse;
        inverse.SetTRInverse(PositionOf(h, k), RotationOf(h, k));
        Matrix4x4f scale;
        // An axis with a scale near zero gets 0 here, so the matrix flattens it and is no true
        // inverse in that case.
        scale.SetScale(Reciprocal(ScaleOf(h, k)));
        Matrix4x4f node;
        MultiplyMatrices3x4(scale, inverse, node);
        Matrix4x4f product;
        MultiplyMatrices3x4(result, node, product);
        result = product;
    }
    // Fixes the bottom row to (0, 0, 0, 1), the form of an affine matrix.
    result.Get(3, 0) = 0.0f;
    result.Get(3, 1) = 0.0f;
    result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    return result;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale()
{
    Vector3f position;
    Quaternionf rotation;
    // Only the node's axes are free of scale: the position still contains the ancestors' scales,
    // because it is the true world position.
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale()
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

// Multiplies rotation and scale from the node up to the root and then takes the world rotation off
// on the left. What remains is scale and, where a turned node sits under an uneven scale, shear
// outside the diagonal.
Matrix3x3f Transform::GetWorldScale()
{
    const TransformAccess a = GetPoseAccess();
    const TransformHierarchy& h = *a.hierarchy;
    Matrix3x3f rs = Matrix3x3f::identity;
    for (int32_t k = static_cast<int32_t>(a.index); k != -1; k = h.parentIndex[k])
    {
        Matrix3x3f node = RotationScaleMatrix(RotationOf(h, k), ScaleOf(h, k));
        node *= rs;
        rs = node;
    }
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(GetRotation(), inverseRotation);
    // For a pure rotation the transpose is the inverse.
    inverseRotation.Transpose();
    inverseRotation *= rs;
    return inverseRotation;
}

Vector3f Transform::GetLossyScale()
{
    // Keeps only the diagonal, so shear is lost. A node turned by 90 degrees around z under a
    // parent scaled (2, 1, 1) gives (1, 2, 1), since its y axis lies along the stretched
    // direction.
    const Matrix3x3f m = GetWorldScale();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

int32_t Transform::GetTransformType()
{
    const TransformAccess a = GetPoseAccess();
    return TransformHierarchy::GetAccumulatedTransformType(*a.hierarchy, static_cast<int32_t>(a.index));
}

Vector3f Transform::GetLocalEulerAngles(int order)
{
    const Quaternionf q = GetLocalRotation();
    // The conversion gives radians; the factor 57.29578 is 180 / pi.
    const Vector4f e = QuaternionToEulerSIMD(Vector4f(q.x, q.y, q.z, q.w), RotationOrder(ClampOrder(order)));
    return Vector3f(e.x * 57.29578f, e.y * 57.29578f, e.z * 57.29578f);
}

// Writes ---------------------------------------------------------------------------

void Transform::SetLocalPosition(const Vector3f& position)
{
    const TransformAccess a = GetPoseAccess();
    TransformHierarchy& h = *a.hierarchy;
    // Descendants get only positionMask, as a move leaves their rotation and scale alone. A write
    // of the value already stored marks nothing and does not queue.
    if (WritePosition(h, a.index, position, h.localChangeMask | h.positionMask, h.positionMask))
        QueueTransformHierarchy(h);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    const TransformAccess a = GetPoseAccess();
    TransformHierarchy& h = *a.hierarchy;
    // Turning a node changes both the world position and the rotation of its descendants, hence
    // the wider mask for them.
    if (WriteRotation(h, a.index, TransformPose::NormalizeSafe(rotation), h.localChangeMask | h.rotationMask, h.positionMask | h.rotationMask))
        QueueTransformHierarchy(h);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    const TransformAccess a = GetPoseAccess();
    TransformHierarchy& h = *a.hierarchy;
    // Descendants are flagged for rotation as well, because a change of sign in the scale mirrors
    // their world rotation.
    if (WriteScale(h, a.index, scale, h.localChangeMask | h.scaleMask, h.positionMask | h.rotationMask | h.scaleMask))
        QueueTransformHierarchy(h);
}

bool Transform::WriteWorldPosition(const Vector3f& position)
{
    const TransformAccess a = GetPoseAccess();
    TransformHierarchy& h = *a.hierarchy;
    // The parent's slot is passed, not the node's own, because the stored position is in the
    // parent's space.
    const Vector3f local = a.index == 0 ? position : TransformPose::WorldToLocalPoint(h, h.parentIndex[a.index], position);
    return WritePosition(h, a.index, local, h.localChangeMask | h.positionMask, h.positionMask);
}

bool Transform::WriteWorldRotation(const Quaternionf& rotation)
{
    const TransformAccess a = GetPoseAccess();
    TransformHierarchy& h = *a.hierarchy;
    const Quaternionf local = a.index == 0 ? rotation : TransformPose::WorldToLocalRotation(h, h.parentIndex[a.index], rotation);
    // Normalized after the conversion, so rounding from the chain does not get into the stored
    // rotation.
    return WriteRotation(h, a.index, TransformPose::NormalizeSafe(local), h.localChangeMask | h.rotationMask, h.positionMask | h.rotationMask);
}

void Transform::SetPosition(const Vector3f& position)
{
    // m_Hierarchy can be used here because the write has gone through GetPoseAccess, which builds
    // the storage when it is missing.
    if (WriteWorldPosition(position))
        QueueTransformHierarchy(*m_Hierarchy);
}

// Stores and marks like SetPosition, but leaves the queueing to the caller.
void Transform::SetPositionWithoutQueue(const Vector3f& position) { WriteWorldPosition(position); }

void Transform::SetRotation(const Quaternionf& rotation)
{
    if (WriteWorldRotation(rotation))
        QueueTransformHierarchy(*m_Hierarchy);
}

void Transform::SetRotationWithoutQueue(const Quaternionf& rotation) { WriteWorldRotation(rotation); }

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationExcluding(position, rotation, 0);
}

// Systems whose bits are set are not marked by this write, on the node or below it. The storage is
// still queued when the pose changed.
void Transform::SetPositionAndRotationExcluding(const Vector3f& position, const Quaternionf& rotation, uint64_t systems)
{
    const TransformAccess a = GetPoseAccess();
    TransformHierarchy& h = *a.hierarchy;
    Vector3f p = position;
    Quaternionf q = rotation;
    if (a.index != 0)
        TransformPose::WorldToLocalPose(h, h.parentIndex[a.index], p, q);
    // One write for both parts means one marking of the subtree and at most one queueing.
    if (WriteLocalPositionAndRotation(h, a.index, p, TransformPose::NormalizeSafe(q), systems))
        QueueTransformHierarchy(h);
}

void Transform::RotateAround(const Vector3f& axis, float angle)
{
    const float axisLengthSquared = SqrMagnitude(axis);
    // Scales the axis so that its length is the angle, in radians, whatever length was passed in.
    // An axis close to zero gives no turn.
    const Vector3f turn = axisLengthSquared > 1e-30f ? axis * (angle / std::sqrt(axisLengthSquared)) : Vector3f(0, 0, 0);
    const float length = Magnitude(turn);
    Quaternionf qa(0, 0, 0, 1);
    if (length != 0.0f)
    {
        // The division by length makes a unit axis of turn again, so the vector part is the axis
        // times the sine of half the angle. At length 0 the identity stays in place and nothing is
        // divided by zero.
        const Vector3f v = turn * (std::sin(length * 0.5f) / length);
        qa = Quaternionf(v.x, v.y, v.z, std::cos(length * 0.5f));
    }
    // The turn is multiplied on the left, so the axis is taken in world space. The position stays
    // as it is.
    SetRotation(QuaternionMultiply(qa, GetRotation()));
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, int order)
{
    // Quaternions use half the angle, so the factor converts to radians and halves in one step.
    const float toHalfRadians = 3.14159265358979f / 180.0f * 0.5f;
    const float hx = degrees.x * toHalfRadians, hy = degrees.y * toHalfRadians, hz = degrees.z * toHalfRadians;
    const float cx = std::cos(hx), cy = std::cos(hy), cz = std::cos(hz);
    const float sx = std::sin(hx), sy = std::sin(hy), sz = std::sin(hz);
    // The two products that make up each component, in the order x, y, z, w. For 90 degrees around
    // x alone, m1 is about (0.707, 0, 0, 0.707) and m2 is zero, so each order gives that same
    // quaternion.
    const float m1[4] = {sx * cy * cz, sx * cy * sz, cx * cy * sz, cx * cy * cz};
    const float m2[4] = {cx * sy * sz, cx * sy * cz, sx * sy * cz, sx * sy * sz};
    const EulerSigns& signs = kEulerSigns[ClampOrder(order)];
    Quaternionf q;
    for (int i = 0; i < 4; ++i)
        q[i] = signs.r1[i] * m1[i] + signs.r2[i] * m2[i];
    SetLocalRotation(q);
}

void Transform::LookAt(const Vector3f& target, const Vector3f& up)
{
    const Vector3f d = target - GetPosition();
    Quaternionf rotation;
    // If target and up give no rotation, the fallback turns the z axis onto the direction and
    // ignores up. A target within 1e-5 of the position, or a NaN distance, gives no direction at
    // all and leaves the rotation alone.
    if (!LookRotationToQuaternion(d, up, &rotation))
    {
        const float length = Magnitude(d);
        if (!(length > 1e-5f))
            return;
        Matrix3x3f m;
        FromToRotation(Vector3f(0, 0, 1), d / length, m);
        rotation = MatrixToQuaternion(m);
    }
    SetRotation(rotation);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& target, const Vector3f& offset)
{
    // Moves the transform so that the point at the local offset lands on the target. At (1, 0, 0)
    // without rotation or scale, the offset (0, 1, 0) lies at (1, 1, 0); for the target (5, 5, 0)
    // the new position is (5, 4, 0).
    SetPosition(target - TransformPoint(offset) + GetPosition());
}

// Stores and marks without queueing, as do the three setters below. The given bits are taken out
// of both masks after they are combined.
void Transform::SetLocalPositionExcluding(const Vector3f& position, uint64_t systems)
{
    const TransformAccess a = GetPoseAccess();
    TransformHierarchy& h = *a.hierarchy;
    WritePosition(h, a.index, position, (h.localChangeMask | h.positionMask) & ~systems, h.positionMask & ~systems);
}

void Transform::SetLocalPositionWithSystems(const Vector3f& position, uint64_t systems)
{
    const TransformAccess a = GetPoseAccess();
    TransformHierarchy& h = *a.hierarchy;
    // The given systems are marked on the node and on its subtree even if they are in none of the
    // regular masks. When the value is unchanged they are not marked either, because
    // WriteComponents returns first.
    WritePosition(h, a.index, position, h.localChangeMask | h.positionMask | systems, h.positionMask | systems);
}

void Transform::SetLocalRotationWithSystems(const Quaternionf& rotation, uint64_t systems)
{
    const TransformAccess a = GetPoseAccess();
    TransformHierarchy& h = *a.hierarchy;
    WriteRotation(h, a.index, TransformPose::NormalizeSafe(rotation), h.localChangeMask | h.rotationMask | systems,
                  h.positionMask | h.rotationMask | systems);
}

void Transform::SetLocalScaleWithSystems(const Vector3f& scale, uint64_t systems)
{
    const TransformAccess a = GetPoseAccess();
    TransformHierarchy& h = *a.hierarchy;
    WriteScale(h, a.index, scale, h.localChangeMask | h.scaleMask | systems, h.positionMask | h.rotationMask | h.scaleMask | systems);
}
