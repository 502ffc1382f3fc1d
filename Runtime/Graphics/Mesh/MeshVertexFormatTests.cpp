#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

namespace
{
constexpr uint32_t Bit(int channel) { return 1u << channel; }

// Keeps every layout asked for and answers with a distinct declaration per request.
class DeclarationRecordingDevice : public RecordingGfxDevice
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        requests.push_back(channels);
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
    const uint32_t positionUV = Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0);
    const struct { uint32_t requested; int key; } cases[] = {
        {positionUV, 0},
        {positionUV | Bit(kShaderChannelTexCoord1), 2},
        {positionUV | Bit(kShaderChannelNormal), 1},
        {positionUV | Bit(kShaderChannelTexCoord3), 4},
        {positionUV | Bit(kShaderChannelTexCoord5) | Bit(kShaderChannelColor), 7},
        {positionUV | Bit(kShaderChannelBlendWeights), 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, MeshVertexFormat::GetRequestKey(c.requested, positionUV)) << std::hex << c.requested;
    EXPECT_EQ(positionUV | 0xE | 0x30, MeshVertexFormat::GetMaskOfKey(3, positionUV));
}

TEST(MeshVertexFormat, MissingTexCoordsBorrowAndOthersUseOneDefaultStream)
{
    const uint32_t positionUV = Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0);
    MeshVertexFormat format(SingleStream(positionUV));
    EXPECT_EQ(1, format.GetStreamCount());

    const VertexChannelsInfo borrowed = format.BuildDeclarationChannels(positionUV | Bit(kShaderChannelTexCoord1), nullptr);
    EXPECT_EQ(12, borrowed.channels[kShaderChannelTexCoord1].offset);
    EXPECT_EQ(kVertexFormatFloat, borrowed.channels[kShaderChannelTexCoord1].format);
    EXPECT_FALSE(NeedsDefaultStream(positionUV | Bit(kShaderChannelTexCoord1), positionUV));

    const VertexChannelsInfo defaults = format.BuildDeclarationChannels(positionUV | Bit(kShaderChannelNormal) | Bit(kShaderChannelColor), nullptr);
    const ChannelInfo& normal = defaults.channels[kShaderChannelNormal];
    const ChannelInfo& color = defaults.channels[kShaderChannelColor];
    EXPECT_EQ(1, normal.stream);
    EXPECT_EQ(0, normal.offset);
    EXPECT_EQ(kVertexFormatColor, normal.format);
    EXPECT_EQ(4, normal.dimension);
    EXPECT_EQ(1, color.stream);
    EXPECT_EQ(8, color.offset);
    EXPECT_TRUE(NeedsDefaultStream(positionUV | Bit(kShaderChannelNormal), positionUV));
    EXPECT_TRUE(NeedsDefaultStream(Bit(kShaderChannelTexCoord0), Bit(kShaderChannelVertex)));
    EXPECT_EQ(Bit(kShaderChannelNormal) | Bit(kShaderChannelTexCoord0),
              GetChannelsNeedingDefaults(Bit(kShaderChannelNormal) | Bit(kShaderChannelTexCoord1), Bit(kShaderChannelVertex)));
}

TEST(MeshVertexFormat, SecondFormatStreamsFollowAndOverflowIsDropped)
{
    VertexChannelsInfo mainLayout = SingleStream(Bit(kShaderChannelVertex));
    mainLayout.channels[kShaderChannelNormal] = ChannelInfo{2, 0, kVertexFormatFloat, 3};
    MeshVertexFormat main(mainLayout);
    VertexChannelsInfo extraLayout{};
    extraLayout.channels[kShaderChannelColor] = ChannelInfo{0, 0, kVertexFormatColor, 4};
    extraLayout.channels[kShaderChannelTexCoord2] = ChannelInfo{1, 0, kVertexFormatFloat, 2};
    MeshVertexFormat extra(extraLayout);

    const uint32_t wanted = Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal) | Bit(kShaderChannelColor) | Bit(kShaderChannelTexCoord2);
    const VertexChannelsInfo merged = main.BuildDeclarationChannels(wanted, &extra);
    EXPECT_EQ(3, merged.channels[kShaderChannelColor].stream);
    // TexCoord2 would land in stream 4: it is missing and borrows nothing, so it takes the default stream.
    EXPECT_EQ(kVertexFormatColor, merged.channels[kShaderChannelTexCoord2].format);
    EXPECT_EQ(12, merged.channels[kShaderChannelTexCoord2].offset);
    EXPECT_EQ(5, merged.channels[kShaderChannelTexCoord2].stream);
}

TEST(MeshVertexFormat, DeclarationsAreCachedPerKey)
{
    DeclarationRecordingDevice device;
    MeshVertexFormat format(SingleStream(Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0)));
    VertexDeclaration* first = format.GetVertexDeclaration(device, Bit(kShaderChannelVertex));
    EXPECT_EQ(first, format.GetVertexDeclaration(device, Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0)));
    EXPECT_EQ(1u, device.requests.size());
    for (uint32_t requested = 0; requested < (1u << kShaderChannelCount); requested += 7)
        format.GetVertexDeclaration(device, requested);
    EXPECT_LE(device.requests.size(), size_t(MeshVertexFormat::kDeclarationCacheSize));
    // With a second format nothing is cached.
    const size_t before = device.requests.size();
    MeshVertexFormat other(SingleStream(Bit(kShaderChannelVertex)));
    other.GetVertexDeclaration(device, Bit(kShaderChannelVertex), &format);
    other.GetVertexDeclaration(device, Bit(kShaderChannelVertex), &format);
    EXPECT_EQ(before + 2, device.requests.size());
}

TEST_F(MeshTest, IdenticalLayoutsShareOneFormat)
{
    GetMeshVertexFormatManager().Clear();
    Mesh* a = MakeMesh({Vector3f(0, 0, 0)});
    Mesh* b = MakeMesh({Vector3f(1, 1, 1), Vector3f(2, 2, 2)});
    Mesh* c = MakeMesh({Vector3f(1, 1, 1)});
    c->AddChannels(Bit(kShaderChannelNormal));
    for (Mesh* mesh : {a, b, c})
        mesh->UploadMeshData(false);
    EXPECT_EQ(a->GetMeshBuffers().m_VertexFormat, b->GetMeshBuffers().m_VertexFormat);
    EXPECT_NE(a->GetMeshBuffers().m_VertexFormat, c->GetMeshBuffers().m_VertexFormat);
    EXPECT_EQ(2u, GetMeshVertexFormatManager().GetFormatCount());
    GetMeshVertexFormatManager().Clear();
}
