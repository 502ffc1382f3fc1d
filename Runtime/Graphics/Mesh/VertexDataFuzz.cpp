// Reads the input as a stored vertex data block, then walks every channel of the result
// so reads past the block show up under the address sanitizer. The first byte picks the
// reader: the stream form, or the checked read against the current tree or one of the two
// version-1 trees (a legacy channel list, or only the legacy channel mask).

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// The values serve as the choice taken from the input and as indexes into the tree table in
// ReadChecked, so both must keep the same order. kReaderCount is the modulus and the table size.
enum Reader : uint8_t
{
    kStreamRead,
    kCheckedRead,
    kLegacyListRead,
    kLegacyMaskRead,
    kReaderCount
};

// Describes the stored bytes for the checked read. The current tree comes from an empty VertexData
// describing itself, so it follows changes to that class; the version-1 trees are spelled out by
// hand and stay fixed.
TypeTree BuildTree(Reader reader)
{
    TypeTree tree;
    TypeTreeTransfer build(tree, 0, nullptr, 0);
    build.BeginField("Base", "Holder", nullptr, 0);
    if (reader == kCheckedRead)
    {
        const VertexData empty;
        empty.TransferTypeTree(build, "m_VertexData");
    }
    else
    {
        build.BeginField("m_VertexData", "VertexData", nullptr, 0);
        build.SetVersion(1);
        build.TransferBasic("m_VertexCount", "unsigned int", nullptr, 4);
        if (reader == kLegacyListRead)
        {
            build.BeginField("m_Channels", "vector", nullptr, 0);
            build.BeginArray("Array", "Array", nullptr, 0);
            build.BeginField("data", "ChannelInfo", nullptr, 0);
            for (const char* name : {"stream", "offset", "format", "dimension"})
                build.TransferBasic(name, "UInt8", nullptr, 1);
            build.EndField();
            build.EndArray();
            build.EndField();
            build.Align();
        }
        else
            build.TransferBasic("m_CurrentChannels", "unsigned int", nullptr, 4);
        build.TransferTypeless(nullptr, "m_DataSize", 0);
        build.EndField();
    }
    build.EndField();
    return tree;
}

bool ReadChecked(VertexData& vertexData, Reader reader, const uint8_t* data, size_t size)
{
    // Built on the first checked read and reused for later inputs. The empty first slot only keeps
    // the indexes in step with Reader, since stream reads do not come here.
    static const TypeTree trees[kReaderCount] = {TypeTree(), BuildTree(kCheckedRead), BuildTree(kLegacyListRead), BuildTree(kLegacyMaskRead)};
    dynamic_array<uint8_t> bytes;
    bytes.assign(data, data + size);
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, trees[reader].Root(), 0, bytes.size(), 0);
    transfer.BeginField("Base", "Holder", nullptr, false);
    // The result is held back so that the field and the cached reader are closed after a refused
    // read too.
    const bool read = vertexData.TransferCheckedRead(transfer, "m_VertexData");
    transfer.EndField();
    transfer.GetCachedReader().End();
    return read;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is nothing to choose the reader by.
    if (size == 0)
        return 0;
    LogCapture quiet;
    const Reader reader = static_cast<Reader>(data[0] % kReaderCount);
    VertexData vertexData;
    if (reader == kStreamRead)
    {
        StreamReadTransfer stream(data + 1, size - 1);
        if (!vertexData.TransferRead(stream))
            return 0;
    }
    else if (!ReadChecked(vertexData, reader, data + 1, size - 1))
        return 0;

    // Volatile, so the compiler must keep the loads whose only purpose is to touch memory.
    volatile uint8_t sink = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const StrideIterator it = vertexData.GetChannelIterator(c);
        if (!it)
            continue;
        const uint8_t channelSize = GetChannelSize(vertexData.GetChannel(c));
        // Goes up to the last byte of the last vertex, where a block that is too short for its
        // layout would be overrun.
        for (uint32_t v = 0; v < vertexData.GetVertexCount(); ++v)
            for (uint8_t b = 0; b < channelSize; ++b)
                sink = sink + it.As<uint8_t>(v)[b];
    }
    // Comes last because it rewrites the channel bytes in place.
    vertexData.SwapEndianness();
    return 0;
}
