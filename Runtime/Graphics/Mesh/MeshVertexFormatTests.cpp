/*
 * Checks request keys, the filling of missing channels, the merging of two layouts, the
 * declaration cache and the interning of formats. The filling and merging tests read
 * BuildDeclarationChannels directly and need no device. The cache test uses a device that records
 * its requests, so their number shows how often the cache missed. The last test goes through
 * meshes and the process-wide manager.
 */
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

namespace
{

// Keeps every layout asked for and answers with a distinct declaration per request.
class DeclarationRecordingDevice : public RecordingGfxDevice
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        requests.push_back(channels);
        // The pointer is made from the request count (16, 32, 48 and so on), so it is not null but
        // is fit only for comparing: no declaration lies behind it.
        return reinterpret_cast<VertexDeclaration*>(static_cast<uintptr_t>(requests.size() * 16));
    }
    std::vector<VertexChannelsInfo> requests;
};

VertexChannelsInfo SingleStream(uint32_t mask)
{
    VertexChannelsInfo channels{};
    BuildDefaultChannelInfo(channels.channels, mask, 0);
    return channels;
}
} // namespace

TEST(MeshVertexFormat, RequestKeys)
{
    const uint32_t positionUV = ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelTexCoord0);
    // The layout has position and TexCoord0 throughout. TexCoord5 with colour gives 7: bit 0 for
    // the colour, and level 3 for a coordinate above TexCoord3.
    const struct { uint32_t requested; int key; } cases[] = {
        {positionUV, 0},
        {positionUV | ShaderChannelBit(kShaderChannelTexCoord1), 2},
        {positionUV | ShaderChannelBit(kShaderChannelNormal), 1},
        {positionUV | ShaderChannelBit(kShaderChannelTexCoord3), 4},
        {positionUV | ShaderChannelBit(kShaderChannelTexCoord5) | ShaderChannelBit(kShaderChannelColor), 7},
        {positionUV | ShaderChannelBit(kShaderChannelBlendWeights), 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, MeshVertexFormat::GetRequestKey(c.requested, positionUV)) << std::hex << c.requested;
    // The key restores whole groups: normal, tangent and colour, plus TexCoord0 and TexCoord1.
    EXPECT_EQ(positionUV | 0xE | 0x30, MeshVertexFormat::GetMaskOfKey(3, positionUV));
}

TEST(MeshVertexFormat, MissingTexCoordsBorrowAndOthersUseOneDefaultStream)
{
    const uint32_t positionUV = ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelTexCoord0);
    MeshVertexFormat format(SingleStream(positionUV));
    EXPECT_EQ(1, format.GetStreamCount());

    const VertexChannelsInfo borrowed = format.BuildDeclarationChannels(positionUV | ShaderChannelBit(kShaderChannelTexCoord1), nullptr);
    // Offset 12 is where TexCoord0 lies in this layout, but also the default stream's offset for
    // texture coordinates, so it is the float format below that proves the borrowing.
    EXPECT_EQ(12, borrowed.channels[kShaderChannelTexCoord1].offset);
    EXPECT_EQ(kVertexFormatFloat, borrowed.channels[kShaderChannelTexCoord1].format);
    EXPECT_FALSE(NeedsDefaultStream(positionUV | ShaderChannelBit(kShaderChannelTexCoord1), positionUV));

    const VertexChannelsInfo defaults = format.BuildDeclarationChannels(positionUV | ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelColor), nullptr);
    const ChannelInfo& normal = defaults.channels[kShaderChannelNormal];
    const ChannelInfo& color = defaults.channels[kShaderChannelColor];
    // The layout uses stream 0 alone, so the default stream is number 1, and both channels share
    // it at their own offsets.
    EXPECT_EQ(1, normal.stream);
    EXPECT_EQ(0, normal.offset);
    EXPECT_EQ(kVertexFormatColor, normal.format);
    EXPECT_EQ(4, normal.dimension);
    EXPECT_EQ(1, color.stream);
    EXPECT_EQ(8, color.offset);
    EXPECT_TRUE(NeedsDefaultStream(positionUV | ShaderChannelBit(kShaderChannelNormal), positionUV));
    // With only a position present there is no lower texture coordinate to borrow, so TexCoord0
    // needs the default stream.
    EXPECT_TRUE(NeedsDefaultStream(ShaderChannelBit(kShaderChannelTexCoord0), ShaderChannelBit(kShaderChannelVertex)));
    EXPECT_EQ(ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTexCoord0),
              GetChannelsNeedingDefaults(ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTexCoord1), ShaderChannelBit(kShaderChannelVertex)));
}

TEST(MeshVertexFormat, SecondFormatStreamsFollowAndOverflowIsDropped)
{
    VertexChannelsInfo mainLayout = SingleStream(ShaderChannelBit(kShaderChannelVertex));
    // Stream 1 stays empty but still counts: the main layout takes streams 0 to 2, and the second
    // one starts at 3.
    mainLayout.channels[kShaderChannelNormal] = ChannelInfo{2, 0, kVertexFormatFloat, 3};
    MeshVertexFormat main(mainLayout);
    VertexChannelsInfo extraLayout{};
    extraLayout.channels[kShaderChannelColor] = ChannelInfo{0, 0, kVertexFormatColor, 4};
    extraLayout.channels[kShaderChannelTexCoord2] = ChannelInfo{1, 0, kVertexFormatFloat, 2};
    MeshVertexFormat extra(extraLayout);

    const uint32_t wanted = ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelColor) | ShaderChannelBit(kShaderChannelTexCoord2);
    const VertexChannelsInfo merged = main.BuildDeclarationChannels(wanted, &extra);
    EXPECT_EQ(3, merged.channels[kShaderChannelColor].stream);
    // TexCoord2 would land in stream 4: it is missing and borrows nothing, so it takes the default stream.
    EXPECT_EQ(kVertexFormatColor, merged.channels[kShaderChannelTexCoord2].format);
    EXPECT_EQ(12, merged.channels[kShaderChannelTexCoord2].offset);
    // The default stream follows both streams of the second layout, the dropped one included: 3 +
    // 2 = 5.
    EXPECT_EQ(5, merged.channels[kShaderChannelTexCoord2].stream);
}

TEST(MeshVertexFormat, DeclarationsAreCachedPerKey)
{
    DeclarationRecordingDevice device;
    MeshVertexFormat format(SingleStream(ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelTexCoord0)));
    VertexDeclaration* first = format.GetVertexDeclaration(device, ShaderChannelBit(kShaderChannelVertex));
    // Neither request lacks a channel, so both have key 0 and share the first declaration, which
    // was built with TexCoord0 although the first request did not name it.
    EXPECT_EQ(first, format.GetVertexDeclaration(device, ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelTexCoord0)));
    EXPECT_EQ(1u, device.requests.size());
    // Steps of 7 sample about 2,340 of the 16,384 channel combinations, yet the device may see no
    // more than one request per key.
    for (uint32_t requested = 0; requested < (1u << kShaderChannelCount); requested += 7)
        format.GetVertexDeclaration(device, requested);
    EXPECT_LE(device.requests.size(), size_t(MeshVertexFormat::kDeclarationCacheSize));
    // With a second format nothing is cached.
    const size_t before = device.requests.size();
    MeshVertexFormat other(SingleStream(ShaderChannelBit(kShaderChannelVertex)));
    // The same request made twice reaches the device twice, hence the plus 2 below.
    other.GetVertexDeclaration(device, ShaderChannelBit(kShaderChannelVertex), &format);
    other.GetVertexDeclaration(device, ShaderChannelBit(kShaderChannelVertex), &format);
    EXPECT_EQ(before + 2, device.requests.size());
}

// Meshes a and b differ in vertex count and positions but not in channels. The added normal gives
// c another layout, hence two formats for three meshes.
TEST_F(MeshTest, IdenticalLayoutsShareOneFormat)
{
    // The manager outlives single tests, so formats left by earlier ones would spoil the count
    // below.
    GetMeshVertexFormatManager().Clear();
    Mesh* a = MakeMesh({Vector3f(0, 0, 0)});
    Mesh* b = MakeMesh({Vector3f(1, 1, 1), Vector3f(2, 2, 2)});
    Mesh* c = MakeMesh({Vector3f(1, 1, 1)});
    c->AddChannels(ShaderChannelBit(kShaderChannelNormal));
    for (Mesh* mesh : {a, b, c})
        mesh->UploadMeshData(false);
    EXPECT_EQ(a->GetMeshBuffers().m_VertexFormat, b->GetMeshBuffers().m_VertexFormat);
    EXPECT_NE(a->GetMeshBuffers().m_VertexFormat, c->GetMeshBuffers().m_VertexFormat);
    EXPECT_EQ(2u, GetMeshVertexFormatManager().GetFormatCount());
    GetMeshVertexFormatManager().Clear();
}
