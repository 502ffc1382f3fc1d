/*
 * Checks how canvas elements are sorted, cut into batches and draw items, and written out as
 * vertices and 16-bit indices. One fixture builds render entries, turns them into elements, sorts
 * those and generates batches from the sorted copies, so results are read in draw order and not in
 * the order of adding. The other fixture skips that path and hands geometry items straight to the
 * writer, then compares the raw bytes. Plain tests cover the layout, colour and bounds helpers
 * that both halves rest on. Meshes and property sheets are reference counted, and the fixtures
 * give back what they hold when a test ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <vector>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchGeneration.h"
#include "Modules/UI/CanvasBatchTestSupport.h"
#include "Modules/UI/CanvasBoundsLanes.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

using namespace UI;

namespace
{
// Infinite corners stand for an unbounded box in the bounds tests and for the clip rectangle of an
// element that does not clip.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Elements made straight from entries, as the collection would fill them.
class CanvasElementsTest : public ::testing::Test
{
protected:
    // Add hands out references into the element list: it never reallocates.
    CanvasElementsTest() { m_Elements.reserve(64); }
    // Gives back three separate kinds of reference: the one each entry holds on its mesh, the one
    // the fixture has held since creating the mesh, and the one each draw item holds on its
    // property sheet. A draw item that never got a sheet has a null pointer and is passed over.
    void TearDown() override
    {
        Reset();
        for (SharedMeshData* mesh : m_Meshes)
            mesh->Release();
        for (CanvasDrawItem& item : m_Data.drawItems)
            if (item.properties != nullptr)
                item.properties->Release();
    }
    // Drops the entries and elements made so far.
    void Reset()
    {
        // Entries do not drop their mesh reference by being destroyed here; it has to be released
        // explicitly before the list is cleared, or the meshes would outlive the test.
        for (CanvasRenderEntry& entry : m_Entries)
            entry.ReleaseMeshData();
        m_Entries.clear();
        // Clearing a vector keeps its capacity, so the 64 places reserved at construction still
        // hold for the elements added next. References returned by Add before this point are dead.
        m_Elements.clear();
    }
    // The fixture keeps the creation reference until TearDown, so callers borrow the pointer and
    // must not release it. An entry made from it takes a reference of its own.
    SharedMeshData* Mesh(uint32_t quads = 1, TestMeshColors colors = TestMeshColors::kNone, const std::vector<ColorRGBAf>& values = {})
    {
        m_Meshes.push_back(MakeTestQuadMesh(quads, colors, values));
        return m_Meshes.back();
    }
    // Builds mesh, entry and element in one go, as a screen-space element whose material is
    // loaded. The returned reference lets a test change the element before sorting; changes made
    // after SortedOrder do not reach the sorted copies.
    CanvasBatchElement& Add(int32_t material, int32_t texture, float x, float y, float width = 10, float height = 10, uint32_t quads = 1)
    {
        m_Entries.push_back(MakeTestEntry(Mesh(quads), material, texture, x, y, width, height));
        CanvasBatchElement element;
        FillCanvasElement(element, m_Entries.back(), 0, true, 1);
        // The index is the element's place in m_Elements, counted from 0 again after each Reset.
        // SortedOrder reports these numbers, so an expected order of {0, 2, 1} means the third
        // element added is drawn second.
        element.elementIndex = static_cast<int32_t>(m_Elements.size());
        m_Elements.push_back(element);
        return m_Elements.back();
    }
    CanvasBatchElement& AddPlaceholder(float x, float y)
    {
        CanvasRenderEntry entry;
        entry.nestedCanvas = 1;
        entry.localBounds = MinMaxAABB(Vector3f(x, y, 0), Vector3f(x + 10, y + 10, 0));
        // The bounds were set by hand, so what is derived from them must be refreshed before the
        // element is filled.
        entry.UpdateCanvasBounds();
        m_Entries.push_back(entry);
        CanvasBatchElement element;
        FillCanvasElement(element, entry, 0, true, 0);
        element.elementIndex = static_cast<int32_t>(m_Elements.size());
        m_Elements.push_back(element);
        return m_Elements.back();
    }
    // Sorts with bucket size 100 and returns the element indices in draw order.
    std::vector<int32_t> SortedOrder(std::vector<int32_t>* depths = nullptr, int32_t bucket = 100)
    {
        dynamic_array<int32_t> depthList(kMemCanvas);
        // Leaves the sorted copies in m_Sorted, where Generate picks them up. The depth list runs
        // parallel to m_Sorted and not to m_Elements: entry n is the depth of the element drawn
        // n-th.
        SortCanvasElements(m_Elements.data(), static_cast<int32_t>(m_Elements.size()), bucket, m_Sorted, &depthList);
        std::vector<int32_t> order;
        for (const CanvasBatchElement& element : m_Sorted)
            order.push_back(element.elementIndex);
        if (depths != nullptr)
            depths->assign(depthList.begin(), depthList.end());
        return order;
    }
    // Sorts first, then generates from the sorted copies, so geometry slot n describes the n-th
    // element in draw order. The fixture does not empty m_Data between calls; a test that
    // generates twice has to reset the batches and the count of draw items in use itself.
    void Generate(bool linear = false)
    {
        SortedOrder();
        // One slot per sorted element, sized before the call because generation fills the array
        // through a bare pointer.
        m_Geometry.assign(m_Sorted.size(), CanvasGeometryItem());
        GenerateCanvasBatches(m_Sorted.data(), static_cast<int32_t>(m_Sorted.size()), CanvasDrawPropertyNames::Intern(), linear, m_Data, m_Geometry.data());
    }
    // A missing property comes back as four times -1, a value that no test expects, so a lookup
    // that fails shows as a failed comparison and not as a read at a negative index.
    static Vector4f VectorOf(const ShaderPropertySheet& sheet, const char* name)
    {
        const int index = sheet.FindVectorIndex(GetPropertyNameID(name));
        return index >= 0 ? sheet.GetVector(index) : Vector4f(-1, -1, -1, -1);
    }

    // Holds one reference to each mesh made through Mesh.
    std::vector<SharedMeshData*> m_Meshes;
    std::vector<CanvasRenderEntry> m_Entries;
    std::vector<CanvasBatchElement> m_Elements;
    // Output of the last SortedOrder and input of Generate.
    dynamic_array<CanvasBatchElement> m_Sorted{kMemCanvas};
    std::vector<CanvasGeometryItem> m_Geometry;
    // Owns the property sheets through its draw items. They stay in the list when the count in use
    // is set to 0, which is what makes reuse across generations possible.
    CanvasBatchData m_Data;
};

// The base mask 0x19 stands for position, colour and the first uv set, 12 + 4 + 8 = 24 bytes. A
// normal adds 12 bytes, a tangent 16 and each further uv set 8, so everything together gives 24 +
// 12 + 16 + 3 × 8 = 76.
TEST(CanvasBatchLayout, ChannelMaskAndStrideFollowTheExtraChannels)
{
    struct Case
    {
        int32_t flags;
        uint32_t mask;
        uint32_t stride;
    } cases[] = {
        {kCanvasShaderChannelsNone, 0x19, 24},
        {kCanvasShaderChannelNormal, 0x1B, 36},
        {kCanvasShaderChannelTangent, 0x1D, 40},
        {kCanvasShaderChannelTexCoord1, 0x39, 32},
        {kCanvasShaderChannelTexCoord2, 0x59, 32},
        {kCanvasShaderChannelTexCoord3, 0x99, 32},
        {kCanvasShaderChannelTexCoord1 | kCanvasShaderChannelTexCoord2 | kCanvasShaderChannelTexCoord3, 0xF9, 48},
        {0x1F, 0xFF, 76},
    };
    for (const Case& c : cases)
    {
        // The flags are printed on failure because the cases run in one loop and would otherwise
        // look alike.
        EXPECT_EQ(c.mask, CanvasVertexChannelMask(c.flags)) << c.flags;
        EXPECT_EQ(c.stride, CanvasVertexStride(c.flags)) << c.flags;
    }
}

// Covers each branch of the curve and its edges: 0.04045 still belongs to the straight part and
// gives about 0.00313, 0.5 takes the offset power of 2.4 and gives about 0.214, and values above 1
// take a plain power of 2.2, so 2 gives about 4.59 and is not clamped.
TEST(CanvasBatchLayout, GammaToLinearBranches)
{
    struct Case
    {
        float c;
        float expected;
    } cases[] = {
        {0.0f, 0.0f},
        {0.04045f, 0.04045f / 12.92f},
        {0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f)},
        {1.0f, 1.0f},
        {2.0f, std::pow(2.0f, 2.2f)},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, CanvasGammaToLinear(c.c)) << c.c;
}

// The size is a fraction of the bounds' extent: 1000 × 0.1 gives 100, with the height of 500
// making no difference. No elements, an empty box or a NaN corner give 120 instead. Converting a
// NaN or an out-of-range float to an integer is undefined in C++, so infinite bounds stop at
// 2147483520, the largest float below 2^31. At the low end 10 × 0.05 is 0.5 and comes out as 0, so
// callers can receive a bucket size of 0.
TEST(CanvasBatchLayout, BoundsBucketSizeNeverConvertsWhatIsNotANumber)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        MinMaxAABB bounds;
        int32_t count;
        float normalized;
        int32_t expected;
    } cases[] = {
        {MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1000, 500, 0)), 3, 0.1f, 100},
        {MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1000, 500, 0)), 0, 0.1f, 120},
        {MinMaxAABB(), 3, 0.1f, 120},
        {MinMaxAABB(Vector3f(nan, 0, 0), Vector3f(10, 10, 0)), 1, 0.1f, 120},
        {MinMaxAABB(Vector3f(0, 0, 0), Vector3f(nan, nan, 0)), 1, 0.1f, 120},
        {MinMaxAABB(Vector3f(-kInf, -kInf, 0), Vector3f(kInf, kInf, 0)), 1, 0.1f, 2147483520},
        {MinMaxAABB(Vector3f(0, 0, 0), Vector3f(10, 10, 0)), 1, 0.05f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CanvasBoundsBucketSize(c.bounds, c.count, c.normalized));
}

TEST(CanvasBatchLayout, BoundsLanesGrowBitForBitAsEncapsulate)
{
    // Boxes in the order they are added, with the NaN, signed zeros and infinities whose
    // minimum and maximum depend on the order of the operands.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const MinMaxAABB boxes[] = {
        MinMaxAABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)),
        MinMaxAABB(Vector3f(-0.0f, 0.0f, -0.0f), Vector3f(0.0f, -0.0f, 0.0f)),
        MinMaxAABB(Vector3f(nan, -1, 0), Vector3f(2, nan, 1)),
        MinMaxAABB(Vector3f(-kInf, 3, nan), Vector3f(kInf, 4, nan)),
        MinMaxAABB(Vector3f(-7, -8, -9), Vector3f(-6, 10, -0.0f)),
        MinMaxAABB(),
    };
    // The start box is an operand too, so the growth is tried from an empty box and from one that
    // already holds NaN and signed zeros.
    const MinMaxAABB starts[] = {MinMaxAABB(), MinMaxAABB(Vector3f(nan, 0, -0.0f), Vector3f(0.0f, nan, 0.0f))};
    for (const MinMaxAABB& start : starts)
        for (size_t first = 0; first < std::size(boxes); ++first)
        {
            MinMaxAABB expected = start;
            CanvasBoundsLanes lanes(start);
            for (size_t n = first; n < std::size(boxes); ++n)
            {
                // The reference takes the two corners as separate points, minimum first.
                // AddCorners has to give the result of this exact order, since swapping operands
                // changes which NaN or zero survives.
                expected.Encapsulate(boxes[n].m_Min);
                expected.Encapsulate(boxes[n].m_Max);
                lanes.AddCorners(boxes[n]);
            }
            const MinMaxAABB got = lanes.Get();
            // Bytes are compared because the float == operator would hide what matters here: it
            // calls -0 and 0 equal and a NaN unequal to itself.
            EXPECT_EQ(0, std::memcmp(&expected, &got, sizeof(got))) << "from box " << first;
            // The same boxes in two runs, each grown from an empty box and then folded
            // onto the start in turn, whatever box the second run begins with.
            for (size_t split = first; split <= std::size(boxes); ++split)
            {
                // With split equal to first the earlier run gets no boxes, and with split equal to
                // the box count the later run gets none, so folding an untouched box onto the
                // start must change nothing.
                CanvasBoundsLanes before{MinMaxAABB()}, after{MinMaxAABB()};
                for (size_t n = first; n < std::size(boxes); ++n)
                    (n < split ? before : after).AddCorners(boxes[n]);
                CanvasBoundsLanes folded(start);
                // The runs are folded in the order of their boxes. Folding the later run first
                // could pick the other zero or NaN.
                folded.AddFolded(before.Get());
                folded.AddFolded(after.Get());
                const MinMaxAABB inRuns = folded.Get();
                EXPECT_EQ(0, std::memcmp(&expected, &inRuns, sizeof(inRuns))) << "from box " << first << ", second run from box " << split;
            }
        }
}

// Each case changes one fresh entry that would otherwise be drawable, so a wrong result points at
// that one condition. The loaded flag and the kind of canvas are arguments of FillCanvasElement,
// not properties of the entry.
TEST_F(CanvasElementsTest, ElementsThatCannotBeSeenAreLeftOut)
{
    struct Case
    {
        const char* name;
        void (*change)(CanvasRenderEntry&);
        bool screenSpace;
        uint8_t materialLoaded;
        bool valid;
    } cases[] = {
        {"drawable", [](CanvasRenderEntry&) {}, true, 1, true},
        {"colour alpha 0", [](CanvasRenderEntry& e) { e.color.a = 0.0f; }, true, 1, false},
        {"inherited alpha 0", [](CanvasRenderEntry& e) { e.inheritedAlpha = 0.0f; }, true, 1, false},
        {"culled", [](CanvasRenderEntry& e) { e.cull = 1; }, true, 1, false},
        {"material not loaded", [](CanvasRenderEntry&) {}, true, 0, false},
        {"no indices", [](CanvasRenderEntry& e) { e.subMeshes[0].indexCount = 0; }, true, 1, false},
        {"no sub-mesh drawn", [](CanvasRenderEntry& e) { e.drawnSubMeshCount = 0; }, true, 1, false},
        {"empty rectangle on a screen-space canvas",
         [](CanvasRenderEntry& e) {
             // Zero width with a height of 10: one empty side is enough to hide the element. The
             // rectangle forms are derived from these bounds, hence the update after setting them.
             e.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 10, 0));
             e.UpdateCanvasBounds();
         },
         true, 1, false},
        {"empty rectangle on a world canvas",
         [](CanvasRenderEntry& e) {
             // The same zero-width rectangle stays valid here, because an empty rectangle hides an
             // element on a screen-space canvas only.
             e.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 10, 0));
             e.UpdateCanvasBounds();
         },
         false, 1, true},
        // Each lane of the rectangle forms on its own: any one that is empty hides the
        // element, and one that is not a number hides nothing.
        {"first form reaches the second in lane 1", [](CanvasRenderEntry& e) { e.rectMinForm[1] = e.rectMaxForm[1]; }, true, 1, false},
        {"first form passes the second in lane 2", [](CanvasRenderEntry& e) { e.rectMinForm[2] = e.rectMaxForm[2] + 1.0f; }, true, 1, false},
        {"first form reaches the second in lane 3", [](CanvasRenderEntry& e) { e.rectMinForm[3] = e.rectMaxForm[3]; }, true, 1, false},
        {"lane 3 not a number",
         [](CanvasRenderEntry& e) { e.rectMaxForm[3] = std::numeric_limits<float>::quiet_NaN(); }, true, 1, true},
        {"lane 0 not a number, lane 3 empty",
         [](CanvasRenderEntry& e) {
             // A comparison with NaN is false, so lane 0 neither hides the element nor shields it:
             // lane 3, where both forms are equal, still hides it. Testing for "minimum not below
             // maximum" in place of "minimum at or above maximum" would treat NaN the other way
             // round.
             e.rectMinForm[0] = std::numeric_limits<float>::quiet_NaN();
             e.rectMinForm[3] = e.rectMaxForm[3];
         },
         true, 1, false},
    };
    for (const Case& c : cases)
    {
        CanvasRenderEntry entry = MakeTestEntry(Mesh(), 5, 7, 0, 0);
        c.change(entry);
        CanvasBatchElement element;
        FillCanvasElement(element, entry, 0, c.screenSpace, c.materialLoaded);
        EXPECT_EQ(c.valid, element.valid != 0) << c.name;
        // An element that is left out carries no mesh pointer either, so code that looks at the
        // pointer and code that looks at the flag reach the same answer.
        EXPECT_EQ(c.valid, element.meshData != nullptr) << c.name;
        // This entry is local and not in m_Entries, so Reset will not release its mesh reference.
        entry.ReleaseMeshData();
    }
}

// A mesh counts as transparent only if no vertex has an alpha above 0.001. The limit itself is
// still transparent, 0.0011 is not, and for byte colours a single step, 1/255 or about 0.0039, is
// already visible. A mesh without colours counts as opaque.
TEST_F(CanvasElementsTest, CullTransparentMeshReadsTheVertexAlphas)
{
    struct Case
    {
        TestMeshColors colors;
        std::vector<ColorRGBAf> values;
        bool transparent;
    } cases[] = {
        {TestMeshColors::kFloats, {ColorRGBAf(1, 1, 1, 0.001f), ColorRGBAf(1, 1, 1, 0)}, true},
        {TestMeshColors::kFloats, {ColorRGBAf(1, 1, 1, 0.001f), ColorRGBAf(1, 1, 1, 0.0011f)}, false},
        {TestMeshColors::kBytes, {ColorRGBAf(1, 1, 1, 0)}, true},
        {TestMeshColors::kBytes, {ColorRGBAf(1, 1, 1, 0), ColorRGBAf(1, 1, 1, 1.0f / 255.0f)}, false},
        {TestMeshColors::kNone, {}, false},
    };
    for (const Case& c : cases)
    {
        SharedMeshData* mesh = Mesh(1, c.colors, c.values);
        EXPECT_EQ(c.transparent, IsMeshFullyTransparent(*mesh));
        CanvasRenderEntry entry = MakeTestEntry(mesh, 5, 7, 0, 0);
        // With this set, the element's validity follows the vertex alphas, so the same mesh is
        // checked through the helper and through the path that uses it.
        entry.cullTransparentMesh = 1;
        CanvasBatchElement element;
        FillCanvasElement(element, entry, 0, true, 1);
        EXPECT_EQ(!c.transparent, element.valid != 0);
        entry.ReleaseMeshData();
    }
    SharedMeshData* empty = NuvroNew<SharedMeshData>(kMemCanvas, kMemCanvas);
    // Without vertices there is none that could be visible, so an empty mesh counts as
    // transparent.
    EXPECT_TRUE(IsMeshFullyTransparent(*empty));
    // Created directly and not through Mesh, so its reference is given back here.
    empty->Release();
}

// The function reports only the first reason that applies, not a set of bits. Most cases therefore
// change a second field that ranks lower: the one that is not flat also changes the material, yet
// the result is 1 and not 1 + 4 = 5.
TEST_F(CanvasElementsTest, BreakReasonsComeInTheirOrder)
{
    CanvasBatchElement& a = Add(5, 7, 0, 0);
    struct Case
    {
        const char* name;
        void (*change)(CanvasBatchElement&);
        uint32_t reason;
    } cases[] = {
        {"same", [](CanvasBatchElement&) {}, 0},
        {"not flat", [](CanvasBatchElement& b) { b.flat = 0, b.materialID = 6; }, 1},
        {"placeholder", [](CanvasBatchElement& b) { b.nestedCanvas = 1, b.materialID = 6; }, 2},
        {"material", [](CanvasBatchElement& b) { b.materialID = 6, b.textureID = 8; }, 4},
        {"rect clipping", [](CanvasBatchElement& b) { b.rectClipping = 1, b.textureID = 8; }, 8},
        {"texture", [](CanvasBatchElement& b) { b.textureID = 8, b.alpha8Texture = 1; }, 16},
        {"alpha 8", [](CanvasBatchElement& b) { b.alpha8Texture = 1; }, 32},
        {"alpha texture is not compared", [](CanvasBatchElement& b) { b.alphaTextureID = 99; }, 0},
    };
    for (const Case& c : cases)
    {
        // A copy of the first element, so the pair differs in nothing but what the case changes.
        CanvasBatchElement b = a;
        c.change(b);
        EXPECT_EQ(c.reason, GetBatchBreakReasons(a, b)) << c.name;
    }
    CanvasBatchElement clipA = a;
    // Both elements clip, so the reason 8 for clipping against not clipping is out of the way and
    // only the rectangles are left to differ.
    clipA.rectClipping = 1;
    clipA.clipRect = Rectf(0, 0, 100, 100);
    CanvasBatchElement clipB = clipA;
    clipB.clipRect.width += 1e-7f;
    EXPECT_EQ(0u, GetBatchBreakReasons(clipA, clipB));
    clipB.clipRect.width = 100.5f;
    // Half a unit of width is a real difference, and 64 ranks after all the reasons above.
    EXPECT_EQ(64u, GetBatchBreakReasons(clipA, clipB));
}

TEST_F(CanvasElementsTest, TwoImagesAroundATextTheyDoNotOverlapMakeTwoBatches)
{
    Add(1, 10, 0, 0);     // image, material A
    Add(2, 20, 0, 0, 30);  // text, material B, over the first image only
    Add(1, 10, 50, 0);    // image, material A, apart from both
    std::vector<int32_t> depths;
    // The text overlaps the first image: it must stay above it, the second image need not.
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1}), SortedOrder(&depths));
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1}), depths);
    Reset();

    // Spans of 0 to 10, 20 to 30 and 40 to 50 do not meet, so all three get depth 0 and the
    // material alone decides the order.
    Add(1, 10, 0, 0);
    Add(2, 20, 20, 0);
    Add(1, 10, 40, 0);
    Generate();
    ASSERT_EQ(2u, m_Data.batches.size());
    EXPECT_EQ(1, m_Data.batches[0].materialID);
    EXPECT_EQ(1, m_Data.batches[0].drawItemCount);
    EXPECT_EQ(2, m_Data.batches[1].materialID);
    // Both images share one draw item: 2 quads of 4 vertices and 6 indices each.
    EXPECT_EQ(8u, m_Data.drawItems[0].range.vertexCount);
    EXPECT_EQ(12u, m_Data.drawItems[0].range.indexCount);
}

// An overlapping element may stay at the same depth if it can join the batch below it, because
// order inside a batch is kept. Any difference in material or texture lifts it by one.
TEST_F(CanvasElementsTest, OverlapSharesADepthOnlyWithTheSameMaterialAndTexture)
{
    struct Case
    {
        int32_t secondMaterial;
        int32_t secondTexture;
        float secondX;
        int32_t secondDepth;
    } cases[] = {
        {1, 10, 5, 0},   // overlapping, same material and texture
        {1, 11, 5, 1},   // overlapping, another texture
        {2, 10, 5, 1},   // overlapping, another material
        {2, 11, 10, 0},  // touching at an edge does not overlap
    };
    for (const Case& c : cases)
    {
        // The cases share one fixture, so the pair from the case before has to go, which also
        // restarts the element numbers at 0.
        Reset();
        Add(1, 10, 0, 0);
        Add(c.secondMaterial, c.secondTexture, c.secondX, 0);
        std::vector<int32_t> depths;
        const std::vector<int32_t> order = SortedOrder(&depths);
        for (size_t n = 0; n < order.size(); ++n)
        {
            // Depths come in draw order and the second element may be sorted first, so its place
            // has to be found before its depth can be read.
            if (order[n] == 1)
            {
                EXPECT_EQ(c.secondDepth, depths[n]) << c.secondMaterial << " " << c.secondTexture << " " << c.secondX;
            }
        }
    }
}

TEST_F(CanvasElementsTest, ANonFlatElementEmptiesTheGridSoNothingLaterMovesBeforeIt)
{
    Add(2, 20, 0, 0);
    CanvasBatchElement& rotated = Add(3, 30, 100, 100);
    // Set after adding, through the returned reference, so only this flag differs from an ordinary
    // element.
    rotated.flat = 0;
    Add(1, 10, 200, 200);  // overlaps nothing, material sorts first
    std::vector<int32_t> depths;
    // By overlap alone the third element would get depth 0 and, with material 1 before 2, be drawn
    // first. The element that is not flat acts as a barrier: it takes a depth of its own and what
    // follows starts above it.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), SortedOrder(&depths));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), depths);
}

TEST_F(CanvasElementsTest, ANestedCanvasIsItsOwnBatchAndDepth)
{
    Add(1, 10, 0, 0);
    AddPlaceholder(200, 200);
    Add(1, 10, 400, 400);
    std::vector<int32_t> depths;
    // The two images have the same material and texture and lie apart, so without the placeholder
    // between them they would share a depth and a batch. What the nested canvas draws must stay
    // between them.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), SortedOrder(&depths));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), depths);
    Generate();
    ASSERT_EQ(3u, m_Data.batches.size());
    EXPECT_EQ(0, m_Data.batches[0].nestedCanvas);
    EXPECT_EQ(1, m_Data.batches[1].nestedCanvas);
    // The batch only marks where the nested canvas is drawn: it has no draw items, and its
    // geometry slot stays invalid so nothing is written for it.
    EXPECT_EQ(0, m_Data.batches[1].drawItemCount);
    EXPECT_EQ(0, m_Data.batches[2].nestedCanvas);
    EXPECT_FALSE(m_Geometry[1].valid);
}

TEST_F(CanvasElementsTest, ADrawItemThatWouldPass65535VerticesSplitsWithinItsBatch)
{
    // 4000 quads are 16000 vertices: four fit one draw item, the fifth starts another.
    for (int n = 0; n < 5; ++n)
        Add(1, 10, 100.0f * float(n), 0, 10, 10, 4000);
    Generate();
    // The split makes a second draw item, not a second batch: 4 × 16000 = 64000 vertices fit, a
    // fifth mesh would make 80000.
    ASSERT_EQ(1u, m_Data.batches.size());
    EXPECT_EQ(2, m_Data.batches[0].drawItemCount);
    EXPECT_EQ(64000u, m_Data.drawItems[0].range.vertexCount);
    EXPECT_EQ(0u, m_Data.drawItems[0].range.baseVertex);
    EXPECT_EQ(16000u, m_Data.drawItems[1].range.vertexCount);
    EXPECT_EQ(64000u, m_Data.drawItems[1].range.baseVertex);
    // Bytes, not indices: four meshes of 4000 quads with 6 indices each, 2 bytes an index, give
    // 192000.
    EXPECT_EQ(2u * 4u * 24000u, m_Data.drawItems[1].range.firstIndexByte);
    // The base vertex is subtracted when indices are written, which lets the fifth mesh start
    // again at index 0 and stay within 16 bits.
    EXPECT_EQ(64000u, m_Geometry[4].drawItemBaseVertex);
}

TEST_F(CanvasElementsTest, ASubMeshTooLargeForAnyDrawItemIsLeftOutAndGenerationGoesOn)
{
    Add(1, 10, 0, 0);
    // One vertex more than the 65535 a draw item may hold, so not even an empty draw item could
    // take it.
    SharedMeshData* large = Mesh(16384);  // 65536 vertices
    // Taken before an entry exists, so it counts the fixture's reference without the entry's.
    const int before = large->RefCount();
    // Built by hand and not through Add, because the test needs the mesh pointer to follow its
    // reference count.
    m_Entries.push_back(MakeTestEntry(large, 1, 10, 100, 0));
    CanvasBatchElement element;
    FillCanvasElement(element, m_Entries.back(), 0, true, 1);
    element.elementIndex = 1;
    m_Elements.push_back(element);
    Add(1, 10, 200, 0);
    Generate();
    ASSERT_EQ(1u, m_Data.batches.size());
    EXPECT_EQ(1, m_Data.batches[0].drawItemCount);
    // The two small elements, one on each side of the large one, still share a draw item: 2 × 4
    // vertices.
    EXPECT_EQ(8u, m_Data.drawItems[0].range.vertexCount);
    EXPECT_FALSE(m_Geometry[1].valid);
    EXPECT_EQ(before + 1, large->RefCount());  // the entry's: building takes none of its own
}

TEST_F(CanvasElementsTest, DrawItemPropertiesComeFromTheFirstElement)
{
    // This reference is used before the next Add, but would stay valid after it too, because the
    // element list was reserved in advance.
    CanvasBatchElement& plain = Add(1, 10, 0, 0);
    plain.texelSize = Vector4f(0.5f, 0.25f, 2, 4);
    CanvasBatchElement& clipped = Add(1, 11, 100, 0);
    clipped.rectClipping = 1;
    clipped.clipRect = Rectf(5, 6, 20, 30);
    clipped.alpha8Texture = 1;
    Generate();
    // The draw item list can be longer than the part in use, so the count is checked and not the
    // list's size. The differing textures 10 and 11 are what makes two draw items.
    ASSERT_EQ(2, m_Data.drawItemsInUse);
    const ShaderPropertySheet& first = *m_Data.drawItems[0].properties;
    const ShaderPropertySheet& second = *m_Data.drawItems[1].properties;
    EXPECT_EQ(Vector4f(0, 0, 0, 0), VectorOf(first, "_TextureSampleAdd"));
    // Without clipping the rectangle is infinite on all sides, so a shader that tests against it
    // anyway cuts nothing.
    EXPECT_EQ(Vector4f(-kInf, -kInf, kInf, kInf), VectorOf(first, "_ClipRect"));
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 2, 4), VectorOf(first, "_MainTex_TexelSize"));
    EXPECT_EQ(0.0f, first.GetFloat(first.FindPropertyIndex(GetPropertyNameID("_UseClipRect"), kShaderPropFloat)));
    // For an alpha-only texture, 1 is added to red, green and blue and nothing to alpha, so the
    // sampled colour turns white and keeps its coverage.
    EXPECT_EQ(Vector4f(1, 1, 1, 0), VectorOf(second, "_TextureSampleAdd"));
    // The shader gets corners, not a size: x 5 + 20 = 25 and y 6 + 30 = 36.
    EXPECT_EQ(Vector4f(5, 6, 25, 36), VectorOf(second, "_ClipRect"));
    EXPECT_EQ(1.0f, second.GetFloat(second.FindPropertyIndex(GetPropertyNameID("_UseClipRect"), kShaderPropFloat)));
    const int mainTex = second.FindTextureValueOffset(GetPropertyNameID("_MainTex"));
    // The lookup gives a byte offset into the value buffer, negative if the texture is missing, so
    // the test must stop here before adding it to the pointer.
    ASSERT_GE(mainTex, 0);
    EXPECT_EQ(11u, reinterpret_cast<const TexturePropertyValue*>(second.GetValueBuffer() + mainTex)->textureID);
}

TEST_F(CanvasElementsTest, SheetsAreReusedOnlyWhileNothingElseHoldsThem)
{
    Add(1, 10, 0, 0);
    Add(2, 10, 100, 0);
    Generate();
    ShaderPropertySheet* first = m_Data.drawItems[0].properties;
    ShaderPropertySheet* second = m_Data.drawItems[1].properties;
    second->AddRef();  // a batch renderer still draws with it
    // Starts a new generation while leaving the old draw items, and with them their sheets, in the
    // list as candidates for reuse.
    m_Data.batches.clear();
    m_Data.drawItemsInUse = 0;
    Generate();
    EXPECT_EQ(first, m_Data.drawItems[0].properties);
    // The comparison is sound because the test's own reference keeps the old sheet alive, so a new
    // one cannot get the same address.
    EXPECT_NE(second, m_Data.drawItems[1].properties);
    // Generation gave up its reference to the sheet it could not reuse; the one left is the
    // test's.
    EXPECT_EQ(1, second->GetRefCount());
    second->Release();
}

// Red 0.5 becomes about 0.214, while green 2 becomes about 4.59 and is not cut to 1 at this stage.
// Alpha is only multiplied by the inherited alpha, 0.5 × 0.5 = 0.25.
TEST_F(CanvasElementsTest, GeometryColourIsConvertedInLinearProjectsButNeverItsAlpha)
{
    CanvasBatchElement& element = Add(1, 10, 0, 0);
    element.color = ColorRGBAf(0.5f, 2.0f, 1.0f, 0.5f);
    element.inheritedAlpha = 0.5f;
    Generate(true);
    EXPECT_FLOAT_EQ(CanvasGammaToLinear(0.5f), m_Geometry[0].color.r);
    EXPECT_FLOAT_EQ(std::pow(2.0f, 2.2f), m_Geometry[0].color.g);
    EXPECT_FLOAT_EQ(1.0f, m_Geometry[0].color.b);
    EXPECT_FLOAT_EQ(0.25f, m_Geometry[0].color.a);
}

// Geometry written from items made by hand.
class CanvasGeometryTest : public ::testing::Test
{
protected:
    // The items hold plain pointers, so only the references taken over in Item have to be given
    // back.
    void TearDown() override
    {
        for (SharedMeshData* mesh : m_Meshes)
            mesh->Release();
    }
    // Takes over the caller's reference to the mesh and makes an item that covers its whole first
    // sub-mesh. baseVertex is where the item's draw item starts among all vertices written; x
    // moves the mesh sideways.
    CanvasGeometryItem Item(SharedMeshData* mesh, uint32_t baseVertex, float x = 0)
    {
        m_Meshes.push_back(mesh);
        CanvasGeometryItem item;
        item.meshData = mesh;
        item.vertexCount = mesh->subMeshes[0].vertexCount;
        item.indexCount = mesh->subMeshes[0].indexCount;
        item.drawItemBaseVertex = baseVertex;
        m_Matrices.emplace_back(Matrix4x4f::IdentityTag{});
        // Row 0, column 3 of the matrix is the shift along x.
        m_Matrices.back().Get(0, 3) = x;
        item.matrix = &m_Matrices.back();
        item.valid = true;
        return item;
    }
    std::vector<SharedMeshData*> m_Meshes;
    // The items' matrices, which stay in place as more are added.
    std::deque<Matrix4x4f> m_Matrices;
};

TEST_F(CanvasGeometryTest, MissingChannelsGetTheirDefaultsAndIndicesAreRelativeToTheDrawItem)
{
    const int32_t flags = kCanvasShaderChannelNormal | kCanvasShaderChannelTangent | kCanvasShaderChannelTexCoord2;
    const uint32_t stride = CanvasVertexStride(flags);
    // The first two items belong to a draw item starting at vertex 0 and fill vertices 0 to 7,
    // which is why the third one's draw item starts at 8.
    std::vector<CanvasGeometryItem> items = {Item(MakeTestQuadMesh(1), 0, 100), Item(MakeTestQuadMesh(1), 0), Item(MakeTestQuadMesh(1), 8)};
    items[0].color = ColorRGBAf(1, 0.5f, 1, 1);
    std::vector<uint8_t> vertices(size_t(stride) * 12, 0xEE);
    std::vector<uint16_t> indices(18, 0xEEEE);
    WriteCanvasGeometry(items.data(), 3, vertices.data(), 12, indices.data(), 18, flags, false);

    float first[19];
    // Reads vertex 1: 12 bytes of position, 12 of normal and 16 of tangent. The colour follows at
    // byte 40, the first uv set at 44 and the requested third set at 52, which makes a stride of
    // 60.
    std::memcpy(first, vertices.data() + stride, 12 + 12 + 16);
    EXPECT_EQ(110.0f, first[0]);  // vertex 1 at (10, 0) moved by 100
    EXPECT_EQ(0.0f, first[1]);
    // The mesh has neither channel, so each vertex gets the normal (0, 0, -1) and the tangent (1,
    // 0, 0, -1).
    const float expectedNormalTangent[7] = {0, 0, -1, 1, 0, 0, -1};
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(expectedNormalTangent[n], first[3 + n]) << n;
    const uint8_t* color = vertices.data() + stride + 40;
    EXPECT_EQ(255, color[0]);
    EXPECT_EQ(128, color[1]);  // white × 0.5, rounded
    EXPECT_EQ(255, color[3]);
    float uvs[4];
    std::memcpy(uvs, color + 4, 16);
    EXPECT_EQ(1.0f, uvs[0]);  // uv 0 of vertex 1
    EXPECT_EQ(0.0f, uvs[2]);  // the mesh has no uv 2
    EXPECT_EQ(0.0f, uvs[3]);
    // The second item follows the first in its draw item; the third starts one at 8.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 0, 1, 2, 2, 1, 3}), indices);
}

// Out-of-range floats are clamped, so 2 gives 255 and -1 gives 0. In the linear case 0.5 is first
// the byte 128, then about 0.216, and × 255 gives 55, while alpha stays 128. A mesh without
// colours counts as white, so the tint alone is left.
TEST_F(CanvasGeometryTest, VertexColoursAreConvertedToBytesThenTinted)
{
    struct Case
    {
        TestMeshColors colors;
        ColorRGBAf vertex;
        bool linear;
        ColorRGBAf tint;
        uint8_t expected[4];
    } cases[] = {
        {TestMeshColors::kFloats, ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f), false, ColorRGBAf(1, 1, 1, 1), {255, 0, 128, 255}},
        {TestMeshColors::kBytes, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), false, ColorRGBAf(1, 1, 1, 0.5f), {255, 0, 0, 128}},
        {TestMeshColors::kFloats, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), true, ColorRGBAf(1, 1, 1, 1), {55, 55, 55, 128}},
        {TestMeshColors::kNone, ColorRGBAf(), false, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), {128, 128, 128, 128}},
    };
    for (const Case& c : cases)
    {
        CanvasGeometryItem item = Item(MakeTestQuadMesh(1, c.colors, {c.vertex}), 0);
        item.color = c.tint;
        std::vector<uint8_t> vertices(24 * 4, 0);
        std::vector<uint16_t> indices(6, 0);
        WriteCanvasGeometry(&item, 1, vertices.data(), 4, indices.data(), 6, 0, c.linear);
        // The colour begins at byte 12, right after the position.
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(c.expected[ch], vertices[12 + size_t(ch)]) << int(c.colors) << " channel " << ch;
    }
}

TEST_F(CanvasGeometryTest, AnItemPastTheMappedBuffersIsNotWritten)
{
    std::vector<CanvasGeometryItem> items = {Item(MakeTestQuadMesh(1), 0), Item(MakeTestQuadMesh(1), 0)};
    std::vector<uint8_t> vertices(24 * 8, 0xEE);
    std::vector<uint16_t> indices(8, 0xEEEE);  // room for one item and two indices
    // The vertices have room for both items but the 8 indices do not: the second item would need
    // 12. It is left out as a whole, so neither the two spare indices nor its vertices are
    // touched.
    WriteCanvasGeometry(items.data(), 2, vertices.data(), 8, indices.data(), 8, 0, false);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 0xEEEE, 0xEEEE}), indices);
    EXPECT_EQ(0xEE, vertices[24 * 4]);
}
} // namespace

namespace
{
TEST_F(CanvasGeometryTest, IndicesAreRebasedModulo65536WhereverTheOffsetTakesThem)
{
    // Each case writes the first indexCount indices of a three-quad item after an item that
    // is not written but moves the cursors by `skipped` vertices; the expected indices come
    // from the plain definition, index + cursor - draw item base - first vertex, cut to 16
    // bits, and the indices past the item stay as they were.
    struct Case
    {
        uint32_t skipped;
        uint32_t baseVertex;
        // Stored indices count from the start of the mesh, while only the vertices from this one
        // on are copied. With 8 here a stored 0 becomes -8, written as 65528.
        uint32_t firstVertex;
        uint32_t indexCount;
    } cases[] = {
        {0, 0, 0, 18},         // written as stored
        {4, 0, 0, 18},         // moved up
        {0, 0, 8, 18},         // below zero: wraps to the top of the range
        {0x7FF8, 0, 0, 18},    // crossing 0x8000 inside a group of four
        {0xFFF8, 0, 0, 18},    // passing 0xFFFF inside a group of four
        {0x8000, 0x10, 4, 18}, // every term at once
        {0xFFFD, 0, 0, 6},     // a quad's six, passing 0xFFFF among them
        {0, 0, 4, 6},          // a quad's six from the second quad
        {0xFFFC, 0, 0, 15},    // groups of four, two and one
        {0xFFFE, 0, 0, 3},     // fewer than four
        {0xFFFF, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        SharedMeshData* mesh = MakeTestQuadMesh(3);
        CanvasGeometryItem skipped = Item(MakeTestQuadMesh(1), 0);
        skipped.vertexCount = c.skipped;  // more than its mesh has: left out, cursors advance
        // With no indices the skipped item moves only the vertex cursor, so the indices under test
        // still begin at the start of the buffer.
        skipped.indexCount = 0;
        CanvasGeometryItem item = Item(mesh, c.baseVertex);
        item.firstVertex = c.firstVertex;
        // Four vertices keep the item within the mapped size whatever its first vertex is; the
        // indices may point past them, since only their values matter here.
        item.vertexCount = 4;
        item.indexCount = c.indexCount;
        const std::vector<CanvasGeometryItem> items = {skipped, item};
        const uint32_t vertexCapacity = c.skipped + 4;
        std::vector<uint8_t> vertices(size_t(24) * vertexCapacity, 0);
        std::vector<uint16_t> indices(18, 0xEEEE);
        WriteCanvasGeometry(items.data(), 2, vertices.data(), vertexCapacity, indices.data(), 18, 0, false);
        std::vector<uint16_t> expected(18, 0xEEEE);
        for (size_t k = 0; k < c.indexCount; ++k)
        {
            uint16_t stored;
            // The index buffer is a run of bytes, so each 16-bit value is copied out and not read
            // through a cast pointer.
            std::memcpy(&stored, mesh->m_IndexBuffer.data() + k * 2, 2);
            // Worked out in signed 64 bits, where nothing wraps, and cut once at the end. With
            // every term set, a stored 0 gives 0 + 32768 - 16 - 4 = 32748.
            expected[k] = static_cast<uint16_t>(int64_t(stored) + int64_t(c.skipped) - int64_t(c.baseVertex) - int64_t(c.firstVertex));
        }
        EXPECT_EQ(expected, indices) << c.skipped << " " << c.baseVertex << " " << c.firstVertex << " " << c.indexCount;
    }
}

TEST_F(CanvasGeometryTest, EachItemWithoutVertexColoursTakesItsOwnColour)
{
    // Runs of equal and differing colours; a NaN colour gives 0 in every channel.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        ColorRGBAf color;
        uint8_t expected[4];
    } cases[] = {
        {ColorRGBAf(nan, 0, 0, 0), {0, 0, 0, 0}},
        {ColorRGBAf(1, 0.5f, 0, 1), {255, 128, 0, 255}},
        {ColorRGBAf(1, 0.5f, 0, 1), {255, 128, 0, 255}},
        {ColorRGBAf(0, 0, 1, 0.5f), {0, 0, 255, 128}},
        {ColorRGBAf(1, 0.5f, 0, 1), {255, 128, 0, 255}},
        {ColorRGBAf(nan, nan, 1, 1), {0, 0, 255, 255}},
    };
    constexpr size_t kCount = sizeof(cases) / sizeof(cases[0]);
    std::vector<CanvasGeometryItem> items;
    for (const Case& c : cases)
    {
        items.push_back(Item(MakeTestQuadMesh(1), 0));
        items.back().color = c.color;
    }
    std::vector<uint8_t> vertices(24 * 4 * kCount, 0xEE);
    std::vector<uint16_t> indices(6 * kCount, 0);
    WriteCanvasGeometry(items.data(), int32_t(kCount), vertices.data(), uint32_t(4 * kCount), indices.data(), uint32_t(6 * kCount), 0, false);
    for (size_t n = 0; n < kCount; ++n)
        for (size_t v = 0; v < 4; ++v)
            for (size_t ch = 0; ch < 4; ++ch)
                EXPECT_EQ(cases[n].expected[ch], vertices[(n * 4 + v) * 24 + 12 + ch]) << "item " << n << " vertex " << v << " channel " << ch;
}
} // namespace

TEST_F(CanvasGeometryTest, PositionsAreTheMatrixTransformBitForBitInEveryLayout)
{
    // Each layout is written by its own loop; all of them must give MultiplyPoint3's
    // bits, keep the colour and uv beside each position, and write nothing past the
    // item's vertices.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float matrices[][16] = {
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 12.5f, -3.25f, 0, 1},
        {0.70710677f, 0.70710677f, 0.1f, 0.3f, -0.70710677f, 0.70710677f, -0.2f, 0.7f, 0.33333334f, 1e-7f, 3.1f, 0, 1234.567f, -0.001f, 77.7f, 1},
        {1e30f, -1e-30f, 0, nan, 3e38f, 1, 0, inf, 0, 0, -1, 0, -0.0f, 1e-38f, 5, 1},
        {nan, 0, 0, 0, 0, inf, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
    };
    struct Layout
    {
        TestMeshColors colors;
        int32_t flags;
    } layouts[] = {{TestMeshColors::kNone, 0}, {TestMeshColors::kBytes, 0}, {TestMeshColors::kNone, kCanvasShaderChannelTexCoord1}};
    // The whole two-quad body, and its second quad alone (a quad is written without a loop).
    struct Range
    {
        uint32_t firstVertex;
        uint32_t vertexCount;
    } ranges[] = {{0, 8}, {4, 4}};
    for (const float(&values)[16] : matrices)
        for (const Layout& layout : layouts)
            for (const Range& range : ranges)
            {
                CanvasGeometryItem item = Item(MakeTestQuadMesh(2, layout.colors, {ColorRGBAf(1, 1, 1, 1)}), 0);
                Matrix4x4f matrix;
                std::memcpy(matrix.m_Data, values, sizeof(values));
                // Replaces the matrix that Item set. The local one only has to live until the
                // geometry is written and the expected positions are computed.
                item.matrix = &matrix;
                item.color = ColorRGBAf(1, 0.5f, 0, 1);
                item.firstVertex = range.firstVertex;
                item.vertexCount = range.vertexCount;
                const uint32_t stride = CanvasVertexStride(layout.flags);
                // The 16 extra bytes catch a store wider than the last vertex, while the capacity
                // passed to the writer covers the item's vertices only.
                std::vector<uint8_t> vertices(size_t(stride) * range.vertexCount + 16, 0xEE);
                std::vector<uint16_t> indices(12, 0);
                WriteCanvasGeometry(&item, 1, vertices.data(), range.vertexCount, indices.data(), 12, layout.flags, false);
                const StrideIterator positions = item.meshData->m_VertexData.GetChannelIterator(kShaderChannelVertex);
                const StrideIterator uvs = item.meshData->m_VertexData.GetChannelIterator(kShaderChannelTexCoord0);
                for (uint32_t v = 0; v < range.vertexCount; ++v)
                {
                    // Output starts at vertex 0 whatever part of the mesh is taken, so the source
                    // is offset by the first vertex: output 1 of the second quad comes from mesh
                    // vertex 5.
                    const uint32_t source = range.firstVertex + v;
                    const Vector3f expected = matrix.MultiplyPoint3(*positions.As<Vector3f>(source));
                    const uint8_t* out = vertices.data() + size_t(v) * stride;
                    EXPECT_EQ(0, std::memcmp(out, &expected, 12))
                        << "matrix " << (&values - matrices) << " colours " << int(layout.colors) << " from " << range.firstVertex << " vertex " << v;
                    // The same for each layout, because white vertex colours and missing ones both
                    // leave just the item's tint.
                    const uint8_t colour[4] = {255, 128, 0, 255};
                    EXPECT_EQ(0, std::memcmp(out + 12, colour, 4)) << "vertex " << v;
                    EXPECT_EQ(0, std::memcmp(out + 16, uvs.As<float>(source), 8)) << "vertex " << v;
                }
                for (size_t b = size_t(stride) * range.vertexCount; b < vertices.size(); ++b)
                    ASSERT_EQ(0xEE, vertices[b]) << "byte " << b << " past the vertices";
            }
}

TEST_F(CanvasGeometryTest, APlainQuadReadsOnlyChannelsOfTheFormatsItCanTake)
{
    // Without extra channels a quad takes its position and first uv set from wherever
    // they lie; a position or uv set not made of enough floats is not read at all (the
    // origin and (0, 0) stand in), and a colour channel of any other format leaves every
    // vertex the item's colour.
    struct Case
    {
        const char* name;
        uint8_t positionFormat;
        int positionDimension;
        uint8_t uvFormat;
        int uvDimension;
        bool uvInSecondStream;
        bool unreadColour;  // a colour channel in 16-bit units
        bool positionRead;
        bool uvRead;
    } cases[] = {
        {"floats in one stream", kVertexFormatFloat, 3, kVertexFormatFloat, 2, false, false, true, true},
        {"uv in a stream of its own", kVertexFormatFloat, 3, kVertexFormatFloat, 2, true, false, true, true},
        {"four-float positions", kVertexFormatFloat, 4, kVertexFormatFloat, 2, false, false, true, true},
        {"two-float positions", kVertexFormatFloat, 2, kVertexFormatFloat, 2, false, false, false, true},
        {"half-float positions", kVertexFormatFloat16, 4, kVertexFormatFloat, 2, false, false, false, true},
        {"half-float uv", kVertexFormatFloat, 3, kVertexFormatFloat16, 2, false, false, true, false},
        {"one-float uv", kVertexFormatFloat, 3, kVertexFormatFloat, 1, false, false, true, false},
        {"16-bit colours", kVertexFormatFloat, 3, kVertexFormatFloat, 2, false, true, true, true},
    };
    Matrix4x4f matrix;
    const float values[16] = {0.5f, 0.25f, 0, 0, -0.25f, 2, 0, 0, 0, 0, 1, 0, 7.5f, -3, 0.125f, 1};
    std::memcpy(matrix.m_Data, values, sizeof(values));
    for (const Case& c : cases)
    {
        SharedMeshData* mesh = MakeTestQuadMesh(1);
        VertexChannelsLayout layout = DefaultChannelsLayout;
        layout.Set(kShaderChannelVertex, c.positionFormat, uint8_t(c.positionDimension));
        layout.Set(kShaderChannelTexCoord0, c.uvFormat, uint8_t(c.uvDimension));
        // The format is set in every case, but the channel exists only where the mask below
        // includes it.
        layout.Set(kShaderChannelColor, kVertexFormatUNorm16, 4);
        VertexStreamsLayout streams = DefaultStreamsLayout;
        if (c.uvInSecondStream)
            streams.channels[kShaderChannelTexCoord0] = uint8_t((1 << 4) | kShaderChannelTexCoord0);
        uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        if (c.unreadColour)
            mask |= 1u << kShaderChannelColor;
        // Replaces the vertex data only. The sub-mesh counts and the indices of the quad stay, so
        // the item made from this mesh still covers 4 vertices and 6 indices.
        mesh->m_VertexData.ResetForOverwrite(4, mask, streams, layout);
        // Every byte of every channel set, so that a channel read by mistake shows.
        const VertexData& data = mesh->m_VertexData;
        for (int channel : {int(kShaderChannelVertex), int(kShaderChannelTexCoord0), int(kShaderChannelColor)})
        {
            if (!data.HasChannel(channel))
                continue;
            const StrideIterator it = data.GetChannelIterator(channel);
            for (uint32_t v = 0; v < 4; ++v)
                for (uint32_t b = 0; b < GetChannelSize(data.GetChannel(channel)); b += 4)
                {
                    // At least 1.5 everywhere, so data read from a channel that should be passed
                    // over cannot be mistaken for the zeros expected in its place.
                    const float value = 1.5f + float(channel) + float(v) * 10.0f + float(b);
                    std::memcpy(it.As<uint8_t>(v) + b, &value, 4);
                }
        }
        CanvasGeometryItem item = Item(mesh, 0);
        item.matrix = &matrix;
        item.color = ColorRGBAf(1, 0.5f, 0, 1);
        std::vector<uint8_t> vertices(24 * 4 + 8, 0xEE);
        std::vector<uint16_t> indices(6, 0);
        WriteCanvasGeometry(&item, 1, vertices.data(), 4, indices.data(), 6, 0, false);
        const StrideIterator positions = data.GetChannelIterator(kShaderChannelVertex);
        const StrideIterator uvs = data.GetChannelIterator(kShaderChannelTexCoord0);
        for (uint32_t v = 0; v < 4; ++v)
        {
            const uint8_t* out = vertices.data() + size_t(v) * 24;
            // An unread position does not skip the transform: the origin goes through the matrix,
            // so all four vertices land on its translation.
            const Vector3f expected = matrix.MultiplyPoint3(c.positionRead ? *positions.As<Vector3f>(v) : Vector3f(0, 0, 0));
            EXPECT_EQ(0, std::memcmp(out, &expected, 12)) << c.name << ", vertex " << v;
            const uint8_t colour[4] = {255, 128, 0, 255};
            EXPECT_EQ(0, std::memcmp(out + 12, colour, 4)) << c.name << ", vertex " << v;
            float uv[2] = {0, 0};
            if (c.uvRead)
                std::memcpy(uv, uvs.As<float>(v), 8);
            EXPECT_EQ(0, std::memcmp(out + 16, uv, 8)) << c.name << ", vertex " << v;
        }
        EXPECT_EQ(0xEE, vertices[24 * 4]) << c.name;
        EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), indices) << c.name;
    }
}

TEST_F(CanvasGeometryTest, EveryVertexColourByteIsConvertedAsItsChannelValue)
{
    // All 256 values of every channel, in both colour spaces, against the conversion they
    // stand for: the byte as a channel value, made linear (red, green and blue only) where
    // the project is, tinted and rounded back to a byte.
    std::vector<ColorRGBAf> values;
    for (int b = 0; b < 256; ++b)
        values.push_back(ColorRGBAf(float(b) / 255.0f, float(255 - b) / 255.0f, float(b) / 255.0f, float(b) / 255.0f));
    const ColorRGBAf tint(1.0f, 0.5f, 0.25f, 0.75f);
    auto toByte = [](float value) {
        // Written with > so that a NaN fails the test and ends at 0.
        const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
        // Adding a half before cutting off the fraction rounds to the nearest byte: 0.5 gives
        // 127.5 + 0.5 = 128.
        return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
    };
    // Without extra channels and with one (each layout is written by its own loop).
    for (const int32_t flags : {0, int32_t(kCanvasShaderChannelTexCoord1)})
    {
        for (const bool linear : {false, true})
        {
            // 64 quads have 256 vertices, one for each byte value.
            CanvasGeometryItem item = Item(MakeTestQuadMesh(64, TestMeshColors::kBytes, values), 0);
            item.color = tint;
            const uint32_t stride = CanvasVertexStride(flags);
            std::vector<uint8_t> vertices(size_t(stride) * 256, 0);
            std::vector<uint16_t> indices(6 * 64, 0);
            WriteCanvasGeometry(&item, 1, vertices.data(), 256, indices.data(), 6 * 64, flags, linear);
            const StrideIterator colours = item.meshData->m_VertexData.GetChannelIterator(kShaderChannelColor);
            const float tints[4] = {tint.r, tint.g, tint.b, tint.a};
            for (uint32_t v = 0; v < 256; ++v)
                for (int ch = 0; ch < 4; ++ch)
                {
                    // Starts from the byte the mesh really stores, so how the test mesh turned
                    // floats into bytes does not matter.
                    float channel = colours.As<uint8_t>(v)[ch] / 255.0f;
                    // Alpha is left out of the conversion. For byte 128 in a linear project, blue
                    // becomes about 0.216 × 0.25 and is written as 14, while alpha is 128 × 0.75 =
                    // 96.
                    if (linear && ch < 3)
                        channel = CanvasGammaToLinear(channel);
                    // An assertion and not an expectation, so a broken conversion stops at the
                    // first wrong byte and does not print up to 4096 failures.
                    ASSERT_EQ(toByte(channel * tints[ch]), vertices[size_t(v) * stride + 12 + size_t(ch)])
                        << "flags " << flags << " linear " << linear << " vertex " << v << " channel " << ch;
                }
        }
    }
}
