/*
 * Implements the Metal device in two layers. GfxDeviceMetalBase tracks bindings and targets and
 * passes textures, surfaces and buffer writes to its helper objects; GfxDeviceMetal adds buffer
 * creation, scratch memory, back-buffer records and the frame loop. PresentFrame ends the pass,
 * submits the frame and calls StartFrame, which advances the frame number and binds the back
 * buffer. Completion handlers report finished frames and return the permits that limit how many
 * are in flight. Free functions reach the device through s_MetalDevice.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxNativeQueries.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"
#include "Runtime/GfxDevice/metal/MetalFrame.h"
#include "Runtime/GfxDevice/metal/MetalRenderSurfaces.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/MemorylessDepth.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Set by the GfxDeviceMetal constructor and cleared by its destructor; it does not own the device.
// The functions below may be called with no device alive, so they test it first.
GfxDeviceMetal* s_MetalDevice = nullptr;

// What code above the device (the video texture caches) asks of the Metal device.
std::shared_ptr<void> MetalDeviceOfDevice()
{
    return s_MetalDevice != nullptr ? s_MetalDevice->GetShell().device : nullptr;
}

std::shared_ptr<void> CurrentCommandBufferOfDevice()
{
    // The result shares ownership, so the command buffer outlives a commit by the device for as
    // long as the caller holds it.
    return s_MetalDevice != nullptr ? s_MetalDevice->GetCommandState().GetFrameCommandBuffer() : nullptr;
}

void SubmitCommandBufferAndWaitOnDevice()
{
    if (s_MetalDevice == nullptr)
        return;
    s_MetalDevice->SubmitAndWait();
}

// Programs of the Metal types compile on the Metal device of the process.
GpuProgram* CreateMetalProgramOnDevice(int programType, const uint8_t* data, size_t size, GpuProgramCreateInfo&)
{
    // Without a device the context keeps its defaults and the program is still handed to
    // CreateGpuProgramMetal.
    MetalProgramContext context;
    if (s_MetalDevice != nullptr)
        context = MetalProgramContext{&s_MetalDevice->GetMTLDevice(), s_MetalDevice->GetMetalCaps().hasTessellation};
    return CreateGpuProgramMetal(context, programType, data, size);
}

// The order has to match MetalClassIndex: the same index picks the name here and the loaded class
// in s_MetalClasses.
const char* const kMetalClassNames[kMetalClassCount] = {
    "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor", "MTLComputePipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor",
    "MTLCompileOptions", "MTLStageInputOutputDescriptor", "MTLHeapDescriptor", "MTLBufferLayoutDescriptor", "MTLAttributeDescriptor"};
// Null until LoadMetalClasses has run, which CreateGfxDeviceMetal does before anything else.
MTLClass* s_MetalClasses[kMetalClassCount] = {};

std::function<MetalShell()>& InstalledShell()
{
    // A function-local static is built on first use, so a shell can be installed even while other
    // files' globals are still being initialized.
    static std::function<MetalShell()> shell;
    return shell;
}

GfxDevice* CreateInstalledMetalDevice()
{
    // The first pair of parentheses fetches the stored function, the second calls it, so the shell
    // is built when a device is requested and not when it is installed.
    return InstalledShell() ? CreateGfxDeviceMetal(InstalledShell()()) : nullptr;
}

// Ticks of 100 ns since 1970, as frame timings are kept.
uint64_t NowTicks()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count() / 100);
}

// The cast is unchecked. It holds because this device creates its buffers as BufferMetal, so a
// buffer of another device must not be passed in.
BufferMetal* AsMetal(GfxBuffer* buffer)
{
    return static_cast<BufferMetal*>(buffer);
}

// Uploads of vertex (target bit 0) and index (bit 1) data, counted and summed per frame.
void AddUploadStats(GfxFrameStats& stats, const GfxBuffer& buffer, size_t bytes)
{
    // The two tests are independent: a buffer with both target bits is counted once as a vertex
    // and once as an index upload.
    if ((buffer.GetTarget() & kGfxBufferTargetVertex) != 0)
    {
        ++stats.ExtraCounter(kGfxStatVertexBufferUploads);
        stats.ExtraCounter(kGfxStatVertexBufferUploadBytes) += uint32_t(bytes);
    }
    if ((buffer.GetTarget() & kGfxBufferTargetIndex) != 0)
    {
        ++stats.ExtraCounter(kGfxStatIndexBufferUploads);
        stats.ExtraCounter(kGfxStatIndexBufferUploadBytes) += uint32_t(bytes);
    }
}
}

void LoadMetalClasses()
{
    MetalFrameworkBundle& bundle = MetalFrameworkBundle::Get();
    for (int i = 0; i < kMetalClassCount; ++i)
        s_MetalClasses[i] = bundle.classNamed(kMetalClassNames[i]);
}

MTLClass* GetMetalClass(MetalClassIndex index)
{
    return s_MetalClasses[index];
}

const char* GetMetalClassName(MetalClassIndex index)
{
    return kMetalClassNames[index];
}

// The caches hold plain pointers, so the states are deleted one by one here, under the memory
// label kMemGfxDevice.
MetalRenderStateCaches::~MetalRenderStateCaches()
{
    blend.ClearAndFreeValues([](DeviceBlendState* state) { NuvroDelete(state, kMemGfxDevice); });
    depth.ClearAndFreeValues([](DeviceDepthState* state) { NuvroDelete(state, kMemGfxDevice); });
    stencil.ClearAndFreeValues([](DeviceStencilState* state) { NuvroDelete(state, kMemGfxDevice); });
    raster.ClearAndFreeValues([](DeviceRasterState* state) { NuvroDelete(state, kMemGfxDevice); });
}

// --- GfxDeviceMetalBase ----------------------------------------------------------------

GfxDeviceMetalBase::GfxDeviceMetalBase(const MetalShell& shell, const MetalCaps& caps)
    : GfxThreadableDevice(kMemGfxDevice), m_Shell(shell), m_Caps(caps)
{
    // Every Metal device, a graphics jobs' one too, presents after drawing.
    SetPresentAfterDraw(true);
    // Its sRGB write only keeps the field, so a repeat need not reach it.
    SetRepeatedCalls(0);
    // A shell that leaves the memoryless depth setting to the engine gets its policy: a
    // grab from a framebuffer with memoryless depth withdraws the automatic mode's flag.
    if (!m_Shell.memorylessDepthAlways)
        m_Shell.memorylessDepthAlways = &IsFramebufferDepthMemorylessForced;
    if (!m_Shell.disallowAutomaticMemorylessDepth)
        m_Shell.disallowAutomaticMemorylessDepth = [] { SetMemorylessDepthFlag(GetMemorylessDepthFlag(), false); };
    m_FrameTiming = std::make_shared<FrameTimingManagerMetal>(&NowTicks, m_Shell.mainDisplayRefreshRate);
    // The GPU time callback below takes this second reference, so a completion thread that still
    // holds the callback finds a live manager even when the device has let go of its own.
    std::shared_ptr<FrameTimingManagerMetal> timing = m_FrameTiming;
    // Copied out of the shell, so the callback needs neither the device nor its shell.
    const bool timingEnabled = m_Shell.enableFrameTimingStats;

    MetalCommandEnvironment environment;
    environment.queues = m_Shell.queues;
    environment.invalidateDeviceState = [this] { InvalidateState(); };
    environment.frameTimingEnabled = [timingEnabled] { return timingEnabled; };
    environment.addGpuTime = [timing](double seconds) { timing->AddGpuTime(seconds); };
    // Looked up on every call, because SetBackBufferColorDepthSurface may change the back buffer
    // from one frame to the next.
    environment.backBufferTexture = [this]() -> MTLTextureRef {
        return m_BackBufferColor != nullptr ? static_cast<RenderSurfaceMetal*>(m_BackBufferColor)->texture : nullptr;
    };
    environment.deferredStoreActions = m_Caps.hasDeferredStoreActions;
    environment.memorylessTargets = m_Caps.hasMemorylessRenderTargets;
    // The command state keeps working with m_ConstantBuffers by address, so both have to live in
    // this device.
    m_Commands = std::make_unique<MetalCommandState>(std::move(environment), &m_ConstantBuffers);
    m_Textures = std::make_unique<MetalTextureState>(*m_Shell.device, m_Caps);
    // The hook lets pending texture copies be flushed when a pass ends. It holds a bare pointer to
    // m_Textures, which is why the destructor unhooks it first.
    m_Commands->SetEndOfPassHook(&MetalTextureState::FlushPendingCopiesHook, m_Textures.get());
    m_StateCaches = std::make_unique<MetalRenderStateCaches>();
    GetStereoSupport().Init(&m_StereoImpl, this);
    m_AsyncDataPool = std::make_unique<FixedSizePool>(kMemGfxDevice, "AsyncDataPool", 16, 16 * 256, 16);

    m_Renderer = kGfxRendererMetal;
    m_MaxBufferedFrames = GfxDeviceMetal::kBufferedFrames;
    m_StateChanged = true;
    m_GlobalDepthBias = m_GlobalSlopeDepthBias = 0.0f;
    m_UserFlipWinding = false;
    InvalidateState();
    ResetFrameStats();
    // The device's frame timing is the Metal one; the base's default goes.
    NuvroDelete(m_FrameTimingManager, m_MemoryLabel);
    // The base sees a plain pointer while m_FrameTiming owns the object. The destructor sets it to
    // null, so that the base does not delete a manager owned by the shared pointer.
    m_FrameTimingManager = m_FrameTiming.get();
}

GfxDeviceMetalBase::~GfxDeviceMetalBase()
{
    m_FrameTimingManager = nullptr;
    m_Commands->SetEndOfPassHook(nullptr, nullptr);
    m_Textures->ResetStages(0, 2);
}

// Forgets what was last sent to an encoder, so that state is set again instead of being taken as
// still in place. The command state triggers it through invalidateDeviceState; a new encoder
// starts with none of the old one's bindings.
void GfxDeviceMetalBase::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    m_RasterStateDirty = true;
    m_DepthStencilStateDirty = true;
    // Stencil references are 8-bit values from 0 to 255, so none of them equals -1.
    m_StencilRef = -1;
    m_ConstantBuffers.OnInvalidate();
    m_BufferBindings.Clear();
    m_BindingEncoder = nullptr;
    m_LastPipeline = nullptr;
}

void GfxDeviceMetalBase::UpdateConstantBufferBindings(const ConstantBufferKey* keys, const uint32_t* sizes, int count)
{
    // Keys and sizes are parallel arrays of count elements; if either is missing or count is not
    // positive, the known sizes stay.
    if (keys != nullptr && sizes != nullptr && count > 0)
        m_ConstantBuffers.UpdateBindingSizes(keys, sizes, count);
}

void GfxDeviceMetalBase::UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length)
{
    // A negative result means that no binding has this key; the data is then dropped without an
    // error.
    int binding = m_ConstantBuffers.FindBinding(key);
    if (binding >= 0)
        m_ConstantBuffers.WriteConstantBuffer(binding, 0, data, length);
}

void GfxDeviceMetalBase::SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings)
{
    for (int i = 0; i < count; ++i)
        m_Textures->SetTexture(shaderStage, bindings[i].bindPoint, bindings[i].samplerBindPoint, -1, bindings[i].texture);
    // The loop above records the bindings for whatever stage was given. They go to the encoder at
    // once only while a render encoder is open, and only for the vertex and fragment stages.
    if (const std::shared_ptr<MTLRenderCommandEncoder>& encoder = m_Commands->GetRenderEncoder())
    {
        if (shaderStage == kMetalStageVertex || shaderStage == kMetalStageFragment)
            m_Textures->ApplyStage(shaderStage, shaderStage, encoder.get(), nullptr, false);
    }
}

void GfxDeviceMetalBase::SetTextureParams(TextureID texture, TextureDimension, const GfxTextureSamplerSettings& settings)
{
    m_Textures->SetSamplerParams(texture, settings);
}

// Buffers are created only by the device itself.
GfxBuffer* GfxDeviceMetalBase::CreateBuffer(const GfxBufferDesc&)
{
    // Creating, initializing and deleting buffers fail at this level; GfxDeviceMetal overrides all
    // three. Writes to an existing buffer are allowed here, as UpdateBuffer and the write pair
    // below show.
    ErrorString("Can't allocate buffers from graphics jobs");
    return nullptr;
}

void GfxDeviceMetalBase::InitializeBuffer(GfxBuffer*, const void*, uint32_t)
{
    ErrorString("Can't initialize buffers from graphics jobs");
}

void GfxDeviceMetalBase::DeleteBuffer(GfxBuffer*)
{
    ErrorString("Can't delete buffers from graphics jobs");
}

void GfxDeviceMetalBase::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    if (buffer != nullptr)
        AsMetal(buffer)->Update(data);
}

void* GfxDeviceMetalBase::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    return buffer != nullptr ? AsMetal(buffer)->BeginWrite(offset, size) : nullptr;
}

void GfxDeviceMetalBase::EndBufferWrite(GfxBuffer* buffer, size_t)
{
    if (buffer != nullptr)
        AsMetal(buffer)->EndWrite();
}

VertexDeclaration* GfxDeviceMetalBase::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    // The declaration cache belongs to the main device, so a graphics job's device asks that one;
    // without it the result is null.
    GfxDeviceMetal* device = GetMetalDevice();
    return device != nullptr ? device->GetVertexDeclaration(channels) : nullptr;
}

void GfxDeviceMetalBase::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The open pass still renders to the old surfaces, so it has to end before they are exchanged.
    EndOpenRenderPass(true);
    GfxThreadableDevice::SetBackBufferColorDepthSurface(color, depth);
}

RenderSurfaceHandle GfxDeviceMetalBase::GetActiveRenderColorSurface(int index) const
{
    // An index outside the bound colors gives an empty handle, so slots left over beyond
    // colorCount are not exposed.
    return index >= 0 && index < m_Targets.colorCount ? RenderSurfaceHandle(m_Targets.color[index]) : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceMetalBase::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(m_Targets.depth);
}

// Makes the back buffer the current target by copying its surfaces and their load and store
// actions into m_Targets. The actions are copied, not referenced: a change to a record afterwards
// has no effect on the setup until the next bind.
void GfxDeviceMetalBase::BindBackBuffer()
{
    if (m_BackBufferColor == nullptr)
        return;
    // The other members of the setup stay as they were.
    m_Targets.color[0] = m_BackBufferColor;
    m_Targets.depth = m_BackBufferDepth;
    // One color target only; surfaces of an earlier multi-target setup may remain in the higher
    // slots but no longer count.
    m_Targets.colorCount = 1;
    m_Targets.mipLevel = 0;
    m_Targets.colorLoadAction[0] = m_BackBufferColor->loadAction;
    m_Targets.colorStoreAction[0] = m_BackBufferColor->storeAction;
    // With no depth surface there is no record to read, and the depth actions keep their earlier
    // values.
    if (m_BackBufferDepth != nullptr)
    {
        m_Targets.depthLoadAction = m_BackBufferDepth->loadAction;
        m_Targets.depthStoreAction = m_BackBufferDepth->storeAction;
    }
    ResetViewportToTarget();
}

void GfxDeviceMetalBase::SplitCommandBuffer()
{
    m_Commands->SplitCommandBuffer(m_Caps.commandBufferSplitting);
}

void GfxDeviceMetalBase::BeginFrame()
{
    m_InsideFrame = true;
    m_StateChanged = true;
    if (IsFrameTimingEnabled())
        m_FrameTiming->RecordFrameStart();
}

void GfxDeviceMetalBase::EndFrame()
{
    m_InsideFrame = false;
    m_StateChanged = true;
    if (IsFrameTimingEnabled())
        m_FrameTiming->RecordFrameEnd();
}

// Presenting at this level only closes the pass, moves the timing ring and commits. Frame permits,
// scratch resets and the shell's callbacks are added by GfxDeviceMetal::PresentFrame.
void GfxDeviceMetalBase::PresentFrame()
{
    EndOpenRenderPass(false);
    m_FrameTiming->RotateAtPresent();
    m_Commands->Commit(kMetalWaitNone);
}

void GfxDeviceMetalBase::Flush()
{
    // True keeps the targets, so drawing can go on with the same setup after the commit.
    EndOpenRenderPass(true);
    m_Commands->Commit(kMetalWaitNone);
}

void GfxDeviceMetalBase::Finish()
{
    Flush();
    m_Commands->EnsureCommandBuffer();
}

// --- Textures ---------------------------------------------------------------------------

void GfxDeviceMetalBase::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension)
{
    // Native code hands in an MTLTexture it keeps alive; the record shares it. A pointer
    // that no reference owns any more is not taken.
    MTLTexture* native = reinterpret_cast<MTLTexture*>(nativeTexture);
    if (native == nullptr)
        return;
    if (MTLTextureRef shared = native->weak_from_this().lock())
        m_Textures->RegisterTexture(texture, shared);
}

void GfxDeviceMetalBase::UnregisterNativeTexture(TextureID texture)
{
    m_Textures->DeleteTexture(texture);
}

void GfxDeviceMetalBase::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, GraphicsFormat format)
{
    // A 10 by 3 rectangle in a format of four bytes per pixel needs 10 * 4 * 3 = 120 bytes.
    // Shorter data, an empty rectangle or a mip level other than 0 makes the call return without a
    // change or an error.
    const TextureFormat textureFormat = GetTextureFormatFromGraphicsFormat(format);
    // Only the first level is updated by rectangle; the rows must all be there.
    if (mipLevel != 0 || width <= 0 || height <= 0 || dataSize < GetBytesForTextureFormatRow(width, textureFormat) * size_t(height))
        return;
    m_Textures->UpdateTextureRegion(texture, data, x, y, width, height, textureFormat);
}

void GfxDeviceMetalBase::UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t)
{
    if (width == 0 || height == 0)
        return;
    // The 0 after dataSize is the size of one element, which a plain 2D texture does not need;
    // cubes and arrays pass their stride there.
    m_Textures->UploadTexture(texture, kTexDim2D, GetTextureFormatFromGraphicsFormat(format), data, dataSize, 0, width, height, 1, mipCount, IsSRGBFormat(format));
}

void GfxDeviceMetalBase::UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, GraphicsFormat format, int mipCount, uint32_t)
{
    // The size given is that of one face: faces of 1000 bytes make 6000 in all, with a stride of
    // 1000 from face to face.
    m_Textures->UploadTexture(texture, kTexDimCUBE, GetTextureFormatFromGraphicsFormat(format), data, faceDataSize * 6, faceDataSize, size, size, 1, mipCount, IsSRGBFormat(format));
}

void GfxDeviceMetalBase::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t)
{
    m_Textures->UploadTexture(texture, kTexDim3D, GetTextureFormatFromGraphicsFormat(format), data, dataSize, 0, width, height, depth, mipCount, false);
}

void GfxDeviceMetalBase::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t)
{
    // A negative depth is taken as 0 before the conversion to size_t, where -1 would turn into a
    // huge number.
    m_Textures->UploadTexture(texture, kTexDim2DArray, GetTextureFormatFromGraphicsFormat(format), data, elementSize * size_t(depth > 0 ? depth : 0), elementSize, width, height, depth,
        mipCount, IsSRGBFormat(format));
}

void GfxDeviceMetalBase::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size, int cubeCount, GraphicsFormat format, int mipCount, uint32_t)
{
    // elementSize is one face here, so two cubes of 1000-byte faces come to 1000 * 2 * 6 = 12000
    // bytes. The depth passed on counts cubes, not faces.
    m_Textures->UploadTexture(texture, kTexDimCubeArray, GetTextureFormatFromGraphicsFormat(format), data, elementSize * size_t(cubeCount > 0 ? cubeCount : 0) * 6, elementSize, size,
        size, cubeCount, mipCount, IsSRGBFormat(format));
}

void GfxDeviceMetalBase::DeleteTexture(TextureID texture)
{
    m_Textures->DeleteTexture(texture);
}

void* GfxDeviceMetalBase::GetNativeTexturePointer(TextureID texture)
{
    return m_Textures->GetNativeTexturePointer(texture).get();
}

// --- Render surfaces ----------------------------------------------------------------------

size_t GfxDeviceMetalBase::GetRenderSurfaceRecordSize(bool) const
{
    return sizeof(RenderSurfaceMetal);
}

RenderSurfaceBase* GfxDeviceMetalBase::AllocRenderSurface(bool colorSurface)
{
    // Memory and constructor are separate steps, with an alignment of at least 16.
    // DeallocRenderSurface mirrors this with an explicit destructor call and FreeLabeled; a plain
    // delete would not match.
    void* memory = AllocateLabeled(sizeof(RenderSurfaceMetal), kMemGfxDevice, alignof(RenderSurfaceMetal) > 16 ? alignof(RenderSurfaceMetal) : 16, __FILE__, __LINE__);
    RenderSurfaceMetal* surface = new (memory) RenderSurfaceMetal();
    surface->samples = 1;
    surface->colorSurface = colorSurface;
    return surface;
}

void GfxDeviceMetalBase::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // Releases the record's textures; the texture id's own texture goes only with
    // DestroyRenderSurfacePlatform, since copies of a record share its id.
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    // The destructor has to run by hand, or the references to the record's textures would never be
    // released.
    metal->~RenderSurfaceMetal();
    FreeLabeled(metal, kMemGfxDevice);
}

void GfxDeviceMetalBase::CopyRenderSurfaceRecord(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // Every record of this device is a Metal record (AllocRenderSurface).
    RenderSurfaceMetal& to = *static_cast<RenderSurfaceMetal*>(destination);
    const RenderSurfaceMetal& from = *static_cast<const RenderSurfaceMetal*>(source);
    // A record refreshed from a copy of itself keeps the rendering flags and depth format
    // that were set on it after it was made.
    const bool sameSurface = to.textureID == from.textureID && to.width == from.width && to.height == from.height;
    // Both values are saved before the assignment below overwrites the whole record.
    const uint32_t flagsWord = to.flagsWord;
    const DepthBufferFormat depthFormat = to.depthFormat;
    to = from;
    // Set after the assignment, which would otherwise replace it with the source's value. It marks
    // the copy as sharing its textures with another record.
    to.sharesTextures = true;
    if (sameSurface)
    {
        to.flagsWord = flagsWord;
        // A color surface takes the source's depth format even when it is the same surface; only a
        // depth record keeps its own.
        if (!to.colorSurface)
            to.depthFormat = depthFormat;
    }
}

bool GfxDeviceMetalBase::CreateColorSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format)
{
    MetalSurfaceContext context{*m_Shell.device, m_Caps, *m_Textures, GetGraphicsCaps().hasDynamicResolution};
    RenderSurfaceMetal& metal = *static_cast<RenderSurfaceMetal*>(surface);
    // The flag has to be on the record before the create call below receives it.
    if (IsSRGBFormat(format))
        metal.flags |= kMetalSurfaceSRGB;
    return CreateMetalColorSurface(context, metal, GetRenderTextureFormatFromGraphicsFormat(format));
}

bool GfxDeviceMetalBase::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format)
{
    MetalSurfaceContext context{*m_Shell.device, m_Caps, *m_Textures, GetGraphicsCaps().hasDynamicResolution};
    return CreateMetalDepthSurface(context, *static_cast<RenderSurfaceMetal*>(surface), format);
}

void GfxDeviceMetalBase::ScaleRenderSurface(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    MetalSurfaceContext context{*m_Shell.device, m_Caps, *m_Textures, GetGraphicsCaps().hasDynamicResolution};
    ScaleMetalSurface(context, *static_cast<RenderSurfaceMetal*>(surface), widthScale, heightScale);
}

void GfxDeviceMetalBase::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        DestroyMetalSurfaceTextures(*m_Textures, *static_cast<RenderSurfaceMetal*>(surface));
}

// --- GfxDeviceMetal ------------------------------------------------------------------------

GfxDeviceMetal::GfxDeviceMetal(const MetalShell& shell, const MetalCaps& caps)
    : GfxDeviceMetalBase(shell, caps), m_FramePermits(std::make_shared<CountingSemaphore>(kBufferedFrames, kBufferedFrames))
{
    // The process-wide pointer and the factories are set before the plug-in event at the end, so a
    // plug-in that reacts to the event can already query the device.
    s_MetalDevice = this;
    SetMetalGpuProgramFactory(&CreateMetalProgramOnDevice);
    GfxNativeQueries queries;
    queries.metalDevice = &MetalDeviceOfDevice;
    queries.currentCommandBuffer = &CurrentCommandBufferOfDevice;
    queries.submitCommandBufferAndWait = &SubmitCommandBufferAndWaitOnDevice;
    SetGfxNativeQueries(queries);
    m_BufferContext.device = m_Shell.device.get();
    m_BufferContext.commandState = m_Commands.get();
    // A buffer that must wait for the GPU calls this first, because a command buffer cannot be
    // committed while an encoder is open on it.
    m_BufferContext.endRenderPass = [this] { EndOpenRenderPass(true); };

    m_BackBufferColorRecord = static_cast<RenderSurfaceMetal*>(AllocRenderSurface(true));
    m_BackBufferDepthRecord = static_cast<RenderSurfaceMetal*>(AllocRenderSurface(false));
    for (RenderSurfaceMetal* record : {m_BackBufferColorRecord, m_BackBufferDepthRecord})
    {
        record->backBuffer = true;
        record->dim = kTexDim2D;
        record->samples = 1;
    }
    // These records serve as the back buffer until StartFrame passes in the display's surfaces.
    m_BackBufferColor = m_BackBufferColorRecord;
    m_BackBufferDepth = m_BackBufferDepthRecord;

    m_GeneralScratch = std::make_unique<MetalScratchBuffer>(*m_Shell.device, 0, 0x400000, 16, 4, &m_RetiredBlocks, m_Caps.hasHeaps);
    // Constant buffers draw their memory from the general scratch buffer, so it has to exist
    // before they are reset.
    m_ConstantBuffers.SetScratchBuffer(m_GeneralScratch.get());
    m_ConstantBuffers.Reset();
    // Both scratch buffers share m_RetiredBlocks, so a single trim per frame covers the two of
    // them.
    m_TessellationScratch = std::make_unique<MetalScratchBuffer>(*m_Shell.device, 5, 0x400000, 1, 4, &m_RetiredBlocks, m_Caps.hasHeaps);
    m_TessellationScratch->SetHeapSize(0x4000000);
    m_VertexDeclarations = std::make_unique<VertexDeclarationCacheMetal>();
    // Native plug-ins hear of the device once it is whole.
    DispatchGfxDeviceEvent(m_Shell.device.get(), m_Renderer, kGfxDeviceEventCreated);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // Plug-ins are told first, while the device and its command buffer still work.
    DispatchGfxDeviceEvent(m_Shell.device.get(), m_Renderer, kGfxDeviceEventDestroyed);
    DestroyClearPrograms();
    // What has been recorded is committed before the scratch buffers it draws from are released.
    m_Commands->Commit(kMetalWaitNone);
    m_VertexDeclarations.reset();
    m_TessellationScratch.reset();
    m_GeneralScratch.reset();
    // m_ConstantBuffers belongs to the base class and outlives this destructor's body, so it must
    // not keep a pointer to the scratch buffer just destroyed.
    m_ConstantBuffers.SetScratchBuffer(nullptr);
    // The last trim comes after both scratch buffers are gone, as they hold a pointer to this
    // pool.
    m_RetiredBlocks.Trim(true);
    // If another device has taken over the pointer, its factory and queries stay untouched.
    if (s_MetalDevice == this)
    {
        s_MetalDevice = nullptr;
        SetMetalGpuProgramFactory(nullptr);
        // Queries installed by other code are recognized by their function pointer and left in
        // place.
        if (GetGfxNativeQueries().metalDevice == &MetalDeviceOfDevice)
            SetGfxNativeQueries(GfxNativeQueries());
    }
    // The back-buffer records hold textures: release them here, not in the base.
    DeallocRenderSurface(m_BackBufferColor);
    DeallocRenderSurface(m_BackBufferDepth);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
}

GfxBuffer* GfxDeviceMetal::CreateBuffer(const GfxBufferDesc& desc)
{
    // The buffer keeps a reference to m_BufferContext, so buffers have to be deleted before the
    // device. It has no storage until InitializeBuffer.
    return NuvroNew<BufferMetal>(kMemGfxDevice, desc, m_BufferContext);
}

void GfxDeviceMetal::InitializeBuffer(GfxBuffer* gfxBuffer, const void* data, uint32_t)
{
    if (gfxBuffer == nullptr)
        return;
    BufferMetal* buffer = AsMetal(gfxBuffer);
    buffer->Initialize(data, false);
    // Without initial data nothing is uploaded, so nothing is counted.
    if (data != nullptr)
        AddUploadStats(m_FrameStats, *buffer, buffer->GetBufferSize());
    LinkBuffer(buffer);
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (buffer == nullptr)
        return;
    GfxDeviceMetalBase::UpdateBuffer(buffer, data, flags);
    // An update counts the whole buffer, while EndBufferWrite below counts the bytes its caller
    // reports.
    if (data != nullptr)
        AddUploadStats(m_FrameStats, *buffer, buffer->GetBufferSize());
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    return GfxDeviceMetalBase::BeginBufferWrite(buffer, offset, size);
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    GfxDeviceMetalBase::EndBufferWrite(buffer, bytesWritten);
    AddUploadStats(m_FrameStats, *buffer, bytesWritten);
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Unlinking comes before the delete, which would otherwise leave a freed buffer linked.
    UnlinkBuffer(buffer);
    NuvroDelete(AsMetal(buffer), kMemGfxDevice);
}

void GfxDeviceMetal::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    // The order of the last two arguments changes here: SetComputeData takes the offset before the
    // length, while GetComputeData takes the length before the position.
    if (buffer != nullptr)
        AsMetal(buffer)->SetComputeData(data, offset, size);
}

void GfxDeviceMetal::GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
{
    if (buffer != nullptr)
        AsMetal(buffer)->GetComputeData(destination, size, offset);
}

void GfxDeviceMetal::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    if (buffer != nullptr)
        AsMetal(buffer)->SetCounterValue(value);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer != nullptr)
        AsMetal(buffer)->SetName(name);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations->GetVertexDeclaration(channels);
}

BufferMetal* GfxDeviceMetal::CreateDynamicVertexBuffer(size_t size, std::unique_ptr<MetalDynamicVBOScratchMemory>& memory)
{
    // The caller owns this object, but it refers to the general scratch buffer and so must not be
    // used after the device is gone.
    memory = std::make_unique<MetalDynamicVBOScratchMemory>(*m_GeneralScratch);
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    BufferMetal* buffer = NuvroNew<BufferMetal>(kMemGfxDevice, desc, m_BufferContext);
    // The buffer starts as a view without memory of its own. MetalDynamicVBOScratchMemory::Acquire
    // has to run before it is written.
    buffer->Initialize(nullptr, true);
    return buffer;
}

void GfxDeviceMetal::BeginFrame()
{
    GfxDeviceMetalBase::BeginFrame();
}

void GfxDeviceMetal::EndFrame()
{
    GfxDeviceMetalBase::EndFrame();
}

void GfxDeviceMetal::SetFrameTimingData(const void* data)
{
    // The timing manager keeps the pointer and not the data, so the memory must stay readable for
    // as long as a capture can reach this frame's entry.
    m_FrameTiming->SetFrameData(data);
}

// Opens a frame. The number goes up first, so that chunks written from here on are stamped with
// the new frame, and the back buffer is bound last, when its records have their final load and
// store actions.
void GfxDeviceMetal::StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GetMetalFrameCounters().frame.fetch_add(1, std::memory_order_seq_cst);
    m_Commands->EnsureCommandBuffer();
    SetBackBufferColorDepthSurface(color, depth);
    for (RenderSurfaceBase* record : {m_BackBufferColor, m_BackBufferDepth})
    {
        // Written to the record, not to m_Targets: BindBackBuffer at the end copies it over. Each
        // frame thus begins by clearing the back buffer.
        record->loadAction = kGfxRTLoadActionClear;
        // A discarded back buffer of the last frame is kept again in this one.
        if (m_Caps.hasDepthResolve && record->storeAction == kGfxRTStoreActionDontCare)
            record->storeAction = kGfxRTStoreActionStore;
    }
    BindBackBuffer();
}

// Submits the frame's command buffer and keeps the CPU at most kBufferedFrames ahead of the GPU.
// Each call takes one permit, which the completion handler gives back.
void GfxDeviceMetal::EndFrameSubmit()
{
    // Blocks while kBufferedFrames submitted frames are still unfinished.
    m_FramePermits->Wait();
    if (const MTLCommandBufferRef& frame = m_Commands->GetFrameCommandBuffer())
    {
        // Read now and captured by value, because StartFrame will have raised the counter by the
        // time the GPU finishes.
        const int32_t submitted = GetMetalCurrentFrame();
        // The handler runs on a Metal thread and may do so after the device is destroyed; its own
        // reference keeps the semaphore alive.
        std::shared_ptr<CountingSemaphore> permits = m_FramePermits;
        // Metal accepts completion handlers only before the commit, so this has to come ahead of
        // the Commit at the end.
        frame->addCompletedHandler([submitted, permits](MTLCommandBuffer&) {
            // Stored before the permit is returned, so a thread that wakes from Wait already sees
            // this frame as completed.
            GetMetalFrameCounters().lastCompleted.store(submitted, std::memory_order_release);
            permits->Signal();
        });
    }
    else
    {
        // With no command buffer there is no handler to return the permit. Keeping it would use up
        // one permit per empty frame until Wait blocked for good.
        m_FramePermits->Signal();
    }
    ResetPerFrameScratch();
    m_Commands->Commit(kMetalWaitNone);
}

void GfxDeviceMetal::ResetPerFrameScratch()
{
    m_GeneralScratch->BeginFrame();
    m_TessellationScratch->BeginFrame();
    m_RetiredBlocks.Trim(false);
    // Comes after the general scratch buffer has begun its new frame, since the constant buffers
    // take their chunk from it.
    m_ConstantBuffers.StartNewChunk();
}

// Submits without presenting: the timing ring does not move and StartFrame is not called, so the
// frame number stays the same.
void GfxDeviceMetal::SubmitFrame()
{
    EndOpenRenderPass(false);
    EndFrameSubmit();
}

// Ends one frame and opens the next. The steps depend on their order: the pass is closed before
// the shell presents, and the submit comes before the shell is told that the frame has ended.
void GfxDeviceMetal::PresentFrame()
{
    EndOpenRenderPass(false);
    m_FrameTiming->RotateAtPresent();
    // Called before the submit, while the frame's command buffer is not yet committed and can
    // still take work.
    if (m_Shell.callbackPresent)
        m_Shell.callbackPresent(m_FrameStats);
    EndFrameSubmit();
    if (m_Shell.endFrameRendering)
        m_Shell.endFrameRendering();
    if (m_Shell.startFrameRendering)
        m_Shell.startFrameRendering();
    // The display surfaces are requested only now, after startFrameRendering, so the shell can
    // prepare them there. A missing callback passes null.
    StartFrame(m_Shell.displayColorSurface ? m_Shell.displayColorSurface() : nullptr, m_Shell.displayDepthSurface ? m_Shell.displayDepthSurface() : nullptr);
}

BufferMetal* GfxDeviceMetal::FindBufferById(uint32_t id)
{
    auto found = m_BufferContext.computeBuffers.find(id);
    // Compute buffers appear in this map while they exist; an unknown id gives null.
    return found != m_BufferContext.computeBuffers.end() ? found->second : nullptr;
}

void GfxDeviceMetal::SubmitAndWait()
{
    EndOpenRenderPass(true);
    // Returns when the GPU has finished the work. The targets were kept, so rendering can resume
    // afterwards.
    m_Commands->Commit(kMetalWaitCompleted);
}

MTLCommandBufferRef GfxDeviceMetal::GetCurrentCommandBuffer()
{
    const MTLCommandBufferRef& frame = m_Commands->GetFrameCommandBuffer();
    // The autorelease pool takes a reference of its own, so a caller that keeps just the raw
    // pointer can use it until the pool drains, even if the device commits in between.
    if (frame != nullptr)
        MetalAutoreleasePool::Autorelease(frame);
    return frame;
}

TextureID GfxDeviceMetal::RegisterExternalSurfaceTexture(RenderSurfaceBase* surface, const MTLTextureRef& texture)
{
    // A surface with a valid id keeps it, and only the texture registered under it changes. A new
    // id is made only when there is a texture to register; with neither, the result is an invalid
    // id.
    TextureID id = surface != nullptr ? surface->textureID : TextureID();
    if (texture != nullptr && !id.IsValid())
        id = CreateTextureID();
    if (texture != nullptr)
        m_Textures->RegisterTexture(id, texture);
    return id;
}

RenderSurfaceBase* GfxDeviceMetal::UpdateExternalSurface(RenderSurfaceBase* surface, bool colorSurface, TextureDimension dimension, TextureID texture, MTLPixelFormat format,
    uint32_t flags, const MetalDisplaySurfaceDesc& display)
{
    // The first call makes the record and later calls update it, so the caller must store the
    // returned pointer. Thread ownership is held just for the allocation.
    if (surface == nullptr)
    {
        AcquireThreadOwnership();
        surface = AllocRenderSurface(colorSurface);
        ReleaseThreadOwnership();
    }
    RenderSurfaceMetal& metal = *static_cast<RenderSurfaceMetal*>(surface);
    // An external surface is described by its id, size and format alone. Textures from an earlier
    // use are released first, since the record would otherwise keep them alive.
    if ((flags & kMetalSurfaceExternal) != 0)
    {
        metal.texture.reset();
        metal.resolveOrStencil.reset();
        metal.depthResolve.reset();
        metal.stencilResolve.reset();
        metal.width = metal.scaledWidth = uint16_t(display.width);
        metal.height = metal.scaledHeight = uint16_t(display.height);
        metal.backBuffer = display.backBuffer;
        // An assignment, not an OR: other flags passed in are dropped for external surfaces.
        metal.flags = kMetalSurfaceExternal;
        metal.textureID = texture;
        metal.dim = dimension;
        metal.pixelFormat = format;
        return surface;
    }
    // A sample count of 0 or less is taken as 1, then limited to what the device supports.
    const uint8_t samples = uint8_t(ClampMetalSampleCount(*m_Shell.device, uint32_t(display.samples > 0 ? display.samples : 1)));
    // A surface may resolve into a second back-buffer record. Both get the same description; with
    // no second record the loop skips the null.
    for (RenderSurfaceBase* record : {surface, surface->ResolveBackBuffer()})
    {
        if (record == nullptr)
            continue;
        record->textureID = texture;
        record->width = record->scaledWidth = uint16_t(display.width);
        record->height = record->scaledHeight = uint16_t(display.height);
        record->depth = uint16_t(display.depth);
        record->samples = samples;
        record->flags = flags;
        record->dim = dimension;
        record->backBuffer = display.backBuffer;
        // Memoryless targets have no backing memory, so there is nothing to load before a pass or
        // to store after it.
        if ((flags & kSurfaceCreateMemoryless) != 0)
        {
            record->loadAction = kGfxRTLoadActionDontCare;
            record->storeAction = kGfxRTStoreActionDontCare;
        }
        if ((flags & kSurfaceCreateMipmap) != 0)
            record->mipCount = uint8_t(CalculateMipMapCount3D(display.width, display.height, 1));
    }
    metal.pixelFormat = format;
    return surface;
}

GfxDeviceMetal* GetMetalDevice()
{
    return s_MetalDevice;
}

GfxDevice* CreateGfxDeviceMetal(const MetalShell& shell)
{
    LoadMetalClasses();
    if (shell.initRendering)
        shell.initRendering();
    if (shell.device == nullptr)
        return nullptr;
    // Done before the device is constructed, because its constructor creates the scratch buffers,
    // which are told whether they may use heaps.
    if (shell.installHeapDescriptorShim)
        shell.installHeapDescriptorShim();
    MetalCaps caps;
    InitMetalCaps(*shell.device, shell.capsInputs, GetGraphicsCaps(), caps);
    // The device layer destroys devices with delete.
    return new GfxDeviceMetal(shell, caps);
}

// Only stores the shell function and registers the creator. No Metal call is made until the device
// services ask for a device.
void InstallGfxDeviceMetal(std::function<MetalShell()> shell)
{
    InstalledShell() = std::move(shell);
    GetGfxDeviceServices().createMetalDevice = &CreateInstalledMetalDevice;
}
