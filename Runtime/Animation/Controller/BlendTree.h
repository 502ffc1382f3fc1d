#pragma once
// Blend-tree evaluation: from the controller's parameter values, the weight of every
// node of a state's blend tree and the list of clips (leaves) to play with their
// weights, time scales, cycle offsets and mirror flags, plus the tree's weighted length.
//
// Nodes are listed parents first, node 0 the root. A node blends its children by kind:
//   one-dimensional     thresholds in ascending order, linear between the two neighbours
//                       of the parameter;
//   simple directional  the two children nearest in direction on either side of the
//                       input, the rest given to a centre child at the origin;
//   freeform            gradient bands over neighbour pairs, in cartesian or polar
//                       (directional) space;
//   direct              one parameter per child.
// A parameter missing from the controller counts as 0 for every kind, so a tree always
// gets defined weights.

#include <cstdint>

#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animation/RuntimeMemory.h"

namespace kolvex
{
namespace animation
{
struct BlendTreeLeaf
{
    float m_Weight = 0;
    uint32_t m_ClipIndex = 0;
    float m_TimeScale = 1.0f;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
    // Counts every leaf of the tree in node order, also those left out for weight 0.
    uint32_t m_Ordinal = 0;
};

struct BlendTreeLeafOutput
{
    BlendTreeLeaf* m_Leaves = nullptr;
    uint32_t m_Capacity = 0;
    // Records written by the last evaluation; the one after them has clip index kNoClip.
    uint32_t m_Count = 0;
    float m_Length = 0;
};

// Scratch of one evaluation, sized for the largest tree it serves.
struct BlendTreeWorkspace
{
    uint32_t m_Capacity = 0;
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    // The neighbour that limited each child's freeform weight, -1 when it reached 0.
    int32_t* m_LimitingNeighbours = nullptr;
    Vector2f* m_ChildVectors = nullptr;
};

// The parameters a tree reads.
struct BlendTreeParameters
{
    const ValueArrayConstant* m_Constants = nullptr;
    const ParameterValueArray* m_Values = nullptr;
};

// The controller's clip lengths (stop minus start time) by clip index; a missing clip
// has length 0.
struct BlendTreeClipLengths
{
    const float* m_Lengths = nullptr;
    uint32_t m_Count = 0;
};

// The leaves reachable from node 0, each counted once; 0 for a tree without nodes.
uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree);

BlendTreeLeafOutput* CreateBlendTreeLeafOutput(uint32_t capacity, memory::RuntimeBaseAllocator& allocator);
void DestroyBlendTreeLeafOutput(BlendTreeLeafOutput* output, memory::RuntimeBaseAllocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, memory::RuntimeBaseAllocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::RuntimeBaseAllocator& allocator);

// Frees a tree built at run time, every node with its child indices and blend data,
// then the node array and the tree; accepts null.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::RuntimeBaseAllocator& allocator);

// A parameter as a float: floats as they are, integers converted. False when the ID is
// not in the table or names another kind.
bool ReadFloatParameter(const BlendTreeParameters& parameters, uint32_t id, float& value);

// Fills the workspace's node weights and the leaf output. Nodes past the workspace's
// capacity take no weight; leaves past the output's capacity are left out.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeParameters& parameters, BlendTreeWorkspace& workspace,
                       BlendTreeLeafOutput& output, const BlendTreeClipLengths& clips);

// Local child weights of one node kind; `weights` holds one entry per child.
void ComputeBlend1dWeights(const Blend1dDataConstant& data, float* weights, uint32_t count, float parameter);
void ComputeBlend2dSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, uint32_t count, float x, float y);
void ComputeBlend2dFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights, uint32_t count, BlendTreeWorkspace& scratch,
                                              float x, float y);
void ComputeBlend2dFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights, uint32_t count, BlendTreeWorkspace& scratch,
                                            float x, float y);
void ComputeBlendDirectWeights(const BlendDirectDataConstant& data, const BlendTreeParameters& parameters, float* weights, uint32_t count);

// The entry of child i towards child j in a freeform blend's per-pair arrays.
inline uint32_t BlendPairIndex(uint32_t i, uint32_t j, uint32_t count) { return i * count + j; }
} // namespace animation
} // namespace kolvex
