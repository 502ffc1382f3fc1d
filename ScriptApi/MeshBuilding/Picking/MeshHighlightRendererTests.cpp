// The selection highlight on the script loop: its materials and style, the pooled items
// a refresh hands to the immediate renderer for each edit level and mode, and the vertex
// squares with their cap and selection colours.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/MeshBuilding/Picking/ImmediateMeshRenderer.h"
#include "ScriptApi/MeshBuilding/Picking/MeshHighlightRenderer.h"
#include "ScriptApi/MeshBuilding/Picking/OverlayTestSupport.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using Script::Color;
using ScriptRuntime::Ref;

// Fixture that makes a fresh MeshHighlightRenderer for each test, with helpers that build small
// meshes and edge lists and name the active items by kind.
class MeshBuildingHighlightTest : public MeshBuildingOverlayTest
{
protected:
    void SetUp() override
    {
        MeshBuildingOverlayTest::SetUp();
        // Both names must be known before instance() creates the renderer, because its Awake looks
        // the two shaders up and builds the materials from them.
        m_ShaderNames.insert(MeshHighlightRenderer::kSurfaceShaderName);
        m_ShaderNames.insert(MeshHighlightRenderer::kVertexShaderName);
        m_Highlight = MeshHighlightRenderer::instance();
    }
    void TearDown() override
    {
        // The first test destroys the renderer itself, and a destroyed object compares equal to
        // null here, so its game object is not asked for a second time.
        if (!Script::Object::op_Equality(m_Highlight.Get(), nullptr))
            Script::Object::DestroyImmediate(m_Highlight->gameObject().Get());
        m_Highlight = nullptr;
        // vertexSize is static and SetStyle changes it. Without this reset the 0.5 from the style
        // test would carry over into a later test that expects the default size.
        MeshHighlightRenderer::vertexSize = 0.03f;
        MeshBuildingOverlayTest::TearDown();
    }
    // The unit quad of two triangles, its four corners each a group of its own.
    Ref<EditableMesh> Quad()
    {
        EditableMesh::FaceArray faces = ScriptRuntime::NewArray<Ref<EditableFace>>(1);
        (*faces.Get())[0] = EditableFace::New(Ints({0, 2, 1, 0, 3, 2}));
        return Keep(EditableMesh::CreateWithPositionsFaces(Positions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), faces));
    }
    // The pairs are group positions, not vertex indices. For Quad the two agree, because each
    // corner is a group of its own.
    static EditableMesh::EdgeArray Edges(const std::vector<std::pair<int32_t, int32_t>>& pairs)
    {
        EditableMesh::EdgeArray edges = ScriptRuntime::NewArray<Ref<Edge>>(int32_t(pairs.size()));
        for (size_t i = 0; i < pairs.size(); ++i)
            (*edges.Get())[int32_t(i)] = Edge::New(pairs[i].first, pairs[i].second);
        return edges;
    }
    static MeshHighlightRenderer::MeshArray Meshes(std::vector<Ref<EditableMesh>> meshes)
    {
        MeshHighlightRenderer::MeshArray array = ScriptRuntime::NewArray<Ref<EditableMesh>>(int32_t(meshes.size()));
        for (size_t i = 0; i < meshes.size(); ++i)
            (*array.Get())[int32_t(i)] = meshes[i];
        return array;
    }
    // List i belongs to mesh i of the array that Meshes builds. The two helpers do not compare
    // their lengths, which lets a test pass too few lists on purpose.
    static MeshHighlightRenderer::EdgeArrays EdgeLists(std::vector<EditableMesh::EdgeArray> lists)
    {
        MeshHighlightRenderer::EdgeArrays array = ScriptRuntime::NewArray<EditableMesh::EdgeArray>(int32_t(lists.size()));
        for (size_t i = 0; i < lists.size(); ++i)
            (*array.Get())[int32_t(i)] = lists[i];
        return array;
    }
    // Each active item by the material it draws with.
    std::vector<std::string> ItemKinds()
    {
        // Compares materials by identity and keeps the order in which the items were added.
        // Whatever uses neither the edge nor the face material is reported as "vertexes".
        std::vector<std::string> kinds;
        for (const ImmediateMeshItem::ItemRef& item : *m_Highlight->items().Get())
        {
            const Script::Material* material = (*item->materials.Get())[0].Get();
            kinds.push_back(material == m_Highlight->edgeMaterial.Get() ? "edges" : material == m_Highlight->faceMaterial.Get() ? "faces" : "vertexes");
        }
        return kinds;
    }
    Color EdgeColor() { return ColorOf(m_Highlight->edgeMaterial.Get(), MeshHighlightRenderer::kColorProperty); }
    // Exact comparison is enough, since the colours are passed along unchanged and never
    // calculated.
    static bool Same(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

    Ref<MeshHighlightRenderer> m_Highlight;
};

// Covers the state after Awake and OnEnable, then a style change, then destruction.
TEST_F(MeshBuildingHighlightTest, AwakeMakesTheHiddenMaterialsAndTheStyleReappliesThem)
{
    MeshHighlightRenderer& highlight = *m_Highlight.Get();
    EXPECT_TRUE(Same(Color{0, 1, 1, 0.275f}, highlight.faceColor));
    EXPECT_TRUE(Same(Color{0.53f, 0.65f, 0.84f, 1}, highlight.edgeColor));
    EXPECT_TRUE(Same(Color{0.8f, 0.8f, 0.8f, 1}, highlight.vertexColor));
    EXPECT_TRUE(Same(Color{0, 0.6f, 0.7f, 1}, highlight.selectedEdgeColor));
    EXPECT_TRUE(Same(Color{1, 0.2f, 0.2f, 1}, highlight.selectedVertexColor));
    EXPECT_EQ(MeshHighlightRenderer::kGameObjectHideFlags, highlight.gameObject()->hideFlags());
    EXPECT_NE(nullptr, highlight.GetComponent<ImmediateMeshRenderer>().Get()) << "the immediate renderer joins the same object";
    for (Script::Material* material : {highlight.faceMaterial.Get(), highlight.edgeMaterial.Get(), highlight.vertexMaterial.Get()})
        EXPECT_EQ(15, material->hideFlags());
    EXPECT_EQ(m_ShaderOf[highlight.faceMaterial.Get()], m_ShaderOf[highlight.edgeMaterial.Get()]);
    EXPECT_EQ(m_Shaders[MeshHighlightRenderer::kVertexShaderName].Get(), m_ShaderOf[highlight.vertexMaterial.Get()]);
    EXPECT_TRUE(Same(highlight.edgeColor, EdgeColor()));
    EXPECT_TRUE(Same(highlight.faceColor, ColorOf(highlight.faceMaterial.Get(), MeshHighlightRenderer::kColorProperty)));
    // The shader receives four times the vertex size: 0.03 * 4 = 0.12.
    EXPECT_FLOAT_EQ(0.12f, (m_Floats[{highlight.vertexMaterial.Get(), MeshHighlightRenderer::kSizeProperty}]));
    // Unlike the line renderer's pool, this one starts empty, and its first item is made during a
    // refresh.
    EXPECT_EQ(0, highlight.itemPool->Count());
    EXPECT_EQ(8, highlight.itemPool->desiredSize);

    // The style sets four colours and the size; the edge material keeps the edge colour.
    const Color red{1, 0, 0, 1};
    // The size of 0.5 reaches the shader as 2.0. Red is also passed for the selected edges, yet
    // the edge material must not turn red, because only a refresh applies that colour.
    highlight.SetStyle(red, red, red, Color{0, 0, 1, 1}, 0.5f);
    EXPECT_TRUE(Same(red, ColorOf(highlight.faceMaterial.Get(), MeshHighlightRenderer::kColorProperty)));
    EXPECT_TRUE(Same(Color{0, 0, 1, 1}, ColorOf(highlight.vertexMaterial.Get(), MeshHighlightRenderer::kColorProperty)));
    EXPECT_TRUE(Same(highlight.edgeColor, EdgeColor()));
    EXPECT_FLOAT_EQ(2.0f, (m_Floats[{highlight.vertexMaterial.Get(), MeshHighlightRenderer::kSizeProperty}]));

    // Destroying the renderer destroys its materials.
    Ref<Script::Material> face = highlight.faceMaterial;
    Script::Object::DestroyImmediate(highlight.gameObject().Get());
    EXPECT_TRUE(Script::Object::op_Equality(face.Get(), nullptr));
}

// Follows the items across several refreshes, including two that throw midway, and checks that
// none is left registered at the end.
TEST_F(MeshBuildingHighlightTest, ARefreshReturnsThePreviousItemsAndReusesThem)
{
    // A renderer that never ran OnEnable has no pool and does nothing.
    Ref<MeshHighlightRenderer> unattached = ScriptRuntime::New<MeshHighlightRenderer>();
    // Null arrays are fine here only because the missing pool ends the call first; with a pool,
    // the null mesh array would throw.
    unattached->RebuildHighlights(nullptr, nullptr, 1, 0);
    EXPECT_EQ(0, unattached->items()->Count());

    Ref<EditableMesh> quad = Quad();
    m_Highlight->RebuildHighlights(Meshes({quad}), EdgeLists({Edges({{0, 1}, {2, 3}})}), 0, 0);
    ASSERT_EQ(1, m_Highlight->items()->Count());
    ImmediateMeshItem::ItemRef first = (*m_Highlight->items().Get())[0];
    EXPECT_EQ(quad->transform().Get(), first->transform.Get());
    ArrayRef<int32_t> lines = first->mesh->GetIndices(0);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), std::vector<int32_t>(lines->begin(), lines->end()));
    // The line mesh carries all four positions of the quad, however many of them the edges use.
    EXPECT_EQ(4, first->mesh->vertexCount());

    m_Highlight->RebuildHighlights(Meshes({quad}), EdgeLists({Edges({{0, 3}})}), 0, 0);
    ASSERT_EQ(1, m_Highlight->items()->Count());
    // The old item is returned before a new one is taken, so the one item in the pool comes
    // straight back, now with other edges.
    EXPECT_EQ(first.Get(), (*m_Highlight->items().Get())[0].Get()) << "the pooled item comes back";
    EXPECT_EQ(1, ImmediateMeshRenderer::instance()->items()->Count()) << "one edge item registered";

    // Fewer edge arrays than meshes fail after the first item; the next refresh returns it.
    EXPECT_THROW(m_Highlight->RebuildHighlights(Meshes({quad, quad}), EdgeLists({Edges({{0, 1}})}), 0, 0), ScriptRuntime::ScriptException);
    EXPECT_EQ(1, m_Highlight->items()->Count());
    // This call first returns the item left by the failure above. It then fails on position 9, as
    // the quad has only groups 0 to 3, before taking an item for the new edges.
    EXPECT_THROW(m_Highlight->RebuildHighlights(Meshes({quad}), EdgeLists({Edges({{0, 9}})}), 0, 0), ScriptRuntime::ScriptException)
        << "a group position outside the groups";
    // Refreshing with no meshes is the way to clear the overlay, and both the highlight's list and
    // the immediate renderer's end up empty.
    m_Highlight->RebuildHighlights(Meshes({}), EdgeLists({}), 0, 0);
    EXPECT_EQ(0, m_Highlight->items()->Count());
    EXPECT_EQ(0, ImmediateMeshRenderer::instance()->items()->Count());
}

TEST_F(MeshBuildingHighlightTest, TheLevelAndModeChooseTheEdgeColourAndTheItems)
{
    Ref<EditableMesh> quad = Quad();
    // Selects the quad's only face, so that mode 2 has triangles to show.
    quad->SetSelectedFaces(Ints({0}));
    struct Case
    {
        int32_t level, mode;
        bool selectedEdges;
        std::vector<std::string> kinds;
    };
    // The first case turns the edges to the selected colour and the second expects the plain one,
    // which shows that the colour is chosen anew each time. Level 0 ignores the mode and shows
    // plain edges only.
    const Case cases[] = {
        {1, 1, true, {"edges"}},
        {0, 2, false, {"edges"}},
        {1, 2, false, {"edges", "faces"}},
        {1, 0, false, {"edges", "vertexes"}},
        {0, 1, false, {"edges"}},
    };
    for (const Case& c : cases)
    {
        m_Highlight->RebuildHighlights(Meshes({quad}), EdgeLists({Edges({{0, 1}})}), c.level, c.mode);
        const std::string label = "level " + std::to_string(c.level) + " mode " + std::to_string(c.mode);
        EXPECT_EQ(c.kinds, ItemKinds()) << label;
        EXPECT_TRUE(Same(c.selectedEdges ? m_Highlight->selectedEdgeColor : m_Highlight->edgeColor, EdgeColor())) << label;
    }
    // Refreshed again because the last case left only edges. The face item is at index 1, as the
    // edge items of all meshes are added first.
    m_Highlight->RebuildHighlights(Meshes({quad}), EdgeLists({Edges({{0, 1}})}), 1, 2);
    ArrayRef<int32_t> faces = (*m_Highlight->items().Get())[1]->mesh->triangles();
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1, 0, 3, 2}), std::vector<int32_t>(faces->begin(), faces->end())) << "the selected faces' triangles";
}

// Uses more groups than the cap allows, and one group of two vertexes, to check the size of the
// squares' mesh, its layout and its colours together.
TEST_F(MeshBuildingHighlightTest, VertexSquaresStopAtTheCapAndColourTheSelectedGroups)
{
    // 20,000 groups of one vertex each; vertexes 5 and 6 share group 5.
    constexpr int32_t kGroups = 20000;
    EditableMesh& mesh = MakeEditable();
    // One position more than there are groups: vertex 20,000 is the second member of group 5 and
    // lies at the same point as vertex 5.
    ArrayRef<Script::Vector3> positions = ScriptRuntime::NewArray<Script::Vector3>(kGroups + 1);
    GroupArray groups = ScriptRuntime::NewArray<Ref<SharedVertexGroup>>(kGroups);
    for (int32_t k = 0; k < kGroups; ++k)
    {
        (*positions.Get())[k] = Script::Vector3{float(k), 0, 0};
        (*groups.Get())[k] = SharedVertexGroup::New(k == 5 ? Ints({5, kGroups}) : Ints({k}));
    }
    (*positions.Get())[kGroups] = Script::Vector3{5, 0, 0};
    mesh.set_positions(positions);
    mesh.set_sharedVertexGroups(groups);
    // Both selected vertexes belong to group 5, so exactly one square may change colour.
    mesh.SetSelectedTriangles(Ints({5, kGroups}));
    Ref<EditableMesh> held(&mesh);
    m_Highlight->RebuildHighlights(Meshes({held}), EdgeLists({Edges({})}), 1, 0);
    // An empty edge list still produces an edge item, so the squares are at index 1.
    ASSERT_EQ((std::vector<std::string>{"edges", "vertexes"}), ItemKinds());
    Script::Mesh& squares = *(*m_Highlight->items().Get())[1]->mesh.Get();
    // 16,383 squares of four vertexes make 65,532, and six indices for each make the 98,298
    // checked next.
    EXPECT_EQ(65532, squares.vertexCount());
    EXPECT_EQ(98298, squares.triangles()->Length());

    ArrayRef<Script::Color> colors = squares.colors();
    ArrayRef<Script::Vector2> corners = squares.uv2();
    ArrayRef<Script::Vector3> centres = squares.vertices();
    ArrayRef<int32_t> triangles = squares.triangles();
    int32_t selectedCorners = 0;
    for (int32_t v = 0; v < colors->Length(); ++v)
        if (Same(m_Highlight->selectedVertexColor, (*colors.Get())[v]))
        {
            // Vertexes come in fours, so v / 4 gives the group: 20 to 23 are the corners of group
            // 5.
            EXPECT_EQ(5, v / 4) << "vertex " << v;
            ++selectedCorners;
        }
    EXPECT_EQ(4, selectedCorners);
    EXPECT_TRUE(Same(m_Highlight->vertexColor, (*colors.Get())[0]));
    // Vertex 65,531 is the last corner of square 16,382, the final one under the cap, and the
    // groups after it have none.
    EXPECT_EQ((Script::Vector3{16382, 0, 0}), (*centres.Get())[65531]);
    EXPECT_EQ((Script::Vector2{-1, -1}), (*corners.Get())[20]);
    EXPECT_EQ((Script::Vector2{1, 1}), (*corners.Get())[23]);
    // The six indices of square 5 start at 6 * 5 = 30.
    EXPECT_EQ((std::vector<int32_t>{20, 21, 22, 21, 23, 22}), std::vector<int32_t>(triangles->begin() + 30, triangles->begin() + 36));

    // A selected vertex that no group lists is a missing key.
    mesh.SetSelectedTriangles(Ints({kGroups + 7}));
    EXPECT_THROW(m_Highlight->RebuildHighlights(Meshes({held}), EdgeLists({Edges({})}), 1, 0), ScriptRuntime::ScriptException);
}
} // namespace
