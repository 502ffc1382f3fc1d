// The client's device operations: each updates the client's own copy of what callers
// read back, then either writes its command or calls the real device (the gate of the
// operation). Operations without a command of their own run on the real device with
// thread ownership borrowed (OnRealDevice).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDynamicBatch.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/GfxShaderProgramSet.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/TimerConversion.h"
#include "Runtime/Shaders/Asset/ComputeShaderKernels.h"
#include "Runtime/Shaders/PropertySheetGpuValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// Chooses, for each device call, between running it now on the real device and queueing a command
// for the render thread. Many operations test m_Record; draws test m_Threaded, job and shared-data
// calls WorkerOwnsDevice(), uploads RecordsTextures() and surface lifetime
// SurfaceLifetimeRecorded(). Commands go through Writer(), which may be filling a display list, or
// through MainWriter() when the work must reach the live ring. Work that must not be replayed sets
// the context's oneShot flag. Callers hold client proxies for states, surfaces, readbacks and
// compute objects, and whichever side runs the call resolves them; NUVRO_ON_REAL borrows the
// device where neither path fits.
#define NUVRO_ON_REAL(expression) OnRealDevice([&](GfxDevice& real) -> decltype(auto) { return real.expression; })

namespace
{
// A caller's rectangle read field by field: callers often store its fields one by one just
// before the call, and a load of all sixteen bytes at once cannot take them from those stores
// while they wait to be written, so it would wait for them (each field's own load takes its
// store's value at once).
[[gnu::always_inline]] inline RectInt ReadRectByFields(const RectInt& rect)
{
    int32_t x = rect.x, y = rect.y, width = rect.width, height = rect.height;
    // Kept in four registers, so that the compiler does not join the four loads into one.
    asm("" : "+r"(x), "+r"(y), "+r"(width), "+r"(height));
    return RectInt{x, y, width, height};
}

// Ends an upload command whose last leading value says whether data follows: the data
// (left in place for the render thread when flag bit 0 hands it over) or just the submit.
void WriteOptionalData(GfxCommandWriter& writer, const void* data, size_t size, uint32_t flags)
{
    // The caller has already written whether data follows, so the reader knows if a block comes
    // next. Exactly one of the two branches ends the command: WriteBufferData takes the place of
    // Submit on the data path.
    if (data != nullptr)
        writer.WriteBufferData(data, static_cast<uint32_t>(size), (flags & 1) != 0);
    else
        writer.Submit();
}

// The key is the descriptor's raw bytes, so two descriptors share a state object only when every
// byte agrees. Differences that a field comparison would ignore, such as padding or 0.0f against
// -0.0f, give another key and therefore another proxy. The descriptor must hold its values
// directly, since a pointer in it would be compared by address.
template<typename Descriptor>
std::vector<uint8_t> DescriptorKey(const Descriptor& descriptor)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&descriptor);
    return std::vector<uint8_t>(bytes, bytes + sizeof(Descriptor));
}

// Returns one proxy per distinct descriptor, so repeated creation with equal bytes gives back the
// same pointer and writes no second command. The new proxy enters the cache before its real state
// exists: without recording `create` fills it here, while recording the render thread fills it
// when the command runs. Callers can therefore keep and bind the proxy at once without waiting.
// The cache keeps the pointer, so callers must not free it.
template<GfxCommand Id, typename Proxy, typename Descriptor, typename Create>
Proxy* FindOrCreateState(std::map<std::vector<uint8_t>, Proxy*>& cache, const Descriptor& descriptor, bool record, Create create, GfxDeviceClient& client)
{
    std::vector<uint8_t> key = DescriptorKey(descriptor);
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    Proxy* proxy = new Proxy();
    // The proxy keeps its own copy of the descriptor: the command carries nothing but the proxy's
    // address, and the caller's descriptor may be gone by the time the render thread makes the
    // real state.
    proxy->sourceState = descriptor;
    // The key is moved from here, so it must not be used after this line. The search above has
    // already shown that it is not in the map, so this insertion takes place.
    cache.emplace(std::move(key), proxy);
    // `record` is the client's m_Record as it was at the call. Only the direct branch may use
    // `create`, because its lambda calls the real device on the calling thread.
    if (!record)
        proxy->real = create(descriptor);
    else
    {
        GfxCommandWriter writer(client.GetCurrentStream());
        writer.WriteCommand<Id>(proxy);
        writer.Submit();
    }
    return proxy;
}
}

// --- Lifetime, hooks and settings ------------------------------------------------------

void GfxDeviceClient::InvalidateState()
{
    // The base copy is reset first and the matrices the client answers from are then put back to
    // identity, on both paths. A caller that reads a matrix right after this sees the reset values
    // even while the command is still waiting in the stream.
    GfxDevice::InvalidateState();
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_BuiltinParams.matrices[kBuiltinMatrixView].SetIdentity();
    // The reset matrices count as a change, so the world-view product is marked for recomputation
    // although it was set to identity just above.
    m_WorldViewDirty = true;
    if (!m_Record)
        return m_RealDevice->InvalidateState();
    Record<kGfxCmd_InvalidateState>(false);
}
// Native plug-in rendering reaches the real device through the plug-in event commands.
void GfxDeviceClient::BeforePluginRendering() {}
void GfxDeviceClient::AfterPluginRendering() {}
// Answers 0 while there is no real device. The level is asked of the real device directly, without
// borrowing it from the render thread.
int GfxDeviceClient::GetGLESLevel() const { return m_RealDevice != nullptr ? m_RealDevice->GetGLESLevel() : 0; }
// Only the client's own state changes; this writes no command and does not call the real device.
void GfxDeviceClient::SetActiveShaderTier(int tier) { GfxDevice::SetActiveShaderTier(tier); }
void GfxDeviceClient::SetMaxBufferedFrames(int frameCount)
{
    m_MaxBufferedFrames = frameCount;
    if (!m_Record)
        return m_RealDevice->SetMaxBufferedFrames(frameCount);
    Record<kGfxCmd_SetMaxBufferedFrames>(false, int32_t(frameCount));
}
// The colour crosses as four separate floats followed by depth and stencil, and the reader must
// take them in that order. The first argument of Record says whether to submit, so a clear is
// published at once, while many plain state changes pass false and travel with a later submit.
void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    if (!m_Record)
        return m_RealDevice->Clear(clearFlags, color, depth, stencil);
    Record<kGfxCmd_Clear>(true, clearFlags, color.r, color.g, color.b, color.a, depth, stencil);
}
void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    // An unchanged flag writes nothing. Both sides hold the same value after each change, so the
    // client's copy is enough to decide this.
    if (enable == m_InvertProjectionMatrix)
        return;
    // The real device recomputes its own matrices from the flag.
    m_ApplyingLocally = true;
    // The base call can recompute the view-projection through UpdateViewProjectionMatrix. With
    // m_ApplyingLocally set, that override stops after the client's own matrices; otherwise it
    // would also write a command or call the real device, which does this work itself when it gets
    // the flag.
    GfxDevice::SetInvertProjectionMatrix(enable);
    m_ApplyingLocally = false;
    if (!m_Record)
        return m_RealDevice->SetInvertProjectionMatrix(enable);
    Record<kGfxCmd_SetInvertProjectionMatrix>(false, enable);
}
void GfxDeviceClient::BlendBarrier()
{
    if (!m_Record)
        return m_RealDevice->BlendBarrier();
    Record<kGfxCmd_BlendBarrier>(false);
}
// Asked of the real device on the calling thread with no ownership borrowed, like
// GetMinRenderNodesPerJob below.
int GfxDeviceClient::GetParallelRenderJobCount() const { return m_RealDevice->GetParallelRenderJobCount(); }
int GfxDeviceClient::GetMinRenderNodesPerJob() const { return m_RealDevice->GetMinRenderNodesPerJob(); }

// --- Fixed-function state --------------------------------------------------------------

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    // What is returned as a DeviceBlendState is really the client's proxy, which SetBlendState
    // casts back. The lambda runs only without recording and only for a descriptor not seen
    // before. The depth, stencil and raster versions below work the same way, each with a cache of
    // its own.
    return FindOrCreateState<kGfxCmd_CreateBlendState>(m_BlendStates, state, m_Record, [&](const GfxBlendState& s) { return m_RealDevice->CreateBlendState(s); }, *this);
}
DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    return FindOrCreateState<kGfxCmd_CreateDepthState>(m_DepthStates, state, m_Record, [&](const GfxDepthState& s) { return m_RealDevice->CreateDepthState(s); }, *this);
}
DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    return FindOrCreateState<kGfxCmd_CreateStencilState>(m_StencilStates, state, m_Record, [&](const GfxStencilState& s) { return m_RealDevice->CreateStencilState(s); }, *this);
}
DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    return FindOrCreateState<kGfxCmd_CreateRasterState>(m_RasterStates, state, m_Record, [&](const GfxRasterState& s) { return m_RealDevice->CreateRasterState(s); }, *this);
}
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    // The cast holds only for states that came from this client's CreateBlendState; one taken from
    // the real device would be misread. Null is allowed and reaches the real device as null.
    const ClientDeviceBlendState* proxy = static_cast<const ClientDeviceBlendState*>(state);
    if (!m_Record)
        return m_RealDevice->SetBlendState(proxy != nullptr ? proxy->real : nullptr);
    // The proxy's address is written, not proxy->real, because the real state may not have been
    // made yet. Its creation command was written earlier, so the render thread has filled the
    // proxy by the time it runs this one.
    Record<kGfxCmd_SetBlendState>(false, proxy);
}
void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ClientDeviceRasterState* proxy = static_cast<const ClientDeviceRasterState*>(state);
    if (!m_Record)
        return m_RealDevice->SetRasterState(proxy != nullptr ? proxy->real : nullptr);
    Record<kGfxCmd_SetRasterState>(false, proxy);
}
void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const ClientDeviceDepthState* proxy = static_cast<const ClientDeviceDepthState*>(state);
    if (!m_Record)
        return m_RealDevice->SetDepthState(proxy != nullptr ? proxy->real : nullptr);
    Record<kGfxCmd_SetDepthState>(false, proxy);
}
void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const ClientDeviceStencilState* proxy = static_cast<const ClientDeviceStencilState*>(state);
    if (!m_Record)
        return m_RealDevice->SetStencilState(proxy != nullptr ? proxy->real : nullptr, stencilRef);
    // The reference value travels unsigned next to the proxy, so one command sets both and no draw
    // can see the new state with the old reference.
    Record<kGfxCmd_SetStencilState>(false, proxy, uint32_t(stencilRef));
}
void GfxDeviceClient::SetStencilRefBits(uint32_t bits)
{
    // Nothing is written to the stream here. The bits are kept on the client and also in the
    // current recording context, so whoever works with that context finds the value that belongs
    // to its own commands.
    m_StencilRefBits = bits;
    m_CurrentContext->stencilRefBits = bits;
}
void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    // Kept on the client so that it can be read back without asking the real device; CopyStateFrom
    // takes the other device's value into the same field.
    m_SRGBWrite = enable;
    if (!m_Record)
        return m_RealDevice->SetSRGBWrite(enable);
    Record<kGfxCmd_SetSRGBWrite>(false, enable);
}
void GfxDeviceClient::SetUserFlipWinding(bool enable)
{
    m_UserFlipWinding = enable;
    m_StateChanged = true;
    if (!m_Record)
        return m_RealDevice->SetUserFlipWinding(enable);
    Record<kGfxCmd_SetUserFlipWinding>(false, enable);
}
void GfxDeviceClient::SetForceCullMode(int cullMode)
{
    m_ForceCullMode = cullMode;
    m_StateChanged = true;
    if (!m_Record)
        return m_RealDevice->SetForceCullMode(cullMode);
    Record<kGfxCmd_SetForceCullMode>(false, int32_t(cullMode));
}
void GfxDeviceClient::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    if (!m_Record)
        return m_RealDevice->SetWireframe(wireframe);
    Record<kGfxCmd_SetWireframe>(false, wireframe);
}
bool GfxDeviceClient::GetWireframe() const { return m_Wireframe; }

// --- Transforms and stereo -------------------------------------------------------------

void GfxDeviceClient::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) { GfxDevice::SetWorldMatrixAndType(matrix, transformType); }
void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The base call updates the client's copy first, so GetWorldMatrix answers with the new matrix
    // at once on both paths. The view and projection setters below follow the same order.
    GfxDevice::SetWorldMatrix(matrix);
    if (!m_Record)
        return m_RealDevice->SetWorldMatrix(matrix);
    Record<kGfxCmd_SetWorldMatrix>(false, matrix);
}
void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    if (!m_Record)
        return m_RealDevice->SetViewMatrix(matrix);
    Record<kGfxCmd_SetViewMatrix>(false, matrix);
}
void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    if (!m_Record)
        return m_RealDevice->SetProjectionMatrix(matrix);
    Record<kGfxCmd_SetProjectionMatrix>(false, matrix);
}
void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
    // Set while SetInvertProjectionMatrix runs the base code: the client's matrices are then up to
    // date, and the real device is told by that operation's own command instead of by this one.
    if (m_ApplyingLocally)
        return;
    if (!m_Record)
        return m_RealDevice->UpdateViewProjectionMatrix();
    Record<kGfxCmd_UpdateViewProjectionMatrix>(false);
}
void GfxDeviceClient::UpdateStereoViewProjection(int eye)
{
    GfxDevice::UpdateStereoViewProjection(eye);
    if (!m_Record)
        return m_RealDevice->UpdateStereoViewProjection(eye);
    Record<kGfxCmd_UpdateStereoViewProjection>(false, uint32_t(eye));
}
void GfxDeviceClient::SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix)
{
    // The client keeps its own stereo matrices, so GetStereoMatrix can answer from the base class
    // without reaching the render thread.
    GfxDevice::SetStereoMatrix(eye, kind, matrix);
    if (!m_Record)
        return m_RealDevice->SetStereoMatrix(eye, kind, matrix);
    Record<kGfxCmd_SetStereoMatrix>(false, uint32_t(eye), uint32_t(kind), matrix);
}
bool GfxDeviceClient::GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const { return GfxDevice::GetStereoMatrix(eye, kind, out); }
void GfxDeviceClient::SetStereoViewport(int eye, const RectInt& rect)
{
    GfxDevice::SetStereoViewport(eye, rect);
    if (!m_Record)
        return m_RealDevice->SetStereoViewport(eye, rect);
    Record<kGfxCmd_SetStereoViewport>(false, uint32_t(eye), rect);
}
void GfxDeviceClient::SetStereoScissorRects(const RectInt rects[2])
{
    if (!m_Record)
        return m_RealDevice->SetStereoScissorRects(rects);
    // Both eyes' rectangles go in one command, left out of the client's own state. `rects` must
    // hold two entries, since both are read on this path.
    Record<kGfxCmd_SetStereoScissorRects>(false, rects[0], rects[1]);
}
void GfxDeviceClient::LinkConstantBufferPair(int leftNameId, int rightNameId, int sharedNameId, int size)
{
    if (!m_Record)
        return m_RealDevice->LinkConstantBufferPair(leftNameId, rightNameId, sharedNameId, size);
    // The three names are widened to unsigned 32 bits and the size to 64 bits; the reader must
    // take the same widths, since the stream holds no type information beyond the command.
    Record<kGfxCmd_LinkConstantBufferPair>(false, uint32_t(leftNameId), uint32_t(rightNameId), uint32_t(sharedNameId), uint64_t(size));
}
void GfxDeviceClient::SetStereoActiveEye(int eyeMask)
{
    // Compared with the client's copy, so setting the same mask again costs no command. The base
    // call below updates that copy, hence the test has to come before it.
    if (eyeMask == m_StereoActiveEye)
        return;
    GfxDevice::SetStereoActiveEye(eyeMask);
    if (!m_Record)
        return m_RealDevice->SetStereoActiveEye(eyeMask);
    Record<kGfxCmd_SetStereoActiveEye>(false, uint32_t(eyeMask));
}
void GfxDeviceClient::SaveStereoMatrices()
{
    if (!m_Record)
        return m_RealDevice->SaveStereoMatrices();
    Record<kGfxCmd_SaveStereoMatrices>(false);
}
void GfxDeviceClient::RestoreStereoMatrices()
{
    if (!m_Record)
        return m_RealDevice->RestoreStereoMatrices();
    Record<kGfxCmd_RestoreStereoMatrices>(false);
}
const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const { return GfxDevice::GetWorldViewMatrix(); }
const Matrix4x4f& GfxDeviceClient::GetWorldMatrix() const { return GfxDevice::GetWorldMatrix(); }
const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const { return GfxDevice::GetViewMatrix(); }
const Matrix4x4f& GfxDeviceClient::GetProjectionMatrix() const { return GfxDevice::GetProjectionMatrix(); }
const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const { return GfxDevice::GetDeviceProjectionMatrix(); }
void GfxDeviceClient::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool clipDepthMinusOneToOne, bool invertY) const
{
    GfxDevice::CalculateDeviceProjectionMatrix(matrix, clipDepthMinusOneToOne, invertY);
}

// --- Viewport and scissor --------------------------------------------------------------

void GfxDeviceClient::SetObjectFlipWinding(bool enable)
{
    // Unlike SetUserFlipWinding, this does not mark m_StateChanged; it only keeps the client's
    // copy and passes the value on.
    m_ObjectFlipWinding = enable;
    if (!m_Record)
        return m_RealDevice->SetObjectFlipWinding(enable);
    Record<kGfxCmd_SetObjectFlipWinding>(false, enable);
}
void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    // Without recording the rectangle goes straight through by reference, so the field-by-field
    // read is left to the path that copies it into the stream.
    if (!m_Record)
    {
        m_Viewport = rect;
        return m_RealDevice->SetViewport(rect);
    }
    // Read once into a local that serves both the client's copy and the command, so the caller's
    // fields are loaded a single time and the two cannot differ.
    const RectInt viewport = ReadRectByFields(rect);
    m_Viewport = viewport;
    Record<kGfxCmd_SetViewport>(false, viewport);
}
RectInt GfxDeviceClient::GetViewport() const { return m_Viewport; }
RectInt GfxDeviceClient::GetEyeViewport(int eye) const { return GfxDevice::GetEyeViewport(eye); }
void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    // The flag is set before the gate, so IsScissorEnabled answers true at once on both paths.
    // Setting a rectangle therefore also enables the scissor, and no separate enable call exists
    // here.
    m_ScissorEnabled = 1;
    if (!m_Record)
    {
        m_ScissorRect = rect;
        return m_RealDevice->SetScissorRect(rect);
    }
    const RectInt scissor = ReadRectByFields(rect);
    m_ScissorRect = scissor;
    Record<kGfxCmd_SetScissorRect>(false, scissor);
}
void GfxDeviceClient::DisableScissor()
{
    // Only the flag changes. m_ScissorRect keeps its last value, so GetScissorRect still answers
    // the earlier rectangle after the scissor is off.
    m_ScissorEnabled = 0;
    if (!m_Record)
        return m_RealDevice->DisableScissor();
    Record<kGfxCmd_DisableScissor>(false);
}
// The flag is an integer and just the value 1 means enabled; whatever other value it holds reads
// as disabled.
bool GfxDeviceClient::IsScissorEnabled() const { return m_ScissorEnabled == 1; }
RectInt GfxDeviceClient::GetScissorRect() const { return m_ScissorRect; }

// --- Textures, programs and constants --------------------------------------------------

void GfxDeviceClient::SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings)
{
    // On the recording path the count is cast to unsigned, so it must not be negative. The stage
    // comes first and then the counted array. There is no Submit here: the bindings travel with
    // the next command that is submitted.
    if (!m_Record)
        return m_RealDevice->SetTextures(shaderStage, count, bindings);
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_SetTextures>(uint32_t(shaderStage), GfxCountedArray<GfxTextureBinding>{bindings, uint32_t(count)});
}
void GfxDeviceClient::SetSamplerBindings(int shaderStage, int count, const GfxSamplerBinding* bindings)
{
    if (!m_Record)
        return m_RealDevice->SetSamplerBindings(shaderStage, count, bindings);
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_SetSamplerBindings>(uint32_t(shaderStage), GfxCountedArray<GfxSamplerBinding>{bindings, uint32_t(count)});
}
void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension dimension, const GfxTextureSamplerSettings& settings)
{
    // Sampler settings follow the gate of the uploads and not m_Record, so they stay in the same
    // stream order as the uploads and copies of the texture they belong to.
    if (!RecordsTextures())
        return m_RealDevice->SetTextureParams(texture, dimension, settings);
    Record<kGfxCmd_SetTextureParams>(true, texture, int32_t(dimension), settings);
}
// A copied sheet travels in its flat form: the caller may change or free it at once.
void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    // An empty sheet would change nothing, so it costs neither a command nor a call, on either
    // path.
    if (properties.IsEmpty())
        return;
    if (!m_Record)
        return m_RealDevice->SetShaderPropertiesCopied(properties);
    GfxCommandWriter writer = Writer();
    // The flat size goes into the command first, so the reader knows how many bytes follow. The
    // sheet then writes itself straight into the reserved slot, with no buffer in between;
    // GetFlatSize and WriteFlat must therefore agree on the size, and the sheet must not change
    // between the two.
    const size_t size = properties.GetFlatSize();
    writer.WriteCommand<kGfxCmd_SetShaderPropertiesCopied>(uint64_t(size));
    properties.WriteFlat(writer.ReserveSlot(static_cast<uint32_t>(size), 4));
}
// A shared sheet travels by address with one more reference, which the render thread drops.
void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    if (properties.IsEmpty())
        return;
    if (!m_Record)
        return m_RealDevice->SetShaderPropertiesShared(properties);
    // A display list may run many times while the command would drop its one reference
    // at each run: the list keeps a copy instead.
    if (IsRecordingDisplayList())
        return SetShaderPropertiesCopied(properties);
    // The reference count is the only thing changed through the const_cast. The reference must be
    // taken before the command is written: once the address is in the stream the render thread may
    // reach it, and its release could otherwise be the last one while the caller still uses the
    // sheet.
    ShaderPropertySheet& shared = const_cast<ShaderPropertySheet&>(properties);
    shared.AddRef();
    Record<kGfxCmd_SetShaderPropertiesShared>(false, &shared);
}
void GfxDeviceClient::SetShadersMainThread(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties)
{
    // The stages the pass uses; one GLSL program stands for the vertex and fragment stages.
    GfxRecordingContext& context = *m_CurrentContext;
    // The flags describe this pass alone, so those of the previous program set are cleared before
    // the loop sets the stages that are present.
    std::fill(std::begin(context.stageFlags), std::end(context.stageFlags), false);
    for (int stage = 0; stage < GfxShaderProgramSet::kStageCount; ++stage)
    {
        const GpuProgram* program = programs.programs[stage];
        if (program == nullptr)
            continue;
        context.stageFlags[stage] = true;
        // Flags 1 and 2 are set whatever slot the GLSL program lies in. A set holding one such
        // program in slot 1, for example, reports stage 2 active as well, although programs[2] is
        // null.
        if (program->m_ProgramKind == kGlslProgramKind)
            context.stageFlags[1] = context.stageFlags[2] = true;
    }
    // From here on IsShaderStageActive answers from this context's flags and no longer has to ask
    // the real device.
    context.stageFlagsRecorded = true;
    // Null when the real device does not offer the threadable interface. Only a threadable device
    // can take values packed on this thread, so any other one is borrowed below and given the
    // sheets themselves.
    GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(m_RealDevice);
    if (!m_Record || threadable == nullptr)
    {
        // A device that is not threadable reads the sheets itself, while it holds still.
        return OnRealDevice([&](GfxDevice& real) {
            // Reached with a threadable device when the client does not record. Both calls read
            // the sheets while OnRealDevice holds the device, so the sheets need to stay unchanged
            // only until this function returns.
            if (threadable != nullptr)
                threadable->SetShadersThreadable(programs, localProperties, globalProperties);
            else
                real.SetShadersMainThread(programs, localProperties, globalProperties);
        });
    }
    // Each present stage's values are packed here from the sheets as they are now; in a
    // display list the values the sheets did not answer are patched at every call.
    GfxCommandWriter writer = Writer();
    // The layout is the command, the whole program array, the whole parameter array, then a 4-byte
    // size and the values for each stage whose program is not null. No stage number is written:
    // the reader finds out which stages have values from the program array, so it must skip null
    // programs in the same way.
    writer.WriteCommand<kGfxCmd_SetShadersMainThread>();
    writer.WriteArray(programs.programs, GfxShaderProgramSet::kStageCount);
    writer.WriteArray(programs.params, GfxShaderProgramSet::kStageCount);
    // These wrap the two sheets for the lookups below. Both are passed to each stage's
    // WriteAllValues, local first and then global.
    const PropertySheetGpuValues local(localProperties);
    const PropertySheetGpuValues global(globalProperties);
    const bool patching = IsRecordingDisplayList();
    // One temporary array serves all stages. It is cleared for each, so a stage without parameters
    // gets an empty block and not the values of the stage before.
    dynamic_array<uint8_t> values(kMemTempAlloc);
    for (int stage = 0; stage < GfxShaderProgramSet::kStageCount; ++stage)
    {
        if (programs.programs[stage] == nullptr)
            continue;
        values.clear();
        // A stage may have a program without a parameter set. Its values then stay empty, but a
        // size of 0 is still written below, because the reader expects one size for each present
        // stage.
        if (const GpuProgramParamSet* params = programs.params[stage])
        {
            // The values start after their 4-byte size.
            const uint64_t offset = writer.GetStream().GetWritePosition() + 4;
            // The answer is per stage and is gathered into the context's flag below, so one stage
            // that needs patching is enough.
            bool needsPatch = false;
            // The patches name places in the stream, which is why the offset is worked out before
            // anything is written: with the write position at 1000, the size takes bytes 1000 to
            // 1003 and the values begin at 1004. Writing anything between that computation and the
            // size would make the recorded places wrong. Outside a display list the patch
            // arguments are null and the values are final.
            params->WriteAllValues(&local, &global, &GetBuiltinParams(), values, offset, patching ? &context.patches : nullptr, patching ? &needsPatch : nullptr);
            // Or-ed with the old value, so a later stage or a later pass that needs no patch
            // cannot clear the mark an earlier one has set.
            context.oneShot = context.oneShot || needsPatch;
        }
        // The size must be written directly before the slot, since the offset computed above
        // counts on exactly these four bytes between them.
        writer.Write(uint32_t(values.size()));
        void* slot = writer.ReserveSlot(static_cast<uint32_t>(values.size()), 4);
        // An empty array may have no storage, so the copy is skipped; the slot of zero bytes keeps
        // the layout uniform.
        if (!values.empty())
            std::memcpy(slot, values.data(), values.size());
    }
    writer.Submit();
}
bool GfxDeviceClient::IsShaderStageActive(int shaderStage) const
{
    // The context holds flags for stages 0 to 5. Numbers outside that range answer false and never
    // index the array.
    if (shaderStage < 0 || shaderStage >= 6)
        return false;
    // Flags exist once SetShadersMainThread has run in this context. Before that the client knows
    // nothing about the stages, and the real device is borrowed to answer.
    if (m_CurrentContext->stageFlagsRecorded)
        return m_CurrentContext->stageFlags[shaderStage];
    return NUVRO_ON_REAL(IsShaderStageActive(shaderStage));
}
void GfxDeviceClient::DestroySubProgram(SubProgram* subProgram)
{
    // Set ahead of the gate, so the mark is made on both paths. A list that destroys a program may
    // run once only, since a second run would destroy it again.
    m_CurrentContext->oneShot = true;
    if (!m_Record)
        return m_RealDevice->DestroySubProgram(subProgram);
    Record<kGfxCmd_DestroySubProgram>(true, subProgram);
}
void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    m_CurrentContext->oneShot = true;
    // The test differs from most here: the render thread may call the real device directly, and so
    // may a client without a worker, even while it records a display list. Only other threads of a
    // threaded client send the command.
    if (!m_Threaded || IsRenderThread())
        return m_RealDevice->DestroyGpuProgram(program);
    Record<kGfxCmd_DestroyGpuProgram>(true, program);
}
void GfxDeviceClient::UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length)
{
    if (!m_Record)
        return m_RealDevice->UpdateConstantBuffer(key, data, length);
    GfxCommandWriter writer = Writer();
    // Null data counts as no bytes, so the command carries size 0 and nothing follows it. The
    // reader decides from this size alone whether a block comes next.
    const uint64_t size = data != nullptr ? length : 0;
    writer.WriteCommand<kGfxCmd_UpdateConstantBuffer>(uint64_t(key), size);
    if (size > 0)
        writer.WriteBufferData(data, static_cast<uint32_t>(size), false);
    else
        writer.Submit();
}
void GfxDeviceClient::UpdateConstantBufferBindings(const ConstantBufferKey* keys, const uint32_t* sizes, int count)
{
    // The two arrays are parallel and share one count, so a missing array makes the call do
    // nothing, as does a count of zero or less. This holds on both paths because the test comes
    // before the gate.
    if (keys == nullptr || sizes == nullptr || count <= 0)
        return;
    if (!m_Record)
        return m_RealDevice->UpdateConstantBufferBindings(keys, sizes, count);
    Record<kGfxCmd_UpdateConstantBufferBindings>(false, GfxCountedArray<ConstantBufferKey>{keys, uint32_t(count)}, GfxCountedArray<uint32_t>{sizes, uint32_t(count)});
}
void GfxDeviceClient::SetConstantBuffers(int shaderStage, int count, const GfxConstantBufferBinding* bindings)
{
    if (!m_Record)
        return m_RealDevice->SetConstantBuffers(shaderStage, count, bindings);
    GfxCommandWriter writer = Writer();
    // The order differs from SetTextures: the array comes first, with a 64-bit count, and the
    // stage last. The reading side has to match this layout exactly.
    writer.WriteCommand<kGfxCmd_SetConstantBuffers>(GfxCountedArray<GfxConstantBufferBinding, uint64_t>{bindings, uint64_t(count)}, uint32_t(shaderStage));
}
// Taken from the real device on the calling thread, without borrowing it. The block goes back to
// the render thread through SubmitConstantBufferData, which also ends the caller's ownership.
void* GfxDeviceClient::AllocateConstantBufferData(size_t size) { return m_RealDevice->AllocateConstantBufferData(size); }
// The render thread waits for the fill job's fence, uploads and frees the blocks, so the
// main thread never waits for the job here. The command owns the blocks from now on: a
// display list that submits them runs once (a replay would upload freed memory).
void GfxDeviceClient::SubmitConstantBufferData(const JobFence& fence, void* const* blocks, const ConstantBufferKey* keys, const uint32_t* sizes, int count)
{
    if (!m_Record)
        return m_RealDevice->SubmitConstantBufferData(fence, blocks, keys, sizes, count);
    // Set on the recording path only: without recording the real device has taken the blocks
    // already, and nothing is left that could be replayed.
    m_CurrentContext->oneShot = true;
    // A negative count becomes 0, so the command is written with its fence and empty arrays, and
    // the render thread still sees the fence.
    const uint32_t entries = count > 0 ? static_cast<uint32_t>(count) : 0;
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_SubmitConstantBufferData>(fence);
    // The 64-bit count is followed by three arrays of that many entries: block addresses, keys,
    // sizes. Entry i of each belongs together. The blocks themselves are not copied, so their
    // contents are read only after the fill job has finished.
    writer.Write(uint64_t(entries));
    writer.WriteArray(blocks, entries);
    writer.WriteArray(keys, entries);
    writer.WriteArray(sizes, entries);
}

// --- Buffers and drawing ---------------------------------------------------------------

GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc)
{
    // Creation only builds the object; its storage comes with InitializeBuffer.
    GfxBuffer* buffer = m_RealDevice->CreateBuffer(desc);
    // Buffers have no proxy, so the client's upload record hangs on the real object itself.
    // BeginBufferWrite keeps its block there, EndBufferWrite sends and frees the block, and
    // DeleteBuffer frees the record.
    if (buffer != nullptr)
        buffer->m_ClientData = NuvroNew<ClientDeviceBufferUpload>(kMemGfxThread);
    return buffer;
}
void GfxDeviceClient::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (!m_Record)
        return m_RealDevice->InitializeBuffer(buffer, data, flags);
    GfxCommandWriter writer = Writer();
    // The size is not part of the command; it comes from the buffer's own description on both
    // sides. The data must therefore cover the whole buffer. With bit 0 of the flags set it is not
    // copied and has to stay valid until the render thread has read it.
    writer.WriteCommand<kGfxCmd_InitializeBuffer>(buffer, data != nullptr, flags);
    if (data != nullptr)
        writer.WriteBufferData(data, static_cast<uint32_t>(buffer->GetBufferSize()), (flags & 1) != 0);
    else
        writer.Submit();
}
// The caller needs the chunk as the result of the call, so this cannot be a plain command: the
// device is borrowed and runs it at once. The scratch reset and the mapping below are done in the
// same way.
GfxBuffer* GfxDeviceClient::CreateDynamicVBOChunk(uint32_t target, size_t size) { return NUVRO_ON_REAL(CreateDynamicVBOChunk(target, size)); }
void GfxDeviceClient::ResetDynamicVBOScratch(DynamicVBOChunk& chunk) { NUVRO_ON_REAL(ResetDynamicVBOScratch(chunk)); }
void* GfxDeviceClient::MapDynamicVBOChunk(DynamicVBOChunk& chunk, size_t size) { return NUVRO_ON_REAL(MapDynamicVBOChunk(chunk, size)); }
void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (!m_Record)
        return m_RealDevice->UpdateBuffer(buffer, data, flags);
    GfxCommandWriter writer = Writer();
    // Whether data follows is the last leading value, written as a 32-bit number, which is what
    // WriteOptionalData expects to have been done. The bytes cover the full buffer size, not a
    // part of it.
    writer.WriteCommand<kGfxCmd_UpdateBuffer>(buffer, flags, uint32_t(data != nullptr));
    WriteOptionalData(writer, data, buffer->GetBufferSize(), flags);
}
void GfxDeviceClient::UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int rangeCount, size_t spanStart, size_t spanEnd)
{
    if (!m_Record)
        return m_RealDevice->UpdateBufferRanges(buffer, ranges, rangeCount, spanStart, spanEnd);
    GfxCommandWriter writer = Writer();
    // The command gives the buffer, a constant 0, the range count and the span that the ranges lie
    // in. The block that follows has its own 64-bit size in front.
    writer.WriteCommand<kGfxCmd_UpdateBufferRanges>(buffer, uint32_t(0), uint32_t(rangeCount), uint64_t(spanStart), uint64_t(spanEnd));
    // Without ranges no size and no block are written, so the reader must test the count before it
    // looks for them. The submit is still needed to publish the command.
    if (rangeCount <= 0)
        return writer.Submit();
    // One block: (offset, size) per range, then every range's bytes in order.
    size_t total = sizeof(uint32_t) * 2 * static_cast<size_t>(rangeCount);
    // Each range costs 8 bytes of header plus its data. Two ranges of 16 and 40 bytes give 2 * 8 +
    // 16 + 40 = 72 bytes: headers at 0 and 8, the first data at 16, the second at 32.
    for (int i = 0; i < rangeCount; ++i)
        total += ranges[i].size;
    // The pieces are gathered here first because the ranges point to separate places in the
    // caller's memory, while the stream takes one contiguous block.
    std::vector<uint8_t> block(total);
    // Starts behind the last header. It moves on by each range's size, so the reader finds a
    // range's bytes by adding up the sizes of the ranges before it; the headers do not hold that
    // position.
    uint8_t* cursor = block.data() + sizeof(uint32_t) * 2 * static_cast<size_t>(rangeCount);
    for (int i = 0; i < rangeCount; ++i)
    {
        // Offset and size are narrowed to 32 bits, so a range must lie within the first 4 GiB of
        // its buffer.
        const uint32_t header[2] = {static_cast<uint32_t>(ranges[i].offset), static_cast<uint32_t>(ranges[i].size)};
        std::memcpy(block.data() + sizeof(header) * static_cast<size_t>(i), header, sizeof(header));
        // A range of size 0 may have no data pointer, so no copy is made for it. It keeps its
        // header, which leaves the numbering of the ranges unchanged.
        if (ranges[i].size > 0)
            std::memcpy(cursor, ranges[i].data, ranges[i].size);
        cursor += ranges[i].size;
    }
    writer.Write(uint64_t(total));
    // False has the bytes copied into the stream, which is needed because the block is a local
    // that dies when this function returns.
    writer.WriteBufferData(block.data(), static_cast<uint32_t>(total), false);
}
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (!m_Record)
        return m_RealDevice->BeginBufferWrite(buffer, offset, size);
    // While recording, the caller writes into a block of the client's own instead of mapped device
    // memory, so it never has to wait for the render thread to map the buffer.
    ClientDeviceBufferUpload* upload = static_cast<ClientDeviceBufferUpload*>(buffer->m_ClientData);
    if (upload == nullptr)
        return nullptr;
    // Offset 0 with size 0 means the whole buffer: for a buffer of 4096 bytes the block gets 4096.
    // With another offset a size of 0 stays 0.
    if (offset == 0 && size == 0)
        size = buffer->GetBufferSize();
    // A block left from a begin that was never ended is dropped here, along with what was written
    // into it. One buffer therefore has at most one write open at a time, and the earlier pointer
    // is invalid after this call.
    if (upload->block != nullptr)
        NUVRO_FREE(kMemGfxThread, upload->block);
    // At least one byte is requested, so a size of 0 still gives a usable block for EndBufferWrite
    // to find. The 32-byte alignment lets the caller fill it with wide vector stores.
    upload->block = static_cast<uint8_t*>(NUVRO_MALLOC_ALIGNED(kMemGfxThread, size > 0 ? size : 1, 32));
    upload->offset = offset;
    upload->size = size;
    return upload->block;
}
void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (!m_Record)
        return m_RealDevice->EndBufferWrite(buffer, bytesWritten);
    ClientDeviceBufferUpload* upload = static_cast<ClientDeviceBufferUpload*>(buffer->m_ClientData);
    // Without a matching begin there is nothing to send, so the call does nothing. The same holds
    // for a second end, because the first one has reset the record.
    if (upload == nullptr || upload->block == nullptr)
        return;
    // If nothing was written no command is sent, but the block is still freed below, so an
    // abandoned write leaves nothing behind.
    if (bytesWritten > 0)
    {
        GfxCommandWriter writer = Writer();
        // The offset is the one given to BeginBufferWrite, and only the bytes really written
        // travel. Beginning with offset 256 and ending with 64 bytes updates bytes 256 to 319.
        // bytesWritten must not exceed the block's size, since that many bytes are read from it.
        writer.WriteCommand<kGfxCmd_EndBufferWrite>(buffer, upload->offset, uint64_t(bytesWritten));
        writer.WriteBufferData(upload->block, static_cast<uint32_t>(bytesWritten), false);
    }
    // The block can go at once because the write above asked for a copy. Resetting the record
    // afterwards clears the pointer, so neither a later begin nor DeleteBuffer frees it again.
    NUVRO_FREE(kMemGfxThread, upload->block);
    *upload = ClientDeviceBufferUpload();
}
void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The upload record belongs to the client and is freed here on the calling thread, together
    // with the block of a write still open. Its contents are lost in that case. This must happen
    // before the buffer itself goes, because the record is reached only through it.
    if (ClientDeviceBufferUpload* upload = static_cast<ClientDeviceBufferUpload*>(buffer->m_ClientData))
    {
        if (upload->block != nullptr)
            NUVRO_FREE(kMemGfxThread, upload->block);
        NuvroDelete(upload, kMemGfxThread);
        // Cleared before the deletion is passed on, so that whichever side deletes the buffer
        // finds no pointer to the freed record.
        buffer->m_ClientData = nullptr;
    }
    if (!m_Record)
        return m_RealDevice->DeleteBuffer(buffer);
    // The buffer object stays alive until the render thread reaches this command, so draws and
    // updates written earlier may still name it. The caller must not use the pointer after this
    // call.
    Record<kGfxCmd_DeleteBuffer>(true, buffer);
}
// Written like a draw of buffers without an index size; the streams and ranges are copied.
void GfxDeviceClient::DrawBufferBatch(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration)
{
    if (!m_Record)
        return m_RealDevice->DrawBufferBatch(indexBuffer, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
    // The index size is given as 0 because this operation has none; the layout is otherwise the
    // one of kGfxCmd_DrawBuffers and shares its writer.
    WriteBufferDraw<kGfxCmd_DrawBufferBatch>(indexBuffer, 0, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
}
// Asked of the real device directly on the calling thread, with no ownership borrowed. The result
// is a real object with no proxy and travels in the draw commands by its address.
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& channels) { return m_RealDevice->GetVertexDeclaration(channels); }
GfxBuffer* GfxDeviceClient::GetScratchGfxBuffer(int kind, uint32_t vertexCount, uint32_t& outStride) { return NUVRO_ON_REAL(GetScratchGfxBuffer(kind, vertexCount, outStride)); }
namespace
{
// A one-range draw's record, the range alone, into the room the stream gave for a full
// one: the short form where the range allows it (IsShortRangeDraw).
[[gnu::always_inline]] inline void PutOneRangeDrawRecord(ThreadedStreamBuffer& stream, uint8_t* room, const DrawBuffersRange* range)
{
    // `room` must have space for kGfxOneRangeDrawRecordSize bytes whichever form is used. Only the
    // size really used is committed, so the next command begins right behind a short record. The
    // topology must already be below kGfxOneRangeDrawTopologyLimit, since the reader takes the
    // record's first word as it takes a command id.
    PrefetchAheadOfRoom(room);
    if (IsShortRangeDraw(range))
    {
        PutShortRangeDrawRecord(room, range);
        stream.CommitWrite(kGfxShortRangeDrawRecordSize);
        return;
    }
    std::memcpy(room, range, sizeof(DrawBuffersRange));
    stream.CommitWrite(kGfxOneRangeDrawRecordSize);
}
// Written with straight stores when it fits before the writer's quick limit of the draws'
// batch; past it (or with a topology the record cannot carry) the draw takes the out-of-line
// path, whose room publishes when that batch is due and renews the limit. The caller's pointer to the range is
// taken where it lies and read once there is room, so that it holds no register during the
// test.
[[gnu::always_inline]] inline bool WriteOneRangeDraw(ThreadedStreamBuffer& stream, const DrawBuffersRange* const& ranges)
{
    // Null means that the full record does not fit before the quick limit. Nothing has been
    // written or committed then, so the caller can go on with the slower path as if this had not
    // been tried.
    uint8_t* room = stream.GetQuickShortBatchWriteRoom(kGfxOneRangeDrawRecordSize);
    if (room == nullptr)
        return false;
    const DrawBuffersRange* range = ranges;
    uint32_t topology;
    // The topology is taken as the first four bytes of the range, so it must stay the first member
    // of DrawBuffersRange. The same word later leads the record.
    std::memcpy(&topology, range, sizeof(topology));
    // A topology at or above the limit could not be told from a command id when the reader takes
    // the first word. The room has only been looked at so far and not committed, so returning here
    // leaves the stream as it was.
    if (topology >= kGfxOneRangeDrawTopologyLimit)
        return false;
    PutOneRangeDrawRecord(stream, room, range);
    return true;
}
// Tells the compiler that `value` may have changed where it lies, so that it is read there
// again after this. The draws pass their arguments that lie on the stack through it once
// their quick path has failed: else the compiler loads those arguments at the entry for
// the slower path's call and, with every scratch register then taken, saves registers of
// the caller for the quick path's own values.
template<typename T>
[[gnu::always_inline]] inline void RereadFromMemory(T& value)
{
    // No instruction comes out of this; the "+m" operand merely tells the compiler that the value
    // in memory is read and may be changed.
    asm("" : "+m"(value));
}
}

// Draws take the threaded gate: without a worker they run at once, also while a display
// list is recorded, so a list recorded on such a client holds no draws. A draw with the
// last draw's input carries its ranges alone; the commonest, one range, is tried first and
// the rest goes out of line, so that its path saves no registers. That path needs no test
// of the gate: only a threaded client keeps an input (DrawBuffersThreaded), and stopping
// the worker forgets what was kept.
void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration)
{
    // The tests go from cheap to dear: one range, then the kept input, then room in the stream.
    // When one of them fails the stream is untouched, so the full path below can start afresh. The
    // kept input belongs to the current context, just like the stream the record goes into, so a
    // record never refers to an input from another stream.
    if (rangeCount == 1 && m_CurrentContext->lastDraw.MatchesWhole(indexBuffer, indexSize, vertexStreams, streamCount, vertexDeclaration) &&
        WriteOneRangeDraw(*m_CurrentContext->stream, ranges))
        return;
    // With six integer argument registers, `this` and the first five arguments take them all;
    // rangeCount and vertexDeclaration are the two that lie on the stack and are passed through
    // here.
    RereadFromMemory(rangeCount);
    RereadFromMemory(vertexDeclaration);
    DrawBuffersOtherwise(indexBuffer, indexSize, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
}
// The same commands as DrawBuffers; only the test of the kept input differs: a draw naming
// it needs no comparison, and any other is compared and then kept under its name.
void GfxDeviceClient::DrawBuffersOfInput(const GfxDrawInputIdentity& input, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount,
    const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration)
{
    // A name that matches stands for all the input arguments, so none of them is looked at. The
    // caller must therefore give the same name only for the same index buffer, streams and
    // declaration; otherwise the draw would run with the input kept earlier.
    if (rangeCount == 1 && m_CurrentContext->lastDraw.IsNamed(input) && WriteOneRangeDraw(*m_CurrentContext->stream, ranges))
        return;
    // The extra first parameter pushes `ranges` onto the stack as well, so three arguments are
    // reread here against two in DrawBuffers.
    RereadFromMemory(ranges);
    RereadFromMemory(rangeCount);
    RereadFromMemory(vertexDeclaration);
    DrawBuffersOfInputOtherwise(input, indexBuffer, indexSize, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
}
void GfxDeviceClient::DrawBuffersOtherwise(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges,
    int rangeCount, VertexDeclaration* vertexDeclaration)
{
    // The gate that the quick path could leave out is tested here. Null in place of an input tells
    // DrawBuffersThreaded that the draw has no name.
    if (!m_Threaded)
        return m_RealDevice->DrawBuffers(indexBuffer, indexSize, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
    DrawBuffersThreaded(nullptr, indexBuffer, indexSize, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
}
void GfxDeviceClient::DrawBuffersOfInputOtherwise(const GfxDrawInputIdentity& input, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount,
    const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration)
{
    // The name is passed on to the real device too, so that it can make its own use of the
    // identity.
    if (!m_Threaded)
        return m_RealDevice->DrawBuffersOfInput(input, indexBuffer, indexSize, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
    DrawBuffersThreaded(&input, indexBuffer, indexSize, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
}
void GfxDeviceClient::DrawBuffersThreaded(const GfxDrawInputIdentity* input, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount,
    const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration)
{
    // Kept per recording context, so that a display list and the live stream each remember the
    // input of their own last draw.
    GfxDrawInput& last = m_CurrentContext->lastDraw;
    // Here the arguments are compared in full, which also catches a draw that gives the kept input
    // under a new name or under none.
    if (rangeCount >= 0 && last.Matches(indexBuffer, indexSize, vertexStreams, streamCount, vertexDeclaration))
    {
        // The kept input is the named one, so the name now stands for it; a draw without
        // a name leaves the kept name, which still says what the input is.
        if (input != nullptr)
            last.Name(*input);
        // One range goes as its record wherever the record fits before the write limit (it
        // never wraps: the reader takes its first word as it takes an id).
        ThreadedStreamBuffer& stream = *m_CurrentContext->stream;
        // The same restriction as in the quick path: one range and a topology that cannot be taken
        // for a command id. Everything else needs the command with its count.
        if (rangeCount == 1 && static_cast<uint32_t>(ranges[0].topology) < kGfxOneRangeDrawTopologyLimit)
        {
            // This request goes by the stream's write limit and not by the quick limit, so it can
            // still succeed where the quick path gave up. Null sends the draw to the ordinary
            // command below.
            if (uint8_t* room = stream.GetShortBatchWriteRoom(kGfxOneRangeDrawRecordSize))
            {
                PutOneRangeDrawRecord(stream, room, ranges);
                return;
            }
        }
        // Only the ranges and their count travel; the render thread takes buffers, streams and
        // declaration from the last full draw of this stream. That is why a full draw has to
        // update the kept input whenever it goes out.
        Writer().WriteCommandWithArrays<kGfxCmd_DrawBuffersWithLastInput>(std::make_tuple(GfxArray(ranges, static_cast<uint32_t>(rangeCount))), uint32_t(rangeCount));
        return;
    }
    // The input is remembered as the full command goes out, so that the next draw may leave it
    // off. A draw without a name stores an empty identity, which drops the old name: it stood for
    // another input.
    last.Keep(indexBuffer, indexSize, vertexStreams, streamCount, vertexDeclaration, input != nullptr ? *input : GfxDrawInputIdentity());
    WriteBufferDraw<kGfxCmd_DrawBuffers>(indexBuffer, indexSize, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
}
void GfxDeviceClient::DrawBatchList(const GfxBatchList& batch)
{
    if (!m_Threaded)
        return m_RealDevice->DrawBatchList(batch);
    // A count is taken only together with its array. A null array gives 0, so the reader never
    // expects entries that were not written.
    const uint32_t itemCount = batch.items != nullptr ? batch.itemCount : 0;
    const uint32_t passCount = batch.passes != nullptr ? batch.passCount : 0;
    const uint32_t dataSize = batch.itemData != nullptr ? batch.itemDataSize : 0;
    GfxCommandWriter writer = Writer();
    // The command holds the items, ranges and textures as counted arrays and the plain values
    // after them. Passes, their streams and the item data follow as bare arrays, whose lengths the
    // reader works out from the values here.
    writer.WriteCommand<kGfxCmd_DrawBatchList>(GfxCountedArray<GfxBatchItem>{batch.items, itemCount},
        GfxCountedArray<DrawBuffersRange>{batch.ranges, batch.ranges != nullptr ? batch.rangeCount : 0},
        GfxCountedArray<GfxTextureBinding>{batch.textures, batch.textures != nullptr ? batch.textureCount : 0}, passCount, dataSize, batch.itemReadSize, batch.dataSlots,
        batch.bufferSlots);
    // The pass records go over as they are, with the caller's stream pointers still inside. Those
    // pointers mean nothing to the reader: each pass's streams are written after the records, in
    // pass order, and are to be taken from there.
    writer.WriteArray(batch.passes, passCount);
    // One array per pass, empty for a null pointer or for a count that is not positive. Passes
    // with 2, 0 and 1 streams are followed by three stream records in all, the first two being
    // those of pass 0.
    for (uint32_t i = 0; i < passCount; ++i)
        writer.WriteArray(batch.passes[i].streams, batch.passes[i].streams != nullptr && batch.passes[i].streamCount > 0 ? uint32_t(batch.passes[i].streamCount) : 0u);
    // The product is formed in 64 bits and then narrowed, so the block must stay below 4 GiB. For
    // example 100 items of 64 bytes each write 6400 bytes. Null item data made dataSize 0 above,
    // so nothing is written for it.
    writer.WriteArray(batch.itemData, static_cast<uint32_t>(uint64_t(itemCount) * dataSize));
    writer.Submit();
}
// One layout serves DrawBuffers and DrawBufferBatch: the fixed part holds both counts, and the
// arrays follow as streams and then ranges. Keeping it in one place means a change of layout
// reaches both commands, and both readers must change with it.
template<GfxCommand Id>
void GfxDeviceClient::WriteBufferDraw(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
    VertexDeclaration* vertexDeclaration)
{
    // Published with its batch, or by the next submit.
    Writer().WriteCommandWithArrays<Id>(std::make_tuple(GfxArray(vertexStreams, static_cast<uint32_t>(streamCount)), GfxArray(ranges, static_cast<uint32_t>(rangeCount))), indexBuffer, indexSize,
        uint32_t(streamCount), uint32_t(rangeCount), vertexDeclaration);
}
void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, GfxPrimitiveType topology, VertexDeclaration* vertexDeclaration, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset)
{
    if (!m_Threaded)
        return m_RealDevice->DrawBuffersIndirect(indexBuffer, indexSize, vertexStreams, streamCount, topology, vertexDeclaration, argumentsBuffer, argumentsOffset);
    GfxCommandWriter writer = Writer();
    // The arguments buffer travels as its numeric id and not as an address. The stream count is in
    // the command while the streams come after it as a bare array, so the submit has to wait until
    // both are written.
    writer.WriteCommand<kGfxCmd_DrawBuffersIndirect>(indexBuffer, uint32_t(streamCount), vertexDeclaration, indexSize, int32_t(topology), uint32_t(argumentsBuffer), argumentsOffset);
    writer.WriteArray(vertexStreams, static_cast<uint32_t>(streamCount));
    writer.Submit();
}

// --- Dynamic geometry, shared data and skinning ----------------------------------------
// These go to the render thread whenever it runs the device: job fences, job data and
// shared records travel by address, and it waits for the jobs and drops the references in
// stream order, so the main thread never blocks on a job here. Without a worker, or while
// the main thread holds the device, they run at once. A display list that schedules jobs,
// releases data or makes or frees a pose buffer runs once: a second run would repeat them.

GfxBuffer* GfxDeviceClient::ReserveDynamicBufferSpace(int bufferKind, uint32_t count, uint32_t stride)
{
    // Unlike m_Record, this test asks whether the worker has the device at this moment. While the
    // main thread holds it, there is nobody to wait for, and the real device is called here.
    if (!WorkerOwnsDevice())
        return m_RealDevice->ReserveDynamicBufferSpace(bufferKind, count, stride);
    // The caller draws from the chunk it gets, so the render thread answers in stream order.
    GfxBuffer* chunk = nullptr;
    // The live ring is used even while a display list is recorded: a command in the list would not
    // run before the wait below, which could then never be answered.
    GfxCommandWriter writer = MainWriter();
    // The address of a local is written, so this function must not return before the render thread
    // has stored the chunk there. The wait below ensures that.
    writer.WriteCommand<kGfxCmd_ReserveDynamicBufferSpace>(uint32_t(bufferKind), uint64_t(count), uint64_t(stride), &chunk);
    writer.Submit();
    m_Worker->WaitForCompletion();
    return chunk;
}
// The slice moves on the render thread's record, where the draws that use it run.
void GfxDeviceClient::ReserveTransientSlice(int32_t kind, uint32_t count, uint32_t stride)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->ReserveTransientSlice(kind, count, stride);
    // Nothing is returned to the caller, so no wait is needed; the command may even go into a
    // display list.
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_ReserveTransientSlice>(uint32_t(kind), count, stride);
    writer.Submit();
}
void GfxDeviceClient::DrawBuffersAfterGeometryJobs(GeometryJobFence fence, const GeometryJobDrawArgs& args, const DrawBuffersRange* ranges, int rangeCount)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->DrawBuffersAfterGeometryJobs(fence, args, ranges, rangeCount);
    GfxCommandWriter writer = Writer();
    // A count of zero or less is written as an empty array. The draw is still sent, so the render
    // thread still sees its fence.
    const uint32_t count = rangeCount > 0 ? static_cast<uint32_t>(rangeCount) : 0;
    writer.WriteCommand<kGfxCmd_DrawBuffersAfterGeometryJobs>(uint32_t(fence), args, GfxCountedArray<DrawBuffersRange, uint64_t>{ranges, uint64_t(count)});
    writer.Submit();
}
void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunction function, const GeometryJobInstruction* instructions, uint32_t count)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->ScheduleGeometryJobs(function, instructions, count);
    // The mark is made only here, on the recorded path, because without the worker the jobs have
    // been scheduled by the call itself and no list holds them. The other job calls below follow
    // this too.
    m_CurrentContext->oneShot = true;
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_ScheduleGeometryJobs>(function, GfxCountedArray<GeometryJobInstruction>{instructions, count});
    writer.Submit();
}
// Always through the stream when threaded: the render thread owns the device whose chunks
// the jobs are laid out in, also when the caller names both chunks itself.
void GfxDeviceClient::ScheduleDynamicGeometryJobs(GeometryJobFence fence, GeometryJobForEachFunction function, GeometryJobFunction completion, GeometryJobCombine combine,
    void* userData, DynamicGeometryJobRecord* records, uint32_t count, GfxBuffer* vertexChunk, GfxBuffer* indexChunk)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->ScheduleDynamicGeometryJobs(fence, function, completion, combine, userData, records, count, vertexChunk, indexChunk);
    m_CurrentContext->oneShot = true;
    GfxCommandWriter writer = Writer();
    // `records` and `count` go as a plain address and number and not as a counted array, so the
    // job records are not copied. They and `userData` must stay valid until the render thread and
    // its jobs are done with them.
    writer.WriteCommand<kGfxCmd_ScheduleDynamicGeometryJobs>(uint32_t(fence), function, completion, combine, userData, records, count, vertexChunk, indexChunk);
    writer.Submit();
}
// Passing through, the owner mapped the real device's buffer, so the real device's
// scheduler may write into it. Recording, the mapping is the client's upload block: the
// render thread's scheduler maps the buffer for its jobs itself and must not take it.
void GfxDeviceClient::SetOwnerMappedBuffer(GfxBuffer* buffer, void* mapped)
{
    if (!m_Record)
        return m_RealDevice->SetOwnerMappedBuffer(buffer, mapped);
    GfxDevice::SetOwnerMappedBuffer(buffer, mapped);
}
void GfxDeviceClient::WaitOnGeometryJobFence(GeometryJobFence& fence)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->WaitOnGeometryJobFence(fence);
    // The empty fence has nothing to wait for, so no command is spent on it.
    if (fence == kNoGeometryJobFence)
        return;
    // The render thread waits in stream order; a second wait on the variable is a no-op.
    Record<kGfxCmd_WaitOnGeometryJobFence>(false, uint32_t(fence));
    // Cleared only after the command has taken the value. The other way round the render thread
    // would be told to wait for no fence.
    fence = kNoGeometryJobFence;
}
// Runs on the borrowed device, so it returns after the real device has waited. DeleteTexture
// relies on this before it lets a texture go.
void GfxDeviceClient::WaitOnPendingJobFences() { NUVRO_ON_REAL(WaitOnPendingJobFences()); }
void GfxDeviceClient::WaitOnAllGeometryJobFences(uint32_t fenceCount)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->WaitOnAllGeometryJobFences(fenceCount);
    Record<kGfxCmd_WaitOnAllGeometryJobFences>(true, fenceCount);
}
// A threaded client answers that the batch was written: the render thread opens it, and
// when it cannot have a chunk there the meshes and the end do nothing.
bool GfxDeviceClient::BeginDynamicBatch(const GfxDynamicBatchSetup& setup)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->BeginDynamicBatch(setup);
    // Goes without a submit: each mesh and the end of the batch do submit, and they publish this
    // command with them. The answer `true` is therefore given before the render thread has seen
    // the batch.
    Record<kGfxCmd_BeginDynamicBatch>(false, setup);
    return true;
}
void GfxDeviceClient::AddDynamicBatchMesh(const GfxDynamicBatchMesh& mesh)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->AddDynamicBatchMesh(mesh);
    Record<kGfxCmd_AddDynamicBatchMesh>(true, mesh);
}
void GfxDeviceClient::EndDynamicBatch(int transformType)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->EndDynamicBatch(transformType);
    Record<kGfxCmd_EndDynamicBatch>(true, int32_t(transformType));
}
void GfxDeviceClient::CountSetPassCall()
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->CountSetPassCall();
    Record<kGfxCmd_CountSetPassCall>(false);
}
// The caller's reference stays counted until the render thread has run every earlier
// command that may still read the data.
void GfxDeviceClient::ReleaseSharedMeshData(SharedMeshData* data)
{
    // The gate is WorkerOwnsDevice() because without the worker no earlier command can still be
    // waiting, and the reference may be dropped right here.
    if (!WorkerOwnsDevice())
        return m_RealDevice->ReleaseSharedMeshData(data);
    m_CurrentContext->oneShot = true;
    Record<kGfxCmd_ReleaseSharedMeshData>(false, data);
}
void GfxDeviceClient::ReleaseSharedTextureData(SharedTextureData* data)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->ReleaseSharedTextureData(data);
    m_CurrentContext->oneShot = true;
    Record<kGfxCmd_ReleaseSharedTextureData>(false, data);
}
void GfxDeviceClient::ReleaseAsyncCommandArg(void* argument)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->ReleaseAsyncCommandArg(argument);
    m_CurrentContext->oneShot = true;
    Record<kGfxCmd_ReleaseAsyncCommandArg>(false, argument);
}
GPUSkinPoseBuffer* GfxDeviceClient::AllocGPUSkinPoseBuffer() { return NUVRO_ON_REAL(AllocGPUSkinPoseBuffer()); }
void GfxDeviceClient::InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->InitGPUSkinPoseBuffer(buffer);
    // A replayed list would initialise the same pose buffer again, so the list is marked to run
    // once.
    m_CurrentContext->oneShot = true;
    Record<kGfxCmd_InitGPUSkinPoseBuffer>(true, buffer);
}
// The pose buffer is the caller's at once, so the real device makes it while it holds still.
GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer() { return NUVRO_ON_REAL(CreateGPUSkinPoseBuffer()); }
void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->DeleteGPUSkinPoseBuffer(buffer);
    m_CurrentContext->oneShot = true;
    // The object stays alive until the render thread gets here, so skinning commands written
    // earlier may still name it.
    Record<kGfxCmd_DeleteGPUSkinPoseBuffer>(true, buffer);
}
// The matrices are the caller's: they travel copied.
void GfxDeviceClient::UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int boneCount)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->UpdateGPUSkinPoseBuffer(buffer, poses, boneCount);
    // A null array or a count that is not positive is sent as no matrices. The command itself
    // still goes out, with a count of 0.
    const uint32_t count = poses != nullptr && boneCount > 0 ? static_cast<uint32_t>(boneCount) : 0;
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_UpdateGPUSkinPoseBuffer>(buffer, GfxCountedArray<Matrix4x4f>{poses, count});
    writer.Submit();
}
// The streams and the layout the info points at travel copied with it.
void GfxDeviceClient::SkinOnGPU(const GPUSkinningInfo& info, bool lastThisFrame)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->SkinOnGPU(info, lastThisFrame);
    // Counted only when the pointer is there. The info is written with the caller's pointers
    // inside, so the reader must use the copied streams that follow and not those pointers.
    const uint32_t streamCount = info.streams != nullptr && info.streamCount > 0 ? static_cast<uint32_t>(info.streamCount) : 0;
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_SkinOnGPU>(info, lastThisFrame, GfxCountedArray<VertexStreamSource>{info.streams, streamCount});
    // The flag comes first because the layout is optional: the reader takes a layout from the
    // stream only when it reads true. Leaving it out for a null layout would shift everything that
    // follows.
    writer.Write(info.layout != nullptr);
    if (info.layout != nullptr)
        writer.Write(*info.layout);
    writer.Submit();
}
// The compute version has no command: it runs on the borrowed device before the call returns, so
// `info` and what it points at are needed only for that long.
void GfxDeviceClient::SkinOnGPUCompute(const GPUSkinningInfo& info) { NUVRO_ON_REAL(SkinOnGPUCompute(info)); }
void GfxDeviceClient::ApplyBlendShapesOnGPU(const GPUBlendShapeInfo& info) { NUVRO_ON_REAL(ApplyBlendShapesOnGPU(info)); }
void GfxDeviceClient::UpdateComputeSkinPoseBuffer(GPUSkinPoseBuffer* buffer, SkinPoseJobData* jobData)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->UpdateComputeSkinPoseBuffer(buffer, jobData);
    // The job data crosses by address and is used up by the one update, so a list holding this may
    // not be replayed.
    m_CurrentContext->oneShot = true;
    Record<kGfxCmd_UpdateComputeSkinPoseBuffer>(true, buffer, jobData);
}

// --- Render surfaces and targets -------------------------------------------------------
// Callers hold the client's proxies (ClientDeviceRenderSurface); the real surfaces stay
// with the real device, and every command carries the proxy, which the render thread
// resolves to its real surface. A surface's lifetime (allocation, platform parts, record
// copies) never goes into a display list, which may run any number of times: it takes the
// live ring, or runs at once where the calling thread may use the real device.

ClientDeviceRenderSurface* AllocateSurfaceProxy(bool colorSurface)
{
    // The record is zeroed before it is constructed, and the fields below then give it the shape
    // of a single-sampled 2D surface with one mip. There is no real surface behind it yet; the
    // caller sets platformData or has the render thread do it.
    void* memory = AllocateLabeled(sizeof(ClientDeviceRenderSurface), kMemGfxThread, 16, __FILE__, __LINE__);
    std::memset(memory, 0, sizeof(ClientDeviceRenderSurface));
    ClientDeviceRenderSurface* proxy = new (memory) ClientDeviceRenderSurface();
    proxy->samples = 1;
    proxy->mipCount = 1;
    proxy->dim = kTexDim2D;
    proxy->colorSurface = colorSurface;
    proxy->redirect = true;
    return proxy;
}

// Frees the proxy's memory alone, with no destructor run and the real surface left as it is. That
// surface must have been released before, because the proxy holds the way to it. Null is accepted.
void FreeSurfaceProxy(RenderSurfaceBase* proxy)
{
    if (proxy != nullptr)
        FreeLabeled(proxy, kMemGfxThread);
}

// Besides platformData, `redirect` is also left alone, so a proxy stays a proxy and a real surface
// stays real whichever way the header is copied. resolveSurface is copied as it stands and may
// point to a proxy; a caller that fills a real surface must translate it afterwards, as
// CopySurfaceHeaderToReal does.
void CopySurfaceHeaderKeepingTarget(RenderSurfaceBase& target, const RenderSurfaceBase& source)
{
    // Field by field: the target's platformData may be written meanwhile by the render
    // thread (a proxy's real surface), so it is never read or written here.
    target.textureID = source.textureID;
    target.width = source.width;
    target.height = source.height;
    target.scaledWidth = source.scaledWidth;
    target.scaledHeight = source.scaledHeight;
    target.depth = source.depth;
    target.samples = source.samples;
    target.mipCount = source.mipCount;
    target.flags = source.flags;
    target.dim = source.dim;
    target.loadAction = source.loadAction;
    target.storeAction = source.storeAction;
    target.colorSurface = source.colorSurface;
    target.backBuffer = source.backBuffer;
    target.resolveSurface = source.resolveSurface;
}

// `header` is separate from `proxy` so that a snapshot taken earlier can be applied: the proxy
// only says which real surface to fill. Without recording both are the same object.
void CopySurfaceHeaderToReal(RenderSurfaceBase& proxy, const RenderSurfaceBase& header)
{
    RenderSurfaceBase* real = RealSurfaceOf(&proxy);
    // Nothing is done when the proxy has no real surface yet, or when the surface given is no
    // proxy and resolves to itself.
    if (real == nullptr || real == &proxy)
        return;
    CopySurfaceHeaderKeepingTarget(*real, header);
    real->redirect = false;
    // Must follow the copy, which has just put the header's own pointer there. The real device
    // would otherwise resolve into a proxy.
    real->resolveSurface = RealSurfaceOf(header.resolveSurface);
}

namespace
{
// Gives the real surface to bind for one target. Null and a proxy with no real surface both mean
// the back buffer, a surface that is no proxy is taken as it is, and a proxy gives its real
// surface.
RenderSurfaceBase* TranslateTarget(RenderSurfaceBase* surface, RenderSurfaceBase* backBuffer)
{
    if (surface == nullptr)
        return backBuffer;
    ClientDeviceRenderSurface* proxy = AsSurfaceProxy(surface);
    if (proxy == nullptr)
        return surface;
    RenderSurfaceBase* real = proxy->Real();
    if (real == nullptr)
        return backBuffer;
    // The resolve surface is set again at each binding, since the proxy's may have changed after
    // the real header was last copied. This writes to the real surface, so it must run on the side
    // that owns the device.
    real->resolveSurface = RealSurfaceOf(proxy->resolveSurface);
    return real;
}
}

// Works on a copy, so the caller's setup keeps its proxies. Colour entries are translated up to
// colorCount and not beyond the array; the entries behind them stay untouched. A null colour entry
// within the count becomes the back buffer's colour surface, and a null depth its depth surface.
RenderTargetSetup TranslateRenderTargets(GfxDevice& real, const RenderTargetSetup& setup)
{
    RenderTargetSetup translated = setup;
    RenderSurfaceBase* backColor = real.GetBackBufferColorSurface().object;
    for (int i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i)
        translated.color[i] = TranslateTarget(setup.color[i], backColor);
    translated.depth = TranslateTarget(setup.depth, real.GetBackBufferDepthSurface().object);
    return translated;
}

// Attachments hold colour and depth surfaces mixed in one array, so the surface's own colorSurface
// flag picks which back buffer stands in for a proxy without a real surface. Unlike in
// TranslateRenderTargets, a null attachment stays null.
RenderPassSetup TranslateRenderPass(GfxDevice& real, const RenderPassSetup& pass)
{
    RenderPassSetup translated = pass;
    RenderSurfaceBase* backColor = real.GetBackBufferColorSurface().object;
    RenderSurfaceBase* backDepth = real.GetBackBufferDepthSurface().object;
    for (int i = 0; i < pass.attachmentCount && i < kMaxRenderPassAttachments; ++i)
    {
        RenderSurfaceBase* surface = pass.attachments[i].surface;
        if (surface != nullptr)
            translated.attachments[i].surface = TranslateTarget(surface, surface->colorSurface ? backColor : backDepth);
    }
    return translated;
}

// True when the worker runs the device and the main thread has not borrowed it. m_Record plays no
// part, so recording a display list on a client without a worker still makes and frees surfaces at
// once.
bool GfxDeviceClient::SurfaceLifetimeRecorded() const { return m_Threaded && m_ThreadOwnershipCount == 0; }

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, GraphicsFormat format, uint32_t flags)
{
    return GfxDevice::CreateRenderColorSurface(texture, width, height, samples, depth, dimension, format, flags);
}
RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, DepthBufferFormat format, uint32_t flags)
{
    return GfxDevice::CreateRenderDepthSurface(texture, width, height, samples, depth, dimension, format, flags);
}
void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& handle) { GfxDevice::DestroyRenderSurface(handle); }
void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    // Without recording the proxies are resolved here, because the real device knows nothing of
    // them. The command carries the proxies themselves, whose real surfaces may not exist yet at
    // this point.
    if (!m_Record)
        return m_RealDevice->ResolveColorSurface(RenderSurfaceHandle(RealSurfaceOf(source.object)), RenderSurfaceHandle(RealSurfaceOf(destination.object)));
    Record<kGfxCmd_ResolveColorSurface>(true, source.object, destination.object);
}
void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (!m_Record)
        return m_RealDevice->ResolveDepthIntoTexture(RenderSurfaceHandle(RealSurfaceOf(source.object)), RenderSurfaceHandle(RealSurfaceOf(destination.object)));
    Record<kGfxCmd_ResolveDepthIntoTexture>(true, source.object, destination.object);
}
void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& handle)
{
    if (!handle.IsValid())
        return;
    // The client's proxy follows at once, so code that looks at its load and store actions sees
    // the discard without waiting. A handle that is no proxy has no client state to change.
    if (ClientDeviceRenderSurface* proxy = AsSurfaceProxy(handle.object))
    {
        proxy->contentsState = 0;
        proxy->loadAction = kGfxRTLoadActionDontCare;
        proxy->storeAction = kGfxRTStoreActionStore;
    }
    if (!m_Record)
    {
        // The real device takes its handle by reference, so it gets a local one. The caller's
        // handle goes on naming the proxy whatever the device does to its argument.
        RenderSurfaceHandle real(RealSurfaceOf(handle.object));
        return m_RealDevice->DiscardContents(real);
    }
    Record<kGfxCmd_DiscardContents>(true, handle.object);
}
void GfxDeviceClient::MarkActiveTargetsClean()
{
    // Bounded by the array size as well as by the count, so a count larger than the array cannot
    // read past it. Null entries and surfaces that are no proxies are skipped.
    for (int i = 0; i < m_BoundTargets.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (ClientDeviceRenderSurface* proxy = AsSurfaceProxy(m_BoundTargets.color[i]))
            proxy->contentsState = 0;
    if (ClientDeviceRenderSurface* proxy = AsSurfaceProxy(m_BoundTargets.depth))
        proxy->contentsState = 0;
}
void GfxDeviceClient::MarkSurfaceClean(RenderSurfaceHandle handle)
{
    if (ClientDeviceRenderSurface* proxy = AsSurfaceProxy(handle.object))
        proxy->contentsState = 0;
}
// Inside a native pass the bound targets are the current subpass's attachments.
bool GfxDeviceClient::InsideNativePass() const { return GetGraphicsCaps().hasNativeRenderPass && m_CurrentSubPass >= 0 && m_CurrentSubPass < m_RenderPass.subPassCount; }
RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    // In a native pass the index goes through the subpass: with colors {2, 0}, index 0 gives
    // attachment 2 and index 1 gives attachment 0. An index outside the subpass gives an empty
    // handle. Outside a pass m_BoundTargets is read directly.
    if (InsideNativePass())
    {
        const RenderPassSubPass& sub = m_RenderPass.subPasses[m_CurrentSubPass];
        if (index < 0 || index >= sub.colorCount)
            return RenderSurfaceHandle();
        return RenderSurfaceHandle(m_RenderPass.attachments[sub.colors[index]].surface);
    }
    // Tested against the array size and not colorCount. Entries beyond the count were set to null
    // by SetRenderTargets, so they answer an empty handle.
    if (index < 0 || index >= kMaxSupportedRenderTargets)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(m_BoundTargets.color[index]);
}
RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface() const
{
    if (InsideNativePass())
    {
        // The depth attachment is one index for the whole pass, the same in each subpass. An index
        // outside the attachments means the pass has no depth, and the handle is empty.
        const int depth = m_RenderPass.depthAttachment;
        return RenderSurfaceHandle(depth >= 0 && depth < m_RenderPass.attachmentCount ? m_RenderPass.attachments[depth].surface : nullptr);
    }
    return RenderSurfaceHandle(m_BoundTargets.depth);
}
int GfxDeviceClient::GetActiveRenderTargetCount() const
{
    // The subpass's own count, which may be lower than the pass's number of attachments.
    // InsideNativePass() has checked that the subpass index is valid.
    if (InsideNativePass())
        return m_RenderPass.subPasses[m_CurrentSubPass].colorCount;
    return m_BoundTargets.colorCount;
}
RenderSurfaceHandle GfxDeviceClient::GetActiveRenderTargets(RenderSurfaceHandle* outColor) const { return GfxDevice::GetActiveRenderTargets(outColor); }
namespace
{
// A bound surface's size: its own, or its real surface's when it has none (the back-buffer
// proxies); a surface that follows dynamic resolution is scaled, rounded up.
int BoundTargetSize(RenderSurfaceBase* surface, bool width)
{
    if (surface == nullptr)
        return 0;
    int size = width ? surface->width : surface->height;
    // The real surface is asked only when the proxy has no size of its own, so the usual case does
    // not touch a record that the render thread may be writing.
    if (size == 0)
        if (RenderSurfaceBase* real = RealSurfaceOf(surface); real != nullptr && real != surface)
            size = width ? real->width : real->height;
    // Example: width 1921 at a width scale of 0.5 gives 960.5, which is rounded up to 961. The
    // flag is read from the surface passed in, also when the size came from the real one.
    if ((surface->flags & kSurfaceCreateDynamicScale) != 0)
    {
        const RenderSurfaceScaleRegistry& registry = GetRenderSurfaceScaleRegistry();
        size = int(std::ceil(float(size) * (width ? registry.GetWidthScale() : registry.GetHeightScale())));
    }
    return size;
}
}
// Target sizes come from colour target 0 alone. With no colour target bound, or a null one, the
// answer is 0 even if a depth surface is bound.
int GfxDeviceClient::GetCurrentTargetWidth() const { return BoundTargetSize(m_BoundTargets.colorCount > 0 ? m_BoundTargets.color[0] : nullptr, true); }
int GfxDeviceClient::GetCurrentTargetHeight() const { return BoundTargetSize(m_BoundTargets.colorCount > 0 ? m_BoundTargets.color[0] : nullptr, false); }
bool GfxDeviceClient::IsCurrentTargetBackBuffer() const { return m_BoundTargets.colorCount > 0 && m_BoundTargets.color[0] != nullptr && m_BoundTargets.color[0]->backBuffer; }
RenderSurfaceHandle GfxDeviceClient::GetBackBufferColorSurface() const { return RenderSurfaceHandle(m_BackBufferColor); }
RenderSurfaceHandle GfxDeviceClient::GetBackBufferDepthSurface() const { return RenderSurfaceHandle(m_BackBufferDepth); }

// Runs on the side that owns the device: directly from the client, or for the command. The given
// surfaces may be proxies, so they are resolved before the real device sees them, and the client's
// own back-buffer proxies come along to have their real records updated.
void SetRealBackBuffers(GfxDevice& real, RenderSurfaceBase* color, RenderSurfaceBase* depth, RenderSurfaceBase* colorProxy, RenderSurfaceBase* depthProxy)
{
    real.SetBackBufferColorDepthSurface(RealSurfaceOf(color), RealSurfaceOf(depth));
    // A proxy that does not stand for the real back buffer yet learns it from the client
    // once this has run; the real device has copied the surface into it itself.
    auto copyOver = [&](RenderSurfaceBase* given, RenderSurfaceBase* proxy) {
        ClientDeviceRenderSurface* target = AsSurfaceProxy(proxy);
        if (given == nullptr || target == nullptr)
            return;
        // The copy is made only when both real surfaces exist and differ. Equal ones would be a
        // copy onto itself, and a missing one leaves the proxy to RefreshBackBufferProxies later.
        RenderSurfaceBase* resolvedGiven = RealSurfaceOf(given);
        if (RenderSurfaceBase* resolvedTarget = target->Real(); resolvedTarget != nullptr && resolvedGiven != nullptr && resolvedTarget != resolvedGiven)
        {
            real.CopyRenderSurfaceRecord(resolvedTarget, resolvedGiven);
            // Set again after the copy, since the record copied over may come from a surface that
            // was not marked as the back buffer.
            resolvedTarget->backBuffer = true;
        }
    };
    copyOver(color, colorProxy);
    copyOver(depth, depthProxy);
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The real device makes its back-buffer records on the first call; the proxies learn
    // them once it has run.
    const bool learnRecords = (color != nullptr && m_BackBufferColorProxy->Real() == nullptr) || (depth != nullptr && m_BackBufferDepthProxy->Real() == nullptr);
    // Changing the back buffers belongs to the surface lifetime, so it follows that gate and goes
    // to the live ring, not into a display list.
    if (!SurfaceLifetimeRecorded())
    {
        SetRealBackBuffers(*m_RealDevice, color, depth, m_BackBufferColorProxy, m_BackBufferDepthProxy);
        if (learnRecords)
            RefreshBackBufferProxies();
    }
    else
    {
        GfxCommandWriter writer = MainWriter();
        writer.WriteCommand<kGfxCmd_SetBackBufferColorDepthSurface>(color, depth, static_cast<RenderSurfaceBase*>(m_BackBufferColorProxy), static_cast<RenderSurfaceBase*>(m_BackBufferDepthProxy));
        writer.Submit();
        if (learnRecords)
        {
            // Only needed when a proxy has no real record yet. RefreshBackBufferProxies reads the
            // real device's surfaces, which exist only after the command has run, so the main
            // thread waits for it this once; later calls just write the command.
            WaitOnCPUFence(InsertCPUFence());
            RefreshBackBufferProxies();
        }
    }
    // Skipped when the caller hands back the client's own proxy, as it would be a copy onto
    // itself. Otherwise the proxy takes the surface's size and format fields now, so target sizes
    // are right before the render thread has run the command.
    if (color != nullptr && color != m_BackBufferColorProxy)
    {
        CopySurfaceHeaderKeepingTarget(*m_BackBufferColorProxy, *color);
        // Must come after the copy, which brought over the source's own backBuffer value.
        m_BackBufferColorProxy->backBuffer = true;
    }
    if (depth != nullptr && depth != m_BackBufferDepthProxy)
    {
        CopySurfaceHeaderKeepingTarget(*m_BackBufferDepthProxy, *depth);
        m_BackBufferDepthProxy->backBuffer = true;
    }
}

// Points the proxy at the given real surface and takes its header. A null real surface clears the
// link but leaves the old header in place. The mark comes last, because the header copy overwrites
// it.
void RefreshBackBufferProxy(ClientDeviceRenderSurface* proxy, RenderSurfaceBase* real)
{
    if (proxy == nullptr)
        return;
    proxy->platformData = real;
    if (real != nullptr)
        CopySurfaceHeaderKeepingTarget(*proxy, *real);
    proxy->backBuffer = true;
}

void GfxDeviceClient::RefreshBackBufferProxies()
{
    // Reads the real device's surfaces on the calling thread. Callers in this class do so after
    // running the device themselves or after waiting for the command, so the records are complete
    // and not being changed.
    RefreshBackBufferProxy(m_BackBufferColorProxy, m_RealDevice->GetBackBufferColorSurface().object);
    RefreshBackBufferProxy(m_BackBufferDepthProxy, m_RealDevice->GetBackBufferDepthSurface().object);
}

void GfxDeviceClient::SetCurrentFrameData(const GfxFrameParameters* parameters)
{
    // The address is kept here and also travels in the command, with no copy of the parameters.
    // They must stay valid until the render thread has finished with them.
    m_CurrentFrameData = parameters;
    if (!m_Record)
        return m_RealDevice->SetCurrentFrameData(parameters);
    Record<kGfxCmd_SetCurrentFrameData>(false, parameters);
}
// The argument is ignored, because colour and depth surfaces use the same proxy type.
size_t GfxDeviceClient::GetRenderSurfaceRecordSize(bool) const { return sizeof(ClientDeviceRenderSurface); }
RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool colorSurface)
{
    // The proxy is made here on both paths, so the caller has its surface at once. While
    // recording, its real surface appears only when the render thread runs the command; until then
    // the proxy resolves to none.
    ClientDeviceRenderSurface* proxy = AllocateSurfaceProxy(colorSurface);
    if (!SurfaceLifetimeRecorded())
        proxy->platformData = m_RealDevice->AllocRenderSurface(colorSurface);
    else
    {
        GfxCommandWriter writer = MainWriter();
        writer.WriteCommand<kGfxCmd_AllocRenderSurface>(static_cast<RenderSurfaceBase*>(proxy), colorSurface);
        writer.Submit();
    }
    return proxy;
}
void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    ClientDeviceRenderSurface* proxy = AsSurfaceProxy(surface);
    if (proxy == nullptr)
    {
        // A surface that is no proxy is a real one and is freed by the borrowed real device. Null
        // is ignored.
        if (surface != nullptr)
            NUVRO_ON_REAL(DeallocRenderSurface(surface));
        return;
    }
    if (!SurfaceLifetimeRecorded())
    {
        // The real surface goes first, since the proxy is the only way to reach it here.
        m_RealDevice->DeallocRenderSurface(proxy->Real());
        FreeSurfaceProxy(proxy);
        return;
    }
    // The render thread frees the proxy after the real surface, so commands written before
    // may still name it.
    GfxCommandWriter writer = MainWriter();
    writer.WriteCommand<kGfxCmd_DeallocRenderSurface>(static_cast<RenderSurfaceBase*>(proxy));
    writer.Submit();
}
// The creation waits for the render thread and answers the real device's result, so a
// caller sees a failed surface at once (bit 0x40 set on the proxy by the caller's code).
template<typename Format>
bool GfxDeviceClient::CreateSurfacePlatform(RenderSurfaceBase* surface, Format format, bool color)
{
    ClientDeviceRenderSurface* proxy = AsSurfaceProxy(surface);
    // A real surface given directly has no proxy to update and is created on the borrowed device.
    // The format has one type for both kinds and is cast back according to `color`.
    if (proxy == nullptr)
        return color ? NUVRO_ON_REAL(CreateColorSurfacePlatform(surface, GraphicsFormat(format))) : NUVRO_ON_REAL(CreateDepthSurfacePlatform(surface, DepthBufferFormat(format)));
    // The texture id is there before the call returns, whenever the platform part is made.
    m_RealDevice->EnsureSurfaceTextureID(proxy);
    if (!SurfaceLifetimeRecorded())
    {
        // Callers fill in the proxy, so its header is copied to the real surface before the device
        // reads size, samples and flags from it.
        CopySurfaceHeaderToReal(*proxy, *proxy);
        RenderSurfaceBase* real = proxy->Real();
        const bool created = color ? m_RealDevice->CreateColorSurfacePlatform(real, GraphicsFormat(format)) : m_RealDevice->CreateDepthSurfacePlatform(real, DepthBufferFormat(format));
        // A failed creation is marked on the real surface as well; the caller learns of it through
        // the result and marks its proxy itself.
        if (!created && real != nullptr)
            real->flags |= kSurfaceCreateNeverUsed;
        return created;
    }
    // Starts as failure and is overwritten by the render thread through its address. The local
    // must outlive the command, so the function may not return before the wait.
    uint8_t result = 0;
    GfxCommandWriter writer = MainWriter();
    // Two commands with one layout: the format, the proxy and the address of the result.
    if (color)
        writer.WriteCommand<kGfxCmd_CreateColorSurfacePlatform>(uint32_t(format), static_cast<RenderSurfaceBase*>(proxy), &result);
    else
        writer.WriteCommand<kGfxCmd_CreateDepthSurfacePlatform>(uint32_t(format), static_cast<RenderSurfaceBase*>(proxy), &result);
    writer.Submit();
    // Waiting here makes creation a synchronisation point, so it costs the main thread whatever
    // the render thread still has to do.
    m_Worker->WaitForCompletion();
    return result != 0;
}
bool GfxDeviceClient::CreateColorSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) { return CreateSurfacePlatform(surface, format, true); }
bool GfxDeviceClient::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) { return CreateSurfacePlatform(surface, format, false); }
void GfxDeviceClient::SetColorSurfaceOption(RenderSurfaceBase* surface, int option, int value)
{
    // The real surface is looked up now without recording; the command carries the proxy and
    // leaves the lookup to the render thread. The option and clear-value setters that follow share
    // this pattern, as does ScaleRenderSurface.
    if (!m_Record)
        return m_RealDevice->SetColorSurfaceOption(RealSurfaceOf(surface), option, value);
    Record<kGfxCmd_SetColorSurfaceOption>(false, surface, int32_t(option), int32_t(value));
}
void GfxDeviceClient::SetDepthSurfaceOption(RenderSurfaceBase* surface, int option, int value)
{
    if (!m_Record)
        return m_RealDevice->SetDepthSurfaceOption(RealSurfaceOf(surface), option, value);
    Record<kGfxCmd_SetDepthSurfaceOption>(false, surface, int32_t(option), int32_t(value));
}
void GfxDeviceClient::SetColorSurfaceClearParams(RenderSurfaceBase* surface, const ColorRGBAf& color)
{
    if (!m_Record)
        return m_RealDevice->SetColorSurfaceClearParams(RealSurfaceOf(surface), color);
    Record<kGfxCmd_SetColorSurfaceClearParams>(false, surface, color.r, color.g, color.b, color.a);
}
void GfxDeviceClient::SetDepthSurfaceClearParams(RenderSurfaceBase* surface, float depth, uint32_t stencil)
{
    if (!m_Record)
        return m_RealDevice->SetDepthSurfaceClearParams(RealSurfaceOf(surface), depth, stencil);
    Record<kGfxCmd_SetDepthSurfaceClearParams>(false, surface, depth, stencil);
}
void GfxDeviceClient::ScaleRenderSurface(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    if (!m_Record)
        return m_RealDevice->ScaleRenderSurface(RealSurfaceOf(surface), widthScale, heightScale);
    Record<kGfxCmd_ScaleRenderSurface>(false, surface, widthScale, heightScale);
}
void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // Destroys the platform part alone. The proxy and the real surface record stay alive until
    // DeallocRenderSurface, so they can still be named afterwards.
    if (AsSurfaceProxy(surface) == nullptr)
        return NUVRO_ON_REAL(DestroyRenderSurfacePlatform(surface));
    if (!SurfaceLifetimeRecorded())
        return m_RealDevice->DestroyRenderSurfacePlatform(RealSurfaceOf(surface));
    GfxCommandWriter writer = MainWriter();
    writer.WriteCommand<kGfxCmd_DestroyRenderSurfacePlatform>(surface);
    writer.Submit();
}
void GfxDeviceClient::CopyRenderSurfaceRecord(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    ClientDeviceRenderSurface* target = AsSurfaceProxy(destination);
    RenderSurfaceBase* from = const_cast<RenderSurfaceBase*>(source);
    // The client has a copy of its own to update only when the destination is a proxy and there is
    // a source. In the other cases the real device gets the arguments as they came.
    if (target == nullptr || from == nullptr)
        return NUVRO_ON_REAL(CopyRenderSurfaceRecord(destination, source));
    // The copy happens twice: the proxy's header now, so that the caller can read it at once, and
    // the real record below, in order with the commands that use it.
    CopySurfaceHeaderKeepingTarget(*target, *from);
    // The header copy does not cover clientValue, because only proxies have it. It is taken over
    // when the source is a proxy too and otherwise keeps its old value.
    if (ClientDeviceRenderSurface* sourceProxy = AsSurfaceProxy(from))
        target->clientValue = sourceProxy->clientValue;
    if (!SurfaceLifetimeRecorded())
        return m_RealDevice->CopyRenderSurfaceRecord(target->Real(), RealSurfaceOf(from));
    GfxCommandWriter writer = MainWriter();
    writer.WriteCommand<kGfxCmd_CopyRenderSurfaceRecord>(destination, from);
    writer.Submit();
}
void GfxDeviceClient::AttachSurfaceToTextureID(RenderSurfaceBase* surface, TextureID previousTexture)
{
    if (AsSurfaceProxy(surface) == nullptr)
        return NUVRO_ON_REAL(AttachSurfaceToTextureID(surface, previousTexture));
    if (!SurfaceLifetimeRecorded())
    {
        // The real surface must have the current header before the device attaches it, since
        // callers change only the proxy.
        CopySurfaceHeaderToReal(*surface, *surface);
        return m_RealDevice->AttachSurfaceToTextureID(RealSurfaceOf(surface), previousTexture);
    }
    // The header travels as it is now: the caller may change the proxy before it runs.
    RenderSurfaceBase header;
    // The local header has no real surface and no proxy mark of its own. The render thread finds
    // the real surface through `surface` and uses this just for the values.
    CopySurfaceHeaderKeepingTarget(header, *surface);
    GfxCommandWriter writer = MainWriter();
    writer.WriteCommand<kGfxCmd_AttachSurfaceToTextureID>(surface, previousTexture, header);
    writer.Submit();
}
bool GfxDeviceClient::IsRenderTextureSizeSupported(int width, int height) const { return m_RealDevice->IsRenderTextureSizeSupported(width, height); }
// Only the bits in `mask` change. Flags 1010 with mask 0011 and new flags 0101 keep 1000 from the
// old value, take 0001 from the new one and give 1001. Bits of `flags` outside the mask are
// ignored.
void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t mask)
{
    // The proxy's own header follows at once, as on a direct device.
    if (surface != nullptr && AsSurfaceProxy(surface) != nullptr)
        surface->flags = (surface->flags & ~mask) | (flags & mask);
    if (!m_Record)
        return m_RealDevice->SetSurfaceFlags(RealSurfaceOf(surface), flags, mask);
    Record<kGfxCmd_SetSurfaceFlags>(false, surface, flags, mask);
}
void GfxDeviceClient::SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    if (!m_Record)
        return m_RealDevice->SetRenderSurfaceFlags(RealSurfaceOf(surface), flags);
    Record<kGfxCmd_SetRenderSurfaceFlags>(false, surface, flags);
}
TextureID GfxDeviceClient::CreateTextureID() { return m_RealDevice->CreateTextureID(); }
// The proxy itself is handed to the real device, so the id is written into the proxy and can be
// read by the caller at once.
TextureID GfxDeviceClient::EnsureSurfaceTextureID(RenderSurfaceBase* surface) { return m_RealDevice->EnsureSurfaceTextureID(surface); }
void GfxDeviceClient::SetRenderTargets(const RenderTargetSetup& setup)
{
    m_BoundTargets = RenderTargetSetup();
    m_BoundTargets = setup;
    // The setup's array may hold leftovers behind its count. They are cleared in the client's copy
    // because GetActiveRenderColorSurface answers for every index of the array.
    for (int i = setup.colorCount; i < kMaxSupportedRenderTargets; ++i)
        m_BoundTargets.color[i] = nullptr;
    RenderSurfaceBase* color = setup.colorCount > 0 ? setup.color[0] : nullptr;
    // A mismatch is only reported; the targets are bound all the same. A back-buffer colour
    // surface is exempt, and so is a setup without colour or without depth.
    if (color != nullptr && setup.depth != nullptr && !color->backBuffer && (color->width != setup.depth->width || color->height != setup.depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    // Without recording the proxies are translated here. The command carries the setup with its
    // proxies, and the render thread translates them when it runs, when their real surfaces have
    // been made.
    if (!m_Record)
        return ApplyRenderTargets(*m_RealDevice, TranslateRenderTargets(*m_RealDevice, setup));
    Record<kGfxCmd_SetRenderTargets>(true, setup);
}

// --- Textures --------------------------------------------------------------------------
// Uploads record whenever the client is threaded or recording; the pixel data travels by
// reference when bit 0 of the upload flags says the caller keeps it, else it is copied.

void GfxDeviceClient::FreeTextureID(TextureID texture) { m_RealDevice->FreeTextureID(texture); }
void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension)
{
    // The native handle is widened to 64 bits in the command, so its layout does not depend on the
    // pointer size.
    if (!m_Record)
        return m_RealDevice->RegisterNativeTexture(texture, nativeTexture, dimension);
    Record<kGfxCmd_RegisterNativeTexture>(true, texture, int64_t(nativeTexture), int32_t(dimension));
}
void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (!m_Record)
        return m_RealDevice->UnregisterNativeTexture(texture);
    Record<kGfxCmd_UnregisterNativeTexture>(true, texture);
}
void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, GraphicsFormat format)
{
    if (!RecordsTextures())
        return m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format);
    // A replay would upload the same pixels again over whatever the texture holds by then, so a
    // list with an upload runs once. The uploads and texture copies below set the mark for the
    // same reason, always on the recorded path only.
    m_CurrentContext->oneShot = true;
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_UploadTextureSubData2D>(texture, uint32_t(dataSize), int32_t(mipLevel), int32_t(x), int32_t(y), int32_t(width), int32_t(height), int32_t(format));
    // There are no upload flags here, so the data is copied in every case and the caller may reuse
    // its memory at once. The size is narrowed to 32 bits, which limits one upload to less than 4
    // GiB.
    writer.WriteBufferData(data, static_cast<uint32_t>(dataSize), false);
}
void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    if (!RecordsTextures())
        return m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags);
    m_CurrentContext->oneShot = true;
    GfxCommandWriter writer = Writer();
    // Null data is allowed: the last value then says 0, and the command goes out without a block.
    // With bit 0 of uploadFlags set, the pixels are read later from the caller's memory, which has
    // to stay valid and unchanged until then.
    writer.WriteCommand<kGfxCmd_UploadTexture2D>(texture, uint32_t(dataSize), int32_t(dimension), int32_t(width), int32_t(height), int32_t(format), int32_t(mipCount), uploadFlags, uint32_t(data != nullptr));
    WriteOptionalData(writer, data, dataSize, uploadFlags);
}
void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    if (!RecordsTextures())
        return m_RealDevice->UploadTextureCube(texture, data, faceDataSize, size, format, mipCount, uploadFlags);
    m_CurrentContext->oneShot = true;
    GfxCommandWriter writer = Writer();
    // The command holds the size of one face while the block holds all six. With 256 bytes per
    // face the reader finds 256 in the command and 1536 bytes behind it, so it has to multiply in
    // the same way.
    writer.WriteCommand<kGfxCmd_UploadTextureCube>(texture, uint32_t(faceDataSize), int32_t(size), int32_t(format), int32_t(mipCount), uploadFlags, uint32_t(data != nullptr));
    // The six faces lie one after another.
    WriteOptionalData(writer, data, faceDataSize * 6, uploadFlags);
}
void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    if (!RecordsTextures())
        return m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
    m_CurrentContext->oneShot = true;
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_UploadTexture3D>(texture, uint32_t(dataSize), int32_t(width), int32_t(height), int32_t(depth), int32_t(format), int32_t(mipCount), uploadFlags, uint32_t(data != nullptr));
    WriteOptionalData(writer, data, dataSize, uploadFlags);
}
void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    // Comes before the gate and borrows the device, so jobs still pending on the real device are
    // finished before the texture can be deleted on either path.
    WaitOnPendingJobFences();
    if (!m_Record)
        return m_RealDevice->DeleteTexture(texture);
    Record<kGfxCmd_DeleteTexture>(true, texture);
}
void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    if (!RecordsTextures())
        return m_RealDevice->UploadTexture2DArray(texture, data, elementSize, width, height, depth, format, mipCount, uploadFlags);
    m_CurrentContext->oneShot = true;
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_UploadTexture2DArray>(texture, uint64_t(elementSize), int32_t(width), int32_t(height), int32_t(depth), int32_t(format), int32_t(mipCount), uploadFlags, uint32_t(data != nullptr));
    // The block is the element size times the number of slices: 1024 bytes and 4 slices make 4096.
    // A negative depth counts as 0 instead of turning into a huge unsigned size.
    WriteOptionalData(writer, data, elementSize * static_cast<size_t>(depth > 0 ? depth : 0), uploadFlags);
}
void GfxDeviceClient::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size, int cubeCount, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    if (!RecordsTextures())
        return m_RealDevice->UploadTextureCubeArray(texture, data, elementSize, size, cubeCount, format, mipCount, uploadFlags);
    m_CurrentContext->oneShot = true;
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_UploadTextureCubeArray>(texture, uint64_t(elementSize), int32_t(size), int32_t(cubeCount), int32_t(format), int32_t(mipCount), uploadFlags, uint32_t(data != nullptr));
    // elementSize is the size of one face here: 3 cubes with 256 bytes per face make 256 * 3 * 6 =
    // 4608 bytes. The reader must apply the same factor of six to find the end of the block.
    WriteOptionalData(writer, data, elementSize * static_cast<size_t>(cubeCount > 0 ? cubeCount : 0) * 6, uploadFlags);
}
void GfxDeviceClient::GenerateMips(TextureID texture)
{
    if (!m_Record)
        return m_RealDevice->GenerateMips(texture);
    Record<kGfxCmd_GenerateMips>(true, texture);
}
void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination)
{
    // A copy takes the gate of the uploads, so it stays in order with them; if one were recorded
    // and the other run at once, the copy could read the texture before its pixels had arrived.
    if (!RecordsTextures())
        return m_RealDevice->CopyTexture(source, destination);
    m_CurrentContext->oneShot = true;
    Record<kGfxCmd_CopyTexture>(true, source, destination);
}
void GfxDeviceClient::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceExtra, TextureID destination, int destinationElement, int destinationMip, int destinationExtra)
{
    if (!RecordsTextures())
        return m_RealDevice->CopyTextureElement(source, sourceElement, sourceMip, sourceExtra, destination, destinationElement, destinationMip, destinationExtra);
    m_CurrentContext->oneShot = true;
    Record<kGfxCmd_CopyTextureElement>(true, source, int32_t(sourceElement), int32_t(sourceMip), int32_t(sourceExtra), destination, int32_t(destinationElement), int32_t(destinationMip), int32_t(destinationExtra));
}
void GfxDeviceClient::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x, int y, int width, int height, TextureID destination, int destinationElement, int destinationMip, int destinationExtra, int destinationX, int destinationY)
{
    if (!RecordsTextures())
        return m_RealDevice->CopyTextureRegion(source, sourceElement, sourceMip, sourceExtra, x, y, width, height, destination, destinationElement, destinationMip, destinationExtra, destinationX, destinationY);
    m_CurrentContext->oneShot = true;
    Record<kGfxCmd_CopyTextureRegion>(true, source, int32_t(sourceElement), int32_t(sourceMip), int32_t(sourceExtra), int32_t(x), int32_t(y), int32_t(width), int32_t(height),
        destination, int32_t(destinationElement), int32_t(destinationMip), int32_t(destinationExtra), int32_t(destinationX), int32_t(destinationY));
}
// The caller needs the tile size at once: the render thread answers through the live ring.
SparseTextureInfo GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, GraphicsFormat format, int mipCount)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount);
    SparseTextureInfo info;
    GfxCommandWriter writer = MainWriter();
    // The result is written through the address of the local `info`, so the wait below has to come
    // before the return.
    writer.WriteCommand<kGfxCmd_CreateSparseTexture>(texture, int32_t(width), int32_t(height), int32_t(format), int32_t(mipCount), &info);
    writer.Submit();
    m_Worker->WaitForCompletion();
    return info;
}
void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize, int dataPitch)
{
    if (!m_Record)
        return m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, dataPitch);
    m_CurrentContext->oneShot = true;
    // Null data becomes size 0, and the command is then submitted without a block. A block that
    // does follow is always copied, since the call carries no flag to hand it over.
    const uint32_t size = data != nullptr ? static_cast<uint32_t>(dataSize) : 0;
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_UploadSparseTextureTile>(texture, int32_t(tileX), int32_t(tileY), int32_t(mip), size, int32_t(dataPitch));
    if (size > 0)
        writer.WriteBufferData(data, size, false);
    else
        writer.Submit();
}

// --- Frames, presentation and synchronisation ------------------------------------------

void GfxDeviceClient::SubmitPendingCommands()
{
    if (!m_Record)
        return m_RealDevice->SubmitPendingCommands();
    Record<kGfxCmd_SubmitPendingCommands>(true);
}
void GfxDeviceClient::WritePresentWait()
{
    // Comes before the wait, so that graphics jobs are ended before the main thread blocks.
    EndGraphicsJobsAtSyncPoint(kGfxJobsSyncWaitForPresent);
    // Set by RequestPresent for the first present after a frame began. Without one there is
    // nothing to wait for, and waiting anyway would block on a signal that was not asked for.
    if (m_PresentPending)
    {
        m_Worker->WaitForPresent();
        // Cleared so that the next present asks for a signal again.
        m_PresentPending = false;
    }
}
void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    m_StateChanged = true;
    if (!m_Record)
    {
        m_RealDevice->BeginFrame();
        // Cached on the client, so GetDeviceFeatureFlags() can answer later without touching the
        // real device.
        m_DeviceFeatureFlags = m_RealDevice->GetDeviceFeatureFlags();
        return;
    }
    // The wait comes before the new frame's first command. It holds the main thread until the
    // render thread has handled the last frame's present. A client that records without a worker
    // has nobody to wait for.
    if (m_Threaded)
        WritePresentWait();
    Record<kGfxCmd_BeginFrame>(false);
    m_DeviceFeatureFlags = m_RealDevice->GetDeviceFeatureFlags();
}
void GfxDeviceClient::EndFrame()
{
    // An end without a begin does nothing. This also lets HandleInvalidState close the frame early
    // without a second end reaching the real device.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    m_StateChanged = true;
    if (!m_Record)
        return m_RealDevice->EndFrame();
    Record<kGfxCmd_EndFrame>(false);
}
void GfxDeviceClient::InvokeDeviceCallback(GfxDeviceCallback callback)
{
    if (callback == nullptr)
        return;
    // Without recording the callback runs once, with 1. While recording it runs here with 0, and
    // its address travels in the command for the render thread, so the function has to cope with
    // being called from both threads.
    if (!m_Record)
        return callback(*this, 1);
    callback(*this, 0);
    Record<kGfxCmd_InvokeDeviceCallback>(true, callback);
}
void GfxDeviceClient::PresentFrame() { RequestPresent(-1); }
void GfxDeviceClient::RequestPresent(int presentArgument)
{
    if (!m_Record)
    {
        // -1 stands for a present without an argument; PresentFrame passes it, and it is turned
        // back into the plain call here. While recording, the -1 itself travels and the reader has
        // to know it.
        if (presentArgument == -1)
            return m_RealDevice->PresentFrame();
        return m_RealDevice->RequestPresent(presentArgument);
    }
    // Of several presents between two frame begins only the first is waited for, so the
    // main thread runs at most one frame ahead.
    const bool wait = m_Threaded && !m_PresentPending;
    // Example: with two presents in one frame the first has `wait` true and sets this flag, so the
    // second has false. The next BeginFrame waits for one signal and clears the flag.
    if (m_Threaded)
        m_PresentPending = true;
    // Counts recorded presents only. The number goes with the command, so each recorded present
    // has its own.
    ++m_PresentedFrames;
    Record<kGfxCmd_RequestPresent>(true, wait, int32_t(presentArgument), m_PresentedFrames);
}
// Without a real device there is nothing that could be invalid, so the answer is true. Otherwise
// the device is borrowed for the question.
bool GfxDeviceClient::QueryValidState() { return m_RealDevice == nullptr || NUVRO_ON_REAL(IsValidState()); }
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    const bool wasInsideFrame = m_InsideFrame;
    // An open frame is closed before the repair, so the real device is not repaired in the middle
    // of one. EndFrame clears m_InsideFrame, which is why its old value was saved above.
    if (wasInsideFrame)
        EndFrame();
    const bool repaired = NUVRO_ON_REAL(HandleInvalidState());
    // The frame is opened again only when the repair worked. After a failure the client stays
    // outside a frame, and the caller's later EndFrame does nothing.
    if (wasInsideFrame && repaired)
    {
        BeginFrame();
        return true;
    }
    return repaired;
}
void GfxDeviceClient::Flush()
{
    if (!m_Record)
        return m_RealDevice->Flush();
    Record<kGfxCmd_Flush>(true);
}
void GfxDeviceClient::Finish()
{
    if (!m_Record)
        return m_RealDevice->Finish();
    // A list does not run while it is being recorded, so waiting for it here would not end. The
    // finish is only written down and takes effect when the list runs.
    if (IsRecordingDisplayList())
        return Record<kGfxCmd_Finish>(false);
    // Waits until the render thread has run the finish, which is what a caller outside a list
    // expects of it.
    RecordSynchronous<kGfxCmd_Finish>();
}

// --- Immediate mode, readback, statistics ----------------------------------------------

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Record)
        return m_RealDevice->ImmediateVertex(x, y, z);
    // The vertex submits, while the normal, colour and texture coordinates below do not: they are
    // set before the vertex they belong to, and its submit publishes them with it.
    Record<kGfxCmd_ImmediateVertex>(true, x, y, z);
}
void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Record)
        return m_RealDevice->ImmediateNormal(x, y, z);
    Record<kGfxCmd_ImmediateNormal>(false, x, y, z);
}
void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Record)
        return m_RealDevice->ImmediateColor(r, g, b, a);
    Record<kGfxCmd_ImmediateColor>(false, r, g, b, a);
}
void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Record)
        return m_RealDevice->ImmediateTexCoordAll(x, y, z);
    Record<kGfxCmd_ImmediateTexCoordAll>(false, x, y, z);
}
void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Record)
        return m_RealDevice->ImmediateTexCoord(unit, x, y, z);
    Record<kGfxCmd_ImmediateTexCoord>(false, int32_t(unit), x, y, z);
}
void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type, int secondArgument)
{
    if (!m_Record)
        return m_RealDevice->ImmediateBegin(type, secondArgument);
    Record<kGfxCmd_ImmediateBegin>(true, int32_t(type), int32_t(secondArgument));
}
void GfxDeviceClient::ImmediateEnd()
{
    // Called before the gate, so the hook is reached on both paths; this class leaves it empty.
    BeforeDrawCall();
    if (!m_Record)
        return m_RealDevice->ImmediateEnd();
    Record<kGfxCmd_ImmediateEnd>(true);
}
// Readbacks wait for the render thread, which writes the result byte in the caller's
// frame; a display list being recorded never runs before the wait would end, so then the
// read runs here with the device borrowed.
template<GfxCommand Id>
bool GfxDeviceClient::ReadbackSynchronous(ImageReference& image, const int32_t (&values)[6])
{
    uint8_t result = 0;
    GfxCommandWriter writer = MainWriter();
    // Image and result go by address and the six numbers by value, in the order of the
    // ReadbackImage arguments. The image is written by the render thread while the caller is
    // blocked, so the caller must not share it with another thread meanwhile.
    writer.WriteCommand<Id>(&image, values[0], values[1], values[2], values[3], values[4], values[5], &result);
    writer.Submit();
    m_Worker->WaitForCompletion();
    return result != 0;
}
bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY)
{
    if (!m_Record)
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destinationX, destinationY);
    if (IsRecordingDisplayList())
        return NUVRO_ON_REAL(ReadbackImage(image, left, bottom, width, height, destinationX, destinationY));
    return ReadbackSynchronous<kGfxCmd_ReadbackImage>(image, {left, bottom, width, height, destinationX, destinationY});
}
bool GfxDeviceClient::ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height)
{
    if (!m_Record)
        return m_RealDevice->ReadPixelsIntoImage(image, left, bottom, width, height);
    if (IsRecordingDisplayList())
        return NUVRO_ON_REAL(ReadPixelsIntoImage(image, left, bottom, width, height));
    // This form has no destination position, so the last two values are filled with 0 to fit the
    // shared layout.
    return ReadbackSynchronous<kGfxCmd_ReadPixelsIntoImage>(image, {left, bottom, width, height, 0, 0});
}
void GfxDeviceClient::GrabIntoRenderSurface(RenderSurfaceHandle surface, int x, int y, int width, int height)
{
    if (!m_Record)
        return m_RealDevice->GrabIntoRenderSurface(RenderSurfaceHandle(RealSurfaceOf(surface.object)), x, y, width, height);
    Record<kGfxCmd_GrabIntoRenderSurface>(true, surface.object, int32_t(x), int32_t(y), int32_t(width), int32_t(height));
}
void GfxDeviceClient::BeforeDrawCall() {}
void GfxDeviceClient::AfterDrawCall() {}
// The back-buffer proxies learn the real back buffers before the caller goes on.
void GfxDeviceClient::ActivateContext(void* context)
{
    // With the device in the caller's hands the proxies are refreshed right after the call.
    // Otherwise they travel in the command, so the render thread can update them before the wait
    // ends; the main thread does not touch them until then.
    if (!WorkerOwnsDevice())
    {
        m_RealDevice->ActivateContext(context);
        return RefreshBackBufferProxies();
    }
    GfxCommandWriter writer = MainWriter();
    writer.WriteCommand<kGfxCmd_ActivateContext>(context, m_BackBufferColorProxy, m_BackBufferDepthProxy);
    writer.Submit();
    m_Worker->WaitForCompletion();
}
// The client's statistics record keeps the main thread's counters and time; the real
// device's keeps the render thread's, published to the client at each synchronisation.
void GfxDeviceClient::ResetFrameStats()
{
    // Only the client's part of the record is reset here. The render thread's counters are reset
    // by the real device, through the command while recording.
    m_FrameStats.ResetClient();
    if (!m_Record)
        return m_RealDevice->ResetFrameStats();
    Record<kGfxCmd_ResetFrameStats>(false);
}
void GfxDeviceClient::BeginFrameStats()
{
    // The back buffers start the frame marked clean, as MarkSurfaceClean would leave them. The
    // proxies may not exist yet, hence the tests.
    if (m_BackBufferColorProxy != nullptr)
        m_BackBufferColorProxy->contentsState = 0;
    if (m_BackBufferDepthProxy != nullptr)
        m_BackBufferDepthProxy->contentsState = 0;
    GfxDevice::BeginFrameStats();
    if (!m_Record)
        return m_RealDevice->BeginFrameStats();
    // The waits are counted from zero each frame, so that EndFrameStats takes off this frame's
    // waits and none of the earlier ones.
    ZeroGfxMainThreadWaitTicks();
    Record<kGfxCmd_BeginFrameStats>(false);
}
void GfxDeviceClient::EndFrameStats()
{
    // The base call closes the time measurement first; only then is there a value from which the
    // waits can be taken. A frame of 16 ms with 4 ms spent waiting for ring space counts as 12 ms
    // of main-thread work.
    GfxDevice::EndFrameStats();
    if (!m_Record)
        return m_RealDevice->EndFrameStats();
    // The main thread's time leaves out its waits for ring space.
    m_FrameStats.SubtractWaitTime(TicksToSeconds(GetGfxMainThreadWaitTicks()));
    Record<kGfxCmd_EndFrameStats>(false);
}
void GfxDeviceClient::SaveFrameStats()
{
    GfxDevice::SaveFrameStats();
    if (!m_Record)
        return m_RealDevice->SaveFrameStats();
    Record<kGfxCmd_SaveFrameStats>(false);
}
void GfxDeviceClient::RestoreFrameStats()
{
    GfxDevice::RestoreFrameStats();
    if (!m_Record)
        return m_RealDevice->RestoreFrameStats();
    Record<kGfxCmd_RestoreFrameStats>(false);
}
void GfxDeviceClient::SynchronizeFrameStats()
{
    // Without a worker no other thread writes the real device's counters, so they are copied
    // directly.
    if (!m_Threaded)
    {
        m_FrameStats.CopyDrawStats(m_RealDevice->GetFrameStats());
        return;
    }
    // The snapshot the worker published at the previous synchronisation.
    m_FrameStats.CopyDrawStats(m_Worker->CopyFrameStats());
    // Asks the render thread for the next snapshot without waiting for it. The draw counts read on
    // the client are therefore those of one synchronisation earlier.
    Record<kGfxCmd_SynchronizeFrameStats>(false);
}
void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    if (!m_Record)
        return m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
    Record<kGfxCmd_SetGlobalDepthBias>(false, bias, slopeBias);
}
void GfxDeviceClient::GetGlobalDepthBias(float& bias, float& slopeBias) const { GfxDevice::GetGlobalDepthBias(bias, slopeBias); }

// --- Debug names, defaults and native handles ------------------------------------------

// Debug names travel copied with their terminator; the caller's string may go at once.
void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Record)
        return m_RealDevice->SetTextureName(texture, name);
    RecordName<kGfxCmd_SetTextureName>(texture, name);
}
void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    // The real device gets the name on its own surface, while the command names the proxy and
    // leaves the lookup to the render thread.
    if (!m_Record)
        return m_RealDevice->SetRenderSurfaceName(RealSurfaceOf(surface), name);
    RecordName<kGfxCmd_SetRenderSurfaceName>(surface, name);
}
void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (!m_Record)
        return m_RealDevice->SetBufferName(buffer, name);
    RecordName<kGfxCmd_SetBufferName>(buffer, name);
}
void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!m_Record)
        return m_RealDevice->SetGpuProgramName(program, name);
    RecordName<kGfxCmd_SetGpuProgramName>(program, name);
    Writer().Submit();
}
RenderTextureFormat GfxDeviceClient::GetDefaultRenderTextureFormat() const { return m_RealDevice->GetDefaultRenderTextureFormat(); }
RenderTextureFormat GfxDeviceClient::GetDefaultHDRRenderTextureFormat() const { return m_RealDevice->GetDefaultHDRRenderTextureFormat(); }
void* GfxDeviceClient::GetNativeDevice() { return NUVRO_ON_REAL(GetNativeDevice()); }
void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture) { return NUVRO_ON_REAL(GetNativeTexturePointer(texture)); }
void* GfxDeviceClient::GetNativeBufferPointer(GfxBuffer* buffer)
{
    // A null buffer has no native handle, so the answer is given without borrowing the device and
    // stopping the render thread.
    if (buffer == nullptr)
        return nullptr;
    return NUVRO_ON_REAL(GetNativeBufferPointer(buffer));
}

// --- Native plug-in events -------------------------------------------------------------

void GfxDeviceClient::IssuePluginEventWithCallback(NativePluginRenderEventAndDataFunc callback, int eventId, void* data)
{
    if (!m_Record)
        return m_RealDevice->IssuePluginEventWithCallback(callback, eventId, data);
    // Callback and data travel as addresses. What `data` points at is not copied here, so the
    // plug-in must keep it valid until the render thread has made the call.
    Record<kGfxCmd_IssuePluginEventWithCallback>(true, callback, int32_t(eventId), data);
}
void GfxDeviceClient::IssuePluginEventAndData(NativePluginRenderEventAndDataFunc callback, void* data)
{
    if (!m_Record)
        return m_RealDevice->IssuePluginEventAndData(callback, data);
    // Without a record the plug-in gets none, as the device's own call gives it.
    if (data == nullptr)
        return Record<kGfxCmd_IssuePluginEventWithCallback>(true, callback, int32_t(6), static_cast<void*>(nullptr));
    // The record is copied in full, so the caller's memory may change after the return. `data`
    // must therefore point to at least sizeof(record.bytes) readable bytes.
    GfxPluginEventRecord record;
    std::memcpy(record.bytes, data, sizeof(record.bytes));
    Record<kGfxCmd_IssuePluginEventAndData>(true, callback, record);
}
void GfxDeviceClient::IssuePluginCustomTextureUpdate(const GfxPluginCustomTextureUpdateParams& params)
{
    if (!m_Record)
        return m_RealDevice->IssuePluginCustomTextureUpdate(params);
    Record<kGfxCmd_IssuePluginCustomTextureUpdate>(true, params);
}
void GfxDeviceClient::IssuePluginCustomBlit(NativePluginRenderEventAndDataFunc callback, const GfxPluginCustomBlitParams& params)
{
    OnRealDevice([&](GfxDevice& real) {
        // The parameters are const and their destination may be a proxy, so a copy gets the real
        // surface. This always runs on the borrowed device, since there is no command for it, and
        // the lookup happens when the real surface is known to exist.
        GfxPluginCustomBlitParams translated = params;
        translated.destination = RealSurfaceOf(params.destination);
        real.IssuePluginCustomBlit(callback, translated);
    });
}
void GfxDeviceClient::IssuePluginEvent(int eventId)
{
    if (!m_Record)
        return m_RealDevice->IssuePluginEvent(eventId);
    Record<kGfxCmd_IssuePluginEvent>(true, int32_t(eventId));
}
void GfxDeviceClient::InvokePluginRenderingCallback(NativePluginRenderingCallback callback, void* userData)
{
    if (!m_Record)
        return m_RealDevice->InvokePluginRenderingCallback(callback, userData);
    // Only the two addresses travel; userData must stay valid until the callback has run on the
    // render thread.
    Record<kGfxCmd_InvokePluginRenderingCallback>(true, callback, userData);
}

// --- Compute, readback, procedural draws, VR --------------------------------------------

ComputeBufferID GfxDeviceClient::CreateBufferID() { return m_RealDevice->CreateBufferID(); }
void GfxDeviceClient::FreeBufferID(ComputeBufferID id) { m_RealDevice->FreeBufferID(id); }
// Compute buffers are plain GfxBuffer objects (no proxy): their addresses travel as they
// are. Buffer-to-buffer operations go without a submit; the dispatch or draw after them
// carries them to the render thread.
void GfxDeviceClient::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    if (!m_Record)
        return m_RealDevice->SetComputeBufferData(buffer, data, size, offset);
    m_CurrentContext->oneShot = true;
    // Null data is sent as no bytes, whatever `size` says, and the command is then submitted by
    // itself. The reader must use this number and not the buffer's size.
    const uint64_t bytes = data != nullptr ? uint64_t(size) : 0;
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_SetComputeBufferData>(buffer, bytes, uint64_t(offset));
    if (bytes > 0)
        writer.WriteBufferData(data, static_cast<uint32_t>(bytes), false);
    else
        writer.Submit();
}
// The caller reads the destination at once: the render thread fills it through the live ring.
void GfxDeviceClient::GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
{
    if (!WorkerOwnsDevice())
        return m_RealDevice->GetComputeBufferData(buffer, destination, size, offset);
    GfxCommandWriter writer = MainWriter();
    // The destination is the caller's own memory, written by the render thread. The wait below
    // makes it complete before the caller goes on, and this is why the call is costly.
    writer.WriteCommand<kGfxCmd_GetComputeBufferData>(buffer, uint64_t(size), uint64_t(offset), destination);
    writer.Submit();
    m_Worker->WaitForCompletion();
}
void GfxDeviceClient::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    if (!m_Record)
        return m_RealDevice->SetComputeBufferCounterValue(buffer, value);
    Record<kGfxCmd_SetComputeBufferCounterValue>(false, buffer, value);
}
void GfxDeviceClient::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t byteOffset)
{
    if (!m_Record)
        return m_RealDevice->CopyComputeBufferCount(source, destination, byteOffset);
    Record<kGfxCmd_CopyComputeBufferCount>(false, source, destination, byteOffset);
}
void GfxDeviceClient::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    if (!m_Record)
        return m_RealDevice->CopyBuffer(source, destination);
    Record<kGfxCmd_CopyBuffer>(false, source, destination);
}

// Readback records: callers hold the client's record in every path; its real record is
// made at once without recording, else by the render thread, which also deletes it. A
// display list that makes, asks, updates or deletes a record runs once: a replay would make
// a second real record, reissue a stale request number or delete the record twice.
GfxAsyncReadbackData* GfxDeviceClient::CreateAsyncReadbackData()
{
    ThreadedAsyncReadbackData* proxy = NuvroNew<ThreadedAsyncReadbackData>(kMemGfxThread);
    // The proxy exists in both cases. While recording its `real` is set by the render thread, so
    // the client must not read it on that path.
    if (!m_Record)
        proxy->real = m_RealDevice->CreateAsyncReadbackData();
    else
    {
        m_CurrentContext->oneShot = true;
        Record<kGfxCmd_CreateAsyncReadbackData>(true, proxy);
    }
    return proxy;
}
void GfxDeviceClient::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    ThreadedAsyncReadbackData* proxy = static_cast<ThreadedAsyncReadbackData*>(data);
    if (proxy == nullptr)
        return;
    if (m_Record)
    {
        m_CurrentContext->oneShot = true;
        // The render thread takes over the proxy with this command and deletes both records. The
        // caller's pointer is dead from here on.
        return Record<kGfxCmd_DeleteAsyncReadbackData>(true, proxy);
    }
    // The real record is deleted first, because the proxy holds the pointer to it.
    m_RealDevice->DeleteAsyncReadbackData(proxy->real);
    NuvroDelete(proxy, kMemGfxThread);
}
void GfxDeviceClient::RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest& request)
{
    ThreadedAsyncReadbackData* proxy = static_cast<ThreadedAsyncReadbackData*>(data);
    if (proxy == nullptr)
        return;
    if (!m_Record)
    {
        m_RealDevice->RequestAsyncReadback(proxy->real, request);
        // The real record may be missing, for instance when the device could not make one. The
        // proxy then keeps its old status.
        if (proxy->real != nullptr)
            proxy->status = proxy->real->status;
        return;
    }
    m_CurrentContext->oneShot = true;
    // Each request gets the next number before it is written, and the command carries it. The
    // number tells a late answer to an older request from the answer to this one.
    ++proxy->requestCount;
    Record<kGfxCmd_RequestAsyncReadback>(true, proxy, request, proxy->requestCount);
    // The caller sees a pending request right away, before the render thread has looked at it.
    // UpdateAsyncReadbackData reads the worker's answer only for the number stored above.
    proxy->status = ThreadedAsyncReadbackData::kPending;
}
void GfxDeviceClient::UpdateAsyncReadbackData(GfxAsyncReadbackData* data)
{
    ThreadedAsyncReadbackData* proxy = static_cast<ThreadedAsyncReadbackData*>(data);
    if (proxy == nullptr)
        return;
    if (!m_Record)
    {
        m_RealDevice->UpdateAsyncReadbackData(proxy->real);
        if (proxy->real != nullptr)
            proxy->status = proxy->real->status;
        return;
    }
    // lastFinished has to be read first: only when it equals the current number does the worker's
    // status belong to this request. With requestCount 3 and lastFinished 2 the status stays
    // pending, as the worker has answered just the second request so far.
    if (proxy->lastFinished.load(std::memory_order_acquire) == proxy->requestCount)
        proxy->status = proxy->workerStatus.load(std::memory_order_acquire);
    // Once the request is settled no more commands are written, so a caller may go on asking at no
    // cost.
    if (proxy->status != ThreadedAsyncReadbackData::kPending)
        return;
    m_CurrentContext->oneShot = true;
    // Our callers never ask to wait; the flag keeps the worker's side whole.
    Record<kGfxCmd_UpdateAsyncReadbackData>(true, proxy, false, proxy->requestCount);
}

void GfxDeviceClient::SetRandomWriteTarget(int index, TextureID texture, int mipLevel)
{
    // Kept on the client, so HasRandomWriteTargets needs no answer from the render thread. The
    // flag says that some target was set; it does not count them, and only ClearRandomWriteTargets
    // resets it.
    m_RandomWriteTargets = true;
    if (!m_Record)
        return m_RealDevice->SetRandomWriteTarget(index, texture, mipLevel);
    Record<kGfxCmd_SetRandomWriteTarget>(false, int32_t(index), texture, int32_t(mipLevel));
}
void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer)
{
    m_RandomWriteTargets = true;
    if (!m_Record)
        return m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
    Record<kGfxCmd_SetRandomWriteTargetBuffer>(false, int32_t(index), buffer);
}
void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_RandomWriteTargets = false;
    if (!m_Record)
        return m_RealDevice->ClearRandomWriteTargets();
    Record<kGfxCmd_ClearRandomWriteTargets>(false);
}
// A device with no random write targets answers false even when a caller has set one.
bool GfxDeviceClient::HasRandomWriteTargets() const { return m_RandomWriteTargets && GetGraphicsCaps().maxRandomWriteTargets > 0; }

namespace
{
// The handle is the cell's address as a number, so this is a cast with no check. It must be a live
// handle from CreateComputeProgram; callers test for 0 before they use the result.
ClientComputeProgram* ComputeCell(ComputeProgramHandle program) { return reinterpret_cast<ClientComputeProgram*>(program); }
ClientComputeConstantBuffer* ConstantBufferRecord(ComputeConstantBufferHandle handle) { return reinterpret_cast<ClientComputeConstantBuffer*>(handle); }

// Writes `count` entries whether or not the caller has the array, because the reader steps over
// each array by the count alone. Only a count of 0 writes nothing.
template<typename T>
void WriteResourceArray(GfxCommandWriter& writer, const T* values, uint32_t count)
{
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    if (count == 0)
        return;
    if (values != nullptr)
    {
        writer.WriteArray(values, count);
        return;
    }
    // A missing array is read as zeros.
    void* slot = writer.ReserveSlot(static_cast<uint32_t>(sizeof(T)) * count, GfxCommandSlot<T>::kAlignment);
    // The slot is not cleared by being reserved, so the zeros are written explicitly. For 3
    // missing entries of 4 bytes this fills 12 bytes.
    std::memset(slot, 0, sizeof(T) * count);
}
}

// Compute programs: the handle callers hold is the address of a cell the client makes in
// every path; the program in it is made at once without recording, else by the render
// thread, which also destroys it and frees the cell.
// Lists that create or destroy programs or constant buffers run once, for the same reason.
ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t codeSize, const char* label)
{
    ClientComputeProgram* cell = NuvroNew<ClientComputeProgram>(kMemGfxThread);
    if (!m_Record)
    {
        // The cell holds the real device's handle, and the caller gets the address of the cell.
        // The real handle does not leave this class, so callers work the same way on both paths.
        cell->real = m_RealDevice->CreateComputeProgram(code, codeSize, label);
        return reinterpret_cast<ComputeProgramHandle>(cell);
    }
    m_CurrentContext->oneShot = true;
    // The length includes the terminator: "blur" is sent as 5 bytes. A null label is sent as 0,
    // and the reader then knows that no name follows.
    const uint64_t nameLength = label != nullptr ? std::strlen(label) + 1 : 0;
    const uint64_t bytes = code != nullptr ? uint64_t(codeSize) : 0;
    GfxCommandWriter writer = Writer();
    // The order is the cell, both lengths, the name and then the code. The lengths come first, so
    // the reader can skip whichever part is missing.
    writer.WriteCommand<kGfxCmd_CreateComputeProgram>(cell, nameLength, bytes);
    if (nameLength > 0)
        writer.WriteArray(label, static_cast<uint32_t>(nameLength));
    if (bytes > 0)
        writer.WriteBufferData(code, static_cast<uint32_t>(bytes), false);
    else
        writer.Submit();
    // The handle is good at once, although its program is made later. Commands that use it are
    // written after the creation and so find the program in the cell.
    return reinterpret_cast<ComputeProgramHandle>(cell);
}
void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    if (program == 0)
        return;
    ClientComputeProgram* cell = ComputeCell(program);
    // The caller's handle is cleared before the cell goes, so it cannot be used or destroyed a
    // second time through this variable. Copies of the handle become invalid without notice.
    program = 0;
    if (m_Record)
    {
        m_CurrentContext->oneShot = true;
        return Record<kGfxCmd_DestroyComputeProgram>(true, cell);
    }
    m_RealDevice->DestroyComputeProgram(cell->real);
    NuvroDelete(cell, kMemGfxThread);
}
// The caller reads the resolved record at once: the render thread fills it through the
// live ring.
void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelRecord& kernel, bool& resourcesResolved)
{
    if (program == 0)
        return;
    // The real device is given the program from the cell, which must have been made by now; with
    // the device in this thread's hands no creation is still waiting.
    if (!WorkerOwnsDevice())
        return m_RealDevice->ResolveComputeProgramResources(ComputeCell(program)->real, kernel, resourcesResolved);
    GfxCommandWriter writer = MainWriter();
    // The kernel record and the flag belong to the caller and are filled in place by the render
    // thread, hence the wait before the return.
    writer.WriteCommand<kGfxCmd_ResolveComputeProgramResources>(ComputeCell(program), &kernel, &resourcesResolved);
    writer.Submit();
    m_Worker->WaitForCompletion();
}
// Constant buffers: the handles callers hold are client records carrying the size; the
// real buffers are made and destroyed at once without recording, else on the render thread.
void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* outHandles)
{
    // The local arrays have a fixed size, so the count is limited to it. Handles beyond the limit
    // are not written, and a negative count does nothing.
    count = std::clamp(count, 0, kMaxComputeConstantBuffers);
    ClientComputeConstantBuffer* records[kMaxComputeConstantBuffers] = {};
    for (int i = 0; i < count; ++i)
    {
        records[i] = NuvroNew<ClientComputeConstantBuffer>(kMemGfxThread);
        records[i]->size = sizes[i];
        // Callers get the record's address and can store it at once. The record already has its
        // size, while the real buffer follows below or on the render thread.
        outHandles[i] = reinterpret_cast<ComputeConstantBufferHandle>(records[i]);
    }
    if (count == 0)
        return;
    if (m_Record)
    {
        m_CurrentContext->oneShot = true;
        // The command goes unsubmitted so that the array can follow directly behind it. Nothing
        // may be written to this stream between the three steps, and the submit publishes them
        // together.
        Record<kGfxCmd_CreateComputeConstantBuffers>(false, uint32_t(count));
        Writer().WriteArray(records, static_cast<uint32_t>(count));
        Writer().Submit();
        return;
    }
    // The real device fills a plain array of its own handles, which are then put into the records
    // one by one. Entry i of both arrays belongs to the same buffer.
    ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
    for (int i = 0; i < count; ++i)
        records[i]->real = real[i];
}
void GfxDeviceClient::DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles)
{
    count = std::clamp(count, 0, kMaxComputeConstantBuffers);
    ClientComputeConstantBuffer* records[kMaxComputeConstantBuffers] = {};
    for (int i = 0; i < count; ++i)
    {
        records[i] = ConstantBufferRecord(handles[i]);
        // Each handle is cleared as it is taken over, so the caller's array holds no dead
        // addresses afterwards, on both paths.
        handles[i] = 0;
    }
    if (count == 0)
        return;
    if (m_Record)
    {
        m_CurrentContext->oneShot = true;
        Record<kGfxCmd_DestroyComputeConstantBuffers>(false, uint32_t(count));
        Writer().WriteArray(records, static_cast<uint32_t>(count));
        Writer().Submit();
        return;
    }
    DestroyConstantBufferRecords(*m_RealDevice, count, records);
}
// Frees the client's records and destroys their real buffers in one device call. Null records are
// skipped and the real handles closed up: records {A, null, C} give two handles. Each real handle
// is read before its record is deleted, because the record is the only place that holds it.
void DestroyConstantBufferRecords(GfxDevice& device, int count, ClientComputeConstantBuffer* const* records)
{
    ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
    int realCount = 0;
    for (int i = 0; i < count && i < kMaxComputeConstantBuffers; ++i)
    {
        if (records[i] == nullptr)
            continue;
        real[realCount++] = records[i]->real;
        NuvroDelete(records[i], kMemGfxThread);
    }
    if (realCount > 0)
        device.DestroyComputeConstantBuffers(realCount, real);
}
void GfxDeviceClient::SetComputeUniformParam(ComputeProgramHandle program, const ComputeProgramParameter& parameter, size_t byteSize, const void* data)
{
    if (program == 0)
        return;
    // There is no command for this: each call borrows the device and so has to bring the render
    // thread to rest. The program is looked up inside the borrowed call, when its creation has
    // been played.
    NUVRO_ON_REAL(SetComputeUniformParam(ComputeCell(program)->real, parameter, byteSize, data));
}
void GfxDeviceClient::UpdateComputeConstantBuffers(int count, const ComputeConstantBufferHandle* handles, uint32_t dirtyMask, size_t totalSize, const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints)
{
    count = std::clamp(count, 0, kMaxComputeConstantBuffers);
    if (count == 0)
        return;
    if (!m_Record)
    {
        ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
        // Client handles are turned into real ones, and a handle of 0 stays 0 so that an empty
        // slot keeps its position. The other arrays are parallel to this one and pass through
        // unchanged.
        for (int i = 0; i < count; ++i)
            real[i] = handles[i] != 0 ? ConstantBufferRecord(handles[i])->real : 0;
        return m_RealDevice->UpdateComputeConstantBuffers(count, real, dirtyMask, totalSize, data, sizes, offsets, bindPoints);
    }
    // A list that holds this update runs once, like the ones that make or destroy the buffers.
    m_CurrentContext->oneShot = true;
    const uint64_t bytes = data != nullptr ? uint64_t(totalSize) : 0;
    GfxCommandWriter writer = Writer();
    writer.WriteCommand<kGfxCmd_UpdateComputeConstantBuffers>(uint32_t(count), dirtyMask);
    for (int i = 0; i < count; ++i)
    {
        // Each entry goes as one group of record, size, offset and bind point, not as four
        // separate arrays. The reader takes `count` such groups and then the 64-bit size of the
        // data.
        writer.Write(ConstantBufferRecord(handles[i]));
        writer.Write(sizes[i]);
        writer.Write(offsets[i]);
        writer.Write(int32_t(bindPoints[i]));
    }
    // Written also when it is 0, because the reader looks for it in any case and decides by it
    // whether a block follows.
    writer.Write(bytes);
    if (bytes > 0)
        writer.WriteBufferData(data, static_cast<uint32_t>(bytes), false);
    else
        writer.Submit();
}
// The table goes by value, each section its count and then its arrays; the render thread
// reads the arrays where they lie.
void GfxDeviceClient::BindComputeResourceList(const ComputeResourceList& resources)
{
    if (!m_Record)
        return m_RealDevice->BindComputeResourceList(resources);
    GfxCommandWriter writer = Writer();
    // Nothing here is submitted; the dispatch that needs the table publishes it. The four texture
    // arrays all have textureCount entries, and a missing one is still written as zeros, so the
    // positions stay fixed.
    writer.WriteCommand<kGfxCmd_BindComputeResourceList>(resources.textureCount);
    WriteResourceArray(writer, resources.textureIDs, resources.textureCount);
    WriteResourceArray(writer, resources.textureDimensions, resources.textureCount);
    WriteResourceArray(writer, resources.textureBindPoints, resources.textureCount);
    WriteResourceArray(writer, resources.textureSamplerBindPoints, resources.textureCount);
    writer.Write(resources.builtinSamplerCount);
    WriteResourceArray(writer, resources.builtinSamplers, resources.builtinSamplerCount);
    WriteResourceArray(writer, resources.builtinSamplerBindPoints, resources.builtinSamplerCount);
    writer.Write(resources.bufferCount);
    WriteResourceArray(writer, resources.bufferHandles, resources.bufferCount);
    WriteResourceArray(writer, resources.bufferBindPoints, resources.bufferCount);
    WriteResourceArray(writer, resources.bufferExtras, resources.bufferCount);
    writer.Write(resources.uavCount);
    WriteResourceArray(writer, resources.uavBufferHandles, resources.uavCount);
    WriteResourceArray(writer, resources.uavTextureIDs, resources.uavCount);
    WriteResourceArray(writer, resources.uavDimensions, resources.uavCount);
    if (resources.uavCount > 0)
    {
        // Mip levels are single bytes, so their slot is rounded up to keep what follows aligned to
        // 4: five entries take 8 bytes, the last three of them 0. Without an array the levels are
        // all 0.
        uint8_t* mips = static_cast<uint8_t*>(writer.ReserveSlot(RoundUpToMultiple(resources.uavCount, 4), 4));
        std::memset(mips, 0, RoundUpToMultiple(resources.uavCount, 4));
        if (resources.uavMipLevels != nullptr)
            std::memcpy(mips, resources.uavMipLevels, resources.uavCount);
    }
    WriteResourceArray(writer, resources.uavBindPoints, resources.uavCount);
    WriteResourceArray(writer, resources.uavExtras, resources.uavCount);
}
void GfxDeviceClient::UpdateComputeResources(ComputeProgramHandle program)
{
    if (program == 0)
        return;
    if (!m_Record)
        return m_RealDevice->UpdateComputeResources(ComputeCell(program)->real);
    // Goes without a submit and waits for the dispatch, which does submit. The cell is sent and
    // not the program in it, since the render thread may still have to create it.
    Record<kGfxCmd_UpdateComputeResources>(false, ComputeCell(program));
}
void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    if (program == 0)
        return;
    if (!m_Record)
        return m_RealDevice->DispatchComputeProgram(ComputeCell(program)->real, groupsX, groupsY, groupsZ);
    // Submitting here also publishes the resource table, constant data and other state written
    // before it without a submit.
    Record<kGfxCmd_DispatchComputeProgram>(true, ComputeCell(program), groupsX, groupsY, groupsZ);
}
void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgramHandle program, GfxBuffer* arguments, uint32_t byteOffset)
{
    if (program == 0)
        return;
    if (!m_Record)
        return m_RealDevice->DispatchComputeProgramIndirect(ComputeCell(program)->real, arguments, byteOffset);
    Record<kGfxCmd_DispatchComputeProgramIndirect>(true, ComputeCell(program), arguments, byteOffset);
}
// GPU samples: the sample queue keeps a record until the real device has answered for it,
// which happens only after the render thread has run every command written before.
void GfxDeviceClient::SetGpuSampleState(GpuSampleRecord* sample, int state)
{
    if (!m_Record)
        return m_RealDevice->SetGpuSampleState(sample, state);
    // The record travels by address and its state changes only when the render thread gets here,
    // so the client must not expect to read the new state right after the call.
    Record<kGfxCmd_SetGpuSampleState>(false, sample, int32_t(state));
}
// GPU fences live in the real device: the render thread asks it directly, the main thread
// with ownership borrowed, so an insert lands between the commands written around it.
void GfxDeviceClient::InsertGpuFence(GpuFenceNode* fence, int stage)
{
    // The render thread already has the device and would be waiting for itself if it tried to
    // borrow it, so it calls directly. The two fence calls below make the same distinction.
    if (IsRenderThread())
        return m_RealDevice->InsertGpuFence(fence, stage);
    NUVRO_ON_REAL(InsertGpuFence(fence, stage));
}
bool GfxDeviceClient::HasGpuFencePassed(GpuFenceNode* fence)
{
    if (IsRenderThread())
        return m_RealDevice->HasGpuFencePassed(fence);
    return NUVRO_ON_REAL(HasGpuFencePassed(fence));
}
void GfxDeviceClient::ReleaseGpuFence(GpuFenceNode* fence)
{
    if (IsRenderThread())
        return m_RealDevice->ReleaseGpuFence(fence);
    NUVRO_ON_REAL(ReleaseGpuFence(fence));
}
void GfxDeviceClient::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (!m_Record)
        return m_RealDevice->DrawProcedural(topology, vertexCount, instanceCount);
    Record<kGfxCmd_DrawProcedural>(true, int32_t(topology), int32_t(vertexCount), int32_t(instanceCount));
}
void GfxDeviceClient::DrawProceduralIndirect(GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset)
{
    if (!m_Record)
        return m_RealDevice->DrawProceduralIndirect(topology, arguments, byteOffset);
    Record<kGfxCmd_DrawProceduralIndirect>(true, int32_t(topology), arguments, byteOffset);
}
void GfxDeviceClient::DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int indexCount, int instanceCount)
{
    if (!m_Record)
        return m_RealDevice->DrawProceduralIndexed(indexBuffer, topology, indexCount, instanceCount);
    // The index buffer comes second in the command, behind the topology, although it is the first
    // argument of the call. The indirect version below uses the same order.
    Record<kGfxCmd_DrawProceduralIndexed>(true, int32_t(topology), indexBuffer, int32_t(indexCount), int32_t(instanceCount));
}
void GfxDeviceClient::DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset)
{
    if (!m_Record)
        return m_RealDevice->DrawProceduralIndexedIndirect(indexBuffer, topology, arguments, byteOffset);
    Record<kGfxCmd_DrawProceduralIndexedIndirect>(true, int32_t(topology), indexBuffer, arguments, byteOffset);
}
void GfxDeviceClient::BindVRFramebuffer(int eye)
{
    if (!m_Record)
        return m_RealDevice->BindVRFramebuffer(eye);
    Record<kGfxCmd_BindVRFramebuffer>(false, int32_t(eye));
}
void GfxDeviceClient::UnbindVRFramebuffer()
{
    if (!m_Record)
        return m_RealDevice->UnbindVRFramebuffer();
    Record<kGfxCmd_UnbindVRFramebuffer>(false);
}
void GfxDeviceClient::SetSinglePassStereo(int mode)
{
    // The client's copy answers whether anything changes, so setting the same mode again neither
    // writes a command nor marks the state as changed.
    if (mode == m_SinglePassStereo)
        return;
    m_SinglePassStereo = mode;
    m_StateChanged = true;
    if (!m_Record)
        return m_RealDevice->SetSinglePassStereo(mode);
    Record<kGfxCmd_SetSinglePassStereo>(false, int32_t(mode));
}
void GfxDeviceClient::NotifyVRDevice(int request, intptr_t argument)
{
    if (!m_Record)
        return m_RealDevice->NotifyVRDevice(request, argument);
    Record<kGfxCmd_NotifyVRDevice>(true, int32_t(request), int64_t(argument));
}

// --- Queries, uploads, state copy and jobs ---------------------------------------------

bool GfxDeviceClient::IsDeviceFeatureEnabled(int feature) const { return m_RealDevice->IsDeviceFeatureEnabled(feature); }
// Answered from the value BeginFrame cached, so no thread has to wait. A change on the real device
// shows up after the next frame has begun.
uint32_t GfxDeviceClient::GetDeviceFeatureFlags() const { return m_DeviceFeatureFlags; }
// Waited for as well: the main thread reads the back-buffer proxies (target sizes) at once.
void GfxDeviceClient::PrepareBackBuffersForFrame()
{
    if (!WorkerOwnsDevice())
    {
        m_RealDevice->PrepareBackBuffersForFrame();
        return RefreshBackBufferProxies();
    }
    GfxCommandWriter writer = MainWriter();
    // The proxies travel with the command, so that they can be updated on the render thread before
    // the wait below ends.
    writer.WriteCommand<kGfxCmd_PrepareBackBuffersForFrame>(int32_t(0), m_BackBufferColorProxy, m_BackBufferDepthProxy);
    writer.Submit();
    m_Worker->WaitForCompletion();
}
void GfxDeviceClient::ScheduleAsyncUpload(AsyncUploadRequest* request, bool completion)
{
    if (!m_Record)
        return m_RealDevice->ScheduleAsyncUpload(request, completion);
    // The request goes by address and has to live until the upload is complete.
    Record<kGfxCmd_ScheduleAsyncUpload>(true, request, completion);
}
// The upload runs on the render thread, in order with the commands recorded before it.
// The caller waits for the ticket, so the pointers stay valid until the worker is done.
// A display list being recorded never reaches the worker before the wait would end: then
// the upload runs here, with the device borrowed from the render thread.
void GfxDeviceClient::UploadTextureDataAsync(TextureUploadRequest* request, const AsyncUploadTicket* ticket, const AsyncUploadBufferSettings& settings)
{
    if (!m_Record)
        return m_RealDevice->UploadTextureDataAsync(request, ticket, settings);
    if (IsRecordingDisplayList())
        return NUVRO_ON_REAL(UploadTextureDataAsync(request, ticket, settings));
    Record<kGfxCmd_UploadTextureDataAsync>(true, request, ticket, settings);
}
// The slice runs on the render thread in order with the commands before it; nobody waits
// for it. A display list must not carry it (each replay would run another slice), so while
// one is recorded the slice runs here with the device borrowed.
void GfxDeviceClient::AsyncUploadTimeSlicedUpdate(int milliseconds, const AsyncUploadBufferSettings& settings)
{
    if (!m_Record)
        return m_RealDevice->AsyncUploadTimeSlicedUpdate(milliseconds, settings);
    if (IsRecordingDisplayList())
        return NUVRO_ON_REAL(AsyncUploadTimeSlicedUpdate(milliseconds, settings));
    Record<kGfxCmd_AsyncUploadTimeSlicedUpdate>(true, int32_t(milliseconds), settings);
}
void GfxDeviceClient::SaveState(GfxDeviceState& state) const { GfxDevice::SaveState(state); }
void GfxDeviceClient::RestoreState(const GfxDeviceState& state) { GfxDevice::RestoreState(state); }
void GfxDeviceClient::CopyStateFrom(const GfxDevice& other)
{
    // Copying a device onto itself would clear its bound targets below, so this case returns
    // early.
    if (&other == this)
        return;
    GfxDevice::CopyStateFrom(other);
    // The other device's targets are not taken over: its surfaces need not be this client's
    // proxies. The client starts with none bound until SetRenderTargets is called.
    m_BoundTargets = RenderTargetSetup();
    m_SRGBWrite = other.GetSRGBWrite();
}
void GfxDeviceClient::OnRenderThreadChanged() {}
void GfxDeviceClient::RunRenderJobs(int jobCount, GfxRenderJobFunction function, GfxRenderJob* jobs, void* userData, GeometryJobFence fence)
{
    GfxDevice::RunRenderJobs(jobCount, function, jobs, userData, fence);
}
// The render thread first plays every recorded command, then the real device ends its jobs.
void GfxDeviceClient::WaitForRenderJobs() { NUVRO_ON_REAL(WaitForRenderJobs()); }
int GfxDeviceClient::GetGraphicsJobsSyncPoint() const { return m_RealDevice->GetGraphicsJobsSyncPoint(); }
// A wrapper stands for a surface of the real device the way a proxy does.
RenderSurfaceBase* GfxDeviceClient::AllocSurfaceWrapper() { return AllocateSurfaceProxy(true); }
// Makes a new proxy for a surface that exists already. The wrapper does not own the surface, and
// the caller must give it back with FreeSurfaceWrapper. If a proxy is passed in, the wrapper
// points past it to the real surface, so wrappers never form a chain.
RenderSurfaceBase* GfxDeviceClient::WrapRealSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return nullptr;
    ClientDeviceRenderSurface* wrapper = AllocateSurfaceProxy(surface->colorSurface);
    CopySurfaceHeaderKeepingTarget(*wrapper, *surface);
    wrapper->platformData = RealSurfaceOf(surface);
    wrapper->contentsState = 0;
    return wrapper;
}
void GfxDeviceClient::FreeSurfaceWrapper(RenderSurfaceBase*& wrapper)
{
    // Only the wrapper's own memory is freed, and the surface it stood for stays alive. A pointer
    // that is no proxy is not freed, but the caller's variable is set to null in both cases.
    if (AsSurfaceProxy(wrapper) != nullptr)
        FreeSurfaceProxy(wrapper);
    wrapper = nullptr;
}
void GfxDeviceClient::BeginGpuSample(GpuSampleRecord* sample)
{
    if (!m_Record)
        return m_RealDevice->BeginGpuSample(sample);
    Record<kGfxCmd_BeginGpuSample>(true, sample);
}
void GfxDeviceClient::EndGpuSample(GpuSampleRecord* sample)
{
    if (!m_Record)
        return m_RealDevice->EndGpuSample(sample);
    Record<kGfxCmd_EndGpuSample>(false, sample);
}
void GfxDeviceClient::InvokeRegisteredCallbacks()
{
    if (m_CallbackCount == 0)
        return;
    if (!m_Record)
    {
        for (int i = 0; i < m_CallbackCount; ++i)
        {
            // Each callback is called for the client and then for the real device before the next
            // one has its turn. While recording, the client calls all come first and the device
            // calls follow later on the render thread, so callbacks must not depend on the order
            // between them.
            m_Callbacks[i](*this, 0);
            m_Callbacks[i](*m_RealDevice, 1);
        }
        return;
    }
    for (int i = 0; i < m_CallbackCount; ++i)
        m_Callbacks[i](*this, 0);
    GfxCommandWriter writer = Writer();
    // The callback array is written with a 64-bit count. Its entries are function addresses, so
    // whatever module they belong to must stay loaded until the render thread has called them.
    writer.WriteCommand<kGfxCmd_InvokeRegisteredCallbacks>(GfxCountedArray<GfxDeviceCallback, uint64_t>{m_Callbacks, uint64_t(m_CallbackCount)});
    writer.Submit();
}
// The caller needs the answer, so the device is borrowed for each question. Asking often makes the
// render thread stop just as often.
bool GfxDeviceClient::IsGpuSampleComplete(GpuSampleRecord* sample) { return NUVRO_ON_REAL(IsGpuSampleComplete(sample)); }
void GfxDeviceClient::ReleaseGpuSample(GpuSampleRecord* sample) { NUVRO_ON_REAL(ReleaseGpuSample(sample)); }
// Devices without native passes get the base device's emulation, whose target bindings are
// commands of their own; a native pass crosses whole, its attachments translated there.
void GfxDeviceClient::BeginRenderPass(const RenderPassSetup& pass)
{
    if (!GetGraphicsCaps().hasNativeRenderPass)
        return GfxDevice::BeginRenderPass(pass);
    // The real device knows no proxies, so the pass is translated before it starts. On the
    // recording path the proxies travel, and the render thread translates them when the pass
    // begins.
    if (!m_Record)
        return StartRenderPass(*m_RealDevice, TranslateRenderPass(*m_RealDevice, pass));
    Record<kGfxCmd_BeginRenderPass>(true, pass);
}
void GfxDeviceClient::NextSubPass()
{
    // The three pass operations test the same capability, so a pass begun through the base
    // emulation is also advanced and ended there and never mixes with native commands.
    if (!GetGraphicsCaps().hasNativeRenderPass)
        return GfxDevice::NextSubPass();
    if (!m_Record)
        return AdvanceSubPass(*m_RealDevice);
    Record<kGfxCmd_NextSubPass>(true);
}
void GfxDeviceClient::EndRenderPass()
{
    if (!GetGraphicsCaps().hasNativeRenderPass)
        return GfxDevice::EndRenderPass();
    // Without recording, the three native operations go through shared helpers that take the real
    // device instead of calling its methods here directly.
    if (!m_Record)
        return FinishRenderPass(*m_RealDevice);
    Record<kGfxCmd_EndRenderPass>(true);
}
