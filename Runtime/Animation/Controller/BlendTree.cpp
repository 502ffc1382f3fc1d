/*
 * Turns a blend tree and the current parameter values into a list of weighted clips with one
 * blended length. EvaluateBlendTree makes a single pass over the nodes in index order: it starts
 * the root at weight 1, lets the function for the node's blend type split that weight among the
 * children, and emits a leaf for each weighted clip node that fits. This relies on children having
 * higher indexes than their parent. The weight functions share the workspace buffers, so one
 * workspace must not serve two evaluations at the same time. The workspace and the leaf output are
 * created beforehand and go back to the allocator they came from.
 */
#include "Runtime/Animation/Controller/BlendTree.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace kolvex
{
namespace animation
{
namespace
{
constexpr float kBlendPi = 3.14159265358979323846f;

// An exact comparison: a tiny vector that isn't zero still counts as having a direction.
inline bool AtOrigin(Vector2f v)
{
    return v.x == 0 && v.y == 0;
}

inline float Dot2(Vector2f a, Vector2f b)
{
    return a.x * b.x + a.y * b.y;
}

// Positive when b lies counterclockwise of a, with x to the right and y up: (1, 0) and (0, 1) give
// 1, swapped they give -1. The directional blends use the sign to tell the two sides apart.
inline float Cross2(Vector2f a, Vector2f b)
{
    return a.x * b.y - a.y * b.x;
}

// Every weight 1/n: the defined result of a blend whose bands all reached 0.
void SpreadEvenly(float* weights, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 1.0f / float(count);
}

void NormalizeOrSpread(float* weights, uint32_t count)
{
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    // Written as a negated test so that a NaN sum also ends in the even spread and not in a
    // division. Otherwise 0.5, 0.5 and 1 become 0.25, 0.25 and 0.5.
    if (!(sum > 0))
    {
        SpreadEvenly(weights, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        weights[i] /= sum;
}

// The child's neighbours: its stored list, or every other child when no list was kept.
template<typename Visit>
bool ForEachNeighbour(const Blend2dDataConstant& data, uint32_t child, uint32_t count, Visit&& visit)
{
    // The stored lists count only when there is one for each child; any other number falls back to
    // visiting all the others, which costs more but needs no data.
    if (data.m_ChildNeighborListArray.m_Count == count)
    {
        for (uint32_t neighbour : data.m_ChildNeighborListArray[child].m_NeighborArray)
        {
            // Indexes out of range and the child itself are skipped. A visitor that returns false
            // ends the walk at once, which the weight functions use as soon as a weight has
            // reached 0.
            if (neighbour < count && neighbour != child && !visit(neighbour))
                return false;
        }
        return true;
    }
    for (uint32_t neighbour = 0; neighbour < count; ++neighbour)
    {
        if (neighbour != child && !visit(neighbour))
            return false;
    }
    return true;
}

bool HasPairArrays(const Blend2dDataConstant& data, uint32_t count)
{
    // Multiplied in 64 bits, as 65536 children would make 2^32 pairs, which wraps to 0 in 32 bits
    // and would match empty arrays.
    const uint64_t pairs = uint64_t(count) * count;
    return data.m_ChildPairVectorArray.m_Count == pairs && data.m_ChildPairAvgMagInvArray.m_Count == pairs;
}

// The signed angle from c to p; 0 when either is at the origin.
float SignedAngle(Vector2f c, Vector2f p)
{
    if (AtOrigin(c) || AtOrigin(p))
        return 0;
    const float lengths = std::sqrt(Dot2(c, c)) * std::sqrt(Dot2(p, p));
    // Very short vectors can have squares that underflow to 0; the test keeps that from becoming a
    // division by zero and treats the angle as 0.
    float cosine = lengths > 0 ? Dot2(c, p) / lengths : 1.0f;
    // Rounding can push the quotient slightly past 1 or -1, where acos returns NaN.
    cosine = cosine < -1.0f ? -1.0f : cosine > 1.0f ? 1.0f : cosine;
    const float angle = std::acos(cosine);
    // acos gives 0 to pi without a side, so the cross product adds the sign: from (1, 0) to (0, 1)
    // is pi/2, the other way round -pi/2.
    return Cross2(c, p) < 0 ? -angle : angle;
}
} // namespace

// Walks the tree from node 0 with an explicit stack. A clip node is counted once even if several
// parents list it, nodes the root can't reach are not counted, and a node with both a clip and
// children is counted and still descended into.
uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree)
{
    const uint32_t nodeCount = tree.m_NodeArray.m_Count;
    if (nodeCount == 0)
        return 0;
    std::vector<uint8_t> seen(nodeCount, 0);
    std::vector<uint32_t> pending{0};
    seen[0] = 1;
    uint32_t leaves = 0;
    while (!pending.empty())
    {
        const uint32_t index = pending.back();
        pending.pop_back();
        const BlendTreeNodeConstant* node = tree.m_NodeArray[index].Get();
        if (node == nullptr)
            continue;
        if (node->m_ClipID != kNoClip)
            ++leaves;
        for (uint32_t child : node->m_ChildIndices)
        {
            if (child < nodeCount && !seen[child])
            {
                // Marked when pushed and not when popped, so no node enters the stack twice and a
                // cycle in the child lists still ends.
                seen[child] = 1;
                pending.push_back(child);
            }
        }
    }
    return leaves;
}

BlendTreeLeafOutput* CreateBlendTreeLeafOutput(uint32_t capacity, memory::RuntimeBaseAllocator& allocator)
{
    BlendTreeLeafOutput* output = NewRecord<BlendTreeLeafOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    if (capacity != 0)
    {
        void* leaves = allocator.Allocate(size_t(capacity) * sizeof(BlendTreeLeaf), alignof(BlendTreeLeaf));
        if (leaves == nullptr)
        {
            // Gives back the record when the leaf array can't be had, so a null result leaves
            // nothing allocated. A capacity of 0 is no failure and yields a record without an
            // array.
            allocator.Deallocate(output);
            return nullptr;
        }
        output->m_Leaves = static_cast<BlendTreeLeaf*>(leaves);
        // Allocate returns raw memory, so each leaf is constructed in place before
        // EvaluateBlendTree assigns to its members.
        for (uint32_t i = 0; i < capacity; ++i)
            new (output->m_Leaves + i) BlendTreeLeaf{};
    }
    output->m_Capacity = capacity;
    return output;
}

// Needs the allocator that the output was created with; null is accepted.
void DestroyBlendTreeLeafOutput(BlendTreeLeafOutput* output, memory::RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    memory::DeallocateIfNotNull(allocator, output->m_Leaves);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, memory::RuntimeBaseAllocator& allocator)
{
    BlendTreeWorkspace* workspace = NewRecord<BlendTreeWorkspace>(allocator);
    // Two outcomes share this return: null when the record could not be allocated, and a workspace
    // without buffers for a tree without nodes.
    if (workspace == nullptr || nodeCount == 0)
        return workspace;
    // One block: node weights, child weights, limiting neighbours, child vectors.
    const size_t floats = size_t(nodeCount) * sizeof(float);
    // For 5 nodes the three arrays of 4-byte values take 3 * 20 = 60 bytes, and the vectors start
    // at 60 rounded up to their own alignment.
    const size_t vectorsAt = memory::AlignUp(3 * floats, alignof(Vector2f));
    void* block = allocator.Allocate(vectorsAt + size_t(nodeCount) * sizeof(Vector2f), 8);
    if (block == nullptr)
    {
        allocator.Deallocate(workspace);
        return nullptr;
    }
    std::memset(block, 0, vectorsAt + size_t(nodeCount) * sizeof(Vector2f));
    uint8_t* bytes = static_cast<uint8_t*>(block);
    workspace->m_NodeWeights = reinterpret_cast<float*>(bytes);
    workspace->m_ChildWeights = reinterpret_cast<float*>(bytes + floats);
    // Holds int32_t but is placed by the float array size, which works because both types take 4
    // bytes.
    workspace->m_LimitingNeighbours = reinterpret_cast<int32_t*>(bytes + 2 * floats);
    workspace->m_ChildVectors = reinterpret_cast<Vector2f*>(bytes + vectorsAt);
    // This capacity bounds both the nodes evaluated and the children one node may have, since the
    // child buffers have the same length as the node weights.
    workspace->m_Capacity = nodeCount;
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    // m_NodeWeights is the start of the single block, so freeing it releases the other three
    // arrays as well; they must not be freed separately.
    memory::DeallocateIfNotNull(allocator, workspace->m_NodeWeights);
    allocator.Deallocate(workspace);
}

// Frees from the inside out, because each pointer has to be read before the memory holding it
// goes. Every node, data record and array must be an allocation of its own from this allocator, so
// a tree laid out in one block can't be passed here.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::RuntimeBaseAllocator& allocator)
{
    if (tree == nullptr)
        return;
    for (const OffsetPtr<BlendTreeNodeConstant>& pointer : tree->m_NodeArray)
    {
        BlendTreeNodeConstant* node = pointer.Get();
        if (node == nullptr)
            continue;
        DeallocateCountedArray(node->m_ChildIndices, allocator);
        if (Blend1dDataConstant* data = node->m_Blend1dData.Get())
        {
            DeallocateCountedArray(data->m_ChildThresholdArray, allocator);
            allocator.Deallocate(data);
        }
        if (Blend2dDataConstant* data = node->m_Blend2dData.Get())
        {
            DeallocateCountedArray(data->m_ChildPositionArray, allocator);
            DeallocateCountedArray(data->m_ChildMagnitudeArray, allocator);
            DeallocateCountedArray(data->m_ChildPairVectorArray, allocator);
            DeallocateCountedArray(data->m_ChildPairAvgMagInvArray, allocator);
            // The inner neighbour arrays go first; once the outer array is freed, their pointers
            // are gone.
            for (MotionNeighborList& list : data->m_ChildNeighborListArray)
                DeallocateCountedArray(list.m_NeighborArray, allocator);
            DeallocateCountedArray(data->m_ChildNeighborListArray, allocator);
            allocator.Deallocate(data);
        }
        if (BlendDirectDataConstant* data = node->m_BlendDirectData.Get())
        {
            DeallocateCountedArray(data->m_ChildBlendEventIDArray, allocator);
            allocator.Deallocate(data);
        }
        allocator.Deallocate(node);
    }
    // Freed after the loop, as the loop reads the node pointers out of this array.
    DeallocateCountedArray(tree->m_NodeArray, allocator);
    allocator.Deallocate(tree);
}

// Looks the id up among the constants, then uses that entry's type and index to pick from the
// value arrays. Ints are converted, so a parameter of 3 reads as 3.0. On false, for an unknown id,
// another type or an index out of range, value is left as it was.
bool ReadFloatParameter(const BlendTreeParameters& parameters, uint32_t id, float& value)
{
    if (parameters.m_Constants == nullptr || parameters.m_Values == nullptr)
        return false;
    const int32_t found = FindValueIndex(*parameters.m_Constants, id);
    if (found < 0)
        return false;
    const ValueConstant& parameter = parameters.m_Constants->m_ValueArray[uint32_t(found)];
    const ParameterValueArray& values = *parameters.m_Values;
    if (parameter.m_Type == kFloatType && parameter.m_Index < values.m_FloatValues.m_Count)
    {
        value = values.m_FloatValues[parameter.m_Index];
        return true;
    }
    if (parameter.m_Type == kIntType && parameter.m_Index < values.m_IntValues.m_Count)
    {
        value = float(values.m_IntValues[parameter.m_Index]);
        return true;
    }
    return false;
}

// Gives weight to the children whose thresholds enclose x, in proportion to closeness, and 0 to
// the rest. The thresholds must ascend. With 0, 1 and 3 and x = 2, child 0 gets 0, child 1 gets (2
// - 3) / (1 - 3) = 0.5 and child 2 gets (2 - 1) / (3 - 1) = 0.5.
void ComputeBlend1dWeights(const Blend1dDataConstant& data, float* weights, uint32_t count, float x)
{
    if (count == 0)
        return;
    if (data.m_ChildThresholdArray.m_Count != count)
    {
        SpreadEvenly(weights, count);
        return;
    }
    const CountedArray<float>& t = data.m_ChildThresholdArray;
    // Clamped to the thresholds; a NaN parameter takes the first.
    if (!(x >= t[0]))
        x = t[0];
    if (x > t[count - 1])
        x = t[count - 1];
    for (uint32_t i = 0; i < count; ++i)
    {
        const float ti = t[i];
        float b;
        if (x >= ti)
        {
            // The last child has no threshold above it to blend towards, so it takes everything
            // once x has reached it.
            if (i + 1 == count)
            {
                weights[i] = 1;
                continue;
            }
            if (x > t[i + 1])
            {
                weights[i] = 0;
                continue;
            }
            b = t[i + 1];
        }
        else
        {
            if (i == 0)
            {
                weights[i] = 1;
                continue;
            }
            if (x < t[i - 1])
            {
                weights[i] = 0;
                continue;
            }
            b = t[i - 1];
        }
        // b is the threshold on the other side of x. If two neighbouring thresholds are equal, the
        // formula would divide zero by zero, so the weight is set to 1 instead.
        weights[i] = ti == b ? 1.0f : (x - b) / (ti - b);
    }
}

// Blends the nearest child on each side of the input's direction with whatever sits at the centre.
// It expresses the input as v * a + w * b, where a and b are the two side children, and the rest
// of the weight, 1 - v - w, goes to the centre child or is shared by all.
void ComputeBlend2dSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, uint32_t count, float x, float y)
{
    if (count == 0)
        return;
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 0;
    if (count == 1)
    {
        weights[0] = 1;
        return;
    }
    if (data.m_ChildPositionArray.m_Count != count)
    {
        SpreadEvenly(weights, count);
        return;
    }
    const Vector2f p{x, y};
    const CountedArray<Vector2f>& positions = data.m_ChildPositionArray;
    // An input at the origin has no direction to pick sides by. The first child placed there takes
    // the full weight; without one, all children share it evenly.
    if (AtOrigin(p))
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (AtOrigin(positions[i]))
            {
                weights[i] = 1;
                return;
            }
        }
        SpreadEvenly(weights, count);
        return;
    }

    int32_t centre = -1;
    int32_t sideA = -1, sideB = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector2f c = positions[i];
        if (AtOrigin(c))
        {
            // Two centres leave the blend undecided: every weight stays 0.
            if (centre >= 0)
                return;
            centre = int32_t(i);
            continue;
        }
        const float length = std::sqrt(Dot2(c, c));
        const Vector2f u{c.x / length, c.y / length};
        // The length of the input along the child's unit direction. It is largest for the smallest
        // angle, so comparing it finds the nearest child without any trigonometry and regardless
        // of how far out the child lies.
        const float dot = Dot2(u, p);
        // True when the input lies counterclockwise of the child. For the input (0.25, 0.5), child
        // (1, 0) gives 0.5 and is a candidate for side A, while child (0, 1) gives -0.25 and goes
        // to side B. A child exactly in line with the input counts as side B.
        if (u.x * y - u.y * x > 0)
        {
            if (dot > bestA)
            {
                bestA = dot;
                sideA = int32_t(i);
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            sideB = int32_t(i);
        }
    }

    // Stays 1 if one side has no child or the two side children lie on one line through the
    // origin, so the whole weight then goes to the centre or the even share.
    float h = 1;
    if (sideA >= 0 && sideB >= 0)
    {
        const Vector2f a = positions[uint32_t(sideA)];
        const Vector2f b = positions[uint32_t(sideB)];
        const float determinant = Cross2(a, b);
        if (determinant != 0)
        {
            // Cramer's rule for p = v * a + w * b. With a = (1, 0), b = (0, 1) and p = (0.25, 0.5)
            // the determinant is 1, so v = 0.25, w = 0.5 and h = 0.25.
            float v = Cross2(p, b) / determinant;
            float w = Cross2(a, p) / determinant;
            h = 1 - v - w;
            // The input lies beyond the line between the two children. For p = (1, 1) in the same
            // layout, v = w = 1 and h = -1; scaling makes them 0.5 each and leaves nothing for the
            // centre.
            if (h < 0)
            {
                h = 0;
                const float sum = v + w;
                v /= sum;
                w /= sum;
            }
            else if (h > 1)
            {
                h = 1;
                v = w = 0;
            }
            weights[sideA] = v;
            weights[sideB] = w;
        }
    }
    if (centre >= 0)
        weights[centre] = h;
    else
    {
        // Without a centre child the remainder is added to all children, the two side ones
        // included: h = 0.25 over two children adds 0.125 to each, which keeps the sum at 1.
        for (uint32_t i = 0; i < count; ++i)
            weights[i] += h / float(count);
    }
}

// Each child starts at weight 1 and keeps the smallest value any neighbour allows it. A value is 1
// when the input sits on the child and falls as the input moves along the pair vector. The results
// don't add up to 1 by themselves, hence the normalization at the end.
void ComputeBlend2dFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights, uint32_t count, BlendTreeWorkspace& scratch,
                                            float x, float y)
{
    if (count == 0)
        return;
    // The pair data is indexed by child and neighbour, and the scratch arrays by child, so all
    // sizes have to fit before the loop starts.
    if (data.m_ChildPositionArray.m_Count != count || !HasPairArrays(data, count) || count > scratch.m_Capacity)
    {
        SpreadEvenly(weights, count);
        return;
    }
    const Vector2f p{x, y};
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector2f c = data.m_ChildPositionArray[i];
        const Vector2f d{p.x - c.x, p.y - c.y};
        scratch.m_ChildVectors[i] = d;
        float weight = 1;
        int32_t limiting = -1;
        ForEachNeighbour(data, i, count, [&](uint32_t j) {
            const uint32_t pair = BlendPairIndex(i, j, count);
            // With a pair vector of (2, 0), a stored factor of 0.25 and the input 0.5 to the right
            // of the child, this is 1 - 1 * 0.25 = 0.75.
            const float value = 1 - Dot2(d, data.m_ChildPairVectorArray[pair]) * data.m_ChildPairAvgMagInvArray[pair];
            if (value < 0)
            {
                weight = 0;
                limiting = -1;
                return false;
            }
            if (value < weight)
            {
                weight = value;
                limiting = int32_t(j);
            }
            return true;
        });
        weights[i] = weight;
        // A value of exactly 0 records its neighbour above, so the index is dropped here: -1
        // stands for a weight of 0 as well as for a child that no neighbour limits.
        scratch.m_LimitingNeighbours[i] = weight > 0 ? limiting : -1;
    }
    NormalizeOrSpread(weights, count);
}

// Works like the cartesian version, but measures distance as an angle and a difference in length
// from the origin. Each child first falls off linearly with its angle to the input, and its
// neighbours can then lower that weight further.
void ComputeBlend2dFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights, uint32_t count, BlendTreeWorkspace& scratch,
                                              float x, float y)
{
    if (count == 0)
        return;
    if (data.m_ChildPositionArray.m_Count != count || data.m_ChildMagnitudeArray.m_Count != count || count > scratch.m_Capacity)
    {
        SpreadEvenly(weights, count);
        return;
    }
    const Vector2f p{x, y};
    const float magnitude = std::sqrt(Dot2(p, p));
    const bool inputAtOrigin = AtOrigin(p);
    // Missing pair arrays don't end the blend here: the children then keep their angular falloff
    // alone.
    const bool pairs = HasPairArrays(data, count);
    // The angle of every child first: a neighbour's angle stands in for its pair vector.
    for (uint32_t i = 0; i < count; ++i)
        scratch.m_ChildVectors[i] = {SignedAngle(data.m_ChildPositionArray[i], p), magnitude - data.m_ChildMagnitudeArray[i]};

    for (uint32_t i = 0; i < count; ++i)
    {
        const float angle = scratch.m_ChildVectors[i].x;
        const float radial = scratch.m_ChildVectors[i].y;
        const bool childAtOrigin = AtOrigin(data.m_ChildPositionArray[i]);
        // 1 in the child's own direction, 0.5 at a right angle and 0 when the input points the
        // opposite way.
        float weight = 1 - std::fabs(angle) / kBlendPi;
        int32_t limiting = -1;
        if (weight <= 0)
            weight = 0;
        else if (pairs)
        {
            ForEachNeighbour(data, i, count, [&](uint32_t j) {
                const uint32_t pair = BlendPairIndex(i, j, count);
                Vector2f pv = data.m_ChildPairVectorArray[pair];
                float a = angle;
                // A child or an input at the origin has no direction, so the angular part is
                // replaced. A child there takes the neighbour's angle to the input, a neighbour
                // there takes the child's own angle, and for an input there the angular offset
                // equals the full pair angle.
                if (childAtOrigin)
                    pv.x = scratch.m_ChildVectors[j].x;
                else if (AtOrigin(data.m_ChildPositionArray[j]))
                    pv.x = angle;
                else if (pv.x == 0 || inputAtOrigin)
                    a = pv.x;
                const float denominator = pv.x * pv.x + pv.y * pv.y;
                // Two children at one place make no band between them.
                if (!(denominator > 0))
                    return true;
                // Projects the input's offset onto the pair vector, as a share of that vector's
                // squared length. With a pair vector of (1, 0) and an angle of 0.25 the value is 1
                // - 0.25 / 1 = 0.75.
                const float value = 1 - (pv.y * radial * data.m_ChildPairAvgMagInvArray[pair] + pv.x * a) / denominator;
                if (!(value > 0))
                {
                    weight = 0;
                    limiting = -1;
                    return false;
                }
                if (value < weight)
                {
                    weight = value;
                    limiting = int32_t(j);
                }
                return true;
            });
        }
        weights[i] = weight;
        scratch.m_LimitingNeighbours[i] = weight > 0 ? limiting : -1;
    }
    NormalizeOrSpread(weights, count);
}

// Every child has a parameter of its own, read directly as its weight. There is no even spread as
// a fallback, so all weights can be 0 and their sum may differ from 1.
void ComputeBlendDirectWeights(const BlendDirectDataConstant& data, const BlendTreeParameters& parameters, float* weights, uint32_t count)
{
    float total = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        float value = 0;
        // A child without a listed id, with the id 0xFFFFFFFF or with a parameter that can't be
        // read ends up at 0.
        if (k < data.m_ChildBlendEventIDArray.m_Count && data.m_ChildBlendEventIDArray[k] != 0xFFFFFFFF &&
            !ReadFloatParameter(parameters, data.m_ChildBlendEventIDArray[k], value))
            value = 0;
        // Stops a NaN or infinite parameter here, before it could enter the total and through the
        // division reach every other child.
        if (!std::isfinite(value))
            value = 0;
        total += value;
        weights[k] = value < 0 ? 0 : value;
    }
    // Only scales down: 1 and 3 become 0.25 and 0.75, while 0.25 and 0.5 stay as they are.
    if (data.m_NormalizedBlendValues && total > 1)
    {
        for (uint32_t k = 0; k < count; ++k)
            weights[k] /= total;
    }
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeParameters& parameters, BlendTreeWorkspace& workspace,
                       BlendTreeLeafOutput& output, const BlendTreeClipLengths& clips)
{
    // Clears every slot and not just those refilled, so entries past m_Count show kNoClip and no
    // clip from the previous evaluation.
    for (uint32_t i = 0; i < output.m_Capacity; ++i)
        output.m_Leaves[i].m_ClipIndex = kNoClip;
    output.m_Count = 0;
    output.m_Length = 0;
    const uint32_t nodeCount = tree.m_NodeArray.m_Count < workspace.m_Capacity ? tree.m_NodeArray.m_Count : workspace.m_Capacity;
    if (nodeCount == 0)
    {
        output.m_Length = 1;
        return;
    }
    // The workspace still holds the last evaluation's weights, and a node that gets none this time
    // has to read as 0.
    for (uint32_t i = 0; i < nodeCount; ++i)
        workspace.m_NodeWeights[i] = 0;
    workspace.m_NodeWeights[0] = 1;

    float weightSum = 0;
    uint32_t ordinal = 0;
    for (uint32_t index = 0; index < nodeCount; ++index)
    {
        const BlendTreeNodeConstant* node = tree.m_NodeArray[index].Get();
        if (node == nullptr)
            continue;
        const float nodeWeight = workspace.m_NodeWeights[index];
        if (node->m_ClipID != kNoClip)
        {
            // A full output drops further clips, and since weightSum and m_Length grow inside this
            // branch, a dropped clip doesn't affect the length either.
            if (nodeWeight > 0 && output.m_Count < output.m_Capacity)
            {
                BlendTreeLeaf& leaf = output.m_Leaves[output.m_Count++];
                leaf.m_Weight = nodeWeight;
                leaf.m_ClipIndex = node->m_ClipID;
                // A duration of 2 gives a time scale of 0.5; 0 gives 1 and avoids the division.
                leaf.m_TimeScale = node->m_Duration == 0 ? 1.0f : 1.0f / node->m_Duration;
                leaf.m_CycleOffset = node->m_CycleOffset;
                leaf.m_Mirror = node->m_Mirror;
                leaf.m_Ordinal = ordinal;
                const float clipLength = node->m_ClipID < clips.m_Count && clips.m_Lengths != nullptr ? clips.m_Lengths[node->m_ClipID] : 0.0f;
                // A negative duration flips the time scale but must not shorten the blend, hence
                // fabs. A clip of length 2 with duration 0.5 and weight 0.5 adds 0.5.
                output.m_Length += std::fabs(clipLength * node->m_Duration) * nodeWeight;
                weightSum += nodeWeight;
            }
            // Counts clip nodes without weight too, so a clip keeps its ordinal from one
            // evaluation to the next while other clips fade in and out.
            ++ordinal;
        }

        const uint32_t childCount = node->m_ChildIndices.m_Count;
        if (childCount == 0)
            continue;
        // Shared by all nodes and overwritten for each, so the weights must reach m_NodeWeights
        // before the loop moves on.
        float* local = workspace.m_ChildWeights;
        if (childCount > workspace.m_Capacity)
            continue;
        float x = 0, y = 0;
        // A missing parameter counts as 0, as for direct blends.
        if (!ReadFloatParameter(parameters, node->m_BlendEventID, x))
            x = 0;
        if (!ReadFloatParameter(parameters, node->m_BlendEventYID, y))
            y = 0;
        bool computed = true;
        switch (node->m_BlendType)
        {
            case kBlendSimple1D:
                if (const Blend1dDataConstant* data = node->m_Blend1dData.Get())
                    ComputeBlend1dWeights(*data, local, childCount, x);
                else
                    computed = false;
                break;
            case kBlendSimpleDirectional2D:
            case kBlendFreeformDirectional2D:
            case kBlendFreeformCartesian2D:
                if (const Blend2dDataConstant* data = node->m_Blend2dData.Get())
                {
                    if (node->m_BlendType == kBlendSimpleDirectional2D)
                        ComputeBlend2dSimpleDirectionalWeights(*data, local, childCount, x, y);
                    else if (node->m_BlendType == kBlendFreeformDirectional2D)
                        ComputeBlend2dFreeformDirectionalWeights(*data, local, childCount, workspace, x, y);
                    else
                        ComputeBlend2dFreeformCartesianWeights(*data, local, childCount, workspace, x, y);
                }
                else
                    computed = false;
                break;
            case kBlendDirect:
                if (const BlendDirectDataConstant* data = node->m_BlendDirectData.Get())
                    ComputeBlendDirectWeights(*data, parameters, local, childCount);
                else
                    computed = false;
                break;
            default: computed = false; break;
        }
        // A node whose data record is missing, or whose blend type has no case above, still passes
        // its weight on, split evenly.
        if (!computed)
            SpreadEvenly(local, childCount);
        for (uint32_t k = 0; k < childCount; ++k)
        {
            const uint32_t child = node->m_ChildIndices[k];
            // A child at or before the current index has already been visited, so a weight stored
            // there would have no effect; the test also stops a node from feeding itself.
            if (child < nodeCount && child > index)
                workspace.m_NodeWeights[child] = local[k] * nodeWeight;
        }
    }
    // Keeps the length usable when the weights don't add up to 1. Without any leaf it is 1 and not
    // 0; one clip of length 2 at weight 0.5 has summed to 1, and 1 / 0.5 restores 2. Sums above 1
    // are left as they are.
    if (weightSum == 0)
        output.m_Length = 1;
    else if (weightSum < 1)
        output.m_Length /= weightSum;
}
} // namespace animation
} // namespace kolvex
