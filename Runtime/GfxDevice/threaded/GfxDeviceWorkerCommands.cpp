// The worker's side of every command: the handler of each command gets its leading
// values (read for it in the declared order), reads what follows them in the writer's
// order, then acts on the real device. Proxies are replaced by the real objects they hold.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <tuple>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDynamicBatch.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/GfxShaderProgramSet.h"
#include "Runtime/GfxDevice/PluginTextureUpdate.h"
#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/TimerConversion.h"
#include "Runtime/Shaders/Asset/ComputeShaderKernels.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Runs `call` with a command's leading values when the stream held them whole.
template<typename Values, typename Call>
void CallIfWhole(const GfxCommandReader& reader, const Values& values, Call call)
{
    // std::apply spreads the tuple over the parameters of `call`, so a handler's lambda must take
    // exactly as many values as its command declares, in that order. A command that was cut off
    // does nothing here. It is not lost silently: RunCommand sees the same broken reader
    // afterwards and ends the run with kStreamBroke.
    if (!reader.IsBroken())
        std::apply(call, values);
}

// A client record whose real object goes first: `destroy` lets go of that, then the
// record is freed.
template<typename Cell, typename Destroy>
void DestroyClientCell(const GfxCommandReader& reader, Cell* cell, Destroy destroy)
{
    // With a broken reader the pointer may not be what the client sent, so it is neither followed
    // nor freed.
    if (reader.IsBroken() || cell == nullptr)
        return;
    // `destroy` reads the real object out of the cell, so it has to run before the cell's memory
    // goes; the other way round the handle to the real object would be lost. A cell whose creation
    // gave nothing still comes through here with whatever `real` holds.
    destroy(*cell);
    // The render thread frees the record, not the client. Once the client has sent the command the
    // pointer is no longer its own, because this may run at any moment after that.
    NuvroDelete(cell, kMemGfxThread);
}

// A state object the client made a proxy for: the real one is created from the proxy's
// copy of the descriptor.
template<typename Proxy, typename Create>
void CreateRealState(Proxy* proxy, Create create)
{
    // The proxy exists before its real object does: `real` is filled in when this runs, not when
    // the client asks for the state. A bind further on in the same stream finds it, because
    // commands run in stream order. The descriptor in `sourceState` must therefore stay unchanged
    // until then.
    if (proxy != nullptr)
        proxy->real = create(proxy->sourceState);
}

// The buffer draws: the vertex streams and ranges follow the leading values.
template<typename Values, typename Draw>
[[gnu::always_inline]] inline void DrawBuffersFromStream(GfxCommandReader& reader, const Values& values, Draw draw)
{
    const auto& [indexBuffer, indexSize, streamCount, rangeCount, declaration] = values;
    // Read in place: their slots keep the elements' alignment, and the stream keeps the
    // bytes until the command is done, so a draw allocates nothing on this thread.
    const VertexStreamSource* streams = nullptr;
    // Both arrays are asked for in one call, so the draw gets the two of them or does not happen.
    // The pointers are good for the length of this command; whoever wants the streams for a later
    // draw has to copy them, as the DrawBuffers handler does through Keep.
    const DrawBuffersRange* ranges = nullptr;
    if (reader.ReadArraysInPlace(streamCount, streams, rangeCount, ranges))
        draw(indexBuffer, indexSize, streams, static_cast<int>(streamCount), ranges, static_cast<int>(rangeCount), declaration);
}

// Context activation and the back-buffer preparation: the call, then the client's
// back-buffer proxies point at what the real device now has. The caller waits for this,
// so the proxies are not read meanwhile.
template<typename Call>
void CallThenRefreshBackBuffers(GfxDevice& device, const GfxCommandReader& reader, ClientDeviceRenderSurface* color, ClientDeviceRenderSurface* depth, Call call)
{
    // A broken command leaves the proxies as they were. The two handlers that use this signal
    // completion after it returns, whatever happened here, so the caller is woken in this case
    // too.
    if (reader.IsBroken())
        return;
    // The call may change which surfaces the device uses as its back buffers, so they are asked
    // for after it. Taken before, the proxies could end up pointing at surfaces the device has
    // just replaced.
    call();
    RefreshBackBufferProxy(color, device.GetBackBufferColorSurface().object);
    RefreshBackBufferProxy(depth, device.GetBackBufferDepthSurface().object);
}

// A surface's platform creation: the real surface takes the proxy's header first; the
// caller waits with the proxy untouched until the result is written.
template<typename Create>
void CreateSurfaceFromProxy(const GfxCommandReader& reader, RenderSurfaceBase* proxy, uint8_t* result, Create create)
{
    // This return leaves `*result` unwritten. The caller is still woken by the handler, so the
    // result must be given its failure value before the command is sent.
    if (reader.IsBroken() || AsSurfaceProxy(proxy) == nullptr)
        return;
    // The proxy is both the surface whose real object is meant and the source of the header.
    // Reading the live proxy works because the caller is waiting; AttachSurfaceToTextureID, whose
    // caller does not wait, sends a copy of the header in the command instead.
    CopySurfaceHeaderToReal(*proxy, *proxy);
    RenderSurfaceBase* real = RealSurfaceOf(proxy);
    const bool created = create(real);
    // A failed creation is also noted on the real surface itself, since `result` may be null and
    // goes back to the caller alone.
    if (!created && real != nullptr)
        real->flags |= kSurfaceCreateNeverUsed;
    // The result is a byte in the caller's memory, written before the handler signals completion.
    // After that signal the caller may return and the byte may be gone, so nothing may write to it
    // later.
    if (result != nullptr)
        *result = created ? 1 : 0;
}

// An asynchronous readback's request or update: the status first, then the number it
// belongs to (see the record).
template<typename Call>
void RunReadback(const GfxCommandReader& reader, ThreadedAsyncReadbackData* proxy, int32_t number, Call call)
{
    // Neither the status nor the number moves in this case, so a client that watches lastFinished
    // for this request does not see it finish.
    if (reader.IsBroken() || proxy == nullptr)
        return;
    // The real object can be null, when the device made none. It is still passed on to the call,
    // and the line after reports kUnsupported for it, so the client gets an answer instead of a
    // status that stays as it was.
    call(proxy->real);
    proxy->workerStatus.store(proxy->real != nullptr ? proxy->real->status : GfxAsyncReadbackData::kUnsupported, std::memory_order_release);
    // The release order ties the two stores together: a thread that loads this number with acquire
    // also sees the status stored above, or a newer one. Swapped, a client could see request 7 as
    // finished while it still reads the status of request 6.
    proxy->lastFinished.store(number, std::memory_order_release);
}
}

// Each handler has one caller, its command's run, and goes inline into it.
#define NUVRO_GFX_EXECUTE(name) \
    template<> \
    [[gnu::always_inline]] inline void GfxDeviceWorker::Execute<kGfxCmd_##name>([[maybe_unused]] GfxDevice& device, [[maybe_unused]] GfxCommandReader& reader, \
        [[maybe_unused]] const GfxCommandPayload<kGfxCmd_##name>::Values& values)

// A command without leading values makes no test of the reader: there is nothing of it that could
// have been cut off after its id. The other handlers that go straight to the device, such as
// BlendBarrier, Flush and EndFrame, rest on the same rule. Give such a command a value and it
// needs the test as well.
NUVRO_GFX_EXECUTE(InvalidateState)
{
    device.InvalidateState();
}
// The one-value commands share this shape. The lambda takes exactly one argument, so adding a
// second value to the command's payload stops the handler from compiling, instead of dropping the
// new value unseen.
NUVRO_GFX_EXECUTE(SetMaxBufferedFrames)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetMaxBufferedFrames(value); });
}
NUVRO_GFX_EXECUTE(Clear)
{
    const auto& [flags, r, g, b, a, depth, stencil] = values;
    if (reader.IsBroken())
        return;
    // The colour travels as four separate values and is put together again here, in the order red,
    // green, blue, alpha. The writer must keep that order, since swapped values of one type would
    // still compile.
    ColorRGBAf color;
    color.r = r;
    color.g = g;
    color.b = b;
    color.a = a;
    device.Clear(flags, color, depth, stencil);
}
NUVRO_GFX_EXECUTE(SetUserFlipWinding)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetUserFlipWinding(value); });
}
NUVRO_GFX_EXECUTE(SetForceCullMode)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetForceCullMode(value); });
}
NUVRO_GFX_EXECUTE(SetInvertProjectionMatrix)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetInvertProjectionMatrix(value); });
}
NUVRO_GFX_EXECUTE(BlendBarrier)
{
    device.BlendBarrier();
}
// The four state creations differ in the device call alone. The lambda's result lands in the
// proxy's `real`, which the matching Set command reads later. The device runs the call on this
// thread, so the client gets its proxy back at once and the cost of creation falls here.
NUVRO_GFX_EXECUTE(CreateBlendState)
{
    CreateRealState(std::get<0>(values), [&](const auto& state) { return device.CreateBlendState(state); });
}
NUVRO_GFX_EXECUTE(CreateDepthState)
{
    CreateRealState(std::get<0>(values), [&](const auto& state) { return device.CreateDepthState(state); });
}
NUVRO_GFX_EXECUTE(CreateStencilState)
{
    CreateRealState(std::get<0>(values), [&](const auto& state) { return device.CreateStencilState(state); });
}
NUVRO_GFX_EXECUTE(CreateRasterState)
{
    CreateRealState(std::get<0>(values), [&](const auto& state) { return device.CreateRasterState(state); });
}
NUVRO_GFX_EXECUTE(SetBlendState)
{
    const auto& [proxy] = values;
    if (reader.IsBroken())
        return;
    // `real` is looked up when the bind runs, not when it was recorded, so a bind may be recorded
    // before the creation has been carried out. A null proxy is a valid request and reaches the
    // device as a null state. This handler is also run straight from the command loop, so it must
    // not read anything from the stream beyond its values.
    device.SetBlendState(proxy != nullptr ? proxy->real : nullptr);
}
NUVRO_GFX_EXECUTE(SetDepthState)
{
    const auto& [proxy] = values;
    if (reader.IsBroken())
        return;
    device.SetDepthState(proxy != nullptr ? proxy->real : nullptr);
}
NUVRO_GFX_EXECUTE(SetStencilState)
{
    const auto& [proxy, reference] = values;
    if (reader.IsBroken())
        return;
    // The stencil reference is part of the bind and is passed on even with a null state. Like the
    // other three state binds, this one is in the loop's list and may not read past its leading
    // values.
    device.SetStencilState(proxy != nullptr ? proxy->real : nullptr, static_cast<int>(reference));
}
NUVRO_GFX_EXECUTE(SetRasterState)
{
    const auto& [proxy] = values;
    if (reader.IsBroken())
        return;
    device.SetRasterState(proxy != nullptr ? proxy->real : nullptr);
}
NUVRO_GFX_EXECUTE(SetSRGBWrite)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetSRGBWrite(value); });
}
NUVRO_GFX_EXECUTE(SetWorldMatrix)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetWorldMatrix(value); });
}
NUVRO_GFX_EXECUTE(SetViewMatrix)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetViewMatrix(value); });
}
NUVRO_GFX_EXECUTE(SetProjectionMatrix)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetProjectionMatrix(value); });
}
NUVRO_GFX_EXECUTE(UpdateViewProjectionMatrix)
{
    device.UpdateViewProjectionMatrix();
}
NUVRO_GFX_EXECUTE(SetStereoMatrix)
{
    const auto& [eye, kind, matrix] = values;
    if (reader.IsBroken())
        return;
    // The eye and the kind are sent in the stream's integer types and cast back to int for the
    // device. No range is tested here, so the client must send values that the device accepts.
    device.SetStereoMatrix(static_cast<int>(eye), static_cast<int>(kind), matrix);
}
NUVRO_GFX_EXECUTE(UpdateStereoViewProjection)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.UpdateStereoViewProjection(static_cast<int>(value)); });
}
NUVRO_GFX_EXECUTE(SetStereoActiveEye)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetStereoActiveEye(static_cast<int>(value)); });
}
NUVRO_GFX_EXECUTE(SaveStereoMatrices)
{
    device.SaveStereoMatrices();
}
NUVRO_GFX_EXECUTE(RestoreStereoMatrices)
{
    device.RestoreStereoMatrices();
}
NUVRO_GFX_EXECUTE(SetObjectFlipWinding)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetObjectFlipWinding(value); });
}
NUVRO_GFX_EXECUTE(SetViewport)
{
    // A viewport is also one of the commands run inside the loop, as SetScissorRect and
    // DisableScissor are. Growing its payload beyond a full draw record's room trips the
    // static_assert in RunCommandInLoop.
    CallIfWhole(reader, values, [&](const auto& value) { device.SetViewport(value); });
}
NUVRO_GFX_EXECUTE(SetStereoViewport)
{
    const auto& [eye, last] = values;
    if (!reader.IsBroken())
        device.SetStereoViewport(static_cast<int>(eye), last);
}
NUVRO_GFX_EXECUTE(SetStereoScissorRects)
{
    // The device wants the two rectangles next to each other in memory, which the tuple does not
    // promise, so they are copied into an array. Copying before the test does no harm, because a
    // broken command returns without using them.
    const RectInt rects[2] = {std::get<0>(values), std::get<1>(values)};
    if (reader.IsBroken())
        return;
    device.SetStereoScissorRects(rects);
}
NUVRO_GFX_EXECUTE(SetScissorRect)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetScissorRect(value); });
}
NUVRO_GFX_EXECUTE(DisableScissor)
{
    device.DisableScissor();
}
NUVRO_GFX_EXECUTE(SetTextures)
{
    const auto& [stage, bindings] = values;
    // The bindings are part of the leading values, so their count comes from what was really read
    // and cannot disagree with the data handed on. An empty list is passed to the device with a
    // count of 0.
    if (!reader.IsBroken())
        device.SetTextures(static_cast<int>(stage), static_cast<int>(bindings.size()), bindings.data());
}
NUVRO_GFX_EXECUTE(SetSamplerBindings)
{
    const auto& [stage, bindings] = values;
    if (!reader.IsBroken())
        device.SetSamplerBindings(static_cast<int>(stage), static_cast<int>(bindings.size()), bindings.data());
}
NUVRO_GFX_EXECUTE(SetTextureParams)
{
    const auto& [texture, dimension, settings] = values;
    if (reader.IsBroken())
        return;
    device.SetTextureParams(texture, static_cast<TextureDimension>(dimension), settings);
}
NUVRO_GFX_EXECUTE(SetShaderPropertiesCopied)
{
    const auto& [size] = values;
    // The flattened sheet follows its size in a slot aligned to 4 bytes. The size is compared
    // while it still has its full width: one above UINT32_MAX / 2 is turned away before the cast,
    // which would otherwise cut a size of 2^32 + 16 down to 16 and read the wrong block.
    const void* flat = size <= UINT32_MAX / 2 ? reader.ReserveSlot(static_cast<uint32_t>(size), 4) : nullptr;
    if (flat == nullptr)
    {
        // Marking the reader covers the refused size, for which no read was tried that could have
        // failed. RunCommand then ends the run, as it must: with the block's length unknown there
        // is no telling where the next command starts.
        reader.MarkBroken();
        return;
    }
    // The sheet borrows the bytes in the stream for the call.
    ShaderPropertySheet sheet(kMemTempAlloc);
    // ReadFlat can turn the block down, and then the device is not called. The stream itself is
    // intact in that case, since the slot was taken whole, so the next command runs as usual.
    if (sheet.ReadFlat(flat, static_cast<size_t>(size)))
        device.SetShaderPropertiesCopied(sheet);
}
NUVRO_GFX_EXECUTE(SetShaderPropertiesShared)
{
    const auto& [sheet] = values;
    // After a cut-off read the pointer is not followed, not even to release it.
    if (reader.IsBroken() || sheet == nullptr)
        return;
    device.SetShaderPropertiesShared(*sheet);
    // The command carries one reference to the sheet, and this gives it back. It comes after the
    // device call, because this may be the last reference and the sheet may be gone once it is
    // dropped.
    sheet->Release();
}
NUVRO_GFX_EXECUTE(SetShadersMainThread)
{
    GfxShaderProgramSet programs;
    // The two pointer arrays have one entry for each stage, with null for a stage without a
    // program, so the index is the stage. Only after both arrays do the packed values follow, and
    // just for the stages that have a program.
    const std::vector<GpuProgram*> stagePrograms = reader.ReadArrayCopy<GpuProgram*>(GfxShaderProgramSet::kStageCount);
    const std::vector<const GpuProgramParamSet*> stageParams = reader.ReadArrayCopy<const GpuProgramParamSet*>(GfxShaderProgramSet::kStageCount);
    const uint8_t* stageValues[GfxShaderProgramSet::kStageCount] = {};
    uint32_t sizes[GfxShaderProgramSet::kStageCount] = {};
    // The loop also stops when the reader breaks, and the test comes before the body indexes the
    // two arrays. A read that failed may have returned fewer entries than kStageCount.
    for (int stage = 0; stage < GfxShaderProgramSet::kStageCount && !reader.IsBroken(); ++stage)
    {
        programs.programs[stage] = stagePrograms[stage];
        programs.params[stage] = stageParams[stage];
        // A stage without a program has neither a size nor values in the stream. Reading a size
        // for it would take the next stage's bytes and shift everything that follows. With
        // programs at stages 0 and 2 alone, for instance, the stream holds size, bytes, size,
        // bytes.
        if (programs.programs[stage] == nullptr)
            continue;
        sizes[stage] = reader.Read<uint32_t>();
        // The values are used where they lie in the stream, so the pointers hold until this
        // command is done and the device call below has to be finished with them when it returns.
        stageValues[stage] = reader.ReadArrayInPlace<uint8_t>(sizes[stage]);
    }
    if (reader.IsBroken())
        return;
    // The packed form is an extra interface that a device may or may not have. On a device without
    // it the command has still been read to its end, so the stream stays in step, and nothing is
    // set.
    if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device))
        threadable->SetShadersThreadablePacked(programs, stageValues, sizes);
}
NUVRO_GFX_EXECUTE(DestroySubProgram)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.DestroySubProgram(value); });
}
NUVRO_GFX_EXECUTE(DestroyGpuProgram)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.DestroyGpuProgram(value); });
}
NUVRO_GFX_EXECUTE(UpdateConstantBuffer)
{
    const auto& [key, size] = values;
    // A size of 0 has no data behind it, so nothing is read and the device gets a null pointer
    // together with the size 0.
    const void* data = size > 0 ? ReadBufferData(reader, static_cast<uint32_t>(size), false) : nullptr;
    if (!reader.IsBroken())
        device.UpdateConstantBuffer(static_cast<ConstantBufferKey>(key), data, static_cast<size_t>(size));
    // The release comes after the device call, which still reads through `data`.
    ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(SetConstantBuffers)
{
    const auto& [bindings, stage] = values;
    if (!reader.IsBroken())
        device.SetConstantBuffers(static_cast<int>(stage), static_cast<int>(bindings.size()), bindings.data());
}
NUVRO_GFX_EXECUTE(UpdateConstantBufferBindings)
{
    const auto& [keys, sizes] = values;
    // The keys and sizes are parallel arrays, each sent with its own length. One count is passed
    // for both, so lists of different lengths are dropped instead of letting the device run off
    // the end of the shorter one.
    if (!reader.IsBroken() && keys.size() == sizes.size())
        device.UpdateConstantBufferBindings(keys.data(), sizes.data(), static_cast<int>(keys.size()));
}
NUVRO_GFX_EXECUTE(LinkConstantBufferPair)
{
    const auto& [left, right, shared, size] = values;
    if (reader.IsBroken())
        return;
    device.LinkConstantBufferPair(static_cast<int>(left), static_cast<int>(right), static_cast<int>(shared), static_cast<int>(size));
}
NUVRO_GFX_EXECUTE(InitializeBuffer)
{
    const auto& [buffer, hasData, flags] = values;
    // The command does not carry the data's length: it is the size of the buffer itself, so a
    // writer that sends data must send exactly that many bytes. A null buffer gives 0. The
    // buffer's size must not change between the sending and this read.
    const uint32_t size = buffer != nullptr ? static_cast<uint32_t>(buffer->GetBufferSize()) : 0;
    const void* data = hasData ? ReadBufferData(reader, size, (flags & 1) != 0) : nullptr;
    // The device is called without data as well, with a null pointer, so that the buffer comes
    // into being even when there is nothing to fill it with.
    if (!reader.IsBroken())
        device.InitializeBuffer(buffer, data, flags);
    ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(UpdateBuffer)
{
    const auto& [buffer, flags, hasDataWord] = values;
    const bool hasData = hasDataWord != 0;
    // As in InitializeBuffer, the length is taken from the buffer and not from the stream. Here
    // the flag for the data arrives as a whole word, and anything but 0 means that data follows.
    const uint32_t size = buffer != nullptr ? static_cast<uint32_t>(buffer->GetBufferSize()) : 0;
    const void* data = hasData ? ReadBufferData(reader, size, (flags & 1) != 0) : nullptr;
    if (!reader.IsBroken())
        device.UpdateBuffer(buffer, data, flags);
    ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(UpdateBufferRanges)
{
    const auto& [buffer, unused, count, spanStart, spanEnd] = values;
    if (count == 0)
        return;
    // With a count of 0 the handler has returned already, so the writer may send neither the total
    // nor a block for an empty update. With ranges, the total covers the headers and the data
    // together.
    const uint64_t total = reader.Read<uint64_t>();
    const uint8_t* block = static_cast<const uint8_t*>(ReadBufferData(reader, static_cast<uint32_t>(total), false));
    // The block starts with one header of two 32-bit words, offset and size, for each range, and
    // the data of the ranges follows in the same order without gaps. The product is formed in 64
    // bits, so a huge count cannot wrap to a small header size and pass the test below.
    const uint64_t headerSize = uint64_t(count) * sizeof(uint32_t) * 2;
    if (block != nullptr && !reader.IsBroken() && headerSize <= total)
    {
        // The block's own sizes are checked against it, so a malformed block is
        // refused instead of read past its end.
        std::vector<GfxBufferRange> ranges(count);
        // Worked through for two ranges of 16 and 32 bytes: the headers take 2 * 8 = 16 bytes, the
        // first range's data starts at 16, the second's at 32, and the block must hold 64 bytes.
        // `dataOffset` is where the next range's data begins.
        uint64_t dataOffset = headerSize;
        bool valid = true;
        for (uint32_t i = 0; i < count && valid; ++i)
        {
            uint32_t header[2];
            // The header is copied out with memcpy, since the block is a run of bytes whose
            // alignment for 32-bit words is not promised here.
            std::memcpy(header, block + sizeof(header) * i, sizeof(header));
            // The sum is made in 64 bits, so a large size cannot wrap round and look small. Data
            // that ends exactly at `total` still fits. The fields below are filled in for a bad
            // range too, but `valid` ends the loop and keeps the whole list from the device: an
            // update is done in full or not at all.
            if (dataOffset + header[1] > total)
                valid = false;
            ranges[i].offset = header[0];
            ranges[i].size = header[1];
            ranges[i].data = block + dataOffset;
            dataOffset += header[1];
        }
        if (valid)
            device.UpdateBufferRanges(buffer, ranges.data(), static_cast<int>(count), static_cast<size_t>(spanStart), static_cast<size_t>(spanEnd));
        else
            ErrorString("UpdateBufferRanges: the ranges do not fit their data");
    }
    ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(EndBufferWrite)
{
    const auto& [buffer, offset, size] = values;
    const void* data = ReadBufferData(reader, static_cast<uint32_t>(size), false);
    // The bounds come from the real buffer, since offset and size were sent by the client. A null
    // buffer counts as 0 bytes, so any write of at least one byte to it is refused by the test
    // below.
    const uint64_t bufferSize = buffer != nullptr ? buffer->GetBufferSize() : 0;
    // The empty branch keeps a broken command out of the checks that follow, which would otherwise
    // report an illegal offset for values that did not arrive properly.
    if (reader.IsBroken())
    {
    }
    else if (size > bufferSize || offset > bufferSize || offset + size > bufferSize)
        ErrorString("Illegal offset/size in BeginBufferWrite()");
    else if (void* target = device.BeginBufferWrite(buffer, static_cast<size_t>(offset), static_cast<size_t>(size)))
    {
        // The client's write has already ended when this runs: it filled memory of its own, and
        // the real buffer is opened, filled and closed here in one go. A device that gives no
        // pointer gets no matching end call.
        std::memcpy(target, data, static_cast<size_t>(size));
        if (reader.IsBroken())
            return;
        device.EndBufferWrite(buffer, static_cast<size_t>(size));
    }
    ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(DeleteBuffer)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.DeleteBuffer(value); });
}
NUVRO_GFX_EXECUTE(DrawBuffers)
{
    DrawBuffersFromStream(reader, values, [&](GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                              VertexDeclaration* declaration) {
        // Keep must come before the draw or at least before the next command: the records of one
        // range that may follow this draw carry no buffers of their own and use what is kept here.
        // It belongs to the stream being run, so a draw in a display list does not replace the
        // main stream's input.
        m_CurrentDrawInput->Keep(indexBuffer, indexSize, streams, streamCount, declaration);
        device.DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
    });
}
void GfxDrawInput::Draw(GfxDevice& device, const DrawBuffersRange* ranges, int rangeCount) const
{
    // The counterpart of Keep: the kept buffers, streams and declaration are joined with ranges
    // that came later. Callers test that streamCount is not negative first, since that is the mark
    // of an input nothing was kept in.
    device.DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
}
// The client wrote this draw's ranges alone, after a draw of the same input in this
// stream; a stream without such a draw before it (not one the client wrote) draws nothing.
NUVRO_GFX_EXECUTE(DrawBuffersWithLastInput)
{
    const auto& [rangeCount] = values;
    // The ranges are read even when there is no input to draw them with, because the next command
    // starts behind them.
    const DrawBuffersRange* ranges = reader.ReadArrayInPlace<DrawBuffersRange>(rangeCount);
    const GfxDrawInput& input = *m_CurrentDrawInput;
    if (ranges == nullptr || input.streamCount < 0)
        return;
    input.Draw(device, ranges, static_cast<int>(rangeCount));
}
NUVRO_GFX_EXECUTE(DrawBufferBatch)
{
    // The index size is taken from the stream and left unnamed, as DrawBufferBatch has no
    // parameter for it. Unlike DrawBuffers this does not keep its input, so a later draw with the
    // last input still refers to the DrawBuffers before it.
    DrawBuffersFromStream(reader, values, [&](GfxBuffer* indexBuffer, uint32_t, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                              VertexDeclaration* declaration) { device.DrawBufferBatch(indexBuffer, streams, streamCount, ranges, rangeCount, declaration); });
}
NUVRO_GFX_EXECUTE(DrawBatchList)
{
    const auto& [items, ranges, textures, passCount, dataSize, readSize, dataSlots, bufferSlots] = values;
    std::vector<GfxBatchPassRecord> passes = reader.ReadArrayCopy<GfxBatchPassRecord>(passCount);
    // The outer vector gets its full size at once and does not grow in the loop, so the pointers
    // that the passes take to the inner vectors' data stay good until the device call.
    std::vector<std::vector<VertexStreamSource>> streams(passes.size());
    for (size_t i = 0; i < passes.size(); ++i)
    {
        // The pointer in the record is the client's and is not followed; together with the count
        // it just tells whether streams were sent for this pass. A null pointer or a count of 0 or
        // less means none follow. The record is then pointed at this thread's copy.
        const uint32_t count = passes[i].streams != nullptr && passes[i].streamCount > 0 ? uint32_t(passes[i].streamCount) : 0u;
        streams[i] = reader.ReadArrayCopy<VertexStreamSource>(count);
        passes[i].streams = streams[i].data();
        passes[i].streamCount = int(streams[i].size());
    }
    // Each item has `dataSize` bytes, in the order of the items: 3 items of 64 bytes are 192 bytes
    // behind the streams. The product is kept in 64 bits so that the limit test sees its true
    // value.
    const uint64_t dataBytes = uint64_t(items.size()) * dataSize;
    const uint8_t* data = dataBytes <= UINT32_MAX ? reader.ReadArrayInPlace<uint8_t>(uint32_t(dataBytes)) : nullptr;
    if (reader.IsBroken() || dataBytes > UINT32_MAX)
        return;
    GfxBatchList batch;
    batch.items = items.data();
    batch.itemCount = uint32_t(items.size());
    batch.ranges = ranges.data();
    batch.rangeCount = uint32_t(ranges.size());
    batch.textures = textures.data();
    batch.textureCount = uint32_t(textures.size());
    batch.passes = passes.data();
    batch.passCount = uint32_t(passes.size());
    // Without any bytes both the pointer and the size for each item are cleared, so that the
    // device cannot find a size without data behind it, as with an empty item list whose dataSize
    // is not 0.
    batch.itemData = dataBytes > 0 ? data : nullptr;
    batch.itemDataSize = dataBytes > 0 ? dataSize : 0;
    batch.itemReadSize = readSize;
    batch.dataSlots = dataSlots;
    batch.bufferSlots = bufferSlots;
    // The batch refers to the arrays in the values, in the local vectors and in the stream. All of
    // them end with this command, so the device must take what it needs before it returns.
    device.DrawBatchList(batch);
}
NUVRO_GFX_EXECUTE(SubmitConstantBufferData)
{
    const auto& [fence] = values;
    // The count is sent with 64 bits, unlike the leading count of most commands, and has to be
    // read with that width to keep the three arrays behind it in place. They run in parallel:
    // block, key and size at one index belong together.
    const uint32_t count = static_cast<uint32_t>(reader.Read<uint64_t>());
    void* const* blocks = reader.ReadArrayInPlace<void*>(count);
    const ConstantBufferKey* keys = reader.ReadArrayInPlace<ConstantBufferKey>(count);
    const uint32_t* sizes = reader.ReadArrayInPlace<uint32_t>(count);
    // The fence goes to the device together with the blocks, which are passed as pointers into
    // memory outside the stream. The command does not free them here.
    if (!reader.IsBroken())
        device.SubmitConstantBufferData(fence, blocks, keys, sizes, static_cast<int>(count));
}
NUVRO_GFX_EXECUTE(DrawBuffersIndirect)
{
    const auto& [indexBuffer, streamCount, declaration, indexSize, topology, arguments, argumentsOffset] = values;
    const std::vector<VertexStreamSource> streams = reader.ReadArrayCopy<VertexStreamSource>(streamCount);
    if (!reader.IsBroken())
        device.DrawBuffersIndirect(indexBuffer, indexSize, streams.data(), static_cast<int>(streamCount), static_cast<GfxPrimitiveType>(topology), declaration, arguments, argumentsOffset);
    // The device call is over and the streams were copied, so nothing points into this command's
    // bytes any more and the space can go back to the writer early.
    reader.Release();
}
NUVRO_GFX_EXECUTE(ReserveDynamicBufferSpace)
{
    const auto& [kind, count, stride, result] = values;
    // The answer is written straight into the caller's memory, which stays in place because the
    // caller waits for the signal below.
    if (!reader.IsBroken() && result != nullptr)
        *result = device.ReserveDynamicBufferSpace(static_cast<int>(kind), static_cast<uint32_t>(count), static_cast<uint32_t>(stride));
    // The signal is sent for a broken command too. Leaving it out on any path would keep the
    // caller waiting for ever.
    SignalCompletion();
}
NUVRO_GFX_EXECUTE(DrawBuffersAfterGeometryJobs)
{
    const auto& [fence, args, ranges] = values;
    if (!reader.IsBroken())
        device.DrawBuffersAfterGeometryJobs(fence, args, ranges.data(), static_cast<int>(ranges.size()));
}
NUVRO_GFX_EXECUTE(ReserveTransientSlice)
{
    const auto& [kind, count, stride] = values;
    if (!reader.IsBroken())
        device.ReserveTransientSlice(static_cast<int32_t>(kind), count, stride);
}
NUVRO_GFX_EXECUTE(ScheduleGeometryJobs)
{
    const auto& [function, instructions] = values;
    if (!reader.IsBroken())
        device.ScheduleGeometryJobs(function, instructions.data(), static_cast<uint32_t>(instructions.size()));
}
NUVRO_GFX_EXECUTE(ScheduleDynamicGeometryJobs)
{
    const auto& [fence, function, completion, combine, userData, records, count, vertexChunk, indexChunk] = values;
    if (!reader.IsBroken())
        device.ScheduleDynamicGeometryJobs(fence, function, completion, combine, userData, records, count, vertexChunk, indexChunk);
    // The jobs may make the render thread wait: the writer gets its space back first.
    reader.Release();
}
NUVRO_GFX_EXECUTE(WaitOnGeometryJobFence)
{
    CallIfWhole(reader, values, [&](const auto& value) {
        // The values of a command are const, so the wait gets a copy of its own, and whatever it
        // does to that variable ends with this command.
        GeometryJobFence fence = value;
        device.WaitOnGeometryJobFence(fence);
    });
}
NUVRO_GFX_EXECUTE(WaitOnAllGeometryJobFences)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.WaitOnAllGeometryJobFences(value); });
}
NUVRO_GFX_EXECUTE(BeginDynamicBatch)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.BeginDynamicBatch(value); });
}
NUVRO_GFX_EXECUTE(AddDynamicBatchMesh)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.AddDynamicBatchMesh(value); });
    // The bytes of this mesh are done with, so the writer gets them back before the next command
    // is looked at.
    reader.Release();
}
NUVRO_GFX_EXECUTE(EndDynamicBatch)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.EndDynamicBatch(value); });
}
NUVRO_GFX_EXECUTE(CountSetPassCall)
{
    device.CountSetPassCall();
}
// The releases are the device layer's own: the render thread drops the reference.
NUVRO_GFX_EXECUTE(ReleaseSharedMeshData)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.GfxDevice::ReleaseSharedMeshData(value); });
}
NUVRO_GFX_EXECUTE(ReleaseSharedTextureData)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.GfxDevice::ReleaseSharedTextureData(value); });
}
NUVRO_GFX_EXECUTE(ReleaseAsyncCommandArg)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.GfxDevice::ReleaseAsyncCommandArg(value); });
}
NUVRO_GFX_EXECUTE(InitGPUSkinPoseBuffer)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.InitGPUSkinPoseBuffer(value); });
}
NUVRO_GFX_EXECUTE(DeleteGPUSkinPoseBuffer)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.DeleteGPUSkinPoseBuffer(value); });
}
NUVRO_GFX_EXECUTE(UpdateGPUSkinPoseBuffer)
{
    const auto& [buffer, poses] = values;
    // An empty pose list is handed over as a null pointer and a count of 0, so the device need not
    // expect a pointer that is not null but has nothing behind it.
    if (!reader.IsBroken())
        device.UpdateGPUSkinPoseBuffer(buffer, poses.empty() ? nullptr : poses.data(), static_cast<int>(poses.size()));
}
NUVRO_GFX_EXECUTE(SkinOnGPU)
{
    const auto& [sentInfo, lastThisFrame, streams] = values;
    // The info is copied because its pointers have to be replaced: those in the sent structure are
    // not the ones to use on this thread. The streams come from the command's own list and the
    // layout from the bytes behind it.
    GPUSkinningInfo info = sentInfo;
    // The layout is optional. One flag says whether it follows; when it is false no bytes are
    // there for it, and the device gets a null layout instead of the default-made one.
    const bool hasLayout = reader.Read<bool>();
    const VertexChannelsInfo layout = hasLayout ? reader.Read<VertexChannelsInfo>() : VertexChannelsInfo();
    if (reader.IsBroken())
        return;
    info.streams = streams.empty() ? nullptr : streams.data();
    info.streamCount = static_cast<int>(streams.size());
    info.layout = hasLayout ? &layout : nullptr;
    // `info` points at the local `layout` and at the command's streams, so the device must not
    // hold on to it after the call.
    device.SkinOnGPU(info, lastThisFrame);
}
NUVRO_GFX_EXECUTE(UpdateComputeSkinPoseBuffer)
{
    const auto& [buffer, jobData] = values;
    if (!reader.IsBroken())
        device.UpdateComputeSkinPoseBuffer(buffer, jobData);
}
NUVRO_GFX_EXECUTE(BeginRenderPass)
{
    const auto& [pass] = values;
    // The pass is described with the client's proxies, and TranslateRenderPass puts the real
    // surfaces in their place before the device sees it. It has to run here rather than on the
    // client, since real surfaces are created and replaced by commands earlier in the stream.
    if (!reader.IsBroken())
        StartRenderPass(device, TranslateRenderPass(device, pass));
    reader.Release();
}
NUVRO_GFX_EXECUTE(NextSubPass)
{
    AdvanceSubPass(device);
    reader.Release();
}
NUVRO_GFX_EXECUTE(EndRenderPass)
{
    FinishRenderPass(device);
    reader.Release();
}
NUVRO_GFX_EXECUTE(SetGpuSampleState)
{
    const auto& [sample, state] = values;
    if (!reader.IsBroken())
        device.SetGpuSampleState(sample, state);
}
NUVRO_GFX_EXECUTE(BeginGpuSample)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.BeginGpuSample(value); });
}
NUVRO_GFX_EXECUTE(EndGpuSample)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.EndGpuSample(value); });
}
NUVRO_GFX_EXECUTE(IssuePluginCustomTextureUpdate)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.IssuePluginCustomTextureUpdate(value); });
}
NUVRO_GFX_EXECUTE(CopyTextureRegion)
{
    // All the values are passed on as they are and in their declared order, so the payload's order
    // is tied to the parameters of CopyTextureRegion. A change to either one has to be made in
    // both.
    std::apply([&](const auto&... all) {
        if (!reader.IsBroken())
            device.CopyTextureRegion(all...);
    }, values);
}
NUVRO_GFX_EXECUTE(CreateSparseTexture)
{
    const auto& [texture, width, height, format, mipCount, result] = values;
    if (!reader.IsBroken() && result != nullptr)
        *result = device.CreateSparseTexture(texture, width, height, static_cast<GraphicsFormat>(format), mipCount);
    // The caller waits for the result, so it is woken on every path, after the result was written
    // if there is one.
    SignalCompletion();
}
NUVRO_GFX_EXECUTE(UploadSparseTextureTile)
{
    const auto& [texture, x, y, mip, size, pitch] = values;
    const uint8_t* data = size > 0 ? static_cast<const uint8_t*>(ReadBufferData(reader, size, false)) : nullptr;
    if (!reader.IsBroken())
        device.UploadSparseTextureTile(texture, x, y, mip, data, size, pitch);
    // The data was read on the same condition, so reading and releasing stay paired: a tile of 0
    // bytes does neither, and the device is given a null pointer.
    if (size > 0)
        ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(SetTextureName)
{
    CallIfWhole(reader, values, [&](const auto& object, const char* name) { device.SetTextureName(object, name); });
}
NUVRO_GFX_EXECUTE(SetRenderSurfaceName)
{
    // The surface named here is a client proxy and is swapped for the real one. The other naming
    // handlers pass on what they got, since the client holds no proxies for textures, buffers or
    // programs in these commands. The name itself is a pointer that holds for this command alone.
    CallIfWhole(reader, values, [&](const auto& object, const char* name) { device.SetRenderSurfaceName(RealSurfaceOf(object), name); });
}
NUVRO_GFX_EXECUTE(SetBufferName)
{
    CallIfWhole(reader, values, [&](const auto& object, const char* name) { device.SetBufferName(object, name); });
}
NUVRO_GFX_EXECUTE(SetGpuProgramName)
{
    CallIfWhole(reader, values, [&](const auto& object, const char* name) { device.SetGpuProgramName(object, name); });
}
NUVRO_GFX_EXECUTE(ActivateContext)
{
    const auto& context = std::get<0>(values);
    const auto& color = std::get<1>(values);
    const auto& depth = std::get<2>(values);
    CallThenRefreshBackBuffers(device, reader, color, depth, [&] { device.ActivateContext(context); });
    // This comes after the proxies were refreshed. The client reads them as soon as it goes on, so
    // an earlier signal would let it see the old surfaces or race with the update.
    SignalCompletion();
}
NUVRO_GFX_EXECUTE(PrepareBackBuffersForFrame)
{
    // The two proxies sit at the same places as in ActivateContext; the value in front of them is
    // not used here.
    const auto& color = std::get<1>(values);
    const auto& depth = std::get<2>(values);
    CallThenRefreshBackBuffers(device, reader, color, depth, [&] { device.PrepareBackBuffersForFrame(); });
    SignalCompletion();
}
NUVRO_GFX_EXECUTE(BindVRFramebuffer)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.BindVRFramebuffer(value); });
}
NUVRO_GFX_EXECUTE(UnbindVRFramebuffer)
{
    device.UnbindVRFramebuffer();
}
NUVRO_GFX_EXECUTE(SetSinglePassStereo)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetSinglePassStereo(value); });
}
NUVRO_GFX_EXECUTE(NotifyVRDevice)
{
    const auto& [request, argument] = values;
    if (!reader.IsBroken())
        device.NotifyVRDevice(request, static_cast<intptr_t>(argument));
}
NUVRO_GFX_EXECUTE(SetComputeBufferData)
{
    const auto& [buffer, size, offset] = values;
    const void* data = size > 0 ? ReadBufferData(reader, static_cast<uint32_t>(size), false) : nullptr;
    if (!reader.IsBroken())
        device.SetComputeBufferData(buffer, data, size, offset);
    // Released on the condition it was read on. An update of 0 bytes still reaches the device,
    // with a null pointer, so it can see the offset and the size.
    if (size > 0)
        ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(GetComputeBufferData)
{
    const auto& [buffer, size, offset, destination] = values;
    // The destination is the caller's memory. It stays valid because the caller waits for the
    // signal, which therefore has to come after the copy and also has to come when the command was
    // broken.
    if (!reader.IsBroken())
        device.GetComputeBufferData(buffer, destination, size, offset);
    SignalCompletion();
}
NUVRO_GFX_EXECUTE(SetComputeBufferCounterValue)
{
    CallIfWhole(reader, values, [&](GfxBuffer* buffer, uint32_t value) { device.SetComputeBufferCounterValue(buffer, value); });
}
NUVRO_GFX_EXECUTE(CopyComputeBufferCount)
{
    CallIfWhole(reader, values, [&](GfxBuffer* source, GfxBuffer* destination, uint32_t offset) { device.CopyComputeBufferCount(source, destination, offset); });
}
NUVRO_GFX_EXECUTE(CopyBuffer)
{
    CallIfWhole(reader, values, [&](GfxBuffer* source, GfxBuffer* destination) { device.CopyBuffer(source, destination); });
}
NUVRO_GFX_EXECUTE(CreateAsyncReadbackData)
{
    // Until this has run the proxy's `real` is not set. Requests that follow in the stream find it
    // filled in, and a null from the device is carried on to RunReadback, which reports it as
    // unsupported.
    CallIfWhole(reader, values, [&](ThreadedAsyncReadbackData* proxy) { if (proxy != nullptr) proxy->real = device.CreateAsyncReadbackData(); });
}
NUVRO_GFX_EXECUTE(DeleteAsyncReadbackData)
{
    // The real readback goes first and the proxy is freed with it, so the client may not ask the
    // proxy for its status after sending this.
    DestroyClientCell(reader, std::get<0>(values), [&](ThreadedAsyncReadbackData& proxy) { device.DeleteAsyncReadbackData(proxy.real); });
}
NUVRO_GFX_EXECUTE(RequestAsyncReadback)
{
    const auto& proxy = std::get<0>(values);
    const auto& request = std::get<1>(values);
    const auto& number = std::get<2>(values);
    RunReadback(reader, proxy, number, [&](GfxAsyncReadbackData* real) { device.RequestAsyncReadback(real, request); });
}
NUVRO_GFX_EXECUTE(UpdateAsyncReadbackData)
{
    const auto& proxy = std::get<0>(values);
    const auto& wait = std::get<1>(values);
    const auto& number = std::get<2>(values);
    RunReadback(reader, proxy, number, [&](GfxAsyncReadbackData* real) { device.UpdateAsyncReadbackData(real); });
    // The client waits for some updates and polls for others. The signal follows the stores made
    // in RunReadback, so a caller that waited finds the new status, and it is sent for a broken or
    // null proxy as well.
    if (wait)
        SignalCompletion();
}
NUVRO_GFX_EXECUTE(SetRandomWriteTarget)
{
    CallIfWhole(reader, values, [&](int32_t index, TextureID texture, int32_t mip) { device.SetRandomWriteTarget(index, texture, mip); });
}
NUVRO_GFX_EXECUTE(SetRandomWriteTargetBuffer)
{
    CallIfWhole(reader, values, [&](int32_t index, GfxBuffer* buffer) { device.SetRandomWriteTargetBuffer(index, buffer); });
}
NUVRO_GFX_EXECUTE(ClearRandomWriteTargets)
{
    device.ClearRandomWriteTargets();
}
NUVRO_GFX_EXECUTE(CreateComputeProgram)
{
    const auto& [cell, nameLength, size] = values;
    const char* name = nameLength > 0 ? reader.ReadArrayInPlace<char>(static_cast<uint32_t>(nameLength)) : nullptr;
    // The name's length includes its terminator, so "Main" is sent as 5 characters and name[4]
    // must be 0. A name without it is refused, since the device would read on past the end to find
    // one. A length of 0 means no name, and the device gets null.
    if (name != nullptr && name[nameLength - 1] != '\0')
        reader.MarkBroken();
    const uint8_t* code = size > 0 ? static_cast<const uint8_t*>(ReadBufferData(reader, static_cast<uint32_t>(size), false)) : nullptr;
    // The client already holds the cell and may have recorded dispatches with it. They read `real`
    // when they run, which is after this command, so the client does not have to wait for the
    // program to be made.
    if (!reader.IsBroken() && cell != nullptr)
        cell->real = device.CreateComputeProgram(code, size, name);
    if (size > 0)
        ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(DestroyComputeProgram)
{
    DestroyClientCell(reader, std::get<0>(values), [&](ClientComputeProgram& cell) { device.DestroyComputeProgram(cell.real); });
}
NUVRO_GFX_EXECUTE(ResolveComputeProgramResources)
{
    const auto& [cell, kernel, resolved] = values;
    // The kernel and the place for the answer are the caller's objects, used in place while it
    // waits. The signal below is sent even when one of them is null.
    if (!reader.IsBroken() && cell != nullptr && kernel != nullptr && resolved != nullptr)
        device.ResolveComputeProgramResources(cell->real, *kernel, *resolved);
    SignalCompletion();
}
NUVRO_GFX_EXECUTE(CreateComputeConstantBuffers)
{
    // The arrays below have a fixed length, so the count is limited to it before anything is
    // indexed with it.
    const uint32_t count = std::min<uint32_t>(std::get<0>(values), kMaxComputeConstantBuffers);
    ClientComputeConstantBuffer* const* records = reader.ReadArrayInPlace<ClientComputeConstantBuffer*>(count);
    if (reader.IsBroken() || records == nullptr)
        return;
    uint32_t sizes[kMaxComputeConstantBuffers] = {};
    ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
    // A null record keeps its place, with a size of 0, so that the handle at index i still belongs
    // to the record at index i. Leaving it out would shift all later handles by one.
    for (uint32_t i = 0; i < count; ++i)
        sizes[i] = records[i] != nullptr ? records[i]->size : 0;
    device.CreateComputeConstantBuffers(static_cast<int>(count), sizes, real);
    // The handles are written to the client's records, which later updates read on this thread.
    // The records themselves lie outside the stream; only the pointers to them are in it.
    for (uint32_t i = 0; i < count; ++i)
        if (records[i] != nullptr)
            records[i]->real = real[i];
}
NUVRO_GFX_EXECUTE(DestroyComputeConstantBuffers)
{
    const uint32_t count = std::min<uint32_t>(std::get<0>(values), kMaxComputeConstantBuffers);
    ClientComputeConstantBuffer* const* records = reader.ReadArrayInPlace<ClientComputeConstantBuffer*>(count);
    // DestroyConstantBufferRecords deals with the real buffers and the client's records together,
    // so the client must not use any of the records after it has sent them here.
    if (!reader.IsBroken() && records != nullptr)
        DestroyConstantBufferRecords(device, static_cast<int>(count), records);
}
NUVRO_GFX_EXECUTE(UpdateComputeConstantBuffers)
{
    const auto& [sentCount, dirtyMask] = values;
    const uint32_t count = std::min<uint32_t>(sentCount, kMaxComputeConstantBuffers);
    ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
    uint32_t sizes[kMaxComputeConstantBuffers] = {};
    uint32_t offsets[kMaxComputeConstantBuffers] = {};
    int bindPoints[kMaxComputeConstantBuffers] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        // The four values of one buffer are sent side by side: record, size, offset, bind point,
        // and then the next buffer's four. They are spread over four arrays for the device. The
        // record's handle is looked up now, so a buffer created by an earlier command in this
        // stream is found.
        const ClientComputeConstantBuffer* record = reader.Read<ClientComputeConstantBuffer*>();
        real[i] = record != nullptr ? record->real : 0;
        sizes[i] = reader.Read<uint32_t>();
        offsets[i] = reader.Read<uint32_t>();
        bindPoints[i] = reader.Read<int32_t>();
    }
    // One block holds the data of all the buffers, and the offsets read above give each buffer's
    // place in it. Its size has 64 bits and comes after the last buffer's values, so it has to be
    // read even when the count is 0.
    const uint64_t size = reader.Read<uint64_t>();
    const uint8_t* data = size > 0 ? static_cast<const uint8_t*>(ReadBufferData(reader, static_cast<uint32_t>(size), false)) : nullptr;
    if (!reader.IsBroken())
        device.UpdateComputeConstantBuffers(static_cast<int>(count), real, dirtyMask, size, data, sizes, offsets, bindPoints);
    if (size > 0)
        ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(BindComputeResourceList)
{
    // The arrays are used where they lie in the stream.
    ComputeResourceList list;
    // The first count is a leading value; the other three are read from the stream, each just in
    // front of the arrays it measures. The reads below must keep the writer's order exactly,
    // because the arrays carry no marks by which a slip could be noticed.
    list.textureCount = std::get<0>(values);
    list.textureIDs = reader.ReadArrayInPlace<int32_t>(list.textureCount);
    list.textureDimensions = reader.ReadArrayInPlace<int32_t>(list.textureCount);
    list.textureBindPoints = reader.ReadArrayInPlace<int32_t>(list.textureCount);
    list.textureSamplerBindPoints = reader.ReadArrayInPlace<int32_t>(list.textureCount);
    list.builtinSamplerCount = reader.Read<uint32_t>();
    list.builtinSamplers = reader.ReadArrayInPlace<uint32_t>(list.builtinSamplerCount);
    list.builtinSamplerBindPoints = reader.ReadArrayInPlace<int32_t>(list.builtinSamplerCount);
    list.bufferCount = reader.Read<uint32_t>();
    list.bufferHandles = reader.ReadArrayInPlace<int32_t>(list.bufferCount);
    list.bufferBindPoints = reader.ReadArrayInPlace<int32_t>(list.bufferCount);
    list.bufferExtras = reader.ReadArrayInPlace<uint64_t>(list.bufferCount);
    list.uavCount = reader.Read<uint32_t>();
    list.uavBufferHandles = reader.ReadArrayInPlace<int32_t>(list.uavCount);
    list.uavTextureIDs = reader.ReadArrayInPlace<int32_t>(list.uavCount);
    list.uavDimensions = reader.ReadArrayInPlace<int32_t>(list.uavCount);
    // The mip levels are single bytes, padded to a multiple of 4 so that the 32-bit array behind
    // them stays aligned: 5 entries take 8 bytes, 4 entries take 4. Just the first uavCount bytes
    // have a meaning.
    list.uavMipLevels = list.uavCount > 0 ? reader.ReadArrayInPlace<uint8_t>(RoundUpToMultiple(list.uavCount, 4)) : nullptr;
    list.uavBindPoints = reader.ReadArrayInPlace<int32_t>(list.uavCount);
    list.uavExtras = reader.ReadArrayInPlace<uint64_t>(list.uavCount);
    // One test at the end covers all the reads above, since a reader that broke stays broken. None
    // of the pointers is followed before it.
    if (!reader.IsBroken())
        device.BindComputeResourceList(list);
}
NUVRO_GFX_EXECUTE(UpdateComputeResources)
{
    CallIfWhole(reader, values, [&](const auto& cell) { if (cell != nullptr) device.UpdateComputeResources(cell->real); });
}
NUVRO_GFX_EXECUTE(DispatchComputeProgram)
{
    CallIfWhole(reader, values, [&](ClientComputeProgram* cell, uint32_t x, uint32_t y, uint32_t z) {
        // A null cell is skipped on this side, so a dispatch without a program costs the client no
        // test and does not reach the device.
        if (cell != nullptr)
            device.DispatchComputeProgram(cell->real, x, y, z);
    });
}
NUVRO_GFX_EXECUTE(DispatchComputeProgramIndirect)
{
    CallIfWhole(reader, values, [&](ClientComputeProgram* cell, GfxBuffer* arguments, uint32_t offset) {
        if (cell != nullptr)
            device.DispatchComputeProgramIndirect(cell->real, arguments, offset);
    });
}
NUVRO_GFX_EXECUTE(DrawProcedural)
{
    CallIfWhole(reader, values, [&](int32_t topology, int32_t vertexCount, int32_t instanceCount) {
        device.DrawProcedural(static_cast<GfxPrimitiveType>(topology), vertexCount, instanceCount);
    });
}
NUVRO_GFX_EXECUTE(DrawProceduralIndirect)
{
    CallIfWhole(reader, values, [&](int32_t topology, GfxBuffer* arguments, uint32_t offset) {
        device.DrawProceduralIndirect(static_cast<GfxPrimitiveType>(topology), arguments, offset);
    });
}
NUVRO_GFX_EXECUTE(DrawProceduralIndexed)
{
    CallIfWhole(reader, values, [&](int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount) {
        // The stream has the topology first and the device takes the index buffer first. The
        // lambda's typed parameters follow the stream's order, and the swap is made in the call.
        device.DrawProceduralIndexed(indexBuffer, static_cast<GfxPrimitiveType>(topology), indexCount, instanceCount);
    });
}
NUVRO_GFX_EXECUTE(DrawProceduralIndexedIndirect)
{
    CallIfWhole(reader, values, [&](int32_t topology, GfxBuffer* indexBuffer, GfxBuffer* arguments, uint32_t offset) {
        device.DrawProceduralIndexedIndirect(indexBuffer, static_cast<GfxPrimitiveType>(topology), arguments, offset);
    });
}
NUVRO_GFX_EXECUTE(SetRenderTargets)
{
    const auto& [setup] = values;
    // The setup names the client's proxies. TranslateRenderTargets turns them into real surfaces
    // here, on the render thread, where the commands that created them have already run.
    if (!reader.IsBroken())
        ApplyRenderTargets(device, TranslateRenderTargets(device, setup));
}
NUVRO_GFX_EXECUTE(AllocRenderSurface)
{
    const auto& [proxy, color] = values;
    // The device's allocation is kept in the proxy, where the surface commands that follow look
    // for the real surface. The test keeps out a pointer that is not one of the client's proxies.
    if (!reader.IsBroken() && AsSurfaceProxy(proxy) != nullptr)
        proxy->platformData = device.AllocRenderSurface(color);
}
NUVRO_GFX_EXECUTE(DeallocRenderSurface)
{
    const auto& [proxy] = values;
    if (reader.IsBroken() || AsSurfaceProxy(proxy) == nullptr)
        return;
    // The real surface is found through the proxy, so it has to be given back first. The proxy is
    // freed on this thread, after the last command that could have used it in this stream.
    device.DeallocRenderSurface(RealSurfaceOf(proxy));
    FreeSurfaceProxy(proxy);
}
NUVRO_GFX_EXECUTE(CreateColorSurfacePlatform)
{
    const auto& format = std::get<0>(values);
    const auto& proxy = std::get<1>(values);
    const auto& result = std::get<2>(values);
    CreateSurfaceFromProxy(reader, proxy, result, [&](RenderSurfaceBase* real) { return device.CreateColorSurfacePlatform(real, GraphicsFormat(format)); });
    // On the main stream a caller is waiting for the result. When the command is replayed from
    // another stream nobody waits, and a signal would be left over and wake the next waiter too
    // soon.
    if (m_CurrentStream == m_MainStream)
        SignalCompletion();
}
NUVRO_GFX_EXECUTE(CreateDepthSurfacePlatform)
{
    const auto& format = std::get<0>(values);
    const auto& proxy = std::get<1>(values);
    const auto& result = std::get<2>(values);
    CreateSurfaceFromProxy(reader, proxy, result, [&](RenderSurfaceBase* real) { return device.CreateDepthSurfacePlatform(real, DepthBufferFormat(format)); });
    // The same rule as for a colour surface: one signal for one waiting caller, and none when the
    // command comes from a stream other than the main one.
    if (m_CurrentStream == m_MainStream)
        SignalCompletion();
}
NUVRO_GFX_EXECUTE(DestroyRenderSurfacePlatform)
{
    const auto& [proxy] = values;
    if (!reader.IsBroken())
        device.DestroyRenderSurfacePlatform(RealSurfaceOf(proxy));
}
NUVRO_GFX_EXECUTE(AttachSurfaceToTextureID)
{
    const auto& [proxy, previous, header] = values;
    if (reader.IsBroken() || proxy == nullptr)
        return;
    // The header comes by value with the command, as it was when the client sent it. The client
    // goes on without waiting and may have changed the proxy since, so reading the header from the
    // proxy here could give a later state. The real surface must have it before it is attached.
    CopySurfaceHeaderToReal(*proxy, header);
    device.AttachSurfaceToTextureID(RealSurfaceOf(proxy), previous);
}
NUVRO_GFX_EXECUTE(CopyRenderSurfaceRecord)
{
    const auto& [destination, source] = values;
    // Both sides are turned into real surfaces, so the copy is made between the device's records;
    // the client's proxies are not changed by it.
    if (!reader.IsBroken())
        device.CopyRenderSurfaceRecord(RealSurfaceOf(destination), RealSurfaceOf(source));
}
NUVRO_GFX_EXECUTE(SetColorSurfaceOption)
{
    CallIfWhole(reader, values, [&](RenderSurfaceBase* proxy, int32_t option, int32_t value) { device.SetColorSurfaceOption(RealSurfaceOf(proxy), option, value); });
}
NUVRO_GFX_EXECUTE(SetDepthSurfaceOption)
{
    CallIfWhole(reader, values, [&](RenderSurfaceBase* proxy, int32_t option, int32_t value) { device.SetDepthSurfaceOption(RealSurfaceOf(proxy), option, value); });
}
NUVRO_GFX_EXECUTE(SetColorSurfaceClearParams)
{
    const auto& [proxy, r, g, b, a] = values;
    ColorRGBAf color;
    color.r = r;
    color.g = g;
    color.b = b;
    color.a = a;
    if (!reader.IsBroken())
        device.SetColorSurfaceClearParams(RealSurfaceOf(proxy), color);
}
NUVRO_GFX_EXECUTE(SetDepthSurfaceClearParams)
{
    const auto& [proxy, depth, stencil] = values;
    if (!reader.IsBroken())
        device.SetDepthSurfaceClearParams(RealSurfaceOf(proxy), depth, stencil);
}
NUVRO_GFX_EXECUTE(ScaleRenderSurface)
{
    const auto& [proxy, widthScale, heightScale] = values;
    if (!reader.IsBroken())
        device.ScaleRenderSurface(RealSurfaceOf(proxy), widthScale, heightScale);
}
NUVRO_GFX_EXECUTE(SetSurfaceFlags)
{
    const auto& [proxy, flags, mask] = values;
    if (!reader.IsBroken())
        device.SetSurfaceFlags(RealSurfaceOf(proxy), flags, mask);
}
NUVRO_GFX_EXECUTE(SetRenderSurfaceFlags)
{
    const auto& [proxy, flags] = values;
    if (!reader.IsBroken())
        device.SetRenderSurfaceFlags(RealSurfaceOf(proxy), flags);
}
NUVRO_GFX_EXECUTE(ResolveColorSurface)
{
    // The handles wrap real surfaces and not the proxies, because the device knows nothing of the
    // proxies. Building them before the test has no effect on the device; a broken command just
    // drops them.
    RenderSurfaceHandle source(RealSurfaceOf(std::get<0>(values)));
    RenderSurfaceHandle destination(RealSurfaceOf(std::get<1>(values)));
    if (!reader.IsBroken())
        device.ResolveColorSurface(source, destination);
}
NUVRO_GFX_EXECUTE(ResolveDepthIntoTexture)
{
    RenderSurfaceHandle source(RealSurfaceOf(std::get<0>(values)));
    RenderSurfaceHandle destination(RealSurfaceOf(std::get<1>(values)));
    if (!reader.IsBroken())
        device.ResolveDepthIntoTexture(source, destination);
}
NUVRO_GFX_EXECUTE(DiscardContents)
{
    RenderSurfaceHandle surface(RealSurfaceOf(std::get<0>(values)));
    if (!reader.IsBroken())
        device.DiscardContents(surface);
}
NUVRO_GFX_EXECUTE(SetBackBufferColorDepthSurface)
{
    const auto& [color, depth, colorProxy, depthProxy] = values;
    // Two pairs arrive: the surfaces to use and the client's back-buffer proxies, so that the
    // helper can set the first on the device and bring the second into line with them.
    if (!reader.IsBroken())
        SetRealBackBuffers(device, color, depth, colorProxy, depthProxy);
}
NUVRO_GFX_EXECUTE(SetCurrentFrameData)
{
    const auto& [parameters] = values;
    if (!reader.IsBroken())
        device.SetCurrentFrameData(parameters);
}
NUVRO_GFX_EXECUTE(GrabIntoRenderSurface)
{
    const auto& [proxy, x, y, width, height] = values;
    RenderSurfaceHandle surface(RealSurfaceOf(proxy));
    if (!reader.IsBroken())
        device.GrabIntoRenderSurface(surface, x, y, width, height);
}
NUVRO_GFX_EXECUTE(ReadbackImage)
{
    const auto& [image, x, y, width, height, destinationX, destinationY, result] = values;
    // The image belongs to the caller and is written by this thread. Both it and the result stay
    // in place because the caller is waiting for the signal.
    if (!reader.IsBroken() && image != nullptr && result != nullptr)
        *result = device.ReadbackImage(*image, x, y, width, height, destinationX, destinationY) ? 1 : 0;
    // The caller waits on the live ring; a list never carries these.
    if (m_CurrentStream == m_MainStream)
        SignalCompletion();
}
NUVRO_GFX_EXECUTE(ReadPixelsIntoImage)
{
    const auto& [image, x, y, width, height, destinationX, destinationY, result] = values;
    if (!reader.IsBroken() && image != nullptr && result != nullptr)
        *result = device.ReadPixelsIntoImage(*image, x, y, width, height) ? 1 : 0;
    // The caller waits on the live ring; a list never carries these.
    if (m_CurrentStream == m_MainStream)
        SignalCompletion();
}
NUVRO_GFX_EXECUTE(RegisterNativeTexture)
{
    const auto& [texture, native, dimension] = values;
    if (reader.IsBroken())
        return;
    // The native handle travels as a stream value and is cast back to a pointer-sized integer. The
    // texture behind it is not touched here, so it must exist when the command runs and not just
    // when it was sent.
    device.RegisterNativeTexture(texture, static_cast<intptr_t>(native), static_cast<TextureDimension>(dimension));
}
NUVRO_GFX_EXECUTE(UnregisterNativeTexture)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.UnregisterNativeTexture(value); });
}
NUVRO_GFX_EXECUTE(UploadTextureSubData2D)
{
    const auto& [texture, size, mip, x, y, width, height, format] = values;
    // The size is sent as its own value and is used twice, to fetch the bytes and to tell the
    // device how many there are, so the two cannot differ.
    const void* data = ReadBufferData(reader, size, false);
    if (!reader.IsBroken())
        device.UploadTextureSubData2D(texture, static_cast<const uint8_t*>(data), size, mip, x, y, width, height, static_cast<GraphicsFormat>(format));
    ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(UploadTexture2D)
{
    const auto& [texture, size, dimension, width, height, format, mipCount, flags, hasData] = values;
    // Without data nothing is read and the device is called with a null pointer, while `size`
    // still tells it how large the data would have been.
    const void* data = hasData != 0 ? ReadBufferData(reader, size, (flags & 1) != 0) : nullptr;
    if (!reader.IsBroken())
        device.UploadTexture2D(texture, static_cast<TextureDimension>(dimension), static_cast<const uint8_t*>(data), size, width, height, static_cast<GraphicsFormat>(format), mipCount, flags);
    ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(UploadTextureCube)
{
    const auto& [texture, faceSize, width, format, mipCount, flags, hasData] = values;
    // The size sent is that of one face, and the block holds six of them in a row: faces of 1024
    // bytes make 6144 bytes to read. The device gets the size of one face, not the total.
    const void* data = hasData != 0 ? ReadBufferData(reader, faceSize * 6, (flags & 1) != 0) : nullptr;
    if (!reader.IsBroken())
        device.UploadTextureCube(texture, static_cast<const uint8_t*>(data), faceSize, width, static_cast<GraphicsFormat>(format), mipCount, flags);
    ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(UploadTexture3D)
{
    const auto& [texture, size, width, height, depth, format, mipCount, flags, hasData] = values;
    const void* data = hasData != 0 ? ReadBufferData(reader, size, (flags & 1) != 0) : nullptr;
    if (!reader.IsBroken())
        device.UploadTexture3D(texture, static_cast<const uint8_t*>(data), size, width, height, depth, static_cast<GraphicsFormat>(format), mipCount, flags);
    ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(UploadTexture2DArray)
{
    const auto& [texture, elementSize, width, height, elements, format, mipCount, flags, hasData] = values;
    // The size sent is that of one element, and the bytes to read are that size times the element
    // count. A negative count is taken as 0: cast straight to an unsigned type, -1 would become an
    // enormous number of elements.
    const uint32_t size = static_cast<uint32_t>(elementSize * static_cast<uint64_t>(elements > 0 ? elements : 0));
    const void* data = hasData != 0 ? ReadBufferData(reader, size, (flags & 1) != 0) : nullptr;
    if (!reader.IsBroken())
        device.UploadTexture2DArray(texture, static_cast<const uint8_t*>(data), elementSize, width, height, elements, static_cast<GraphicsFormat>(format), mipCount, flags);
    ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(UploadTextureCubeArray)
{
    const auto& [texture, elementSize, width, cubeCount, format, mipCount, flags, hasData] = values;
    // The count is in cubes, while the size is that of one face, so 2 cubes make 12 elements in
    // the block. The device is given the count in cubes again.
    const int32_t elements = cubeCount * 6;
    const uint32_t size = static_cast<uint32_t>(elementSize * static_cast<uint64_t>(elements > 0 ? elements : 0));
    const void* data = hasData != 0 ? ReadBufferData(reader, size, (flags & 1) != 0) : nullptr;
    if (!reader.IsBroken())
        device.UploadTextureCubeArray(texture, static_cast<const uint8_t*>(data), elementSize, width, cubeCount, static_cast<GraphicsFormat>(format), mipCount, flags);
    ReleaseBufferData(reader);
}
NUVRO_GFX_EXECUTE(DeleteTexture)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.DeleteTexture(value); });
}
NUVRO_GFX_EXECUTE(GenerateMips)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.GenerateMips(value); });
}
NUVRO_GFX_EXECUTE(CopyTexture)
{
    const auto& [source, last] = values;
    if (!reader.IsBroken())
        device.CopyTexture(source, last);
}
NUVRO_GFX_EXECUTE(CopyTextureElement)
{
    // Two groups of four, each a texture and three integers, first for the source and then for the
    // destination. Six of the parameters have the same type, so a change of order in the payload
    // would not be caught by the compiler.
    CallIfWhole(reader, values, [&](TextureID source, int32_t a0, int32_t a1, int32_t a2, TextureID destination, int32_t b0, int32_t b1, int32_t b2) {
        device.CopyTextureElement(source, a0, a1, a2, destination, b0, b1, b2);
    });
}
NUVRO_GFX_EXECUTE(SubmitPendingCommands)
{
    device.SubmitPendingCommands();
}
NUVRO_GFX_EXECUTE(BeginFrame)
{
    device.BeginFrame();
}
NUVRO_GFX_EXECUTE(EndFrame)
{
    device.EndFrame();
}
NUVRO_GFX_EXECUTE(InvokeDeviceCallback)
{
    const auto& [callback] = values;
    if (callback != nullptr)
        callback(device, 1);
}
NUVRO_GFX_EXECUTE(RequestPresent)
{
    const auto& [wait, argument, frame] = values;
    if (reader.IsBroken())
        return;
    // An argument of -1 stands for a plain present; any other value is handed to RequestPresent.
    if (argument == -1)
        device.PresentFrame();
    else
        device.RequestPresent(argument);
    // The semaphore is signalled just for a present whose sender asked to wait. One signal too
    // many would let a later wait go through at once.
    if (wait)
        m_PresentSemaphore.Signal();
    // The number is published after the present call with release order, so a thread that loads it
    // with acquire knows that the call for that frame has returned.
    m_LastPresentedFrame.store(frame, std::memory_order_release);
}
NUVRO_GFX_EXECUTE(InvokeRegisteredCallbacks)
{
    const auto& [callbacks] = values;
    // The callbacks were listed when the command was recorded and run in that order. An entry is
    // called without a test, so the list must not contain a null.
    for (GfxDeviceCallback callback : callbacks)
        callback(device, 1);
}
NUVRO_GFX_EXECUTE(Flush)
{
    device.Flush();
}
NUVRO_GFX_EXECUTE(Finish)
{
    device.Finish();
    // Waiting for the device to finish makes sense for a caller on the main stream, which is woken
    // once the device has returned. Replayed from another stream, the command still finishes the
    // device but signals nobody.
    if (m_CurrentStream == m_MainStream)
        SignalCompletion();
}
NUVRO_GFX_EXECUTE(InsertCPUFence)
{
    // The new fence is stored before the semaphore is signalled, so a thread woken by the signal
    // finds its fence already passed. The other way round it could wake, read the old number and
    // have to wait for a signal that has been used up. NextFenceID gives the successor, so fences
    // have to be inserted in the order of their numbers.
    m_PassedFence.store(NextFenceID(m_PassedFence.load(std::memory_order_relaxed)), std::memory_order_release);
    m_FenceSemaphore.Signal();
}
NUVRO_GFX_EXECUTE(SetGlobalDepthBias)
{
    const auto& [bias, last] = values;
    if (!reader.IsBroken())
        device.SetGlobalDepthBias(bias, last);
}
NUVRO_GFX_EXECUTE(SetWireframe)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.SetWireframe(value); });
}
NUVRO_GFX_EXECUTE(ImmediateVertex)
{
    CallIfWhole(reader, values, [&](float x, float y, float z) { device.ImmediateVertex(x, y, z); });
}
NUVRO_GFX_EXECUTE(ImmediateNormal)
{
    CallIfWhole(reader, values, [&](float x, float y, float z) { device.ImmediateNormal(x, y, z); });
}
NUVRO_GFX_EXECUTE(ImmediateTexCoordAll)
{
    CallIfWhole(reader, values, [&](float x, float y, float z) { device.ImmediateTexCoordAll(x, y, z); });
}
NUVRO_GFX_EXECUTE(ImmediateColor)
{
    CallIfWhole(reader, values, [&](float r, float g, float b, float a) { device.ImmediateColor(r, g, b, a); });
}
NUVRO_GFX_EXECUTE(ImmediateTexCoord)
{
    CallIfWhole(reader, values, [&](int32_t unit, float x, float y, float z) { device.ImmediateTexCoord(unit, x, y, z); });
}
NUVRO_GFX_EXECUTE(ImmediateBegin)
{
    const auto& [type, second] = values;
    if (!reader.IsBroken())
        device.ImmediateBegin(static_cast<GfxPrimitiveType>(type), second);
}
NUVRO_GFX_EXECUTE(ImmediateEnd)
{
    device.ImmediateEnd();
}
NUVRO_GFX_EXECUTE(ResetFrameStats)
{
    device.ResetFrameStats();
}
NUVRO_GFX_EXECUTE(BeginFrameStats)
{
    device.BeginFrameStats();
    // The count of ticks spent waiting starts again with the frame, so that EndFrameStats takes
    // off the waiting done since this point and none from earlier frames.
    ZeroGfxRenderThreadWaitTicks();
}
NUVRO_GFX_EXECUTE(EndFrameStats)
{
    // The render thread's time is what it spent on commands, not waiting for them.
    device.EndFrameStats();
    // If the span between begin and end is 10 ms and the thread waited 4 ms of it for commands, 6
    // ms remain. The subtraction comes after EndFrameStats, when the device has closed its own
    // measurement.
    device.GetFrameStats().SubtractWaitTime(TicksToSeconds(GetGfxRenderThreadWaitTicks()));
}
NUVRO_GFX_EXECUTE(SaveFrameStats)
{
    device.SaveFrameStats();
}
NUVRO_GFX_EXECUTE(RestoreFrameStats)
{
    device.RestoreFrameStats();
}
NUVRO_GFX_EXECUTE(SynchronizeFrameStats)
{
    // The copy is made under the lock because another thread may read it while this one goes on.
    // The device's own stats are used on this thread alone here, so the reader needs the copy and
    // not the original.
    Mutex::AutoLock lock(m_StatsLock);
    m_StatsCopy = device.GetFrameStats();
}
NUVRO_GFX_EXECUTE(Quit)
{
    // The sender is told that the commands before this one are done. RunCommand gives kEndRun for
    // this id, so the loop stops after its closing marks and reads nothing more from the stream.
    SignalCompletion();
}
NUVRO_GFX_EXECUTE(DynVBOChunk)
{
    // The chunk's values are read by ThreadedDynamicVBO, which also knows how they were written,
    // so both sides of that layout are kept in one class. The reader is passed on, and a break
    // inside it is noticed by RunCommand.
    ThreadedDynamicVBO::ExecuteChunk(reader, device);
}
NUVRO_GFX_EXECUTE(DynVBODrawChunk)
{
    const auto& [declaration] = values;
    // The chunk was already taken by DynVBOChunk, so skipping the draw on a device in an invalid
    // state leaves nothing behind in the stream.
    if (device.IsValidState())
    {
        DynamicVBO& real = device.GetDynamicVBO();
        if (declaration != nullptr)
            real.DrawChunkWithDeclaration(declaration);
        else
            real.DrawChunk();
    }
}
NUVRO_GFX_EXECUTE(DynVBOFreePooled)
{
    // The device is asked first, since a device without a dynamic VBO has no pool to free.
    if (device.HasDynamicVBO())
        device.GetDynamicVBO().FreePooledMemory();
}
NUVRO_GFX_EXECUTE(DisplayListCall)
{
    const auto& [list] = values;
    if (list == nullptr)
        return;
    // Patch blocks follow the list's pointer in the order of the kinds. A kind whose size is 0 has
    // no block in the stream, so it is skipped without a read. The sizes come from the list
    // itself, and so the writer must have used the same list in the same state.
    for (int kind = 0; kind < kGpuPatchKindCount; ++kind)
    {
        const uint32_t size = list->GetPatchBlockSize(kind);
        if (size == 0)
            continue;
        const void* block = reader.ReserveSlot(size, 4);
        // The patches have to be in the list before it is replayed, since the replay runs the
        // list's own recorded commands. If the slot is cut off the reader is broken, and the
        // replay below does not happen.
        if (block != nullptr)
            list->ApplyPatchBlock(kind, static_cast<const uint8_t*>(block));
    }
    if (!reader.IsBroken())
        ReplayDisplayList(*list);
    // The command holds one reference to the list and gives it up on the broken path as well. It
    // comes after the replay, which may otherwise lose the list it is reading.
    list->Release();
}
NUVRO_GFX_EXECUTE(DisplayListEnd)
{
    // This id makes RunCommand return kEndRun: the run of the recorded list stops here, and the
    // stream that called the list goes on with its next command.
    reader.Release();
}
NUVRO_GFX_EXECUTE(ReleaseThreadOwnership)
{
    // The command is named from the client's side: the client releases the device, so this thread
    // acquires it. The thread id is recorded before the signal, so that the client, once it goes
    // on, already finds the render thread set.
    device.AcquireThreadOwnership();
    SetGfxDeviceRenderThread(Thread::GetCurrentThreadID());
    SignalCompletion();
}
NUVRO_GFX_EXECUTE(AcquireThreadOwnership)
{
    // The reverse of the handler above: the client is about to acquire the device, so this thread
    // lets go of it first. Signalling before that would let two threads hold the device at once.
    device.ReleaseThreadOwnership();
    SignalCompletion();
}
NUVRO_GFX_EXECUTE(IssuePluginEvent)
{
    CallIfWhole(reader, values, [&](const auto& value) { device.IssuePluginEvent(value); });
}
NUVRO_GFX_EXECUTE(IssuePluginEventAndData)
{
    const auto& [callback, record] = values;
    if (reader.IsBroken())
        return;
    // The event's bytes are copied to the stack, so the callback gets a block it may write to and
    // the stream's values stay as they were. The block ends with this call: a callback that needs
    // the data later has to copy it.
    GfxPluginEventRecord copy = record;
    device.IssuePluginEventAndData(callback, copy.bytes);
}
NUVRO_GFX_EXECUTE(IssuePluginEventWithCallback)
{
    const auto& [callback, eventId, last] = values;
    if (!reader.IsBroken())
        device.IssuePluginEventWithCallback(callback, eventId, last);
}
NUVRO_GFX_EXECUTE(InvokePluginRenderingCallback)
{
    const auto& [callback, last] = values;
    if (!reader.IsBroken())
        device.InvokePluginRenderingCallback(callback, last);
}
NUVRO_GFX_EXECUTE(CreateGpuProgram)
{
    // The command itself is just a nudge, and no value of it is used here; the work to be done is
    // found by ServeProgramCreations.
    ServeProgramCreations();
}
NUVRO_GFX_EXECUTE(ScheduleAsyncUpload)
{
    const auto& [request, last] = values;
    if (!reader.IsBroken())
        device.ScheduleAsyncUpload(request, last);
}
NUVRO_GFX_EXECUTE(UploadTextureDataAsync)
{
    const auto& [request, ticket, settings] = values;
    if (!reader.IsBroken())
        device.UploadTextureDataAsync(request, ticket, settings);
}
NUVRO_GFX_EXECUTE(AsyncUploadTimeSlicedUpdate)
{
    const auto& [milliseconds, settings] = values;
    if (!reader.IsBroken())
        device.AsyncUploadTimeSlicedUpdate(milliseconds, settings);
}

#undef NUVRO_GFX_EXECUTE

template<GfxCommand Id>
GfxDeviceWorker::CommandEnd GfxDeviceWorker::RunCommand(GfxDeviceWorker& worker, ThreadedStreamBuffer& stream, int32_t)
{
    // The command's reader is made after its leading values, broken where they were cut
    // off: a handler's tests of values taken whole then fold away.
    bool broken = false;
    // The leading values are read before a reader exists, straight from the stream, with the
    // outcome in a local flag. The id is a template argument, so the set of values to read is
    // fixed when this is compiled, and the unnamed id parameter is there to give all entries of
    // the table the same signature.
    const auto values = GfxCommandPayload<Id>::ReadAtCommandStart(stream, broken);
    GfxCommandReader reader(stream);
    if (broken)
        reader.MarkBroken();
    worker.Execute<Id>(*worker.m_Device, reader, values);
    // This one test catches a break in the leading values as well as one in what the handler read
    // itself. It is why the handlers can just return when the reader is broken, without reporting
    // it.
    if (reader.IsBroken())
        return CommandEnd::kStreamBroke;
    // Which of the two is returned is known at compile time for each command, so just Quit and
    // DisplayListEnd end a run in the normal way.
    return Id == kGfxCmd_Quit || Id == kGfxCmd_DisplayListEnd ? CommandEnd::kEndRun : CommandEnd::kGoOn;
}

// The commands the loop runs itself, without the table's call and the run's frame: the
// state binds and the viewport and scissor that a renderer makes around most draws, each
// of plain values that a full record's room holds whole after the id, so that a command
// found with that room takes its values without a check. None of them ends a run or reads
// past its values.
#define NUVRO_GFX_LOOP_COMMANDS(X) \
    X(SetBlendState) \
    X(SetDepthState) \
    X(SetStencilState) \
    X(SetRasterState) \
    X(SetViewport) \
    X(SetScissorRect) \
    X(DisableScissor)

template<GfxCommand Id>
[[gnu::always_inline]] inline void GfxDeviceWorker::RunCommandInLoop(ThreadedStreamBuffer& stream, const uint8_t* values)
{
    using Payload = GfxCommandPayload<Id>;
    // The whole basis of taking the values unchecked: the loop has seen that a full draw record's
    // bytes are there, and the id with the longest form of these values must fit in them. A
    // command that grows too large, or gets a value that is not plain, fails to compile here and
    // has to leave the loop's list.
    static_assert(Payload::kPlain && sizeof(int32_t) + Payload::kPlainBound <= kGfxOneRangeDrawRecordSize,
        "a command run in the loop has plain values that a full record's room holds after its id");
    const typename Payload::Values taken = Payload::TakeWhole(stream, values);
    GfxCommandReader reader(stream);
    // TakeWhole has moved the read position past the values, so this is where the next command
    // begins. The assertion below compares against it.
    const uint32_t end = stream.GetReadPosition();
    Execute<Id>(*m_Device, reader, taken);
    // The handler read nothing past the values: the loop never looks at this reader, so
    // a read cut off there would go unreported.
    DebugAssert(stream.GetReadPosition() == end && !reader.IsBroken());
}

template<bool kCommitId>
[[gnu::always_inline]] inline bool GfxDeviceWorker::RunCommandInLoop(ThreadedStreamBuffer& stream, const uint8_t* values, int32_t id)
{
    // `values` points just behind the id in both uses. With kCommitId the id has been looked at
    // but not consumed yet, and it is consumed inside the matching case alone: an id that is not
    // in the list leaves the stream where it was, so the loop can read it again from its start.
    switch (id)
    {
#define NUVRO_GFX_RUN_IN_LOOP(name) \
    case kGfxCmd_##name: \
        if constexpr (kCommitId) \
            stream.CommitRead(sizeof(id)); \
        RunCommandInLoop<kGfxCmd_##name>(stream, values); \
        return true;
        NUVRO_GFX_LOOP_COMMANDS(NUVRO_GFX_RUN_IN_LOOP)
#undef NUVRO_GFX_RUN_IN_LOOP
        default:
            return false;
    }
}

[[gnu::always_inline]] inline int32_t GfxDeviceWorker::RunFollowingCommandsInLoop(ThreadedStreamBuffer& stream, int32_t id, int& count)
{
    // None of these waits, so the loop's marks after them (the last command, the read done,
    // the release when due) are those it would make after each: made once for the run. A
    // draw's record (its first word below every id, or a short one's above) or another
    // command ends it.
    while (count < kCommandsPerRelease)
    {
        // Each command is tried just when a full draw record's room is there, the same condition
        // under which the loop takes the first one. Near the end of the published bytes this gives
        // null, and the loop goes on with its checked reads.
        const uint8_t* record = stream.GetReadRoom(kGfxOneRangeDrawRecordSize);
        if (record == nullptr)
            break;
        int32_t next;
        std::memcpy(&next, record, sizeof(next));
        // This stops at the first word that is not the id of a listed command, before anything of
        // it was consumed. `count` has not moved either, so the loop's own step counts that
        // command.
        if (!RunCommandInLoop<true>(stream, record + sizeof(next), next))
            break;
        id = next;
        // The count rises just after a command has run, and the loop's condition keeps it from
        // passing kCommandsPerRelease. That matters because RunCommands tests for the exact value
        // when it decides on the release. Starting at 5 and running three more commands leaves 8,
        // the number of the last one run.
        ++count;
    }
    return id;
}

GfxDeviceWorker::CommandEnd GfxDeviceWorker::RunUnhandledCommand(GfxDeviceWorker& worker, ThreadedStreamBuffer&, int32_t id)
{
    // An unknown id is reported and the run goes on with the bytes right after it. Nothing is
    // known about the values such a command might have had, so none are skipped.
    worker.OnUnhandledCommand(id);
    return CommandEnd::kGoOn;
}

// Inlined into the command loop, its one caller (once for each kind of record): out of line
// the run's values no longer fit the registers the device's calls keep, and each run pays a
// call and a frame.
template<bool ShortRecords>
[[gnu::always_inline]] inline int GfxDeviceWorker::RunOneRangeDraws(ThreadedStreamBuffer& stream, const uint8_t* record, int count)
{
    // The kept input and the device do not change in a run of these draws (only a whole
    // draw keeps an input), so they are read once and held where the device's calls
    // leave them; the run's place is a local, committed once. It takes the records that
    // are all there and stops where the release count is due, so that the loop's
    // bookkeeping after it (the done mark, the release) is the same as after one command.
    // The run's end, the nearer of the room's end and the record at which the release is
    // due, is set at its start, so that each draw tests one bound and keeps one place. A
    // full record is handed to the device where it lies; a short one's topology, first index
    // and index count go into one local range whose other words stay the zeros the record
    // leaves out. A record of the other kind or a command ends the run.
    constexpr uint32_t kRecordSize = ShortRecords ? kGfxShortRangeDrawRecordSize : kGfxOneRangeDrawRecordSize;
    const GfxDrawInput& input = *m_CurrentDrawInput;
    GfxDevice& device = *m_Device;
    GfxBuffer* const indexBuffer = input.indexBuffer;
    const uint32_t indexSize = input.indexSize;
    const VertexStreamSource* const streams = input.streams;
    const int streamCount = input.streamCount;
    VertexDeclaration* const declaration = input.declaration;
    // At least the first record is there and due (the loop found a full record's size
    // there), else the run's end would lie at or before its start and the loop would pass it.
    DebugAssert(count >= 1 && count <= kCommandsPerRelease && stream.GetReadRoomSize() >= kGfxOneRangeDrawRecordSize);
    // `count` is the number of the first record here, so that record itself is still to be taken:
    // with 2 commands left after it before the release, kCommandsPerRelease - count + 1 gives 3.
    // The division drops a record that is only partly there, which stays in the stream for the
    // loop.
    const uint32_t records = std::min<uint32_t>(stream.GetReadRoomSize() / kRecordSize, static_cast<uint32_t>(kCommandsPerRelease - count + 1));
    // `next` moves in steps of whole records and `end` lies a whole number of them ahead, so the
    // test for equality cannot be jumped over.
    const uint8_t* const end = record + records * kRecordSize;
    alignas(16) DrawBuffersRange range;
    const uint8_t* next = record;
    if constexpr (ShortRecords)
    {
        // A short record's two words are loaded once, for the test of the next record's first
        // word and then for its range. A short record's first word is negative as a signed word.
        uint64_t words;
        std::memcpy(&words, next, sizeof(words));
        for (;;)
        {
            // The words the record leaves out are not written again for each draw. The device gets
            // the range through a const pointer, so their zeros last for the whole run.
            TakeShortRangeDrawRecord(words, range);
            device.DrawBuffers(indexBuffer, indexSize, streams, streamCount, &range, 1, declaration);
            next += kRecordSize;
            if (next == end)
                break;
            std::memcpy(&words, next, sizeof(words));
            // The lower 32 bits are the record's first word. If it is not negative, the next bytes
            // are a full record or a command; they were looked at but not consumed, and `next`
            // still points at their start.
            if (static_cast<int32_t>(words) >= 0)
                break;
        }
    }
    else
    {
        for (;;)
        {
            // The record has the layout of a DrawBuffersRange, so the device reads it in place and
            // nothing is copied. This needs the record to start at an address aligned for that
            // type, and the stream's bytes to stay until CommitRead below.
            device.DrawBuffers(indexBuffer, indexSize, streams, streamCount, reinterpret_cast<const DrawBuffersRange*>(next), 1, declaration);
            next += kRecordSize;
            if (next == end)
                break;
            // A full record's first word is below the topology limit.
            uint32_t first;
            // The word is compared unsigned, so a command's id and a short record's first word,
            // which is above every id, both end the run with one test.
            std::memcpy(&first, next, sizeof(first));
            if (first >= kGfxOneRangeDrawTopologyLimit)
                break;
        }
    }
    // The read position moves once for the whole run, after the last draw. Until then the writer
    // cannot get back any of the bytes that the device was reading.
    const uint32_t taken = static_cast<uint32_t>(next - record);
    stream.CommitRead(taken);
    // The result is the number of the last record drawn, not of the next one, since the loop adds
    // 1 itself. Entered with 5 and having drawn three records, it returns 7, and the next command
    // is number 8.
    return count + static_cast<int>(taken / kRecordSize) - 1;
}

GfxDeviceWorker::CommandEnd GfxDeviceWorker::RunOneRangeDrawInPieces(ThreadedStreamBuffer& stream, uint32_t first)
{
    // The record's first word was read as an id; the rest of it (of a full or a short
    // record) follows in one 4-aligned slot, which the client wrote before the ring's end.
    // A short record's range keeps the default zeros of the words it leaves out.
    const bool isShort = first >= kGfxShortRangeDrawMarker;
    const uint32_t restSize = (isShort ? kGfxShortRangeDrawRecordSize : kGfxOneRangeDrawRecordSize) - sizeof(first);
    GfxCommandReader reader(stream);
    const void* rest = reader.ReserveSlot(restSize, 4);
    if (rest == nullptr)
        return CommandEnd::kStreamBroke;
    DrawBuffersRange range;
    if (isShort)
    {
        static_assert(kGfxShortRangeDrawRecordSize == 2 * sizeof(uint32_t), "a short record is its first word and one more");
        uint32_t second;
        std::memcpy(&second, rest, sizeof(second));
        // The two words are put together with the first one in the lower half, which is how the
        // run of short records sees them when it loads eight bytes at once. Both paths can thus
        // share TakeShortRangeDrawRecord.
        TakeShortRangeDrawRecord(uint64_t(first) | (uint64_t(second) << 32), range);
    }
    else
    {
        range.topology = static_cast<GfxPrimitiveType>(first);
        // The first word is the topology and has been consumed as the id, so the rest of the
        // record is laid over the range from its second word on.
        std::memcpy(reinterpret_cast<uint8_t*>(&range) + sizeof(first), rest, restSize);
    }
    // The record is read to its end before this test, so a draw with nothing kept is dropped
    // without putting the stream out of step.
    if (m_CurrentDrawInput->streamCount >= 0)
        m_CurrentDrawInput->Draw(*m_Device, &range, 1);
    return CommandEnd::kGoOn;
}

void GfxDeviceWorker::RunCommands(ThreadedStreamBuffer& stream)
{
    // One signed or unsigned 32-bit word is enough to tell three things apart: values below the
    // topology limit start a full record, values from the first to the last id are commands, and
    // values from the marker up start a short record. All the tests in the loop rest on these
    // ranges not overlapping.
    static_assert(kGfxOneRangeDrawTopologyLimit <= uint32_t(kGfxCmdFirst) && uint32_t(kGfxCmdLast) < kGfxShortRangeDrawMarker,
        "a full record's first word is below every id and a short record's above");
    using Run = CommandEnd (*)(GfxDeviceWorker&, ThreadedStreamBuffer&, int32_t);
    // Indexed by id from the first; the ids between commands are reported unhandled. An id
    // outside the first and last, or one listed twice (which would hide the first
    // command's run), leaves the table no constant and does not compile.
    static constexpr auto kRuns = [] {
        std::array<Run, kGfxCmdLast - kGfxCmdFirst + 1> runs{};
        runs.fill(&GfxDeviceWorker::RunUnhandledCommand);
#define NUVRO_GFX_DISPATCH(name, value, ...) \
    if (runs.at(kGfxCmd_##name - kGfxCmdFirst) != &GfxDeviceWorker::RunUnhandledCommand) \
        throw "two commands share an id"; \
    runs[kGfxCmd_##name - kGfxCmdFirst] = &GfxDeviceWorker::RunCommand<kGfxCmd_##name>;
        NUVRO_GFX_COMMANDS(NUVRO_GFX_DISPATCH)
#undef NUVRO_GFX_DISPATCH
        return runs;
    }();
    // The previous stream and draw input are kept for the end of the run, because a run can be
    // started from inside another one, when a command replays a display list. The handlers look at
    // m_CurrentStream to decide whether a caller is waiting for them.
    ThreadedStreamBuffer* previous = m_CurrentStream;
    m_CurrentStream = &stream;
    GfxDrawInput* previousDrawInput = m_CurrentDrawInput;
    GfxDrawInput streamDrawInput;
    // The main stream's input lives in the worker, so a draw with the last input still finds it
    // after RunCommands has returned and been called again. Any other stream starts with an input
    // of its own, and what it keeps ends with this run. It must not take over the caller's input.
    m_CurrentDrawInput = &stream == m_MainStream ? &m_MainStreamDrawInput : &streamDrawInput;
    // `count` is the number of the current command since the last release, starting from 1. The
    // helpers that run several commands at once move it on to the last one they ran, so a release
    // stays due after the same number of commands however they were run.
    for (int count = 1;; ++count)
    {
        int32_t id = 0;
        CommandEnd end = CommandEnd::kGoOn;
        // The commonest draw runs here, without the table's call, when all of it is there:
        // one test of the room covers a full record (a short one at the end of the published
        // bytes takes the checked reads), whose first word tells it from a command.
        uint32_t topology = INT32_MAX;
        // This asks for the bytes without waiting for them. INT32_MAX stays in `topology` when
        // they are not there, and that is not below the limit in the test that follows, so the
        // branch for draws is not taken.
        const uint8_t* record = stream.GetReadRoom(kGfxOneRangeDrawRecordSize);
        if (record != nullptr)
            std::memcpy(&topology, record, sizeof(topology));
        // Laid out of the commands' way: a run of records is entered once for many draws,
        // while every command passes this test on its way to the table.
        if (static_cast<int32_t>(topology) < static_cast<int32_t>(kGfxOneRangeDrawTopologyLimit) && m_CurrentDrawInput->streamCount >= 0) [[unlikely]]
        {
            count = topology < kGfxShortRangeDrawMarker ? RunOneRangeDraws<false>(stream, record, count) : RunOneRangeDraws<true>(stream, record, count);
            // A record has no id of its own, so m_LastCommand gets the command whose work it does.
            id = kGfxCmd_DrawBuffersWithLastInput;
        }
        else
        {
            // Any other command: its id is taken where it lies when it is all there; else the
            // checked read waits for it, or breaks off where a recording ends.
            if (const uint8_t* room = record != nullptr ? record : stream.GetReadRoom(sizeof(id)))
            {
                std::memcpy(&id, room, sizeof(id));
                stream.CommitRead(sizeof(id));
            }
            else
            {
                GfxCommandReader reader(stream);
                id = reader.Read<int32_t>();
                if (reader.IsBroken())
                {
                    // This leaves before the marks at the end of the loop, as no command has been
                    // run. A recording has to finish with its end command, so running out of bytes
                    // here is an error and not the normal end.
                    ErrorString("Gfx command stream ended inside a command");
                    break;
                }
            }
            // A state bind found with a full record's room runs here: its values follow the
            // id, all of them there.
            const uint32_t index = static_cast<uint32_t>(id) - static_cast<uint32_t>(kGfxCmdFirst);
            // The id has been consumed above, so the command is run without committing it again;
            // those that follow it are run by the helper, which consumes their ids itself. `id`
            // then becomes that of the last one run, for the mark below.
            if (record != nullptr && RunCommandInLoop(stream, record + sizeof(id), id))
                id = RunFollowingCommandsInLoop(stream, id, count);
            else if (index < kRuns.size())
                end = kRuns[index](*this, stream, id);
            else if (id < static_cast<int32_t>(kGfxOneRangeDrawTopologyLimit))
            {
                // A draw's record that was not all there, or with nothing kept; reported
                // as the command it stands for.
                end = RunOneRangeDrawInPieces(stream, static_cast<uint32_t>(id));
                id = kGfxCmd_DrawBuffersWithLastInput;
            }
            else
                end = RunUnhandledCommand(*this, stream, id);
        }
        // When several commands were run in one step, this records the last of them.
        m_LastCommand = id;
        // A wait for the next command's bytes gives this one's room back first.
        stream.MarkReadDone();
        // Consumed ring space goes back to the writer every so many commands.
        if (count == kCommandsPerRelease)
        {
            // Giving the space back costs a store that the writer looks at, so it is done once for
            // many commands. The count is set to 0 because the loop's own step brings it to 1 for
            // the next command.
            stream.PublishRead();
            count = 0;
        }
        if (end != CommandEnd::kGoOn)
        {
            // A run that ended on Quit or DisplayListEnd leaves without a message; a broken one
            // names the command it broke in. In both cases the loop stops, since after a break the
            // start of the next command is not known.
            if (end == CommandEnd::kStreamBroke)
                ErrorString(FormatString("Gfx command stream ended inside command %d", id).c_str());
            break;
        }
    }
    // Both are put back on every way out, as each of the breaks above leads here. The outer run
    // then goes on with its own stream and with the draw input it had kept before.
    m_CurrentStream = previous;
    m_CurrentDrawInput = previousDrawInput;
}
