/*
 * Implements the base graphics device: the CPU-side state it keeps, the helper objects it owns and
 * the default behavior of its operations. Many defaults do nothing or answer as if the work were
 * already complete, and others reduce to a simpler call, as DrawBuffersOfInput does to
 * DrawBuffers. Shared services, such as the quad index buffers, the dynamic vertex buffer and the
 * list of live buffers, are built here on the device's own buffer calls. Several features reach
 * other modules through hooks, either process-wide pointers set here or entries of
 * GfxDeviceServices; where a hook is checked for null, the feature is simply skipped without it.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDynamicBatch.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Shared by all devices and read only when a device has no dynamic buffer yet; installing another
// factory does not replace a buffer that already exists.
DynamicVBOFactory s_DynamicVBOFactory = nullptr;
// The mutex is constructed on first use, so it does not depend on the order in which static
// objects of different source files are initialized. One mutex serves all devices.
Mutex& DynamicVBOMutex()
{
    static Mutex mutex;
    return mutex;
}
// Holds the last id handed out. The first id is 1, which leaves 0, the default in GfxBufferDesc,
// free until the counter wraps.
std::atomic<uint32_t> s_BufferIDCounter{0};

// The most quads 16-bit indices can address: 16384 quads of 4 vertices are 65536 vertices,
// numbered 0 to 65535.
constexpr uint32_t kMaxQuads16 = 16384;
}

void SetDynamicVBOFactory(DynamicVBOFactory factory) { s_DynamicVBOFactory = factory; }
DynamicVBOFactory GetDynamicVBOFactory() { return s_DynamicVBOFactory; }

// Ids start again at 1 after this, so they repeat earlier ones. No id from before the reset may
// still be in use.
void ResetBufferIDCounter() { s_BufferIDCounter.store(0); }

GfxDevice::GfxDevice(MemLabelId label)
    : m_MemoryLabel(label)
{
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    // The parameter block's own defaults leave its matrices zero; here they become identity, so
    // that a transform nobody has set yet leaves positions unchanged instead of collapsing them.
    for (Matrix4x4f& m : m_BuiltinParams.matrices)
        m.SetIdentity();
    m_StereoSupport.Init(nullptr, this);
    m_FrameStats.ResetFull();
    m_SavedFrameStats.ResetFull();
    // getPropertyNameID is called without a null check, so the services have to be installed
    // before a device is constructed.
    GfxDeviceServices& services = GetGfxDeviceServices();
    for (int i = 0; i < 8; ++i)
    {
        char name[32];
        // Produces _NuvroFBInput0 to _NuvroFBInput7. Resolving the names once here lets later code
        // use the ids without building strings.
        FormatToBuffer(name, sizeof(name), "_NuvroFBInput%d", i);
        m_FramebufferInputNames[i] = services.getPropertyNameID(name);
    }
    m_Immediate = NuvroNew<ImmediateModeState>(kMemGfxDevice, *this);
    m_DynamicBatch = NuvroNew<GfxDynamicBatchState>(kMemGfxDevice);
    // Allocated with the device's own label, unlike the two objects above; the destructor has to
    // free each with the label it was created with.
    m_FrameTimingManager = NuvroNew<FrameTimingManager>(label);
}

GfxDevice::~GfxDevice()
{
    // By the time this destructor runs the derived device is already gone, so a virtual call made
    // from here reaches this class's version. Work that needs the backend has to happen earlier,
    // as in ReleaseSharedGeometryResources.
    if (m_DynamicVBO != nullptr)
    {
        delete m_DynamicVBO;
        m_DynamicVBO = nullptr;
    }
    // The ids go back one by one before the array that lists them is freed.
    for (int i = 0; i < m_OwnedTextureIDCount; ++i)
        FreeTextureID(m_OwnedTextureIDs[i]);
    NUVRO_FREE(kMemGfxDevice, m_OwnedTextureIDs);
    NuvroDelete(m_Immediate, kMemGfxDevice);
    NuvroDelete(m_DynamicBatch, kMemGfxDevice);
    DestroyGeometryJobState();
    NuvroDelete(m_FrameTimingManager, m_MemoryLabel);
    NUVRO_FREE(kMemGfxDevice, m_Callbacks);
    // The back-buffer records belong to the device.
    if (m_BackBufferColor != nullptr)
        FreeLabeled(m_BackBufferColor, kMemGfxDevice);
    if (m_BackBufferDepth != nullptr)
        FreeLabeled(m_BackBufferDepth, kMemGfxDevice);
}

// --- Lifetime, hooks and settings ------------------------------------------------------

void GfxDevice::InvalidateState()
{
    // Drops the user winding flip and the forced cull mode and marks the state as changed.
    // Matrices, built-in values, depth bias and the stencil reference are kept.
    m_UserFlipWinding = false;
    m_ForceCullMode = -1;
    m_StateChanged = true;
    // m_Immediate is null once ReleaseSharedGeometryResources has run, and the state may still be
    // invalidated after that.
    if (m_Immediate != nullptr)
        m_Immediate->ResetCurrentVertex();
}

// Plug-in code can change the graphics API's state without the device noticing, so what the device
// assumes about it is dropped both before and after the plug-in runs.
void GfxDevice::BeforePluginRendering() { InvalidateState(); }
void GfxDevice::AfterPluginRendering() { InvalidateState(); }
int GfxDevice::GetGLESLevel() const { return 0; }
// Writes to the shared capabilities record, so the tier applies to everything that reads the
// record, not just to this device.
void GfxDevice::SetActiveShaderTier(int tier) { GetGraphicsCaps().activeTier = tier; }
void GfxDevice::SetMaxBufferedFrames(int frameCount) { m_MaxBufferedFrames = frameCount; }
void GfxDevice::BlendBarrier() {}
int GfxDevice::GetParallelRenderJobCount() const { return 1; }
int GfxDevice::GetMinRenderNodesPerJob() const { return 128; }
void GfxDevice::SetStencilRefBits(uint32_t bits) { m_StencilRefBits = bits; }

// --- Viewport, textures, programs and constants ----------------------------------------

RectInt GfxDevice::GetEyeViewport(int) const { return GetViewport(); }
void GfxDevice::SetSamplerBindings(int, int, const GfxSamplerBinding*) {}
// There is no separate path for shared sheets here; the sheet is handled like one that is to be
// copied.
void GfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties) { SetShaderPropertiesCopied(properties); }

GpuProgram* GfxDevice::CreateGpuProgram(int programType, const uint8_t* data, size_t size, GpuProgramCreateInfo& params)
{
    return CreateGpuProgramOfType(programType, data, size, params);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

void GfxDevice::UpdateConstantBuffer(ConstantBufferKey, const void*, size_t) {}
void GfxDevice::UpdateConstantBufferBindings(const ConstantBufferKey*, const uint32_t*, int) {}
void GfxDevice::DrawBatchList(const GfxBatchList&) {}
void GfxDevice::SetConstantBuffers(int, int, const GfxConstantBufferBinding*) {}
void* GfxDevice::AllocateConstantBufferData(size_t size)
{
    // Blocks from here are meant for SubmitConstantBufferData, which frees them with the same
    // label. A size of 0 gives null, which Submit skips.
    return size != 0 ? NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, size, 16) : nullptr;
}

void GfxDevice::SubmitConstantBufferData(const JobFence& fence, void* const* blocks, const ConstantBufferKey* keys, const uint32_t* sizes, int count)
{
    // The upload reads what the fill job wrote: the job must be done first.
    if (!fence.IsEmpty())
        SyncFences(&fence, 1);
    for (int i = 0; i < count; ++i)
    {
        // A null block stands for an empty one from AllocateConstantBufferData; its key and size
        // are ignored.
        if (blocks[i] == nullptr)
            continue;
        // The block is freed right after this call, so an override has to be finished with the
        // memory when it returns. The caller must not use the pointers in blocks after submitting
        // them.
        UpdateConstantBuffer(keys[i], blocks[i], sizes[i]);
        NUVRO_FREE(kMemTempJobAlloc, blocks[i]);
    }
}

// --- Buffers and drawing ---------------------------------------------------------------

namespace
{
// Process-wide hook. While it is null, ReserveTransientSlice does nothing.
TransientSliceReserver s_TransientSliceReserver = nullptr;
}

void SetTransientSliceReserver(TransientSliceReserver reserver) { s_TransientSliceReserver = reserver; }

TransientSliceReserver GetTransientSliceReserver() { return s_TransientSliceReserver; }

GfxBuffer* GfxDevice::CreateScratchBuffer(GfxScratchMemory*& outMemory, size_t size, int32_t kind, uint32_t usage)
{
    // There is no scratch memory here, so the caller gets null for it and an ordinary buffer
    // instead. MapScratchBuffer returns null to match, and the renew and destroy calls have
    // nothing to do.
    outMemory = nullptr;
    GfxBufferDesc desc;
    desc.size = size;
    // kind is used directly as the GfxBufferTarget bits, so it must already be a valid combination
    // of them.
    desc.target = static_cast<uint32_t>(kind);
    desc.usage = usage;
    return CreateBuffer(desc);
}

void GfxDevice::RenewScratchMemory(GfxScratchMemory*, GfxBuffer*, size_t) {}

void* GfxDevice::MapScratchBuffer(GfxBuffer*) { return nullptr; }

void GfxDevice::DestroyScratchMemory(GfxScratchMemory*) {}

void GfxDevice::ReserveTransientSlice(int32_t kind, uint32_t count, uint32_t stride)
{
    if (s_TransientSliceReserver != nullptr)
        s_TransientSliceReserver(*this, kind, count, stride);
}

GfxBuffer* GfxDevice::CreateDynamicVBOChunk(uint32_t target, size_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    desc.usage = kGfxBufferUsageDynamic;
    GfxBuffer* buffer = CreateBuffer(desc);
    // Initialized without data; the contents are written later through MapDynamicVBOChunk. A
    // failed creation is passed on as null.
    if (buffer != nullptr)
        InitializeBuffer(buffer, nullptr, 0);
    return buffer;
}

void GfxDevice::ResetDynamicVBOScratch(DynamicVBOChunk& chunk)
{
    if (chunk.scratch != nullptr)
        chunk.scratch->Reset();
}

void* GfxDevice::MapDynamicVBOChunk(DynamicVBOChunk& chunk, size_t size)
{
    // Maps from the start of the chunk's buffer. The result may be null, for a chunk without a
    // buffer or when the write cannot begin.
    if (chunk.buffer == nullptr)
        return nullptr;
    return BeginBufferWrite(chunk.buffer, 0, size);
}

void GfxDevice::UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int rangeCount, size_t spanStart, size_t spanEnd)
{
    // An end before the start would wrap the unsigned subtraction below to a huge size. An equal
    // start and end pass as an empty span.
    if (buffer == nullptr || spanEnd < spanStart)
        return;
    const size_t spanSize = spanEnd - spanStart;
    uint8_t* mapped = static_cast<uint8_t*>(BeginBufferWrite(buffer, spanStart, spanSize));
    // The write never began, so there is no EndBufferWrite to match it.
    if (mapped == nullptr)
        return;
    for (int i = 0; i < rangeCount; ++i)
    {
        // The check below runs in an order that keeps the unsigned subtractions from wrapping. For
        // a span of 100 to 200, a range at offset 150 may hold up to 100 - 50 = 50 bytes; one of
        // 60 is reported and skipped while the other ranges are still copied.
        const GfxBufferRange& range = ranges[i];
        // A range outside the mapped span would write past the mapping.
        if (range.offset < spanStart || range.offset - spanStart > spanSize || range.size > spanSize - (range.offset - spanStart))
        {
            ErrorString("UpdateBufferRanges: range lies outside the mapped span");
            continue;
        }
        // Range offsets count from the start of the buffer, while mapped points at spanStart,
        // hence the subtraction.
        std::memcpy(mapped + (range.offset - spanStart), range.data, range.size);
    }
    // Closes the write with the full span size, even if some ranges were skipped.
    EndBufferWrite(buffer, spanSize);
}

void GfxDevice::DrawBufferBatch(GfxBuffer*, const VertexStreamSource*, int, const DrawBuffersRange*, int, VertexDeclaration*) {}
VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelsInfo&) { return nullptr; }
void GfxDevice::DrawBuffers(GfxBuffer*, uint32_t, const VertexStreamSource*, int, const DrawBuffersRange*, int, VertexDeclaration*) {}
// The identity is ignored here and the draw goes out as a plain DrawBuffers; it is of use only to
// a device that remembers earlier draw inputs.
void GfxDevice::DrawBuffersOfInput(const GfxDrawInputIdentity&, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount,
    const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration)
{
    DrawBuffers(indexBuffer, indexSize, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
}
uint64_t NextGfxDrawInputVersion()
{
    static std::atomic<uint64_t> s_LastVersion{0};
    // Yields 1, 2, 3 and so on, unique across threads. Relaxed order is enough for uniqueness, but
    // a version says nothing about whether other memory written by that thread is visible.
    return s_LastVersion.fetch_add(1, std::memory_order_relaxed) + 1;
}
void GfxDevice::DrawBuffersIndirect(GfxBuffer*, uint32_t, const VertexStreamSource*, int, GfxPrimitiveType, VertexDeclaration*, ComputeBufferID, uint32_t) {}

// --- Dynamic geometry, skinning ----------------------------------------------------------

void GfxDevice::CountSetPassCall() { m_FrameStats.AddSetPassCall(); }
namespace
{
// Without a releaser, ReleaseSharedMeshData leaves the reference in place.
// HasSharedMeshDataReleaser lets a caller find that out before handing one over.
SharedMeshDataReleaser s_SharedMeshDataReleaser = nullptr;
}

void SetSharedMeshDataReleaser(SharedMeshDataReleaser releaser)
{
    s_SharedMeshDataReleaser = releaser;
}

bool HasSharedMeshDataReleaser() { return s_SharedMeshDataReleaser != nullptr; }

// The queued release has run by now: drop the reference the caller handed over.
void GfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (s_SharedMeshDataReleaser != nullptr && data != nullptr)
        s_SharedMeshDataReleaser(data);
}
void GfxDevice::ReleaseSharedTextureData(SharedTextureData*) {}
void GfxDevice::ReleaseAsyncCommandArg(void*) {}
// The base device does not skin on the GPU: both ways of getting a pose buffer return null, and
// the calls that take one do nothing.
GPUSkinPoseBuffer* GfxDevice::AllocGPUSkinPoseBuffer() { return nullptr; }
void GfxDevice::InitGPUSkinPoseBuffer(GPUSkinPoseBuffer*) {}
GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer() { return nullptr; }
void GfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*) {}
void GfxDevice::UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f*, int) {}
void GfxDevice::SkinOnGPU(const GPUSkinningInfo&, bool) {}

// --- Textures ----------------------------------------------------------------------------

TextureID GfxDevice::CreateTextureID() { return AllocateTextureID(); }
void GfxDevice::FreeTextureID(TextureID texture) { ReleaseTextureID(texture); }
TextureID GfxDevice::EnsureSurfaceTextureID(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return TextureID();
    // The id is allocated on the first request and stored in the surface, so later calls return
    // the same one. A null surface gets a default-constructed id.
    if (!surface->textureID.IsValid())
        surface->textureID = CreateTextureID();
    return surface->textureID;
}
void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension)
{
    // Only the link from the id to the native pointer is recorded; the dimension is not used.
    // Unregistering replaces the pointer with null.
    UpdateNativeResource(texture.m_ID, reinterpret_cast<void*>(nativeTexture));
}
void GfxDevice::UnregisterNativeTexture(TextureID texture) { UpdateNativeResource(texture.m_ID, nullptr); }
void GfxDevice::UploadTexture2DArray(TextureID, const uint8_t*, size_t, int, int, int, GraphicsFormat, int, uint32_t) {}
void GfxDevice::UploadTextureCubeArray(TextureID, const uint8_t*, size_t, int, int, GraphicsFormat, int, uint32_t) {}
void GfxDevice::GenerateMips(TextureID) {}
void GfxDevice::CopyTexture(TextureID, TextureID) {}
void GfxDevice::CopyTextureElement(TextureID, int, int, int, TextureID, int, int, int) {}
void GfxDevice::CopyTextureRegion(TextureID, int, int, int, int, int, int, int, TextureID, int, int, int, int, int) {}
SparseTextureInfo GfxDevice::CreateSparseTexture(TextureID, int, int, GraphicsFormat, int) { return SparseTextureInfo(); }
void GfxDevice::UploadSparseTextureTile(TextureID, int, int, int, const uint8_t*, size_t, int) {}

// --- Frames, fences and thread ownership ---------------------------------------------------

void GfxDevice::SubmitPendingCommands() {}
// Runs a single callback right away with 1 as its second argument. InvokeRegisteredCallbacks, by
// contrast, calls each callback with 0 and then with 1.
void GfxDevice::InvokeDeviceCallback(GfxDeviceCallback callback)
{
    if (callback != nullptr)
        callback(*this, 1);
}
// Presents at once and ignores the argument.
void GfxDevice::RequestPresent(int) { PresentFrame(); }
bool GfxDevice::QueryValidState() { return true; }
bool GfxDevice::HandleInvalidState() { return true; }
void GfxDevice::Flush() {}
// The fence functions agree with each other: the fence is 0, which GfxBufferDesc::cpuFence reads
// as none, it counts as passed, and waiting on it returns immediately.
uint32_t GfxDevice::InsertCPUFence() { return 0; }
bool GfxDevice::HasCPUFencePassed(uint32_t) const { return true; }
void GfxDevice::WaitOnCPUFence(uint32_t) {}
void GfxDevice::AcquireThreadOwnership() {}
void GfxDevice::ReleaseThreadOwnership() {}
void GfxDevice::BorrowRenderContext() {}
void GfxDevice::ReturnRenderContext() {}

// --- Immediate mode ----------------------------------------------------------------------

void GfxDevice::ImmediateVertex(float x, float y, float z) { m_Immediate->AddVertex(x, y, z); }
// Like the other immediate-mode calls, this one uses m_Immediate without a check, so none of them
// may be called after ReleaseSharedGeometryResources has deleted it.
void GfxDevice::ImmediateNormal(float x, float y, float z) { m_Immediate->SetNormal(x, y, z); }
void GfxDevice::ImmediateColor(float r, float g, float b, float a) { m_Immediate->SetColor(r, g, b, a); }
void GfxDevice::ImmediateTexCoordAll(float x, float y, float z) { m_Immediate->SetTexCoordAll(x, y, z); }
void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z) { m_Immediate->SetTexCoord(unit, x, y, z); }
void GfxDevice::ImmediateBegin(GfxPrimitiveType type, int secondArgument) { m_Immediate->Begin(type, secondArgument, 0); }
void GfxDevice::ImmediateEnd() { m_Immediate->End(); }

// --- Draw hooks, context and statistics ----------------------------------------------------

void GfxDevice::AfterDrawCall() {}
void GfxDevice::ActivateContext(void*) {}
void GfxDevice::ResetFrameStats() { m_FrameStats.ResetFull(); }
// Begin and end take their time from the same service clock, so the two values can be compared.
// The hook is called unchecked and must be installed.
void GfxDevice::BeginFrameStats() { m_FrameStats.BeginFrame(GetGfxDeviceServices().getElapsedSeconds()); }
void GfxDevice::EndFrameStats() { m_FrameStats.EndFrame(GetGfxDeviceServices().getElapsedSeconds()); }
void GfxDevice::SaveFrameStats()
{
    // There is one saved copy, so a second save replaces the first and saves cannot be nested.
    // Only the draw and client statistics are copied.
    m_SavedFrameStats.CopyDrawStats(m_FrameStats);
    m_SavedFrameStats.CopyClientStats(m_FrameStats);
}
void GfxDevice::RestoreFrameStats()
{
    m_FrameStats.CopyDrawStats(m_SavedFrameStats);
    m_FrameStats.CopyClientStats(m_SavedFrameStats);
}
void GfxDevice::SynchronizeFrameStats() {}
void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    m_StateChanged = true;
}
void GfxDevice::GetGlobalDepthBias(float& bias, float& slopeBias) const
{
    bias = m_GlobalDepthBias;
    slopeBias = m_GlobalSlopeDepthBias;
}

// --- Debug names, defaults and native handles ----------------------------------------------

void GfxDevice::SetTextureName(TextureID, const char*) {}
void GfxDevice::SetRenderSurfaceName(RenderSurfaceBase*, const char*) {}
void GfxDevice::SetBufferName(GfxBuffer*, const char*) {}
void GfxDevice::SetGpuProgramName(GpuProgram*, const char*) {}
RenderTextureFormat GfxDevice::GetDefaultRenderTextureFormat() const
{
    // Slot 1 of the default formats is the ordinary render texture format and slot 2, read below,
    // the HDR one. The service converts them from the graphics format.
    return GetGfxDeviceServices().getRenderTextureFormat(GetGraphicsCaps().defaultFormats[1]);
}
RenderTextureFormat GfxDevice::GetDefaultHDRRenderTextureFormat() const
{
    return GetGfxDeviceServices().getRenderTextureFormat(GetGraphicsCaps().defaultFormats[2]);
}
void* GfxDevice::GetNativeDevice() { return nullptr; }
void* GfxDevice::GetNativeTexturePointer(TextureID) { return nullptr; }
void* GfxDevice::GetNativeBufferPointer(GfxBuffer*) { return nullptr; }

// --- Native plug-in events -----------------------------------------------------------------

void GfxDevice::IssuePluginEventWithCallback(NativePluginRenderEventAndDataFunc callback, int eventId, void* data)
{
    // The callback runs without BeforePluginRendering and AfterPluginRendering, which
    // IssuePluginEvent and InvokePluginRenderingCallback do call.
    if (callback != nullptr)
        callback(eventId, data);
}
void GfxDevice::IssuePluginEventAndData(NativePluginRenderEventAndDataFunc callback, void* data)
{
    // This form takes no event id from its caller; the callback receives 6 each time.
    IssuePluginEventWithCallback(callback, 6, data);
}
void GfxDevice::IssuePluginCustomTextureUpdate(const GfxPluginCustomTextureUpdateParams&)
{
    ErrorString("IssuePluginCustomTextureUpdate is not supported by this GfxDevice");
}
void GfxDevice::IssuePluginCustomBlit(NativePluginRenderEventAndDataFunc, const GfxPluginCustomBlitParams&) {}
void GfxDevice::IssuePluginEvent(int eventId)
{
    const int count = GetNativeRenderPluginCount();
    for (int i = 0; i < count; ++i)
    {
        NativePluginRenderEventFunc callback = GetNativeRenderPluginEventFunction(i);
        if (callback == nullptr)
            continue;
        // The hooks surround each plug-in separately, so state left behind by one is dropped
        // before the next one runs. A plug-in without an event function is skipped before the
        // hooks.
        BeforePluginRendering();
        callback(eventId);
        AfterPluginRendering();
    }
}
void GfxDevice::InvokePluginRenderingCallback(NativePluginRenderingCallback callback, void* userData)
{
    // Both hooks run even when the callback is null, so the device state is invalidated either
    // way.
    BeforePluginRendering();
    if (callback != nullptr)
        callback(userData);
    AfterPluginRendering();
}

// --- Buffer ids, compute buffers and readback ----------------------------------------------

ComputeBufferID GfxDevice::CreateBufferID() { return s_BufferIDCounter.fetch_add(1, std::memory_order_acq_rel) + 1; }
// Ids come from a counter and are not reused, so there is nothing to give back.
void GfxDevice::FreeBufferID(ComputeBufferID) {}
void GfxDevice::SetComputeBufferData(GfxBuffer*, const void*, size_t, size_t) {}
void GfxDevice::GetComputeBufferData(GfxBuffer*, void*, size_t, size_t) {}
void GfxDevice::SetComputeBufferCounterValue(GfxBuffer*, uint32_t) {}
void GfxDevice::CopyComputeBufferCount(GfxBuffer*, GfxBuffer*, uint32_t) {}
void GfxDevice::CopyBuffer(GfxBuffer*, GfxBuffer*) { ErrorString("CopyBuffer is not supported by this GfxDevice"); }
// The record is allocated with this device's label and has to be deleted through a device with the
// same label.
GfxAsyncReadbackData* GfxDevice::CreateAsyncReadbackData() { return NuvroNew<GfxAsyncReadbackData>(m_MemoryLabel); }
void GfxDevice::DeleteAsyncReadbackData(GfxAsyncReadbackData* data) { NuvroDelete(data, m_MemoryLabel); }
void GfxDevice::RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest&)
{
    if (data == nullptr)
        return;
    ErrorString("This GfxDevice does not support asynchronous readback");
    // Records the outcome in the request itself, so code that polls the status sees that no data
    // will come. UpdateAsyncReadbackData does not change it here.
    data->status = GfxAsyncReadbackData::kUnsupported;
}
void GfxDevice::UpdateAsyncReadbackData(GfxAsyncReadbackData*) {}

// --- Compute, procedural draws, VR -----------------------------------------------------------

void GfxDevice::SetRandomWriteTarget(int, TextureID, int) {}
void GfxDevice::SetRandomWriteTargetBuffer(int, GfxBuffer*) {}
void GfxDevice::ClearRandomWriteTargets() {}
bool GfxDevice::HasRandomWriteTargets() const { return false; }
ComputeProgramHandle GfxDevice::CreateComputeProgram(const uint8_t*, size_t, const char*) { return 0; }
// Clears the caller's handle to 0, the value CreateComputeProgram returns here for "no program".
void GfxDevice::DestroyComputeProgram(ComputeProgramHandle& program) { program = 0; }
void GfxDevice::ResolveComputeProgramResources(ComputeProgramHandle, ComputeKernelRecord&, bool&) {}
void GfxDevice::CreateComputeConstantBuffers(int count, const uint32_t*, ComputeConstantBufferHandle* outHandles)
{
    // Writes every handle, so the caller's array holds 0 instead of uninitialized values.
    for (int i = 0; i < count; ++i)
        outHandles[i] = 0;
}
void GfxDevice::DestroyComputeConstantBuffers(int, ComputeConstantBufferHandle*) {}
void GfxDevice::SetComputeUniformParam(ComputeProgramHandle, const ComputeProgramParameter&, size_t, const void*) {}
void GfxDevice::UpdateComputeConstantBuffers(int, const ComputeConstantBufferHandle*, uint32_t, size_t, const uint8_t*, const uint32_t*, const uint32_t*, const int*) {}
void GfxDevice::BindComputeResourceList(const ComputeResourceList&) {}
void GfxDevice::UpdateComputeResources(ComputeProgramHandle) {}
void GfxDevice::DispatchComputeProgram(ComputeProgramHandle, uint32_t, uint32_t, uint32_t) {}
void GfxDevice::DispatchComputeProgramIndirect(ComputeProgramHandle, GfxBuffer*, uint32_t) {}
void GfxDevice::SetGpuSampleState(GpuSampleRecord*, int) {}
void GfxDevice::InsertGpuFence(GpuFenceNode*, int) {}
// No fence is ever inserted here, so each one counts as passed and a loop waiting for it ends at
// once.
bool GfxDevice::HasGpuFencePassed(GpuFenceNode*) { return true; }
void GfxDevice::ReleaseGpuFence(GpuFenceNode*) {}
void GfxDevice::DrawProcedural(GfxPrimitiveType, int, int) {}
void GfxDevice::DrawProceduralIndirect(GfxPrimitiveType, GfxBuffer*, uint32_t) {}
void GfxDevice::DrawProceduralIndexed(GfxBuffer*, GfxPrimitiveType, int, int) {}
void GfxDevice::DrawProceduralIndexedIndirect(GfxBuffer*, GfxPrimitiveType, GfxBuffer*, uint32_t) {}
void GfxDevice::BindVRFramebuffer(int) {}
void GfxDevice::UnbindVRFramebuffer() {}
void GfxDevice::SetSinglePassStereo(int mode)
{
    if (mode != m_SinglePassStereo)
        m_StereoSupport.SetMode(mode);
}
void GfxDevice::NotifyVRDevice(int request, intptr_t argument)
{
    GfxDeviceServices& services = GetGfxDeviceServices();
    // The hook is optional; without it the request is dropped silently.
    if (services.notifyVRDevice != nullptr)
        services.notifyVRDevice(request, argument);
}

// --- Queries, uploads, state copy, jobs ------------------------------------------------------

bool GfxDevice::IsDeviceFeatureEnabled(int) const { return true; }
uint32_t GfxDevice::GetDeviceFeatureFlags() const { return 0; }
void GfxDevice::PrepareBackBuffersForFrame() {}
void GfxDevice::ScheduleAsyncUpload(AsyncUploadRequest* request, bool completion)
{
    GfxDeviceServices& services = GetGfxDeviceServices();
    if (services.queueAsyncUpload != nullptr)
        services.queueAsyncUpload(*this, request, completion);
}
void GfxDevice::UploadTextureDataAsync(TextureUploadRequest*, const AsyncUploadTicket* ticket, const AsyncUploadBufferSettings& settings)
{
    GfxDeviceServices& services = GetGfxDeviceServices();
    // No texture data is uploaded here and the request is not looked at; only the ticket is passed
    // on to be finished, provided there is a ticket and a hook.
    if (ticket != nullptr && services.finishAsyncUpload != nullptr)
        services.finishAsyncUpload(*this, *ticket, settings);
}
void GfxDevice::AsyncUploadTimeSlicedUpdate(int milliseconds, const AsyncUploadBufferSettings& settings)
{
    GfxDeviceServices& services = GetGfxDeviceServices();
    if (services.runAsyncUploadTimeSlice != nullptr)
        services.runAsyncUploadTimeSlice(*this, milliseconds, settings);
}

void GfxDevice::SaveState(GfxDeviceState& state) const
{
    // The fields copied here have to match those in RestoreState. A new piece of device state that
    // should survive a save and restore needs a field in GfxDeviceState and a line in both
    // functions.
    state.builtins = m_BuiltinParams;
    state.world = m_WorldMatrix;
    state.projection = m_ProjectionMatrix;
    state.worldView = m_WorldViewMatrix;
    // Travels with the matrix, so a world-view matrix that was out of date when saved is still
    // known to be so after the restore.
    state.worldViewDirty = m_WorldViewDirty;
    state.forceCullMode = m_ForceCullMode;
    state.globalDepthBias = m_GlobalDepthBias;
    state.globalSlopeDepthBias = m_GlobalSlopeDepthBias;
    state.stencilRefBits = m_StencilRefBits;
    state.userFlipWinding = m_UserFlipWinding;
    state.objectFlipWinding = m_ObjectFlipWinding;
    state.stateChanged = m_StateChanged;
}

void GfxDevice::RestoreState(const GfxDeviceState& state)
{
    // Replaces the whole block, including its changed flag. That flag and m_StateChanged come back
    // as they were saved and are not forced on.
    m_BuiltinParams = state.builtins;
    m_WorldMatrix = state.world;
    m_ProjectionMatrix = state.projection;
    m_WorldViewMatrix = state.worldView;
    m_WorldViewDirty = state.worldViewDirty;
    m_ForceCullMode = state.forceCullMode;
    m_GlobalDepthBias = state.globalDepthBias;
    m_GlobalSlopeDepthBias = state.globalSlopeDepthBias;
    m_StencilRefBits = state.stencilRefBits;
    m_UserFlipWinding = state.userFlipWinding;
    m_ObjectFlipWinding = state.objectFlipWinding;
    m_StateChanged = state.stateChanged;
}

void GfxDevice::CopyStateFrom(const GfxDevice& other)
{
    // The block is large for the stack: 121 vectors of 16 bytes, 21 matrices of 64 and 25 texture
    // entries of 24 make 3880 bytes for the built-in values alone. It therefore comes from the
    // temporary allocator and is freed below with the same label.
    GfxDeviceState* state = NuvroNew<GfxDeviceState>(kMemTempAlloc);
    other.SaveState(*state);
    RestoreState(*state);
    NuvroDelete(state, kMemTempAlloc);
}

void GfxDevice::OnRenderThreadChanged() {}

void GfxDevice::RunRenderJobs(int jobCount, GfxRenderJobFunction function, GfxRenderJob* jobs, void* userData, GeometryJobFence fence)
{
    // The jobs may draw geometry that is still being written, so that work has to be finished
    // before the first one starts.
    WaitOnGeometryJobFence(fence);
    for (int i = 0; i < jobCount; ++i)
    {
        // The jobs run one after another on the calling thread, in array order, and have all
        // finished when RunRenderJobs returns. The caller's records are modified: each gets this
        // device.
        jobs[i].device = this;
        function(jobs[i], userData);
    }
}

void GfxDevice::WaitForRenderJobs() { WaitOnPendingJobFences(); }

int GfxDevice::GetGraphicsJobsSyncPoint() const { return kGfxJobsSyncEndOfFrame; }
RenderSurfaceBase* GfxDevice::AllocSurfaceWrapper() { return nullptr; }
// Surfaces are not wrapped here, so the real surface stands in for its wrapper. That is why
// FreeSurfaceWrapper only clears the caller's pointer: deleting it would destroy the surface
// itself.
RenderSurfaceBase* GfxDevice::WrapRealSurface(RenderSurfaceBase* surface) { return surface; }
void GfxDevice::FreeSurfaceWrapper(RenderSurfaceBase*& wrapper) { wrapper = nullptr; }
void GfxDevice::BeginGpuSample(GpuSampleRecord*) {}
void GfxDevice::EndGpuSample(GpuSampleRecord*) {}

void GfxDevice::InvokeRegisteredCallbacks()
{
    // Callbacks run in the order they were registered, each with 0 and then 1. The count and the
    // array are read again on every pass, so a callback registered from within another is still
    // reached in this loop.
    for (int i = 0; i < m_CallbackCount; ++i)
    {
        m_Callbacks[i](*this, 0);
        m_Callbacks[i](*this, 1);
    }
}

bool GfxDevice::IsGpuSampleComplete(GpuSampleRecord*) { return true; }
void GfxDevice::ReleaseGpuSample(GpuSampleRecord*) {}

// --- Non-virtual shared services -------------------------------------------------------------

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    // Keeps two threads that ask first at the same time from creating two buffers. The factory
    // runs with the lock held, and the lock ends on return, so it does not protect use of the
    // returned buffer.
    Mutex::AutoLock lock(DynamicVBOMutex());
    if (m_DynamicVBO == nullptr && s_DynamicVBOFactory != nullptr)
        m_DynamicVBO = s_DynamicVBOFactory(*this);
    // A factory must be installed before the first call, because the result is dereferenced below.
    AssertMsg(m_DynamicVBO != nullptr, "No dynamic vertex buffer factory is installed");
    return *m_DynamicVBO;
}

GfxBuffer* GfxDevice::GetQuadIndexBuffer(uint32_t quadCount)
{
    // Up to 16384 quads share one 16-bit buffer; more need 32-bit indices and their own buffer,
    // which is kept and replaced as demand grows.
    const bool wide = quadCount > kMaxQuads16;
    if (!wide)
    {
        if (m_QuadIndexBuffer16 != nullptr)
            return m_QuadIndexBuffer16;
        // The 16-bit buffer is built at full size the first time, 16384 * 6 = 98304 indices or
        // 196608 bytes, so it fits every later request of this kind and never has to be replaced.
        quadCount = kMaxQuads16;
    }
    else
    {
        // The caller has to handle null, here and when the buffer cannot be created.
        if (!GetGraphicsCaps().has32BitIndexBuffer)
            return nullptr;
        if (m_QuadIndexBuffer32 != nullptr && m_QuadIndexBuffer32Count >= quadCount)
            return m_QuadIndexBuffer32;
        if (m_QuadIndexBuffer32 != nullptr)
        {
            // A larger request deletes the old 32-bit buffer, so callers must not keep the
            // returned pointer across calls. Pointer and count are cleared together, which leaves
            // the device consistent if creating the new buffer fails.
            DeleteBuffer(m_QuadIndexBuffer32);
            m_QuadIndexBuffer32 = nullptr;
            m_QuadIndexBuffer32Count = 0;
        }
    }
    const uint32_t indexSize = wide ? 4 : 2;
    // Widened before the multiplication, so that with a 64-bit size_t a large quad count does not
    // overflow 32 bits.
    const size_t indexCount = size_t(quadCount) * 6;
    GfxBufferDesc desc;
    desc.size = indexCount * indexSize;
    desc.target = kGfxBufferTargetIndex;
    desc.stride = indexSize;
    GfxBuffer* buffer = CreateBuffer(desc);
    if (buffer == nullptr)
        return nullptr;
    void* indices = NUVRO_MALLOC(kMemTempAlloc, desc.size);
    for (uint32_t quad = 0; quad < quadCount; ++quad)
    {
        const uint32_t first = quad * 4;
        // Two triangles that share the diagonal from the first to the third corner. Quad 1 starts
        // at vertex 4 and gives 4, 5, 6 and 4, 6, 7, so the vertices have to be stored in order
        // around the quad.
        const uint32_t pattern[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
        for (int k = 0; k < 6; ++k)
        {
            if (wide)
                static_cast<uint32_t*>(indices)[quad * 6 + k] = pattern[k];
            else
                static_cast<uint16_t*>(indices)[quad * 6 + k] = uint16_t(pattern[k]);
        }
    }
    InitializeBuffer(buffer, indices, 0);
    NUVRO_FREE(kMemTempAlloc, indices);
    if (wide)
    {
        // The members are set only after the buffer has been filled, and the count lets later,
        // smaller requests reuse it.
        m_QuadIndexBuffer32 = buffer;
        m_QuadIndexBuffer32Count = quadCount;
    }
    else
        m_QuadIndexBuffer16 = buffer;
    return buffer;
}

void GfxDevice::RegisterDeviceCallback(GfxDeviceCallback callback)
{
    if (m_CallbackCount == m_CallbackCapacity)
    {
        // Capacity goes 4, 8, 16 and so on. The first call reallocates from a null array.
        // Registering the same callback twice makes it run twice.
        const int capacity = m_CallbackCapacity == 0 ? 4 : m_CallbackCapacity * 2;
        m_Callbacks = static_cast<GfxDeviceCallback*>(NUVRO_REALLOC(kMemGfxDevice, m_Callbacks, sizeof(GfxDeviceCallback) * capacity));
        m_CallbackCapacity = capacity;
    }
    m_Callbacks[m_CallbackCount++] = callback;
}

void GfxDevice::AddDeviceOwnedTextureID(TextureID id)
{
    if (m_OwnedTextureIDCount == m_OwnedTextureIDCapacity)
    {
        const int capacity = m_OwnedTextureIDCapacity == 0 ? 8 : m_OwnedTextureIDCapacity * 2;
        // Realloc moves the elements as raw bytes, so TextureID must stay a type that can be
        // copied that way. The destructor frees the ids recorded here.
        m_OwnedTextureIDs = static_cast<TextureID*>(NUVRO_REALLOC(kMemGfxDevice, m_OwnedTextureIDs, sizeof(TextureID) * capacity));
        m_OwnedTextureIDCapacity = capacity;
    }
    m_OwnedTextureIDs[m_OwnedTextureIDCount++] = id;
}

void GfxDevice::LinkBuffer(GfxBuffer* buffer)
{
    // Inserts at the head in constant time. The buffer must not be in a list already, because its
    // old neighbors would keep pointing at it.
    buffer->m_PreviousBuffer = nullptr;
    buffer->m_NextBuffer = m_BufferListHead;
    if (m_BufferListHead != nullptr)
        m_BufferListHead->m_PreviousBuffer = buffer;
    m_BufferListHead = buffer;
}

void GfxDevice::UnlinkBuffer(GfxBuffer* buffer)
{
    // With the list C, B, A, removing B makes C point to A and A back to C. A buffer without a
    // predecessor moves the head only if it is the head, so unlinking one that was never linked
    // changes nothing.
    if (buffer->m_PreviousBuffer != nullptr)
        buffer->m_PreviousBuffer->m_NextBuffer = buffer->m_NextBuffer;
    else if (m_BufferListHead == buffer)
        m_BufferListHead = buffer->m_NextBuffer;
    if (buffer->m_NextBuffer != nullptr)
        buffer->m_NextBuffer->m_PreviousBuffer = buffer->m_PreviousBuffer;
    // Cleared so that a second unlink finds no neighbors to alter.
    buffer->m_PreviousBuffer = buffer->m_NextBuffer = nullptr;
}

VertexDeclaration* GfxDevice::GetCachedVertexDeclaration(int category, const VertexChannelsInfo& channels)
{
    // Each of the four categories has its own cache, so the same channels in two categories are
    // looked up separately.
    Assert(category >= 0 && category < 4);
    return m_VertexDeclarationCaches[category].Get(*this, channels);
}

void GfxDevice::ReleaseSharedGeometryResources()
{
    // Has to run while the device can still delete buffers; the destructor does not release the
    // quad index buffers or the default vertex buffers. Immediate mode is unusable afterwards.
    NuvroDelete(m_Immediate, kMemGfxDevice);
    m_Immediate = nullptr;
    // Taken by reference so that the stored pointers become null as well and do not refer to
    // deleted buffers.
    for (GfxBuffer*& buffer : m_DefaultVertexBuffers)
    {
        if (buffer != nullptr)
            DeleteBuffer(buffer);
        buffer = nullptr;
    }
    if (m_QuadIndexBuffer16 != nullptr)
        DeleteBuffer(m_QuadIndexBuffer16);
    if (m_QuadIndexBuffer32 != nullptr)
        DeleteBuffer(m_QuadIndexBuffer32);
    // With the pointers and the count cleared, GetQuadIndexBuffer would build new buffers if it
    // were called again.
    m_QuadIndexBuffer16 = m_QuadIndexBuffer32 = nullptr;
    m_QuadIndexBuffer32Count = 0;
    ReleaseSharedDynamicChunks();
}

void GfxDevice::DrawBuffersWithIndexFormat(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration)
{
    // Only a stride of exactly 4 selects 32-bit indices. Any other stride, and a missing index
    // buffer, count as 2 bytes.
    const uint32_t indexSize = indexBuffer == nullptr ? 2 : (indexBuffer->GetStride() == 4 ? 4 : 2);
    DrawBuffers(indexBuffer, indexSize, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
}

void GfxDevice::SetCurrentTargetAddress(int mip, int face, int slice)
{
    m_CurrentTargetMip = mip;
    m_CurrentTargetFace = face;
    m_CurrentTargetSlice = slice;
    // Set even when the address is the same as before.
    m_StateChanged = true;
}

// --- GfxThreadableDevice ----------------------------------------------------------------------

void GfxThreadableDevice::SetShadersMainThread(const GfxShaderProgramSet&, const ShaderPropertySheet*, const ShaderPropertySheet*)
{
    // Only reports the misuse; no shaders are set.
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::OnDeviceCreated(bool) {}

// --- Free functions -----------------------------------------------------------------------------

bool IsArrayUniformName(const char* name, size_t length, int arraySize, bool* endsWithZeroIndex)
{
    // The length test comes first, so the comparison cannot start before the beginning of name.
    // The name does not need a terminator, as only length bytes are considered.
    const bool zeroIndex = length >= 3 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (endsWithZeroIndex != nullptr)
        *endsWithZeroIndex = zeroIndex;
    // A uniform counts as an array by its suffix or its size: "_Colors[0]" with size 1 and
    // "_Colors" with size 4 both do, "_Color" with size 1 does not.
    return zeroIndex || arraySize > 1;
}

void ReloadGraphicsResources(uint32_t flags)
{
    GfxDeviceServices& services = GetGfxDeviceServices();
    // The flags are independent bits, handled in the order 4, 2, 1. A value of 5 calls
    // reuploadTextures twice, first with (true, false) and then with (false, true), while bit 2
    // only logs an error.
    if ((flags & 4) != 0 && services.reuploadTextures != nullptr)
        services.reuploadTextures(true, false);
    if ((flags & 2) != 0)
        ErrorString("Cannot reload shaders on this platform");
    if ((flags & 1) != 0 && services.reuploadTextures != nullptr)
        services.reuploadTextures(false, true);
}
