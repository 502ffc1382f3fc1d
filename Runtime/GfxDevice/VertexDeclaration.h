#pragma once
// Vertex layouts as the device sees them. VertexChannelsInfo is the key of every
// declaration cache: 14 channel records of 4 bytes {stream, offset, format, dimension},
// compared and hashed as raw bytes; an all-zero record means the channel is absent.

#include <cstdint>
#include <cstring>

inline constexpr int kShaderChannelCount = 14;
inline constexpr int kMaxVertexStreams = 4;

struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;  // low 4 bits: component count

    bool IsValid() const { return stream != 0 || offset != 0 || format != 0 || dimension != 0; }
};

struct VertexChannelsInfo
{
    ChannelInfo channels[kShaderChannelCount];

    bool operator==(const VertexChannelsInfo& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
    bool operator!=(const VertexChannelsInfo& other) const { return !(*this == other); }
};
static_assert(sizeof(VertexChannelsInfo) == 56, "the key is 56 bytes: seven 64-bit words");

// Base of the backends' declarations: which of the four streams the layout uses.
class VertexDeclaration
{
public:
    explicit VertexDeclaration(const VertexChannelsInfo& channels);
    virtual ~VertexDeclaration() = default;

    bool IsStreamUsed(int stream) const { return m_StreamUsed[stream] != 0; }

protected:
    uint8_t m_StreamUsed[kMaxVertexStreams];
};
