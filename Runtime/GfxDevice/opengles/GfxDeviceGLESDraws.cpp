// Programs, built-in matrices, vertex input and draws of the OpenGL ES device.

#include <algorithm>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxShaderProgramSet.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/PropertySheetGpuValues.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Null buffers and buffers without a data buffer are skipped, so the draw methods can pass an
// optional index buffer and empty streams without checking them first.
void MarkBufferUsed(GfxBuffer* buffer)
{
    if (buffer != nullptr)
        if (DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer())
            data->MarkUsed();
}

// Gives the GL name for binding. Null and a buffer without a data buffer give 0, which GL takes as
// no buffer. Storage for the buffer's present size is asked for before the name is handed out,
// because a bound name is used by the draw that follows.
GLuint NameOf(GfxBuffer* buffer)
{
    DataBufferGLES* data = buffer != nullptr ? static_cast<BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
    if (data == nullptr)
        return 0;
    data->EnsureStorage(data->GetSize());
    return data->GetName();
}
}

// Feeds the triangle counter in DrawSubmeshes. Integer division drops incomplete primitives: 7
// vertices as a triangle list give 2. Lines and points are counted as themselves, and an unknown
// topology counts as nothing.
uint32_t CountPrimitivesGLES(int topology, uint32_t n)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return n / 3;
    // n is unsigned, so n - 2 would wrap to about four billion for 0 or 1 vertices. Five vertices
    // give 3 triangles.
    case kPrimitiveTriangleStrip: return n < 2 ? 0 : n - 2;
    // A quad counts as two triangles: 10 vertices hold 2 whole quads and give 4, with the last two
    // vertices dropped.
    case kPrimitiveQuads: return (n / 4) * 2;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return n == 0 ? 0 : n - 1;
    case kPrimitivePoints: return n;
    default: return 0;
    }
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    // Nothing is sent to GL here. UploadBuiltinMatrices reads the flag at the next draw, so
    // several changes between two draws cost one upload.
    m_State.matricesDirty = true;
}

// Makes a program current for the draws that follow, or leaves the device with none.
// m_CurrentProgram and m_CurrentParameters change together, since the parameters belong to the
// program object.
void GfxDeviceGLES::BindGlslProgram(GlslGpuProgramGLES* program, const uint8_t* packedValues)
{
    // Null, another kind of program and one without a GL name all end with no current program.
    // Draws then use a channel mask of 0 and skip the program and matrix steps of BeforeDrawCall.
    if (program == nullptr || program->m_ProgramKind != kGlslProgramKind || program->GetGLProgram() == 0)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
        return;
    }
    m_CurrentProgram = program;
    m_CurrentParameters = &program->GetParameters();
    m_ConstantBuffers.ResetBindIndices();
    program->ApplyParameters(*this, m_PropertyStamp, packedValues, true);
    program->RequestRebind();
    // The stamp moves on after each apply, so no two applies in a row share one. If this apply
    // used 7, BeforeDrawCall passes 8 to ApplyGpuProgram.
    ++m_PropertyStamp;
    m_State.matricesDirty = true;
    // Bit 1 marks the view matrix as changed and bit 2 the projection, so 3 marks both. GL keeps
    // uniform values per program object, so a newly bound program can't rely on matrices sent to
    // the previous one. Together with matricesDirty this makes the next draw upload every built-in
    // the program has.
    m_MatrixChangedBits |= 3;
}

// Puts more values on the program that is already bound. Unlike BindGlslProgram it asks for no
// rebind and leaves the matrix flags alone. A null pointer, which data() of an empty vector may
// return, leaves the stamp unchanged.
void GfxDeviceGLES::ApplyPackedValues(const uint8_t* packedValues)
{
    if (m_CurrentProgram == nullptr || packedValues == nullptr)
        return;
    m_CurrentProgram->ApplyParameters(*this, m_PropertyStamp, packedValues, false);
    ++m_PropertyStamp;
}

void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    // A draw's own values (a blit's source texture and its scale and offset) go onto the
    // bound program over what its pass set; names the program lacks are left out.
    if (m_CurrentProgram == nullptr)
        return;
    const PropertySheetGpuValues values(&properties);
    // The vector is a member so that its memory is reused: clear() drops the values but keeps the
    // capacity, and repeated calls soon stop allocating.
    m_SheetPackedValues.clear();
    m_CurrentProgram->GetParameters().WriteSheetValues(values, m_SheetPackedValues);
    ApplyPackedValues(m_SheetPackedValues.data());
}

void GfxDeviceGLES::SetShadersThreadable(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties)
{
    // One GLSL program holds every stage; the first stage that has a program carries it.
    GpuProgram* program = nullptr;
    // The loop stops at the first stage that isn't null, and that program alone decides the
    // outcome. If it is not a GLSL program the device is left unbound, even when a later stage has
    // one.
    for (int stage = 0; stage < GfxShaderProgramSet::kStageCount && program == nullptr; ++stage)
        program = programs.programs[stage];
    if (program == nullptr || program->m_ProgramKind != kGlslProgramKind)
    {
        BindGlslProgram(nullptr, nullptr);
        return;
    }
    GlslGpuProgramGLES* glsl = static_cast<GlslGpuProgramGLES*>(program);
    // The pass's own values first, then the draw's or global ones, then the built-ins.
    const PropertySheetGpuValues local(localProperties);
    const PropertySheetGpuValues global(globalProperties);
    m_PackedValues.clear();
    glsl->GetParameters().WriteAllValues(&local, &global, &GetBuiltinParams(), m_PackedValues);
    BindGlslProgram(glsl, m_PackedValues.data());
}

// Same choice of program as SetShadersThreadable, but the values arrive already packed.
// packedValues is indexed by stage, so it needs an entry at the index of the stage that holds the
// program.
void GfxDeviceGLES::SetShadersThreadablePacked(const GfxShaderProgramSet& programs, const uint8_t* const* packedValues, const uint32_t*)
{
    // The stage that carries the GLSL program carries its packed values.
    for (int stage = 0; stage < GfxShaderProgramSet::kStageCount; ++stage)
    {
        GpuProgram* program = programs.programs[stage];
        if (program == nullptr)
            continue;
        // Leaving the loop, rather than going on to the next stage, leads to the unbinding below.
        // The first program found decides here too.
        if (program->m_ProgramKind != kGlslProgramKind)
            break;
        BindGlslProgram(static_cast<GlslGpuProgramGLES*>(program), packedValues[stage]);
        return;
    }
    BindGlslProgram(nullptr, nullptr);
}

bool GfxDeviceGLES::IsShaderStageActive(int shaderStage) const
{
    if (m_CurrentProgram == nullptr)
        return false;
    // Translates the caller's stage index into the program's own stage numbering, so the order of
    // the entries matters. kStageCount in the last entry means that the stage has no counterpart
    // in a GLSL program and is reported as inactive.
    static const GlslGpuProgramGLES::Stage kStages[kShaderStageCount] = {GlslGpuProgramGLES::kStageVertex, GlslGpuProgramGLES::kStageFragment,
        GlslGpuProgramGLES::kStageHull, GlslGpuProgramGLES::kStageDomain, GlslGpuProgramGLES::kStageGeometry, GlslGpuProgramGLES::kStageCount};
    // The range tests come first because the last test already indexes the table.
    if (shaderStage < 0 || shaderStage >= kShaderStageCount || kStages[shaderStage] == GlslGpuProgramGLES::kStageCount)
        return false;
    return m_CurrentProgram->HasStage(kStages[shaderStage]);
}

void GfxDeviceGLES::DestroySubProgram(SubProgram*) {}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    // BeforeDrawCall dereferences both pointers, and m_CurrentParameters points to data owned by
    // the program, so both must be cleared before the delete.
    if (program == m_CurrentProgram)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
    }
    delete program;
}

void GfxDeviceGLES::UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length)
{
    m_ConstantBuffers.FindOrCreate(key, data, uint32_t(length));
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations.GetVertexDeclaration(channels);
}

// Points the program's attributes at the vertex streams. Locations are not channel numbers: they
// are handed out in order to the channels set in channelMask. A mask of 0b1011 puts channel 0 at
// location 0, channel 1 at 1 and channel 3 at 2. baseVertex moves the start of each attribute and
// is 0 where the draw call itself takes a base vertex.
void GfxDeviceGLES::SetupVertexAttributes(uint32_t channelMask, const VertexChannelsInfo& layout, const VertexStreamSource* streams, int streamCount,
    uint32_t baseVertex, uint32_t maxVertexCount)
{
    const int maxAttributes = std::min(GetGraphicsCaps().maxVertexAttributes, kGLESMaxVertexAttributes);
    uint32_t pointed = 0;
    int location = 0;
    // The shifted mask becomes 0 once no higher channel is left, which ends the loop early.
    for (int channel = 0; channel < kShaderChannelCount && (channelMask >> channel) != 0; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = layout.channels[channel];
        // The number is taken before the checks below. A channel that the program reads but the
        // layout or streams lack still uses up its location; otherwise all later channels would
        // slide down onto the wrong inputs.
        const int thisLocation = location++;
        if (!info.IsValid())
            continue;
        GfxBuffer* buffer = nullptr;
        uint32_t stride = 0;
        // A stream index below streamCount names a caller's stream. An index equal to streamCount
        // stands for data the caller did not supply and gets a scratch buffer for maxVertexCount
        // vertices. A maxVertexCount of 0 turns that off, and the attribute is then disabled at
        // the end.
        if (info.stream < streamCount)
        {
            buffer = streams[info.stream].buffer;
            stride = streams[info.stream].stride;
        }
        else if (info.stream == streamCount && maxVertexCount != 0)
            buffer = GetScratchGfxBuffer(0, maxVertexCount, stride);
        if (buffer == nullptr)
            continue;
        if (thisLocation >= maxAttributes)
        {
            PrintConsole("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n", thisLocation, maxAttributes);
            continue;
        }
        // The start is the channel's offset plus the skipped vertices: offset 12, base vertex 10
        // and stride 32 give 332. Widening to 64 bits before multiplying keeps a large base vertex
        // from overflowing. Only the low four bits of dimension are passed on as the component
        // count.
        m_Api.SetVertexAttribute(thisLocation, NameOf(buffer), info.format, info.dimension & 0xF, int(stride), uint64_t(info.offset) + uint64_t(baseVertex) * stride);
        pointed |= 1u << thisLocation;
    }
    // Attributes left enabled by an earlier draw would still read that draw's buffers, so each
    // location not pointed above is disabled. The loop starts at 1, and location 0 is not touched.
    for (int i = 1; i < maxAttributes; ++i)
        if ((pointed & (1u << i)) == 0)
            m_Api.DisableVertexAttribute(i);
}

// Sends the built-in matrices that changed since the last upload. The program must already be in
// use, because glUniform calls write to GL's current program; BeforeDrawCall therefore calls
// ApplyGpuProgram first.
void GfxDeviceGLES::UploadBuiltinMatrices()
{
    if (m_CurrentProgram == nullptr || m_CurrentParameters == nullptr)
        return;
    const bool world = m_State.matricesDirty;
    const uint32_t bits = m_MatrixChangedBits;
    if (!world && bits == 0)
        return;
    Matrix4x4f inverseWorld, viewProjection;
    Matrix4x4f::InvertAffine(m_WorldMatrix, inverseWorld);
    MultiplyMatrices4x4(GetDeviceProjectionMatrix(), GetViewMatrix(), viewProjection);
    // The position in this array is the built-in slot number. It must agree with the wanted array
    // and with the slots that GetBuiltinLocation and GetBuiltinParam take.
    const Matrix4x4f* matrices[kGpuBuiltinParameterCount] = {&m_WorldMatrix, &inverseWorld, &GetViewMatrix(),
        &m_BuiltinParams.GetMatrix(kBuiltinMatrixInverseView), &GetDeviceProjectionMatrix(), &viewProjection};
    // World and inverse world follow the dirty flag, view and inverse view follow bit 1, and
    // projection follows bit 2. The combined matrix depends on both, so either bit refreshes it.
    // With bits at 2 and a clean world matrix, only slots 4 and 5 are sent.
    const bool wanted[kGpuBuiltinParameterCount] = {world, world, (bits & 1) != 0, (bits & 1) != 0, (bits & 2) != 0, bits != 0};
    for (int slot = 0; slot < kGpuBuiltinParameterCount; ++slot)
    {
        // A negative location means that the linked program has no such uniform.
        const int location = m_CurrentProgram->GetBuiltinLocation(slot);
        if (!wanted[slot] || location < 0)
            continue;
        // A vectorised parameter is declared as an array of four vec4, which GL does not let
        // glUniformMatrix4fv set. The same 16 floats are sent either way.
        if (m_CurrentParameters->GetBuiltinParam(slot).vectorised)
            m_Api.glUniform4fv(location, 4, matrices[slot]->GetPtr());
        else
            m_Api.glUniformMatrix4fv(location, 1, GL_FALSE, matrices[slot]->GetPtr());
    }
    // Cleared even where the program had no location for a changed matrix. That loses nothing, as
    // BindGlslProgram sets all flags again for the next program.
    m_MatrixChangedBits = 0;
    m_State.matricesDirty = false;
}

// Brings GL in line with the device's state just before a draw. The order matters: the pending
// pass, the program, the uniforms that need that program in use, the stereo block, and last the
// random-write bindings with their barriers.
void GfxDeviceGLES::BeforeDrawCall()
{
    if (FramebufferManagerGLES* manager = GetFramebufferManager())
        manager->ApplyPendingPass();
    if (m_CurrentProgram != nullptr)
    {
        // A program bound earlier may have been replaced behind the cache (blits, clears).
        if (m_Api.GetCurrentProgram() != m_CurrentProgram->GetGLProgram())
            m_CurrentProgram->RequestRebind();
        m_CurrentProgram->ApplyGpuProgram(&m_State, m_PropertyStamp, m_InstancingArraySize);
        UploadBuiltinMatrices();
    }
    // The stereo block uploads and binds the constant buffers, each eye's where it has one.
    GetStereoSupport().BeforeDraw();
    if (GetGraphicsCapsGLES().maxRandomWriteTargets > 0 || GetGraphicsCapsGLES().hasComputeShaders)
    {
        // randomWriteMaxIndex is the last index in use, not a count, so the loop includes it; a
        // negative value means no targets. At each index a texture takes precedence over a buffer.
        for (int i = 0; i <= m_State.randomWriteMaxIndex; ++i)
        {
            if (m_State.randomWriteTextures[i] != 0)
                BindImageTexture(TextureID(m_State.randomWriteTextures[i]), i, 0);
            else if (m_State.randomWriteBuffers[i] != 0 && m_CurrentParameters != nullptr && size_t(i) < m_CurrentParameters->GetBufferParams().size())
            {
                const GpuBufferParameter& parameter = m_CurrentParameters->GetBufferParams()[size_t(i)];
                // Packs two 32-bit values into one: the counter's index in the low half, its
                // offset in the high half. Index 2 and offset 16 give 16 * 2^32 + 2. The inner
                // casts keep a negative index from spreading its sign bits over the offset.
                const uint64_t counter = uint64_t(uint32_t(parameter.counterIndex)) | (uint64_t(uint32_t(parameter.counterOffset)) << 32);
                BindComputeBuffer(FindComputeBuffer(m_State.randomWriteBuffers[i]), uint32_t(i), counter, false, true);
            }
        }
        ProcessPendingBarriers();
    }
}

void GfxDeviceGLES::AfterDrawCall()
{
    GetStereoSupport().AfterDraw();
}

// Only logs, and only once; the draw goes ahead whatever the topology.
void GfxDeviceGLES::WarnOnGeometryTopology(int topology)
{
    if (m_CurrentProgram != nullptr && m_CurrentProgram->HasStage(GlslGpuProgramGLES::kStageGeometry) && m_CurrentProgram->GetGeometryInputTopology() != topology)
        LogMessageOnce("The given primitive topology does not match with the topology expected by the geometry shader", 0x100, 0);
}

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges,
    int rangeCount, VertexDeclaration* vertexDeclaration)
{
    if (vertexDeclaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    VertexDeclarationGLES* declaration = static_cast<VertexDeclarationGLES*>(vertexDeclaration);
    const uint32_t mask = m_CurrentProgram != nullptr ? m_CurrentProgram->GetChannelMask() : 0;
    uint32_t maxVertexCount = 0;
    // The largest range sets the size of the scratch buffer that stands in for a missing stream.
    // Ranges of 24, 100 and 36 vertices ask for 100, so one setup serves them all.
    for (int i = 0; i < rangeCount; ++i)
        maxVertexCount = std::max(maxVertexCount, ranges[i].vertexCount);
    // With base-vertex draws the attributes are set once, at vertex 0, and each draw passes its
    // own base. Without them DrawSubmeshes points the attributes again whenever the base vertex
    // changes.
    const bool baseVertexDraws = GetGraphicsCapsGLES().hasBaseVertex;
    if (baseVertexDraws)
        SetupVertexAttributes(mask, declaration->layout, vertexStreams, streamCount, 0, maxVertexCount);
    BeforeDrawCall();
    StereoDrawArgs args;
    args.indexBuffer = indexBuffer;
    args.indexSize = indexSize;
    args.vertexStreams = vertexStreams;
    args.streamCount = streamCount;
    args.ranges = ranges;
    args.rangeCount = rangeCount;
    args.vertexDeclaration = declaration;
    GetStereoSupport().Draw(args);
    MarkBufferUsed(indexBuffer);
    for (int i = 0; i < streamCount; ++i)
        MarkBufferUsed(vertexStreams[i].buffer);
    m_ConstantBuffers.MarkInFlight();
    AfterDrawCall();
}

// Issues one GL draw per range and updates the frame statistics. It expects BeforeDrawCall to have
// run and, where base-vertex draws exist, the vertex attributes to be set already, as DrawBuffers
// does.
void GfxDeviceGLES::DrawSubmeshes(GfxBuffer* indexBuffer, uint32_t indexSize, const DrawBuffersRange* ranges, int rangeCount, VertexDeclarationGLES* declaration,
    const VertexStreamSource* streams, int streamCount, uint32_t maxVertexCount, bool instancedStereo)
{
    const bool baseVertexDraws = GetGraphicsCapsGLES().hasBaseVertex;
    const uint32_t mask = m_CurrentProgram != nullptr ? m_CurrentProgram->GetChannelMask() : 0;
    // Starts outside the range of real base vertices so that the first range sets up the
    // attributes. Ranges with bases 0, 0 and 100 then cause two setups, not three.
    int64_t lastBaseVertex = -1;
    const GLuint indexName = NameOf(indexBuffer);
    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // An instance count of 0 means a plain draw of one instance. Instanced stereo draws each
        // instance once per eye, so 3 become 6 and 0 becomes 2.
        int instances = int(std::max<uint32_t>(range.instanceCount, 1));
        if (instancedStereo)
            instances *= 2;
        int baseVertex = int(range.baseVertex);
        if (!baseVertexDraws)
        {
            if (int64_t(range.baseVertex) != lastBaseVertex)
            {
                SetupVertexAttributes(mask, declaration->layout, streams, streamCount, range.baseVertex, maxVertexCount);
                lastBaseVertex = range.baseVertex;
            }
            // The attribute offsets already contain the base vertex; passing it to the draw as
            // well would apply it twice.
            baseVertex = 0;
        }
        WarnOnGeometryTopology(range.topology);
        const bool indexed = indexBuffer != nullptr;
        const uint32_t n = indexed ? range.indexCount : range.vertexCount;
        // An index range must lie inside the index buffer.
        if (indexed && uint64_t(range.firstIndexByte) + uint64_t(range.indexCount) * (indexSize == 4 ? 4 : 2) > indexBuffer->GetBufferSize())
        {
            // Only this range is dropped; the others are still drawn, and its counters stay
            // untouched. In a 600-byte buffer, 120 two-byte indices starting at byte 400 would end
            // at 640 and are refused. The sum is done in 64 bits so that it can't wrap past the
            // check.
            ErrorString("DrawBuffers: the index range lies outside the index buffer");
            continue;
        }
        if (indexed)
        {
            m_Api.BindIndexBuffer(indexName);
            m_Api.DrawElements(range.topology, range.firstIndexByte, int(range.indexCount), baseVertex, instances, int(indexSize));
        }
        else
            // Without base-vertex draws the attributes already start at the base vertex.
            m_Api.DrawArrays(range.topology, int(range.firstVertex) + baseVertex, int(range.vertexCount), instances);
        // The statistics use the range's own instance count, without the stereo doubling. A list
        // of 36 indices drawn with 10 instances adds 12 * 10 = 120 triangles.
        const uint32_t k = std::max<uint32_t>(range.instanceCount, 1);
        m_FrameStats.SetDrawCounter(kGfxStatDrawCalls, m_FrameStats.GetDrawCounter(kGfxStatDrawCalls) + 1);
        m_FrameStats.SetDrawCounter(kGfxStatTriangles, m_FrameStats.GetDrawCounter(kGfxStatTriangles) + CountPrimitivesGLES(range.topology, n) * k);
        m_FrameStats.SetDrawCounter(kGfxStatVertices, m_FrameStats.GetDrawCounter(kGfxStatVertices) + range.vertexCount * k);
        // Counted on the first range only: five ranges drawn in one call add five draw calls but
        // one batch.
        if (r == 0)
            m_FrameStats.SetDrawCounter(kGfxStatBatches, m_FrameStats.GetDrawCounter(kGfxStatBatches) + 1);
    }
}

void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, GfxPrimitiveType topology,
    VertexDeclaration* vertexDeclaration, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset)
{
    BufferGLES* arguments = FindComputeBuffer(argumentsBuffer);
    // Quads are refused because OpenGL ES has no quad primitive.
    if (vertexDeclaration == nullptr || arguments == nullptr || topology == kPrimitiveQuads)
        return;
    // Has to be set before BeforeDrawCall, which processes the pending barriers, so that GPU
    // writes to the arguments are visible when the draw reads them.
    m_State.requiredBarriers = kGLESBarriersForIndirectDraw;
    const uint32_t mask = m_CurrentProgram != nullptr ? m_CurrentProgram->GetChannelMask() : 0;
    // The vertex count lies in the arguments buffer and is not known here, so 0 is passed and a
    // missing stream gets no scratch buffer.
    SetupVertexAttributes(mask, static_cast<VertexDeclarationGLES*>(vertexDeclaration)->layout, vertexStreams, streamCount, 0, 0);
    BeforeDrawCall();
    WarnOnGeometryTopology(topology);
    if (indexBuffer != nullptr)
    {
        m_Api.BindIndexBuffer(NameOf(indexBuffer));
        m_Api.DrawElementsIndirect(topology, NameOf(arguments), argumentsOffset, int(indexSize));
        MarkBufferUsed(indexBuffer);
    }
    else
        m_Api.DrawArraysIndirect(topology, NameOf(arguments), argumentsOffset);
    m_ConstantBuffers.MarkInFlight();
    for (int i = 0; i < streamCount; ++i)
        MarkBufferUsed(vertexStreams[i].buffer);
    AfterDrawCall();
}

// Takes no vertex streams and does not call SetupVertexAttributes. An instance count of 0 or less
// draws one instance.
void GfxDeviceGLES::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    BeforeDrawCall();
    m_Api.DrawArrays(topology, 0, vertexCount, std::max(instanceCount, 1));
    AfterDrawCall();
}

void GfxDeviceGLES::DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int indexCount, int instanceCount)
{
    if (indexBuffer == nullptr)
        return;
    BeforeDrawCall();
    m_Api.BindIndexBuffer(NameOf(indexBuffer));
    // The index width comes from the buffer's stride: 4 means 32-bit indices, anything else
    // 16-bit.
    m_Api.DrawElements(topology, 0, indexCount, 0, std::max(instanceCount, 1), int(indexBuffer->GetStride() == 4 ? 4 : 2));
    AfterDrawCall();
}

// --- GPU skinning ----------------------------------------------------------------------------

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    // Transform feedback exists from OpenGL ES 3.0 on.
    if (m_Api.GetLevel() < kGLContextLevelES30 || m_Api.glBeginTransformFeedback == nullptr)
        return nullptr;
    // The caller owns the result and gives it back through DeleteGPUSkinPoseBuffer. The null above
    // tells it that this context can't skin by transform feedback.
    return new TransformFeedbackSkinPoseBuffer();
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    // Queued skinning requests may still refer to the pose, so it is forgotten before the delete.
    // m_Skinning is tested directly because GetSkinning would create the object just to remove
    // something from it.
    if (buffer != nullptr && m_Skinning != nullptr)
        m_Skinning->ForgetPose(static_cast<TransformFeedbackSkinPoseBuffer*>(buffer));
    delete buffer;
}

void GfxDeviceGLES::UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int boneCount)
{
    if (buffer != nullptr)
        static_cast<TransformFeedbackSkinPoseBuffer*>(buffer)->Update(poses, boneCount);
}

// A request without a pose or layout queues nothing. If it is the last of the frame it must still
// flush, or the requests queued before it would not run.
void GfxDeviceGLES::SkinOnGPU(const GPUSkinningInfo& info, bool lastThisFrame)
{
    // Queued with the renderer's pose buffer; the frame's last request runs the queue.
    if (info.pose != nullptr && info.layout != nullptr)
        GetSkinning().Skin(info.streams, info.streamCount, *info.layout, *static_cast<TransformFeedbackSkinPoseBuffer*>(info.pose), info.vertexCount,
            info.bonesPerVertex, info.output, info.skinFlags, lastThisFrame);
    else if (lastThisFrame && m_Skinning != nullptr)
        m_Skinning->Flush();
}

// Created on first use, so a device that never skins on the GPU does not pay for it.
TransformFeedbackSkinningGLES& GfxDeviceGLES::GetSkinning()
{
    if (m_Skinning == nullptr)
        m_Skinning = new TransformFeedbackSkinningGLES(*this);
    return *m_Skinning;
}
