/*
 * Turns a pipe key and a pass signature into a Metal pipeline descriptor, and that descriptor into
 * a pipeline state. Attachment formats and sample count come from the pass; blend state, programs
 * and vertex streams come from the key. The programs' functions are fetched before the vertex
 * input is described, because two of its three layouts are derived from the vertex function's
 * reflected attributes. Describing a tessellated key also writes the computed strides back into
 * the vertex program, so building a descriptor is not free of side effects.
 */
#include "Runtime/GfxDevice/metal/MetalPipelineState.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Logging/LogAssert.h"

// The table is indexed directly by the engine's factor value, so its order must not change: 5
// gives source alpha and 10 one minus source alpha. Values past the last entry, 11 and up, become
// One.
MTLBlendFactor GetMetalBlendFactor(uint8_t engineFactor)
{
    static const MTLBlendFactor kFactors[] = {MTLBlendFactorZero, MTLBlendFactorOne, MTLBlendFactorDestinationColor, MTLBlendFactorSourceColor,
        MTLBlendFactorOneMinusDestinationColor, MTLBlendFactorSourceAlpha, MTLBlendFactorOneMinusSourceColor, MTLBlendFactorDestinationAlpha,
        MTLBlendFactorOneMinusDestinationAlpha, MTLBlendFactorSourceAlphaSaturated, MTLBlendFactorOneMinusSourceAlpha};
    return engineFactor < std::size(kFactors) ? kFactors[engineFactor] : MTLBlendFactorOne;
}

// Engine values up to Metal's Max are cast unchanged, so both enumerations must agree over that
// range. Max is 4, so 4 passes through and 20 becomes Add.
MTLBlendOperation GetMetalBlendOperation(uint8_t engineOperation)
{
    return engineOperation <= MTLBlendOperationMax ? MTLBlendOperation(engineOperation) : MTLBlendOperationAdd;
}

// Relies on Metal numbering the 2, 3 and 4 component variants of a type consecutively. Float with
// dimension 3 gives Float2 + 1, which is Float3. The single-component formats don't follow that
// sequence, so each row names its own.
MTLVertexFormat GetMetalVertexFormat(uint8_t format, int dimension)
{
    if (dimension < 1 || dimension > 4)
        return MTLVertexFormatInvalid;
    // Single components, then 2 to 4 components from a base value.
    struct Row
    {
        MTLVertexFormat one;
        uint32_t twoToFour;
    };
    // Rows are indexed by the engine's vertex format value and must stay in its order.
    static const Row kRows[kVertexFormatCount] = {
        {MTLVertexFormatFloat, MTLVertexFormatFloat2},
        {MTLVertexFormatHalf, MTLVertexFormatHalf2},
        {MTLVertexFormatUChar4Normalized, 0},
        {MTLVertexFormatUCharNormalized, MTLVertexFormatUChar2Normalized},
        {MTLVertexFormatCharNormalized, MTLVertexFormatChar2Normalized},
        {MTLVertexFormatUShortNormalized, MTLVertexFormatUShort2Normalized},
        {MTLVertexFormatShortNormalized, MTLVertexFormatShort2Normalized},
        {MTLVertexFormatUChar, MTLVertexFormatUChar2},
        {MTLVertexFormatChar, MTLVertexFormatChar2},
        {MTLVertexFormatUShort, MTLVertexFormatUShort2},
        {MTLVertexFormatShort, MTLVertexFormatShort2},
        {MTLVertexFormatUInt, MTLVertexFormatUInt2},
        {MTLVertexFormatInt, MTLVertexFormatInt2},
    };
    if (format >= kVertexFormatCount)
        return MTLVertexFormatInvalid;
    const Row& row = kRows[format];
    // Colours are read as four normalized bytes whatever dimension was passed, as long as it is 1
    // to 4. This has to come before the arithmetic below, since the colour row has no base value.
    if (format == kVertexFormatColor)
        return MTLVertexFormatUChar4Normalized;
    return dimension == 1 ? row.one : MTLVertexFormat(row.twoToFour + uint32_t(dimension - 2));
}

namespace
{
// True for an entry that replaces the target's contents: source One, destination Zero, Add for
// colour and alpha, all four channels written. Such an entry equals an attachment's defaults and
// needs no setup. A write mask other than 15 is enough to make it false.
bool IsOpaqueDefault(const GfxBlendTargetState& entry)
{
    return entry.srcBlend == 1 && entry.dstBlend == 0 && entry.srcBlendAlpha == 1 && entry.dstBlendAlpha == 0 && entry.blendOp == 0 && entry.blendOpAlpha == 0 &&
           entry.writeMask == 15;
}

// The vertex format and size in bytes that a stage-input data type is read as.
struct StageInputFormat
{
    MTLVertexFormat format;
    uint32_t size;
};
StageInputFormat StageInputFormatOf(MTLDataType type)
{
    switch (type)
    {
        case MTLDataTypeFloat: return {MTLVertexFormatFloat, 4};
        case MTLDataTypeFloat2: return {MTLVertexFormatFloat2, 8};
        case MTLDataTypeFloat3: return {MTLVertexFormatFloat3, 12};
        case MTLDataTypeFloat4: return {MTLVertexFormatFloat4, 16};
        case MTLDataTypeHalf: return {MTLVertexFormatHalf, 2};
        case MTLDataTypeHalf2: return {MTLVertexFormatHalf2, 4};
        case MTLDataTypeHalf3: return {MTLVertexFormatHalf3, 6};
        case MTLDataTypeHalf4: return {MTLVertexFormatHalf4, 8};
        case MTLDataTypeInt: return {MTLVertexFormatInt, 4};
        case MTLDataTypeInt2: return {MTLVertexFormatInt2, 8};
        case MTLDataTypeInt3: return {MTLVertexFormatInt3, 12};
        case MTLDataTypeInt4: return {MTLVertexFormatInt4, 16};
        case MTLDataTypeUInt: return {MTLVertexFormatUInt, 4};
        case MTLDataTypeUInt2: return {MTLVertexFormatUInt2, 8};
        case MTLDataTypeUInt3: return {MTLVertexFormatUInt3, 12};
        case MTLDataTypeUInt4: return {MTLVertexFormatUInt4, 16};
        // Any other type is read as a float4 and takes 16 bytes.
        default: return {MTLVertexFormatFloat4, 16};
    }
}

// A post-tessellation vertex function reads what the pre-pass kernel wrote: its control
// points packed one after another in the buffer at the first index, its per-patch data in
// the buffer after it. Returns the two strides (0 when there is no such data).
std::pair<uint32_t, uint32_t> DescribeTessellationInput(const MetalPipeKey& key, const MTLFunction& function, MTLVertexDescriptor& vertex)
{
    uint32_t strides[2] = {};
    // Pass 0 collects the control-point attributes, pass 1 the per-patch ones. Each pass starts
    // again at offset 0 because its data sits in a buffer of its own.
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool controlPoints = pass == 0;
        const uint32_t buffer = uint32_t(key.firstBufferIndex) + uint32_t(pass);
        uint32_t offset = 0, largest = 1;
        for (const MTLAttribute& attribute : function.stageInputAttributes())
        {
            // Metal has 31 vertex attributes and 31 buffer slots, 0 to 30. A skipped attribute
            // takes no space in the layout.
            if ((controlPoints ? attribute.patchControlPointData : attribute.patchData) == false || attribute.attributeIndex > 30 || buffer > 30)
                continue;
            const StageInputFormat format = StageInputFormatOf(attribute.attributeType);
            // Rounds up to a multiple of the attribute's own size, which need not be a power of
            // two. After a half2 ending at 4, a float4 goes to 16; after a float ending at 4, a
            // float3 goes to 12. The order of the reflected attributes therefore decides the
            // offsets, and the kernel must write with the same packing.
            offset = (offset + format.size - 1) / format.size * format.size;
            vertex.attributes[attribute.attributeIndex] = MTLVertexAttributeDescriptor{true, format.format, offset, buffer};
            offset += format.size;
            largest = std::max(largest, format.size);
        }
        // The stride is padded to the largest attribute so that the next element starts aligned:
        // 34 bytes with a float4 among them become 48. With no attributes, largest is still 1 and
        // the stride comes out as 0, which leaves the layout unset.
        strides[pass] = (offset + largest - 1) / largest * largest;
        if (strides[pass] != 0 && buffer <= 30)
            vertex.layouts[buffer] = MTLVertexBufferLayoutDescriptor{true, strides[pass],
                controlPoints ? MTLVertexStepFunctionPerPatchControlPoint : MTLVertexStepFunctionPerPatch, 1};
    }
    return {strides[0], strides[1]};
}

// Picks one of three layouts: kernel output for tessellated keys, a single constant block when
// there is no declaration, otherwise the declaration's channels. Needs descriptor.vertexFunction
// to be set already; the first two cases describe nothing when it is null.
void DescribeVertexInput(const MetalPipeKey& key, MTLRenderPipelineDescriptor& descriptor)
{
    MTLVertexDescriptor& vertex = descriptor.vertexDescriptor;
    if (key.tessellated != 0)
    {
        if (descriptor.vertexFunction != nullptr)
        {
            const auto [controlPointStride, patchStride] = DescribeTessellationInput(key, *descriptor.vertexFunction, vertex);
            // The key holds its programs as const, but the strides are only known once the
            // function has been reflected, so they are stored in the program here.
            const_cast<GpuProgramMetal&>(*key.vertexProgram).SetTessellationStrides(controlPointStride, patchStride);
        }
        return;
    }
    if (key.declaration == nullptr)
    {
        // Every attribute reads the same constant data.
        if (descriptor.vertexFunction == nullptr || descriptor.vertexFunction->vertexAttributes().empty())
            return;
        for (uint32_t attribute : descriptor.vertexFunction->vertexAttributes())
        {
            if (attribute <= 30)
                vertex.attributes[attribute] = MTLVertexAttributeDescriptor{true, MTLVertexFormatFloat4, 0, 0};
        }
        // One 16-byte float4 at the start of buffer 0 serves every vertex. The constant step
        // function requires a step rate of 0.
        vertex.layouts[0] = MTLVertexBufferLayoutDescriptor{true, 16, MTLVertexStepFunctionConstant, 0};
        return;
    }
    const VertexChannelsInfo& channels = key.declaration->GetChannels();
    bool streamUsed[kMaxVertexStreams] = {};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        // The program reads the channels it gave an attribute index.
        const ChannelInfo& info = channels.channels[channel];
        // A negative index means that the program does not read the channel. The stream check
        // below also protects the indexing of streamUsed and the key's strides.
        const int32_t attribute = key.vertexProgram->m_VertexInputs[channel];
        if (attribute < 0 || attribute > 30 || info.stream >= kMaxVertexStreams)
            continue;
        vertex.attributes[attribute] = MTLVertexAttributeDescriptor{true, GetMetalVertexFormat(info.format, GetChannelDimension(info)), info.offset,
            uint32_t(key.firstBufferIndex + info.stream)};
        streamUsed[info.stream] = true;
    }
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        // Layouts are set only for streams that some attribute reads. 255 marks an unbound stream
        // and leaves its layout unset.
        if (!streamUsed[stream] || key.strides[stream] == 255 || key.firstBufferIndex + stream > 30)
            continue;
        const uint32_t stride = key.strides[stream];
        // A stride of 0 means that all vertices share the same data, expressed as a constant
        // 16-byte layout instead of a per-vertex one.
        vertex.layouts[key.firstBufferIndex + stream] = stride != 0 ? MTLVertexBufferLayoutDescriptor{true, stride, MTLVertexStepFunctionPerVertex, 1}
                                                                    : MTLVertexBufferLayoutDescriptor{true, 16, MTLVertexStepFunctionConstant, 0};
    }
}
}

bool MakeMetalRenderPipelineDescriptor(const MetalPipeKey& key, const MetalPassSignature& pass, MTLRenderPipelineDescriptor& descriptor)
{
    if (key.vertexProgram == nullptr || key.fragmentProgram == nullptr)
        return false;
    // Starts from defaults so that nothing survives from an earlier use of the caller's
    // descriptor.
    descriptor = MTLRenderPipelineDescriptor();
    descriptor.depthAttachmentPixelFormat = MTLPixelFormat(pass.depthFormat);
    descriptor.stencilAttachmentPixelFormat = MTLPixelFormat(pass.stencilFormat);
    descriptor.sampleCount = pass.sampleCount;
    // Coverage needs at least two samples, so a blend state asking for alpha-to-mask has no effect
    // in a single-sampled pass.
    descriptor.alphaToCoverageEnabled = pass.sampleCount >= 2 && key.blend != nullptr && key.blend->sourceState.alphaToMask;
    for (int i = 0; i < std::min<int>(pass.colorCount, 8); ++i)
    {
        const MTLPixelFormat format = MTLPixelFormat(pass.colorFormats[i]);
        // The format is recorded before the early exits below, so an attachment without blending
        // still declares its format.
        descriptor.colorPixelFormats[i] = format;
        if (format == MTLPixelFormatInvalid || key.blend == nullptr)
            continue;
        const GfxBlendState& blend = key.blend->sourceState;
        // Without separate blending, entry 0 applies to all targets and the other entries are
        // ignored.
        const GfxBlendTargetState& entry = blend.renderTarget[blend.separateMRTBlend ? i : 0];
        if (IsOpaqueDefault(entry))
            continue;
        // The attachment keeps its defaults here, so the pipeline is still built, with blending
        // off for this target.
        if (!IsMetalBlendableColorFormat(format))
        {
            PrintConsole("Metal: Blending not supported for format %d\n", int(format));
            continue;
        }
        MTLRenderPipelineColorAttachmentDescriptor& attachment = descriptor.colorAttachments[i];
        // Also reached by an entry that differs from the opaque default only in its write mask;
        // One and Zero with Add then still give the source colour in the channels that are
        // written.
        attachment.blendingEnabled = true;
        attachment.rgbBlendOperation = GetMetalBlendOperation(entry.blendOp);
        attachment.alphaBlendOperation = GetMetalBlendOperation(entry.blendOpAlpha);
        attachment.sourceRGBBlendFactor = GetMetalBlendFactor(entry.srcBlend);
        attachment.destinationRGBBlendFactor = GetMetalBlendFactor(entry.dstBlend);
        attachment.sourceAlphaBlendFactor = GetMetalBlendFactor(entry.srcBlendAlpha);
        attachment.destinationAlphaBlendFactor = GetMetalBlendFactor(entry.dstBlendAlpha);
        attachment.writeMask = entry.writeMask;
    }
    GpuProgramMetal& vertexProgram = const_cast<GpuProgramMetal&>(*key.vertexProgram);
    GpuProgramMetal& fragmentProgram = const_cast<GpuProgramMetal&>(*key.fragmentProgram);
    // The vertex function is always taken with the identity remap; only the fragment function
    // varies with the key's remap.
    descriptor.vertexFunction = vertexProgram.GetFunction(kMetalIdentityRemapKey);
    descriptor.fragmentFunction = fragmentProgram.GetFunction(key.fragmentRemapKey);
    descriptor.label = fragmentProgram.GetDebugName();
    // Must follow the assignment of vertexFunction, whose attributes it reads.
    DescribeVertexInput(key, descriptor);
    if (key.tessellated != 0)
    {
        const MetalProgramHeader& header = vertexProgram.GetHeader();
        descriptor.tessellationPartitionMode = header.tessellationPartitionMode;
        // A header asking for 64 gets 16, while one asking for 8 keeps 8.
        descriptor.maxTessellationFactor = std::min<uint32_t>(header.maxTessellationFactor, 16);
        descriptor.tessellationFactorScaleEnabled = false;
        descriptor.tessellationFactorStepFunction = uint32_t(vertexProgram.GetTessellationFactorStepFunction());
        descriptor.tessellationOutputWindingOrder = header.tessellationWinding;
    }
    return true;
}

// Does no caching: each call with two programs asks the device for a new state. Callers that want
// one state per key go through the vertex program's GetPipelineState.
MTLRenderPipelineStateRef CreateRenderPipelineState(MTLDevice& device, const MetalPipeKey& key, const MetalPassSignature& pass)
{
    MTLRenderPipelineDescriptor descriptor;
    if (!MakeMetalRenderPipelineDescriptor(key, pass, descriptor))
        return nullptr;
    NSErrorRef error;
    MTLRenderPipelineStateRef state = device.newRenderPipelineStateWithDescriptor(descriptor, &error);
    if (error != nullptr)
    {
        const std::string message = "Metal: Error creating pipeline state (" + key.vertexProgram->GetDebugName() + "): " + error->localizedDescription() + "\n" +
                                    error->localizedFailureReason();
        // Passed as an argument and not as the format string, since Metal's error text may contain
        // percent signs.
        PrintConsole("%s", message.c_str());
    }
    return state;
}
