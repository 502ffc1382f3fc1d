// What scripts may do to a mesh: index lists checked in order, sub-mesh counts, channel
// arrays against the vertex count, reads converted from the stored format, and the
// recalculated normals and tangents.

#include "Runtime/Graphics/Mesh/Bindings/MeshScripting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Tests build a mesh with MakeMesh or Quad, call MeshScripting on it, and read the result back
// through Triangles, Indices or ExtractChannel. The two helpers go through the scripting calls
// themselves, so what they return has already had the base vertex and topology handling under test
// applied.
class MeshScriptingTest : public MeshTest
{
protected:
    // A unit quad of four vertices in the xy plane.
    Mesh* Quad()
    {
        // The corners run counter-clockwise seen from +z, so the faces 0, 1, 2 and 0, 2, 3 have
        // normals along +z: (1, 0, 0) x (1, 1, 0) is (0, 0, 1). The normal and tangent tests rely
        // on this winding, and others on 3 being the last valid index.
        return MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)});
    }
    // Returns the sub-mesh as a triangle list, with quads and strips already cut up. Sub-mesh -1
    // asks for the triangles of the whole mesh.
    static std::vector<uint32_t> Triangles(const Mesh& mesh, int32_t subMesh, bool applyBaseVertex)
    {
        // The result is copied out of the temporary array because that array ends with this call,
        // while the tests compare whole vectors in one expectation.
        dynamic_array<uint32_t> out(kMemTempAlloc);
        MeshScripting::GetTriangles(mesh, subMesh, applyBaseVertex, out);
        return std::vector<uint32_t>(out.begin(), out.end());
    }
    // Returns the indices in the sub-mesh's own topology, so a quad stays four indices where
    // Triangles would give six.
    static std::vector<uint32_t> Indices(const Mesh& mesh, int32_t subMesh, bool applyBaseVertex)
    {
        dynamic_array<uint32_t> out(kMemTempAlloc);
        MeshScripting::GetIndices(mesh, subMesh, applyBaseVertex, out);
        return std::vector<uint32_t>(out.begin(), out.end());
    }
};

// The row with null data and a sub-mesh past the count has two faults at once and expects only the
// message about the data, which fixes the order of those two checks. A change that swaps them
// fails here although each check still works alone.
TEST_F(MeshScriptingTest, IndicesAreCheckedInOrderAndARefusalKeepsTheMesh)
{
    const uint32_t four[] = {0, 1, 2, 3};
    // The fifth index repeats vertex 0, so only the length of the list is in question: 5 is
    // refused for triangles, yet taken for quads and lines, which are not held to a multiple of 4
    // or 2.
    const uint32_t five[] = {0, 1, 2, 3, 0};
    // Vertex 4 is the first one past the quad's four, and the length 3 passes the multiple-of-3
    // check, so the range check is what refuses this list.
    const uint32_t outside[] = {0, 1, 4};
    struct Case
    {
        const char* what;
        int32_t subMesh;
        int32_t topology;
        const uint32_t* indices;
        // The null rows still carry a count above zero, so it is the missing pointer that is
        // refused and not an empty list.
        uint32_t count;
        // Counts towards the range check: with base 1 the indices 0 to 3 name vertices 1 to 4, and
        // 4 is outside the quad although no index in the list is.
        int32_t baseVertex;
        const char* logged;  // "" for none: the indices are taken
    } cases[] = {
        {"four as lines", 0, kMeshTopologyLines, four, 4, 0, ""},
        {"four as quads", 0, kMeshTopologyQuads, four, 4, 0, ""},
        {"four as points", 0, kMeshTopologyPoints, four, 4, 0, ""},
        {"four as a strip", 0, kMeshTopologyTriangleStrip, four, 4, 0, ""},
        {"four as triangles", 0, kMeshTopologyTriangles, four, 4, 0, "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"five as triangles", 0, kMeshTopologyTriangles, five, 5, 0, "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"five as quads", 0, kMeshTopologyQuads, five, 5, 0, ""},
        {"five as lines", 0, kMeshTopologyLines, five, 5, 0, ""},
        {"no data", 0, kMeshTopologyTriangles, nullptr, 3, 0, "failed setting triangles. triangles is NULL"},
        {"sub-mesh past the count", 1, kMeshTopologyLines, four, 4, 0, "Failed setting triangles. Submesh index is out of bounds."},
        {"no data before the sub-mesh", 1, kMeshTopologyLines, nullptr, 4, 0, "failed setting triangles. triangles is NULL"},
        {"an index past the vertices", 0, kMeshTopologyTriangles, outside, 3, 0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4"},
        {"the base vertex pushes past", 0, kMeshTopologyLines, four, 4, 1,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 4, VertexCount: 4"},
    };
    for (const Case& test : cases)
    {
        Mesh* mesh = Quad();
        // A known list goes in first, so that a refused call can be shown to have left it alone.
        // It differs from each list in the table.
        SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
        LogCapture log;
        const bool taken = MeshScripting::SetIndices(*mesh, test.subMesh, test.topology, test.indices, test.count, true, test.baseVertex);
        // An empty expected message stands for success, so the return value and the log are
        // checked against the same column.
        EXPECT_EQ(std::string(test.logged).empty(), taken) << test.what;
        if (taken)
        {
            EXPECT_EQ(0u, log.Records().size()) << test.what;
            EXPECT_EQ(test.topology, mesh->GetSubMesh(0).topology) << test.what;
            // Read without the base vertex, the indices must come back exactly as supplied,
            // including the two left over after the first three of a strip or the odd fifth one of
            // the quads.
            EXPECT_EQ(std::vector<uint32_t>(test.indices, test.indices + test.count), Indices(*mesh, 0, false)) << test.what;
        }
        else
        {
            // This has to be an ASSERT: the lines below read the first record, which does not
            // exist if nothing was logged.
            ASSERT_EQ(1u, log.Records().size()) << test.what;
            EXPECT_EQ(test.logged, log.Records()[0].message) << test.what;
            EXPECT_EQ(kLogTypeError, log.Records()[0].type) << test.what;
            // The error carries the mesh's instance ID, unlike the channel size error, which
            // carries 0.
            EXPECT_EQ(mesh->GetInstanceID(), log.Records()[0].instanceID) << test.what;
            EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Indices(*mesh, 0, false)) << test.what << ": kept";
        }
    }
}

// A 16-bit mesh of more than 65536 vertices takes no index above 65535: the index is
// refused, never cut to the vertex its low 16 bits name. A 32-bit mesh takes it.
TEST_F(MeshScriptingTest, IndicesA16BitMeshCannotHoldAreRefused)
{
    // Cut to 16 bits, 65536 becomes 0, and the list would turn into 0, 1, 0: in range, and wrong
    // without any sign of it.
    const uint32_t wide[] = {0, 1, 65536};
    for (int32_t format : {kMeshIndexFormat16, kMeshIndexFormat32})
    {
        // With 70000 vertices the index 65536 names an existing vertex, so the index format alone
        // decides whether it is taken.
        Mesh* mesh = MakeMesh(std::vector<Vector3f>(70000, Vector3f(0, 0, 0)));
        SubMesh subMesh;
        subMesh.indexCount = 3;
        const uint32_t first[] = {0, 1, 2};
        const uint16_t first16[] = {0, 1, 2};
        // The index format is chosen by setting the raw index data directly, and the array must
        // have the width that the format says. The cast gives both branches of the conditional a
        // common pointer type.
        mesh->SetIndexData(format, format == kMeshIndexFormat32 ? static_cast<const void*>(first) : first16, 3, &subMesh, 1);
        LogCapture log;
        const bool taken = MeshScripting::SetIndices(*mesh, 0, kMeshTopologyTriangles, wide, 3, false, 0);
        EXPECT_EQ(format == kMeshIndexFormat32, taken) << format;
        // The call must not widen the mesh to 32 bits to make room for the index; the format stays
        // as it was in both cases.
        EXPECT_EQ(format, mesh->GetIndexFormat()) << format;
        if (taken)
        {
            EXPECT_EQ((std::vector<uint32_t>{0, 1, 65536}), Indices(*mesh, 0, false));
        }
        else
        {
            // The refusal uses the same message as an index past the vertices, even though the
            // vertex count it prints, 70000, is above the index.
            EXPECT_EQ(1, log.Count("Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 70000"));
            EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Indices(*mesh, 0, false)) << "kept";
        }
    }
}

// Strips cut into triangles skip the degenerate ones and turn every odd one; a sub-mesh
// that grows moves those after it up and leaves their indices as they were.
TEST_F(MeshScriptingTest, StripsBecomeTrianglesAndAGrowingSubMeshMovesTheOnesAfterIt)
{
    // Triangle i of a strip uses indices i to i + 2. In 0, 1, 2, 3 the second triangle 1, 2, 3 is
    // odd and becomes 2, 1, 3. In 0, 0, 1, 2 the first triangle is degenerate and dropped, but it
    // still counts for the parity, so 0, 1, 2 is odd and becomes 1, 0, 2.
    const struct { std::vector<uint32_t> strip; std::vector<uint32_t> triangles; } strips[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 0, 1, 2}, {1, 0, 2}},
    };
    for (const auto& c : strips)
    {
        Mesh* mesh = Quad();
        ASSERT_TRUE(MeshScripting::SetIndices(*mesh, 0, kMeshTopologyTriangleStrip, c.strip.data(), uint32_t(c.strip.size()), false, 0));
        EXPECT_EQ(c.triangles, Triangles(*mesh, 0, false));
        // Cutting the strip happens on reading. The stored list keeps its degenerate entries and
        // its strip order.
        EXPECT_EQ(c.strip, Indices(*mesh, 0, false)) << "the indices stay as given";
    }

    Mesh* mesh = Quad();
    // Three sub-meshes are needed so that the one that grows has a neighbour behind it in the
    // shared index buffer.
    MeshScripting::SetSubMeshCount(*mesh, 3);
    const uint32_t three[] = {0, 1, 2};
    // The last list runs backwards, so it cannot be mistaken for a copy of the lists in front of
    // it if the move goes wrong.
    const uint32_t last[] = {3, 2, 1};
    const uint32_t six[] = {0, 1, 2, 0, 2, 3};
    for (int32_t s : {0, 1})
        ASSERT_TRUE(MeshScripting::SetIndices(*mesh, s, kMeshTopologyTriangles, three, 3, false, 0));
    ASSERT_TRUE(MeshScripting::SetIndices(*mesh, 2, kMeshTopologyTriangles, last, 3, false, 0));
    // Taken once all three sub-meshes are filled and before the middle one grows, so the
    // difference below is due to that one call.
    const uint32_t before = mesh->GetSubMesh(2).firstByte;
    ASSERT_TRUE(MeshScripting::SetIndices(*mesh, 1, kMeshTopologyTriangles, six, 6, false, 0));
    // The middle sub-mesh goes from 3 to 6 indices. The three added ones take 2 bytes each in the
    // 16-bit buffer, so the last sub-mesh starts 6 bytes later.
    EXPECT_EQ(before + 3 * 2, mesh->GetSubMesh(2).firstByte);
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 1}), Indices(*mesh, 2, false));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 2, 3}), Indices(*mesh, 1, false));

    // Zero is a valid count, unlike a negative one. It removes the sub-meshes and their index data
    // with them.
    MeshScripting::SetSubMeshCount(*mesh, 0);
    EXPECT_EQ(0u, mesh->GetSubMeshCount());
    EXPECT_TRUE(mesh->GetSharedMeshData().m_IndexBuffer.empty());
}

TEST_F(MeshScriptingTest, SubMeshMinusOneLeavesOneSubMeshAndTrianglesOfAllApplyTheirBaseVertex)
{
    // The positions are all the same because only their number matters: the second sub-mesh
    // reaches vertex 3 + 4 = 7, the last of the eight.
    Mesh* mesh = MakeMesh(std::vector<Vector3f>(8, Vector3f(0, 0, 0)));
    MeshScripting::SetSubMeshCount(*mesh, 3);
    ASSERT_EQ(3u, mesh->GetSubMeshCount());
    const uint32_t first[] = {0, 1, 2};
    const uint32_t second[] = {0, 1, 2, 3};
    ASSERT_TRUE(MeshScripting::SetIndices(*mesh, 0, kMeshTopologyTriangles, first, 3, false, 0));
    ASSERT_TRUE(MeshScripting::SetIndices(*mesh, 1, kMeshTopologyQuads, second, 4, false, 4));
    // The quad 0, 1, 2, 3 splits into 0, 1, 2 and 0, 2, 3, and its base vertex 4 turns these into
    // 4, 5, 6 and 4, 6, 7. One list for several sub-meshes has no single base left to add later,
    // so the false passed here has no effect. The third sub-mesh is empty and adds nothing.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 4, 5, 6, 4, 6, 7}), Triangles(*mesh, -1, false)) << "every sub-mesh, base vertices applied regardless";
    // For a single sub-mesh the flag is honoured, and the same quad comes back without its base of
    // 4.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 2, 3}), Triangles(*mesh, 1, false));
    EXPECT_EQ((std::vector<uint32_t>{4, 5, 6, 7}), Indices(*mesh, 1, true));
    // The sub-meshes are 0 to 2, so 3 is the first index outside. The result is an empty list, not
    // the triangles of another sub-mesh.
    EXPECT_EQ((std::vector<uint32_t>{}), Triangles(*mesh, 3, true)) << "out of range";

    const uint32_t replaced[] = {5, 6, 7};
    // When setting, -1 replaces the whole mesh: the three sub-meshes from above give way to a
    // single one that holds just these indices.
    ASSERT_TRUE(MeshScripting::SetIndices(*mesh, -1, kMeshTopologyTriangles, replaced, 3, true, 0));
    EXPECT_EQ(1u, mesh->GetSubMeshCount());
    EXPECT_EQ((std::vector<uint32_t>{5, 6, 7}), Indices(*mesh, 0, true));
}

// Indices set with bounds to calculate bound their own sub-mesh again from the positions
// as they are now, and tell the listeners once; the mesh's box and the other sub-meshes
// keep what they had. Without, no box changes.
TEST_F(MeshScriptingTest, IndicesWithBoundsBoundOnlyTheirSubMesh)
{
    // An AABB is given as centre and half size, so the square from 0 to 1 has 0.5 for both in x
    // and y, and no depth in z.
    const AABB unitSquare(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0));
    const struct
    {
        int32_t subMesh;
        std::vector<uint32_t> indices;
        bool calculateBounds;
        // The new boxes come from the moved positions. Vertices 1, 2, 3 then lie at (3, 0, 0), (1,
        // 1, 0) and (0, 1, -4): x from 0 to 3 gives centre and extent 1.5, z from -4 to 0 gives
        // centre -2 and extent 2. Vertices 0, 1, 2 span the same x and y but stay at z 0.
        std::vector<AABB> subMeshBounds;  // after the call, one per sub-mesh
        // How many events the listener receives from the one SetIndices call.
        size_t told;
    } cases[] = {
        {1, {1, 2, 3}, true, {unitSquare, AABB(Vector3f(1.5f, 0.5f, -2), Vector3f(1.5f, 0.5f, 2))}, 1},
        {1, {1, 2, 3}, false, {unitSquare, unitSquare}, 0},
        {-1, {0, 1, 2}, true, {AABB(Vector3f(1.5f, 0.5f, 0), Vector3f(1.5f, 0.5f, 0))}, 1},
    };
    for (const auto& c : cases)
    {
        const std::string row = std::to_string(c.subMesh) + (c.calculateBounds ? " with bounds" : " without bounds");
        Mesh* mesh = Quad();
        MeshScripting::SetSubMeshCount(*mesh, 2);
        const uint32_t first[] = {0, 1, 2}, second[] = {0, 2, 3};
        ASSERT_TRUE(MeshScripting::SetIndices(*mesh, 0, kMeshTopologyTriangles, first, 3, false, 0)) << row;
        ASSERT_TRUE(MeshScripting::SetIndices(*mesh, 1, kMeshTopologyTriangles, second, 3, false, 0)) << row;
        // Gives the mesh and both sub-meshes the unit square as a known start; the triangles 0, 1,
        // 2 and 0, 2, 3 each span the whole square.
        mesh->RecalculateBounds();
        // The same vertex count: the positions move and the boxes stay.
        const Vector3f moved[] = {Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, -4)};
        // Leaves the stored boxes out of date on purpose. A box recalculated by the call under
        // test then differs from one that was left alone.
        ASSERT_TRUE(MeshScripting::SetVertices(*mesh, moved, 4)) << row;
        RecordingMeshListener listener;
        // The listener joins after the setup calls, so it counts only what the next SetIndices
        // sends.
        mesh->AddListener(listener.node);
        ASSERT_TRUE(MeshScripting::SetIndices(*mesh, c.subMesh, kMeshTopologyTriangles, c.indices.data(), uint32_t(c.indices.size()), c.calculateBounds, 0))
            << row;
        EXPECT_EQ(c.told, listener.events.size()) << row;
        // The mesh's own box is still the unit square although vertices now lie at x 3 and z -4.
        // Callers who want it to follow must recalculate the bounds themselves.
        EXPECT_EQ(unitSquare.m_Center, mesh->GetLocalAABB().m_Center) << row;
        EXPECT_EQ(unitSquare.m_Extent, mesh->GetLocalAABB().m_Extent) << row;
        ASSERT_EQ(c.subMeshBounds.size(), mesh->GetSubMeshCount()) << row;
        for (uint32_t s = 0; s < mesh->GetSubMeshCount(); ++s)
        {
            EXPECT_EQ(c.subMeshBounds[s].m_Center, mesh->GetSubMesh(s).localAABB.m_Center) << row << ", sub-mesh " << s;
            EXPECT_EQ(c.subMeshBounds[s].m_Extent, mesh->GetSubMesh(s).localAABB.m_Extent) << row << ", sub-mesh " << s;
        }
        // The listener is local to this pass of the loop, so its node has to leave the mesh's list
        // before it goes out of scope.
        listener.node.RemoveFromList();
    }
}

// A sub-mesh's triangles with its base vertex are those without it, each moved by the
// base, in every topology; lines and points give none.
TEST_F(MeshScriptingTest, TrianglesOfASubMeshWithItsBaseVertexAreMovedByIt)
{
    // The base vertex is 3 in each row. The strip 0, 0, 1, 2, 3 loses its degenerate first
    // triangle, then gives 1, 0, 2 for the odd one and 1, 2, 3 for the even one; moved by 3 these
    // are 4, 3, 5 and 4, 5, 6.
    const struct { const char* name; int32_t topology; std::vector<uint32_t> indices; std::vector<uint32_t> triangles; } cases[] = {
        {"triangles", kMeshTopologyTriangles, {0, 1, 2, 2, 1, 3}, {3, 4, 5, 5, 4, 6}},
        {"quads", kMeshTopologyQuads, {0, 1, 2, 3}, {3, 4, 5, 3, 5, 6}},
        {"strip", kMeshTopologyTriangleStrip, {0, 0, 1, 2, 3}, {4, 3, 5, 4, 5, 6}},
        {"lines", kMeshTopologyLines, {0, 1, 2, 3}, {}},
    };
    for (const auto& c : cases)
    {
        // Eight vertices leave room for the highest index used, 3 + 3 = 6. A quad of four would
        // refuse the base vertex.
        Mesh* mesh = MakeMesh(std::vector<Vector3f>(8, Vector3f(0, 0, 0)));
        ASSERT_TRUE(MeshScripting::SetIndices(*mesh, 0, c.topology, c.indices.data(), uint32_t(c.indices.size()), false, 3)) << c.name;
        EXPECT_EQ(c.triangles, Triangles(*mesh, 0, true)) << c.name;
        // Adding the base by hand checks that the flag changes only the offset, and not which
        // triangles are dropped or how they are turned.
        std::vector<uint32_t> unmoved = Triangles(*mesh, 0, false);
        for (uint32_t& index : unmoved)
            index += 3;
        EXPECT_EQ(c.triangles, unmoved) << c.name;
        // With a single sub-mesh, asking for all of them must match asking for that one with its
        // base vertex, although the flag is false.
        EXPECT_EQ(c.triangles, Triangles(*mesh, -1, false)) << c.name;
    }
}

// A sub-mesh out of range, or one of lines or points, has no triangles: asking for them
// gives none and an error each; every sub-mesh at once names each of those it skipped.
// Indices are read in any topology, but not of a sub-mesh out of range.
TEST_F(MeshScriptingTest, AskingForTrianglesOrIndicesASubMeshHasNotIsAnError)
{
    const char* kOutOfRange = "Failed getting triangles. Submesh index is out of bounds.";
    const char* kNoTriangles = "Failed getting triangles. Submesh topology is lines or points.";
    const char* kIndicesOutOfRange = "Failed getting indices. Submesh index is out of bounds.";
    Mesh* mesh = Quad();
    MeshScripting::SetSubMeshCount(*mesh, 4);
    // One sub-mesh of triangles comes first, followed by three with no faces, so that a request
    // for all has something to return and something to skip.
    const struct { int32_t topology; std::vector<uint32_t> indices; } subMeshes[] = {
        {kMeshTopologyTriangles, {0, 1, 2}},
        {kMeshTopologyLines, {2, 3}},
        {kMeshTopologyLineStrip, {1, 2, 3}},
        {kMeshTopologyPoints, {3}},
    };
    for (int32_t s = 0; s < 4; ++s)
        ASSERT_TRUE(MeshScripting::SetIndices(*mesh, s, subMeshes[s].topology, subMeshes[s].indices.data(), uint32_t(subMeshes[s].indices.size()), false, 0));
    // The value -1 is special for triangles only. There it returns the faces of sub-mesh 0 and
    // logs one error for each of the sub-meshes 1, 2 and 3. For indices it is out of range like
    // any other, because lists in different topologies cannot be joined into one. The value -2 is
    // out of range for triangles too.
    const struct
    {
        bool triangles;  // else indices
        int32_t subMesh;
        std::vector<uint32_t> result;
        std::vector<std::string> logged;
    } cases[] = {
        {true, 0, {0, 1, 2}, {}},
        {true, 1, {}, {kNoTriangles}},
        {true, 2, {}, {kNoTriangles}},
        {true, 3, {}, {kNoTriangles}},
        {true, 4, {}, {kOutOfRange}},
        {true, -2, {}, {kOutOfRange}},
        {true, -1, {0, 1, 2}, {kNoTriangles, kNoTriangles, kNoTriangles}},
        {false, 1, {2, 3}, {}},
        {false, 4, {}, {kIndicesOutOfRange}},
        {false, -1, {}, {kIndicesOutOfRange}},
    };
    for (const auto& c : cases)
    {
        const std::string row = std::string(c.triangles ? "triangles of " : "indices of ") + std::to_string(c.subMesh);
        LogCapture log;
        EXPECT_EQ(c.result, c.triangles ? Triangles(*mesh, c.subMesh, true) : Indices(*mesh, c.subMesh, true)) << row;
        // Messages are gathered in order and compared as a whole list, so an extra error fails the
        // row as surely as a missing one.
        std::vector<std::string> logged;
        for (const CapturedLog& record : log.Records())
        {
            logged.push_back(record.message);
            EXPECT_EQ(kLogTypeError, record.type) << row;
            EXPECT_EQ(mesh->GetInstanceID(), record.instanceID) << row;
        }
        EXPECT_EQ(c.logged, logged) << row;
    }
}

// The buffer queries answer for the GPU mirror a draw would use: a mesh that still has its
// CPU data (readable, or keeping its vertices) uploads its changes first; one that has
// given it up is not uploaded from what is left.
TEST_F(MeshScriptingTest, BufferQueriesUploadTheChangesOfAMeshThatHasItsData)
{
    // Either flag alone is enough for an upload; it takes both being false for the query to leave
    // the mesh as it is.
    const struct { bool readable; bool keepVertices; bool uploaded; } cases[] = {
        {true, false, true},
        {false, true, true},
        {false, false, false},
    };
    for (const auto& c : cases)
    {
        const std::string row = std::string(c.readable ? "readable" : "not readable") + (c.keepVertices ? ", vertices kept" : "");
        Mesh* mesh = Quad();
        SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
        mesh->SetIsReadable(c.readable);
        mesh->SetKeepVertices(c.keepVertices);
        // Drops the device calls made while the mesh was built, so the count below belongs to the
        // query.
        m_Device.ClearCalls();
        // The returned pointer is ignored. What matters is whether the call uploaded the mesh and
        // went on to ask the device for the buffer.
        MeshScripting::GetNativeIndexBufferPtr(*mesh);
        EXPECT_EQ(c.uploaded ? 1 : 0, m_Device.CountCalls("GetNativeBufferPointer")) << row;
        EXPECT_EQ(c.uploaded, mesh->GetMeshBuffers().m_IndexBuffer != nullptr) << row;
        // An upload clears the dirty flag. If the flag is still set, the changes were not sent,
        // which is what the mesh without its data must show.
        EXPECT_EQ(!c.uploaded, mesh->HasFlag(Mesh::kVerticesDirty)) << row;
        // The vertex buffer count follows the same rule: 1 after an upload, 0 for a mesh that has
        // no buffers on the GPU.
        EXPECT_EQ(c.uploaded ? 1 : 0, MeshScripting::GetVertexBufferCount(*mesh)) << row;
    }
}

TEST_F(MeshScriptingTest, ANegativeSubMeshCountIsRefusedAndFewerSubMeshesKeepTheirIndices)
{
    Mesh* mesh = Quad();
    MeshScripting::SetSubMeshCount(*mesh, 2);
    const uint32_t lines[] = {2, 3};
    ASSERT_TRUE(MeshScripting::SetIndices(*mesh, 0, kMeshTopologyLines, lines, 2, false, 0));
    {
        LogCapture log;
        // Here -1 is simply a negative count and is refused. It does not mean the whole mesh, as
        // it does for SetIndices.
        MeshScripting::SetSubMeshCount(*mesh, -1);
        ASSERT_EQ(1u, log.Records().size());
        EXPECT_EQ("subMeshCount can't be set to negative value", log.Records()[0].message);
        EXPECT_EQ(2u, mesh->GetSubMeshCount());
    }
    MeshScripting::SetSubMeshCount(*mesh, 1);
    EXPECT_EQ(1u, mesh->GetSubMeshCount());
    // Dropping the second sub-mesh must not disturb the index data of the first, which lies in
    // front of it.
    EXPECT_EQ((std::vector<uint32_t>{2, 3}), Indices(*mesh, 0, true));
}

TEST_F(MeshScriptingTest, ChannelArraysMustMatchTheVertexCountAndNullRemovesTheChannel)
{
    Mesh* mesh = Quad();
    const float normals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    {
        LogCapture log;
        // Three normals for four vertices. The count is in vertices, not floats, and must match
        // exactly.
        EXPECT_FALSE(MeshScripting::SetChannel(*mesh, kShaderChannelNormal, kVertexFormatFloat, 3, normals, 3));
        ASSERT_EQ(1u, log.Records().size());
        EXPECT_EQ("Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", log.Records()[0].message);
        EXPECT_EQ(kLogTypeError, log.Records()[0].type);
        EXPECT_EQ(0, log.Records()[0].instanceID) << "the channel message names no mesh";
        // A refused array must not leave an empty channel behind.
        EXPECT_FALSE(MeshScripting::HasChannel(*mesh, kShaderChannelNormal));
    }
    ASSERT_TRUE(MeshScripting::SetChannel(*mesh, kShaderChannelNormal, kVertexFormatFloat, 3, normals, 4));
    float read[12] = {};
    ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, kShaderChannelNormal, kVertexFormatFloat, 3, read, 4));
    // Element 11 is the z of the fourth normal and element 0 the x of the first, so the two ends
    // of the copied range are both checked.
    EXPECT_EQ(1.0f, read[11]);
    EXPECT_EQ(0.0f, read[0]);

    // A null array with count 0 is a request to remove the channel, so it succeeds instead of
    // failing the size check.
    EXPECT_TRUE(MeshScripting::SetChannel(*mesh, kShaderChannelNormal, kVertexFormatFloat, 3, nullptr, 0));
    EXPECT_FALSE(MeshScripting::HasChannel(*mesh, kShaderChannelNormal));
    EXPECT_FALSE(MeshScripting::ExtractChannel(*mesh, kShaderChannelNormal, kVertexFormatFloat, 3, read, 4));
    // A channel number outside the table is answered with false, so a caller need not check the
    // range first.
    EXPECT_FALSE(MeshScripting::HasChannel(*mesh, -1));
    EXPECT_TRUE(MeshScripting::HasChannel(*mesh, kShaderChannelVertex));
}

// A texture set past the eighth or a dimension outside 1 to 4 changes nothing and says
// nothing; the others take the set, and a count other than the vertex count names it.
TEST_F(MeshScriptingTest, TextureSetsOutsideTheTableOrDimensionsAreLeftSilently)
{
    // Sixteen floats cover the largest accepted case, four vertices with four components each. The
    // smaller cases read just the front of the array.
    const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The index counts from 0, but the message names sets from 1, so index 1 is reported as uv2.
    // Index 7 is the last set and 8 the first one refused.
    const struct { int uvIndex; int dimension; uint32_t count; bool taken; const char* logged; } cases[] = {
        {8, 2, 4, false, ""},
        {-1, 2, 4, false, ""},
        {0, 5, 4, false, ""},
        {0, 0, 4, false, ""},
        {7, 1, 4, true, ""},
        {0, 4, 4, true, ""},
        {1, 2, 3, false, "Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
    };
    for (const auto& c : cases)
    {
        Mesh* mesh = Quad();
        const uint32_t before = mesh->GetAvailableChannels();
        LogCapture log;
        EXPECT_EQ(c.taken, MeshScripting::SetUVs(*mesh, c.uvIndex, c.dimension, values, c.count)) << c.uvIndex << " " << c.dimension;
        const std::string logged = log.Records().empty() ? "" : log.Records()[0].message;
        EXPECT_EQ(std::string(c.logged), logged) << c.uvIndex << " " << c.dimension;
        EXPECT_LE(log.Records().size(), 1u);
        if (!c.taken)
        {
            // The mask of channels is compared as a whole, so a refused set can neither add a
            // channel nor remove one.
            EXPECT_EQ(before, mesh->GetAvailableChannels()) << c.uvIndex << " " << c.dimension;
            continue;
        }
        // The texture sets occupy consecutive channels, so set 7 lies seven places after the
        // first.
        const int channel = kShaderChannelTexCoord0 + c.uvIndex;
        EXPECT_EQ(before | ShaderChannelBit(channel), mesh->GetAvailableChannels()) << c.uvIndex;
        std::vector<float> read(size_t(c.dimension) * 4);
        ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, channel, kVertexFormatFloat, c.dimension, read.data(), 4));
        EXPECT_EQ(std::vector<float>(values, values + read.size()), read) << c.uvIndex;
    }
}

TEST_F(MeshScriptingTest, FewerPositionsThanTheIndicesReferenceAreRefusedAndMoreKeepTheOtherChannels)
{
    Mesh* mesh = Quad();
    // Vertex 3 is referenced, so three positions would leave an index pointing past the end.
    SetIndices(*mesh, {0, 1, 3}, kMeshTopologyTriangles);
    const uint8_t colors[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
    ASSERT_TRUE(MeshScripting::SetChannel(*mesh, kShaderChannelColor, kVertexFormatColor, 4, colors, 4));
    const Vector3f three[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
    {
        LogCapture log;
        EXPECT_FALSE(MeshScripting::SetVertices(*mesh, three, 3));
        ASSERT_EQ(1u, log.Records().size());
        EXPECT_EQ("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.",
                  log.Records()[0].message);
        EXPECT_EQ(4u, mesh->GetVertexCount());
        float kept[12] = {};
        ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, kShaderChannelVertex, kVertexFormatFloat, 3, kept, 4));
        // Elements 6 to 11 are vertices 2 and 3, (1, 1, 0) and (0, 1, 0). The refused array had
        // (2, 0, 0) for vertex 2, so a partial write would show here.
        EXPECT_EQ((std::vector<float>{1, 1, 0, 0, 1, 0}), std::vector<float>(kept + 6, kept + 12)) << "the positions are kept";
    }
    const Vector3f five[] = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(4, 2, 0), Vector3f(0, 2, -6), Vector3f(1, 1, 1)};
    ASSERT_TRUE(MeshScripting::SetVertices(*mesh, five, 5));
    EXPECT_EQ(5u, mesh->GetVertexCount());
    uint8_t readColors[20] = {};
    ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, kShaderChannelColor, kVertexFormatColor, 4, readColors, 5));
    // Element 15 is the alpha of vertex 3, 3 * 4 + 3, the last byte of the old colours. It would
    // be wrong if growing the mesh moved the data without its new layout.
    EXPECT_EQ(40, readColors[15]) << "the first four vertices keep their colours";
    float asFloats[20] = {};
    ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, kShaderChannelColor, kVertexFormatFloat, 4, asFloats, 5));
    // Element 13 is the green of vertex 3. The stored byte 20 is normalised to 20 / 255 on
    // reading, not returned as 20.0.
    EXPECT_FLOAT_EQ(20.0f / 255.0f, asFloats[13]) << "byte colours read as floats";
    // The z values run from -6 to 1, with centre -2.5. The 1 belongs to vertex 4, which no index
    // names, so the box covers all positions and not just the referenced ones.
    EXPECT_FLOAT_EQ(-2.5f, mesh->GetLocalAABB().m_Center.z) << "a new vertex count recalculates the bounds";
    const Vector3f moved[] = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(4, 2, 0), Vector3f(0, 2, -2), Vector3f(1, 1, 1)};
    ASSERT_TRUE(MeshScripting::SetVertices(*mesh, moved, 5));
    // The lowest z is now -2, which would put the centre at (-2 + 1) / 2 = -0.5. It shows only
    // after the explicit recalculation below.
    EXPECT_FLOAT_EQ(-2.5f, mesh->GetLocalAABB().m_Center.z) << "the same count keeps the bounds until they are recalculated";
    mesh->RecalculateBounds();
    EXPECT_FLOAT_EQ(-0.5f, mesh->GetLocalAABB().m_Center.z);
}

// The vertices a mesh grows by are opaque white in its colour channel, in whichever
// format it has, and zero in the others; the old vertices keep theirs.
TEST_F(MeshScriptingTest, GrownVerticesAreOpaqueWhiteAndZeroElsewhere)
{
    const uint8_t byteColors[16] = {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40};
    // The old colours are neither white nor zero, so they can be told from the values that fill
    // the new vertices.
    const float floatColors[16] = {0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f};
    const float normals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const struct { const char* name; uint8_t format; const void* colors; } cases[] = {
        {"byte colours", kVertexFormatColor, byteColors},
        {"float colours", kVertexFormatFloat, floatColors},
    };
    for (const auto& c : cases)
    {
        Mesh* mesh = Quad();
        ASSERT_TRUE(MeshScripting::SetChannel(*mesh, kShaderChannelColor, c.format, 4, c.colors, 4)) << c.name;
        ASSERT_TRUE(MeshScripting::SetChannel(*mesh, kShaderChannelNormal, kVertexFormatFloat, 3, normals, 4)) << c.name;
        const std::vector<Vector3f> six(6, Vector3f(1, 2, 3));
        ASSERT_TRUE(MeshScripting::SetVertices(*mesh, six.data(), 6)) << c.name;
        // Growing must not convert the channel: byte colours stay bytes. This is read from the
        // stored channel, since ExtractChannel would convert and hide a change.
        EXPECT_EQ(int(c.format), int(mesh->GetVertexData().GetChannel(kShaderChannelColor).format)) << c.name;
        float colors[24] = {}, grownNormals[18] = {};
        ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, kShaderChannelColor, kVertexFormatFloat, 4, colors, 6)) << c.name;
        ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, kShaderChannelNormal, kVertexFormatFloat, 3, grownNormals, 6)) << c.name;
        const float oldRed = c.format == kVertexFormatColor ? 10.0f / 255.0f : 0.5f;
        // Element 12 is the red of vertex 3, the last of the old four. Elements 16 to 23 are the
        // colours of the new vertices 4 and 5.
        EXPECT_FLOAT_EQ(oldRed, colors[12]) << c.name << ": the last old vertex keeps its colour";
        EXPECT_EQ((std::vector<float>(8, 1.0f)), std::vector<float>(colors + 16, colors + 24)) << c.name;
        EXPECT_EQ(1.0f, grownNormals[11]) << c.name << ": the last old vertex keeps its normal";
        // Elements 12 to 17 are the normals of the two new vertices.
        EXPECT_EQ((std::vector<float>(6, 0.0f)), std::vector<float>(grownNormals + 12, grownNormals + 18)) << c.name;
    }
}

// Only fewer positions than the mesh has can be too few: as many or more are taken even
// when stored indices name a vertex past them.
TEST_F(MeshScriptingTest, OnlyFewerPositionsThanBeforeAreCheckedAgainstTheIndices)
{
    const struct { uint32_t count; bool taken; } cases[] = {{3, false}, {4, true}, {5, true}};
    for (const auto& c : cases)
    {
        Mesh* mesh = Quad();
        // Index 6 is past the quad from the start. This call stores it, where
        // MeshScripting::SetIndices would refuse it, and so the later position checks meet a bad
        // index.
        SetIndices(*mesh, {0, 1, 6}, kMeshTopologyTriangles);
        const std::vector<Vector3f> positions(c.count, Vector3f(7, 0, 0));
        LogCapture log;
        EXPECT_EQ(c.taken, MeshScripting::SetVertices(*mesh, positions.data(), c.count)) << c.count;
        // Three positions are refused because the count goes down. Four and five are taken
        // although index 6 is still outside both.
        EXPECT_EQ(c.taken ? 0 : 1, log.Count("Mesh.vertices is too small.")) << c.count;
        EXPECT_EQ(c.taken ? c.count : 4u, mesh->GetVertexCount()) << c.count;
    }
}

// Normals have unit length however small the faces are; a vertex no face touches gets a
// zero normal, and so does every vertex of a mesh without positions, which gets them at
// the origin; a mesh without vertices is still marked changed.
TEST_F(MeshScriptingTest, RecalculatedNormalsAreUnitForTinyFacesAndZeroWithoutFaces)
{
    // For faces of 5e-11 the cross product is about 2.5e-21 long and its square about 6e-42, below
    // the smallest normal float of about 1.2e-38. Normalising with a fixed small threshold would
    // give zero here instead of (0, 0, 1).
    const struct { const char* name; float size; std::vector<Vector3f> normals; } cases[] = {
        {"unit faces", 1.0f, {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 0)}},
        {"faces of 5e-11", 5e-11f, {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 0)}},
    };
    for (const auto& c : cases)
    {
        // The fourth vertex belongs to no face, so its normal must stay zero and must not become a
        // division by a zero length.
        Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(c.size, 0, 0), Vector3f(0, c.size, 0), Vector3f(1, 1, 1)});
        SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
        MeshScripting::RecalculateNormals(*mesh);
        float normals[12] = {};
        ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, kShaderChannelNormal, kVertexFormatFloat, 3, normals, 4)) << c.name;
        for (uint32_t v = 0; v < 4; ++v)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(c.normals[v][k], normals[v * 3 + k], 1e-3f) << c.name << ", vertex " << v << ", component " << k;
    }
    Mesh* unplaced = MakeMesh();
    // Creates three vertices with a colour channel only, so the normals have to be calculated for
    // a mesh that has no position channel.
    unplaced->ResizeVertices(3, ShaderChannelBit(kShaderChannelColor), 0, DefaultChannelsLayout, DefaultStreamsLayout);
    SetIndices(*unplaced, {0, 1, 2}, kMeshTopologyTriangles);
    MeshScripting::RecalculateNormals(*unplaced);
    // Filled with ones, so the zeros expected below must have been written by the read.
    float zero[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(MeshScripting::ExtractChannel(*unplaced, kShaderChannelNormal, kVertexFormatFloat, 3, zero, 3)) << "no positions";
    EXPECT_EQ(std::vector<float>(9, 0.0f), std::vector<float>(zero, zero + 9)) << "no positions";
    EXPECT_TRUE(unplaced->GetVertexData().HasChannel(kShaderChannelVertex)) << "no positions";

    Mesh* empty = MakeMesh(std::vector<Vector3f>());
    // The upload clears the dirty flag, so if it is set afterwards, RecalculateNormals set it.
    empty->UploadMeshData(false);
    ASSERT_FALSE(empty->HasFlag(Mesh::kVerticesDirty));
    MeshScripting::RecalculateNormals(*empty);
    EXPECT_TRUE(empty->HasFlag(Mesh::kVerticesDirty)) << "no vertices";
}

// Bone weights come for every vertex or for none: none removes the skin channels, any
// other count is refused and keeps the weights there were.
TEST_F(MeshScriptingTest, BoneWeightsComeForEveryVertexOrNone)
{
    // Five entries, so that the row asking for one vertex too many still points at valid memory.
    BoneWeights4 weights[5] = {};
    for (BoneWeights4& w : weights)
        w.weight[0] = 1.0f;
    // The row with count 0 passes the same non-null array as the others, so the count alone is
    // enough to remove the weights.
    const struct { uint32_t count; bool taken; bool skinned; } cases[] = {
        {4, true, true}, {0, true, false}, {3, false, true}, {5, false, true},
    };
    for (const auto& c : cases)
    {
        Mesh* mesh = Quad();
        // Each row starts from a skinned mesh. Without that, a refusal that wrongly dropped the
        // weights could not be told from one that kept them.
        ASSERT_TRUE(MeshScripting::SetBoneWeights(*mesh, weights, 4));
        LogCapture log;
        EXPECT_EQ(c.taken, MeshScripting::SetBoneWeights(*mesh, weights, c.count)) << c.count;
        EXPECT_EQ(c.taken ? 0 : 1,
                  log.Count("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."))
            << c.count;
        EXPECT_EQ(c.skinned, mesh->IsSkinned()) << c.count;
        EXPECT_EQ(c.skinned ? 4u : 0u, mesh->GetBoneWeightCount()) << c.count;
    }
}

TEST_F(MeshScriptingTest, RecalculatedNormalsAndTangentsFollowTheFacesAndTheTextureSet)
{
    Mesh* mesh = Quad();
    SetIndices(*mesh, {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles);
    // Called on purpose before there are normals or a texture set. The call still creates the
    // channel and fills it with the fallback tangent.
    MeshScripting::RecalculateTangents(*mesh);
    float fallback[16] = {};
    ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, kShaderChannelTangent, kVertexFormatFloat, 4, fallback, 4)) << "no normals and texture set yet";
    EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), std::vector<float>(fallback + 12, fallback + 16));
    // Normals have to come before the second tangent calculation, which reads them from the mesh
    // and does not calculate them itself.
    MeshScripting::RecalculateNormals(*mesh);
    float normals[12] = {};
    ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, kShaderChannelNormal, kVertexFormatFloat, 3, normals, 4));
    for (int v = 0; v < 4; ++v)
        EXPECT_FLOAT_EQ(1.0f, normals[v * 3 + 2]) << "vertex " << v;
    // The coordinates equal x and y of each corner, so u grows along x and v along y. The tangent
    // is then (1, 0, 0), and w is 1 because normal x tangent, z x x = y, points the way v grows.
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    ASSERT_TRUE(MeshScripting::SetChannel(*mesh, kShaderChannelTexCoord0, kVertexFormatFloat, 2, uvs, 4));
    MeshScripting::RecalculateTangents(*mesh);
    float tangents[16] = {};
    ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, kShaderChannelTangent, kVertexFormatFloat, 4, tangents, 4));
    EXPECT_FLOAT_EQ(1.0f, tangents[0]) << "along u, which runs along x";
    EXPECT_FLOAT_EQ(0.0f, tangents[1]);
    EXPECT_FLOAT_EQ(1.0f, tangents[3]);
}

// Tangents come from the normals, the first texture set and the triangles together; a
// mesh lacking one of them gets (1, 0, 0, 1) at every vertex. Either way the mesh gains a
// Float x4 tangent channel and its vertices are dirty. Texture u along y gives tangents
// along y; u running against x mirrors the frame, w -1.
TEST_F(MeshScriptingTest, RecalculatedTangentsNeedNormalsTextureSetAndTriangles)
{
    const float upNormals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    // Here u equals y and v equals -x. The tangent is +y, and normal x tangent, z x y = -x, agrees
    // with v, so w is 1. The result (0, 1, 0, 1) differs from the fallback, so a mesh that fell
    // back by mistake fails.
    const std::vector<float> plainUVs = {0, 0, 0, -1, 1, -1, 1, 0};
    // Here u equals -x and v equals y. The tangent is -x, and normal x tangent is -y, against the
    // direction of v, so w is -1.
    const std::vector<float> mirroredUVs = {0, 0, -1, 0, -1, 1, 0, 1};
    const struct
    {
        const char* name;
        bool normals;
        std::vector<float> uvs;  // empty: no texture set
        bool triangles;
        Vector4f tangent;  // at every vertex
    } cases[] = {
        {"no texture coordinates", true, {}, true, Vector4f(1, 0, 0, 1)},
        {"no normals", false, plainUVs, true, Vector4f(1, 0, 0, 1)},
        {"no triangles", true, plainUVs, false, Vector4f(1, 0, 0, 1)},
        {"plain quad", true, plainUVs, true, Vector4f(0, 1, 0, 1)},
        {"mirrored coordinates", true, mirroredUVs, true, Vector4f(-1, 0, 0, -1)},
    };
    for (const auto& c : cases)
    {
        Mesh* mesh = Quad();
        if (c.triangles)
            SetIndices(*mesh, {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles);
        if (c.normals)
        {
            ASSERT_TRUE(MeshScripting::SetChannel(*mesh, kShaderChannelNormal, kVertexFormatFloat, 3, upNormals, 4)) << c.name;
        }
        if (!c.uvs.empty())
        {
            ASSERT_TRUE(MeshScripting::SetChannel(*mesh, kShaderChannelTexCoord0, kVertexFormatFloat, 2, c.uvs.data(), 4)) << c.name;
        }
        // Uploading clears the dirty flag that the setup calls left, so the expectation after
        // RecalculateTangents tests that call alone.
        mesh->UploadMeshData(false);
        ASSERT_FALSE(mesh->HasFlag(Mesh::kVerticesDirty)) << c.name;
        MeshScripting::RecalculateTangents(*mesh);
        EXPECT_TRUE(mesh->HasFlag(Mesh::kVerticesDirty)) << c.name;
        // The format and dimension are taken from the stored channel, because ExtractChannel
        // converts to whatever is asked for and would hide a different storage.
        const ChannelInfo& stored = mesh->GetVertexData().GetChannel(kShaderChannelTangent);
        ASSERT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelTangent)) << c.name;
        EXPECT_EQ(int(kVertexFormatFloat), int(stored.format)) << c.name;
        EXPECT_EQ(4, GetChannelDimension(stored)) << c.name;
        float tangents[16] = {};
        ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, kShaderChannelTangent, kVertexFormatFloat, 4, tangents, 4)) << c.name;
        for (int v = 0; v < 4; ++v)
        {
            EXPECT_NEAR(c.tangent.x, tangents[v * 4], 1e-6f) << c.name << ", vertex " << v;
            EXPECT_NEAR(c.tangent.y, tangents[v * 4 + 1], 1e-6f) << c.name << ", vertex " << v;
            EXPECT_NEAR(c.tangent.z, tangents[v * 4 + 2], 1e-6f) << c.name << ", vertex " << v;
            // The w component is only a sign, 1 or -1, and is compared exactly, while x, y and z
            // come from a normalisation and get a small tolerance.
            EXPECT_EQ(c.tangent.w, tangents[v * 4 + 3]) << c.name << ", vertex " << v;
        }
    }
}
} // namespace

// Reads in another dimension follow the conversion's fill rules (a texture set read with
// three components gets z 0); channel queries answer false for what a mesh cannot have.
TEST_F(MeshScriptingTest, ChannelReadsInAnotherDimensionAndChannelQueries)
{
    Mesh* mesh = Quad();
    // The name is set because the access error at the end quotes it.
    mesh->SetName("Locked");
    const float uvs[] = {0.25f, 0.5f, 1, 0, 1, 1, 0, 1};
    ASSERT_TRUE(MeshScripting::SetChannel(*mesh, kShaderChannelTexCoord0, kVertexFormatFloat, 2, uvs, 4));
    float wide[12] = {};
    ASSERT_TRUE(MeshScripting::ExtractChannel(*mesh, kShaderChannelTexCoord0, kVertexFormatFloat, 3, wide, 4));
    // Two vertices are compared: (0.25, 0.5) and (1, 0) each gain a 0 as third component. Copying
    // the floats straight through would put the 1 of the second vertex in that place.
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0, 1, 0, 0}), std::vector<float>(wide, wide + 6));
    // The channel numbers -1 and kShaderChannelCount lie just outside the table on either side.
    // The blend indices are a valid channel that this mesh does not have.
    const struct { int channel; bool present; } channels[] = {
        {-1, false}, {kShaderChannelVertex, true}, {kShaderChannelTexCoord0, true},
        {kShaderChannelBlendIndices, false}, {kShaderChannelCount, false},
    };
    for (const auto& c : channels)
        EXPECT_EQ(c.present, MeshScripting::HasChannel(*mesh, c.channel)) << c.channel;
    LogCapture log;
    // The function only reports. This mesh was written and read a few lines above, and the error
    // is still logged, so deciding whether access is allowed is up to the caller.
    MeshScripting::PrintErrorCantAccessChannel(*mesh, kShaderChannelNormal);
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("Not allowed to access normals on mesh 'Locked' (isReadable is false; Read/Write must be enabled in import settings)",
              log.Records()[0].message);
    EXPECT_EQ(mesh->GetInstanceID(), log.Records()[0].instanceID);
}
