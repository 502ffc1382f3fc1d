#include "Runtime/Graphics/Mesh/MeshCompression.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/PackedBitGroups.h"
#include "Runtime/Memory/GuardPageTestSupport.h"

namespace
{
class MeshCompressionTest : public MeshTest
{
protected:
    // A triangle of every packed channel: positions, normals, tangents, two texture
    // sets (of 2 and 3 components), byte colours and bone weights.
    Mesh* MakeFullMesh()
    {
        Mesh* mesh = MakeMesh();
        const uint32_t channels = ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelNormal) |
                                  ShaderChannelBit(kShaderChannelTangent) | ShaderChannelBit(kShaderChannelColor) |
                                  ShaderChannelBit(kShaderChannelTexCoord0) | ShaderChannelBit(kShaderChannelTexCoord1);
        VertexChannelsLayout formats = DefaultChannelsLayout;
        formats.Set(kShaderChannelTexCoord1, kVertexFormatFloat, 3);
        mesh->ResizeVertices(3, channels, 0, formats, DefaultStreamsLayout);
        const VertexData& data = mesh->GetVertexData();
        const Vector3f positions[] = {{-1, 0, 2}, {1, 0.5f, 2}, {0, 4, -2}};
        const Vector3f normals[] = {{0, 0, 1}, {0.6f, 0, -0.8f}, {0, 1, 0}};
        const float tangents[][4] = {{1, 0, 0, 1}, {0, 0.6f, 0.8f, -1}, {0, 0, -1, 1}};
        const uint8_t colors[][4] = {{255, 0, 0, 255}, {0, 128, 0, 255}, {0, 0, 255, 0}};
        for (uint32_t v = 0; v < 3; ++v)
        {
            *data.GetChannelIterator(kShaderChannelVertex).As<Vector3f>(v) = positions[v];
            *data.GetChannelIterator(kShaderChannelNormal).As<Vector3f>(v) = normals[v];
            std::memcpy(data.GetChannelIterator(kShaderChannelTangent).As<float>(v), tangents[v], sizeof(tangents[v]));
            std::memcpy(data.GetChannelIterator(kShaderChannelColor).As<uint8_t>(v), colors[v], 4);
            float* uv0 = data.GetChannelIterator(kShaderChannelTexCoord0).As<float>(v);
            uv0[0] = 0.5f * float(v);
            uv0[1] = 1.0f - 0.5f * float(v);
            float* uv1 = data.GetChannelIterator(kShaderChannelTexCoord1).As<float>(v);
            uv1[0] = 2.0f;
            uv1[1] = float(v);
            uv1[2] = -float(v);
        }
        BoneWeights4 weights[3];
        weights[0].weight[0] = 1.0f;
        weights[0].boneIndex[0] = 2;
        const float split[] = {0.5f, 0.3f, 0.1f, 0.1f};
        for (int slot = 0; slot < 4; ++slot)
        {
            weights[1].weight[slot] = split[slot];
            weights[1].boneIndex[slot] = slot + 1;
        }
        weights[2].weight[0] = 0.5f;
        weights[2].weight[1] = 0.5f;
        weights[2].boneIndex[0] = 3;
        weights[2].boneIndex[1] = 4;
        mesh->SetBoneWeightsCore(weights, 3);
        SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
        return mesh;
    }

    static std::vector<uint32_t> Ints(const PackedIntVector& vector)
    {
        std::vector<uint32_t> values(vector.m_NumItems);
        EXPECT_TRUE(values.empty() || UnpackInts(vector, values.data()));
        return values;
    }
};

void ExpectNear(const float* actual, const std::vector<float>& expected, float tolerance, const char* what)
{
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " component " << i;
}
} // namespace

TEST_F(MeshCompressionTest, EveryChannelComesBackWithinItsBits)
{
    Mesh* source = MakeFullMesh();
    CompressedMesh compressed;
    CompressMesh(compressed, *source, GetMeshCompressionBits(1));
    EXPECT_EQ(9u, compressed.m_Vertices.m_NumItems);
    EXPECT_EQ(20, compressed.m_Vertices.m_BitSize);
    // Set 0 of two components, set 1 of three.
    EXPECT_EQ(0x65u, compressed.m_UVInfo);
    EXPECT_EQ(3u * 2 + 3u * 3, compressed.m_UV.m_NumItems);
    EXPECT_EQ((std::vector<uint32_t>{1, 0, 0}), Ints(compressed.m_NormalSigns));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 1, 0, 0, 1}), Ints(compressed.m_TangentSigns));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Ints(compressed.m_Triangles));

    Mesh* read = MakeMesh();
    ASSERT_TRUE(DecompressMesh(compressed, *read));
    ASSERT_EQ(3u, read->GetVertexCount());
    EXPECT_EQ(source->GetAvailableChannels(), read->GetAvailableChannels());
    const VertexData& data = read->GetVertexData();
    EXPECT_EQ(kVertexFormatColor, data.GetChannel(kShaderChannelColor).format);
    EXPECT_EQ(3, GetChannelDimension(data.GetChannel(kShaderChannelTexCoord1)));
    const std::vector<std::vector<float>> positions = {{-1, 0, 2}, {1, 0.5f, 2}, {0, 4, -2}};
    const std::vector<std::vector<float>> normals = {{0, 0, 1}, {0.6f, 0, -0.8f}, {0, 1, 0}};
    const std::vector<std::vector<float>> tangents = {{1, 0, 0, 1}, {0, 0.6f, 0.8f, -1}, {0, 0, -1, 1}};
    const std::vector<std::vector<float>> uv1 = {{2, 0, 0}, {2, 1, -1}, {2, 2, -2}};
    for (uint32_t v = 0; v < 3; ++v)
    {
        ExpectNear(read->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<float>(v), positions[v], 1e-4f, "position");
        ExpectNear(read->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3).As<float>(v), normals[v], 2e-3f, "normal");
        ExpectNear(read->GetChannel(kShaderChannelTangent, kVertexFormatFloat, 4).As<float>(v), tangents[v], 2e-3f, "tangent");
        ExpectNear(read->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2).As<float>(v), {0.5f * float(v), 1.0f - 0.5f * float(v)}, 1e-4f,
                   "uv0");
        ExpectNear(read->GetChannel(kShaderChannelTexCoord1, kVertexFormatFloat, 3).As<float>(v), uv1[v], 1e-3f, "uv1");
    }
    const uint8_t* color = read->GetChannel(kShaderChannelColor, kVertexFormatColor, 4).As<uint8_t>(1);
    EXPECT_EQ((std::vector<int>{0, 128, 0, 255}), (std::vector<int>{color[0], color[1], color[2], color[3]}));
    EXPECT_EQ(6u, read->GetSharedMeshData().m_IndexBuffer.size());
    EXPECT_TRUE(read->HasFlag(Mesh::kVerticesDirty));
    EXPECT_TRUE(read->HasFlag(Mesh::kIndicesDirty));
}

TEST_F(MeshCompressionTest, BoneWeightsAreStoredIn31thsWithTheLastOneImplied)
{
    Mesh* source = MakeFullMesh();
    CompressedMesh compressed;
    CompressMesh(compressed, *source, GetMeshCompressionBits(2));
    // Vertex 0: one weight 1 (31) and its bone; vertex 1: 15, 9, 3 and four bones (the
    // fourth weight implied); vertex 2: 15 and 15 + the missing 1, two bones.
    EXPECT_EQ((std::vector<uint32_t>{31, 15, 9, 3, 15, 16}), Ints(compressed.m_Weights));
    EXPECT_EQ((std::vector<uint32_t>{2, 1, 2, 3, 4, 3, 4}), Ints(compressed.m_BoneIndices));

    Mesh* read = MakeMesh();
    ASSERT_TRUE(DecompressMesh(compressed, *read));
    const dynamic_array<BoneWeights4> weights = read->GetBoneWeights();
    ASSERT_EQ(3u, weights.size());
    const struct { float weight[4]; int32_t bone[4]; } expected[] = {
        {{1, 0, 0, 0}, {2, 0, 0, 0}},
        {{15 / 31.0f, 9 / 31.0f, 3 / 31.0f, (31 - 27) / 31.0f}, {1, 2, 3, 4}},
        {{15 / 31.0f, 16 / 31.0f, 0, 0}, {3, 4, 0, 0}},
    };
    for (size_t v = 0; v < 3; ++v)
        for (int slot = 0; slot < 4; ++slot)
        {
            EXPECT_FLOAT_EQ(expected[v].weight[slot], weights[v].weight[slot]) << "vertex " << v << " slot " << slot;
            EXPECT_EQ(expected[v].bone[slot], weights[v].boneIndex[slot]) << "vertex " << v << " slot " << slot;
        }
}

TEST_F(MeshCompressionTest, OlderRecordsWithoutSetInfoHoldOneOrTwoSetsOfTwo)
{
    const struct { uint32_t uvItems; uint32_t expectedSets; } cases[] = {
        {2 * 3, ShaderChannelBit(kShaderChannelTexCoord0)},
        {4 * 3, ShaderChannelBit(kShaderChannelTexCoord0) | ShaderChannelBit(kShaderChannelTexCoord1)},
        {5 * 3, ShaderChannelBit(kShaderChannelTexCoord0)},
    };
    for (const auto& c : cases)
    {
        CompressedMesh compressed;
        const std::vector<float> positions(9, 0.0f);
        PackFloats(compressed.m_Vertices, positions.data(), 3, 12, 3, 16, false);
        std::vector<float> uvs(c.uvItems);
        for (size_t i = 0; i < uvs.size(); ++i)
            uvs[i] = float(i);
        PackFloats(compressed.m_UV, uvs.data(), c.uvItems, c.uvItems * 4, 1, 16, true);
        Mesh* mesh = MakeMesh();
        ASSERT_TRUE(DecompressMesh(compressed, *mesh)) << c.uvItems;
        const uint32_t texCoords = mesh->GetAvailableChannels() & ~ShaderChannelBit(kShaderChannelVertex);
        EXPECT_EQ(c.expectedSets, texCoords) << c.uvItems;
        // The second set starts where the first ended.
        if ((texCoords & ShaderChannelBit(kShaderChannelTexCoord1)) != 0)
        {
            EXPECT_NEAR(6.0f, mesh->GetChannel(kShaderChannelTexCoord1, kVertexFormatFloat, 2).As<float>(0)[0], 1e-3f);
        }
    }
}

TEST_F(MeshCompressionTest, NormalsTooLongForAUnitVectorAreNormalisedAndColoursOutsideABytesRangeStayFloats)
{
    CompressedMesh compressed;
    const float position[] = {0, 0, 0};
    PackFloats(compressed.m_Vertices, position, 3, 12, 1, 16, false);
    const float pair[] = {1, 1};
    PackFloats(compressed.m_Normals, pair, 2, 8, 1, 10, false);
    const uint32_t negative = 0;
    PackInts(compressed.m_NormalSigns, &negative, 1);
    const float color[] = {0.25f, 2.0f, 0.0f, 1.0f};
    PackFloats(compressed.m_FloatColors, color, 4, 16, 1, 8, false);
    Mesh* mesh = MakeMesh();
    ASSERT_TRUE(DecompressMesh(compressed, *mesh));
    const float* normal = mesh->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3).As<float>(0);
    EXPECT_NEAR(std::sqrt(0.5f), normal[0], 1e-5f);
    EXPECT_NEAR(std::sqrt(0.5f), normal[1], 1e-5f);
    EXPECT_EQ(0.0f, normal[2]);
    EXPECT_EQ(kVertexFormatFloat, mesh->GetVertexData().GetChannel(kShaderChannelColor).format);
    EXPECT_NEAR(2.0f, mesh->GetChannel(kShaderChannelColor, kVertexFormatFloat, 4).As<float>(0)[1], 1e-2f);
}

// Directions are completed a block of vertices at a time, on vectors of four or eight
// lanes. Each must carry the bits of the rule taken one vertex at a time: z = sqrt(1 -
// x*x - y*y) with the stored sign, or a pair too long for a unit vector (or NaN) divided
// by its length with z 0. Blocks where every pair fits, blocks with a single long pair
// among fitting ones, zeros of both signs, a pair right on the unit circle, a last block
// that ends inside a group of eight, and pairs of an infinite range: NaN where the code
// is 0 and infinite elsewhere, a whole block of NaN pairs among them.
// The decoder's lane widths, narrowest first; on a processor without a width, the form
// allowing it runs the next one down.
struct DecodeLaneForm
{
    const char* name;
    bool wide, sixteen;
};
constexpr DecodeLaneForm kDecodeLaneForms[] = {{"Narrow", false, false}, {"Wide", true, false}, {"Sixteen", true, true}};

void PrintTo(const DecodeLaneForm& form, std::ostream* out)
{
    *out << form.name;
}

void AllowDecodeLanes(const DecodeLaneForm& form)
{
    AllowPackedVectorWideLanes(form.wide);
    AllowPackedVectorSixteenLanes(form.sixteen);
    AllowMeshDecompressionSixteenLanes(form.sixteen);
}

// Allows every lane width again when a test that narrowed them ends, also when one of its
// assertions stops it.
struct DecodeLanesRestored
{
    ~DecodeLanesRestored() { AllowDecodeLanes(kDecodeLaneForms[2]); }
};

class MeshDirectionBitsTest : public MeshCompressionTest, public ::testing::WithParamInterface<DecodeLaneForm>
{
protected:
    void SetUp() override
    {
        MeshCompressionTest::SetUp();
        AllowDecodeLanes(GetParam());
    }
    void TearDown() override
    {
        AllowDecodeLanes(kDecodeLaneForms[2]);
        MeshCompressionTest::TearDown();
    }
};

// The one-vertex rule's direction of stored pair i, z taken positive: the pair and the z
// that completes it, or the pair normalised with z = 0 where it is too long (counted).
static std::array<float, 3> OneVertexDirection(const std::vector<float>& stored, uint32_t i, int& tooLong)
{
    float x = stored[2 * i], y = stored[2 * i + 1], z = 0.0f;
    const float radicand = 1.0f - x * x - y * y;
    if (radicand >= 0.0f)
        z = std::sqrt(radicand);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
        ++tooLong;
    }
    return {x, y, z};
}

// The one-vertex rule's normal and tangent of a stored pair and its signs.
static void ExpectDirectionBits(const StrideIterator& normals, const StrideIterator& tangents, const std::vector<float>& stored,
                         const std::vector<uint32_t>& normalSigns, const std::vector<uint32_t>& tangentSigns, int& tooLong)
{
    for (uint32_t i = 0; i < normalSigns.size(); ++i)
    {
        const auto [x, y, z] = OneVertexDirection(stored, i, tooLong);
        const float normal[] = {x, y, normalSigns[i] != 0 ? z : -z};
        const float tangent[] = {x, y, tangentSigns[2 * i] != 0 ? z : -z, tangentSigns[2 * i + 1] != 0 ? 1.0f : -1.0f};
        EXPECT_EQ(0, std::memcmp(normal, normals.As<float>(i), sizeof(normal))) << "normal " << i;
        EXPECT_EQ(0, std::memcmp(tangent, tangents.As<float>(i), sizeof(tangent))) << "tangent " << i;
    }
}

// Decodes the mesh and checks each of its directions against the one-vertex rule; the count
// of pairs that took the normalising form, or -1 when the mesh did not decode.
static int DecodeAndExpectDirectionBits(const CompressedMesh& compressed, Mesh& mesh, const std::vector<float>& stored,
                                        const std::vector<uint32_t>& normalSigns, const std::vector<uint32_t>& tangentSigns)
{
    if (!DecompressMesh(compressed, mesh))
    {
        ADD_FAILURE() << "the mesh did not decode";
        return -1;
    }
    const StrideIterator normals = mesh.GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3);
    const StrideIterator tangents = mesh.GetChannel(kShaderChannelTangent, kVertexFormatFloat, 4);
    if (!normals || !tangents)
    {
        ADD_FAILURE() << "the decoded mesh has no normals or tangents";
        return -1;
    }
    int tooLong = 0;
    ExpectDirectionBits(normals, tangents, stored, normalSigns, tangentSigns, tooLong);
    return tooLong;
}

INSTANTIATE_TEST_SUITE_P(Widths, MeshDirectionBitsTest, ::testing::ValuesIn(kDecodeLaneForms),
                         [](const ::testing::TestParamInfo<DecodeLaneForm>& info) { return info.param.name; });

TEST_P(MeshDirectionBitsTest, InfiniteRangesGiveNaNOrNormalisedPairsWhateverTheirBlock)
{
    // Vertices 0-299 store the lowest value, code 0, in both components (NaN), the rest
    // other codes (infinite): the first block holds NaN pairs only, the second both.
    const uint32_t v = 603;
    std::vector<float> pairs(2 * v), positions(3 * v, 0.0f);
    std::vector<uint32_t> normalSigns(v), tangentSigns(2 * v);
    for (uint32_t i = 0; i < v; ++i)
    {
        pairs[2 * i] = i < 300 ? -0.5f : float(i % 7) * 0.25f - 0.25f;
        pairs[2 * i + 1] = i < 300 ? -0.5f : 1.0f;
        normalSigns[i] = i % 2;
        tangentSigns[2 * i] = i % 3 == 0;
        tangentSigns[2 * i + 1] = i % 4 == 0;
    }
    CompressedMesh compressed;
    PackFloats(compressed.m_Vertices, positions.data(), 3, 12, v, 16, false);
    for (PackedFloatVector* packed : {&compressed.m_Normals, &compressed.m_Tangents})
    {
        PackFloats(*packed, pairs.data(), 2, 8, v, 10, false);
        packed->m_Range = std::numeric_limits<float>::infinity();
    }
    PackInts(compressed.m_NormalSigns, normalSigns.data(), v);
    PackInts(compressed.m_TangentSigns, tangentSigns.data(), 2 * v);
    std::vector<float> stored(2 * v);
    ASSERT_TRUE(UnpackFloats(compressed.m_Normals, stored.data(), 2, 8, 0, -1));
    ASSERT_NE(stored[0], stored[0]);

    const int tooLong = DecodeAndExpectDirectionBits(compressed, *MakeMesh(), stored, normalSigns, tangentSigns);
    EXPECT_EQ(int(v), tooLong);
}

TEST_P(MeshDirectionBitsTest, DecodedDirectionsCarryTheBitsOfTheRuleTakenVertexByVertex)
{
    const uint32_t v = 1300;
    std::vector<float> pairs(2 * v), positions(3 * v, 0.0f);
    std::vector<uint32_t> normalSigns(v), tangentSigns(2 * v);
    for (uint32_t i = 0; i < v; ++i)
    {
        // Within the unit circle up to vertex 600, then the whole square.
        const float spread = i < 600 ? 0.7f : 1.0f;
        pairs[2 * i] = spread * std::sin(float(i) * 0.37f);
        pairs[2 * i + 1] = spread * std::cos(float(i) * 0.91f);
        normalSigns[i] = i % 3 != 0;
        tangentSigns[2 * i] = i % 2;
        tangentSigns[2 * i + 1] = i % 5 != 0;
    }
    pairs[2 * 300] = 0.99f; // one long pair in a block that otherwise fits
    pairs[2 * 300 + 1] = 0.99f;
    pairs[2 * 10] = 0.0f;
    pairs[2 * 10 + 1] = -0.0f;
    pairs[2 * 11] = 1.0f;
    pairs[2 * 11 + 1] = 0.0f;
    positions[0] = 1.0f;
    CompressedMesh compressed;
    PackFloats(compressed.m_Vertices, positions.data(), 3, 12, v, 16, false);
    for (PackedFloatVector* packed : {&compressed.m_Normals, &compressed.m_Tangents})
        PackFloats(*packed, pairs.data(), 2, 8, v, 24, false);
    PackInts(compressed.m_NormalSigns, normalSigns.data(), v);
    PackInts(compressed.m_TangentSigns, tangentSigns.data(), 2 * v);
    std::vector<float> stored(2 * v);
    ASSERT_TRUE(UnpackFloats(compressed.m_Normals, stored.data(), 2, 8, 0, -1));

    const int tooLong = DecodeAndExpectDirectionBits(compressed, *MakeMesh(), stored, normalSigns, tangentSigns);
    // Both forms were taken.
    EXPECT_GT(tooLong, 100);
    EXPECT_LT(tooLong, int(v) - 600);
}

// Positions, normals and one or two texture sets of two: each vertex holds the channels
// side by side, and decodes to the bits the packed vectors and the one-vertex rule give,
// NaN and infinite positions, long pairs and zeros of both signs among them, across whole
// and partial blocks and groups, for bit sizes from a few to 24 and for normals whose
// signs are all 0 (and so take no bits). With one set the vertices lie 32 bytes apart; a
// second set puts them further apart, and is unpacked beside the whole vertices, which are
// then written a stride on.
TEST_P(MeshDirectionBitsTest, VerticesOfPositionsNormalsAndOneOrTwoTextureSetsCarryTheBitsOfEachChannel)
{
    const struct { int positionBits, normalBits, texCoordBits; bool negativeNormals, secondSet; } cases[] = {
        {20, 10, 16, false, false},
        {24, 24, 24, true, false},
        {8, 3, 8, false, false},
        {13, 17, 5, true, false},
        {20, 10, 16, false, true},
        {13, 17, 5, false, true},
    };
    for (const auto& form : cases)
    {
        SCOPED_TRACE(testing::Message() << form.positionBits << ", " << form.normalBits << " and " << form.texCoordBits << " bits"
                                        << (form.secondSet ? ", two texture sets" : ", one texture set"));
        const uint32_t v = 603;
        const uint32_t texCoordItems = 2 * v * (form.secondSet ? 2 : 1);
        std::vector<float> positions(3 * v), pairs(2 * v), texCoords(texCoordItems);
        std::vector<uint32_t> normalSigns(v);
        for (uint32_t i = 0; i < v; ++i)
        {
            for (int c = 0; c < 3; ++c)
                positions[3 * i + c] = std::sin(float(i * 3 + uint32_t(c)) * 0.11f) * 40.0f;
            const float spread = i % 97 == 5 ? 1.0f : 0.7f;
            pairs[2 * i] = spread * std::sin(float(i) * 0.37f);
            pairs[2 * i + 1] = i % 97 == 5 ? 0.99f : spread * std::cos(float(i) * 0.91f);
            // The first set's pairs, then the second set's.
            texCoords[2 * i] = float(i) / float(v);
            texCoords[2 * i + 1] = 1.0f - float(i % 31) / 31.0f;
            if (form.secondSet)
            {
                texCoords[2 * v + 2 * i] = float(i % 17) / 17.0f;
                texCoords[2 * v + 2 * i + 1] = float(i % 5) / 5.0f;
            }
            normalSigns[i] = !form.negativeNormals && i % 3 != 0;
        }
        pairs[2 * 10] = 0.0f;
        pairs[2 * 10 + 1] = -0.0f;
        CompressedMesh compressed;
        PackFloats(compressed.m_Vertices, positions.data(), 3, 12, v, form.positionBits, false);
        PackFloats(compressed.m_Normals, pairs.data(), 2, 8, v, form.normalBits, false);
        PackInts(compressed.m_NormalSigns, normalSigns.data(), v);
        PackFloats(compressed.m_UV, texCoords.data(), texCoordItems, texCoordItems * sizeof(float), 1, form.texCoordBits, true);
        compressed.m_UVInfo = (4u | 1u) | (form.secondSet ? (4u | 1u) << 4 : 0u);
        // An infinite range makes code 0 NaN and every other code infinite; a NaN start makes
        // every value NaN.
        PackedFloatVector infinitePositions = compressed.m_Vertices;
        infinitePositions.m_Range = std::numeric_limits<float>::infinity();
        PackedFloatVector notANumberStart = compressed.m_Vertices;
        notANumberStart.m_Start = std::numeric_limits<float>::quiet_NaN();
        for (const PackedFloatVector& packedPositions : {compressed.m_Vertices, infinitePositions, notANumberStart})
        {
            compressed.m_Vertices = packedPositions;
            std::vector<float> storedPositions(3 * v), storedPairs(2 * v), storedTexCoords(texCoordItems);
            ASSERT_TRUE(UnpackFloats(compressed.m_Vertices, storedPositions.data(), 3, 12, 0, -1));
            ASSERT_TRUE(UnpackFloats(compressed.m_Normals, storedPairs.data(), 2, 8, 0, -1));
            ASSERT_TRUE(UnpackFloats(compressed.m_UV, storedTexCoords.data(), 2, 8, 0, -1));
            Mesh* mesh = MakeMesh();
            ASSERT_TRUE(DecompressMesh(compressed, *mesh));
            const StrideIterator decodedPositions = mesh->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
            const StrideIterator normals = mesh->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3);
            const StrideIterator decodedTexCoords = mesh->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2);
            const StrideIterator secondTexCoords = mesh->GetChannel(kShaderChannelTexCoord1, kVertexFormatFloat, 2);
            ASSERT_TRUE(decodedPositions && normals && decodedTexCoords);
            ASSERT_EQ(form.secondSet, bool(secondTexCoords));
            if (form.secondSet)
            {
                EXPECT_GT(decodedPositions.stride, 8 * sizeof(float));
            }
            else
            {
                EXPECT_EQ(decodedPositions.stride, 8 * sizeof(float));
            }
            int tooLong = 0;
            for (uint32_t i = 0; i < v; ++i)
            {
                const auto [x, y, z] = OneVertexDirection(storedPairs, i, tooLong);
                const float normal[] = {x, y, normalSigns[i] != 0 ? z : -z};
                EXPECT_EQ(0, std::memcmp(&storedPositions[3 * i], decodedPositions.As<float>(i), 3 * sizeof(float))) << "position " << i;
                EXPECT_EQ(0, std::memcmp(normal, normals.As<float>(i), sizeof(normal))) << "normal " << i;
                EXPECT_EQ(0, std::memcmp(&storedTexCoords[2 * i], decodedTexCoords.As<float>(i), 2 * sizeof(float))) << "first set " << i;
                if (form.secondSet)
                {
                    EXPECT_EQ(0, std::memcmp(&storedTexCoords[2 * v + 2 * i], secondTexCoords.As<float>(i), 2 * sizeof(float))) << "second set " << i;
                }
            }
            EXPECT_GT(tooLong, 0);
        }
    }
}

// Indices of 16 bits for a 32-bit buffer are widened a share at a time while whole vertices
// are decoded, and the rest after them. Counts below one share, a last share cut short,
// more indices than the shares take, vertices too few for a whole group, a vertex count
// 16-bit items cannot reach, and an index at the vertex count in a share, in the rest and
// first: each index comes back as stored, the vertices are unchanged, and an index out of
// range leaves the mesh as it was.
TEST_P(MeshDirectionBitsTest, SixteenBitIndicesForAWideBufferComeBackBesideWholeVertices)
{
    const struct { uint32_t vertices; uint32_t indices; int64_t outside; } cases[] = {
        {603, 3000, -1}, {603, 5, -1},   {603, 100003, -1}, {7, 40, -1},       {65536, 393222, -1},
        {603, 3000, 49}, {603, 3000, 2999}, {603, 3000, 0}, {603, 100003, 99990},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, " << c.indices << " indices, outside at " << c.outside);
        const uint32_t v = c.vertices;
        std::vector<float> positions(3 * v), pairs(2 * v), texCoords(2 * v);
        std::vector<uint32_t> normalSigns(v);
        for (uint32_t i = 0; i < v; ++i)
        {
            for (int k = 0; k < 3; ++k)
                positions[3 * i + k] = std::sin(float(i * 3 + uint32_t(k)) * 0.11f) * 40.0f;
            pairs[2 * i] = 0.7f * std::sin(float(i) * 0.37f);
            pairs[2 * i + 1] = 0.7f * std::cos(float(i) * 0.91f);
            texCoords[2 * i] = float(i % 1000) / 1000.0f;
            texCoords[2 * i + 1] = 1.0f - float(i % 31) / 31.0f;
            normalSigns[i] = i % 3 != 0;
        }
        CompressedMesh compressed;
        PackFloats(compressed.m_Vertices, positions.data(), 3, 12, v, 20, false);
        PackFloats(compressed.m_Normals, pairs.data(), 2, 8, v, 10, false);
        PackInts(compressed.m_NormalSigns, normalSigns.data(), v);
        PackFloats(compressed.m_UV, texCoords.data(), 2 * v, 2 * v * sizeof(float), 1, 16, true);
        compressed.m_UVInfo = 4u | 1u;
        // Laid out as little-endian 16-bit items, whatever the largest needs.
        std::vector<uint32_t> indices(c.indices);
        for (uint32_t i = 0; i < c.indices; ++i)
            indices[i] = uint32_t((uint64_t(i) * 7919u + i / 5) % v);
        if (c.outside >= 0)
            indices[size_t(c.outside)] = v;
        PackedIntVector& packed = compressed.m_Triangles;
        packed.m_NumItems = c.indices;
        packed.m_BitSize = 16;
        packed.m_Data.resize_initialized(2 * size_t(c.indices), 0);
        for (uint32_t i = 0; i < c.indices; ++i)
        {
            packed.m_Data[2 * size_t(i)] = uint8_t(indices[i]);
            packed.m_Data[2 * size_t(i) + 1] = uint8_t(indices[i] >> 8);
        }
        std::vector<float> storedPositions(3 * v), storedTexCoords(2 * v);
        ASSERT_TRUE(UnpackFloats(compressed.m_Vertices, storedPositions.data(), 3, 12, 0, -1));
        ASSERT_TRUE(UnpackFloats(compressed.m_UV, storedTexCoords.data(), 2, 8, 0, -1));

        Mesh* mesh = MakeMesh();
        mesh->GetSharedMeshData().m_IndexFormat = kMeshIndexFormat32;
        mesh->GetSharedMeshData().m_IndexBuffer.resize_initialized(12, 0xAB);
        const dynamic_array<uint8_t> before = mesh->GetSharedMeshData().m_IndexBuffer;
        LogCapture log;
        const bool sound = c.outside < 0;
        ASSERT_EQ(sound, DecompressMesh(compressed, *mesh));
        EXPECT_EQ(sound ? 0 : 1, log.Count("Corrupt compressed mesh"));
        const dynamic_array<uint8_t>& bytes = mesh->GetSharedMeshData().m_IndexBuffer;
        if (!sound)
        {
            EXPECT_EQ(0u, mesh->GetVertexCount());
            ASSERT_EQ(before.size(), bytes.size());
            EXPECT_EQ(0, std::memcmp(before.data(), bytes.data(), before.size()));
            continue;
        }
        ASSERT_EQ(4 * size_t(c.indices), bytes.size());
        for (uint32_t i = 0; i < c.indices; ++i)
        {
            uint32_t value = 0;
            std::memcpy(&value, bytes.data() + 4 * size_t(i), 4);
            ASSERT_EQ(indices[i], value) << "index " << i;
        }
        const StrideIterator decodedPositions = mesh->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
        const StrideIterator decodedTexCoords = mesh->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2);
        ASSERT_TRUE(decodedPositions && decodedTexCoords);
        for (uint32_t i = 0; i < v; ++i)
        {
            ASSERT_EQ(0, std::memcmp(&storedPositions[3 * i], decodedPositions.As<float>(i), 3 * sizeof(float))) << "position " << i;
            ASSERT_EQ(0, std::memcmp(&storedTexCoords[2 * i], decodedTexCoords.As<float>(i), 2 * sizeof(float))) << "texture pair " << i;
        }
    }
}

// A float vector of `items` items of `bits` bits over exactly sized data of all-ones bytes,
// zero bytes and mixed bits (seed picks the mix), the last byte's unused bits 0.
static void FillPackedFloats(PackedFloatVector& vector, uint32_t items, uint32_t bits, float range, float start, uint32_t seed)
{
    vector.m_NumItems = items;
    vector.m_BitSize = uint8_t(bits);
    vector.m_Range = range;
    vector.m_Start = start;
    vector.m_Data.resize_initialized(PackedByteCount(items, bits), 0);
    for (size_t i = 0; i < vector.m_Data.size(); ++i)
        vector.m_Data[i] = i % 7 == 0 ? 0xFF : i % 7 == 1 ? 0x00 : uint8_t((i * 2654435761u + seed) >> 13);
    const uint32_t lastBits = items * bits % 8;
    if (lastBits != 0)
        vector.m_Data[vector.m_Data.size() - 1] &= uint8_t((1u << lastBits) - 1u);
}

// Positions, normal pairs and texture pairs of every bit size the whole-vertex groups read,
// under zero, negative, huge, tiny, infinite and NaN ranges and starts of both zero signs,
// negative, subnormal and near the largest float, over codes of all ones, all zeros and
// mixed bits: each value decodes to float(range / maxValue * code + start) computed in
// double, bit for bit, and each normal to the one-vertex rule over those pairs, in whole
// groups, the groups' rest and a second block. Code 0 under a range of sign bit 1 is -0
// beside a start of -0 and +0 beside one of +0; the largest range from the largest start
// turns every other code infinite, and so the normals NaN.
TEST_P(MeshDirectionBitsTest, EdgeRangesAndStartsDecodeByTheItemRuleAtEveryGroupedBitSize)
{
    const auto floatOf = [](uint32_t bits) { uint32_t b = bits; float f; std::memcpy(&f, &b, sizeof(f)); return f; };
    const struct { float range, start; } scales[] = {
        {0.0f, 0.0f},       {-0.0f, -0.0f},    {7.3f, -2.1f},         {3.0e38f, -1.5e38f},
        {floatOf(0x7F7FFFFFu), floatOf(0xFF7FFFFFu)}, {1.0e-45f, 1.0e-40f}, {-5.5f, 12345.678f}, {std::numeric_limits<float>::infinity(), -1.0f},
        {-0.0f, 0.0f},      {0.0f, -0.0f},     {-7.3f, -0.0f},        {-7.3f, 0.0f},
        {floatOf(0x7F7FFFFFu), floatOf(0x7F7FFFFFu)}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}, {7.3f, 0.0f},
    };
    constexpr uint32_t v = 267;
    // The item rule over the stored bits.
    auto values = [](const PackedFloatVector& vector) {
        const uint32_t bits = vector.m_BitSize;
        const double step = double(vector.m_Range) / double((1u << bits) - 1u);
        std::vector<float> out(vector.m_NumItems);
        for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        {
            uint32_t code = 0;
            for (uint32_t b = 0; b < bits; ++b)
            {
                const uint64_t bit = uint64_t(i) * bits + b;
                code |= uint32_t((vector.m_Data[bit / 8] >> (bit % 8)) & 1) << b;
            }
            out[i] = float(step * double(code) + double(vector.m_Start));
        }
        return out;
    };
    for (uint32_t bits = 1; bits <= kMaxPackedGroupBits; ++bits)
        for (const auto& scale : scales)
        {
            const uint32_t pairBits = (bits + 6) % kMaxPackedGroupBits + 1, texCoordBits = (bits + 12) % kMaxPackedGroupBits + 1;
            SCOPED_TRACE(testing::Message() << bits << ", " << pairBits << " and " << texCoordBits << " bits, range " << scale.range << ", start "
                                            << scale.start);
            CompressedMesh compressed;
            FillPackedFloats(compressed.m_Vertices, 3 * v, bits, scale.range, scale.start, 1);
            FillPackedFloats(compressed.m_Normals, 2 * v, pairBits, scale.range, scale.start, 2);
            FillPackedFloats(compressed.m_UV, 2 * v, texCoordBits, scale.range, scale.start, 3);
            compressed.m_UVInfo = 4u | 1u;
            std::vector<uint32_t> normalSigns(v);
            for (uint32_t i = 0; i < v; ++i)
                normalSigns[i] = (i * 7 + bits) % 3 != 0;
            PackInts(compressed.m_NormalSigns, normalSigns.data(), v);
            const std::vector<float> positions = values(compressed.m_Vertices), pairs = values(compressed.m_Normals),
                                     texCoords = values(compressed.m_UV);
            Mesh* mesh = MakeMesh();
            ASSERT_TRUE(DecompressMesh(compressed, *mesh));
            const StrideIterator decodedPositions = mesh->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
            const StrideIterator normals = mesh->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3);
            const StrideIterator decodedTexCoords = mesh->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2);
            ASSERT_TRUE(decodedPositions && normals && decodedTexCoords);
            ASSERT_EQ(8 * sizeof(float), decodedPositions.stride);
            int tooLong = 0;
            for (uint32_t i = 0; i < v; ++i)
            {
                const auto [x, y, z] = OneVertexDirection(pairs, i, tooLong);
                const float normal[] = {x, y, normalSigns[i] != 0 ? z : -z};
                ASSERT_EQ(0, std::memcmp(&positions[3 * i], decodedPositions.As<float>(i), 3 * sizeof(float))) << "position " << i;
                ASSERT_EQ(0, std::memcmp(normal, normals.As<float>(i), sizeof(normal))) << "normal " << i;
                ASSERT_EQ(0, std::memcmp(&texCoords[2 * i], decodedTexCoords.As<float>(i), 2 * sizeof(float))) << "texture pair " << i;
            }
        }
}

// Records whose positions, normal pairs, texture pairs and normal signs each end right
// before a page that faults when read, at every bit size the whole-vertex groups read and
// for vertex counts on and off a multiple of eight: the groups' loads stop inside each
// vector (a read past one faults), and the mesh gets the bytes the same record decodes to
// from data with room after it.
TEST_P(MeshDirectionBitsTest, WholeVerticesFromDataEndingRightBeforeAnInaccessiblePageStopInsideIt)
{
    const uint32_t vertexCounts[] = {8, 13, 64, 267};
    for (uint32_t bits = 1; bits <= kMaxPackedGroupBits; ++bits)
        for (uint32_t v : vertexCounts)
        {
            const uint32_t pairBits = (bits + 6) % kMaxPackedGroupBits + 1, texCoordBits = (bits + 12) % kMaxPackedGroupBits + 1;
            SCOPED_TRACE(testing::Message() << bits << ", " << pairBits << " and " << texCoordBits << " bits, " << v << " vertices");
            CompressedMesh compressed;
            FillPackedFloats(compressed.m_Vertices, 3 * v, bits, 7.3f, -2.1f, 1);
            FillPackedFloats(compressed.m_Normals, 2 * v, pairBits, 1.4f, -0.7f, 2);
            FillPackedFloats(compressed.m_UV, 2 * v, texCoordBits, 1.0f, 0.0f, 3);
            compressed.m_UVInfo = 4u | 1u;
            std::vector<uint32_t> normalSigns(v);
            for (uint32_t i = 0; i < v; ++i)
                normalSigns[i] = (i * 7 + bits) % 3 != 0;
            PackInts(compressed.m_NormalSigns, normalSigns.data(), v);
            Mesh* roomy = MakeMesh();
            ASSERT_TRUE(DecompressMesh(compressed, *roomy));
            const BytesBeforeGuardPage positions(compressed.m_Vertices.m_Data), pairs(compressed.m_Normals.m_Data),
                texturePairs(compressed.m_UV.m_Data), signs(compressed.m_NormalSigns.m_Data);
            positions.Wrap(compressed.m_Vertices.m_Data);
            pairs.Wrap(compressed.m_Normals.m_Data);
            texturePairs.Wrap(compressed.m_UV.m_Data);
            signs.Wrap(compressed.m_NormalSigns.m_Data);
            Mesh* guarded = MakeMesh();
            ASSERT_TRUE(DecompressMesh(compressed, *guarded));
            const VertexData& expected = roomy->GetVertexData();
            const VertexData& decoded = guarded->GetVertexData();
            ASSERT_EQ(8 * sizeof(float), decoded.GetChannelIterator(kShaderChannelVertex).stride);
            ASSERT_EQ(expected.GetDataSize(), decoded.GetDataSize());
            EXPECT_EQ(0, std::memcmp(expected.GetData(), decoded.GetData(), size_t(decoded.GetDataSize())));
        }
}

// The same records decoded on four, eight and sixteen lanes give the same vertex and index
// bytes (16-bit indices widened beside the vertices where the vertex count needs 16 bits),
// NaN payloads and zero signs included: the benchmark's bit sizes, even-then-odd and
// in-order normal pairs, whole-byte and other texture pairs, starts of +0 and others, every
// range the converters part on, and vertex counts that end inside a group and a block.
TEST_F(MeshCompressionTest, EveryLaneFormDecodesTheSameBytes)
{
    const DecodeLanesRestored restored;
    const struct { uint32_t positionBits, pairBits, texCoordBits; float range, start; uint32_t vertices; } cases[] = {
        {20, 10, 16, 2.0f, 0.0f, 65536},
        {20, 10, 16, 2.0f, 0.0f, 40003},
        {20, 10, 16, 2.0f, -1.0f, 603},
        {25, 17, 8, -7.3f, 0.0f, 603},
        {13, 16, 24, 7.3f, -2.1f, 267},
        {7, 3, 11, 1.0e-45f, 1.0e-40f, 600},
        {19, 21, 1, std::numeric_limits<float>::infinity(), -1.0f, 603},
        {16, 12, 16, -0.0f, -0.0f, 264},
        {24, 9, 13, 3.0e38f, -1.5e38f, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.positionBits << ", " << c.pairBits << " and " << c.texCoordBits << " bits, range " << c.range
                                        << ", start " << c.start << ", " << c.vertices << " vertices");
        const uint32_t v = c.vertices;
        CompressedMesh compressed;
        FillPackedFloats(compressed.m_Vertices, 3 * v, c.positionBits, c.range, c.start, 1);
        FillPackedFloats(compressed.m_Normals, 2 * v, c.pairBits, c.range, c.start, 2);
        FillPackedFloats(compressed.m_UV, 2 * v, c.texCoordBits, c.range, c.start, 3);
        compressed.m_UVInfo = 4u | 1u;
        std::vector<uint32_t> normalSigns(v), indices(3 * v);
        for (uint32_t i = 0; i < v; ++i)
            normalSigns[i] = (i * 7 + c.pairBits) % 3 != 0;
        for (uint32_t i = 0; i < 3 * v; ++i)
            indices[i] = (i * 40503u) % v;
        PackInts(compressed.m_NormalSigns, normalSigns.data(), v);
        PackInts(compressed.m_Triangles, indices.data(), 3 * v);
        std::vector<uint8_t> narrowVertices, narrowIndices;
        for (const DecodeLaneForm& form : kDecodeLaneForms)
        {
            SCOPED_TRACE(form.name);
            AllowDecodeLanes(form);
            Mesh* mesh = MakeMesh();
            mesh->GetSharedMeshData().m_IndexFormat = kMeshIndexFormat32;
            ASSERT_TRUE(DecompressMesh(compressed, *mesh));
            const VertexData& data = mesh->GetVertexData();
            ASSERT_EQ(8 * sizeof(float), data.GetChannelIterator(kShaderChannelVertex).stride);
            const uint8_t* vertexBytes = data.GetData();
            const std::vector<uint8_t> vertices(vertexBytes, vertexBytes + data.GetDataSize());
            const dynamic_array<uint8_t>& indexBuffer = mesh->GetSharedMeshData().m_IndexBuffer;
            const std::vector<uint8_t> indexBytes(indexBuffer.begin(), indexBuffer.end());
            if (!form.wide)
            {
                narrowVertices = vertices;
                narrowIndices = indexBytes;
                continue;
            }
            EXPECT_TRUE(vertices == narrowVertices);
            EXPECT_TRUE(indexBytes == narrowIndices);
        }
    }
}

// Whole vertices whose normals are completed a run of sixteen groups of eight at a time,
// with pairs too long for a unit vector in the last group of every run: in its first or
// its last lane, in runs cut short by the end of a block or of the mesh, and in the last
// whole groups before a block's rest, for vertex counts on and off a multiple of eight and
// of a run. Pairs of an infinite range put NaN (code 0) in runs of NaN groups alone and in
// runs that mix them with infinite pairs; such a range is decoded item by item, so pairs
// from the largest start over the largest range (the largest float at code 0, infinite at
// every other code) put infinite pairs, NaN once normalised, in every group of the runs.
// Each normal carries the one-vertex rule's bits.
TEST_P(MeshDirectionBitsTest, WholeVerticesCompletePairsTooLongOrNaNInTheLastGroupOfEachRun)
{
    const struct { uint32_t vertices; uint32_t lane; bool infiniteRange; bool largestStart = false; } cases[] = {
        {8, 7, false},   {15, 7, false},  {120, 7, false},  {128, 0, false}, {128, 7, false}, {136, 7, false},
        {256, 7, false}, {376, 0, false}, {603, 7, false},  {1000, 0, false}, {1000, 7, false},
        {128, 7, true},  {136, 0, true},  {603, 7, true},   {603, 7, false, true},
    };
    // The decoder's kVertexBlock, the vertices it takes a block at a time: the block ends
    // this table reaches move with it.
    constexpr uint32_t kVertexBlock = 256;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, lane " << c.lane << (c.infiniteRange ? ", infinite range" : "")
                                        << (c.largestStart ? ", largest start" : ""));
        const uint32_t v = c.vertices;
        std::vector<float> positions(3 * v), pairs(2 * v), texCoords(2 * v);
        std::vector<uint32_t> normalSigns(v);
        for (uint32_t i = 0; i < v; ++i)
        {
            const uint32_t blockStart = i / kVertexBlock * kVertexBlock;
            const uint32_t wholeGroupsOfBlock = std::min(kVertexBlock, v - blockStart) / 8;
            const uint32_t groupOfBlock = (i - blockStart) / 8;
            // The decoder may stop its groups a little before a block's end where their loads
            // would pass the data, so the last few groups of a block all hold one.
            const bool lastOfRun = groupOfBlock % 16 == 15 || groupOfBlock + 3 >= wholeGroupsOfBlock;
            const bool marked = i % 8 == c.lane && lastOfRun;
            for (uint32_t k = 0; k < 3; ++k)
                positions[3 * i + k] = std::sin(float(3 * i + k) * 0.13f) * 20.0f;
            if (c.infiniteRange)
            {
                // The lowest value is code 0, NaN under an infinite range, and the others are
                // infinite; every pair of the first run has a NaN.
                pairs[2 * i] = marked && i >= 128 ? 0.5f : -0.5f;
                pairs[2 * i + 1] = marked ? 1.0f : -0.5f;
            }
            else
            {
                pairs[2 * i] = marked ? 0.99f : 0.6f * std::sin(float(i) * 0.37f);
                pairs[2 * i + 1] = marked ? 0.99f : 0.6f * std::cos(float(i) * 0.91f);
            }
            texCoords[2 * i] = float(i % 29) / 29.0f;
            texCoords[2 * i + 1] = float(i % 11) / 11.0f;
            normalSigns[i] = i % 3 != 0;
        }
        CompressedMesh compressed;
        PackFloats(compressed.m_Vertices, positions.data(), 3, 12, v, 16, false);
        PackFloats(compressed.m_Normals, pairs.data(), 2, 8, v, 10, false);
        if (c.infiniteRange)
            compressed.m_Normals.m_Range = std::numeric_limits<float>::infinity();
        if (c.largestStart)
            compressed.m_Normals.m_Range = compressed.m_Normals.m_Start = std::numeric_limits<float>::max();
        PackInts(compressed.m_NormalSigns, normalSigns.data(), v);
        PackFloats(compressed.m_UV, texCoords.data(), 2 * v, 2 * v * sizeof(float), 1, 16, true);
        compressed.m_UVInfo = 4u | 1u;
        std::vector<float> storedPairs(2 * v);
        ASSERT_TRUE(UnpackFloats(compressed.m_Normals, storedPairs.data(), 2, 8, 0, -1));
        Mesh* mesh = MakeMesh();
        ASSERT_TRUE(DecompressMesh(compressed, *mesh));
        const StrideIterator normals = mesh->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3);
        ASSERT_TRUE(normals);
        ASSERT_EQ(8 * sizeof(float), normals.stride);
        int tooLong = 0;
        for (uint32_t i = 0; i < v; ++i)
        {
            const auto [x, y, z] = OneVertexDirection(storedPairs, i, tooLong);
            const float normal[] = {x, y, normalSigns[i] != 0 ? z : -z};
            EXPECT_EQ(0, std::memcmp(normal, normals.As<float>(i), sizeof(normal))) << "normal " << i;
        }
        EXPECT_GT(tooLong, 0);
    }
}

// Each damage on a sound record of two triangles over four vertices: the error, and
// the mesh it was decoded into keeps what it had.
TEST_F(MeshCompressionTest, RecordsWhoseCountsDoNotFitAreCorruptAndLeaveTheMesh)
{
    const struct { const char* name; std::function<void(CompressedMesh&)> damage; } cases[] = {
        {"positions not in threes", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 10; }},
        {"normals not 2V", [](CompressedMesh& c) { c.m_Normals.m_NumItems = 6; }},
        {"normal signs not V", [](CompressedMesh& c) { c.m_NormalSigns.m_NumItems = 3; }},
        {"tangent signs not 2V", [](CompressedMesh& c) { c.m_TangentSigns.m_NumItems = 4; }},
        {"tangents not 2V", [](CompressedMesh& c) { c.m_Tangents.m_NumItems = 6; }},
        {"tangents without their signs", [](CompressedMesh& c) { c.m_TangentSigns = PackedIntVector(); }},
        {"normals without their signs", [](CompressedMesh& c) { c.m_NormalSigns = PackedIntVector(); }},
        {"colours not 4V", [](CompressedMesh& c) { c.m_FloatColors.m_NumItems = 12; }},
        {"texture sets beyond the items", [](CompressedMesh& c) { c.m_UVInfo |= 0x5u << 8; }},
        {"position bytes cut short", [](CompressedMesh& c) { c.m_Vertices.m_Data.resize_uninitialized(c.m_Vertices.m_Data.size() - 1); }},
        // The mesh's texture coordinates, normals and tangents are all 0, which packs to no
        // bytes: any bits per item run past them.
        {"texture bits past their bytes", [](CompressedMesh& c) { c.m_UV.m_BitSize = 8; }},
        {"normal bits past their bytes", [](CompressedMesh& c) { c.m_Normals.m_BitSize = 3; }},
        {"tangent bits past their bytes", [](CompressedMesh& c) { c.m_Tangents.m_BitSize = 24; }},
        // No normal or tangent points along +z, so their signs are all 0 and take no bytes.
        {"normal sign bits past their bytes", [](CompressedMesh& c) { c.m_NormalSigns.m_BitSize = 8; }},
        {"tangent sign bits past their bytes", [](CompressedMesh& c) { c.m_TangentSigns.m_BitSize = 2; }},
        {"bits above an item", [](CompressedMesh& c) { c.m_Triangles.m_BitSize = 40; }},
        {"index past the vertices", [](CompressedMesh& c) {
             const uint32_t indices[] = {0, 1, 2, 0, 2, 4};
             PackInts(c.m_Triangles, indices, 6);
         }},
        {"weights run out", [](CompressedMesh& c) {
             const uint32_t weights[] = {31, 31, 31};
             PackInts(c.m_Weights, weights, 3);
         }},
        {"bone indices run out", [](CompressedMesh& c) {
             const uint32_t bones[] = {1, 2, 3};
             PackInts(c.m_BoneIndices, bones, 3);
         }},
        {"more vertices than a mesh may have", [](CompressedMesh& c) {
             c.m_Vertices.m_NumItems = 3u << 22;
             c.m_Vertices.m_BitSize = 0;
             c.m_Vertices.m_Data.clear();
             c.m_Normals = PackedFloatVector();
             c.m_Tangents = PackedFloatVector();
             c.m_FloatColors = PackedFloatVector();
             c.m_UV = PackedFloatVector();
             c.m_UVInfo = 0;
             c.m_Weights = PackedIntVector();
         }},
    };
    Mesh* source = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    source->AddChannels(ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTangent) |
                        ShaderChannelBit(kShaderChannelColor) | ShaderChannelBit(kShaderChannelTexCoord0));
    SetIndices(*source, {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles);
    BoneWeights4 weights[4];
    for (BoneWeights4& w : weights)
        w.weight[0] = 1.0f;
    source->SetBoneWeightsCore(weights, 4);
    CompressedMesh sound;
    CompressMesh(sound, *source, GetMeshCompressionBits(1));
    Mesh* kept = MakeMesh({{5, 5, 5}});
    SetIndices(*kept, {0, 0, 0}, kMeshTopologyTriangles);
    {
        LogCapture log;
        ASSERT_TRUE(DecompressMesh(sound, *MakeMesh()));
        EXPECT_EQ(0, log.CountOfType(kLogTypeError));
    }
    for (const auto& c : cases)
    {
        CompressedMesh damaged;
        CompressMesh(damaged, *source, GetMeshCompressionBits(1));
        c.damage(damaged);
        LogCapture log;
        EXPECT_FALSE(DecompressMesh(damaged, *kept)) << c.name;
        EXPECT_EQ(1, log.Count("Corrupt compressed mesh")) << c.name;
        EXPECT_EQ(1u, kept->GetVertexCount()) << c.name;
        EXPECT_EQ(ShaderChannelBit(kShaderChannelVertex), kept->GetAvailableChannels()) << c.name;
        EXPECT_EQ(6u, kept->GetSharedMeshData().m_IndexBuffer.size()) << c.name;
    }
}

TEST_F(MeshCompressionTest, SixteenBitIndicesAboveTheirRangeAreCorrupt)
{
    // 70000 equal positions take no bytes; index 65536 is a vertex, but not one a 16-bit
    // mesh can name.
    CompressedMesh compressed;
    compressed.m_Vertices.m_NumItems = 3 * 70000;
    const uint32_t indices[] = {0, 1, 65536};
    PackInts(compressed.m_Triangles, indices, 3);
    for (int32_t format : {kMeshIndexFormat16, kMeshIndexFormat32})
    {
        Mesh* mesh = MakeMesh();
        mesh->GetSharedMeshData().m_IndexFormat = format;
        LogCapture log;
        EXPECT_EQ(format == kMeshIndexFormat32, DecompressMesh(compressed, *mesh)) << format;
        EXPECT_EQ(format == kMeshIndexFormat16 ? 1 : 0, log.Count("Corrupt compressed mesh")) << format;
    }
}

TEST_F(MeshCompressionTest, IndicesReachingTheVertexCountAreCorruptInEitherWidth)
{
    // Equal positions take no bytes. The largest index packs in as many bits as it needs;
    // an index below the vertex count is sound however close, one at it is corrupt, also
    // where its bits could name no more vertices than the mesh has.
    const struct { uint32_t vertices; uint32_t largest; int32_t format; bool sound; } cases[] = {
        {8, 7, kMeshIndexFormat32, true},
        {8, 7, kMeshIndexFormat16, true},
        {7, 7, kMeshIndexFormat32, false},
        {7, 7, kMeshIndexFormat16, false},
        {9, 8, kMeshIndexFormat32, true},
        {65536, 65535, kMeshIndexFormat16, true},
        {65536, 65535, kMeshIndexFormat32, true},
        {65535, 65535, kMeshIndexFormat16, false},
        {65535, 65535, kMeshIndexFormat32, false},
        {131072, 131071, kMeshIndexFormat32, true},
        {131071, 131071, kMeshIndexFormat32, false},
    };
    for (const auto& c : cases)
    {
        CompressedMesh compressed;
        compressed.m_Vertices.m_NumItems = 3 * c.vertices;
        // Enough indices for the blocks they are read in, the largest last.
        std::vector<uint32_t> indices(3000);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint32_t(i % 3);
        indices.back() = c.largest;
        PackInts(compressed.m_Triangles, indices.data(), uint32_t(indices.size()));
        Mesh* mesh = MakeMesh();
        mesh->GetSharedMeshData().m_IndexFormat = c.format;
        LogCapture log;
        EXPECT_EQ(c.sound, DecompressMesh(compressed, *mesh)) << c.vertices << " vertices, index " << c.largest << ", format " << c.format;
        EXPECT_EQ(c.sound ? 0 : 1, log.Count("Corrupt compressed mesh")) << c.vertices << " vertices, format " << c.format;
        if (!c.sound)
            continue;
        const dynamic_array<uint8_t>& bytes = mesh->GetSharedMeshData().m_IndexBuffer;
        const size_t size = c.format == kMeshIndexFormat16 ? 2 : 4;
        ASSERT_EQ(indices.size() * size, bytes.size());
        for (size_t i = 0; i < indices.size(); ++i)
        {
            uint32_t value = 0;
            std::memcpy(&value, bytes.data() + i * size, size);
            ASSERT_EQ(indices[i], value) << c.vertices << " vertices, format " << c.format << ", index " << i;
        }
    }
}

// Stored data may give its indices more bits than its largest needs. The items are laid
// out bit by bit here, lowest bit first, as the stream's layout says: items wider than a
// 16-bit buffer are tested before they are cut to it, and the bit width alone never
// lets an index past the vertex count.
TEST_F(MeshCompressionTest, IndicesStoredWiderThanTheyNeedAreTestedByValue)
{
    const struct { uint8_t bits; uint32_t vertices; uint32_t largest; int32_t format; bool sound; } cases[] = {
        {17, 70000, 65535, kMeshIndexFormat16, true},
        {17, 70000, 65536, kMeshIndexFormat16, false},
        {24, 70000, 2, kMeshIndexFormat16, true},
        {20, 70000, 69999, kMeshIndexFormat32, true},
        {20, 70000, 70000, kMeshIndexFormat32, false},
        {12, 4000, 3999, kMeshIndexFormat16, true},
        {12, 4000, 4000, kMeshIndexFormat16, false},
        {12, 4000, 4095, kMeshIndexFormat32, false},
        {16, 65536, 65535, kMeshIndexFormat32, true},
        {32, 8, 7, kMeshIndexFormat32, true},
        {32, 8, 0xFFFFFFFFu, kMeshIndexFormat32, false},
        {32, 8, 8, kMeshIndexFormat16, false},
    };
    for (const auto& c : cases)
    {
        // Enough indices for the blocks they are read in, the largest in the second block.
        std::vector<uint32_t> indices(2500);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint32_t(i % 3);
        indices[1500] = c.largest;
        CompressedMesh compressed;
        compressed.m_Vertices.m_NumItems = 3 * c.vertices;
        PackedIntVector& packed = compressed.m_Triangles;
        packed.m_NumItems = uint32_t(indices.size());
        packed.m_BitSize = c.bits;
        packed.m_Data.resize_initialized((indices.size() * c.bits + 7) / 8, 0);
        for (size_t i = 0; i < indices.size(); ++i)
            for (uint32_t b = 0; b < c.bits; ++b)
                if ((indices[i] >> b) & 1)
                {
                    const size_t bit = i * c.bits + b;
                    packed.m_Data[bit / 8] = uint8_t(packed.m_Data[bit / 8] | (1u << (bit % 8)));
                }
        Mesh* mesh = MakeMesh();
        mesh->GetSharedMeshData().m_IndexFormat = c.format;
        const std::string name = std::to_string(c.bits) + " bits, " + std::to_string(c.vertices) + " vertices, index " + std::to_string(c.largest) +
                                 ", format " + std::to_string(c.format);
        LogCapture log;
        EXPECT_EQ(c.sound, DecompressMesh(compressed, *mesh)) << name;
        EXPECT_EQ(c.sound ? 0 : 1, log.Count("Corrupt compressed mesh")) << name;
        if (!c.sound)
            continue;
        const dynamic_array<uint8_t>& bytes = mesh->GetSharedMeshData().m_IndexBuffer;
        const size_t size = c.format == kMeshIndexFormat16 ? 2 : 4;
        ASSERT_EQ(indices.size() * size, bytes.size()) << name;
        for (size_t i = 0; i < indices.size(); ++i)
        {
            uint32_t value = 0;
            std::memcpy(&value, bytes.data() + i * size, size);
            ASSERT_EQ(indices[i], value) << name << ", index " << i;
        }
    }
}

TEST_F(MeshCompressionTest, AnUnknownIndexFormatIsReportedAndTheRestGoesOn)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
    mesh->GetSharedMeshData().m_IndexFormat = 5;
    CompressedMesh compressed;
    {
        LogCapture log;
        CompressMesh(compressed, *mesh, GetMeshCompressionBits(3));
        EXPECT_EQ(1, log.Count("Unknown mesh index format 5\n"));
    }
    EXPECT_EQ(0u, compressed.m_Triangles.m_NumItems);
    EXPECT_EQ(9u, compressed.m_Vertices.m_NumItems);
    EXPECT_EQ(10, compressed.m_Vertices.m_BitSize);

    Mesh* read = MakeMesh();
    read->GetSharedMeshData().m_IndexFormat = 7;
    LogCapture log;
    ASSERT_TRUE(DecompressMesh(compressed, *read));
    EXPECT_EQ(1, log.Count("Unknown mesh index format 7\n"));
    EXPECT_EQ(3u, read->GetVertexCount());
}

// Channels without vertices pack no items; the set stays named and comes back empty.
TEST_F(MeshCompressionTest, ChannelsWithoutVerticesPackNothing)
{
    Mesh* mesh = MakeMesh();
    mesh->ResizeVertices(0, ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelTexCoord0), 0, DefaultChannelsLayout,
                         DefaultStreamsLayout);
    CompressedMesh compressed;
    CompressMesh(compressed, *mesh, GetMeshCompressionBits(1));
    EXPECT_EQ(0u, compressed.m_Vertices.m_NumItems);
    EXPECT_EQ(0u, compressed.m_UV.m_NumItems);
    EXPECT_EQ(0x5u, compressed.m_UVInfo);
    Mesh* read = MakeMesh();
    ASSERT_TRUE(DecompressMesh(compressed, *read));
    EXPECT_EQ(0u, read->GetVertexCount());
    EXPECT_EQ(ShaderChannelBit(kShaderChannelTexCoord0), read->GetAvailableChannels());
}
