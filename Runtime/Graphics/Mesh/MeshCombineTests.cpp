#include "Runtime/Graphics/Mesh/MeshCombine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Vector2.h"

namespace
{
// Allows the eight- and sixteen-lane instructions again when a test that turned them off
// ends, also when one of its assertions stops it.
struct WideLanesRestored
{
    ~WideLanesRestored()
    {
        AllowCombineWideLanes(true);
        AllowCombineSixteenLanes(true);
    }
};

// The vertex placement's lane widths, widest first; on a processor without a width, the
// form allowing it runs the next one down.
struct LaneForm
{
    const char* name;
    bool wide, sixteen;
};
constexpr LaneForm kLaneForms[] = {{"sixteen lanes", true, true}, {"eight lanes", true, false}, {"four lanes", false, false}};
constexpr LaneForm kWideLaneForms[] = {kLaneForms[0], kLaneForms[1]};

void AllowLanes(const LaneForm& form)
{
    AllowCombineWideLanes(form.wide);
    AllowCombineSixteenLanes(form.sixteen);
}

class MeshCombineTest : public MeshTest
{
protected:
    // A triangle whose one sub-mesh covers its three vertices.
    Mesh* Triangle(const char* name, float x = 0)
    {
        Mesh* mesh = MakeMesh({{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
        mesh->SetName(name);
        SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
        mesh->RecalculateSubMeshVertexRange(0);
        return mesh;
    }
    static CombineInstance Instance(Mesh* mesh)
    {
        CombineInstance instance;
        instance.mesh = mesh;
        return instance;
    }
    static std::vector<uint32_t> IndicesOf(const Mesh& mesh, uint32_t subMesh)
    {
        std::vector<uint32_t> out;
        const SharedMeshSubMesh& record = mesh.GetSubMesh(subMesh);
        const uint8_t* at = mesh.GetSubMeshIndexPointer(subMesh);
        const uint32_t size = mesh.GetSharedMeshData().GetIndexSize();
        for (uint32_t i = 0; i < record.indexCount && at != nullptr; ++i)
        {
            uint32_t value = 0;
            std::memcpy(&value, at + size_t(i) * size, size);
            out.push_back(value);
        }
        return out;
    }
    // Whether three placed components have the expected bits, any NaN standing for any NaN.
    static bool SameComponents(const float* expected, const float* actual)
    {
        for (int c = 0; c < 3; ++c)
            if (std::isnan(expected[c]) ? !std::isnan(actual[c]) : std::memcmp(&expected[c], &actual[c], sizeof(float)) != 0)
                return false;
        return true;
    }
    static void SetFloats(Mesh& mesh, int channel, int dimension, const std::vector<float>& values)
    {
        const StrideIterator it = mesh.GetChannel(channel, kVertexFormatFloat, dimension);
        ASSERT_TRUE(it);
        for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
            std::memcpy(it.As<float>(v), &values[size_t(v) * uint32_t(dimension)], size_t(dimension) * sizeof(float));
    }
    // A source whose vertices each hold a position, a normal and a texture pair side by
    // side, with one sub-mesh covering them all.
    Mesh* WholeVertexSource(const std::vector<Vector3f>& positions, const std::vector<float>& normals, const std::vector<float>& texCoords)
    {
        Mesh* source = MakeMesh(positions);
        source->AddChannels(ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTexCoord0));
        SetFloats(*source, kShaderChannelNormal, 3, normals);
        SetFloats(*source, kShaderChannelTexCoord0, 2, texCoords);
        SetIndices(*source, {0, 1, 2}, kMeshTopologyTriangles);
        source->GetSharedMeshData().subMeshes[0].firstVertex = 0;
        source->GetSharedMeshData().subMeshes[0].vertexCount = uint32_t(positions.size());
        return source;
    }
    // The instances combined with four lanes and then in each wider form, which must give
    // vertexCount vertices with the same bytes and the same box as four: the four-lane
    // mesh and the last wide one.
    struct CombinedBesideFour
    {
        Mesh* narrow;
        Mesh* wide;
    };
    CombinedBesideFour CombineBesideFourLanes(const CombineInstance* instances, size_t count, uint32_t vertexCount, const std::string& label)
    {
        AllowCombineWideLanes(false);
        Mesh* narrow = MakeMesh();
        CombineMeshes(instances, count, *narrow, true, true);
        Mesh* destination = nullptr;
        for (const LaneForm& form : kWideLaneForms)
        {
            AllowLanes(form);
            destination = MakeMesh();
            CombineMeshes(instances, count, *destination, true, true);
            EXPECT_EQ(vertexCount, destination->GetVertexCount()) << label << ", " << form.name;
            const VertexData& wideBytes = destination->GetVertexData();
            EXPECT_EQ(wideBytes.GetDataSize(), narrow->GetVertexData().GetDataSize()) << label << ", " << form.name;
            if (wideBytes.GetDataSize() == narrow->GetVertexData().GetDataSize())
            {
                EXPECT_EQ(0, std::memcmp(wideBytes.GetData(), narrow->GetVertexData().GetData(), wideBytes.GetDataSize()))
                    << label << ", " << form.name << " beside four";
            }
            const AABB wideBox = destination->GetLocalAABB();
            EXPECT_EQ(0, std::memcmp(&wideBox, &narrow->GetLocalAABB(), sizeof(AABB))) << label << ", " << form.name << " beside four";
        }
        return {narrow, destination};
    }
};
} // namespace

TEST_F(MeshCombineTest, NoInstancesLeavePositionsOnlyAndNoVertices)
{
    Mesh* destination = Triangle("Result");
    destination->AddChannels(ShaderChannelBit(kShaderChannelNormal));
    CombineMeshes(nullptr, 0, *destination, true, true);
    EXPECT_STREQ("Result", destination->GetName());
    EXPECT_EQ(0u, destination->GetVertexCount());
    EXPECT_EQ(ShaderChannelBit(kShaderChannelVertex), destination->GetAvailableChannels());
    EXPECT_TRUE(destination->GetSharedMeshData().m_IndexBuffer.empty());
}

// The combined layout is the instances' alone: a destination with a skinned layout ends
// as a new mesh would, whether it still had vertices or had been cleared to none with
// its channels kept.
TEST_F(MeshCombineTest, TheDestinationsOldLayoutLeavesNothingBehind)
{
    // Channel by channel its place and format, then stream by stream what it holds.
    auto layoutOf = [](const Mesh& mesh) {
        const VertexData& data = mesh.GetVertexData();
        std::vector<uint32_t> layout{data.GetChannelMask()};
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const ChannelInfo& channel = data.GetChannel(c);
            layout.insert(layout.end(), {channel.stream, channel.offset, channel.format, channel.dimension});
        }
        for (int s = 0; s < kMaxVertexStreams; ++s)
            layout.insert(layout.end(), {data.GetStream(s).channelMask, data.GetStream(s).stride});
        return layout;
    };
    Mesh* lit = Triangle("Lit");
    lit->AddChannels(ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelColor));
    const CombineInstance instances[] = {Instance(lit)};
    const uint32_t skinned = ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelColor) |
                             ShaderChannelBit(kShaderChannelBlendWeights) | ShaderChannelBit(kShaderChannelBlendIndices);
    for (size_t count : {size_t(0), size_t(1)})
    {
        Mesh* fresh = MakeMesh();
        CombineMeshes(instances, count, *fresh, true, false);
        for (bool cleared : {false, true})
        {
            Mesh* destination = Triangle("Result");
            destination->ResizeVertices(3, skinned, 0, DefaultChannelsLayout, destination->GetMeshStreamsLayout(skinned));
            if (cleared)
                destination->Clear(true);
            ASSERT_NE(0u, destination->GetVertexData().GetStream(1).channelMask);
            CombineMeshes(instances, count, *destination, true, false);
            EXPECT_EQ(layoutOf(*fresh), layoutOf(*destination)) << count << " instances, cleared " << cleared;
        }
    }
}

// The vertices one after another, indices moved past the ones before; a channel one
// instance lacks gets its stand-in value (normal up, opaque white).
TEST_F(MeshCombineTest, RangesFollowEachOtherAndMissingChannelsGetTheirStandIns)
{
    Mesh* lit = Triangle("Lit");
    lit->AddChannels(ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelColor));
    SetFloats(*lit, kShaderChannelNormal, 3, {0, 0, 1, 0, 0, 1, 0, 0, 1});
    Mesh* plain = Triangle("Plain", 5);
    const CombineInstance instances[] = {Instance(lit), Instance(plain)};
    for (bool merge : {true, false})
    {
        Mesh* destination = MakeMesh();
        CombineMeshes(instances, 2, *destination, merge, false);
        ASSERT_EQ(6u, destination->GetVertexCount()) << merge;
        EXPECT_EQ(Vector3f(5, 0, 0), *destination->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<Vector3f>(3));
        const StrideIterator normals = destination->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3);
        EXPECT_EQ(Vector3f(0, 0, 1), *normals.As<Vector3f>(2));
        EXPECT_EQ(Vector3f(0, 1, 0), *normals.As<Vector3f>(4));
        const StrideIterator colors = destination->GetChannel(kShaderChannelColor, kVertexFormatColor, 4);
        EXPECT_EQ(0u, *colors.As<uint32_t>(0));
        EXPECT_EQ(0xFFFFFFFFu, *colors.As<uint32_t>(5));
        if (merge)
        {
            ASSERT_EQ(1u, destination->GetSubMeshCount());
            EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4, 5}), IndicesOf(*destination, 0));
            EXPECT_EQ(0u, destination->GetSubMesh(0).firstVertex);
            EXPECT_EQ(6u, destination->GetSubMesh(0).vertexCount);
        }
        else
        {
            ASSERT_EQ(2u, destination->GetSubMeshCount());
            EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), IndicesOf(*destination, 1));
            EXPECT_EQ(3u, destination->GetSubMesh(1).firstVertex);
            EXPECT_EQ(3u, destination->GetSubMesh(1).vertexCount);
        }
    }
}

// An instance's additional streams supply the channels they have in place of the mesh's,
// with their own dimension; the rest come from the mesh, or are stand-ins where neither has
// them. Positions always come from the mesh.
TEST_F(MeshCombineTest, AdditionalStreamsSupplyTheChannelsTheyHave)
{
    Mesh* mesh = Triangle("Mesh");
    mesh->AddChannels(ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTexCoord0));
    SetFloats(*mesh, kShaderChannelNormal, 3, {1, 0, 0, 1, 0, 0, 1, 0, 0});
    SetFloats(*mesh, kShaderChannelTexCoord0, 2, {1, 1, 1, 1, 1, 1});
    Mesh* streams = MakeMesh({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
    streams->AddChannels(ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTangent));
    streams->SetChannelFormat(kShaderChannelTexCoord0, kVertexFormatFloat, 3);
    SetFloats(*streams, kShaderChannelNormal, 3, {0, 0, 1, 0, 0, 1, 0, 0, 1});
    SetFloats(*streams, kShaderChannelTangent, 4, {0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1});
    SetFloats(*streams, kShaderChannelTexCoord0, 3, {2, 3, 4, 2, 3, 4, 2, 3, 4});
    CombineInstance withStreams = Instance(mesh);
    withStreams.additionalStreamsMesh = streams;
    const CombineInstance instances[] = {Instance(mesh), withStreams};
    Mesh* destination = MakeMesh();
    CombineMeshes(instances, 2, *destination, true, true);
    ASSERT_EQ(6u, destination->GetVertexCount());
    const StrideIterator positions = destination->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
    const StrideIterator normals = destination->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3);
    const StrideIterator tangents = destination->GetChannel(kShaderChannelTangent, kVertexFormatFloat, 4);
    const StrideIterator uvs = destination->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 3);
    ASSERT_TRUE(normals && tangents && uvs);
    struct Expected
    {
        uint32_t vertex;
        Vector3f position, normal;
        Vector4f tangent;
        Vector3f uv;
    };
    const Expected cases[] = {
        {2, {0, 1, 0}, {1, 0, 0}, {1, 0, 0, 1}, {1, 1, 0}},
        {4, {1, 0, 0}, {0, 0, 1}, {0, 1, 0, -1}, {2, 3, 4}},
    };
    for (const Expected& expected : cases)
    {
        const uint32_t v = expected.vertex;
        EXPECT_EQ(expected.position, *positions.As<Vector3f>(v)) << v;
        EXPECT_EQ(expected.normal, *normals.As<Vector3f>(v)) << v;
        EXPECT_EQ(expected.tangent, *tangents.As<Vector4f>(v)) << v;
        EXPECT_EQ(expected.uv, *uvs.As<Vector3f>(v)) << v;
    }
}

// Placed by their matrices: positions by the whole matrix, normals through the inverse
// transpose of a non-uniform scale and normalised; a mirroring matrix reverses the
// instance's indices so its triangles keep facing out.
TEST_F(MeshCombineTest, MatricesPlaceVerticesAndAMirrorReversesTheIndices)
{
    Mesh* source = Triangle("Source");
    source->AddChannels(ShaderChannelBit(kShaderChannelNormal));
    const float half = std::sqrt(0.5f);
    SetFloats(*source, kShaderChannelNormal, 3, {half, half, 0, half, half, 0, half, half, 0});
    const struct { const char* name; Vector3f scale; std::vector<uint32_t> indices; Vector3f normal; } cases[] = {
        {"stretched", Vector3f(2, 1, 1), {0, 1, 2}, Normalize(Vector3f(0.5f, 1, 0))},
        {"mirrored", Vector3f(-1, 1, 1), {2, 1, 0}, Vector3f(-half, half, 0)},
        {"uniform", Vector3f(3, 3, 3), {0, 1, 2}, Vector3f(half, half, 0)},
    };
    for (const auto& c : cases)
    {
        CombineInstance instance = Instance(source);
        instance.transform = Matrix4x4f::identity;
        instance.transform.Get(0, 0) = c.scale.x;
        instance.transform.Get(1, 1) = c.scale.y;
        instance.transform.Get(2, 2) = c.scale.z;
        instance.transform.Get(1, 3) = 10;
        Mesh* destination = MakeMesh();
        CombineMeshes(&instance, 1, *destination, true, true);
        EXPECT_EQ(c.indices, IndicesOf(*destination, 0)) << c.name;
        EXPECT_EQ(Vector3f(c.scale.x, 10, 0), *destination->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<Vector3f>(1)) << c.name;
        const Vector3f normal = *destination->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3).As<Vector3f>(0);
        EXPECT_NEAR(c.normal.x, normal.x, 1e-5f) << c.name;
        EXPECT_NEAR(c.normal.y, normal.y, 1e-5f) << c.name;
        EXPECT_NEAR(c.normal.z, normal.z, 1e-5f) << c.name;
    }
}

// Vertices are placed a vertex at a time on vectors. Each result must carry the bits of
// the matrix applied one component at a time: positions by the whole matrix for a
// rotation with a translation, a non-uniform scale and a shear; normals and tangents by
// its 3x3 part for the rotation (which has no scale to take out). Zeros of both signs,
// infinities and a NaN go through as the sums make them.
TEST_F(MeshCombineTest, PlacedVerticesCarryTheBitsOfTheMatrixAppliedComponentByComponent)
{
    std::vector<Vector3f> positions;
    std::vector<float> normals, tangents;
    for (int v = 0; v < 40; ++v)
    {
        positions.push_back(Vector3f(std::sin(float(v)) * 7.3f, float(v) * 0.37f - 5.0f, std::cos(float(v) * 1.7f) * 1e3f));
        const Vector3f n = Normalize(Vector3f(std::sin(float(v) * 0.3f), std::cos(float(v) * 0.7f), 0.25f));
        normals.insert(normals.end(), {n.x, n.y, n.z});
        tangents.insert(tangents.end(), {n.y, -n.x, 0.5f, v % 2 ? 1.0f : -1.0f});
    }
    positions[3] = Vector3f(0.0f, -0.0f, 0.0f);
    positions[4] = Vector3f(INFINITY, 1, -INFINITY);
    positions[5] = Vector3f(NAN, 2, 3);
    Mesh* source = MakeMesh(positions);
    source->AddChannels(ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTangent));
    SetFloats(*source, kShaderChannelNormal, 3, normals);
    SetFloats(*source, kShaderChannelTangent, 4, tangents);
    SubMesh all;
    all.indexCount = 3;
    all.vertexCount = 40;
    const uint16_t triangle[] = {0, 1, 2};
    source->SetIndexData(kMeshIndexFormat16, triangle, 3, &all, 1);

    Matrix4x4f rotated;
    rotated.SetTR(Vector3f(1.5f, -2.25f, 1e-3f), Quaternionf(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f));
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2.5f, -0.75f, 3.0f));
    scaled.Get(0, 3) = -4.0f;
    Matrix4x4f sheared = Matrix4x4f::identity;
    sheared.Get(0, 1) = 0.3f;
    sheared.Get(2, 0) = -0.6f;
    sheared.Get(1, 2) = 0.1f;
    const struct { const char* name; Matrix4x4f matrix; bool directions; } cases[] = {
        {"rotated and moved", rotated, true},
        {"scaled unevenly", scaled, false},
        {"sheared", sheared, false},
    };
    auto same = [](const float* expected, const float* actual, size_t count) { return std::memcmp(expected, actual, count * sizeof(float)) == 0; };
    for (const auto& c : cases)
    {
        CombineInstance instance = Instance(source);
        instance.transform = c.matrix;
        Mesh* destination = MakeMesh();
        CombineMeshes(&instance, 1, *destination, true, true);
        ASSERT_EQ(40u, destination->GetVertexCount()) << c.name;
        for (uint32_t v = 0; v < 40; ++v)
        {
            const Vector3f expected = c.matrix.MultiplyPoint3(positions[v]);
            EXPECT_TRUE(same(&expected.x, destination->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<float>(v), 3)) << c.name << ", vertex " << v;
            if (!c.directions)
                continue;
            const Vector3f normal = c.matrix.MultiplyVector3(Vector3f(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]));
            const Vector3f direction = c.matrix.MultiplyVector3(Vector3f(tangents[4 * v], tangents[4 * v + 1], tangents[4 * v + 2]));
            const float tangent[] = {direction.x, direction.y, direction.z, tangents[4 * v + 3]};
            EXPECT_TRUE(same(&normal.x, destination->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3).As<float>(v), 3)) << c.name << ", normal " << v;
            EXPECT_TRUE(same(tangent, destination->GetChannel(kShaderChannelTangent, kVertexFormatFloat, 4).As<float>(v), 4)) << c.name << ", tangent " << v;
        }
    }
}

TEST_F(MeshCombineTest, ALightmapScaleOffsetMakesTheSecondSetFromTheFirst)
{
    Mesh* source = Triangle("Source");
    source->AddChannels(ShaderChannelBit(kShaderChannelTexCoord0));
    SetFloats(*source, kShaderChannelTexCoord0, 2, {0, 0, 1, 0, 0.5f, 1});
    CombineInstance instance = Instance(source);
    instance.lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0);
    Mesh* destination = MakeMesh();
    CombineMeshes(&instance, 1, *destination, true, false);
    const StrideIterator uv0 = destination->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2);
    const StrideIterator uv1 = destination->GetChannel(kShaderChannelTexCoord1, kVertexFormatFloat, 2);
    ASSERT_TRUE(uv1);
    const Vector2f expected[] = {{0.25f, 0}, {0.75f, 0}, {0.5f, 0.5f}};
    for (uint32_t v = 0; v < 3; ++v)
    {
        EXPECT_EQ(expected[v], *uv1.As<Vector2f>(v)) << v;
        EXPECT_EQ(*source->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2).As<Vector2f>(v), *uv0.As<Vector2f>(v)) << v;
    }
}

// 32-bit output when one source is 32-bit, and when 16-bit sources together pass 65536
// vertices (their indices would not fit).
TEST_F(MeshCombineTest, IndicesGoTo32BitsWhenASourceHasThemOrTheVerticesNeedThem)
{
    Mesh* narrow = Triangle("Narrow");
    Mesh* wide = Triangle("Wide");
    const uint32_t indices[] = {0, 1, 2};
    SubMesh subMesh;
    subMesh.indexCount = 3;
    subMesh.vertexCount = 3;
    wide->SetIndexData(kMeshIndexFormat32, indices, 3, &subMesh, 1);
    Mesh* large = MakeMesh(std::vector<Vector3f>(40000, Vector3f(0, 0, 0)));
    SetIndices(*large, {0, 1, 39999}, kMeshTopologyTriangles);
    large->RecalculateSubMeshVertexRange(0);
    // Two halves of 65536 vertices: the last index, 65535, still fits in 16 bits.
    Mesh* half = MakeMesh(std::vector<Vector3f>(32768, Vector3f(0, 0, 0)));
    SetIndices(*half, {0, 1, 32767}, kMeshTopologyTriangles);
    half->RecalculateSubMeshVertexRange(0);
    Mesh* halfAndOne = MakeMesh(std::vector<Vector3f>(32769, Vector3f(0, 0, 0)));
    SetIndices(*halfAndOne, {0, 1, 32768}, kMeshTopologyTriangles);
    halfAndOne->RecalculateSubMeshVertexRange(0);
    const struct { const char* name; std::vector<Mesh*> sources; int32_t format; uint32_t lastIndex; } cases[] = {
        {"all 16-bit", {narrow, narrow}, kMeshIndexFormat16, 5},
        {"one 32-bit", {narrow, wide, narrow}, kMeshIndexFormat32, 8},
        {"past 65536 vertices", {large, large}, kMeshIndexFormat32, 79999},
        {"65536 vertices", {half, half}, kMeshIndexFormat16, 65535},
        {"65537 vertices", {half, halfAndOne}, kMeshIndexFormat32, 65536},
    };
    for (const auto& c : cases)
    {
        std::vector<CombineInstance> instances;
        for (Mesh* mesh : c.sources)
            instances.push_back(Instance(mesh));
        Mesh* destination = MakeMesh();
        CombineMeshes(instances.data(), instances.size(), *destination, true, false);
        EXPECT_EQ(c.format, destination->GetIndexFormat()) << c.name;
        EXPECT_EQ(c.lastIndex, IndicesOf(*destination, 0).back()) << c.name;
    }
}

// Indices move on vectors four at a time with the rest one by one: every count, source
// and result width, a mirror reversing them, 16-bit indices with their top bit set, and
// moved values on both sides of the top bit must give the indices and sub-mesh range that
// moving one index at a time gives.
TEST_F(MeshCombineTest, MovedIndicesKeepTheirOrderAndRangeWhateverTheirCountAndWidth)
{
    // The source's indices go to 30 vertices from firstUsedVertex on.
    const struct
    {
        const char* name;
        int32_t sourceFormat;
        uint32_t baseVertex;
        int32_t resultFormat;
        uint32_t firstUsedVertex;
        // Moved past the combined vertices, the indices are refused.
        bool refused;
    } kinds[] = {
        {"16-bit into 16-bit", kMeshIndexFormat16, 0, kMeshIndexFormat16, 0, false},
        {"32-bit into 32-bit", kMeshIndexFormat32, 0, kMeshIndexFormat32, 0, false},
        {"16-bit into 32-bit", kMeshIndexFormat16, 0, kMeshIndexFormat32, 0, false},
        {"moved across the top bit", kMeshIndexFormat32, 0x7FFFFFF0u, kMeshIndexFormat32, 0, true},
        {"moved round past the top of the range", kMeshIndexFormat32, 0xFFFFFFF0u, kMeshIndexFormat32, 16, false},
        {"16-bit with the top bit into 16-bit", kMeshIndexFormat16, 0, kMeshIndexFormat16, 0x7FF0, false},
        {"16-bit with the top bit into 32-bit", kMeshIndexFormat16, 0, kMeshIndexFormat32, 0x7FF0, false},
    };
    // Run with the eight-lane instructions allowed and without, so both widths are
    // tested on a processor that has the wider ones.
    const WideLanesRestored restored;
    for (bool wide : {true, false})
        for (const auto& kind : kinds)
            for (uint32_t count : {3u, 6u, 9u, 12u, 21u, 30u, 45u, 48u, 69u})
                for (bool mirrored : {false, true})
                {
                    AllowCombineWideLanes(wide);
                    std::vector<uint32_t> source;
                    for (uint32_t i = 0; i < count; ++i)
                        source.push_back(kind.firstUsedVertex + (i * 7 + 5) % 30);
                    std::vector<uint16_t> narrowSource(source.begin(), source.end());
                    std::vector<Vector3f> positions;
                    for (uint32_t v = 0; v < kind.firstUsedVertex + 30; ++v)
                        positions.push_back(Vector3f(float(v), 0, 0));
                    Mesh* mesh = MakeMesh(positions);
                    SubMesh record;
                    record.indexCount = count;
                    record.vertexCount = kind.firstUsedVertex + 30;
                    if (kind.sourceFormat == kMeshIndexFormat16)
                        mesh->SetIndexData(kMeshIndexFormat16, narrowSource.data(), count, &record, 1);
                    else
                        mesh->SetIndexData(kMeshIndexFormat32, source.data(), count, &record, 1);
                    mesh->GetSharedMeshData().subMeshes[0].baseVertex = kind.baseVertex;
                    mesh->GetSharedMeshData().subMeshes[0].firstVertex = 0;
                    mesh->GetSharedMeshData().subMeshes[0].vertexCount = kind.firstUsedVertex + 30;
                    CombineInstance first = Instance(Triangle("First"));
                    CombineInstance second = Instance(mesh);
                    if (mirrored)
                        second.transform.SetScale(Vector3f(-1, 1, 1));
                    Mesh* destination = MakeMesh();
                    if (kind.resultFormat == kMeshIndexFormat32)
                    {
                        const uint32_t none = 0;
                        const SubMesh empty;
                        destination->SetIndexData(kMeshIndexFormat32, &none, 0, &empty, 1);
                    }
                    const CombineInstance instances[] = {first, second};
                    LogCapture log;
                    CombineMeshes(instances, 2, *destination, false, true);

                    std::vector<uint32_t> expected;
                    uint32_t low = UINT32_MAX, high = 0;
                    for (uint32_t i = 0; i < count && !kind.refused; ++i)
                    {
                        const uint32_t moved = source[mirrored ? count - 1 - i : i] + kind.baseVertex + 3;
                        expected.push_back(moved);
                        low = std::min(low, moved);
                        high = std::max(high, moved);
                    }
                    const std::string name =
                        std::string(kind.name) + ", " + std::to_string(count) + (mirrored ? ", mirrored" : "") + (wide ? ", wide" : ", narrow");
                    EXPECT_EQ(kind.resultFormat, destination->GetIndexFormat()) << name;
                    ASSERT_EQ(2u, destination->GetSubMeshCount()) << name;
                    EXPECT_EQ(expected, IndicesOf(*destination, 1)) << name;
                    EXPECT_EQ(kind.refused ? 1 : 0, log.CountOfType(kLogTypeError)) << name;
                    EXPECT_EQ(kind.refused ? 0 : low, destination->GetSubMesh(1).firstVertex) << name;
                    EXPECT_EQ(kind.refused ? 0 : high - low + 1, destination->GetSubMesh(1).vertexCount) << name;
                }
}

TEST_F(MeshCombineTest, SkinsAppendTheirBindPosesAndMoveTheirBoneIndices)
{
    Mesh* first = Triangle("First");
    Mesh* second = Triangle("Second");
    for (Mesh* mesh : {first, second})
    {
        BoneWeights4 weights[3];
        for (BoneWeights4& w : weights)
        {
            w.weight[0] = 1;
            w.boneIndex[0] = 1;
        }
        mesh->SetBoneWeightsCore(weights, 3);
        mesh->GetBindPoses().resize_initialized(2, Matrix4x4f::identity);
        mesh->GetBoneNameHashes().push_back(7);
        mesh->GetBoneNameHashes().push_back(8);
    }
    first->SetRootBoneNameHash(42);
    second->GetBoneNameHashes().clear();
    const CombineInstance instances[] = {Instance(first), Instance(second)};
    Mesh* destination = MakeMesh();
    CombineMeshes(instances, 2, *destination, true, false);
    EXPECT_EQ(4u, destination->GetBindPoses().size());
    EXPECT_EQ((std::vector<uint32_t>{7, 8, 0, 0}),
              std::vector<uint32_t>(destination->GetBoneNameHashes().begin(), destination->GetBoneNameHashes().end()));
    const dynamic_array<BoneWeights4> weights = destination->GetBoneWeights();
    ASSERT_EQ(6u, weights.size());
    EXPECT_EQ(1, weights[0].boneIndex[0]);
    EXPECT_EQ(3, weights[4].boneIndex[0]);
    EXPECT_EQ(42u, destination->GetRootBoneNameHash());
}

// An additional streams mesh with bone weights supplies them as it supplies any channel;
// the bind poses, and so the bone offsets, still come from the instance's mesh.
TEST_F(MeshCombineTest, AdditionalStreamsSupplyTheBoneWeights)
{
    const auto weighted = [](Mesh& mesh, int32_t bone) {
        BoneWeights4 weights[3];
        for (BoneWeights4& w : weights)
        {
            w.weight[0] = 1;
            w.boneIndex[0] = bone;
        }
        mesh.SetBoneWeightsCore(weights, 3);
    };
    Mesh* first = Triangle("First");
    weighted(*first, 0);
    first->GetBindPoses().resize_initialized(1, Matrix4x4f::identity);
    Mesh* second = Triangle("Second");
    second->GetBindPoses().resize_initialized(2, Matrix4x4f::identity);
    Mesh* streams = MakeMesh({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
    weighted(*streams, 1);
    CombineInstance withStreams = Instance(second);
    withStreams.additionalStreamsMesh = streams;
    const CombineInstance instances[] = {Instance(first), withStreams};
    Mesh* destination = MakeMesh();
    CombineMeshes(instances, 2, *destination, true, false);
    EXPECT_EQ(3u, destination->GetBindPoses().size());
    const dynamic_array<BoneWeights4> weights = destination->GetBoneWeights();
    ASSERT_EQ(6u, weights.size());
    EXPECT_EQ(0, weights[0].boneIndex[0]);
    EXPECT_EQ(1.0f, weights[3].weight[0]);
    EXPECT_EQ(2, weights[3].boneIndex[0]) << "the streams' bone 1 past the first mesh's one bind pose";
}

// Indices that name a vertex past the combined ones (stored indices past their mesh's
// vertices) are refused as setting them would be: the sub-mesh holding them is left
// without indices and the ones after it keep theirs.
TEST_F(MeshCombineTest, IndicesPastTheCombinedVerticesAreRefused)
{
    Mesh* good = Triangle("Good");
    Mesh* bad = Triangle("Bad");
    SetIndices(*bad, {0, 1, 9}, kMeshTopologyTriangles);
    bad->GetSharedMeshData().subMeshes[0].vertexCount = 3;
    const CombineInstance instances[] = {Instance(good), Instance(bad), Instance(good)};
    struct Case
    {
        bool merge;
        const char* message;
        std::vector<std::vector<uint32_t>> indices;
    };
    const Case cases[] = {
        {true, "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 9, VertexCount: 9", {{}}},
        {false, "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 9", {{0, 1, 2}, {}, {6, 7, 8}}},
    };
    for (const Case& c : cases)
    {
        Mesh* destination = MakeMesh();
        LogCapture log;
        CombineMeshes(instances, 3, *destination, c.merge, false);
        EXPECT_EQ(1, log.Count(c.message)) << c.merge << log.ConsoleText();
        EXPECT_EQ(9u, destination->GetVertexCount());
        ASSERT_EQ(c.indices.size(), destination->GetSubMeshCount()) << c.merge;
        size_t total = 0;
        for (uint32_t s = 0; s < destination->GetSubMeshCount(); ++s)
        {
            EXPECT_EQ(c.indices[s], IndicesOf(*destination, s)) << c.merge << " sub-mesh " << s;
            EXPECT_EQ(total * 2, destination->GetSubMesh(s).firstByte) << c.merge << " sub-mesh " << s;
            total += c.indices[s].size();
        }
        EXPECT_EQ(total * 2, destination->GetSharedMeshData().m_IndexBuffer.size()) << c.merge;
    }
}

// Lines and points hold no triangles: their vertices are combined, their sub-mesh has no
// indices, and the mesh is told so as asking for its triangles tells it.
TEST_F(MeshCombineTest, LinesAndPointsGiveNoTrianglesAndSaySo)
{
    for (const int32_t topology : {kMeshTopologyLines, kMeshTopologyLineStrip, kMeshTopologyPoints})
    {
        Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
        SetIndices(*mesh, {0, 1, 2, 3}, topology);
        mesh->RecalculateSubMeshVertexRange(0);
        const CombineInstance instance = Instance(mesh);
        Mesh* destination = MakeMesh();
        LogCapture log;
        CombineMeshes(&instance, 1, *destination, true, false);
        EXPECT_EQ(1, log.Count("Failed getting triangles. Submesh topology is lines or points.")) << topology;
        EXPECT_EQ(4u, destination->GetVertexCount()) << topology;
        ASSERT_EQ(1u, destination->GetSubMeshCount()) << topology;
        EXPECT_EQ(0u, destination->GetSubMesh(0).indexCount) << topology;
    }
}

// Errors stop everything and leave the destination as it was; warnings leave one
// instance out.
TEST_F(MeshCombineTest, RefusedDestinationsStayAndRefusedInstancesAreLeftOut)
{
    Mesh* good = Triangle("Good");
    Mesh* hidden = Triangle("Hidden");
    hidden->SetIsReadable(false);
    Mesh* empty = MakeMesh();
    empty->SetName("Empty");
    Mesh* destination = Triangle("Result", 7);

    CombineInstance destinationAsStreams = Instance(good);
    destinationAsStreams.additionalStreamsMesh = destination;
    for (const CombineInstance& among : {Instance(destination), destinationAsStreams})
    {
        const CombineInstance instances[] = {Instance(good), among};
        LogCapture log;
        CombineMeshes(instances, 2, *destination, true, false);
        EXPECT_EQ(1, log.Count("Cannot combine into a mesh that is also in the CombineInstances input: Result"));
        EXPECT_EQ(3u, destination->GetVertexCount());
        EXPECT_EQ(Vector3f(7, 0, 0), *destination->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<Vector3f>(0)) << "unchanged";
    }
    {
        destination->SetIsReadable(false);
        const CombineInstance instance = Instance(good);
        LogCapture log;
        CombineMeshes(&instance, 1, *destination, true, false);
        EXPECT_EQ(1, log.Count("Cannot combine into mesh that does not allow access: Result"));
        EXPECT_EQ(Vector3f(7, 0, 0), *destination->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<Vector3f>(0)) << "unchanged";
        destination->SetIsReadable(true);
    }
    CombineInstance badSubMesh = Instance(good);
    badSubMesh.subMeshIndex = 3;
    CombineInstance outside = Instance(Triangle("Outside"));
    outside.mesh->GetSharedMeshData().subMeshes[0].vertexCount = 9;
    const CombineInstance instances[] = {Instance(nullptr), badSubMesh, Instance(hidden), Instance(empty), outside, Instance(good)};
    LogCapture log;
    CombineMeshes(instances, 6, *destination, true, false);
    EXPECT_EQ(1, log.Count("Combine mesh instance 0 is null."));
    EXPECT_EQ(1, log.Count("Submesh index 3 is invalid for mesh Good."));
    EXPECT_EQ(1, log.Count("Cannot combine mesh that does not allow access: Hidden"));
    EXPECT_EQ(1, log.Count("Cannot combine mesh: Outside"));
    EXPECT_EQ(4, log.CountOfType(kLogTypeWarning)) << log.ConsoleText();
    EXPECT_EQ(3u, destination->GetVertexCount()) << "only the good instance";
}

// Combining takes the bounds while it writes the vertices and indices; they must be the
// very bits a recalculation over the result gives: the mesh's box over every vertex,
// each sub-mesh's over the vertices its indices name (not a far vertex none names), a
// NaN position marking the centre, and signed zeros taken in the same order.
TEST_F(MeshCombineTest, BoundsAreThoseARecalculationGives)
{
    // Two triangles and a far vertex no index names.
    Mesh* spread = MakeMesh({{0, 0, 0}, {-0.0f, 2, 0}, {3, -0.0f, 1}, {1, 1, -0.0f}, {100, -50, 7}});
    SetIndices(*spread, {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles);
    spread->RecalculateSubMeshVertexRange(0);
    spread->GetSharedMeshData().subMeshes[0].vertexCount = 5;
    // Many vertices beside its indices, so its sub-mesh is bounded index by index.
    std::vector<Vector3f> many;
    for (int v = 0; v < 40; ++v)
        many.push_back(Vector3f(float(v), float(-v), v % 2 ? 0.0f : -0.0f));
    Mesh* sparse = MakeMesh(many);
    SetIndices(*sparse, {7, 3, 39}, kMeshTopologyTriangles);
    sparse->GetSharedMeshData().subMeshes[0].firstVertex = 0;
    sparse->GetSharedMeshData().subMeshes[0].vertexCount = 40;
    Mesh* broken = Triangle("Broken", 2);
    *broken->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<Vector3f>(1) = Vector3f(NAN, 1, 1);

    // A last instance whose indices name a vertex it does not have: past every combined one.
    Mesh* beyond = MakeMesh({{1, 2, 3}, {4, 5, 6}, {-7, 8, 9}});
    SetIndices(*beyond, {0, 1, 2, 0, 2, 7}, kMeshTopologyTriangles);
    beyond->GetSharedMeshData().subMeshes[0].firstVertex = 0;
    beyond->GetSharedMeshData().subMeshes[0].vertexCount = 3;
    CombineInstance mirrored = Instance(spread);
    mirrored.transform.SetScale(Vector3f(-1, 2, 1));
    mirrored.transform.Get(0, 3) = 4;
    // Meshes whose indices name every vertex they have: signed zeros, and one reached twice.
    Mesh* zeros = MakeMesh({{-0.0f, 0, 2}, {0, -0.0f, -0.0f}, {-3, 0, -0.0f}, {1, 5, 0}});
    SetIndices(*zeros, {0, 1, 2, 2, 1, 3, 3, 1, 0}, kMeshTopologyTriangles);
    zeros->RecalculateSubMeshVertexRange(0);
    CombineInstance mirroredZeros = Instance(zeros);
    mirroredZeros.transform.SetScale(Vector3f(1, -1, -2));
    // A last instance with a vertex no index names: it alone leaves one unmarked.
    Mesh* tail = MakeMesh({{9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {-60, 60, 60}});
    SetIndices(*tail, {0, 1, 2}, kMeshTopologyTriangles);
    tail->GetSharedMeshData().subMeshes[0].firstVertex = 0;
    tail->GetSharedMeshData().subMeshes[0].vertexCount = 4;
    // The first vertex at the low x side, a zero, is one no index names; a later zero of
    // the other sign is named, and so is every vertex at the other sides.
    Mesh* hiddenZero = MakeMesh({{-0.0f, 1, 1}, {1, 2, 2}, {0.0f, 3, 3}, {2, 0, 4}});
    SetIndices(*hiddenZero, {1, 2, 3}, kMeshTopologyTriangles);
    hiddenZero->GetSharedMeshData().subMeshes[0].firstVertex = 0;
    hiddenZero->GetSharedMeshData().subMeshes[0].vertexCount = 4;
    // A vertex inside the box that no index names, every side's vertex named.
    Mesh* hiddenInside = MakeMesh({{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {1, 0, 1}});
    SetIndices(*hiddenInside, {0, 2, 3}, kMeshTopologyTriangles);
    hiddenInside->GetSharedMeshData().subMeshes[0].firstVertex = 0;
    hiddenInside->GetSharedMeshData().subMeshes[0].vertexCount = 4;
    const struct
    {
        const char* name;
        std::vector<CombineInstance> instances;
    } cases[] = {
        {"the first vertex at a side unnamed, a zero of the other sign named", {Instance(hiddenZero)}},
        {"an unnamed vertex inside the box", {Instance(hiddenInside), Instance(zeros)}},
        {"the first vertex at a side unnamed, a later instance's zero named", {Instance(hiddenZero), Instance(hiddenInside)}},
        {"the sides reached by later instances", {Instance(zeros), Instance(Triangle("Far", 50)), Instance(hiddenInside), Instance(hiddenZero)}},
        {"one spread mesh", {Instance(spread)}},
        {"spread, placed and mirrored", {Instance(spread), mirrored, Instance(spread)}},
        {"a sparse mesh among others", {Instance(spread), Instance(sparse), mirrored}},
        {"a NaN position", {Instance(spread), Instance(broken)}},
        {"an index past the last vertex", {Instance(spread), Instance(beyond)}},
        {"every vertex named, signed zeros, mirrored", {Instance(zeros), mirroredZeros, Instance(zeros)}},
        {"every vertex named, a NaN among them", {Instance(Triangle("Plain")), Instance(broken), Instance(zeros)}},
        {"every vertex named and one past them", {Instance(zeros), Instance(beyond)}},
        {"every vertex named but the last instance's far one", {Instance(zeros), Instance(broken), Instance(tail)}},
    };
    for (const auto& c : cases)
        for (bool merge : {true, false})
            for (bool useMatrices : {true, false})
            {
                Mesh* destination = MakeMesh();
                CombineMeshes(c.instances.data(), c.instances.size(), *destination, merge, useMatrices);
                const AABB combined = destination->GetLocalAABB();
                std::vector<AABB> subMeshes;
                for (uint32_t s = 0; s < destination->GetSubMeshCount(); ++s)
                    subMeshes.push_back(destination->GetSubMesh(s).localAABB);
                destination->RecalculateBounds();
                const AABB recalculated = destination->GetLocalAABB();
                EXPECT_EQ(0, std::memcmp(&combined, &recalculated, sizeof(AABB))) << c.name << ", merge " << merge << ", matrices " << useMatrices;
                ASSERT_EQ(subMeshes.size(), destination->GetSubMeshCount()) << c.name;
                for (uint32_t s = 0; s < destination->GetSubMeshCount(); ++s)
                {
                    const AABB again = destination->GetSubMesh(s).localAABB;
                    EXPECT_EQ(0, std::memcmp(&subMeshes[s], &again, sizeof(AABB)))
                        << c.name << ", merge " << merge << ", matrices " << useMatrices << ", sub-mesh " << s;
                }
            }
    // The far vertex is in the mesh's box but in no sub-mesh's.
    Mesh* destination = MakeMesh();
    const CombineInstance one = Instance(spread);
    CombineMeshes(&one, 1, *destination, true, false);
    EXPECT_FLOAT_EQ(100.0f, destination->GetLocalAABB().GetMax().x);
    EXPECT_FLOAT_EQ(3.0f, destination->GetSubMesh(0).localAABB.GetMax().x);
}

// The merged sub-mesh's box where its indices are many: the first vertex at three of the
// box's sides (vertex 5) named at the start, inside or past the whole steps of the index
// search, or not at all (its box then lies inside the mesh's). The test checks the box
// against a recalculation and that it takes the far vertex only where that is named, so it
// catches a false "found"; a missed one sends the box to the marks, which give the same box,
// so it does not show that each place is found. A 32-bit list also holds an index past the
// vertices whose two 16-bit halves each read 5: while the search's whole steps only tell
// where to look one index at a time, no form of it fails there; it guards against a step
// that compares 16-bit lanes of 32-bit indices ever giving the answer itself.
TEST_F(MeshCombineTest, TheMergedBoxFindsTheSidesFirstVerticesAnywhereInLongIndexLists)
{
    // A 32-bit index whose low half is 5: a search that compared halves would find vertex
    // 5 in it. The mesh then has the vertex it names, and enough indices for its merged
    // box to come from the search.
    constexpr uint32_t kLowHalfFive = 0x10005u;
    constexpr uint32_t nowhere = UINT32_MAX, nearTheEnd = UINT32_MAX - 1;
    const WideLanesRestored restored;
    for (bool wide : {true, false})
        for (int32_t format : {kMeshIndexFormat16, kMeshIndexFormat32})
            for (uint32_t pick : {0u, 17u, 40u, 63u, 70u, 89u, nearTheEnd, nowhere})
            {
                const uint32_t kVertices = format == kMeshIndexFormat32 ? kLowHalfFive + 1 : 40;
                const uint32_t kIndices = format == kMeshIndexFormat32 ? 16389 : 90;
                // Past the search's whole steps.
                const uint32_t namedAt = pick == nearTheEnd ? kIndices - 5 : pick;
                ASSERT_TRUE(Mesh::SubMeshBoundsMarkVertices(kIndices, kVertices));
                AllowCombineWideLanes(wide);
                std::vector<Vector3f> positions;
                for (uint32_t v = 0; v < kVertices; ++v)
                    positions.push_back(v == 5 ? Vector3f(100, 50, -50) : Vector3f(float(v % 7), float(v % 5) - 2, float(v % 3)));
                Mesh* mesh = MakeMesh(positions);
                std::vector<uint32_t> indices;
                for (uint32_t i = 0; i < kIndices; ++i)
                    indices.push_back(i == namedAt ? 5u : (i * 11 + 1) % kVertices == 5 ? 6u : (i * 11 + 1) % kVertices);
                if (format == kMeshIndexFormat32)
                    indices[50] = kLowHalfFive;
                SubMesh subMesh;
                subMesh.indexCount = kIndices;
                subMesh.vertexCount = kVertices;
                if (format == kMeshIndexFormat32)
                    mesh->SetIndexData(kMeshIndexFormat32, indices.data(), kIndices, &subMesh, 1);
                else
                {
                    const std::vector<uint16_t> narrow(indices.begin(), indices.end());
                    mesh->SetIndexData(kMeshIndexFormat16, narrow.data(), kIndices, &subMesh, 1);
                }
                const std::string label = std::string(wide ? "wide" : "narrow") + (format == kMeshIndexFormat32 ? ", 32-bit" : ", 16-bit") +
                                          ", named at " + (namedAt == nowhere ? std::string("none") : std::to_string(namedAt));
                const CombineInstance instance = Instance(mesh);
                Mesh* destination = MakeMesh();
                CombineMeshes(&instance, 1, *destination, true, true);
                const AABB merged = destination->GetSubMesh(0).localAABB;
                destination->RecalculateSubMeshBounds(0);
                const AABB recalculated = destination->GetSubMesh(0).localAABB;
                EXPECT_EQ(0, std::memcmp(&merged, &recalculated, sizeof(AABB))) << label;
                EXPECT_EQ(namedAt != nowhere, merged.GetMax().x == 100.0f) << label;
            }
}

// Placement takes vertices eight or four at a time where it can and one at a time for the
// rest: every count, with and without normals, placed, mirrored or not placed, must give
// each vertex the bits the matrix gives it alone, and the box a recalculation gives, with
// NaNs, an infinity and zeros of both signs at the box's low side among the vertices, and
// a texture set copied beside them (a second made from it by a lightmap scale-offset).
// With eight-lane instructions and without, the vertex bytes are the same, NaNs included.
TEST_F(MeshCombineTest, PlacementAndBoundsHoldForEveryVertexCount)
{
    // Quiet NaNs told apart by their low bits, so a product of two shows whose it took.
    auto nanWith = [](uint32_t payload) {
        const uint32_t bits = 0x7FC00000u | payload;
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    };
    Matrix4x4f rotated;
    rotated.SetTR(Vector3f(1.5f, -2.25f, 0.0f), Quaternionf(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f));
    Matrix4x4f mirrored;
    mirrored.SetScale(Vector3f(-1, -1, -1));
    mirrored.Get(1, 3) = 3.0f;
    // Minus zero added last keeps a zero's sign through the sums.
    Matrix4x4f minusZero = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
        minusZero.Get(row, 3) = -0.0f;
    // A NaN of its own multiplying every z, NaNs among them.
    Matrix4x4f nanInMatrix = rotated;
    nanInMatrix.Get(1, 2) = nanWith(0x2BEEFu);
    Matrix4x4f movedEveryWay;
    movedEveryWay.SetTR(Vector3f(-0.75f, 4.5f, 2.125f), Quaternionf(0.7302967f, -0.1825742f, 0.5477226f, 0.3651484f));
    const struct { const char* name; Matrix4x4f matrix; } placements[] = {
        {"not moved", Matrix4x4f::identity},
        {"moved by minus zero", minusZero},
        {"rotated and moved", rotated},
        {"rotated and moved along every axis", movedEveryWay},
        {"mirrored", mirrored},
        {"a NaN in the matrix", nanInMatrix},
    };
    // Where a product meets a NaN of the vertex and the matrix's, the vertex's travels on, in
    // every placement form and every build: the NaN a placed y must carry.
    auto yNaNOf = [&](float z) { return std::isnan(z) ? z : nanInMatrix.Get(1, 2); };
    auto sameBits = [](float expected, float actual) { return std::memcmp(&expected, &actual, sizeof(float)) == 0; };
    // An earlier instance whose box already holds zeros of both signs.
    Mesh* earlier = MakeMesh({{0.0f, 0.0f, -0.0f}, {-0.0f, 0.0f, 0.0f}, {-0.0f, 0.0f, -0.0f}});
    SetIndices(*earlier, {0, 1, 2}, kMeshTopologyTriangles);
    earlier->RecalculateSubMeshVertexRange(0);
    const WideLanesRestored restored;
    for (uint32_t count : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 12u, 13u, 16u, 17u, 21u, 25u})
        for (bool withNormals : {false, true})
            for (const auto& placement : placements)
                for (bool afterEarlier : {false, true})
                    // No texture set; one copied as it is (each vertex then holds its
                    // position, normal and pair side by side at both ends); one that
                    // also makes a lightmapped second set.
                    for (int texCoordSets : {0, 1, 2})
                    {
                        const bool withTexCoords = texCoordSets != 0;
                        std::vector<Vector3f> positions;
                        std::vector<float> normals, texCoords;
                        for (uint32_t v = 0; v < count; ++v)
                        {
                            // The first zero (vertex 1) is negative, a later one (vertex 4) is not.
                            const float x = v == 1 || v == 8 ? -0.0f : v == 4 ? 0.0f : float(v + 1);
                            const float y = v == 6 ? INFINITY : -0.5f * float(v + 1);
                            const float z = v % 5 == 3 ? nanWith(v + 1) : -0.25f * float(v + 1);
                            positions.push_back(Vector3f(x, y, z));
                            // Vertex 9's normal sums to minus zero in x when not moved: no zero may be added to it.
                            const Vector3f n = v == 9 ? Vector3f(-0.0f, -0.6f, -0.8f)
                                                      : Normalize(Vector3f(std::sin(float(v)), std::cos(float(v) * 0.7f), 0.25f));
                            normals.insert(normals.end(), {n.x, n.y, v == 3 ? nanWith(0x300u) : n.z});
                            texCoords.insert(texCoords.end(), {float(v) * 0.125f, v == 2 ? nanWith(0x500u) : 1.0f - float(v) * 0.0625f});
                        }
                        Mesh* source = MakeMesh(positions);
                        if (withNormals)
                        {
                            source->AddChannels(ShaderChannelBit(kShaderChannelNormal));
                            SetFloats(*source, kShaderChannelNormal, 3, normals);
                        }
                        if (withTexCoords)
                        {
                            source->AddChannels(ShaderChannelBit(kShaderChannelTexCoord0));
                            SetFloats(*source, kShaderChannelTexCoord0, 2, texCoords);
                        }
                        SetIndices(*source, {0, 0, 0}, kMeshTopologyTriangles);
                        source->GetSharedMeshData().subMeshes[0].firstVertex = 0;
                        source->GetSharedMeshData().subMeshes[0].vertexCount = count;
                        std::vector<CombineInstance> instances;
                        if (afterEarlier)
                            instances.push_back(Instance(earlier));
                        instances.push_back(Instance(source));
                        instances.back().transform = placement.matrix;
                        const Vector4f lightmap(0.5f, 0.25f, 0.125f, -1.0f);
                        if (texCoordSets == 2)
                            instances.back().lightmapScaleOffset = lightmap;
                        const uint32_t first = afterEarlier ? 3 : 0;
                        const std::string label = std::string(placement.name) + ", " + std::to_string(count) + " vertices" +
                                                  (withNormals ? ", normals" : "") + (afterEarlier ? ", after another" : "") +
                                                  (withTexCoords ? ", texture sets: " + std::to_string(texCoordSets) : "");

                        const CombinedBesideFour forms = CombineBesideFourLanes(instances.data(), instances.size(), first + count, label);
                        Mesh* destination = forms.wide;
                        ASSERT_EQ(first + count, destination->GetVertexCount()) << label;
                        const AABB narrowBox = forms.narrow->GetLocalAABB();
                        for (uint32_t v = 0; v < count; ++v)
                        {
                            const Vector3f expected = placement.matrix.MultiplyPoint3(positions[v]);
                            EXPECT_TRUE(SameComponents(&expected.x, destination->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<float>(first + v)))
                                << label << ", vertex " << v;
                            const bool nanMatrix = &placement == &placements[5];
                            if (nanMatrix)
                            {
                                EXPECT_TRUE(sameBits(yNaNOf(positions[v].z), destination->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<float>(first + v)[1]))
                                    << label << ", NaN of vertex " << v;
                            }
                            if (withTexCoords)
                            {
                                const float* uv0 = destination->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2).As<float>(first + v);
                                const float u = texCoords[2 * v], w = texCoords[2 * v + 1];
                                const float lightmapped[] = {lightmap.z + lightmap.x * u, lightmap.w + lightmap.y * w};
                                EXPECT_EQ(0, std::memcmp(&texCoords[2 * v], uv0, 2 * sizeof(float))) << label << ", first set " << v;
                                if (texCoordSets == 2)
                                {
                                    const float* uv1 = destination->GetChannel(kShaderChannelTexCoord1, kVertexFormatFloat, 2).As<float>(first + v);
                                    EXPECT_EQ(0, std::memcmp(lightmapped, uv1, 2 * sizeof(float))) << label << ", second set " << v;
                                }
                            }
                            if (!withNormals)
                                continue;
                            const Vector3f normal = placement.matrix.MultiplyVector3(Vector3f(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]));
                            EXPECT_TRUE(SameComponents(&normal.x, destination->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3).As<float>(first + v)))
                                << label << ", normal " << v;
                            if (nanMatrix)
                            {
                                EXPECT_TRUE(sameBits(yNaNOf(normals[3 * v + 2]), destination->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3).As<float>(first + v)[1]))
                                    << label << ", NaN of normal " << v;
                            }
                        }
                        const AABB combined = destination->GetLocalAABB();
                        destination->RecalculateBounds();
                        const AABB recalculated = destination->GetLocalAABB();
                        EXPECT_EQ(0, std::memcmp(&combined, &recalculated, sizeof(AABB))) << label;
                        EXPECT_EQ(0, std::memcmp(&narrowBox, &recalculated, sizeof(AABB))) << label << ", narrow";
                    }
}

// Several instances combined into one sub-mesh, each vertex compared with the placement
// worked out one vertex at a time: every instance starts where the one before ended, in
// the vertex bytes and in the moved indices, whatever its vertex count, mirroring, second
// texture set and index width.
TEST_F(MeshCombineTest, SeveralInstancesMatchAPlainPerVertexPlacement)
{
    struct InstanceShape
    {
        uint32_t vertexCount;
        bool mirrored;
        bool lightmapped;
        int32_t indexFormat;
    };
    const struct
    {
        const char* name;
        std::vector<InstanceShape> shapes;
    } cases[] = {
        {"odd counts, 16-bit", {{5, false, false, kMeshIndexFormat16}, {13, false, false, kMeshIndexFormat16}, {7, false, false, kMeshIndexFormat16}}},
        {"whole steps then a rest", {{16, false, false, kMeshIndexFormat16}, {33, false, false, kMeshIndexFormat32}, {1, false, false, kMeshIndexFormat16}}},
        {"a mirrored one between", {{9, false, false, kMeshIndexFormat32}, {21, true, false, kMeshIndexFormat16}, {11, false, false, kMeshIndexFormat32}}},
        {"every one mirrored", {{17, true, false, kMeshIndexFormat16}, {3, true, false, kMeshIndexFormat16}, {29, true, false, kMeshIndexFormat32}}},
        {"a lightmapped one among them", {{12, false, false, kMeshIndexFormat16}, {19, false, true, kMeshIndexFormat16}, {8, true, false, kMeshIndexFormat32}}},
        {"lightmapped and mirrored", {{25, true, true, kMeshIndexFormat32}, {6, false, true, kMeshIndexFormat16}}},
        {"many small ones", {{2, false, false, kMeshIndexFormat16}, {3, true, false, kMeshIndexFormat16}, {4, false, false, kMeshIndexFormat32},
                             {5, true, false, kMeshIndexFormat16}, {6, false, false, kMeshIndexFormat16}, {9, false, false, kMeshIndexFormat16}}},
    };
    const Vector4f lightmap(0.5f, 0.25f, 0.125f, -1.0f);
    auto sameBits = [](const float* expected, const float* actual, int count) { return std::memcmp(expected, actual, size_t(count) * sizeof(float)) == 0; };
    const WideLanesRestored restored;
    for (const LaneForm& form : kLaneForms)
        for (const auto& c : cases)
        {
            AllowLanes(form);
            const std::string label = std::string(c.name) + ", " + form.name;
            std::vector<CombineInstance> instances;
            std::vector<std::vector<Vector3f>> positions, normals;
            std::vector<std::vector<Vector2f>> texCoords;
            std::vector<std::vector<uint32_t>> indices;
            bool anyWideIndices = false;
            for (size_t p = 0; p < c.shapes.size(); ++p)
            {
                const InstanceShape& shape = c.shapes[p];
                positions.emplace_back();
                normals.emplace_back();
                texCoords.emplace_back();
                indices.emplace_back();
                for (uint32_t v = 0; v < shape.vertexCount; ++v)
                {
                    const float f = float(v) + 10.0f * float(p);
                    positions.back().push_back(Vector3f(std::sin(f) * 7.3f, f * 0.37f - 5.0f, std::cos(f * 1.7f) * 1e3f));
                    normals.back().push_back(Normalize(Vector3f(std::sin(f * 0.3f), std::cos(f * 0.7f), 0.25f)));
                    texCoords.back().push_back(Vector2f(f * 0.125f, 1.0f - f * 0.0625f));
                }
                for (uint32_t i = 0; i < 3 * shape.vertexCount; ++i)
                    indices.back().push_back((i * 7 + 5) % shape.vertexCount);
                Mesh* mesh = MakeMesh(positions.back());
                mesh->AddChannels(ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTexCoord0));
                std::vector<float> flat;
                for (const Vector3f& n : normals.back())
                    flat.insert(flat.end(), {n.x, n.y, n.z});
                SetFloats(*mesh, kShaderChannelNormal, 3, flat);
                flat.clear();
                for (const Vector2f& uv : texCoords.back())
                    flat.insert(flat.end(), {uv.x, uv.y});
                SetFloats(*mesh, kShaderChannelTexCoord0, 2, flat);
                SubMesh record;
                record.indexCount = uint32_t(indices.back().size());
                record.vertexCount = shape.vertexCount;
                const std::vector<uint16_t> narrow(indices.back().begin(), indices.back().end());
                if (shape.indexFormat == kMeshIndexFormat16)
                    mesh->SetIndexData(kMeshIndexFormat16, narrow.data(), record.indexCount, &record, 1);
                else
                    mesh->SetIndexData(kMeshIndexFormat32, indices.back().data(), record.indexCount, &record, 1);
                anyWideIndices |= shape.indexFormat == kMeshIndexFormat32;
                CombineInstance instance = Instance(mesh);
                if (shape.mirrored)
                {
                    instance.transform.SetScale(Vector3f(-1, 1, 1));
                    instance.transform.Get(0, 3) = 2.5f;
                    instance.transform.Get(2, 3) = -0.75f;
                }
                else
                    instance.transform.SetTR(Vector3f(1.5f * float(p), -2.25f, 1e-3f), Quaternionf(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f));
                if (shape.lightmapped)
                    instance.lightmapScaleOffset = lightmap;
                instances.push_back(instance);
            }
            Mesh* destination = MakeMesh();
            CombineMeshes(instances.data(), instances.size(), *destination, true, true);

            const StrideIterator placedPositions = destination->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
            const StrideIterator placedNormals = destination->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3);
            const StrideIterator placedTexCoords = destination->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2);
            const StrideIterator lightmapped = destination->GetChannel(kShaderChannelTexCoord1, kVertexFormatFloat, 2);
            ASSERT_TRUE(placedPositions && placedNormals && placedTexCoords) << label;
            std::vector<uint32_t> expectedIndices;
            uint32_t first = 0;
            for (size_t p = 0; p < c.shapes.size(); ++p)
            {
                const Matrix4x4f& matrix = instances[p].transform;
                const std::string at = label + ", instance " + std::to_string(p) + ", vertex ";
                for (uint32_t v = 0; v < c.shapes[p].vertexCount; ++v)
                {
                    const Vector3f position = matrix.MultiplyPoint3(positions[p][v]);
                    const Vector3f normal = matrix.MultiplyVector3(normals[p][v]);
                    EXPECT_TRUE(sameBits(&position.x, placedPositions.As<float>(first + v), 3)) << at << v;
                    EXPECT_TRUE(sameBits(&normal.x, placedNormals.As<float>(first + v), 3)) << at << v << ", normal";
                    EXPECT_TRUE(sameBits(&texCoords[p][v].x, placedTexCoords.As<float>(first + v), 2)) << at << v << ", first set";
                    if (c.shapes[p].lightmapped)
                    {
                        ASSERT_TRUE(lightmapped) << label;
                        const float expected[] = {lightmap.z + lightmap.x * texCoords[p][v].x, lightmap.w + lightmap.y * texCoords[p][v].y};
                        EXPECT_TRUE(sameBits(expected, lightmapped.As<float>(first + v), 2)) << at << v << ", second set";
                    }
                }
                const std::vector<uint32_t>& own = indices[p];
                for (size_t i = 0; i < own.size(); ++i)
                    expectedIndices.push_back(first + own[c.shapes[p].mirrored ? own.size() - 1 - i : i]);
                first += c.shapes[p].vertexCount;
            }
            EXPECT_EQ(first, destination->GetVertexCount()) << label;
            EXPECT_EQ(anyWideIndices ? kMeshIndexFormat32 : kMeshIndexFormat16, destination->GetIndexFormat()) << label;
            ASSERT_EQ(1u, destination->GetSubMeshCount()) << label;
            EXPECT_EQ(expectedIndices, IndicesOf(*destination, 0)) << label;
            const AABB combined = destination->GetLocalAABB();
            destination->RecalculateBounds();
            const AABB recalculated = destination->GetLocalAABB();
            EXPECT_EQ(0, std::memcmp(&combined, &recalculated, sizeof(AABB))) << label << ", bounds";
        }
}

// Instances that are only moved (the matrix's 3x3 part the identity to the bit) get every
// component's bits from the matrix's sums like any other: zeros of both signs among
// finite neighbours of every sign, subnormal and largest components, translations of
// both zeros, of subnormals, and of infinities and a NaN together or beside finite
// components. A vertex with an infinite or NaN component, wherever it lies among the
// others, and a matrix whose zeros include a minus zero, leave the instance to the
// products. Wide and narrow placement give the same bytes, both the
// bits MultiplyPoint3 and MultiplyVector3 give, and the box a recalculation gives.
TEST_F(MeshCombineTest, MovedInstancesPlaceEveryComponentAsTheMatrixSumsIt)
{
    const float values[] = {0.0f, -0.0f, 1.25f, -1.25f, 1e-45f, -1e-45f, FLT_MAX, -FLT_MAX};
    // Every combination of three values twice, once at an even vertex and once at an odd one
    // (the second run is one vertex on), so that forms placing two vertices a register
    // meet each in both halves.
    constexpr uint32_t kValues = 8, kCombinations = kValues * kValues * kValues, kCount = 2 * kCombinations;
    std::vector<Vector3f> positions;
    std::vector<float> normals, texCoords;
    for (uint32_t v = 0; v < kCount; ++v)
    {
        const uint32_t c = (v + v / kCombinations) % kCombinations;
        positions.push_back(Vector3f(values[c % kValues], values[c / kValues % kValues], values[c / (kValues * kValues)]));
        const uint32_t n = (c * 37 + 11) % kCombinations;
        normals.insert(normals.end(), {values[n / (kValues * kValues)], values[n % kValues], values[n / kValues % kValues]});
        texCoords.insert(texCoords.end(), {v % 3 == 0 ? -0.0f : float(v), v == 5 ? NAN : 0.5f});
    }
    auto moved = [](float x, float y, float z) {
        Matrix4x4f m = Matrix4x4f::identity;
        m.Get(0, 3) = x;
        m.Get(1, 3) = y;
        m.Get(2, 3) = z;
        return m;
    };
    Matrix4x4f minusZeroTurn = moved(1.5f, -2.0f, 3.0f);
    minusZeroTurn.Get(0, 1) = -0.0f;
    minusZeroTurn.Get(2, 0) = -0.0f;
    const struct { const char* name; Matrix4x4f matrix; } placements[] = {
        {"not moved", Matrix4x4f::identity},
        {"moved by minus zero", moved(-0.0f, -0.0f, -0.0f)},
        {"moved", moved(1.5f, -2.0f, 3.0f)},
        {"moved by the largest", moved(FLT_MAX, -FLT_MAX, 0.0f)},
        {"moved along y alone, by zeros of both signs elsewhere", moved(-0.0f, 2.5f, 0.0f)},
        {"moved by subnormals of both signs and a plus zero", moved(1e-45f, -1e-40f, 0.0f)},
        {"moved by infinities and a NaN", moved(INFINITY, -INFINITY, NAN)},
        {"moved by an infinity beside finite components", moved(-0.0f, -INFINITY, 1.5f)},
        {"moved by a NaN beside zeros of both signs", moved(NAN, -0.0f, 0.0f)},
        {"a minus zero among the matrix's zeros", minusZeroTurn},
    };
    // Where a vertex is made infinite or NaN: none, the first, one among the others, the
    // last the whole-vertex steps take.
    const struct { const char* name; uint32_t vertex; int component; float value; } breaks[] = {
        {"all finite", kCount, 0, 0.0f},
        {"an infinite first position", 0, 0, INFINITY},
        {"a NaN normal among the others", 255, 4, NAN},
        {"an infinite normal last of the steps", kCount - 5, 5, -INFINITY},
    };
    const WideLanesRestored restored;
    for (const auto& broken : breaks)
    {
        std::vector<Vector3f> sourcePositions = positions;
        std::vector<float> sourceNormals = normals;
        if (broken.vertex < kCount)
        {
            if (broken.component < 3)
                sourcePositions[broken.vertex][broken.component] = broken.value;
            else
                sourceNormals[3 * broken.vertex + uint32_t(broken.component - 3)] = broken.value;
        }
        Mesh* source = WholeVertexSource(sourcePositions, sourceNormals, texCoords);
        for (const auto& placement : placements)
        {
            const std::string label = std::string(placement.name) + ", " + broken.name;
            CombineInstance instance = Instance(source);
            instance.transform = placement.matrix;
            Mesh* destination = CombineBesideFourLanes(&instance, 1, kCount, label).wide;
            ASSERT_EQ(kCount, destination->GetVertexCount()) << label;
            for (uint32_t v = 0; v < kCount; ++v)
            {
                const Vector3f point = placement.matrix.MultiplyPoint3(sourcePositions[v]);
                EXPECT_TRUE(SameComponents(&point.x, destination->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<float>(v))) << label << ", vertex " << v;
                const Vector3f normal = placement.matrix.MultiplyVector3(Vector3f(sourceNormals[3 * v], sourceNormals[3 * v + 1], sourceNormals[3 * v + 2]));
                EXPECT_TRUE(SameComponents(&normal.x, destination->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3).As<float>(v))) << label << ", normal " << v;
                EXPECT_EQ(0, std::memcmp(&texCoords[2 * v], destination->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2).As<float>(v),
                                         2 * sizeof(float)))
                    << label << ", texture pair " << v;
            }
            const AABB combined = destination->GetLocalAABB();
            destination->RecalculateBounds();
            const AABB recalculated = destination->GetLocalAABB();
            EXPECT_EQ(0, std::memcmp(&combined, &recalculated, sizeof(AABB))) << label;
        }
    }
}

// Where the box's sides are zeros of both signs, an instance that is only moved keeps at
// each side the zero that comes first in vertex order, as a recalculation does: in the
// vertices the four-vertex steps take and in the last ones.
TEST_F(MeshCombineTest, MovedInstancesKeepTheFirstZeroAtEachSideOfTheBox)
{
    // x never below zero, y never above, z zeros only; their first zeros alternate in sign.
    std::vector<Vector3f> positions;
    std::vector<float> normals, texCoords;
    constexpr uint32_t kCount = 13;
    for (uint32_t v = 0; v < kCount; ++v)
    {
        const float x = v == 2 || v == 11 ? -0.0f : v == 5 || v == 12 ? 0.0f : float(v);
        const float y = v == 1 || v == 12 ? 0.0f : v == 6 || v == 11 ? -0.0f : -float(v);
        const float z = v % 3 == 0 ? 0.0f : -0.0f;
        positions.push_back(Vector3f(x, y, z));
        normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
        texCoords.insert(texCoords.end(), {float(v) * 0.5f, 1.0f});
    }
    Mesh* source = WholeVertexSource(positions, normals, texCoords);
    Matrix4x4f movedByMinusZero = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
        movedByMinusZero.Get(row, 3) = -0.0f;
    const struct { const char* name; Matrix4x4f matrix; } placements[] = {
        {"not moved", Matrix4x4f::identity},
        {"moved by minus zero", movedByMinusZero},
    };
    const WideLanesRestored restored;
    for (const auto& placement : placements)
        for (const LaneForm& form : kLaneForms)
        {
            const std::string label = std::string(placement.name) + ", " + form.name;
            AllowLanes(form);
            CombineInstance instance = Instance(source);
            instance.transform = placement.matrix;
            Mesh* destination = MakeMesh();
            CombineMeshes(&instance, 1, *destination, true, true);
            const AABB combined = destination->GetLocalAABB();
            destination->RecalculateBounds();
            const AABB recalculated = destination->GetLocalAABB();
            EXPECT_EQ(0, std::memcmp(&combined, &recalculated, sizeof(AABB))) << label;
        }
}

// Where every position the box takes has zeros alone in z (the first vertex's NaN keeps it
// out), both sides of the box are the first of those zeros, that of the second vertex: the
// placement forms that keep several partial boxes must give it whatever sign it has, also
// where a zero of the other sign is first among the partial boxes of the even vertices.
TEST_F(MeshCombineTest, TheBoxKeepsTheFirstZeroAfterANaNVertex)
{
    // Moved by minus zero, which keeps each placed z the source's zero; a minus zero in the
    // x row (which z does not read) makes the placement take the matrix's products.
    Matrix4x4f movedByMinusZero = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
        movedByMinusZero.Get(row, 3) = -0.0f;
    Matrix4x4f withMinusZeroInX = movedByMinusZero;
    withMinusZeroInX.Get(0, 1) = -0.0f;
    const struct { const char* name; Matrix4x4f matrix; } placements[] = {
        {"moved by minus zero", movedByMinusZero},
        {"a minus zero in the x row", withMinusZeroInX},
    };
    const WideLanesRestored restored;
    for (const auto& placement : placements)
        for (float firstZero : {-0.0f, 0.0f})
            for (uint32_t count : {5u, 9u, 13u, 17u})
                for (const LaneForm& form : kLaneForms)
                {
                    const std::string label = std::string(placement.name) + ", " + (std::signbit(firstZero) ? "minus" : "plus") + " zero first, " +
                                              std::to_string(count) + " vertices, " + form.name;
                    std::vector<Vector3f> positions{Vector3f(NAN, -1.0f, 0.0f)};
                    std::vector<float> normals{0.0f, 1.0f, 0.0f}, texCoords{0.0f, 0.0f};
                    for (uint32_t v = 1; v < count; ++v)
                    {
                        // Negative x and y make their products by the matrix's zeros minus zeros,
                        // which leave z's zero as it is.
                        positions.push_back(Vector3f(-1.0f - float(v), -2.0f - float(v), v % 2 == 1 ? firstZero : -firstZero));
                        normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
                        texCoords.insert(texCoords.end(), {float(v), 1.0f});
                    }
                    Mesh* source = WholeVertexSource(positions, normals, texCoords);
                    AllowLanes(form);
                    CombineInstance instance = Instance(source);
                    instance.transform = placement.matrix;
                    Mesh* destination = MakeMesh();
                    CombineMeshes(&instance, 1, *destination, true, true);
                    const AABB combined = destination->GetLocalAABB();
                    EXPECT_EQ(std::signbit(firstZero), std::signbit(combined.m_Center.z)) << label;
                    destination->RecalculateBounds();
                    const AABB recalculated = destination->GetLocalAABB();
                    EXPECT_EQ(0, std::memcmp(&combined, &recalculated, sizeof(AABB))) << label;
                }
}

// An additional streams mesh that has given up its CPU copy keeps its layout but no bytes
// to read: its instance is refused as one whose mesh has none, and the others combine.
TEST_F(MeshCombineTest, AdditionalStreamsWithoutTheirVertexBytesRefuseTheInstance)
{
    Mesh* mesh = Triangle("Mesh");
    Mesh* streams = MakeMesh({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
    streams->AddChannels(ShaderChannelBit(kShaderChannelNormal));
    SetFloats(*streams, kShaderChannelNormal, 3, {0, 0, 1, 0, 0, 1, 0, 0, 1});
    streams->UploadMeshData(true);
    ASSERT_EQ(nullptr, streams->GetVertexData().GetData());
    ASSERT_TRUE(streams->GetVertexData().HasChannel(kShaderChannelNormal));
    CombineInstance withStreams = Instance(mesh);
    withStreams.additionalStreamsMesh = streams;
    const CombineInstance instances[] = {withStreams, Instance(Triangle("Other", 5))};
    Mesh* destination = MakeMesh();
    LogCapture log;
    CombineMeshes(instances, 2, *destination, true, true);
    EXPECT_EQ(1, log.Count("Cannot combine mesh: Mesh")) << log.ConsoleText();
    ASSERT_EQ(3u, destination->GetVertexCount());
    EXPECT_EQ(Vector3f(5, 0, 0), *destination->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<Vector3f>(0));
    EXPECT_FALSE(destination->GetVertexData().HasChannel(kShaderChannelNormal));
}
