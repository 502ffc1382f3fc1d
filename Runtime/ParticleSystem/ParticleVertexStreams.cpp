/*
 * Turns a renderer's settings into the vertex layout it draws with. The builder first settles the
 * list of stream ids, copied from the caller or chosen from the render mode and the mesh's
 * channels, then walks it once to add up bytes, note noise use and claim shader channels. A last
 * pass gives the claimed channels their offsets, and the list is hashed. The byte table drives the
 * size sums, so its order must stay in step with the ids.
 */
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"

#include <algorithm>
#include <cstring>

#include <xxhash.h>

#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Bytes of ids 0..44.
constexpr uint8_t kStreamBytes[kParticleStreamCount] = {
    12, 12, 16, 4,              // position, normal, tangent, colour
    8,  8,  8,  8,              // UV..UV4
    4,  4,  12, 4,              // anim blend, anim frame, centre, vertex id
    4,  8,  12,                 // sizes
    4,  12, 4,  12,             // rotation, rotation 3D, rotation speed, rotation speed 3D
    12, 4,  4,  4,              // velocity, speed, age percent, inverse start lifetime
    4,  8,  12, 16,             // stable random
    4,  8,  12, 16,             // varying random
    4,  8,  12, 16,             // custom 1
    4,  8,  12, 16,             // custom 2
    4,  8,  12,                 // noise sum
    4,  8,  12,                 // noise impulse
};

void SetChannel(VertexChannelsInfo& channels, int channel, uint8_t format, uint8_t components)
{
    channels.channels[channel].stream = 0;
    channels.channels[channel].format = format;
    channels.channels[channel].dimension = components;
}

uint32_t ChannelBytes(const ChannelInfo& channel) { return (channel.format == kVertexFormatUNorm8 ? 1u : 4u) * (channel.dimension & 15u); }
} // namespace

uint32_t GetParticleStreamBytes(uint32_t id) { return id < uint32_t(kParticleStreamCount) ? kStreamBytes[id] : 0u; }

uint32_t GetParticleStreamComponents(uint32_t id)
{
    // Colour breaks the rule of four bytes per component: its 4 bytes are four 8-bit values, where
    // the division would give 1. Ids past the table have 0 bytes and so 0 components.
    if (id == kParticleStreamColor)
        return 4;
    return GetParticleStreamBytes(id) / 4;
}

void BuildParticleVertexLayout(const ParticleVertexLayoutInput& input, ParticleVertexLayout& layout)
{
    uint32_t fixedBytes = 0, customBytes = 0, texCoords = 0;
    layout.channels = VertexChannelsInfo();
    // The hash covers the whole array, so the bytes behind the terminator must not keep leftovers
    // when a layout is built again.
    std::memset(layout.streams, 0, sizeof(layout.streams));

    // The effective list.
    int count = 0;
    // Stopping at 45 ids leaves the array's 46th byte free for the terminator.
    auto append = [&](uint8_t id) {
        if (count < kParticleStreamCount)
            layout.streams[count++] = id;
    };
    if (input.useCustomStreams)
    {
        for (int i = 0; input.customStreams != nullptr && i < kParticleStreamCount && input.customStreams[i] != kParticleStreamEnd; ++i)
            append(input.customStreams[i]);
    }
    else if (!input.meshMode)
    {
        append(kParticleStreamPosition);
        append(kParticleStreamNormal);
        append(kParticleStreamColor);
        append(kParticleStreamUV);
    }
    else if (input.hasMesh)
    {
        const uint32_t u = std::min<uint32_t>(input.meshTexCoordChannels, 4);
        if (input.instanced)
        {
            append(kParticleStreamPosition);
            append(kParticleStreamColor);
            append(kParticleStreamAnimFrame);
            // This list has no UV ids for the loop below to count, so the mesh's count is stored
            // directly.
            texCoords = u;
        }
        else
        {
            // The second texture coordinate carries two texture-sheet floats beside u, v.
            if (u >= 2)
                fixedBytes = 8;
            append(kParticleStreamPosition);
            if (input.meshHasNormals)
                append(kParticleStreamNormal);
            if (input.meshHasTangents)
                append(kParticleStreamTangent);
            append(kParticleStreamColor);
            for (uint32_t k = 0; k < u; ++k)
                append(uint8_t(kParticleStreamUV + k));
        }
    }
    layout.streams[count] = kParticleStreamEnd;

    layout.usesNoiseSum = false;
    layout.usesNoiseImpulse = false;
    const bool instanced = input.meshMode && input.instanced;
    const bool custom = input.useCustomStreams;
    // pending counts floats that have no channel yet; emitted counts the texture-coordinate
    // channels already filled.
    uint32_t pending = 0, emitted = 0;
    // A channel holds 4 floats with custom streams; the built-in lists use 2, except in
    // the second texture coordinate, which carries two texture-sheet floats.
    auto emit = [&]() {
        const int channel = kShaderChannelTexCoord0 + int(std::min<uint32_t>(emitted, 7));
        const uint8_t components = custom || channel == kShaderChannelTexCoord1 ? 4 : 2;
        SetChannel(layout.channels, channel, kVertexFormatFloat, components);
        ++emitted;
    };
    for (int i = 0; i < count; ++i)
    {
        const uint32_t id = layout.streams[i];
        if (id > kParticleStreamEnd)
        {
            ErrorString(FormatString("Unexpected Particle System vertex stream (%d)", int(id)).c_str());
            continue;
        }
        if (id == kParticleStreamEnd)
            break;
        if (id <= kParticleStreamColor)
        {
            fixedBytes += kStreamBytes[id];
            if (id == kParticleStreamPosition)
                SetChannel(layout.channels, kShaderChannelVertex, kVertexFormatFloat, 3);
            else if (id == kParticleStreamNormal)
                SetChannel(layout.channels, kShaderChannelNormal, kVertexFormatFloat, 3);
            else if (id == kParticleStreamTangent)
                SetChannel(layout.channels, kShaderChannelTangent, kVertexFormatFloat, 4);
            else
                SetChannel(layout.channels, kShaderChannelColor, kVertexFormatUNorm8, 4);
            continue;
        }
        // The noise flags are set before the instanced skip below, so they also report noise
        // streams that add no bytes to the vertex.
        if (id >= kParticleStreamNoiseSumX && id < kParticleStreamNoiseImpulseX)
            layout.usesNoiseSum = true;
        if (id >= kParticleStreamNoiseImpulseX)
            layout.usesNoiseImpulse = true;
        const bool uv = id >= kParticleStreamUV && id <= kParticleStreamUV4;
        // With instancing, custom streams other than UVs take neither stride nor a channel. The
        // built-in instanced list thus has a stride of 16: position 12 plus colour 4.
        if (!uv && instanced)
            continue;
        customBytes += kStreamBytes[id];
        if (uv)
            ++texCoords;
        const uint32_t components = kStreamBytes[id] / 4;
        if (!uv && components == 4)
        {
            emit();
            continue;
        }
        // Custom streams are packed tightly: UV (2 floats) then SizeXYZ (3) makes 5, which fills
        // one channel and leaves 1 pending. Adding 4 for the built-in lists closes one channel per
        // UV stream instead.
        pending += custom ? components : 4;
        while (pending >= 4)
        {
            emit();
            pending -= 4;
        }
    }
    // The 1 to 3 floats left over get a last, narrower channel. Built-in lists add 4 at a time and
    // leave nothing here.
    if (pending > 0)
        SetChannel(layout.channels, kShaderChannelTexCoord0 + int(std::min<uint32_t>(emitted, 7)), kVertexFormatFloat, uint8_t(pending));

    // One stream, channels in channel order.
    uint32_t offset = 0;
    // Offsets need their own pass because a list may name streams in any order, while the offsets
    // follow channel order. The channels claimed above total at most 44 + 8 * 16 = 172 bytes, so
    // an offset fits in 8 bits.
    for (ChannelInfo& channel : layout.channels.channels)
    {
        if (!channel.IsValid())
            continue;
        channel.offset = uint8_t(offset);
        offset += ChannelBytes(channel);
    }
    layout.stride = uint16_t(fixedBytes + customBytes);
    layout.customBytes = uint16_t(customBytes);
    layout.texCoordStreams = uint16_t(texCoords);
    // Only the id list is hashed: layouts that differ just in instancing or stride share a hash if
    // their lists match.
    layout.hash = XXH32(layout.streams, sizeof(layout.streams), kParticleStreamLayoutSeed);
}
