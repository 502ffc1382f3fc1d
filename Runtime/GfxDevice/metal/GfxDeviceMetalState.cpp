// Render state objects and dynamic state of the Metal device: the state objects come
// from the device's caches (one copy per distinct descriptor, kept for the device's
// life); setting one marks the raster or depth-stencil state dirty for the next draw.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalRenderSurfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/Asset/ComputeShaderKernels.h"

namespace
{
// Bit of a kernel's built-in sampler bind point that marks a sampler declared in its source.
constexpr uint32_t kComputeInlineSamplerBit = 0x80000000u;
// Cache keys are compared and hashed as raw bytes: the descriptors without padding are
// their own keys; the raster descriptor's padding is zeroed first.
template<typename Key>
Key CacheKeyOf(const Key& state)
{
    // Fails at compile time for a type whose equal values can differ in their bytes. Besides
    // padding, a floating-point member is enough to trip it.
    static_assert(std::has_unique_object_representations_v<Key>, "a key with padding needs its own CacheKeyOf");
    return state;
}

// Copies member by member into zeroed storage, because assigning the whole struct could bring the
// source's padding along. A member added to GfxRasterState must be added here too, or states that
// differ only in it would share one cache entry.
template<>
GfxRasterState CacheKeyOf(const GfxRasterState& state)
{
    GfxRasterState key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.cullMode = state.cullMode;
    key.depthBias = state.depthBias;
    key.slopeScaledDepthBias = state.slopeScaledDepthBias;
    key.depthClip = state.depthClip;
    return key;
}

// The device's copy of a descriptor, made the first time the descriptor is asked for.
template<typename DeviceState, typename Cache, typename Key>
DeviceState* CachedState(Cache& cache, const Key& state)
{
    // The lambda builds the entry from the key, so sourceState holds the normalized bytes. The
    // cache owns the result; callers only borrow the pointer.
    return cache.Get(CacheKeyOf(state), [](const Key& key) {
        DeviceState* made = NuvroNew<DeviceState>(kMemGfxDevice);
        made->sourceState = key;
        return made;
    });
}
}

// Equal descriptors yield the same pointer, here and in the three methods below. The setters rely
// on this when they compare pointers to tell whether a state has changed.
DeviceBlendState* GfxDeviceMetalBase::CreateBlendState(const GfxBlendState& state)
{
    return CachedState<DeviceBlendState>(m_StateCaches->blend, state);
}

DeviceDepthState* GfxDeviceMetalBase::CreateDepthState(const GfxDepthState& state)
{
    return CachedState<DeviceDepthState>(m_StateCaches->depth, state);
}

DeviceStencilState* GfxDeviceMetalBase::CreateStencilState(const GfxStencilState& state)
{
    return CachedState<DeviceStencilState>(m_StateCaches->stencil, state);
}

DeviceRasterState* GfxDeviceMetalBase::CreateRasterState(const GfxRasterState& state)
{
    return CachedState<DeviceRasterState>(m_StateCaches->raster, state);
}

// Raises no dirty flag, unlike the other setters: PrepareDrawState sends nothing from the blend
// state to the encoder.
void GfxDeviceMetalBase::SetBlendState(const DeviceBlendState* state)
{
    m_BlendState = state;
}

// Setting the state that is already current leaves the flag alone, so it causes no encoder calls
// at the next draw. The comparison has to come before the assignment.
void GfxDeviceMetalBase::SetRasterState(const DeviceRasterState* state)
{
    if (state != m_RasterState)
        m_RasterStateDirty = true;
    m_RasterState = state;
}

// Shares its flag with the stencil state because Metal keeps both in a single depth-stencil
// object.
void GfxDeviceMetalBase::SetDepthState(const DeviceDepthState* state)
{
    if (state != m_DepthState)
        m_DepthStencilStateDirty = true;
    m_DepthState = state;
}

// The reference value is not part of the cached Metal state. Changing it alone still raises the
// flag, and PrepareDrawState then finds the same state object and sends the new value.
void GfxDeviceMetalBase::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state != m_StencilState || stencilRef != m_StencilRef)
        m_DepthStencilStateDirty = true;
    m_StencilState = state;
    m_StencilRef = stencilRef;
}

void GfxDeviceMetalBase::SetUserFlipWinding(bool enable)
{
    if (enable != m_UserFlipWinding)
        m_RasterStateDirty = true;
    m_UserFlipWinding = enable;
}

// The value -1 stands for no forced mode; MakeMetalRasterSettings lets any other value override
// the raster state's cull mode.
void GfxDeviceMetalBase::SetForceCullMode(int cullMode)
{
    if (cullMode != m_ForceCullMode)
        m_RasterStateDirty = true;
    m_ForceCullMode = cullMode;
}

void GfxDeviceMetalBase::SetObjectFlipWinding(bool enable)
{
    if (enable != m_ObjectFlipWinding)
        m_RasterStateDirty = m_DepthStencilStateDirty = true;
    m_ObjectFlipWinding = enable;
}

void GfxDeviceMetalBase::SetWireframe(bool wireframe)
{
    if (wireframe != m_Wireframe)
        m_RasterStateDirty = true;
    m_Wireframe = wireframe;
}

// The projection flag enters both the winding and the depth-stencil key, so a change has to
// refresh both. The early return spares that work when nothing changes.
void GfxDeviceMetalBase::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxThreadableDevice::SetInvertProjectionMatrix(enable);
    m_RasterStateDirty = m_DepthStencilStateDirty = true;
}

// Marks the raster state dirty on each call, without comparing with the previous values. The bias
// is added to that of the raster state when the next draw is prepared.
void GfxDeviceMetalBase::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxThreadableDevice::SetGlobalDepthBias(bias, slopeBias);
    m_RasterStateDirty = true;
}

// Depth runs reversed, with nearer values greater, so the less and greater comparisons trade
// places while equal, not equal, never and always stay. Engine value 4, less-or-equal, becomes
// GreaterEqual. Values past the table give Always. The negated bias in MakeMetalRasterSettings
// belongs to the same convention, so the two must change together.
MTLCompareFunction MetalDepthCompareFunction(uint8_t engineFunction)
{
    static const MTLCompareFunction kReversed[] = {MTLCompareFunctionAlways, MTLCompareFunctionNever, MTLCompareFunctionGreater, MTLCompareFunctionEqual,
        MTLCompareFunctionGreaterEqual, MTLCompareFunctionLess, MTLCompareFunctionNotEqual, MTLCompareFunctionLessEqual, MTLCompareFunctionAlways};
    return engineFunction < std::size(kReversed) ? kReversed[engineFunction] : MTLCompareFunctionAlways;
}

// Stencil values have no reversed range, so the order is kept: engine value 2 is Less here, but
// Greater in the depth table.
MTLCompareFunction MetalStencilCompareFunction(uint8_t engineFunction)
{
    static const MTLCompareFunction kDirect[] = {MTLCompareFunctionAlways, MTLCompareFunctionNever, MTLCompareFunctionLess, MTLCompareFunctionEqual,
        MTLCompareFunctionLessEqual, MTLCompareFunctionGreater, MTLCompareFunctionNotEqual, MTLCompareFunctionGreaterEqual, MTLCompareFunctionAlways};
    return engineFunction < std::size(kDirect) ? kDirect[engineFunction] : MTLCompareFunctionAlways;
}

namespace
{
// The engine's operation numbers match Metal's, so a cast is enough. DecrementWrap is Metal's last
// one, with value 7; an 8 or above becomes Keep.
MTLStencilOperation StencilOperation(uint8_t engineOperation)
{
    return engineOperation <= MTLStencilOperationDecrementWrap ? MTLStencilOperation(engineOperation) : MTLStencilOperationKeep;
}

// A compare value of 0 yields no descriptor, which turns the stencil test off for that face. The
// four bytes are taken in the order compare, pass, fail, depth fail; they share a type, so
// arguments in the wrong order would still compile. Both faces use the same read and write masks.
std::shared_ptr<MTLStencilDescriptor> StencilFace(const GfxStencilState& state, uint8_t compare, uint8_t pass, uint8_t fail, uint8_t depthFail)
{
    if (compare == 0)
        return nullptr;
    auto face = std::make_shared<MTLStencilDescriptor>();
    face->stencilCompareFunction = MetalStencilCompareFunction(compare);
    face->stencilFailureOperation = StencilOperation(fail);
    face->depthFailureOperation = StencilOperation(depthFail);
    face->depthStencilPassOperation = StencilOperation(pass);
    face->readMask = state.readMask;
    face->writeMask = state.writeMask;
    return face;
}

// PrepareDrawState sets a depth-stencil state only for formats accepted here, so a depth format
// added to the device has to be listed as well.
bool FormatHasDepth(MTLPixelFormat format)
{
    return format == MTLPixelFormatDepth32Float || format == MTLPixelFormatDepth32Float_Stencil8;
}

// The combined format counts for both depth and stencil, so it appears in both checks.
bool FormatHasStencil(MTLPixelFormat format)
{
    return format == MTLPixelFormatStencil8 || format == MTLPixelFormatDepth32Float_Stencil8;
}
}

// The result depends only on the key and the flag, which is what lets GetDepthStencilStateMetal
// cache by key. Stencil faces stay null when the target has no stencil, even if a stencil state is
// set.
MTLDepthStencilDescriptor MakeMetalDepthStencilDescriptor(const MetalDepthStencilKey& key, bool stencilFacesFollowWinding)
{
    std::shared_ptr<MTLStencilDescriptor> front, back;
    if (key.stencil != nullptr && key.hasStencil)
    {
        const GfxStencilState& stencil = key.stencil->sourceState;
        front = StencilFace(stencil, stencil.stencilFuncFront, stencil.stencilPassOpFront, stencil.stencilFailOpFront, stencil.stencilZFailOpFront);
        back = StencilFace(stencil, stencil.stencilFuncBack, stencil.stencilPassOpBack, stencil.stencilFailOpBack, stencil.stencilZFailOpBack);
    }
    MTLDepthStencilDescriptor descriptor;
    // Without a depth state the defaults of GfxDepthState apply.
    const GfxDepthState depth = key.depth != nullptr ? key.depth->sourceState : GfxDepthState();
    descriptor.depthCompareFunction = MetalDepthCompareFunction(depth.depthFunc);
    // Writes are enabled only when the target has depth, whatever the state asks for.
    descriptor.depthWriteEnabled = key.hasDepth && depth.depthWrite;
    // Swapping the finished descriptors exchanges function, operations and a possible null face in
    // one go.
    if (stencilFacesFollowWinding && key.invertProjection)
        std::swap(front, back);
    descriptor.frontFaceStencil = front;
    descriptor.backFaceStencil = back;
    descriptor.label = "DepthState";
    return descriptor;
}

// A pure translation from engine inputs to encoder values: it reads no device state, so everything
// that affects the outcome has to be in the inputs.
MetalRasterSettings MakeMetalRasterSettings(const MetalRasterInputs& inputs)
{
    MetalRasterSettings settings;
    // Mode 1 culls front faces, 2 culls back faces, and any other value culls nothing. A forced
    // mode of 0 therefore turns culling off even if the state culls.
    int cull = inputs.forcedCullMode != -1 ? inputs.forcedCullMode : inputs.state.cullMode;
    settings.cullMode = cull == 1 ? MTLCullModeFront : cull == 2 ? MTLCullModeBack : MTLCullModeNone;
    // Each flag reverses the winding, so two of them cancel out: object flip with an inverted
    // projection gives clockwise, and adding the user flip gives counterclockwise.
    bool counterClockwise = (inputs.objectFlipWinding != inputs.invertProjection) != inputs.userFlipWinding;
    settings.winding = counterClockwise ? MTLWindingCounterClockwise : MTLWindingClockwise;
    // Negated because depth is reversed: a state bias of 2 plus a global bias of 1 is sent as -3.
    // The slope term below follows the same rule.
    settings.depthBias = -(float(inputs.state.depthBias) + inputs.globalDepthBias);
    settings.slopeScale = -(inputs.state.slopeScaledDepthBias + inputs.globalSlopeDepthBias);
    settings.depthClipMode = inputs.state.depthClip ? MTLDepthClipModeClip : MTLDepthClipModeClamp;
    settings.fillMode = inputs.wireframe ? MTLTriangleFillModeLines : MTLTriangleFillModeFill;
    return settings;
}

// The key holds state pointers, which stay valid because the caches keep their entries for the
// life of the device. The capability flag is not in the key, so it must not change while states
// are cached. On a miss the Metal state is made once and then found by later draws.
const MTLDepthStencilStateRef& GfxDeviceMetalBase::GetDepthStencilStateMetal(const MetalDepthStencilKey& key)
{
    auto found = m_DepthStencilStates.find(key);
    if (found != m_DepthStencilStates.end())
        return found->second;
    MTLDepthStencilStateRef made = m_Shell.device->newDepthStencilStateWithDescriptor(MakeMetalDepthStencilDescriptor(key, m_Caps.stencilFacesFollowWinding));
    return m_DepthStencilStates.emplace(key, std::move(made)).first->second;
}

// Sends only what was marked dirty since the last draw. The flags do not record which encoder
// received the state, and a new Metal encoder starts from defaults, so both must be raised again
// whenever a new encoder is opened.
void GfxDeviceMetalBase::PrepareDrawState(MTLRenderCommandEncoder& encoder)
{
    if (m_DepthStencilStateDirty)
    {
        m_DepthStencilStateDirty = false;
        MetalDepthStencilKey key;
        key.depth = m_DepthState;
        key.stencil = m_StencilState;
        key.invertProjection = m_InvertProjectionMatrix;
        const RenderSurfaceMetal* depthSurface = static_cast<const RenderSurfaceMetal*>(m_Targets.depth);
        if (depthSurface != nullptr && depthSurface->texture != nullptr)
        {
            // A depth surface keeps its stencil in a texture of its own.
            const MTLTextureRef& stencil = depthSurface->resolveOrStencil;
            // The key records what the bound target offers, since the same engine states need a
            // different descriptor with and without depth or stencil. With no depth texture bound,
            // neither field is set here.
            key.hasDepth = FormatHasDepth(depthSurface->texture->pixelFormat());
            key.hasStencil = FormatHasStencil(depthSurface->texture->pixelFormat()) || (stencil != nullptr && FormatHasStencil(stencil->pixelFormat()));
        }
        if (key.hasDepth)
            encoder.setDepthStencilState(GetDepthStencilStateMetal(key));
        // The reference is encoder state and not part of the depth-stencil object, so it is sent
        // separately and even when the target has no depth.
        encoder.setStencilReferenceValue(uint32_t(m_StencilRef));
    }
    // While no raster state is set, the flag stays raised, so the settings go out at the first
    // draw that has one.
    if (m_RasterState != nullptr && m_RasterStateDirty)
    {
        m_RasterStateDirty = false;
        MetalRasterInputs inputs;
        inputs.state = m_RasterState->sourceState;
        inputs.forcedCullMode = m_ForceCullMode;
        inputs.objectFlipWinding = m_ObjectFlipWinding;
        inputs.invertProjection = m_InvertProjectionMatrix;
        inputs.userFlipWinding = m_UserFlipWinding;
        inputs.globalDepthBias = m_GlobalDepthBias;
        inputs.globalSlopeDepthBias = m_GlobalSlopeDepthBias;
        inputs.wireframe = m_Wireframe;
        MetalRasterSettings settings = MakeMetalRasterSettings(inputs);
        encoder.setCullMode(settings.cullMode);
        encoder.setFrontFacingWinding(settings.winding);
        encoder.setDepthBias(settings.depthBias, settings.slopeScale, 0.0f);
        // Asked for by selector name, because not every Metal runtime implements this method.
        // Where it is missing, the encoder keeps its default clip mode.
        if (MetalProtocolHasMethod("MTLRenderCommandEncoder", "setDepthClipMode:"))
            encoder.setDepthClipMode(settings.depthClipMode);
        encoder.setTriangleFillMode(settings.fillMode);
    }
}

void GfxDeviceMetalBase::SetRandomWriteTarget(int index, TextureID texture, int)
{
    m_RandomWriteTargets.SetTexture(index, texture);
}

void GfxDeviceMetalBase::SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer)
{
    // Kept by its id, so a buffer deleted while still named binds nothing at the next draw.
    m_RandomWriteTargets.SetBuffer(index, buffer != nullptr ? uint64_t(buffer->GetDesc().id) : 0);
}

// The handle is the program's pointer stored as an integer, and 0 means no program, which is also
// the answer without compute support.
ComputeProgramHandle GfxDeviceMetalBase::CreateComputeProgram(const uint8_t* code, size_t codeSize, const char* label)
{
    if (!GetGraphicsCaps().hasComputeShaders)
        return 0;
    return reinterpret_cast<ComputeProgramHandle>(CreateMetalComputeProgram(*m_Shell.device, m_ComputePipelines, code, codeSize, label, m_Caps.hasDebugLabels));
}

// Takes the handle by reference and zeroes it, so a second call with the same variable does
// nothing.
void GfxDeviceMetalBase::DestroyComputeProgram(ComputeProgramHandle& handle)
{
    MetalComputeProgram* program = reinterpret_cast<MetalComputeProgram*>(handle);
    if (program == nullptr)
        return;
    // The device's own references are dropped first, while program->pipeline can still be read.
    // Otherwise a later bind could use a destroyed program.
    if (m_ComputeProgram == program)
        m_ComputeProgram = nullptr;
    if (m_LastComputePipeline == program->pipeline)
        m_LastComputePipeline = nullptr;
    DestroyMetalComputeProgram(m_ComputePipelines, program);
    handle = 0;
}

// First step of a dispatch: this call opens compute work for the program, BindComputeResourceList
// then binds to it, and a dispatch method ends it. The open render pass and any earlier compute
// encoder are closed first, as a command buffer has only one encoder open at a time.
void GfxDeviceMetalBase::UpdateComputeResources(ComputeProgramHandle handle)
{
    EndOpenRenderPass(true);
    m_Commands->EndComputeEncoder();
    m_Commands->EnsureCommandBuffer();
    m_Commands->BeginComputeOnFrameBuffer();
    InvalidateState();
    m_ComputeProgram = reinterpret_cast<MetalComputeProgram*>(handle);
    // A new encoder has no pipeline, so forgetting the last one makes ComputeEncoderFor set it
    // again.
    m_LastComputePipeline = nullptr;
}

namespace
{
// Sets the pipeline only when it differs from the one remembered in last. This holds only if last
// is cleared whenever the encoder ends, as both dispatch methods do. Returns null when there is no
// encoder, so callers have to check.
MTLComputeCommandEncoder* ComputeEncoderFor(MetalCommandState& commands, const MetalComputeProgram& program, MTLComputePipelineStateRef& last)
{
    MTLComputeCommandEncoder* encoder = commands.GetComputeEncoder().get();
    if (encoder != nullptr && program.pipeline != last)
    {
        encoder->setComputePipelineState(program.pipeline);
        last = program.pipeline;
    }
    return encoder;
}
}

// Works on the program chosen by UpdateComputeResources and binds nothing without one. Textures
// and samplers are collected first and applied together, then buffers are bound and flushed.
// Handles of 0 are skipped.
void GfxDeviceMetalBase::BindComputeResourceList(const ComputeResourceList& resources)
{
    if (m_ComputeProgram == nullptr)
        return;
    m_Commands->EnsureCommandBuffer();
    MTLComputeCommandEncoder* encoder = ComputeEncoderFor(*m_Commands, *m_ComputeProgram, m_LastComputePipeline);
    if (encoder == nullptr)
        return;
    // Clears the compute stage so that textures from an earlier dispatch do not remain bound
    // beside the new ones.
    m_Textures->ResetStages(kMetalStageCompute, kMetalStageCompute);
    for (uint32_t i = 0; i < resources.textureCount; ++i)
        if (resources.textureIDs[i] != 0)
            m_Textures->SetTexture(kMetalStageCompute, resources.textureBindPoints[i],
                resources.textureSamplerBindPoints != nullptr ? resources.textureSamplerBindPoints[i] : -1, 0, TextureID(uint32_t(resources.textureIDs[i])));
    // Samplers a kernel declares in its source (bit 31 of the bind point) come with their
    // own settings and have no texture behind them.
    if (resources.builtinSamplers != nullptr && resources.builtinSamplerBindPoints != nullptr)
        for (uint32_t i = 0; i < resources.builtinSamplerCount; ++i)
        {
            // Converted to unsigned before testing the top bit. For example, 0x80000003 sets
            // sampler slot 3, while an entry without the bit is passed over.
            const uint32_t bindPoint = uint32_t(resources.builtinSamplerBindPoints[i]);
            if ((bindPoint & kComputeInlineSamplerBit) != 0)
                m_Textures->SetSampler(kMetalStageCompute, int(bindPoint & ~kComputeInlineSamplerBit), MetalSamplerDescriptionFromWord(resources.builtinSamplers[i]));
        }
    // The list is walked twice: entries with the texture bit are handled here, the rest by the
    // buffer loop further down. Without a mip list, level 0 is bound, and -1 asks for no sampler.
    for (uint32_t i = 0; i < resources.uavCount; ++i)
    {
        const uint32_t bindPoint = uint32_t(resources.uavBindPoints[i]);
        if ((bindPoint & kComputeUAVTextureBit) != 0 && resources.uavTextureIDs != nullptr && resources.uavTextureIDs[i] != 0)
            m_Textures->SetTexture(kMetalStageCompute, int(bindPoint & ~kComputeUAVTextureBit), -1, resources.uavMipLevels != nullptr ? resources.uavMipLevels[i] : 0,
                TextureID(uint32_t(resources.uavTextureIDs[i])));
    }
    m_Textures->ApplyComputeStage(*encoder, kMetalStageCompute);

    MetalBindingTarget target;
    target.compute = encoder;
    target.offsetCalls = m_Caps.hasSetVertexBufferOffset;
    // The target is set before any buffer is bound, so the bindings and the flush go to this
    // compute encoder.
    m_BufferBindings.SetTarget(target);
    for (uint32_t i = 0; i < resources.bufferCount; ++i)
        if (resources.bufferHandles[i] != 0)
            BindBufferById(uint32_t(resources.bufferHandles[i]), resources.bufferBindPoints[i], kMetalBindingCompute, false);
    for (uint32_t i = 0; i < resources.uavCount; ++i)
    {
        const uint32_t bindPoint = uint32_t(resources.uavBindPoints[i]);
        if ((bindPoint & kComputeUAVTextureBit) == 0 && resources.uavBufferHandles != nullptr && resources.uavBufferHandles[i] != 0)
            BindBufferById(uint32_t(resources.uavBufferHandles[i]), int(bindPoint), kMetalBindingCompute, true);
    }
    m_BufferBindings.FlushBufferBindings(kMetalBindingCompute, kMetalBindingCompute);
    // The render encoder's bindings start over at the next draw.
    m_BindingEncoder = nullptr;
}

// The counts are thread groups, not threads: 4 by 2 groups of size 8 by 8 run 32 by 16 threads.
// The encoder ends afterwards and Metal bindings end with it, so the next dispatch has to bind its
// resources again.
void GfxDeviceMetalBase::DispatchComputeProgram(ComputeProgramHandle handle, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    const MetalComputeProgram* program = reinterpret_cast<const MetalComputeProgram*>(handle);
    if (program == nullptr)
        return;
    if (MTLComputeCommandEncoder* encoder = ComputeEncoderFor(*m_Commands, *program, m_LastComputePipeline))
    {
        const uint32_t* size = program->threadgroupSize;
        encoder->dispatchThreadgroups(MTLSize{groupsX, groupsY, groupsZ}, MTLSize{size[0], size[1], size[2]});
    }
    m_Commands->EndComputeEncoder();
    m_LastComputePipeline = nullptr;
}

// Takes the group counts from the argument buffer. The encoder is ended even if that buffer is
// null or has no storage, so the device is left in the same state as after a direct dispatch.
void GfxDeviceMetalBase::DispatchComputeProgramIndirect(ComputeProgramHandle handle, GfxBuffer* arguments, uint32_t byteOffset)
{
    const MetalComputeProgram* program = reinterpret_cast<const MetalComputeProgram*>(handle);
    if (program == nullptr)
        return;
    const BufferMetal* buffer = static_cast<const BufferMetal*>(arguments);
    if (buffer != nullptr && buffer->GetStorage().buffer != nullptr)
    {
        const MetalAllocation& storage = buffer->GetStorage();
        const uint32_t* size = program->threadgroupSize;
        const MTLSize threads{size[0], size[1], size[2]};
        MTLComputeCommandEncoder* encoder = ComputeEncoderFor(*m_Commands, *program, m_LastComputePipeline);
        // Counted from the start of the Metal buffer: the allocation's offset, then the counter
        // header, then the caller's offset.
        const uint32_t argumentOffset = storage.offset + buffer->GetCounterHeader() + byteOffset;
        if (encoder != nullptr && m_Caps.hasIndirectDraws)
            encoder->dispatchThreadgroupsWithIndirectBuffer(storage.buffer, argumentOffset, threads);
        else if (encoder != nullptr)
        {
            // Without indirect dispatch the group counts are read as they are now.
            uint32_t groups[3];
            const uint8_t* contents = static_cast<const uint8_t*>(storage.buffer->contents());
            // The counts are read on the CPU while encoding, so values that the GPU writes later
            // in the same command buffer are not seen. If the arguments cannot be read, nothing is
            // dispatched.
            if (ReadMetalDispatchArguments(contents, storage.buffer->length(), argumentOffset, groups))
                encoder->dispatchThreadgroups(MTLSize{groups[0], groups[1], groups[2]}, threads);
        }
    }
    m_Commands->EndComputeEncoder();
    m_LastComputePipeline = nullptr;
}

// Property sheets and sub-programs reach this device through the packed program binding;
// these keep the interface whole and do nothing.
void GfxDeviceMetalBase::SetShaderPropertiesCopied(const ShaderPropertySheet&) {}
void GfxDeviceMetalBase::DestroySubProgram(SubProgram*) {}

// Takes one of three ways: a source that shares its textures hands its texture over, a source with
// a valid texture id hands over the pass's resolve texture, and any other source is copied by a
// blit. In the first two no pixels are copied, and both surfaces then refer to one texture.
void GfxDeviceMetalBase::ResolveColorSurface(RenderSurfaceHandle sourceHandle, RenderSurfaceHandle destinationHandle)
{
    RenderSurfaceMetal* source = static_cast<RenderSurfaceMetal*>(sourceHandle.object);
    RenderSurfaceMetal* destination = static_cast<RenderSurfaceMetal*>(destinationHandle.object);
    if (source == nullptr || destination == nullptr)
        return;
    const MTLTextureRef& resolved = source->resolveOrStencil != nullptr ? source->resolveOrStencil : source->texture;
    if (source->sharesTextures)
    {
        if (resolved != nullptr)
        {
            // The surface and the texture registry must change together, because lookups by id go
            // through the registry.
            destination->texture = resolved;
            m_Textures->RegisterTexture(destination->textureID, resolved);
        }
        return;
    }
    if (source->textureID.IsValid())
    {
        // The pass that renders the source resolves into its attachment's resolve texture:
        // the destination shows that texture.
        MTLTextureRef texture = m_Commands->GetResolveTexture(source->texture);
        if (texture != nullptr)
        {
            destination->texture = texture;
            m_Textures->RegisterTexture(destination->textureID, texture);
        }
        // Returns even when there is no resolve texture; the destination then keeps the texture it
        // had.
        return;
    }
    if (resolved == nullptr || destination->texture == nullptr)
        return;
    // The mark is set before the pass is ended, and the pass must end before the blit encoder can
    // read the resolved texture.
    m_Commands->SetResolvePending(source->texture, true);
    EndOpenRenderPass(true);
    if (std::shared_ptr<MTLBlitCommandEncoder> blit = m_Commands->GetBlitEncoder())
    {
        // A copy must fit both textures, so the smaller extent is taken on each axis: 8x8 into 4x6
        // copies 4x6.
        const MTLSize size{std::min(resolved->width(), destination->texture->width()), std::min(resolved->height(), destination->texture->height()), 1};
        blit->copyFromTexture(resolved, 0, 0, MTLOrigin{}, size, destination->texture, 0, 0, MTLOrigin{});
        blit->endEncoding();
    }
}

// Copies from the surface's main texture; resolveOrStencil is not used because on a depth surface
// it holds the stencil. The null checks come first, so a refused call leaves the open render pass
// running.
void GfxDeviceMetalBase::ResolveDepthIntoTexture(RenderSurfaceHandle sourceHandle, RenderSurfaceHandle destinationHandle)
{
    RenderSurfaceMetal* source = static_cast<RenderSurfaceMetal*>(sourceHandle.object);
    RenderSurfaceMetal* destination = static_cast<RenderSurfaceMetal*>(destinationHandle.object);
    if (source == nullptr || destination == nullptr || source->texture == nullptr || destination->texture == nullptr)
        return;
    EndOpenRenderPass(true);
    if (std::shared_ptr<MTLBlitCommandEncoder> blit = m_Commands->GetBlitEncoder())
    {
        const MTLSize size{std::min(source->texture->width(), destination->texture->width()), std::min(source->texture->height(), destination->texture->height()), 1};
        blit->copyFromTexture(source->texture, 0, 0, MTLOrigin{}, size, destination->texture, 0, 0, MTLOrigin{});
        blit->endEncoding();
    }
}

void GfxDeviceMetalBase::SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    if (metal == nullptr)
        return;
    // Without memoryless targets a memoryless surface renders into its fallback textures;
    // switching a surface that the open targets render into would leave the pass attached
    // to textures the surface no longer uses, so the request is dropped for it.
    if ((flags & kMetalSurfaceFlagSingleSample) != 0 && !m_Caps.hasMemorylessRenderTargets && metal->texture != nullptr)
    {
        bool bound = false;
        // The clamp keeps the index inside the eight colour slots whatever count is stored.
        // Textures are compared instead of surfaces, because different surfaces can hold the same
        // texture.
        for (int i = 0; i < std::clamp(m_Targets.colorCount, 0, 8); ++i)
            if (const RenderSurfaceMetal* color = static_cast<const RenderSurfaceMetal*>(m_Targets.color[i]))
                bound |= color->texture == metal->texture;
        if (const RenderSurfaceMetal* depth = static_cast<const RenderSurfaceMetal*>(m_Targets.depth))
            bound |= depth->texture == metal->texture;
        // Only this bit is dropped; the other requested flags are still stored below.
        if (bound)
            flags &= ~kMetalSurfaceFlagSingleSample;
    }
    metal->flagsWord = flags;
}
