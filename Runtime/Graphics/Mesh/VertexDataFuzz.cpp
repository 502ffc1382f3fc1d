// Reads the input as the stream form of a vertex data block, then walks every channel
// of the result so reads past the block show up under the address sanitizer.

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/StreamTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    StreamReadTransfer reader(data, size);
    VertexData vertexData;
    if (!vertexData.TransferRead(reader))
        return 0;
    volatile uint8_t sink = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const StrideIterator it = vertexData.GetChannelIterator(c);
        if (!it)
            continue;
        const uint8_t channelSize = GetChannelSize(vertexData.GetChannel(c));
        for (uint32_t v = 0; v < vertexData.GetVertexCount(); ++v)
            for (uint8_t b = 0; b < channelSize; ++b)
                sink = sink + it.As<uint8_t>(v)[b];
    }
    vertexData.SwapEndianness();
    return 0;
}
