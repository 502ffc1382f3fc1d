// The streamed form of a mesh's vertex data: the stored object keeps only the layout, and
// the bytes lie at an offset of a resource file. After the read the mesh queues them with
// the upload manager; the file reader's thread converts them to the device's formats into
// the load's own block, and on completion (on the main thread) the mesh makes its buffers
// from that block. The mesh keeps no CPU vertex data, and its indices only when asked to.
//
// A load is shared by the mesh and the upload manager's callbacks (two references while
// the read runs) and never touches the mesh itself, so a mesh may forget it at any time.

#include <atomic>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexDataConversion.h"
#include "Runtime/File/StreamDataPath.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

enum MeshAsyncLoadStatus : int
{
    kMeshLoadRunning = 0,
    kMeshLoadDone = 1,
    kMeshLoadFailed = 2,
};

struct MeshAsyncLoad
{
    std::atomic<int> references{1};
    std::atomic<int> status{kMeshLoadRunning};
    core::string path;
    uint32_t offset = 0;
    VertexData source;       // the stored layout, without data
    VertexData destination;  // the device's layout, without data
    bool convert = false;
    // The vertex bytes in the destination layout, filled on the reader's thread.
    dynamic_array<uint8_t> vertexBytes{kMemGfxDevice};
    AsyncUploadTicket ticket;
};

namespace
{
void ReleaseLoad(MeshAsyncLoad* load)
{
    if (load->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        NuvroDelete(load, kMemGfxDevice);
}

void OnStreamedVerticesRead(int mode, const AsyncUploadArguments& arguments)
{
    MeshAsyncLoad* load = static_cast<MeshAsyncLoad*>(arguments.userData);
    if (mode != kAsyncUploadReadDone)
    {
        load->status.store(kMeshLoadFailed, std::memory_order_release);
        ReleaseLoad(load);
        return;
    }
    const VertexData& to = load->destination;
    load->vertexBytes.resize_initialized(size_t(to.GetDataSize()), 0);
    if (load->vertexBytes.empty())
        return;
    if (load->convert)
        ConvertVertexChannels(to.GetVertexCount(), load->source.GetChannelMask() & to.GetChannelMask(), load->source.GetStreams(),
                              load->source.GetChannels(), arguments.buffer, to.GetStreams(), to.GetChannels(), load->vertexBytes.data());
    else
        std::memcpy(load->vertexBytes.data(), arguments.buffer, load->vertexBytes.size());
}

int OnStreamedVerticesUploaded(GfxDevice&, const AsyncUploadArguments& arguments)
{
    MeshAsyncLoad* load = static_cast<MeshAsyncLoad*>(arguments.userData);
    load->status.store(kMeshLoadDone, std::memory_order_release);
    ReleaseLoad(load);
    return kAsyncUploadFinished;
}
} // namespace

void Mesh::AdoptStoredStreamData(const StreamingInfo& streamData)
{
    m_StreamData = streamData;
    m_StreamedDataLoaded = false;
    if (!IsStreamDataPathAllowed(m_StreamData.path))
    {
        ErrorStringObject(FormatString("Mesh '%s' names a resource file outside the data and bundle folders", GetName()).c_str(), GetInstanceID());
        m_StreamData = StreamingInfo();
    }
    // A layout whose bytes are neither stored nor streamed describes nothing.
    if (m_StreamData.path.empty() && m_SharedMeshData->m_VertexData.HasLayoutWithoutData())
    {
        m_SharedMeshData->m_VertexData.RejectMissingData();
        m_SharedMeshData->RefreshView();
    }
}

AsyncUploadTicket Mesh::GetAsyncLoadRequest() const
{
    return m_AsyncLoad != nullptr ? m_AsyncLoad->ticket : AsyncUploadTicket();
}

void Mesh::StartAsyncLoad()
{
    UnshareMeshData();
    MeshAsyncLoad* load = NuvroNew<MeshAsyncLoad>(kMemGfxDevice);
    m_AsyncLoad = load;
    VertexData& data = m_SharedMeshData->m_VertexData;
    load->path = ResolveStreamDataPath(m_StreamData.path);
    load->offset = m_StreamData.offset;
    load->source.CopyLayoutFrom(data);
    load->source.UpdateStreams();
    load->destination.CopyLayoutFrom(load->source);
    VertexChannelsLayout formats;
    uint32_t changed = 0;
    AdaptVertexFormatsToDevice(GetGraphicsCaps(), data, formats, changed);
    if (changed != 0)
        load->destination.SetLayout(data.GetVertexCount(), changed, 0, GetMeshStreamsLayout(data.GetChannelMask()), formats);
    load->convert = !load->source.SameLayoutAs(load->destination);
    // From here the mesh describes the device's layout; its bytes come with the buffers.
    VertexData layoutOnly;
    layoutOnly.CopyLayoutFrom(load->destination);
    data.Swap(layoutOnly);
    m_SharedMeshData->RefreshView();

    // The stored range is outside input: it must hold the layout's bytes and lie inside
    // its file. Otherwise the load fails as a failed read does.
    const uint64_t needed = load->source.GetDataSize();
    // Without a file system (a tool, or a fuzzing harness) no file can be read.
    const uint64_t length = GetFileSystemPointer() != nullptr ? GetFileLength(core::string_ref(load->path)) : 0;
    const bool fits = needed <= m_StreamData.size && needed <= 0xFFFFFFFFull && uint64_t(m_StreamData.offset) + m_StreamData.size <= length;
    if (!fits)
    {
        load->status.store(kMeshLoadFailed, std::memory_order_release);
        return;
    }
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (manager == nullptr)
        return;
    load->references.fetch_add(1, std::memory_order_acq_rel);
    AsyncUploadCallbacks callbacks;
    callbacks.readDone = &OnStreamedVerticesRead;
    callbacks.upload = &OnStreamedVerticesUploaded;
    callbacks.userData = load;
    // The read, and even the upload, may end inside the call.
    const AsyncUploadTicket ticket = manager->QueueUpload(load->path.c_str(), load->offset, uint32_t(needed), 0, callbacks);
    if (ticket.IsNull())
    {
        ReleaseLoad(load);
        return;
    }
    load->ticket = ticket;
}

void Mesh::FinishAsyncLoad()
{
    MeshAsyncLoad* load = m_AsyncLoad;
    if (load == nullptr)
        return;
    m_AsyncLoad = nullptr;
    m_StreamedDataLoaded = true;
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (manager != nullptr && HasGfxDevice() && !manager->IsUploadDone(load->ticket))
        FinishUploadThroughDevice(*manager, GetGfxDevice(), load->ticket, CurrentAsyncUploadBufferSettings());
    const int status = load->status.load(std::memory_order_acquire);
    if (status == kMeshLoadRunning)
    {
        // Retired without a result: the mesh has no buffers (those of earlier geometry go
        // too) and stays dirty.
        ErrorStringObject("Failed loading async data for mesh", GetInstanceID());
        if (HasGfxDevice())
        {
            UnshareMeshBuffers();
            m_MeshBuffers->ReleaseAll(GetGfxDevice());
        }
        ReleaseLoad(load);
        return;
    }
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        UnshareMeshBuffers();
        m_MeshBuffers->ReleaseAll(device);
        if (status == kMeshLoadDone)
        {
            const VertexData& layout = load->destination;
            for (int s = 0; s < kMaxVertexStreams; ++s)
            {
                const StreamInfo& stream = layout.GetStream(s);
                if (stream.channelMask == 0 || layout.GetVertexCount() == 0 || load->vertexBytes.empty())
                    continue;
                GfxBufferDesc desc;
                desc.size = size_t(layout.GetVertexCount()) * stream.stride;
                desc.target = kGfxBufferTargetVertex;
                desc.usage = HasFlag(kDynamic) ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
                desc.stride = stream.stride;
                m_MeshBuffers->UpdateStream(device, s, desc, load->vertexBytes.data() + stream.offset, GetName());
            }
            VertexChannelsInfo channels;
            std::memcpy(channels.channels, layout.GetChannels(), sizeof(channels.channels));
            m_MeshBuffers->m_VertexFormat = GetMeshVertexFormatManager().GetVertexFormat(channels);
            dynamic_array<uint8_t> converted(kMemTempAlloc);
            const dynamic_array<uint8_t>& indices = ConvertQuadsAndStrips(converted) ? converted : m_SharedMeshData->m_IndexBuffer;
            if (!indices.empty())
            {
                GfxBufferDesc desc;
                desc.size = indices.size();
                desc.target = kGfxBufferTargetIndex;
                desc.usage = HasFlag(kDynamic) ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
                desc.stride = m_SharedMeshData->GetIndexSize();
                m_MeshBuffers->UpdateIndexBuffer(device, desc, indices.data(), GetName());
            }
        }
    }
    // Collision meshes the usage flags ask for are baked from the loaded vertices, which
    // the mesh holds only for the bake.
    const bool bakeTriangles = (m_MeshUsageFlags & kUsageBakeTriangleMesh) != 0;
    const bool bakeConvex = (m_MeshUsageFlags & kUsageBakeConvexMesh) != 0;
    if (status == kMeshLoadDone && (bakeTriangles || bakeConvex) && !load->vertexBytes.empty())
    {
        UnshareMeshData();
        VertexData lent;
        lent.CopyLayoutFrom(m_SharedMeshData->m_VertexData);
        lent.SetExternalData(load->vertexBytes.data());
        m_SharedMeshData->m_VertexData.Swap(lent);
        m_SharedMeshData->RefreshView();
        if (bakeTriangles)
            GetBakedTriangleMesh();
        if (bakeConvex)
            GetBakedConvexMesh();
        m_SharedMeshData->m_VertexData.Swap(lent);
        m_SharedMeshData->RefreshView();
    }
    if (status == kMeshLoadFailed)
        ErrorStringObject(FormatString("Mesh '%s' could not read its vertex data from '%s'", GetName(), load->path.c_str()).c_str(), GetInstanceID());
    // The indices are the buffers' now, unless the mesh keeps them.
    if (!m_KeepIndices)
    {
        UnshareMeshData();
        m_SharedMeshData->m_IndexBuffer.clear_dealloc();
        m_SharedMeshData->RefreshView();
    }
    m_StateFlags &= static_cast<uint8_t>(~(kVerticesDirty | kIndicesDirty));
    ReleaseLoad(load);
}
