// Draws on the Metal device: the pipeline of the bound programs is found for each draw,
// buffers collect in the binding tables and go to the encoder in as few calls as the
// dirty ranges allow, and each range is drawn and counted in the frame statistics.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"

namespace
{
// Marks the buffer as used in the current frame. The draw paths below do this for the vertex,
// index and argument buffers they encode.
void StampBuffer(BufferMetal& buffer)
{
    buffer.GetStorage().frameStamp = GetMetalCurrentFrame();
}

// Where a buffer's data starts in its Metal buffer, past its hidden counter.
uint32_t DataOffset(const BufferMetal& buffer)
{
    return buffer.GetCounterHeader() + buffer.GetStorage().offset;
}

// Any size other than 4 is taken as 16-bit indices.
MTLIndexType IndexTypeOf(uint32_t indexSize)
{
    return indexSize == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16;
}

// The 32-bit words of a buffer's data from a byte offset; false when they do not all lie
// inside the buffer or its memory is not readable.
bool ReadArgumentWords(const BufferMetal& buffer, uint32_t byteOffset, uint32_t* words, uint32_t count)
{
    const MetalAllocation& storage = buffer.GetStorage();
    // The start is counted from storage.contents, so it leaves out the storage offset that
    // DataOffset adds. The sum is 64-bit so that a large byteOffset cannot wrap past the size
    // test: three words at offset 8 with no header need 20 bytes.
    const uint64_t start = uint64_t(buffer.GetCounterHeader()) + byteOffset;
    if (storage.contents == nullptr || start + uint64_t(count) * 4 > storage.size)
        return false;
    std::memcpy(words, storage.contents + start, count * sizeof(uint32_t));
    return true;
}

// primitiveSource is the count the primitives are made from: the index count of an indexed draw,
// otherwise the vertex count. Both totals are multiplied by the instances, so 4 vertices drawn
// twice add 8. Callers with several ranges set countBatch for the first one, which makes them a
// single batch.
void AddDrawStatistics(GfxFrameStats& stats, int topology, uint32_t primitiveSource, uint32_t vertexCount, uint32_t instances, bool countBatch)
{
    stats.SetDrawCounter(kGfxStatDrawCalls, stats.GetDrawCounter(kGfxStatDrawCalls) + 1);
    stats.SetDrawCounter(kGfxStatTriangles, stats.GetDrawCounter(kGfxStatTriangles) + instances * CountMetalPrimitives(topology, primitiveSource));
    stats.SetDrawCounter(kGfxStatVertices, stats.GetDrawCounter(kGfxStatVertices) + instances * vertexCount);
    if (countBatch)
        stats.SetDrawCounter(kGfxStatBatches, stats.GetDrawCounter(kGfxStatBatches) + 1);
}
}

// The way back from the stereo support into the device. DrawBuffers hands its arguments to the
// support, which decides about eyes and instance doubling and has the actual draw made here.
void StereoImplMetal::DrawStereo(const StereoDrawArgs& args, bool doubleInstances)
{
    m_Device.DrawBuffersStereo(args, doubleInstances);
}

// Writes what a draw needs besides its own buffers: built-in matrices, stereo state, random write
// targets and constant buffers. PrepareDrawState runs it for a single draw; DrawBatchList runs it
// once for all its items. AfterDrawCall is its counterpart.
void GfxDeviceMetalBase::BeforeDrawCall()
{
    EnsureRenderPass();
    // The world matrices go with every draw (unchanged bytes are skipped by the manager);
    // the camera's only when they changed since the last draw.
    const uint32_t changed = GetMatrixChangedBits();
    const Matrix4x4f& world = GetWorldMatrix();
    Matrix4x4f inverseWorld;
    // The affine inverse assumes a world matrix without a projective part.
    Matrix4x4f::InvertAffine(world, inverseWorld);
    const BuiltinShaderParams& builtins = GetBuiltinParams();
    const Matrix4x4f* matrices[6] = {&world, &inverseWorld, &builtins.GetMatrix(kBuiltinMatrixView), &builtins.GetMatrix(kBuiltinMatrixInverseView),
        &builtins.GetMatrix(kBuiltinMatrixProjection), &builtins.GetMatrix(kBuiltinMatrixViewProjection)};
    // This array, the matrices above and m_BuiltinMatrices share one slot order. Bit 0 of the
    // change mask stands for the view and bit 1 for the projection. With a mask of 2, the
    // projection and the view-projection are written, and the view and its inverse are skipped.
    const bool wanted[6] = {true, true, (changed & 1) != 0, (changed & 1) != 0, (changed & 2) != 0, changed != 0};
    for (int slot = 0; slot < 6; ++slot)
    {
        if (!wanted[slot])
            continue;
        // A negative binding means that the stage does not take this matrix.
        const BuiltinMatrixBinding& matrix = m_BuiltinMatrices[slot];
        for (int stage = 0; stage < kMetalBindingStageCount; ++stage)
            if (matrix.binding[stage] >= 0)
                m_ConstantBuffers.WriteConstantBuffer(matrix.binding[stage], uint32_t(matrix.offset[stage]), matrices[slot]->GetPtr(), sizeof(Matrix4x4f));
    }
    // The bits are cleared after the matrices were written; clearing them earlier would lose
    // nothing here, but a draw that skipped the writes must not clear them.
    ClearMatrixChangedBits();
    GetStereoSupport().BeforeDraw();
    BindRandomWriteTargets();
    // Last, so that the matrices written above are part of what gets bound.
    m_ConstantBuffers.BindAll(m_BufferBindings);
}

void GfxDeviceMetalBase::BindRandomWriteTargets()
{
    // The fragment stage writes into the targets bound at their own indices.
    for (int index = 0; index <= m_RandomWriteTargets.GetHighest(); ++index)
    {
        // A texture takes precedence over a buffer at the same index, and a buffer ID of 0 means
        // the index is empty.
        if (const TextureID texture = m_RandomWriteTargets.GetTexture(index); texture.IsValid())
        {
            GfxTextureBinding binding;
            binding.texture = texture;
            binding.bindPoint = index;
            SetTextures(kMetalBindingFragment, 1, &binding);
        }
        else if (const uint64_t buffer = m_RandomWriteTargets.GetBuffer(index); buffer != 0)
            BindBufferById(uint32_t(buffer), index, kMetalBindingFragment, true);
    }
}

// Puts back what the stereo support's BeforeDraw changed. Paths that stop after a successful
// preparation must still come through here.
void GfxDeviceMetalBase::AfterDrawCall()
{
    GetStereoSupport().AfterDraw();
}

// Finds the pipeline for the bound programs and brings the encoder's state up to date. Every
// failing return lies before BeforeDrawCall, so an unsuccessful result means that no stereo state
// was set up by this call. The caller still has to bind streams from firstVertexBufferSlot on and
// flush the buffer table.
MetalPreparedDraw GfxDeviceMetalBase::PrepareDrawState(VertexDeclaration* vertexDeclaration, const VertexStreamSource* streams, int streamCount, bool applyBuiltins)
{
    MetalPreparedDraw prepared;
    if (m_VertexProgram == nullptr)
        return prepared;
    EnsureRenderPass();
    const std::shared_ptr<MTLRenderCommandEncoder>& encoder = m_Commands->GetRenderEncoder();
    if (encoder == nullptr)
        return prepared;
    // Metal state belongs to an encoder and is lost with it. Without this reset the table, the
    // last pipeline and the two dirty flags would describe the previous encoder, and needed calls
    // would be skipped.
    if (encoder != m_BindingEncoder)
    {
        // A new encoder has nothing bound yet.
        m_BufferBindings.Clear();
        m_BindingEncoder = encoder;
        m_LastPipeline = nullptr;
        m_RasterStateDirty = true;
        m_DepthStencilStateDirty = true;
    }
    MetalBindingTarget target;
    target.render = encoder.get();
    target.offsetCalls = m_Caps.hasSetVertexBufferOffset;
    // The target is set before BeforeDrawCall, whose buffer bindings go through the same table.
    m_BufferBindings.SetTarget(target);

    MetalPipeKey& key = prepared.key;
    key.vertexProgram = m_VertexProgram;
    key.fragmentProgram = m_FragmentProgram;
    key.declaration = static_cast<const VertexDeclarationMetal*>(vertexDeclaration);
    key.blend = m_BlendState;
    key.fragmentRemapKey = m_RemapKey;
    key.passIndex = m_CurrentPassIndex;
    // Vertex streams take the slots after the program's buffers and constant buffers: one buffer
    // parameter and two constant buffers use 0 to 2, so stream 0 lands in slot 3. The pipeline key
    // carries the same number, so layout and bindings agree.
    if (m_VertexParams != nullptr)
        prepared.firstVertexBufferSlot = int(m_VertexParams->GetBufferParams().size() + m_VertexParams->GetConstantBuffers().size());
    key.firstBufferIndex = uint16_t(prepared.firstVertexBufferSlot);
    prepared.tessellated = m_VertexProgram->GetPatchType() != MTLPatchTypeNone;
    key.tessellated = prepared.tessellated ? 1 : 0;
    // The key has room for four strides. Streams without a buffer keep the key's default.
    for (int stream = 0; stream < std::min(streamCount, 4); ++stream)
    {
        if (streams == nullptr || streams[stream].buffer == nullptr)
            continue;
        // The key holds strides as bytes, 255 meaning no stream: a wider stride would name
        // another layout's pipeline.
        if (streams[stream].stride >= 255)
            return prepared;
        key.strides[stream] = uint8_t(streams[stream].stride);
    }
    MTLDevice& device = *m_Shell.device;
    const MetalPassSignature& pass = m_CurrentPassSignature;
    // The pipeline is looked up in the vertex program, with a callback that builds it from the key
    // and the pass signature. The key names the pass by m_CurrentPassIndex alone, so index and
    // signature must describe the same pass, or a pipeline made for other attachments would be
    // found.
    MTLRenderPipelineStateRef pipeline = m_VertexProgram->GetPipelineState(key, [&device, &key, &pass] { return CreateRenderPipelineState(device, key, pass); });
    if (pipeline == nullptr)
        return prepared;
    // Done once the pipeline is known, so a draw without one leaves the matrices marked as changed
    // for the next draw.
    if (applyBuiltins)
        BeforeDrawCall();
    // Repeated draws with one pipeline skip the call. Code that sets a pipeline on this encoder by
    // other means has to reset m_LastPipeline.
    if (pipeline != m_LastPipeline)
    {
        encoder->setRenderPipelineState(pipeline);
        m_LastPipeline = pipeline;
    }
    // This overload takes the encoder and applies the remaining dirty state, such as the raster
    // and depth flags raised for a new encoder.
    PrepareDrawState(*encoder);
    prepared.success = true;
    return prepared;
}

// Draws each range with the state PrepareDrawState left on the encoder. Streams, draw constants
// and the buffer flush are repeated per range, because the first vertex and instance offset may
// change from one to the next.
void GfxDeviceMetalBase::DrawRangesMetal(const MetalPreparedDraw& prepared, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount,
    const DrawBuffersRange* ranges, int rangeCount, int instanceShift)
{
    MTLRenderCommandEncoder* encoder = m_Commands->GetRenderEncoder().get();
    if (encoder == nullptr)
        return;
    // Patches need a compute pre-pass and their own draw call, so the whole list of ranges goes
    // there.
    if (prepared.tessellated)
    {
        DrawTessellated(prepared, indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, instanceShift);
        return;
    }
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        m_ConstantBuffers.WriteDrawCallConstants(m_BufferBindings, range.instanceOffset, int(range.instanceCount));
        for (int stream = 0; stream < streamCount; ++stream)
        {
            const int slot = prepared.firstVertexBufferSlot + stream;
            if (slot >= MetalBufferBindings::kSlotCount)
                break;
            BufferMetal* buffer = static_cast<BufferMetal*>(streams[stream].buffer);
            if (buffer == nullptr || buffer->GetStorage().buffer == nullptr)
            {
                // The slot is emptied, so the shader does not read a stream left over from an
                // earlier draw.
                m_BufferBindings.SetBufferBinding(kMetalBindingVertex, slot, nullptr, 0, false);
                continue;
            }
            // The binding moves by the range's first vertex. With firstVertex 10 and a stride of
            // 32 it starts 320 bytes into the data, so index 0 of an indexed range reads vertex
            // 10.
            m_BufferBindings.SetBufferBinding(kMetalBindingVertex, slot, buffer->GetStorage().buffer, DataOffset(*buffer) + range.firstVertex * streams[stream].stride, false);
            StampBuffer(*buffer);
        }
        // Bindings collected in the table reach the encoder here, so this has to follow the last
        // change and precede the draw.
        m_BufferBindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingFragment);

        // instanceShift is 1 when a stereo draw doubles its instances and 0 otherwise.
        const uint32_t instances = GetMetalInstanceCount(range.instanceCount, instanceShift);
        const MTLPrimitiveType primitive = GetMetalPrimitiveType(range.topology);
        if (indices != nullptr)
        {
            encoder->drawIndexedPrimitives(primitive, range.indexCount, IndexTypeOf(indexSize), indices->GetStorage().buffer, DataOffset(*indices) + range.firstIndexByte, instances);
            StampBuffer(*indices);
        }
        else
            encoder->drawPrimitives(primitive, range.firstVertex, range.vertexCount, instances);
        AddDrawStatistics(m_FrameStats, range.topology, indices != nullptr ? range.indexCount : range.vertexCount, range.vertexCount, instances, r == 0);
    }
}

// Entry for ordinary draws. It draws nothing itself: the arguments go to the stereo support, which
// comes back through StereoImplMetal::DrawStereo. The pointers in args are borrowed for the length
// of that call.
void GfxDeviceMetalBase::DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges,
    int rangeCount, VertexDeclaration* vertexDeclaration)
{
    if (vertexDeclaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    StereoDrawArgs args;
    args.indexBuffer = indexBuffer;
    args.indexSize = indexSize;
    args.vertexStreams = vertexStreams;
    args.streamCount = streamCount;
    args.ranges = ranges;
    args.rangeCount = rangeCount;
    args.vertexDeclaration = vertexDeclaration;
    GetStereoSupport().Draw(args);
    AfterDrawCall();
}

void GfxDeviceMetalBase::DrawBuffersStereo(const StereoDrawArgs& args, bool doubleInstances)
{
    const MetalPreparedDraw prepared = PrepareDrawState(args.vertexDeclaration, args.vertexStreams, args.streamCount, true);
    if (!prepared.success)
        return;
    // The stereo support asked for doubling before the preparation's pre-draw step hid the
    // eye that a one-eye instanced draw leaves out; it knows now whether this draw doubles.
    const bool doubled = doubleInstances && GetStereoSupport().GetInstanceDoubling();
    // The shift is passed along instead of a changed range, so the caller's ranges stay as they
    // are and DrawRangesMetal works out the count.
    DrawRangesMetal(prepared, args.indexBuffer, args.indexSize, args.vertexStreams, args.streamCount, args.ranges, args.rangeCount, doubled ? 1 : 0);
}

// Encodes one draw whose counts lie in a buffer. Without indirect support, and unless forced, the
// counts are read by the CPU while encoding, so values the GPU writes later in the frame are not
// seen. Neither way adds to the frame statistics.
void GfxDeviceMetalBase::DrawIndirectMetal(MTLRenderCommandEncoder& encoder, MTLPrimitiveType primitive, BufferMetal* indexBuffer, uint32_t indexSize, BufferMetal& arguments,
    uint32_t byteOffset, bool forceIndirect)
{
    if (m_Caps.hasIndirectDraws || forceIndirect)
    {
        const uint32_t argumentOffset = DataOffset(arguments) + byteOffset;
        if (indexBuffer != nullptr)
            encoder.drawIndexedPrimitivesIndirect(primitive, IndexTypeOf(indexSize), indexBuffer->GetStorage().buffer, DataOffset(*indexBuffer), arguments.GetStorage().buffer, argumentOffset);
        else
            encoder.drawPrimitivesIndirect(primitive, arguments.GetStorage().buffer, argumentOffset);
    }
    else if (indexBuffer != nullptr)
    {
        // Index count and instance count; the first index, base vertex and base instance
        // of the arguments are not honoured here.
        uint32_t words[2] = {};
        // Arguments that do not fit in the buffer or cannot be read leave the draw out.
        if (ReadArgumentWords(arguments, byteOffset, words, 2))
            encoder.drawIndexedPrimitives(primitive, words[0], IndexTypeOf(indexSize), indexBuffer->GetStorage().buffer, DataOffset(*indexBuffer), words[1]);
    }
    else
    {
        // Vertex count, instance count, first vertex.
        uint32_t words[3] = {};
        // The words are in argument order, but the call wants the first vertex first: words of 6,
        // 4, 12 draw 6 vertices from vertex 12 in 4 instances.
        if (ReadArgumentWords(arguments, byteOffset, words, 3))
            encoder.drawPrimitives(primitive, words[2], words[0], words[1]);
    }
    StampBuffer(arguments);
    if (indexBuffer != nullptr)
        StampBuffer(*indexBuffer);
}

// Runs the draw once, or once per active eye in the two single-pass modes. The instance count sits
// in the arguments buffer, so the instancing mode also draws eye by eye instead of doubling it.
void GfxDeviceMetalBase::DrawIndirectPasses(const std::function<void(MTLRenderCommandEncoder&)>& draw)
{
    MTLRenderCommandEncoder* encoder = m_Commands->GetRenderEncoder().get();
    if (encoder == nullptr)
        return;
    const int mode = GetSinglePassStereo();
    if (mode == kSinglePassStereoSideBySide || mode == kSinglePassStereoInstancing)
    {
        // Per eye the stereo support draws, the second after switching eyes.
        const int mask = GetStereoActiveEye();
        // The mask has bit 1 for the left eye and bit 2 for the right, so 3 - currentBit is the
        // other eye. With mask 3 and the right eye current, bit 2 is drawn first and bit 1 after
        // the switch.
        const int currentBit = GetStereoSupport().GetCurrentEyeIndex() == kStereoscopicEyeRight ? 2 : 1;
        if ((mask & currentBit) != 0)
            draw(*encoder);
        if ((mask & (3 - currentBit)) != 0)
        {
            // Switching eyes can change buffer bindings, so the table is flushed again before the
            // second draw.
            GetStereoSupport().SwitchEye();
            m_BufferBindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingFragment);
            draw(*encoder);
        }
    }
    else
        draw(*encoder);
}

void GfxDeviceMetalBase::DrawBuffersIndirect(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, GfxPrimitiveType topology,
    VertexDeclaration* vertexDeclaration, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset)
{
    BufferMetal* arguments = FindBufferById(argumentsBuffer);
    if (vertexDeclaration == nullptr || arguments == nullptr)
        return;
    // A failed preparation has set up no stereo state, so the return below needs no AfterDrawCall.
    const MetalPreparedDraw prepared = PrepareDrawState(vertexDeclaration, vertexStreams, streamCount, true);
    if (!prepared.success)
        return;
    if (prepared.tessellated)
    {
        // Prepared but not drawn: what the preparation set up for the stereo eyes is put back.
        AfterDrawCall();
        return;
    }
    // No first vertex is added here, as it is not known on the CPU. Streams without Metal storage
    // empty their slot.
    for (int stream = 0; stream < streamCount && prepared.firstVertexBufferSlot + stream < MetalBufferBindings::kSlotCount; ++stream)
    {
        BufferMetal* buffer = static_cast<BufferMetal*>(vertexStreams[stream].buffer);
        const bool bound = buffer != nullptr && buffer->GetStorage().buffer != nullptr;
        m_BufferBindings.SetBufferBinding(kMetalBindingVertex, prepared.firstVertexBufferSlot + stream, bound ? buffer->GetStorage().buffer : nullptr, bound ? DataOffset(*buffer) : 0, false);
        if (bound)
            StampBuffer(*buffer);
    }
    // The real instance count is in the arguments buffer, so the constants are written for a
    // single instance at offset 0.
    m_ConstantBuffers.WriteDrawCallConstants(m_BufferBindings, 0, 1);
    m_BufferBindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingFragment);
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    const MTLPrimitiveType primitive = GetMetalPrimitiveType(topology);
    // The lambda captures by reference and is used up inside the call. Passing false lets a device
    // without indirect draws read the arguments on the CPU.
    DrawIndirectPasses([&](MTLRenderCommandEncoder& encoder) { DrawIndirectMetal(encoder, primitive, indices, indexSize, *arguments, argumentsOffset, false); });
    AfterDrawCall();
}

// Runs a procedural draw for the eyes. Side by side, the current eye is drawn whatever the mask
// holds, and the other one if its bit is set. In the instancing mode there is one draw, and the
// factor of 2 tells the callback to double its instances.
void GfxDeviceMetalBase::DrawProceduralPasses(const std::function<void(MTLRenderCommandEncoder&, uint32_t instanceFactor)>& draw)
{
    MTLRenderCommandEncoder* encoder = m_Commands->GetRenderEncoder().get();
    if (encoder == nullptr)
        return;
    const int mode = GetSinglePassStereo();
    if (mode == kSinglePassStereoSideBySide)
    {
        draw(*encoder, 1);
        const int mask = GetStereoActiveEye();
        const int currentBit = GetStereoSupport().GetCurrentEyeIndex() == kStereoscopicEyeRight ? 2 : 1;
        if ((mask & (3 - currentBit)) != 0)
        {
            GetStereoSupport().SwitchEye();
            // The second eye's bindings must reach the encoder before its draw.
            m_BufferBindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingFragment);
            draw(*encoder, 1);
        }
    }
    else
        draw(*encoder, mode == kSinglePassStereoInstancing ? 2 : 1);
}

// Draws without vertex streams or a declaration; the shader makes its vertices from the vertex
// index. AfterDrawCall runs on every path, drawn or not.
void GfxDeviceMetalBase::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    const MetalPreparedDraw prepared = PrepareDrawState(nullptr, nullptr, 0, true);
    if (prepared.success && prepared.tessellated)
    {
        DrawBuffersRange range;
        range.topology = topology;
        range.vertexCount = uint32_t(std::max(vertexCount, 0));
        range.instanceCount = uint32_t(std::max(instanceCount, 0));
        // A non-tessellated draw gets its instance factor from DrawProceduralPasses. The patch
        // path has no such step, so the doubling is passed as a shift of 1.
        DrawTessellated(prepared, nullptr, 2, nullptr, 0, &range, 1, GetSinglePassStereo() == kSinglePassStereoInstancing ? 1 : 0);
    }
    else if (prepared.success)
    {
        m_ConstantBuffers.WriteDrawCallConstants(m_BufferBindings, 0, instanceCount);
        m_BufferBindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingFragment);
        const uint32_t vertices = uint32_t(std::max(vertexCount, 0));
        DrawProceduralPasses([&](MTLRenderCommandEncoder& encoder, uint32_t instanceFactor) {
            // At least one instance is drawn here, so a count of 0 acts as 1. Three instances
            // become 6 in the instancing mode.
            const uint32_t instances = uint32_t(std::max(instanceCount, 1)) * instanceFactor;
            encoder.drawPrimitives(GetMetalPrimitiveType(topology), 0, vertices, instances);
            AddDrawStatistics(m_FrameStats, topology, vertices, vertices, instances, true);
        });
    }
    AfterDrawCall();
}

void GfxDeviceMetalBase::DrawProceduralIndirect(GfxPrimitiveType topology, GfxBuffer* argumentBuffer, uint32_t byteOffset)
{
    BufferMetal* arguments = static_cast<BufferMetal*>(argumentBuffer);
    const MetalPreparedDraw prepared = PrepareDrawState(nullptr, nullptr, 0, true);
    // The preparation has already run when the arguments turn out to be null, and AfterDrawCall
    // below then undoes its stereo part.
    if (arguments != nullptr && prepared.success && !prepared.tessellated)
    {
        m_ConstantBuffers.WriteDrawCallConstants(m_BufferBindings, 0, 1);
        m_BufferBindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingFragment);
        DrawProceduralPasses([&](MTLRenderCommandEncoder& encoder, uint32_t) { DrawIndirectMetal(encoder, GetMetalPrimitiveType(topology), nullptr, 2, *arguments, byteOffset, false); });
    }
    AfterDrawCall();
}

// Indexed form of DrawProcedural. The index width follows from the buffer's stride: 4 means 32-bit
// and other strides are read as 16-bit.
void GfxDeviceMetalBase::DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int indexCount, int instanceCount)
{
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    const MetalPreparedDraw prepared = PrepareDrawState(nullptr, nullptr, 0, true);
    if (indices != nullptr && prepared.success && prepared.tessellated)
    {
        DrawBuffersRange range;
        range.topology = topology;
        range.indexCount = uint32_t(std::max(indexCount, 0));
        range.instanceCount = uint32_t(std::max(instanceCount, 0));
        DrawTessellated(prepared, indices, indices->GetStride() == 4 ? 4 : 2, nullptr, 0, &range, 1, GetSinglePassStereo() == kSinglePassStereoInstancing ? 1 : 0);
    }
    else if (indices != nullptr && prepared.success)
    {
        m_ConstantBuffers.WriteDrawCallConstants(m_BufferBindings, 0, instanceCount);
        m_BufferBindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingFragment);
        const uint32_t indexSize = indices->GetStride() == 4 ? 4 : 2;
        const uint32_t count = uint32_t(std::max(indexCount, 0));
        DrawProceduralPasses([&](MTLRenderCommandEncoder& encoder, uint32_t instanceFactor) {
            const uint32_t instances = uint32_t(std::max(instanceCount, 1)) * instanceFactor;
            encoder.drawIndexedPrimitives(GetMetalPrimitiveType(topology), count, IndexTypeOf(indexSize), indices->GetStorage().buffer, DataOffset(*indices), instances);
            // The number of distinct vertices is not known for a procedural draw, so the index
            // count is used for primitives and vertices alike.
            AddDrawStatistics(m_FrameStats, topology, count, count, instances, true);
        });
        // Once is enough, even if two eyes were drawn, because the stamp is the frame number.
        StampBuffer(*indices);
    }
    AfterDrawCall();
}

void GfxDeviceMetalBase::DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* argumentBuffer, uint32_t byteOffset)
{
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    BufferMetal* arguments = static_cast<BufferMetal*>(argumentBuffer);
    const MetalPreparedDraw prepared = PrepareDrawState(nullptr, nullptr, 0, true);
    // Tessellated programs are prepared but not drawn from indirect arguments.
    if (indices != nullptr && arguments != nullptr && prepared.success && !prepared.tessellated)
    {
        m_ConstantBuffers.WriteDrawCallConstants(m_BufferBindings, 0, 1);
        m_BufferBindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingFragment);
        const uint32_t indexSize = indices->GetStride() == 4 ? 4 : 2;
        // Always the indirect call, with or without indirect support.
        DrawProceduralPasses(
            [&](MTLRenderCommandEncoder& encoder, uint32_t) { DrawIndirectMetal(encoder, GetMetalPrimitiveType(topology), indices, indexSize, *arguments, byteOffset, true); });
    }
    AfterDrawCall();
}

// Draws a list of items that share flat arrays of textures, ranges and passes. Items store counts
// and no positions, so cursors walk the arrays. An item that is skipped must still consume its
// share, or later items would use the wrong entries.
void GfxDeviceMetalBase::DrawBatchList(const GfxBatchList& batch)
{
    if (batch.items == nullptr || batch.itemCount == 0)
        return;
    SetInvertProjectionMatrix(GetInvertProjectionMatrix());
    // Run once for the whole list, which is why the items below are prepared without the
    // built-ins.
    BeforeDrawCall();

    // One block of the general scratch memory holds every item's data at 64-byte steps.
    // The programs read itemReadSize bytes at each step, so the last item's block is
    // followed by room for that many bytes.
    const uint32_t step = (batch.itemDataSize + 63u) & ~63u;
    MetalAllocation data;
    // Item data needs a source, a size and at least one slot to go to.
    const bool hasData = batch.itemData != nullptr && batch.itemDataSize > 0 && batch.dataSlots != 0;
    if (hasData)
    {
        MetalScratchBuffer* scratch = m_ConstantBuffers.GetScratchBuffer();
        // With 3 items of 80 bytes and a read size of 256, the step is 128 and the block is 3 x
        // 128 + 256 = 640 bytes. The last item starts at 256 and is read up to 512, inside the
        // block. The sum is 64-bit because Allocate takes 32 bits and larger blocks are refused.
        const uint64_t size = uint64_t(batch.itemCount) * step + std::max(batch.itemReadSize, batch.itemDataSize);
        uint8_t* contents = scratch != nullptr && size <= 0xFFFFFFFFu ? static_cast<uint8_t*>(scratch->Allocate(uint32_t(size), &data, 64)) : nullptr;
        if (contents == nullptr)
        {
            // Nothing is drawn, but what the draw set up for the stereo eyes is put back.
            AfterDrawCall();
            return;
        }
        // The source is packed while the copy is spread out: item 2 of 80 bytes moves from offset
        // 160 to offset 256.
        for (uint32_t k = 0; k < batch.itemCount; ++k)
            std::memcpy(contents + size_t(k) * step, batch.itemData + size_t(k) * batch.itemDataSize, batch.itemDataSize);
    }

    // Reads the next `count` texture bindings; a list that runs out binds what is left.
    uint32_t textureCursor = 0;
    // With bind false the cursor moves on but nothing is set. The inner min keeps the subtraction
    // from wrapping once the cursor has reached the end.
    auto nextTextures = [&](int stage, uint32_t count, bool bind) {
        const uint32_t available = std::min(count, batch.textures != nullptr ? batch.textureCount - std::min(textureCursor, batch.textureCount) : 0u);
        if (bind && available > 0)
            SetTextures(stage, int(available), batch.textures + textureCursor);
        textureCursor += available;
    };
    // The mask holds a flag per stage, the vertex slot in bits 4 to 7 and the fragment slot in
    // bits 8 to 11. A mask with 0x520 in those bits names vertex slot 2 and fragment slot 5. The
    // result tells whether a stage was bound.
    auto bindAtSlot = [&](uint32_t mask, int kind, uint32_t size, const MTLBufferRef& buffer, uint32_t offset) {
        bool bound = false;
        if ((mask & kGfxBatchSlotVertex) != 0)
        {
            m_ConstantBuffers.BindExternalBuffer(kMetalBindingVertex, int((mask >> 4) & 0xF), kind, size, buffer, offset);
            bound = true;
        }
        if ((mask & kGfxBatchSlotFragment) != 0)
        {
            m_ConstantBuffers.BindExternalBuffer(kMetalBindingFragment, int((mask >> 8) & 0xF), kind, size, buffer, offset);
            bound = true;
        }
        return bound;
    };

    uint32_t rangeCursor = 0;
    // Items move to the next pass by a flag, so the first item has to carry it. Until one does, no
    // record is found and items are skipped.
    int pass = -1;
    for (uint32_t k = 0; k < batch.itemCount; ++k)
    {
        const GfxBatchItem& item = batch.items[k];
        const bool flip = (item.flags & kGfxBatchItemFlipWinding) != 0;
        // The winding is set for the first item and on each change. Comparing with the previous
        // item holds even if that one was skipped, because this step comes before the skip.
        if (k == 0 || flip != ((batch.items[k - 1].flags & kGfxBatchItemFlipWinding) != 0))
            SetObjectFlipWinding(flip);
        nextTextures(kMetalBindingFragment, item.fragmentTextureCount, true);
        if ((item.flags & kGfxBatchItemNextPass) != 0)
            ++pass;
        const uint32_t firstRange = rangeCursor;
        // A list that runs out gives the item the ranges that are left, or none. The cursor moves
        // before the preparation can fail, which keeps later items in step.
        const uint32_t rangeCount = batch.ranges != nullptr ? std::min(item.rangeCount, batch.rangeCount - std::min(rangeCursor, batch.rangeCount)) : 0u;
        rangeCursor += rangeCount;

        const GfxBatchPassRecord* record = pass >= 0 && uint32_t(pass) < batch.passCount && batch.passes != nullptr ? &batch.passes[pass] : nullptr;
        // The default result is unsuccessful, so an item without a pass record takes the skip path
        // below.
        const MetalPreparedDraw prepared = record != nullptr ? PrepareDrawState(record->declaration, record->streams, record->streamCount, false) : MetalPreparedDraw();
        if (!prepared.success)
        {
            // The fragment textures were consumed above; an item with a buffer has two more
            // groups, which are passed over unbound.
            if ((item.flags & kGfxBatchItemBuffer) != 0)
            {
                nextTextures(kMetalBindingVertex, item.vertexTextureCount, false);
                nextTextures(kMetalBindingFragment, item.secondFragmentTextureCount, false);
            }
            continue;
        }
        bool bound = false;
        // Every item reads the same scratch buffer at its own step.
        if (hasData)
            bound |= bindAtSlot(batch.dataSlots, kMetalConstantBufferPerItem, batch.itemDataSize, data.buffer, data.offset + k * step);
        if ((item.flags & kGfxBatchItemBuffer) != 0)
        {
            if (const BufferMetal* buffer = static_cast<const BufferMetal*>(item.buffer); buffer != nullptr && buffer->GetStorage().buffer != nullptr)
                bound |= bindAtSlot(batch.bufferSlots, kMetalConstantBufferItems, uint32_t(buffer->GetBufferSize()), buffer->GetStorage().buffer, DataOffset(*buffer));
            nextTextures(kMetalBindingVertex, item.vertexTextureCount, true);
            nextTextures(kMetalBindingFragment, item.secondFragmentTextureCount, true);
        }
        // The buffers bound at slots are handed to the binding table here. An item that bound none
        // saves the pass.
        if (bound)
            m_ConstantBuffers.BindAll(m_BufferBindings);
        // A count above 0 implies that batch.ranges is set, and a successful preparation implies
        // that record is.
        if (rangeCount > 0)
            DrawRangesMetal(prepared, record->indexBuffer, record->indexSize, record->streams, record->streamCount, batch.ranges + firstRange, int(rangeCount), 0);
    }
    AfterDrawCall();
}

namespace
{
// Rounds up to a multiple of 64, so 65 gives 128 and 0 stays 0. Large sizes stop at 0xFFFFFFC0,
// the last multiple of 64 that fits in 32 bits, instead of being cut to a small number by the
// cast.
uint32_t RoundUp64(uint64_t size)
{
    return uint32_t(std::min<uint64_t>((size + 63) & ~uint64_t(63), 0xFFFFFFC0u));
}
}

// Chooses fill or lines for a patch draw and leaves the work to DrawTessellatedPass. Blend, depth
// and wireframe state changed for the line overlay is put back before returning.
void GfxDeviceMetalBase::DrawTessellated(const MetalPreparedDraw& prepared, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount,
    const DrawBuffersRange* ranges, int rangeCount, int instanceShift)
{
    MTLRenderCommandEncoder* encoder = m_Commands->GetRenderEncoder().get();
    if (encoder == nullptr || m_VertexProgram == nullptr)
        return;
    // Mode 1 draws the patches as lines; mode 2 draws them, then their lines over them
    // (additive, depth always).
    const uint32_t mode = m_VertexProgram->GetTessellationDrawMode();
    // Remembered before SetWireframe changes it. If wireframe is already on, no fill mode call is
    // needed and fillChanged stays false.
    const bool wireframe = m_Wireframe;
    bool fillChanged = false;
    if (mode == 1 && !wireframe)
    {
        encoder->setTriangleFillMode(MTLTriangleFillModeLines);
        SetWireframe(true);
        fillChanged = true;
    }
    DrawTessellatedPass(prepared, indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, instanceShift);
    if (mode == 2)
    {
        // The states are saved as the device's objects. Their sourceState is what the overlay
        // starts from and what the restore below is made from.
        const DeviceBlendState* savedBlend = m_BlendState;
        const DeviceDepthState* savedDepth = m_DepthState;
        GfxBlendState overlay = savedBlend != nullptr ? savedBlend->sourceState : GfxBlendState();
        for (GfxBlendTargetState& target : overlay.renderTarget)
        {
            target.srcBlend = target.srcBlendAlpha = 5;
            target.dstBlend = target.dstBlendAlpha = 1;
            target.blendOp = target.blendOpAlpha = 0;
        }
        GfxDepthState always = savedDepth != nullptr ? savedDepth->sourceState : GfxDepthState();
        always.depthFunc = 8;
        SetBlendState(CreateBlendState(overlay));
        SetDepthState(CreateDepthState(always));
        if (!wireframe)
        {
            encoder->setTriangleFillMode(MTLTriangleFillModeLines);
            SetWireframe(true);
            fillChanged = true;
        }
        // The same declaration the draw came with; preparing reads it only.
        VertexDeclaration* declaration = const_cast<VertexDeclarationMetal*>(prepared.key.declaration);
        // The blend state is part of the pipeline key, so the overlay needs another preparation to
        // get its own pipeline. The built-ins were written for the first pass and are not
        // repeated.
        const MetalPreparedDraw lines = PrepareDrawState(declaration, streams, streamCount, false);
        if (lines.success)
            DrawTessellatedPass(lines, indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, instanceShift);
        // A state that was null before is set back to null.
        SetBlendState(savedBlend != nullptr ? CreateBlendState(savedBlend->sourceState) : nullptr);
        SetDepthState(savedDepth != nullptr ? CreateDepthState(savedDepth->sourceState) : nullptr);
    }
    if (fillChanged)
    {
        // The encoder's fill mode and the device's wireframe flag are changed together so that
        // later draws see them agree.
        encoder->setTriangleFillMode(wireframe ? MTLTriangleFillModeLines : MTLTriangleFillModeFill);
        SetWireframe(wireframe);
    }
}

// Draws patches in two stages per range. A compute kernel reads the vertex streams and writes
// control points, patch data and tessellation factors to scratch memory; the render encoder then
// draws patches from that output. Slot numbers are worked out twice, for the kernel's stage input
// and while binding, and the two must match.
void GfxDeviceMetalBase::DrawTessellatedPass(const MetalPreparedDraw& prepared, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams,
    int streamCount, const DrawBuffersRange* ranges, int rangeCount, int instanceShift)
{
    MTLRenderCommandEncoder* encoder = m_Commands->GetRenderEncoder().get();
    GpuProgramMetal* program = m_VertexProgram;
    MetalScratchBuffer* tessellationScratch = GetTessellationScratchBuffer();
    MetalScratchBuffer* generalScratch = m_ConstantBuffers.GetScratchBuffer();
    if (encoder == nullptr || program == nullptr || tessellationScratch == nullptr || generalScratch == nullptr)
        return;
    const MTLFunctionRef& kernel = program->GetPatchKernel();
    if (kernel == nullptr)
        return;
    const MetalProgramHeader& header = program->GetHeader();
    // Newer program headers name the first slot of the kernel's outputs; for version 1 and below
    // they start where the vertex streams would.
    const int firstSlot = header.version > 1 ? int(header.tessellationBufferIndex) : prepared.firstVertexBufferSlot;
    const uint32_t controlPointStride = program->GetControlPointStride();
    const uint32_t patchStride = program->GetPatchDataStride();
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    const bool quads = program->GetPatchType() == MTLPatchTypeQuad;
    const uint32_t controlPoints = uint32_t(std::max<int64_t>(program->GetControlPointsPerPatch(), 0));
    // At least 1, as the dispatch divides by it.
    const uint32_t patchesPerGroup = std::max<uint32_t>(header.patchesPerThreadgroup, 1);

    // The kernel reads the streams as stage input, after the slots of its outputs, the
    // factors, its constants and the index buffer.
    MetalComputePipelineKey key;
    key.function = kernel;
    MetalStageInputLayout& input = key.stageInput;
    const VertexDeclarationMetal* declaration = prepared.key.declaration;
    if (declaration != nullptr)
    {
        const VertexChannelsInfo& channels = declaration->GetChannels();
        for (int channel = 0; channel < MetalStageInputLayout::kChannelCount && channel < kShaderChannelCount; ++channel)
        {
            const int32_t attribute = program->m_VertexInputs[channel];
            const ChannelInfo& info = channels.channels[channel];
            // Channels the program does not read, or whose stream is out of range, are left out of
            // the mask.
            if (attribute < 0 || attribute > 30 || info.stream >= kMaxVertexStreams)
                continue;
            input.channelMask = uint16_t(input.channelMask | (1u << channel));
            input.attributes[channel] = uint8_t(attribute);
            input.streams[channel] = info.stream;
            input.offsets[channel] = info.offset;
            input.formats[channel] = uint8_t(GetMetalVertexFormat(info.format, GetChannelDimension(info)));
        }
    }
    // 0 tells the stage input that there are no indices; otherwise it is the index size in bytes.
    input.indexType = indices == nullptr ? 0 : (indexSize == 4 ? 4 : 2);
    // The 4 stands for control points, factors, constants and indices; absent ones are taken off
    // and patch data adds one. From slot 2, an indexed draw with control points and no patch data
    // uses 2 to 5, so streams start at 6. This must follow the order of the bindNext calls below.
    const int stageInputSlot = firstSlot + 4 - (indices == nullptr ? 1 : 0) - (controlPointStride == 0 ? 1 : 0) + (patchStride != 0 ? 1 : 0);
    input.firstSlot = uint8_t(std::clamp(stageInputSlot, 0, 30));
    // The stage input reads the streams the draw's pipeline was keyed with.
    std::copy(std::begin(prepared.key.strides), std::end(prepared.key.strides), std::begin(input.strides));
    // The pipeline depends on the kernel and the stage input layout, not on the range, so one
    // serves the whole loop.
    const MTLComputePipelineStateRef pipeline = m_ComputePipelines.Get(*m_Shell.device, key);
    MTLComputeCommandEncoder* compute = nullptr;
    if (pipeline != nullptr)
        if ((compute = m_Commands->GetComputeEncoder().get()) != nullptr)
            compute->setComputePipelineState(pipeline);

    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        m_ConstantBuffers.WriteDrawCallConstants(m_BufferBindings, range.instanceOffset, int(range.instanceCount));
        const uint32_t instances = GetMetalInstanceCount(range.instanceCount, instanceShift);
        // The streams are bound past the range's first vertex, so its vertex count is what
        // the stage input reads.
        const uint32_t elements = indices != nullptr ? range.indexCount : range.vertexCount;
        // Left-over elements that do not fill a patch are dropped: 10 elements with 3 control
        // points give 3 patches. Zero control points give no patches instead of a division by
        // zero.
        const uint32_t patches = controlPoints > 0 ? elements / controlPoints : 0;

        // An output the program lacks keeps an empty allocation, which is how the binding code
        // below knows to skip it.
        MetalAllocation controlPointOutput, patchOutput, factors;
        // The outputs are laid out for every instance: 8 patches, 2 instances, 3 points and a
        // stride of 32 take 1536 bytes. The product is formed in 64 bits before rounding.
        if (controlPointStride != 0)
            tessellationScratch->Allocate(RoundUp64(uint64_t(patches) * instances * controlPoints * controlPointStride), &controlPointOutput, 64);
        if (patchStride != 0)
            tessellationScratch->Allocate(RoundUp64(uint64_t(patches) * instances * patchStride), &patchOutput, 64);
        // A step function of 1 means factors per patch, written by the kernel to tessellation
        // scratch. Otherwise a single set is filled in by the CPU: 6 values for quads (4 edges, 2
        // inside) and 4 for triangles (3 edges, 1 inside).
        if (program->GetTessellationFactorStepFunction() == 1)
            tessellationScratch->Allocate(RoundUp64(uint64_t(patches) * instances * 8), &factors, 64);
        else if (uint16_t* words = static_cast<uint16_t*>(generalScratch->Allocate(64, &factors, 64)))
        {
            // One set of factors for every patch: each edge and inside factor 1.0 (half).
            for (int i = 0; i < (quads ? 6 : 4); ++i)
                words[i] = 0x3C00;
        }

        if (compute != nullptr)
        {
            MetalBindingTarget target;
            target.render = encoder;
            target.compute = compute;
            target.offsetCalls = m_Caps.hasSetVertexBufferOffset;
            m_BufferBindings.SetTarget(target);
            // The compute stage's table may describe another encoder's bindings.
            m_BufferBindings.ClearStage(kMetalBindingCompute);
            // The kernel runs the vertex stage's work, so it is given the constant buffers bound
            // for that stage.
            m_ConstantBuffers.BindForComputeStage(m_BufferBindings, kMetalBindingVertex);
            int slot = firstSlot;
            // Binds to the next free slot. An empty allocation takes no slot, which closes the gap
            // exactly as the stage input calculation assumes.
            auto bindNext = [&](const MetalAllocation& allocation) {
                if (allocation.buffer != nullptr && slot <= 30)
                    m_BufferBindings.SetBufferBinding(kMetalBindingCompute, slot++, allocation.buffer, allocation.offset, false);
            };
            bindNext(controlPointOutput);
            bindNext(patchOutput);
            bindNext(factors);
            MetalAllocation constants;
            // The constants are the patch count as 32 bits at offset 0 and the control points per
            // patch as 16 bits at offset 4.
            if (uint8_t* block = static_cast<uint8_t*>(generalScratch->Allocate(64, &constants, 64)))
            {
                const uint32_t patchCount = patches;
                const uint16_t pointCount = uint16_t(controlPoints);
                std::memcpy(block, &patchCount, 4);
                std::memcpy(block + 4, &pointCount, 2);
                bindNext(constants);
            }
            if (indices != nullptr && indices->GetStorage().buffer != nullptr && slot <= 30)
            {
                // The index binding starts at the range's first index.
                m_BufferBindings.SetBufferBinding(kMetalBindingCompute, slot++, indices->GetStorage().buffer, DataOffset(*indices) + range.firstIndexByte, false);
                StampBuffer(*indices);
            }
            for (int stream = 0; stream < std::min(streamCount, 4); ++stream)
            {
                BufferMetal* buffer = streams != nullptr ? static_cast<BufferMetal*>(streams[stream].buffer) : nullptr;
                // Streams are numbered from the layout's first slot and do not use the running
                // slot, so a missing stream leaves its slot unbound and the others stay where the
                // pipeline expects them.
                const int streamSlot = int(input.firstSlot) + stream;
                if (buffer == nullptr || buffer->GetStorage().buffer == nullptr || streamSlot > 30)
                    continue;
                m_BufferBindings.SetBufferBinding(kMetalBindingCompute, streamSlot, buffer->GetStorage().buffer, DataOffset(*buffer) + range.firstVertex * streams[stream].stride, false);
                StampBuffer(*buffer);
            }
            m_BufferBindings.FlushBufferBindings(kMetalBindingCompute, kMetalBindingCompute);
            // The kernel samples the textures of the vertex stage.
            m_Textures->ApplyComputeStage(*compute, kMetalStageVertex);
            // The region has one column per control point and one row per instance, and starts at
            // the range's instance offset.
            compute->setStageInRegion(MTLRegion{MTLOrigin{0, range.instanceOffset, 0}, MTLSize{controlPoints * patches, instances, 1}});
            // Groups are rounded up: 10 patches at 4 per group give 3 groups per instance, each 12
            // threads wide for 3 control points. The last group may be partly filled.
            compute->dispatchThreadgroups(MTLSize{(patches + patchesPerGroup - 1) / patchesPerGroup, instances, 1}, MTLSize{std::max(controlPoints * patchesPerGroup, 1u), 1, 1});
        }

        // The patch draw reads the pre-pass output where its vertex function expects it.
        const int drawSlot = prepared.firstVertexBufferSlot;
        if (controlPointOutput.buffer != nullptr && drawSlot <= 30)
            m_BufferBindings.SetBufferBinding(kMetalBindingVertex, drawSlot, controlPointOutput.buffer, controlPointOutput.offset, false);
        if (patchOutput.buffer != nullptr && drawSlot + 1 <= 30)
            m_BufferBindings.SetBufferBinding(kMetalBindingVertex, drawSlot + 1, patchOutput.buffer, patchOutput.offset, false);
        // The instance stride is 0 because the draw below has a single instance.
        encoder->setTessellationFactorBuffer(factors.buffer, factors.offset, 0);
        m_BufferBindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingFragment);
        encoder->setTessellationFactorScale(1.0f);
        // Instances are unrolled into patches, matching the layout the kernel wrote: 8 patches in
        // 2 instances are drawn as 16 patches of one instance.
        encoder->drawPatches(controlPoints, 0, patches * instances, nullptr, 0, 1, 0);
        AddDrawStatistics(m_FrameStats, range.topology, indices != nullptr ? range.indexCount : range.vertexCount, range.vertexCount, instances, r == 0);
    }
}
