/*
 * Checks the blend-tree weight functions one kind at a time against hand-worked values, then the
 * evaluation of whole trees, the leaf count and the creation of outputs and workspaces. The
 * per-kind tests pass child data and an input straight to a weight function; the freeform ones
 * first need a pass that writes the per-pair arrays for their space. The tree tests build nodes,
 * parameters, workspace and output together, evaluate, and then read the node weights from the
 * workspace and the leaf records from the output. Since an evaluation writes into those shared
 * buffers, each check refers to the latest call made on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Animation/Controller/BlendTree.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"

namespace
{
namespace anim = kolvex::animation;
using anim::ControllerBlobBuilder;

// Arbitrary parameter IDs that need only differ from each other. The tests use 0x777 and 0x999 for
// parameters that must not be found, so no ID here may take those values.
constexpr uint32_t kBlendX = 0x10, kBlendY = 0x11, kBlendA = 0x12, kBlendB = 0x13;

// Runs the one-dimensional blend on bare thresholds, without a tree or a parameter table. The
// weights start at -1, a value no case expects, so a child the function fails to write shows up as
// a mismatch instead of passing as 0.
std::vector<float> Weights1d(std::initializer_list<float> thresholds, float x)
{
    ControllerBlobBuilder builder;
    anim::Blend1dDataConstant data;
    builder.Fill(data.m_ChildThresholdArray, thresholds);
    std::vector<float> weights(thresholds.size(), -1.0f);
    anim::ComputeBlend1dWeights(data, weights.data(), uint32_t(weights.size()), x);
    return weights;
}

TEST(BlendTree, OneDimensionalWeightsFollowTheNeighbouringThresholds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        // Storing an initializer_list is valid here because the braces that initialize `cases`
        // directly extend the life of each backing array to that of `cases`. Filling a Case by
        // later assignment would leave the list pointing at a dead array.
        std::initializer_list<float> thresholds;
        float x;
        std::vector<float> expected;
    } cases[] = {
        {{0, 1, 2}, -1, {1, 0, 0}},             // below the first threshold
        {{0, 1, 2}, 0.25f, {0.75f, 0.25f, 0}},  // between two
        {{0, 1, 2}, 1, {0, 1, 0}},              // on a threshold
        {{0, 1, 2}, 7, {0, 0, 1}},              // above the last
        {{0, 1, 2}, nan, {1, 0, 0}},            // NaN takes the first threshold
        {{0, 0.5f, 0.5f, 1}, 0.5f, {0, 1, 1, 0}}, // equal neighbours each take 1
        {{3}, 0, {1}},
    };
    // Between two thresholds the weight is the distance to the other neighbour over the gap: for
    // 0.25 between 0 and 1, child 0 gets (1 - 0.25) / 1 = 0.75 and child 1 gets 0.25. The case
    // with two thresholds at 0.5 expects a sum of 2, so a sum of 1 is not a rule when thresholds
    // repeat.
    for (const Case& c : cases)
    {
        const std::vector<float> weights = Weights1d(c.thresholds, c.x);
        ASSERT_EQ(weights.size(), c.expected.size());
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], c.expected[i], 1e-6f) << "x " << c.x << " child " << i;
    }
}

// Holds one set of two-dimensional children and runs any of the three weight functions on it.
// Simple() needs the positions alone; Cartesian() and Directional() read the pair arrays, whose
// contents differ between the two spaces, so the matching pairs method has to run first.
struct Blend2dFixture
{
    ControllerBlobBuilder builder;
    anim::Blend2dDataConstant data;
    anim::BlendTreeWorkspace* scratch = nullptr;

    explicit Blend2dFixture(std::initializer_list<anim::Vector2f> positions)
    {
        builder.Fill(data.m_ChildPositionArray, positions);
        // Room for one node more than there are children, the size of a tree made of a blend node
        // and its children. The freeform functions need at least one scratch entry per child.
        scratch = anim::CreateBlendTreeWorkspace(uint32_t(positions.size()) + 1, builder.allocator);
    }
    // The position array is the one source of the child count; the weight buffers and the n * n
    // pair arrays are sized from it.
    uint32_t Count() const { return data.m_ChildPositionArray.m_Count; }

    // Cartesian bands: the vector from child i to child j and its inverse squared length.
    void CartesianPairs()
    {
        const uint32_t n = Count();
        // ASSERT_TRUE returns from the enclosing function on failure, which is why the pairs
        // methods return void. It leaves this method only, not the test that called it.
        ASSERT_TRUE(kolvex::AllocateCountedArray(data.m_ChildPairVectorArray, n * n, builder.allocator));
        ASSERT_TRUE(kolvex::AllocateCountedArray(data.m_ChildPairAvgMagInvArray, n * n, builder.allocator));
        for (uint32_t i = 0; i < n; ++i)
        {
            for (uint32_t j = 0; j < n; ++j)
            {
                const anim::Vector2f a = data.m_ChildPositionArray[i], b = data.m_ChildPositionArray[j];
                const anim::Vector2f v{b.x - a.x, b.y - a.y};
                const float lengthSquared = v.x * v.x + v.y * v.y;
                data.m_ChildPairVectorArray[anim::BlendPairIndex(i, j, n)] = v;
                // Coincident children, and each child paired with itself, have length 0 and store
                // 0 in place of an infinite inverse. From (1, 0) to (0, 1) the vector is (-1, 1),
                // its squared length 2 and the entry 0.5. In this space the array holds an inverse
                // squared length, in spite of its name.
                data.m_ChildPairAvgMagInvArray[anim::BlendPairIndex(i, j, n)] = lengthSquared > 0 ? 1 / lengthSquared : 0;
            }
        }
    }

    // Polar bands: (angle from child i to child j, magnitude difference) and the inverse
    // average magnitude.
    void DirectionalPairs()
    {
        const uint32_t n = Count();
        ASSERT_TRUE(kolvex::AllocateCountedArray(data.m_ChildMagnitudeArray, n, builder.allocator));
        // The magnitudes need a pass of their own, because the pair loop reads those of both i and
        // j, and j is often the later child.
        for (uint32_t i = 0; i < n; ++i)
        {
            const anim::Vector2f c = data.m_ChildPositionArray[i];
            data.m_ChildMagnitudeArray[i] = std::sqrt(c.x * c.x + c.y * c.y);
        }
        ASSERT_TRUE(kolvex::AllocateCountedArray(data.m_ChildPairVectorArray, n * n, builder.allocator));
        ASSERT_TRUE(kolvex::AllocateCountedArray(data.m_ChildPairAvgMagInvArray, n * n, builder.allocator));
        for (uint32_t i = 0; i < n; ++i)
        {
            for (uint32_t j = 0; j < n; ++j)
            {
                const anim::Vector2f a = data.m_ChildPositionArray[i], b = data.m_ChildPositionArray[j];
                float angle = 0;
                // A child at the origin has no direction, so its angle to any other child stays 0.
                // The test also keeps a zero magnitude out of the division below.
                if ((a.x != 0 || a.y != 0) && (b.x != 0 || b.y != 0))
                {
                    const float cosine = (a.x * b.x + a.y * b.y) / (data.m_ChildMagnitudeArray[i] * data.m_ChildMagnitudeArray[j]);
                    // Rounding can push the cosine of parallel vectors just past 1 or -1, where
                    // acos returns NaN, so it is clamped first.
                    angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine)));
                    // acos gives 0 to pi without a side; the sign of the cross product supplies
                    // it, positive for counter-clockwise. From (1, 0) to (0, -1) the cross product
                    // is -1 and the angle -pi/2. For exactly opposite children it is 0 and the
                    // angle stays +pi in both directions.
                    if (a.x * b.y - a.y * b.x < 0)
                        angle = -angle;
                }
                const float magnitudes = data.m_ChildMagnitudeArray[i] + data.m_ChildMagnitudeArray[j];
                data.m_ChildPairVectorArray[anim::BlendPairIndex(i, j, n)] = {angle, data.m_ChildMagnitudeArray[j] - data.m_ChildMagnitudeArray[i]};
                // 2 / (a + b) is the inverse of the average (a + b) / 2: magnitudes 1 and 3 give 2
                // / 4 = 0.5. Two children at the origin store 0. The magnitude difference above is
                // stored unscaled, apart from this factor.
                data.m_ChildPairAvgMagInvArray[anim::BlendPairIndex(i, j, n)] = magnitudes > 0 ? 2 / magnitudes : 0;
            }
        }
    }

    std::vector<float> Simple(float x, float y)
    {
        std::vector<float> weights(Count(), -1.0f);
        anim::ComputeBlend2dSimpleDirectionalWeights(data, weights.data(), Count(), x, y);
        return weights;
    }
    // Valid after CartesianPairs(). Each call overwrites the scratch, so limiting neighbours read
    // afterwards belong to the last input.
    std::vector<float> Cartesian(float x, float y)
    {
        std::vector<float> weights(Count(), -1.0f);
        anim::ComputeBlend2dFreeformCartesianWeights(data, weights.data(), Count(), *scratch, x, y);
        return weights;
    }
    // Valid after DirectionalPairs(), which also fills the child magnitudes that the polar bands
    // work with.
    std::vector<float> Directional(float x, float y)
    {
        std::vector<float> weights(Count(), -1.0f);
        anim::ComputeBlend2dFreeformDirectionalWeights(data, weights.data(), Count(), *scratch, x, y);
        return weights;
    }
};

// Compares weights child by child. The size check has to be fatal, since the loop indexes
// `weights` by a counter that runs over `expected`.
void ExpectWeights(const std::vector<float>& weights, std::initializer_list<float> expected, const char* what)
{
    ASSERT_EQ(weights.size(), expected.size()) << what;
    size_t i = 0;
    for (float value : expected)
    {
        EXPECT_NEAR(weights[i], value, 1e-5f) << what << ", child " << i;
        ++i;
    }
}

TEST(BlendTree, SimpleDirectionalBlendsTheNearestDirectionsAndTheCentre)
{
    // With no centre child to take the remainder, an input at the origin has no direction to
    // prefer and the four children share equally, 1/4 each.
    Blend2dFixture ring({{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    ExpectWeights(ring.Simple(0, 0), {0.25f, 0.25f, 0.25f, 0.25f}, "origin without a centre");
    // Half-way between two directions at full length: the two share it.
    ExpectWeights(ring.Simple(0.5f, 0.5f), {0.5f, 0.5f, 0, 0}, "between two, no centre");

    Blend2dFixture centred({{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    ExpectWeights(centred.Simple(0, 0), {1, 0, 0, 0, 0}, "origin with a centre");
    ExpectWeights(centred.Simple(0.25f, 0), {0.75f, 0.25f, 0, 0, 0}, "a quarter along one direction");
    // (2, 2) is 2 × (1, 0) + 2 × (0, 1). The raw shares total 4, more than 1, so they are scaled
    // down to 2/4 each and nothing is left for the centre.
    ExpectWeights(centred.Simple(2, 2), {0, 0.5f, 0.5f, 0, 0}, "beyond the ring");

    // With two children at the origin the expected weights are all 0, so the sum of this blend is
    // not 1 for every set of positions.
    Blend2dFixture twoCentres({{0, 0}, {0, 0}, {1, 0}});
    ExpectWeights(twoCentres.Simple(0.5f, 0.5f), {0, 0, 0}, "two children at the origin");

    // A lone child takes the full weight whatever the input, even one pointing away from it as
    // here.
    Blend2dFixture single({{3, 3}});
    ExpectWeights(single.Simple(-1, 0), {1}, "one child");
}

TEST(BlendTree, FreeformCartesianUsesGradientBandsAndNeverLeavesAZeroSum)
{
    Blend2dFixture triangle({{0, 0}, {1, 0}, {0, 1}});
    triangle.CartesianPairs();
    ExpectWeights(triangle.Cartesian(0, 0), {1, 0, 0}, "on a child");
    ExpectWeights(triangle.Cartesian(0.5f, 0), {0.5f, 0.5f, 0}, "between two");
    // For input (0.5, 0), child 2 at (0, 1) sees the offset (0.5, -1). Its band towards child 0
    // has the vector (0, -1) and inverse 1, so the value is 1 - 1 = 0 and the child drops out.
    EXPECT_EQ(triangle.scratch->m_LimitingNeighbours[2], -1) << "a child whose band reached 0";

    // Inconsistent bands that put every child at 0: every child takes 1/n, not NaN.
    Blend2dFixture broken({{0, 0}, {1, 0}});
    broken.CartesianPairs();
    // The true vector from child 1 to child 0 is (-1, 0); turning it round makes both bands fail
    // at (2, 0). Child 0 gets 1 - 2 = -1, held at 0, and child 1, with offset (1, 0), gets 1 - 1 =
    // 0. Dividing by that zero sum would give NaN.
    broken.data.m_ChildPairVectorArray[anim::BlendPairIndex(1, 0, 2)] = {1, 0};
    ExpectWeights(broken.Cartesian(2, 0), {0.5f, 0.5f}, "zero sum");
}

TEST(BlendTree, FreeformDirectionalUsesPolarBandsAndIgnoresCoincidentChildren)
{
    Blend2dFixture ring({{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    ring.DirectionalPairs();
    ExpectWeights(ring.Directional(1, 0), {1, 0, 0, 0}, "on a child");
    // The input has length 1 like the ring, so only angles matter. It lies pi/4 from child 0, half
    // of the pi/2 between children 0 and 1, which leaves each of them 0.5; the other two are past
    // their bands.
    ExpectWeights(ring.Directional(0.7071068f, 0.7071068f), {0.5f, 0.5f, 0, 0}, "half-way in angle");

    // Two children at the origin make no band between them: defined, finite weights.
    Blend2dFixture coincident({{0, 0}, {0, 0}});
    // Every pair entry is 0 here: angle, magnitude difference and inverse. A band that divided by
    // its own squared length would compute 0 / 0.
    coincident.DirectionalPairs();
    const std::vector<float> weights = coincident.Directional(0.5f, 0);
    ExpectWeights(weights, {0.5f, 0.5f}, "coincident children");
}

TEST(BlendTree, DirectWeightsReadOneParameterPerChild)
{
    struct Case
    {
        bool normalized;
        float a, b;
        float expectedA, expectedB;
    } cases[] = {
        {true, 0.6f, 0.6f, 0.5f, 0.5f},
        {false, 0.6f, 0.6f, 0.6f, 0.6f},
        {true, 0.3f, 0.4f, 0.3f, 0.4f},   // a total at most 1 stays as it is
        {true, -0.5f, 0.8f, 0, 0.8f},     // negatives raised to 0 after the total
        {true, 2.0f, -1.0f, 2.0f, 0},     // total 1: not divided
    };
    for (const Case& c : cases)
    {
        ControllerBlobBuilder builder;
        const ControllerBlobBuilder::Parameters parameters = builder.Floats({{kBlendA, c.a}, {kBlendB, c.b}});
        anim::BlendDirectDataConstant data;
        data.m_NormalizedBlendValues = c.normalized;
        // The last two IDs are not in the parameter table. They must yield exactly 0 and add
        // nothing to the total, or the normalized results of the first two children would shift.
        builder.Fill(data.m_ChildBlendEventIDArray, {kBlendA, kBlendB, 0xFFFFFFFFu, 0x999u});
        float weights[4] = {-1, -1, -1, -1};
        anim::ComputeBlendDirectWeights(data, {parameters.constants, parameters.values}, weights, 4);
        EXPECT_NEAR(weights[0], c.expectedA, 1e-6f) << c.a << " " << c.b << " " << c.normalized;
        EXPECT_NEAR(weights[1], c.expectedB, 1e-6f) << c.a << " " << c.b << " " << c.normalized;
        EXPECT_EQ(weights[2], 0) << "no parameter";
        EXPECT_EQ(weights[3], 0) << "a parameter missing from the controller";
    }
}

// Root: 1D by X over leaf clip 0 (duration 2) and an inner 1D by Y over clips 1 and 2.
struct NestedTree
{
    ControllerBlobBuilder builder;
    anim::BlendTreeConstant* tree = nullptr;
    ControllerBlobBuilder::Parameters parameters{};
    anim::BlendTreeWorkspace* workspace = nullptr;
    anim::BlendTreeLeafOutput* output = nullptr;
    float clipLengths[3] = {1.0f, 3.0f, 5.0f};

    // Builds everything but does not evaluate, so a test can change parameters or scratch before
    // calling Evaluate(). The default capacity of 3 has room for each leaf of the tree.
    NestedTree(float x, float y, uint32_t capacity = 3)
    {
        // Child indices are positions in the node list passed to builder.Tree below: {1, 2} are
        // `first` and `inner`, and the inner node's {3, 4} the two leaves after them. Reordering
        // that list means changing these indices too.
        anim::BlendTreeNodeConstant* root = builder.Node(anim::kBlendSimple1D, kBlendX, {1, 2});
        anim::Blend1dDataConstant* rootThresholds = builder.New<anim::Blend1dDataConstant>();
        builder.Fill(rootThresholds->m_ChildThresholdArray, {0.0f, 1.0f});
        root->m_Blend1dData.Set(rootThresholds);
        anim::BlendTreeNodeConstant* inner = builder.Node(anim::kBlendSimple1D, kBlendY, {3, 4});
        anim::Blend1dDataConstant* innerThresholds = builder.New<anim::Blend1dDataConstant>();
        builder.Fill(innerThresholds->m_ChildThresholdArray, {0.0f, 1.0f});
        inner->m_Blend1dData.Set(innerThresholds);
        anim::BlendTreeNodeConstant* first = builder.Leaf(0, 2.0f);
        first->m_CycleOffset = 0.25f;
        first->m_Mirror = true;
        // The last leaf plays clip 2 with duration 0, the case in which a time scale of 1 /
        // duration cannot be formed.
        tree = builder.Tree({root, first, inner, builder.Leaf(1), builder.Leaf(2, 0)});
        parameters = builder.Floats({{kBlendX, x}, {kBlendY, y}});
        // One entry for each of the 5 nodes; with a smaller workspace the last nodes would take no
        // weight and their clips would vanish from the output.
        workspace = anim::CreateBlendTreeWorkspace(5, builder.allocator);
        output = anim::CreateBlendTreeLeafOutput(capacity, builder.allocator);
    }

    void Evaluate() { anim::EvaluateBlendTree(*tree, {parameters.constants, parameters.values}, *workspace, *output, {clipLengths, 3}); }
};

TEST(BlendTree, EvaluationWeightsNodesAndListsTheWeightedLeaves)
{
    NestedTree nested(0.25f, 1.0f);
    EXPECT_EQ(anim::CountBlendTreeLeaves(*nested.tree), 3u);
    nested.Evaluate();
    // A node's weight is its parent's weight times its local share. X = 0.25 splits the root 0.75
    // to 0.25, and Y = 1 gives the inner node's children 0 and 1, so nodes 3 and 4 get 0.25 × 0
    // and 0.25 × 1.
    const float* nodes = nested.workspace->m_NodeWeights;
    EXPECT_FLOAT_EQ(nodes[0], 1);
    EXPECT_FLOAT_EQ(nodes[1], 0.75f);
    EXPECT_FLOAT_EQ(nodes[2], 0.25f);
    EXPECT_FLOAT_EQ(nodes[3], 0);
    EXPECT_FLOAT_EQ(nodes[4], 0.25f);

    // Clip 1 has weight 0: no record, but clip 2 is still the third leaf.
    ASSERT_EQ(nested.output->m_Count, 2u);
    const anim::BlendTreeLeaf& first = nested.output->m_Leaves[0];
    EXPECT_EQ(first.m_ClipIndex, 0u);
    EXPECT_FLOAT_EQ(first.m_Weight, 0.75f);
    // The time scale is the inverse of the duration: a duration of 2 plays the clip at 1 / 2.
    EXPECT_FLOAT_EQ(first.m_TimeScale, 0.5f);
    EXPECT_FLOAT_EQ(first.m_CycleOffset, 0.25f);
    EXPECT_TRUE(first.m_Mirror);
    EXPECT_EQ(first.m_Ordinal, 0u);
    const anim::BlendTreeLeaf& second = nested.output->m_Leaves[1];
    EXPECT_EQ(second.m_ClipIndex, 2u);
    EXPECT_FLOAT_EQ(second.m_TimeScale, 1.0f) << "duration 0 plays at scale 1";
    EXPECT_EQ(second.m_Ordinal, 2u);
    EXPECT_EQ(nested.output->m_Leaves[2].m_ClipIndex, anim::kNoClip);
    // |1 × 2| × 0.75 + |5 × 0| × 0.25.
    EXPECT_FLOAT_EQ(nested.output->m_Length, 1.5f);
}

TEST(BlendTree, EvaluationEdgeCasesGiveDefinedResults)
{
    // A missing parameter counts as 0: the root gives the first leaf everything.
    NestedTree missing(0, 0);
    // Changing the ID hides the entry from lookup while the table keeps its size, so this
    // exercises a failed search and not an empty table.
    missing.parameters.constants->m_ValueArray[0].m_ID = 0x777;
    missing.workspace->m_ChildWeights[0] = 123.0f; // stale scratch must not leak into the result
    missing.Evaluate();
    // The inner node gets weight 0, and so do both leaves below it, which leaves one record.
    ASSERT_EQ(missing.output->m_Count, 1u);
    EXPECT_FLOAT_EQ(missing.output->m_Leaves[0].m_Weight, 1.0f);

    // A leaf output too small keeps the first records only.
    NestedTree small(0.5f, 0.5f, 1);
    small.Evaluate();
    ASSERT_EQ(small.output->m_Count, 1u);
    EXPECT_EQ(small.output->m_Leaves[0].m_ClipIndex, 0u);
    // Weight sum 0.5 below 1: the length is divided by it (|1 × 2| × 0.5 / 0.5).
    EXPECT_FLOAT_EQ(small.output->m_Length, 2.0f);

    // Every leaf at weight 0 (a direct blend with no parameter) gives length 1.
    ControllerBlobBuilder builder;
    // A direct node takes its parameter IDs from its blend data, one per child, so the node's own
    // ID is not what decides the weights.
    anim::BlendTreeNodeConstant* direct = builder.Node(anim::kBlendDirect, 0xFFFFFFFF, {1});
    anim::BlendDirectDataConstant* directData = builder.New<anim::BlendDirectDataConstant>();
    builder.Fill(directData->m_ChildBlendEventIDArray, {0x999u});
    direct->m_BlendDirectData.Set(directData);
    anim::BlendTreeConstant* silent = builder.Tree({direct, builder.Leaf(0)});
    anim::BlendTreeWorkspace* workspace = anim::CreateBlendTreeWorkspace(2, builder.allocator);
    anim::BlendTreeLeafOutput* output = anim::CreateBlendTreeLeafOutput(1, builder.allocator);
    // The empty braces pass null parameter tables and no clip lengths, so the evaluation must cope
    // with both. With a weight sum of 0 there is nothing to divide by, hence the fixed length of
    // 1.
    anim::EvaluateBlendTree(*silent, {}, *workspace, *output, {});
    EXPECT_EQ(output->m_Count, 0u);
    EXPECT_FLOAT_EQ(output->m_Length, 1.0f);

    // A tree without nodes has length 1 and no leaves.
    anim::BlendTreeConstant empty;
    EXPECT_EQ(anim::CountBlendTreeLeaves(empty), 0u);
    anim::EvaluateBlendTree(empty, {}, *workspace, *output, {});
    EXPECT_EQ(output->m_Count, 0u);
    EXPECT_FLOAT_EQ(output->m_Length, 1.0f);
}

TEST(BlendTree, LeafCountSeesOnlyWhatTheRootReaches)
{
    ControllerBlobBuilder builder;
    // Node 3 is a leaf no node lists as a child.
    anim::BlendTreeConstant* tree = builder.Tree({builder.Node(anim::kBlendDirect, 0, {1, 2}), builder.Leaf(0), builder.Leaf(1), builder.Leaf(2)});
    // The node array holds three leaves, so a plain scan would return 3; the count has to follow
    // child indices from node 0. The direct node has no blend data set, and counting does not need
    // it.
    EXPECT_EQ(anim::CountBlendTreeLeaves(*tree), 2u);
    // Here the root is itself a leaf and counts as one.
    anim::BlendTreeConstant* lone = builder.Tree({builder.Leaf(4)});
    EXPECT_EQ(anim::CountBlendTreeLeaves(*lone), 1u);
}

TEST(BlendTree, NewLeafOutputsAndWorkspacesStartCleared)
{
    // Uses a heap allocator directly, so that each object is destroyed through the same allocator
    // that created it.
    kolvex::memory::HeapAllocator heap(kMemAnimation);
    anim::BlendTreeLeafOutput* output = anim::CreateBlendTreeLeafOutput(3, heap);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->m_Capacity, 3u);
    // A new record is not all zeros: the time scale starts at 1. Zero-filling the memory without
    // applying the member defaults would fail here.
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(output->m_Leaves[i].m_Weight, 0);
        EXPECT_EQ(output->m_Leaves[i].m_ClipIndex, 0u);
        EXPECT_EQ(output->m_Leaves[i].m_TimeScale, 1.0f);
    }
    anim::BlendTreeWorkspace* workspace = anim::CreateBlendTreeWorkspace(4, heap);
    ASSERT_NE(workspace, nullptr);
    // Limiting neighbours also start at 0; the -1 mark appears only once a freeform blend has run.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(workspace->m_NodeWeights[i] + workspace->m_ChildWeights[i] + float(workspace->m_LimitingNeighbours[i]), 0);
    anim::DestroyBlendTreeLeafOutput(output, heap);
    anim::DestroyBlendTreeWorkspace(workspace, heap);
    // Destroying null must be harmless, and a workspace for 0 nodes must go through creation and
    // destruction like any other.
    anim::DestroyBlendTreeLeafOutput(nullptr, heap);
    anim::DestroyBlendTreeWorkspace(anim::CreateBlendTreeWorkspace(0, heap), heap);
}
} // namespace
