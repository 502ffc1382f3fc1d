// The editable mesh's model edits: faces and colours, group queries, the selection.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/FakeMaterialWorld.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using NuvroEngine::Color;
using ScriptRuntime::Ref;
using EdgePairs = std::vector<std::pair<int32_t, int32_t>>;

// Splits a colour into floats so that a comparison covers all four channels, alpha included, and a
// failure prints them.
std::vector<float> Channels(Color color)
{
    return {color.r, color.g, color.b, color.a};
}

class MeshBuildingEditableMeshModelTest : public MeshBuildingModelTest
{
protected:
    // Reduces edges to their end points for comparison by value. Direction and order count: (3, 1)
    // does not equal (1, 3).
    static EdgePairs Pairs(const EditableMesh::EdgeArray& edges)
    {
        EdgePairs pairs;
        for (const Ref<Edge>& edge : *edges.Get())
            pairs.emplace_back(edge->x, edge->y);
        return pairs;
    }
    // Null handles are passed through as null entries, which the null-dropping test relies on.
    static EditableMesh::FaceArray FaceList(const std::vector<Ref<EditableFace>>& faces)
    {
        EditableMesh::FaceArray array = ScriptRuntime::NewArray<Ref<EditableFace>>(static_cast<int32_t>(faces.size()));
        for (size_t i = 0; i < faces.size(); ++i)
            (*array.Get())[static_cast<int32_t>(i)] = faces[i];
        return array;
    }
};

TEST_F(MeshBuildingEditableMeshModelTest, SetFacesDropsNullFacesAndCountsThem)
{
    Ref<EditableMesh> mesh = TwoQuadsSharingAnEdge();
    Ref<EditableFace> a = (*mesh->faces().Get())[0];
    Ref<EditableFace> b = (*mesh->faces().Get())[1];
    // Emptied after the mesh is built, so the count below covers only the SetFaces call under
    // test.
    m_Log.clear();
    mesh->SetFaces(FaceList({a, nullptr, b}));
    ASSERT_EQ(2, mesh->faceCount());
    EXPECT_EQ(a.Get(), (*mesh->faces().Get())[0].Get());
    EXPECT_EQ(b.Get(), (*mesh->faces().Get())[1].Get());
    ASSERT_EQ(1u, m_Log.size());
    // The spaces make the match a number standing alone: one null was dropped, and the warning
    // must say so.
    EXPECT_NE(std::string::npos, m_Log[0].find(" 1 ")) << m_Log[0];
    mesh->SetFaces(FaceList({b, a}));
    EXPECT_EQ(1u, m_Log.size()) << "no warning without nulls";
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { mesh->SetFaces(nullptr); }));
}

TEST_F(MeshBuildingEditableMeshModelTest, ColoursFallBackToWhite)
{
    Ref<EditableMesh> mesh = TwoQuadsSharingAnEdge();
    // Three colours against eight vertexes, so the given array is refused and replaced.
    mesh->SetColors(ScriptRuntime::NewArray<Color>(3));
    ASSERT_EQ(8, mesh->colors()->Length()) << "a wrong length gives vertex-count white";
    for (const Color& color : *mesh->colors().Get())
        EXPECT_EQ(Channels(Color{1, 1, 1, 1}), Channels(color));
    ArrayRef<Color> exact = ScriptRuntime::NewArray<Color>(8);
    mesh->SetColors(exact);
    // With a fitting length the very same array is kept, not a copy.
    EXPECT_EQ(exact.Get(), mesh->colors().Get());

    // Without colours a face colour first makes white ones, then changes the face's own vertexes.
    mesh->m_Colors = nullptr;
    // The second quad uses vertexes 4 to 7. Vertexes 4 and 5 lie at the same places as 1 and 0,
    // yet those must stay white, since colouring goes by index.
    mesh->SetFaceColor((*mesh->faces().Get())[1], Color{1, 0, 0, 1});
    ASSERT_EQ(8, mesh->colors()->Length());
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(Channels(i >= 4 ? Color{1, 0, 0, 1} : Color{1, 1, 1, 1}), Channels((*mesh->colors().Get())[i])) << i;
    // Colours are created when missing, never lengthened.
    mesh->m_Colors = ScriptRuntime::NewArray<Color>(5);
    // Five colours cover indexes 0 to 4, while the face reaches up to 7.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { mesh->SetFaceColor((*mesh->faces().Get())[1], Color{}); }));
}

TEST_F(MeshBuildingEditableMeshModelTest, UnusedGroupsStartWhereAsked)
{
    // All three faces use the same triangle, because only their group numbers matter here.
    Ref<EditableMesh> mesh = ModelMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
    // UV groups become -1, 0 and 1; face groups, shifted by 5, become 4, 5 and 6.
    const int32_t groups[] = {-1, 0, 1};
    for (int32_t i = 0; i < 3; ++i)
    {
        (*mesh->faces().Get())[i]->uvGroup = groups[i];
        (*mesh->faces().Get())[i]->faceGroup = groups[i] + 5;
    }
    struct Case
    {
        bool uv;
        int32_t start;
        int32_t expected;
    };
    // From 0 or -1 the used UV groups run up to 1, giving 2, and 3 is free at once. Face groups 5
    // and 6 are taken, giving 7, while 2 is free although it lies below every used group.
    for (const Case& c : {Case{true, 0, 2}, Case{true, -1, 2}, Case{true, 3, 3}, Case{false, 5, 7}, Case{false, 2, 2}})
        EXPECT_EQ(c.expected, c.uv ? mesh->UnusedUVGroup(c.start) : mesh->UnusedFaceGroup(c.start)) << c.uv << " from " << c.start;
}

TEST_F(MeshBuildingEditableMeshModelTest, FaceSelectionKeepsRepeatsAndSkipsForeignFaces)
{
    Ref<EditableMesh> mesh = TwoQuadsSharingAnEdge();
    Ref<EditableFace> second = (*mesh->faces().Get())[1];
    mesh->AddToFaceSelection(second);
    mesh->AddToFaceSelection(second);
    EXPECT_EQ((std::vector<int32_t>{1, 1}), Values(mesh->selectedFaceIndexes()));
    // Selecting the face twice repeats its six indexes as well.
    EXPECT_EQ((std::vector<int32_t>{4, 5, 6, 5, 7, 6, 4, 5, 6, 5, 7, 6}), Values(mesh->selectedTriangles()));
    // A quad's two triangles share the diagonal 5-6, which is no outline edge. That leaves four
    // edges per quad, and eight for the repeated face.
    EXPECT_EQ(8, mesh->selectedEdgeCount());
    EXPECT_NE(second->perimeterEdges()->operator[](0).Get(), mesh->selectedEdges()->operator[](0).Get()) << "the selection holds copies";

    // Its indexes would be valid in this mesh, but it is a different object from the mesh's own
    // faces, so adding it changes nothing.
    Ref<EditableFace> foreign = EditableFace::New(Ints({0, 1, 2}));
    mesh->AddToFaceSelection(foreign);
    EXPECT_EQ(2, mesh->selectedFaceCount());
    // In a mixed list the foreign face is skipped and the mesh's own face is still selected.
    mesh->SetSelectedFaces(FaceList({foreign, (*mesh->faces().Get())[0]}));
    EXPECT_EQ((std::vector<int32_t>{0}), Values(mesh->selectedFaceIndexes()));
    EXPECT_EQ((*mesh->faces().Get())[0].Get(), mesh->selectedFaces()->operator[](0).Get());

    mesh->SetSelectedFaces(Ints({1, 0, 1}));
    mesh->RemoveFromFaceSelection(second);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), Values(mesh->selectedFaceIndexes())) << "only the first entry goes";
    // In {0, 1} position 0 is the entry for face 0, so face 1 remains.
    mesh->RemoveFromFaceSelectionAt(0);
    EXPECT_EQ((std::vector<int32_t>{1}), Values(mesh->selectedFaceIndexes()));
    // One entry is left, so position 3 is out of range.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { mesh->RemoveFromFaceSelectionAt(3); }));
}

TEST_F(MeshBuildingEditableMeshModelTest, EdgeAndTriangleSelectionsReplaceTheOthers)
{
    Ref<EditableMesh> mesh = TwoQuadsSharingAnEdge();
    // Starts from a face selection so that its clearing by the edge setter can be seen.
    mesh->SetSelectedFaces(Ints({0}));
    EditableMesh::EdgeArray edges = ScriptRuntime::NewArray<Ref<Edge>>(2);
    (*edges.Get())[0] = Edge::New(3, 1);
    (*edges.Get())[1] = Edge::New(6, 7);
    mesh->SetSelectedEdges(edges);
    EXPECT_EQ(0, mesh->selectedFaceCount());
    EXPECT_EQ((EdgePairs{{3, 1}, {6, 7}}), Pairs(mesh->selectedEdges()));
    // Equal values but different objects: the selection holds copies of the caller's edges.
    EXPECT_NE(edges->operator[](0).Get(), mesh->selectedEdges()->operator[](0).Get());
    EXPECT_EQ((std::vector<int32_t>{3, 1, 6, 7}), Values(mesh->selectedTriangles()));

    // Neither a full triple nor free of repeats: the list is kept as given, and the next check
    // expects the same array object.
    ArrayRef<int32_t> triangles = Ints({2, 2});
    mesh->SetSelectedTriangles(triangles);
    EXPECT_EQ(triangles.Get(), mesh->selectedTriangles().Get());
    EXPECT_EQ(0, mesh->selectedEdgeCount());
    // Fills all three selections again, so that the null call has something to clear.
    mesh->SetSelectedFaces(Ints({1}));
    mesh->SetSelectedTriangles(nullptr);
    // Counts cannot be negative, so a zero sum means each of the three is zero.
    EXPECT_EQ(0, mesh->selectedFaceCount() + mesh->selectedEdgeCount() + mesh->selectedTriangleCount());
    ASSERT_NE(nullptr, mesh->selectedTriangles().Get());
}

TEST_F(MeshBuildingEditableMeshModelTest, FieldsAfterConstructionAndUnwrapReset)
{
    // Built directly rather than through ModelMesh, which would fill positions, faces and groups
    // and hide the construction defaults.
    Ref<EditableMesh> mesh = ScriptRuntime::New<EditableMesh>();
    EXPECT_EQ(nullptr, mesh->faces().Get());
    // The face array is still null here, so the counts must cope with that.
    EXPECT_EQ(0, mesh->vertexCount() + mesh->faceCount() + mesh->indexCount());
    EXPECT_EQ(0, mesh->sharedUVGroups()->Length());
    EXPECT_TRUE(mesh->userFlag);
    EXPECT_FALSE(mesh->keepColliders);
    Ref<UnwrapSettings> settings = mesh->unwrapSettings;
    // Every setting is moved off its default first, so a value that Reset failed to restore would
    // show up as 1.
    settings->seamAngle = settings->margin = settings->angleErrorPercent = settings->areaErrorPercent = 1;
    settings->Reset();
    EXPECT_EQ((std::vector<float>{88, 4, 8, 15}), (std::vector<float>{settings->seamAngle, settings->margin, settings->angleErrorPercent, settings->areaErrorPercent}));

    // The material edit touches every given face and nothing else.
    Ref<EditableMesh> quads = TwoQuadsSharingAnEdge();
    EditableMesh::SetFaceMaterial(quads->faces(), m_World->cubeMaterial);
    for (const Ref<EditableFace>& face : *quads->faces().Get())
        EXPECT_EQ(m_World->cubeMaterial.Get(), face->material.Get());
    // Cleared so that the single entry expected below comes from the legacyFaces call, which still
    // returns the same array as faces().
    m_Log.clear();
    EXPECT_EQ(quads->faces().Get(), quads->legacyFaces().Get());
    EXPECT_EQ(1u, m_Log.size());
}
} // namespace
