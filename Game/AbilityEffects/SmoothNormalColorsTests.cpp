// The smoothed-normal colour bake on a game object's mesh filter: corners of a split cube
// and a flat quad in both modes, the first-vertex grouping within the tolerance, normals
// that cancel, a repeated bake, and the objects it refuses with an error naming them.

#include "Game/AbilityEffects/SmoothNormalColors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Game/AbilityEffects/ScriptMeshTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace
{
using Game::AbilityEffects::SmoothNormalColors;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The allowance is absolute and applies to red, green and blue separately. Alpha is compared
// exactly, because the bake writes the literal 1.0f and computes nothing for it.
constexpr float kColorTolerance = 1e-5f;

struct VertexLists
{
    // The two lists run in parallel, index by index. An empty normals list stands for a mesh
    // without a normal channel.
    std::vector<Vector3> positions, normals;
};

// 24 vertices: four per face, each with the face's normal, so every corner is shared by
// three faces.
VertexLists SplitCube()
{
    VertexLists cube;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f})
        {
            // Indexing from the address of x treats x, y and z as three consecutive floats. With
            // axis 1 and side -1 the normal is (0, -1, 0), u goes to z and v goes to x.
            Vector3 normal{0, 0, 0};
            (&normal.x)[axis] = side;
            for (float u : {-0.5f, 0.5f})
                for (float v : {-0.5f, 0.5f})
                {
                    // Coordinates are exactly 0.5 or -0.5, so the three copies of a corner compare
                    // equal without help from the tolerance.
                    Vector3 position{0, 0, 0};
                    (&position.x)[axis] = 0.5f * side;
                    (&position.x)[(axis + 1) % 3] = u;
                    (&position.x)[(axis + 2) % 3] = v;
                    cube.positions.push_back(position);
                    cube.normals.push_back(normal);
                }
        }
    return cube;
}

VertexLists FlatQuad()
{
    // This gives (0, 0.6, 0.8), which is not perpendicular to the quad. The bake reads only the
    // stored normals, and two unequal components would reveal swapped channels.
    const Vector3 normal = Vector3::Normalize(Vector3{0.0f, 3.0f, 4.0f});
    return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {normal, normal, normal, normal}};
}

class SmoothNormalColorsTest : public ScriptLoopTest
{
protected:
    // Calling the base version keeps its registrations; the override only adds the classes that
    // mesh objects need.
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterRendererClass();
        RegisterMeshClass();
        RegisterMeshRendererClass();
        RegisterMeshFilterClass();
    }
    void SetUp() override
    {
        // The mesh engine is installed after the base set-up and removed after the base teardown,
        // so it is still in place while the base teardown runs.
        ScriptLoopTest::SetUp();
        m_Engine.Install();
    }
    void TearDown() override
    {
        // Meshes and game objects are destroyed, and both lists emptied, while the script loop and
        // the mesh engine still exist.
        for (Ref<NuvroEngine::Mesh>& mesh : m_Meshes)
            if (NuvroEngine::Object::op_Implicit(mesh.Get()))
                NuvroEngine::Object::DestroyImmediate(mesh.Get());
        m_Meshes.clear();
        for (Ref<NuvroEngine::GameObject>& made : m_Made)
            NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        ScriptLoopTest::TearDown();
        m_Engine.Remove();
    }
    // Without normals in the data the channel is never set, so the bake sees 0 normals against the
    // vertex count and refuses the mesh. Each mesh is also listed for TearDown.
    Ref<NuvroEngine::Mesh> MakeMesh(const VertexLists& data)
    {
        Ref<NuvroEngine::Mesh> mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        mesh->set_vertices(ScriptArrayFrom(data.positions));
        if (!data.normals.empty())
            mesh->set_normals(ScriptArrayFrom(data.normals));
        m_Meshes.push_back(mesh);
        return mesh;
    }
    // A game object named "outline" with the bake component and, when asked, a mesh
    // filter holding the mesh.
    Ref<SmoothNormalColors> MakeBaker(bool withFilter, Ref<NuvroEngine::Mesh> mesh, int32_t mode)
    {
        // The object is listed before anything is added to it, so back() is the new one. Earlier
        // objects stay alive until TearDown, and a test may therefore make several bakers.
        m_Made.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("outline")));
        if (withFilter)
            m_Made.back()->AddComponent<NuvroEngine::MeshFilter>()->set_sharedMesh(mesh.Get());
        Ref<SmoothNormalColors> baker = m_Made.back()->AddComponent<SmoothNormalColors>();
        // BakeOnStart keeps its default of false, so running frames bakes only on request.
        baker->Mode = mode;
        return baker;
    }
    static std::vector<NuvroEngine::Color> Colors(NuvroEngine::Mesh& mesh)
    {
        // The values are copied out, so a result taken before a second bake does not change with
        // it. The returned array is read without a null check: a mesh without colours has to give
        // an empty one.
        std::vector<NuvroEngine::Color> colors;
        const NuvroEngine::Mesh::ArrayRef<NuvroEngine::Color> read = mesh.colors();
        for (int32_t i = 0; i < read->Length(); ++i)
            colors.push_back((*read.Get())[i]);
        return colors;
    }
    static void ExpectColor(Vector3 expected, NuvroEngine::Color actual, int vertex)
    {
        EXPECT_NEAR(expected.x, actual.r, kColorTolerance) << "vertex " << vertex;
        EXPECT_NEAR(expected.y, actual.g, kColorTolerance) << "vertex " << vertex;
        EXPECT_NEAR(expected.z, actual.b, kColorTolerance) << "vertex " << vertex;
        EXPECT_EQ(1.0f, actual.a) << "vertex " << vertex;
    }

    ScriptMeshEngine m_Engine;
    std::vector<Ref<NuvroEngine::Mesh>> m_Meshes;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

TEST_F(SmoothNormalColorsTest, ASplitCubeGetsOneColourPerCornerInBothModes)
{
    const VertexLists cube = SplitCube();
    // Mode 1 is the stretched one; 0 and 2 show that other values on either side of it take the
    // plain path.
    for (int32_t mode : {1, 0, 2})
    {
        Ref<NuvroEngine::Mesh> mesh = MakeMesh(cube);
        Ref<SmoothNormalColors> baker = MakeBaker(true, mesh, mode);
        // Capture begins after the objects are made, so the single expected record is the one Bake
        // writes.
        LogCapture log;
        baker->Bake();
        ASSERT_EQ(1u, log.Records().size());
        const std::vector<NuvroEngine::Color> colors = Colors(*mesh.Get());
        ASSERT_EQ(24u, colors.size());
        for (int v = 0; v < 24; ++v)
        {
            const Vector3 p = cube.positions[static_cast<size_t>(v)];
            // The three face normals at a corner add up to the signs of its coordinates, which
            // point the same way as the position. The corner (0.5, -0.5, 0.5) gives about (0.577,
            // -0.577, 0.577).
            const Vector3 diagonal = Vector3::Normalize(Vector3{p.x, p.y, p.z});
            // The stretched mode makes each corner about (±0.5, ±0.5, ±0.5).
            const Vector3 expected = mode == 1 ? diagonal * (0.5f / 0.57735027f) : diagonal;
            ExpectColor(expected, colors[static_cast<size_t>(v)], v);
            // Each of the three normals has a dot product of 0.577 with the average, so the mean
            // is 0.577 too. The average is scaled by 0.5 / 0.577 = 0.866, and 0.577 * 0.866 = 0.5.
            // This check does not depend on the diagonal computed above.
            if (mode == 1)
            {
                EXPECT_NEAR(0.5f, std::fabs(colors[static_cast<size_t>(v)].r), 1e-4f);
            }
        }
    }
}

TEST_F(SmoothNormalColorsTest, AFlatQuadGetsHalfItsNormalStretchedAndItsNormalOtherwise)
{
    const VertexLists quad = FlatQuad();
    // The four positions differ, so each vertex is a group of one. Its mean dot product is 1, the
    // angle 0 and the lengthening 1, which leaves a factor of 0.5 in mode 1. Mode 5 keeps the unit
    // normal.
    for (int32_t mode : {1, 5})
    {
        Ref<NuvroEngine::Mesh> mesh = MakeMesh(quad);
        MakeBaker(true, mesh, mode)->Bake();
        const std::vector<NuvroEngine::Color> colors = Colors(*mesh.Get());
        ASSERT_EQ(4u, colors.size());
        for (int v = 0; v < 4; ++v)
            ExpectColor(quad.normals[0] * (mode == 1 ? 0.5f : 1.0f), colors[static_cast<size_t>(v)], v);
    }
}

TEST_F(SmoothNormalColorsTest, GroupsJoinWithinTheToleranceOfTheirFirstVertexAndCancellingNormalsGiveBlack)
{
    // Squared distances: 1 to 0 is 0.81e-10 (joins), 2 to 0 is 1.44e-10 (too far from the
    // first vertex although within the tolerance of vertex 1), 3 sits far away; 4 and 5
    // share a position with opposite normals.
    const VertexLists data{{{0, 0, 0}, {0.9e-5f, 0, 0}, {1.2e-5f, 0, 0}, {5, 5, 5}, {9, 0, 0}, {9, 0, 0}},
                          {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}}};
    Ref<NuvroEngine::Mesh> mesh = MakeMesh(data);
    MakeBaker(true, mesh, 0)->Bake();
    const std::vector<NuvroEngine::Color> colors = Colors(*mesh.Get());
    ASSERT_EQ(6u, colors.size());
    // Vertices 0 and 1 form one group, and their normals add up to (1, 1, 0), about (0.707, 0.707,
    // 0) once normalised.
    const Vector3 joined = Vector3::Normalize(Vector3{1, 1, 0});
    ExpectColor(joined, colors[0], 0);
    ExpectColor(joined, colors[1], 1);
    // Vertex 2 keeps its own normal. If groups were compared with their latest member, it would
    // join through vertex 1, only 0.3e-5 away, and all three colours would change.
    ExpectColor({0, 0, 1}, colors[2], 2);
    ExpectColor({0, 0, -1}, colors[3], 3);
    // The opposite normals add up to zero, and normalising that must leave zero, not a value that
    // is not a number.
    ExpectColor({0, 0, 0}, colors[4], 4);
    ExpectColor({0, 0, 0}, colors[5], 5);
}

TEST_F(SmoothNormalColorsTest, ASecondBakeGivesTheSameColoursAndARequestIsServedOnce)
{
    Ref<NuvroEngine::Mesh> mesh = MakeMesh(SplitCube());
    Ref<SmoothNormalColors> baker = MakeBaker(true, mesh, 1);
    baker->Bake();
    const std::vector<NuvroEngine::Color> first = Colors(*mesh.Get());
    // The capture starts after the direct bake, so only bakes made by the loop are counted.
    LogCapture log;
    baker->BakeRequested = true;
    // The first frame's Update clears the request and bakes; the second must find nothing to do. A
    // flag left set would produce a second record.
    m_Loop.Frame(0.02);
    m_Loop.Frame(0.02);
    EXPECT_FALSE(baker->BakeRequested);
    EXPECT_EQ(1u, log.Records().size()) << "one bake for one request";
    // Colours are computed from positions and normals only, never from the colours already stored,
    // so a repeat cannot build on the earlier result.
    const std::vector<NuvroEngine::Color> second = Colors(*mesh.Get());
    ASSERT_EQ(first.size(), second.size());
    for (size_t v = 0; v < first.size(); ++v)
        ExpectColor(Vector3{first[v].r, first[v].g, first[v].b}, second[v], static_cast<int>(v));
}

TEST_F(SmoothNormalColorsTest, RefusedObjectsLogAnErrorNamingThemAndChangeNothing)
{
    struct Case
    {
        bool withFilter, withMesh;
        VertexLists data;
        const char* error;
    } cases[] = {
        {false, true, FlatQuad(), SmoothNormalColors::kNoMeshFilterError},
        {true, false, FlatQuad(), SmoothNormalColors::kNoMeshError},
        {true, true, VertexLists{FlatQuad().positions, {}}, SmoothNormalColors::kNormalCountError},
    };
    for (const Case& c : cases)
    {
        // A mesh is made even where the baker never gets it, so that the colour check below can
        // run in every case. Only the last case reaches ComputeColors, with 4 positions and no
        // normals.
        Ref<NuvroEngine::Mesh> mesh = MakeMesh(c.data);
        Ref<SmoothNormalColors> baker = MakeBaker(c.withFilter, c.withMesh ? mesh : Ref<NuvroEngine::Mesh>(), 1);
        LogCapture log;
        baker->Bake();
        ASSERT_EQ(1u, log.Records().size()) << c.error;
        // The message must contain the error text directly followed by the object's name, which
        // MakeBaker sets to "outline".
        EXPECT_NE(std::string::npos, log.Records()[0].message.find(std::string(c.error) + "outline")) << log.Records()[0].message;
        EXPECT_EQ(kLogTypeError, log.Records()[0].type) << c.error;
        EXPECT_TRUE(Colors(*mesh.Get()).empty()) << c.error;
    }
}
} // namespace

namespace
{
// The grouping written as the plain search it stands for: every group's first position in
// turn, the first equal one taken.
std::vector<int32_t> LinearGroups(const std::vector<Vector3>& positions)
{
    // A group's number is its index in firsts, so scanning upwards and stopping at the first match
    // gives the lowest equal group. The grid look-up has to reach the same number by reading whole
    // chains.
    std::vector<int32_t> groupOf, firsts;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        int32_t found = -1;
        for (size_t g = 0; g < firsts.size() && found < 0; ++g)
            if (positions[static_cast<size_t>(firsts[g])] == positions[i])
                found = static_cast<int32_t>(g);
        if (found < 0)
        {
            found = static_cast<int32_t>(firsts.size());
            firsts.push_back(static_cast<int32_t>(i));
        }
        groupOf.push_back(found);
    }
    return groupOf;
}
} // namespace

TEST(SmoothNormalGrouping, EveryPositionJoinsTheGroupThePlainSearchFinds)
{
    // Clusters of positions a few tolerances apart, many of them straddling the sides of the
    // look-up's cells (multiples of 1/1024) and its reach, chains whose links are each
    // within the tolerance, far and huge coordinates, and coordinates that are not finite.
    std::mt19937 random(12345);
    // Two members can lie up to 3e-5 apart on one axis, so some join and others do not. The seed
    // is fixed, but the distributions and the shuffle may give another sequence with another
    // standard library.
    std::uniform_real_distribution<float> centre(-2.0f, 2.0f), jitter(-1.5e-5f, 1.5e-5f);
    std::uniform_int_distribution<int> side(-4096, 4096), pick(0, 9);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vector3> positions;
    for (int cluster = 0; cluster < 400; ++cluster)
    {
        Vector3 c{centre(random), centre(random), centre(random)};
        // Multiples of 1/1024 in this range are exact in float, for example 1536 / 1024 = 1.5.
        if (cluster % 3 == 0)
            c.x = static_cast<float>(side(random)) / 1024.0f;
        if (cluster % 5 == 0)
            c.y = static_cast<float>(side(random)) / 1024.0f;
        // The bound is drawn again before each member: member 0 always passes and member 10 never
        // does, so a cluster has 1 to 10 members. Even members keep the centre's z, which brings
        // them closer together.
        for (int member = 0; member < 1 + pick(random); ++member)
            positions.push_back(Vector3{c.x + jitter(random), c.y + jitter(random), c.z + (member % 2 == 0 ? 0.0f : jitter(random))});
        // Neighbouring links are 0.9e-5 apart and join, while links two apart, at 1.8e-5, do not.
        // The groups therefore depend on which link comes first.
        if (cluster % 7 == 0)
            for (int link = 1; link <= 4; ++link)
                positions.push_back(Vector3{c.x + 0.9e-5f * static_cast<float>(link), c.y, c.z});
    }
    for (const Vector3& odd : {Vector3{3.0e38f, 0.0f, 1.0f}, Vector3{3.0e38f, 1e-6f, 1.0f}, Vector3{-3.0e38f, -3.0e38f, 5.0f}, Vector3{1.0e15f, 2.0f, 2.0f},
                               Vector3{inf, 0.0f, 0.0f}, Vector3{inf, 0.0f, 0.0f}, Vector3{nan, 1.0f, 1.0f}, Vector3{0.0f, -inf, nan}})
    {
        // Every odd position goes in twice. Finite copies must share a group, whereas copies with
        // an infinite or NaN coordinate must each get their own.
        positions.push_back(odd);
        positions.insert(positions.begin() + static_cast<std::ptrdiff_t>(positions.size() / 2), odd);
    }
    // Shuffling mixes the clusters and varies which member comes first. Both searches run
    // afterwards, since the groups depend on the order.
    std::shuffle(positions.begin(), positions.end(), random);
    const std::vector<int32_t> expected = LinearGroups(positions);
    int32_t groupCount = 0;
    const std::vector<int32_t> groups = Game::AbilityEffects::GroupPositionsByFirstVertex(positions, groupCount);
    // The numbering must match as well, not just which positions belong together.
    EXPECT_EQ(groups, expected);
    // Numbers start at 0 without gaps, so the highest one plus 1 is the count.
    EXPECT_EQ(groupCount, *std::max_element(expected.begin(), expected.end()) + 1);
    // The cloud is worth the check: it joins positions, yet not all of a cluster.
    EXPECT_LT(groupCount, static_cast<int32_t>(positions.size()) * 3 / 4);
    EXPECT_GT(groupCount, 400);
}

