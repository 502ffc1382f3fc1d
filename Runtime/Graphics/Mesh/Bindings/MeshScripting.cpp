/*
 * Edits and reads a mesh's sub-mesh indices and vertex channels directly on the mesh's own
 * buffers. An index edit unpacks all sub-meshes into 32-bit lists with TakeSubMeshes, changes
 * them, and has PutSubMeshes pack them into a fresh buffer. A vertex write first settles the
 * channel's format, then unshares the data, and only then fetches the destination pointer, because
 * the earlier steps may move the storage; RefreshView and SetChannelsDirty follow the copy. The
 * two recalculations take their triangles from GetTriangles with base vertices applied and store
 * their results through SetChannel.
 */
#include "Runtime/Graphics/Mesh/Bindings/MeshScripting.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Geometry/TangentFrames.h"
#include "Runtime/Graphics/Mesh/VertexDataConversion.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace MeshScripting
{
namespace
{
// One sub-mesh's indices as 32-bit values with its placement, while the index buffer
// is rebuilt.
struct EditedSubMesh
{
    std::vector<uint32_t> indices;
    // On the way back this supplies topology, base vertex, vertex range and bounds. Its byte
    // offset and index count are not used then, since PutSubMeshes derives both from the lists.
    SharedMeshSubMesh record;
};

// i counts indices, not bytes: with 2-byte indices, i = 5 reads bytes 10 and 11. Any indexSize
// other than 4 is read as 16-bit. memcpy is used because a byte pointer promises no alignment for
// a wider load.
uint32_t ReadStoredIndex(const uint8_t* indices, uint32_t i, uint32_t indexSize)
{
    if (indexSize == 4)
    {
        uint32_t value;
        std::memcpy(&value, indices + size_t(i) * 4, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, indices + size_t(i) * 2, 2);
    return value;
}

// The sub-mesh's stored indices, only as many as the buffer really holds.
std::vector<uint32_t> StoredIndices(const Mesh& mesh, uint32_t subMesh)
{
    const SharedMeshData& body = mesh.GetSharedMeshData();
    const SharedMeshSubMesh& record = body.subMeshes[subMesh];
    const uint32_t indexSize = body.GetIndexSize();
    // Comparing firstByte with the size first keeps the unsigned subtraction from wrapping. With a
    // 20-byte buffer, firstByte 8 and 2-byte indices, 6 are available, so a record claiming 9
    // yields 6.
    const uint64_t available = record.firstByte < body.m_IndexBuffer.size() ? (body.m_IndexBuffer.size() - record.firstByte) / indexSize : 0;
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(record.indexCount, available));
    std::vector<uint32_t> indices(count);
    for (uint32_t i = 0; i < count; ++i)
        indices[i] = ReadStoredIndex(body.m_IndexBuffer.data() + record.firstByte, i, indexSize);
    return indices;
}

// Every sub-mesh is taken even when one changes, because a list that grows or shrinks moves the
// start of all that follow it. The lists are copies, so they stay valid while PutSubMeshes
// replaces the buffer they came from.
std::vector<EditedSubMesh> TakeSubMeshes(const Mesh& mesh)
{
    std::vector<EditedSubMesh> subMeshes(mesh.GetSubMeshCount());
    for (uint32_t i = 0; i < subMeshes.size(); ++i)
    {
        subMeshes[i].indices = StoredIndices(mesh, i);
        subMeshes[i].record = mesh.GetSubMesh(i);
    }
    return subMeshes;
}

// Writes the sub-meshes back as one index buffer, 32-bit when the mesh was or when an
// index no longer fits in 16 bits.
void PutSubMeshes(Mesh& mesh, const std::vector<EditedSubMesh>& subMeshes)
{
    // All sub-meshes share one index format, so a single index of 65536 widens every list, while
    // 65535 still fits. A mesh that is already 32-bit is never narrowed here, even when all its
    // indices are small.
    bool wide = mesh.GetIndexFormat() == kMeshIndexFormat32;
    size_t total = 0;
    for (const EditedSubMesh& subMesh : subMeshes)
    {
        total += subMesh.indices.size();
        for (uint32_t index : subMesh.indices)
            wide |= index > 0xFFFFu;
    }
    const uint32_t indexSize = wide ? 4 : 2;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Leaving the bytes uninitialised is fine because the loops below write exactly total indices
    // of indexSize bytes each.
    bytes.resize_uninitialized(total * indexSize);
    std::vector<SubMesh> records(subMeshes.size());
    size_t written = 0;
    for (size_t s = 0; s < subMeshes.size(); ++s)
    {
        const EditedSubMesh& from = subMeshes[s];
        SubMesh& record = records[s];
        // written counts indices over all sub-meshes and is not reset between them. After a first
        // list of 6 indices, the second starts at byte 12 in 16-bit form and at byte 24 in 32-bit
        // form.
        record.firstByte = static_cast<uint32_t>(written * indexSize);
        record.indexCount = static_cast<uint32_t>(from.indices.size());
        record.topology = from.record.topology;
        record.baseVertex = from.record.baseVertex;
        record.firstVertex = from.record.firstVertex;
        record.vertexCount = from.record.vertexCount;
        record.localAABB = from.record.localAABB;
        for (uint32_t index : from.indices)
        {
            if (wide)
                std::memcpy(bytes.data() + written * 4, &index, 4);
            else
            {
                // The cast loses nothing: wide is false only when every index in every list is at
                // most 0xFFFF.
                const uint16_t narrow = static_cast<uint16_t>(index);
                std::memcpy(bytes.data() + written * 2, &narrow, 2);
            }
            ++written;
        }
    }
    mesh.SetIndexData(wide ? kMeshIndexFormat32 : kMeshIndexFormat16, bytes.data(), static_cast<uint32_t>(total), records.data(),
                      static_cast<uint32_t>(records.size()));
}

// The highest vertex any sub-mesh references, plus one; 0 without indices.
uint64_t ReferencedVertexCount(const Mesh& mesh)
{
    const SharedMeshData& body = mesh.GetSharedMeshData();
    const uint32_t indexSize = body.GetIndexSize();
    // Takes the maximum over sub-meshes, not the last one. If one reaches index 7 with base 0 and
    // another index 3 with base 10, they need 8 and 14 vertices, so the result is 14.
    uint64_t needed = 0;
    for (const SharedMeshSubMesh& record : body.subMeshes)
    {
        // Read in place, only as many indices as the buffer really holds.
        const uint64_t available = record.firstByte < body.m_IndexBuffer.size() ? (body.m_IndexBuffer.size() - record.firstByte) / indexSize : 0;
        const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(record.indexCount, available));
        uint32_t highest = 0;
        for (uint32_t i = 0; i < count; ++i)
            highest = std::max(highest, ReadStoredIndex(body.m_IndexBuffer.data() + record.firstByte, i, indexSize));
        // Without this test an empty sub-mesh would count as referencing its base vertex, since
        // highest starts at 0.
        if (count != 0)
            needed = std::max<uint64_t>(needed, uint64_t(highest) + record.baseVertex + 1);
    }
    return needed;
}

// Appends to out without clearing it, and adds base to every index. Topologies other than
// triangles, quads and triangle strips append nothing.
void AppendTriangles(const std::vector<uint32_t>& indices, int32_t topology, uint32_t base, dynamic_array<uint32_t>& out)
{
    const size_t n = indices.size();
    // Incomplete primitives at the end are dropped: 8 triangle indices give 6, and 10 quad indices
    // give two quads. A quad 0 1 2 3 is cut along its 0-2 diagonal into 0 1 2 and 0 2 3, which
    // keeps its winding. The strip loop tests k + 2 < n, so lists shorter than 3 don't underflow.
    if (topology == kMeshTopologyTriangles)
        for (size_t i = 0; i < n - n % 3; ++i)
            out.push_back(indices[i] + base);
    else if (topology == kMeshTopologyQuads)
        for (size_t q = 0; q + 4 <= n; q += 4)
            for (size_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                out.push_back(indices[q + k] + base);
    else if (topology == kMeshTopologyTriangleStrip)
        for (size_t k = 0; k + 2 < n; ++k)
        {
            const uint32_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
            // Degenerate triangles only join strip pieces.
            if (a == b || b == c || a == c)
                continue;
            // Every second triangle of a strip runs the other way round, so its first two corners
            // are swapped: the strip 0 1 2 3 gives 0 1 2 and then 2 1 3. The parity comes from the
            // position in the strip, so skipped degenerate triangles still count towards it.
            for (uint32_t index : {k & 1 ? b : a, k & 1 ? a : b, c})
                out.push_back(index + base);
        }
}

// Gives the channel this format and dimension, keeping the data converted when it
// already has them differently.
void EnsureChannelFormat(Mesh& mesh, int channel, uint8_t format, int dimension)
{
    // Presence, format and dimension must all match to leave the storage alone, so rewriting a
    // channel in the same layout costs no conversion. Float x2 coordinates requested as Float x3
    // do go through SetChannelFormat. current refers into the mesh's own channel table, so it is
    // read only before that call.
    const ChannelInfo& current = mesh.GetVertexData().GetChannel(channel);
    if (mesh.GetVertexData().HasChannel(channel) && current.format == format && GetChannelDimension(current) == dimension)
        return;
    mesh.SetChannelFormat(channel, format, dimension);
}

// Bytes one vertex takes in this channel when packed: three floats give 12.
size_t ElementSize(uint8_t format, int dimension) { return size_t(GetVertexFormatSize(format)) * size_t(dimension); }

// With the size known at compile time, the compiler can turn each memcpy into a few plain moves
// instead of a call.
template<size_t Size>
void CopyStridedFixed(uint8_t* to, size_t toStride, const uint8_t* from, size_t fromStride, uint32_t count)
{
    for (uint32_t v = 0; v < count; ++v, to += toStride, from += fromStride)
        std::memcpy(to, from, Size);
}

// count elements of size bytes between two strided runs; one copy when both are packed.
void CopyStrided(uint8_t* to, size_t toStride, const uint8_t* from, size_t fromStride, size_t size, uint32_t count)
{
    // One block copy is right only when neither side has gaps. In an interleaved stream the bytes
    // between elements belong to other channels, and the loops below leave them untouched.
    if (toStride == size && fromStride == size)
    {
        std::memcpy(to, from, size * count);
        return;
    }
    // These sizes cover one to four floats, and 4 also covers four bytes. Any other size takes the
    // general loop with the same result.
    switch (size)
    {
        case 4: CopyStridedFixed<4>(to, toStride, from, fromStride, count); break;
        case 8: CopyStridedFixed<8>(to, toStride, from, fromStride, count); break;
        case 12: CopyStridedFixed<12>(to, toStride, from, fromStride, count); break;
        case 16: CopyStridedFixed<16>(to, toStride, from, fromStride, count); break;
        default:
            for (uint32_t v = 0; v < count; ++v)
                std::memcpy(to + v * toStride, from + v * fromStride, size);
    }
}

// The iterator must run over Float x3 data, since three floats are read with no format check.
// RecalculateNormals asks for exactly that format.
Vector3f PositionOf(const StrideIterator& positions, uint32_t vertex)
{
    const float* p = positions.As<float>(vertex);
    return Vector3f(p[0], p[1], p[2]);
}
} // namespace

bool CanAccessFromScript(const Mesh& mesh) { return mesh.IsReadable(); }

void PrintErrorCantAccessChannel(const Mesh& mesh, int channel)
{
    ErrorStringObject(FormatString("Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled in import settings)",
                                   GetShaderChannelName(channel), mesh.GetName())
                          .c_str(),
                      mesh.GetInstanceID());
}

bool HasChannel(const Mesh& mesh, int channel)
{
    if (channel < 0 || channel >= kShaderChannelCount)
        return false;
    // A channel whose dimension is 0 counts as absent even if the vertex data lists it.
    return mesh.GetVertexData().HasChannel(channel) && GetChannelDimension(mesh.GetVertexData().GetChannel(channel)) != 0;
}

namespace
{
// The GPU mirror as a draw would find it: a mesh whose CPU data is still there has its
// changes uploaded first.
void MakeDrawBuffers(Mesh& mesh)
{
    const bool dirty = mesh.HasFlag(Mesh::kVerticesDirty) || mesh.HasFlag(Mesh::kIndicesDirty);
    // When the CPU data is neither readable nor kept there is nothing to upload from, so the dirty
    // flags stay and the existing buffers are used as they are.
    if (HasGfxDevice() && dirty && (mesh.IsReadable() || mesh.GetKeepVertices()))
        mesh.CreateMeshBuffers();
}
} // namespace

int GetVertexBufferCount(Mesh& mesh)
{
    MakeDrawBuffers(mesh);
    if (!HasGfxDevice())
    {
        int count = 0;
        // A stream counts once however many channels it carries: positions and normals together in
        // stream 0 with colours in stream 1 give 2.
        for (int s = 0; s < kMaxVertexStreams; ++s)
            count += mesh.GetVertexData().GetStream(s).channelMask != 0 ? 1 : 0;
        return count;
    }
    int count = 0;
    for (const MeshVertexStream& stream : mesh.GetMeshBuffers().m_Streams)
        count += stream.buffer != nullptr ? 1 : 0;
    return count;
}

void* GetNativeIndexBufferPtr(Mesh& mesh)
{
    MakeDrawBuffers(mesh);
    // Read only after MakeDrawBuffers, which may create the buffer or put another in its place.
    GfxBuffer* buffer = mesh.GetMeshBuffers().m_IndexBuffer;
    return buffer != nullptr && HasGfxDevice() ? GetGfxDevice().GetNativeBufferPointer(buffer) : nullptr;
}

bool SetIndices(Mesh& mesh, int32_t subMesh, int32_t topology, const uint32_t* indices, uint32_t count, bool calculateBounds, int32_t baseVertex)
{
    if (subMesh == -1)
    {
        SetSubMeshCount(mesh, 1);
        subMesh = 0;
    }
    // A null pointer with count 0 passes and empties the sub-mesh.
    if (indices == nullptr && count != 0)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", mesh.GetInstanceID());
        return false;
    }
    if (subMesh < 0 || uint32_t(subMesh) >= mesh.GetSubMeshCount())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", mesh.GetInstanceID());
        return false;
    }
    if (topology == kMeshTopologyTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", mesh.GetInstanceID());
        return false;
    }
    const uint64_t vertexCount = mesh.GetVertexCount();
    // A 16-bit mesh cannot hold an index above 65535: refused like any index out of
    // range rather than cut to its low bits, which would name another vertex.
    const int64_t storable = mesh.GetIndexFormat() == kMeshIndexFormat16 ? 0xFFFF : INT64_MAX;
    // The whole list is checked before anything is written. Sums are taken in 64 bits, so a
    // negative base works: with base -3, index 5 means vertex 2 and passes, while index 2 means -1
    // and is refused. The storable limit applies to the raw index without its base, so a 16-bit
    // mesh of 70000 vertices accepts index 65000 with base 2000.
    for (uint32_t i = 0; i < count; ++i)
        if (int64_t(indices[i]) + baseVertex >= int64_t(vertexCount) || int64_t(indices[i]) + baseVertex < 0 || int64_t(indices[i]) > storable)
        {
            mesh.ReportIndicesOutOfBounds(count);
            return false;
        }

    std::vector<EditedSubMesh> subMeshes = TakeSubMeshes(mesh);
    EditedSubMesh& edited = subMeshes[size_t(subMesh)];
    edited.indices.assign(indices, indices + count);
    edited.record.topology = topology;
    // A negative base is kept in its unsigned form, and the 32-bit additions in GetIndices wrap
    // back to the right vertex: -3 is stored as 4294967293, and adding 5 gives 2.
    edited.record.baseVertex = static_cast<uint32_t>(baseVertex);
    PutSubMeshes(mesh, subMeshes);
    // PutSubMeshes carried over the vertex range of the old indices, so it is worked out again,
    // and only after the new indices are in the buffer.
    mesh.RecalculateSubMeshVertexRange(uint32_t(subMesh));
    // An empty sub-mesh forgets its base vertex in the range pass; the script's stays.
    mesh.GetSharedMeshData().subMeshes[size_t(subMesh)].baseVertex = static_cast<uint32_t>(baseVertex);
    // Only this sub-mesh is bounded again: the mesh's own box is left to the caller.
    if (calculateBounds)
    {
        mesh.RecalculateSubMeshBounds(uint32_t(subMesh));
        mesh.NotifyBoundsChanged();
    }
    return true;
}

void GetIndices(const Mesh& mesh, int32_t subMesh, bool applyBaseVertex, dynamic_array<uint32_t>& out)
{
    // Cleared before the range check, so a refused call leaves an empty list and not the caller's
    // earlier contents.
    out.clear();
    if (subMesh < 0 || uint32_t(subMesh) >= mesh.GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", mesh.GetInstanceID());
        return;
    }
    const uint32_t base = applyBaseVertex ? mesh.GetSubMesh(uint32_t(subMesh)).baseVertex : 0;
    for (uint32_t index : StoredIndices(mesh, uint32_t(subMesh)))
        out.push_back(index + base);
}

void GetTriangles(const Mesh& mesh, int32_t subMesh, bool applyBaseVertex, dynamic_array<uint32_t>& out)
{
    out.clear();
    // With their base vertices the mesh lists the triangles itself, straight from its
    // index bytes; it skips the sub-meshes that have none, which are named here.
    if (subMesh == -1)
    {
        for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
            mesh.ReportsNoTriangles(s);
        mesh.ExtractTriangles(out);
        return;
    }
    // -1 has been dealt with above, so only other negative values are refused here.
    if (subMesh < 0 || uint32_t(subMesh) >= mesh.GetSubMeshCount())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", mesh.GetInstanceID());
        return;
    }
    // This call both logs the error and gives the answer; the loop for -1 needs only its logging.
    if (mesh.ReportsNoTriangles(uint32_t(subMesh)))
        return;
    if (applyBaseVertex)
    {
        mesh.AppendSubMeshTriangles(uint32_t(subMesh), out);
        return;
    }
    // Only the case without base vertices gets here, so the stored indices are cut into triangles
    // with base 0.
    const SharedMeshSubMesh& record = mesh.GetSubMesh(uint32_t(subMesh));
    AppendTriangles(StoredIndices(mesh, uint32_t(subMesh)), record.topology, 0, out);
}

void SetSubMeshCount(Mesh& mesh, int32_t count)
{
    if (count < 0)
    {
        ErrorStringObject("subMeshCount can't be set to negative value", mesh.GetInstanceID());
        return;
    }
    const uint32_t current = mesh.GetSubMeshCount();
    if (uint32_t(count) == current)
        return;
    std::vector<EditedSubMesh> subMeshes = TakeSubMeshes(mesh);
    // Shrinking drops lists from the end: going from 3 to 1 keeps the first sub-mesh, and the
    // indices of the other two leave the buffer. Growing appends entries with no indices.
    subMeshes.resize(size_t(count));
    PutSubMeshes(mesh, subMeshes);
    if (uint32_t(count) > current)
        mesh.RecalculateBounds();
}

bool SetVertices(Mesh& mesh, const Vector3f* positions, uint32_t count)
{
    // A null array counts as an empty one, which is refused below while any index still references
    // a vertex.
    if (positions == nullptr)
        count = 0;
    // Only fewer positions than before can leave an index without its vertex.
    if (count < mesh.GetVertexCount() && count < ReferencedVertexCount(mesh))
    {
        ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.",
                          mesh.GetInstanceID());
        return false;
    }
    constexpr uint32_t kVertexBit = 1u << kShaderChannelVertex;
    const uint32_t channels = mesh.GetAvailableChannels() | kVertexBit;
    // Must be read before ResizeVertices, as it marks where the added vertices start.
    const uint32_t oldCount = mesh.GetVertexCount();
    const bool countChanged = count != oldCount;
    // An unchanged count still needs the resize when the mesh has no position channel yet, since
    // channels then carries the new bit.
    if (countChanged || !mesh.GetVertexData().HasChannel(kShaderChannelVertex))
        mesh.ResizeVertices(count, channels, 0, DefaultChannelsLayout, mesh.GetMeshStreamsLayout(channels));
    // The vertices a mesh grows by are opaque white and zero in every other channel.
    if (oldCount != 0 && count > oldCount && mesh.GetVertexData().HasChannel(kShaderChannelColor))
    {
        // Detaches the vertex data first, so that the fill does not write into data still shared
        // with another holder.
        mesh.UnshareMeshData();
        // Fills only the added range: growing from 4 to 6 vertices fills 2 starting at vertex 4
        // and keeps the existing colours.
        mesh.GetSharedMeshData().m_VertexData.FillVertices(oldCount, count - oldCount, 1u << kShaderChannelColor);
    }
    if (count != 0)
    {
        // The source is packed Vector3f, so the stored channel must be Float x3 before the raw
        // copy. The destination is fetched after the format change and the unsharing, since a
        // pointer taken earlier could refer to replaced storage.
        EnsureChannelFormat(mesh, kShaderChannelVertex, kVertexFormatFloat, 3);
        mesh.UnshareMeshData();
        const StrideIterator to = mesh.GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
        CopyStrided(to.pointer, to.stride, reinterpret_cast<const uint8_t*>(positions), sizeof(Vector3f), sizeof(Vector3f), count);
    }
    mesh.GetSharedMeshData().RefreshView();
    mesh.SetChannelsDirty(kVertexBit, false);
    if (countChanged)
        mesh.RecalculateBounds();
    return true;
}

bool SetChannel(Mesh& mesh, int channel, uint8_t format, int dimension, const void* data, uint32_t count)
{
    const uint32_t bit = 1u << channel;
    // An empty array removes the channel whatever the vertex count, so this comes before the count
    // check. A channel that was never there is not marked dirty.
    if (data == nullptr || count == 0)
    {
        if (mesh.GetVertexData().HasChannel(channel))
        {
            mesh.RemoveChannels(bit);
            mesh.SetChannelsDirty(bit, false);
        }
        return true;
    }
    if (count != mesh.GetVertexCount())
    {
        // This message names the channel and, unlike the others, no mesh.
        ErrorString(
            FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", GetShaderChannelName(channel)).c_str());
        return false;
    }
    EnsureChannelFormat(mesh, channel, format, dimension);
    mesh.UnshareMeshData();
    // Serves as element size and also as source stride, so data must be tightly packed in the
    // given format and dimension.
    const size_t size = ElementSize(format, dimension);
    const StrideIterator to = mesh.GetVertexData().GetChannelIterator(channel);
    CopyStrided(to.pointer, to.stride, static_cast<const uint8_t*>(data), size, size, count);
    mesh.GetSharedMeshData().RefreshView();
    mesh.SetChannelsDirty(bit, false);
    return true;
}

bool SetUVs(Mesh& mesh, int uvIndex, int dimension, const float* values, uint32_t count)
{
    // Relies on the eight texture-coordinate channels having consecutive numbers: 7 - 0 + 1 gives
    // 8 sets, and uvIndex is added directly to the first.
    constexpr int kTexCoordSets = kShaderChannelTexCoord7 - kShaderChannelTexCoord0 + 1;
    if (uvIndex < 0 || uvIndex >= kTexCoordSets || dimension < 1 || dimension > 4)
        return false;
    return SetChannel(mesh, kShaderChannelTexCoord0 + uvIndex, kVertexFormatFloat, dimension, values, count);
}

bool ExtractChannel(const Mesh& mesh, int channel, uint8_t format, int dimension, void* out, uint32_t count)
{
    const VertexData& data = mesh.GetVertexData();
    if (!HasChannel(mesh, channel) || data.GetData() == nullptr)
        return false;
    // Asking for more than the mesh has is not an error. With count 10 and 4 vertices, the first 4
    // elements are written and the other 6 keep what the caller put there.
    count = std::min(count, data.GetVertexCount());
    const ChannelInfo& stored = data.GetChannel(channel);
    // When the stored layout already matches, a strided copy is enough and the general conversion
    // is skipped.
    if (stored.format == format && GetChannelDimension(stored) == dimension)
    {
        const StrideIterator from = data.GetChannelIterator(channel);
        const size_t size = ElementSize(format, dimension);
        CopyStrided(static_cast<uint8_t*>(out), size, from.pointer, from.stride, size, count);
        return true;
    }
    // Describes out as vertex data with one packed stream that holds only this channel, so the
    // converter writes elements back to back. For Float x3 the stride is 12.
    ChannelInfo channels[kShaderChannelCount] = {};
    channels[channel].format = format;
    channels[channel].dimension = static_cast<uint8_t>(dimension);
    StreamInfo streams[kMaxVertexStreams] = {};
    streams[0].channelMask = 1u << channel;
    streams[0].stride = static_cast<uint32_t>(ElementSize(format, dimension));
    ConvertVertexChannels(count, 1u << channel, data.GetStreams(), data.GetChannels(), data.GetData(), streams, channels, static_cast<uint8_t*>(out));
    return true;
}

void RecalculateNormals(Mesh& mesh)
{
    const uint32_t count = mesh.GetVertexCount();
    if (count == 0)
    {
        mesh.SetChannelsDirty(1u << kShaderChannelNormal, false);
        return;
    }
    // Vertices without positions lie at the origin: every face is flat, every normal zero.
    if (!mesh.GetVertexData().HasChannel(kShaderChannelVertex))
        mesh.AddChannels(1u << kShaderChannelVertex);
    const StrideIterator positions = mesh.GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
    if (!positions)
        return;
    std::vector<Vector3f> normals(count, Vector3f(0, 0, 0));
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    // With base vertices applied, the indices address the vertex data directly. Sub-meshes of
    // lines or points add no triangles here, but each is logged.
    GetTriangles(mesh, -1, true, triangles);
    for (size_t t = 0; t + 3 <= triangles.size(); t += 3)
    {
        const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // One index out of range drops the whole triangle, which keeps the reads of positions and
        // the additions to normals within count.
        if (a >= count || b >= count || c >= count)
            continue;
        // The cross product's length weighs each face by its area.
        const Vector3f face = Cross(PositionOf(positions, b) - PositionOf(positions, a), PositionOf(positions, c) - PositionOf(positions, a));
        // Faces are joined by vertex index, not by position. Two vertices at the same place with
        // separate indices keep separate normals, which gives a hard edge there. Where faces of
        // area 4 and 1 share a vertex, the first pulls four times as hard.
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3f& normal : normals)
    {
        // A vertex in no triangle, or one whose faces cancel out, has length 0 and keeps a zero
        // normal; dividing would give NaN.
        const float length = Magnitude(normal);
        // However small a face is, its normal has unit length.
        normal = length > 0.0f ? normal / length : Vector3f(0, 0, 0);
    }
    SetChannel(mesh, kShaderChannelNormal, kVertexFormatFloat, 3, normals.data(), count);
}

void RecalculateTangents(Mesh& mesh)
{
    constexpr int kTangent = kShaderChannelTangent;
    const uint32_t count = mesh.GetVertexCount();
    if (count == 0)
    {
        // No vertex to give a tangent: the channel is still there afterwards.
        if (!mesh.GetVertexData().HasChannel(kTangent))
            mesh.AddChannels(1u << kTangent);
        mesh.SetChannelsDirty(1u << kTangent, false);
        return;
    }
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    GetTriangles(mesh, -1, true, triangles);
    // Prefilled with the fallback, which stays in place unless normals, the first
    // texture-coordinate set and at least one triangle are all there.
    std::vector<Vector4f> tangents(count, Vector4f(1, 0, 0, 1));
    if (HasChannel(mesh, kShaderChannelNormal) && HasChannel(mesh, kShaderChannelTexCoord0) && !triangles.empty())
    {
        // Positions start at zero because the result of ExtractChannel is not checked: a mesh
        // without a position channel then works with every vertex at the origin.
        std::vector<Vector3f> positions(count, Vector3f(0, 0, 0)), normals(count);
        std::vector<Vector2f> uvs(count);
        ExtractChannel(mesh, kShaderChannelVertex, kVertexFormatFloat, 3, positions.data(), count);
        ExtractChannel(mesh, kShaderChannelNormal, kVertexFormatFloat, 3, normals.data(), count);
        // ExtractChannel converts, so coordinates stored in another format or with more components
        // still arrive as two floats.
        ExtractChannel(mesh, kShaderChannelTexCoord0, kVertexFormatFloat, 2, uvs.data(), count);
        // One running sum per vertex, to which every triangle using that vertex adds its share.
        std::vector<TangentBinormal> sums(count);
        for (size_t t = 0; t + 3 <= triangles.size(); t += 3)
        {
            const uint32_t corners[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
            if (corners[0] >= count || corners[1] >= count || corners[2] >= count)
                continue;
            const Vector3f cornerPositions[3] = {positions[corners[0]], positions[corners[1]], positions[corners[2]]};
            const Vector2f cornerUVs[3] = {uvs[corners[0]], uvs[corners[1]], uvs[corners[2]]};
            TangentBinormal contributions[3];
            CalculateTriangleTangentContributions(cornerPositions, cornerUVs, contributions);
            // contributions is in corner order, so entry k belongs to the vertex named by
            // corners[k].
            for (int k = 0; k < 3; ++k)
                sums[corners[k]] += contributions[k];
        }
        // Runs for every vertex, so one that no triangle uses hands over its initial sum, and the
        // outcome is whatever OrthonormalizeTangent gives for that.
        for (uint32_t v = 0; v < count; ++v)
            tangents[v] = OrthonormalizeTangent(sums[v], normals[v]);
    }
    // SetChannel copies the array as four packed floats a vertex, so padding in Vector4f would
    // shift every tangent after the first.
    static_assert(sizeof(Vector4f) == 16);
    SetChannel(mesh, kTangent, kVertexFormatFloat, 4, tangents.data(), count);
}

bool SetBoneWeights(Mesh& mesh, const BoneWeights4* weights, uint32_t count)
{
    if (weights == nullptr)
        count = 0;
    // Zero is let through for any vertex count, because it means removal.
    if (count != 0 && count != mesh.GetVertexCount())
    {
        ErrorStringObject("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", mesh.GetInstanceID());
        return false;
    }
    mesh.SetBoneWeightsCore(weights, count);
    return true;
}

void ClearBlendShapes(Mesh& mesh)
{
    // Returns early so that a mesh without blend shapes is not marked dirty for nothing.
    if (mesh.GetBlendShapes().channels.empty() && mesh.GetBlendShapes().vertices.empty())
        return;
    mesh.GetBlendShapes().Clear();
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), false);
}
} // namespace MeshScripting
