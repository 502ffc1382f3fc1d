/*
 * Turns one GLSL text with a block per stage into a linked program and feeds it uniforms, constant
 * buffers, textures and compute buffers. The constructor splits the text, and Build compiles it,
 * introspects it and lays out a uniform cache; a program that fails stays marked as not supported.
 * ApplyParameters decodes a packed byte stream into that cache and stamps what changed.
 * ApplyGpuProgram then picks or builds the variant for an instancing array size, binds it and
 * uploads the entries stamped since that variant's last upload. The cache entries and each
 * variant's locations share the order of the value parameters in m_Parameters, so one index serves
 * them all.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GlslSourceSections.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Indexed by the kStage constants, so the order has to match them. The same words serve as the
// #ifdef names that SplitStages looks for and as the macros defined by StageWithProgramLines.
constexpr const char* kStageNames[GlslGpuProgramGLES::kStageCount] = {"VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"};
// Patching replaces exactly this many characters with a number padded to the same length, so the
// offsets recorded in Build stay valid however many placeholders are patched.
constexpr size_t kPlaceholderLength = 35;
// The decimal digits behind this prefix in an identifier are read as a bit mask.
constexpr const char* kClipDistancesPrefix = "HLSLcc_ClipDistances_";

// Text made up of blanks alone becomes empty, which matters because Build takes an empty stage as
// absent.
core::string Trimmed(const core::string& text)
{
    const std::string_view blanks = " \n\r\t";
    const std::string_view view(text.c_str(), text.size());
    const size_t first = view.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return core::string();
    const size_t last = view.find_last_not_of(blanks);
    return core::string(view.substr(first, last - first + 1));
}

// The number formatted "%d" and padded with blanks to the placeholder's length, so that
// patching never changes a text's length.
core::string PaddedArraySize(int size)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", size);
    core::string padded(digits);
    // For 500, the three digits are followed by 32 blanks.
    while (padded.size() < kPlaceholderLength)
        padded += ' ';
    return padded;
}

const char* ShaderName(const GpuProgramCreateInfo& info) { return info.shaderName != nullptr ? info.shaderName : "<unknown>"; }

// Writes topology only for the input types listed. Others, such as the adjacency types, return
// false and make Build fail.
bool MapGeometryInput(GLint type, int& topology)
{
    switch (type)
    {
    case GL_POINTS: topology = 5; return true;
    case GL_LINES: topology = 3; return true;
    case GL_LINE_STRIP: topology = 4; return true;
    case GL_TRIANGLES: topology = 0; return true;
    case GL_TRIANGLE_STRIP: topology = 1; return true;
    default: return false;
    }
}

// The whole program text with the stage's macro defined after its #version line and a
// #line directive that keeps the text's own line numbers for what follows, so that the
// compiler's line is the line of the program's file rather than of the split stage.
std::string StageWithProgramLines(std::string_view text, const char* stage)
{
    size_t insertAt = 0;
    int nextLine = 1;
    const size_t version = text.find("#version");
    if (version != std::string_view::npos && text.find_first_not_of(" \t\r\n") == version)
    {
        const size_t end = text.find('\n', version);
        insertAt = end == std::string_view::npos ? text.size() : end + 1;
        nextLine = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(insertAt), '\n'));
    }
    std::string prefix(text.substr(0, insertAt));
    // A #version line that ends the text without a line break needs one, or the #define would join
    // it.
    if (!prefix.empty() && prefix.back() != '\n')
        prefix += '\n';
    return prefix + "#define " + stage + " 1\n#line " + std::to_string(nextLine) + "\n" + std::string(text.substr(insertAt));
}

// After a program failed to compile: the first error of each stage that fails, compiled
// from the whole text, logged with the shader's name and the program's own line.
void ReportProgramLinesOfFailure(ApiLayerGLES& api, std::string_view text, const char* shaderName)
{
    // Geometry, hull and domain stages are not tried here, so a failure in one of those adds no
    // message from this function.
    const struct
    {
        int stage;
        GLenum type;
    } stages[] = {{GlslGpuProgramGLES::kStageVertex, GL_VERTEX_SHADER}, {GlslGpuProgramGLES::kStageFragment, GL_FRAGMENT_SHADER}};
    for (const auto& [stage, type] : stages)
    {
        // This string has to live until glShaderSource returns, as sourceText points into it.
        const std::string source = StageWithProgramLines(text, kStageNames[stage]);
        const char* sourceText = source.c_str();
        GLuint shader = api.glCreateShader(type);
        api.glShaderSource(shader, 1, &sourceText, nullptr);
        api.glCompileShader(shader);
        GLint status = 0;
        api.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        if (status != 1)
        {
            GLint length = 0;
            // GL counts the terminating zero in this length, so the log string ends in a '\0' that
            // is stripped from the chosen line below.
            api.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
            std::string log(size_t(length > 0 ? length : 0), '\0');
            if (length > 0)
                api.glGetShaderInfoLog(shader, length, nullptr, log.data());
            // The line that names the fault: the first that says "error", else the first.
            std::string line = log.substr(0, log.find('\n'));
            for (size_t start = 0; start < log.size();)
            {
                // The last line may have no line break; npos is then cut to the log's size, and
                // the next start lies past the end and stops the loop.
                const size_t end = std::min(log.find('\n', start), log.size());
                if (log.substr(start, end - start).find("error") != std::string::npos)
                {
                    line = log.substr(start, end - start);
                    break;
                }
                start = end + 1;
            }
            while (!line.empty() && (line.back() == '\0' || line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            ErrorString(FormatString("Shader '%s': the %s stage of its program does not compile (lines of the program's text): %s", shaderName, kStageNames[stage],
                                  line.c_str())
                         .c_str());
        }
        // Deleted whether it compiled or not, as the shader exists for its log and is not attached
        // to a program.
        DeleteGlslShader(api, shader);
    }
}

// Returns null without a current API layer. Otherwise the caller gets a new object even if the
// build failed, and has to look at its not-supported mark.
GpuProgram* CreateGlslProgram(int, const uint8_t* blob, size_t blobSize, GpuProgramCreateInfo& info)
{
    ApiLayerGLES* api = GetCurrentApiLayerGLES();
    if (api == nullptr)
        return nullptr;
    return new GlslGpuProgramGLES(*api, reinterpret_cast<const char*>(blob), blobSize, info);
}
}

void GlslGpuProgramGLES::SplitStages(const core::string& text, core::string (&stages)[kStageCount])
{
    // Each pass takes one stage's blocks out and hands the rest to the next pass, so after the
    // fifth pass this holds the text shared by all stages.
    core::string remaining = text;
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        core::string rest;
        stages[stage] = ExtractIfdefBlocks(kStageNames[stage], remaining, &rest);
        remaining = rest;
    }
    // A second loop, because the shared text is complete only when the blocks of all five stages
    // are out.
    for (core::string& stage : stages)
    {
        // A stage of up to two characters, such as a lone line break, gets no shared text and
        // trims to nothing. Without this test an absent stage would consist of the shared text and
        // count as present. The shared text goes first, so that a #version in it stays ahead of
        // the stage's code.
        if (stage.size() > 2)
        {
            core::string joined = remaining;
            joined += stage;
            stage = joined;
        }
        stage = Trimmed(stage);
    }
}

GlslGpuProgramGLES::GlslGpuProgramGLES(ApiLayerGLES& api, const char* text, size_t length, GpuProgramCreateInfo& info)
    : m_Api(api)
{
    m_ProgramKind = kGlslProgramKind;
    // Set first and cleared on the last line, so that each early return leaves the program
    // unsupported.
    m_NotSupported = true;
    if (text == nullptr || length == 0)
        return;
    core::string stages[kStageCount];
    // Ends at the first zero byte or at length, whichever comes first, so the blob needs no
    // terminator.
    const std::string_view whole(text, strnlen(text, length));
    SplitStages(core::string(whole), stages);
    if (!Build(stages, info))
    {
        // With the variants gone, ApplyParameters and ApplyGpuProgram return at once, so a failed
        // program can still be applied without effect.
        DeleteVariants();
        PrintConsole("Note: Creation of internal variant of shader '%s' failed.\n", ShaderName(info));
        ReportProgramLinesOfFailure(m_Api, whole, ShaderName(info));
        return;
    }
    // Has to follow Build, which creates the backend parameters that are counted here.
    if (info.backendParams != nullptr && int(info.backendParams->GetTextureParams().size()) > GetGraphicsCaps().maxTextureUnits)
    {
        PrintConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n", ShaderName(info));
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES() { DeleteVariants(); }

// Clearing the list after deleting makes a second call harmless, as when the destructor runs after
// a failed build. Resetting m_CurrentVariant also drops the rebind bit kept in it.
void GlslGpuProgramGLES::DeleteVariants()
{
    for (Variant& variant : m_Variants)
        if (variant.program != 0)
            DeleteGlslProgram(m_Api, variant.program);
    m_Variants.clear();
    m_CurrentVariant = 0;
}

bool GlslGpuProgramGLES::Build(core::string (&stages)[kStageCount], GpuProgramCreateInfo& info)
{
    // Runtime instancing array sizes: the first two placeholders of a stage belong to its
    // guard; every later one is an array size, patched now with the default and again
    // for each variant.
    bool anyPlaceholder = false;
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        // Counted per stage: a stage with five placeholders records the offsets of its third,
        // fourth and fifth.
        int seen = 0;
        for (size_t at = stages[stage].find(kInstancingArraySizePlaceholder); at != core::string::npos;
             at = stages[stage].find(kInstancingArraySizePlaceholder, at + kPlaceholderLength))
        {
            anyPlaceholder = true;
            if (++seen > 2)
                m_PlaceholderOffsets[stage].push_back(at);
        }
    }
    if (anyPlaceholder)
    {
        const core::string padded = PaddedArraySize(GetGraphicsCapsGLES().defaultInstancingArraySize);
        for (int stage = 0; stage < kStageCount; ++stage)
        {
            // Saved before patching, because SelectVariant needs the placeholders in place to
            // write another array size into them.
            m_StageSources[stage] = stages[stage];
            for (size_t offset : m_PlaceholderOffsets[stage])
                stages[stage].replace(offset, kPlaceholderLength, padded);
        }
    }

    if (GetGraphicsCapsGLES().hasClipDistance)
    {
        const core::string& vertex = stages[kStageVertex];
        const size_t prefixLength = std::strlen(kClipDistancesPrefix);
        for (size_t at = vertex.find(kClipDistancesPrefix); at != core::string::npos; at = vertex.find(kClipDistancesPrefix, at + prefixLength))
        {
            // Used as a mask despite its name: a suffix of 3 sets bits 0 and 1. A prefix without
            // digits adds nothing. The bound of 0x10000 stops a long run of digits before it can
            // overflow, at 65535 * 10 + 9 at most.
            uint32_t count = 0;
            for (size_t i = at + prefixLength; i < vertex.size() && vertex[i] >= '0' && vertex[i] <= '9' && count < 0x10000; ++i)
                count = count * 10 + uint32_t(vertex[i] - '0');
            m_ClipDistanceMask |= count;
        }
    }

    GlslStageTexts texts;
    texts.vertex = stages[kStageVertex].c_str();
    texts.fragment = stages[kStageFragment].c_str();
    texts.geometry = stages[kStageGeometry].c_str();
    texts.hull = stages[kStageHull].c_str();
    texts.domain = stages[kStageDomain].c_str();
    // Added before compiling, so that a program left over from a failed link has an owner and
    // DeleteVariants can free it.
    m_Variants.push_back(Variant());
    m_CurrentVariant = 0;
    uint32_t channelMask = ~0u;
    GLuint program = 0;
    if (!CompileAndLinkGlslProgram(m_Api, texts, program, channelMask))
    {
        // DeleteVariants skips 0, so the invalid name is stored as 0 and not handed to GL for
        // deletion.
        m_Variants[0].program = program != GLuint(-1) ? program : 0;
        return false;
    }
    m_Variants[0].program = program;
    m_ChannelMask = channelMask;

    for (int stage = 0; stage < kStageCount; ++stage)
        m_StagePresent[stage] = !stages[stage].empty();
    if (m_StagePresent[kStageHull])
    {
        // Both queries below need a linked program, so they cannot move ahead of the link.
        GLint vertices = 0;
        m_Api.glGetProgramiv(program, GL_TESS_CONTROL_OUTPUT_VERTICES, &vertices);
        m_PatchVertexCount = vertices;
    }
    if (m_StagePresent[kStageGeometry])
    {
        GLint inputType = 0;
        m_Api.glGetProgramiv(program, GL_GEOMETRY_INPUT_TYPE, &inputType);
        if (!MapGeometryInput(inputType, m_GeometryInputTopology))
        {
            ErrorString("GLSL shader program has a geometry shader with unsupported primitive input type");
            return false;
        }
    }

    // Carries the mask of vertex channels back to the caller along with the parameters.
    info.backendValue = int32_t(m_ChannelMask);
    GpuProgramParamSet& parameters = info.CreateBackendParams();
    const bool tessellation = m_StagePresent[kStageHull] || m_StagePresent[kStageDomain];
    m_Api.UseProgram(program, tessellation);
    // The remap notes the active uniform indices of this first program, from which
    // ComputeVariantLocations finds the same uniforms in later variants.
    m_HasRemap = (info.flags & kGpuProgramFlagInstancing) != 0;
    IntrospectGlslProgram(m_Api, program, parameters, info.usedNames, m_HasRemap ? &m_Remap : nullptr, 0);
    // Copied after introspection has filled the set. The order of its values now fixes the cache
    // entries, the locations and the positions used in the packed stream.
    m_Parameters = parameters;

    // The uniform cache: one entry per loose value, packed in parameter order. Values
    // start as zeros, so that a uniform never given a value uploads 0 rather than NaN.
    const dynamic_array<GpuValueParameter>& values = parameters.GetValueParams();
    m_Cache.entries.resize(values.size());
    m_Variants[0].locations.resize(values.size());
    uint32_t offset = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        m_Cache.entries[i] = UniformCache::Entry{values[i].nameId, offset, 0};
        m_Variants[0].locations[i] = values[i].index;
        // A vec4 array of 3 takes 4 * 3 * 1 = 12 floats and a single 4x4 matrix 16; an array size
        // of 0 counts as one element. WriteCachedValue derives its capacity from the same product,
        // so the two have to change together.
        offset += uint32_t(values[i].columns) * uint32_t(std::max(values[i].arraySize, 1)) * uint32_t(values[i].rows);
    }
    m_Cache.values.assign(offset, 0.0f);
    for (int slot = 0; slot < kGpuBuiltinParameterCount; ++slot)
        m_Variants[0].builtinLocations[slot] = parameters.GetBuiltinParam(slot).index;
    // The device creates each constant buffer the first time it hears of its key.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        for (const GpuConstantBufferParameter& buffer : parameters.GetConstantBuffers())
            device->UpdateConstantBuffer(buffer.Key(), nullptr, 0);
    return true;
}

void InstallGlslGpuProgramFactory() { SetGlslGpuProgramFactory(&CreateGlslProgram); }


// --- Variants ------------------------------------------------------------------------------

void GlslGpuProgramGLES::BindCurrentVariant()
{
    // Null until ApplyGpuProgram has been given a state. The program is then bound directly,
    // without the patch vertex count and the clip distance mask.
    GLESDeviceState* state = m_DeviceState;
    const bool tessellation = m_StagePresent[kStageHull] || m_StagePresent[kStageDomain];
    if (state != nullptr)
        SetShaderProgramGLES(m_Api, *state, GetGLProgram(), tessellation, m_PatchVertexCount, m_ClipDistanceMask);
    else
        m_Api.UseProgram(GetGLProgram(), tessellation);
}

// The variant's program has to be in use already, since glUniform1i below writes to the current
// program.
void GlslGpuProgramGLES::ComputeVariantLocations(Variant& variant)
{
    const Variant& first = m_Variants[0];
    const GLuint program = variant.program;
    // GL starts a newly linked program with its blocks at binding 0 unless the shader says
    // otherwise, so block i is given binding i here.
    if (GetGraphicsCapsGLES().hasUniformBuffers)
    {
        GLint blocks = 0;
        m_Api.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        for (GLint block = 0; block < blocks; ++block)
            m_Api.glUniformBlockBinding(program, GLuint(block), GLuint(block));
    }
    char name[1024];
    // Goes from an active index in the first program to the uniform's name, and from the name to
    // its location in this program, as indices and locations may differ between two links. A
    // negative index or an unknown name gives -1, which UploadEntry skips.
    auto locationOfActive = [&](int active) -> int {
        if (active < 0)
            return -1;
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        m_Api.glGetActiveUniform(first.program, GLuint(active), sizeof(name), &length, &size, &type, name);
        return m_Api.glGetUniformLocation(program, name);
    };
    const dynamic_array<GpuValueParameter>& values = m_Parameters.GetValueParams();
    variant.locations.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (m_HasRemap && i < m_Remap.valueIndices.size())
            variant.locations[i] = locationOfActive(m_Remap.valueIndices[i]);
        else
            variant.locations[i] = m_Api.glGetUniformLocation(program, values[i].name.c_str());
    }
    for (int slot = 0; slot < kGpuBuiltinParameterCount; ++slot)
        variant.builtinLocations[slot] = m_HasRemap ? locationOfActive(m_Remap.builtinIndices[slot]) : first.builtinLocations[slot] >= 0 ? first.builtinLocations[slot] : -1;
    // Sampler values belong to a program, so a new variant has to be told its texture units again;
    // unit k is the sampler's position in the remap.
    if (m_HasRemap)
        for (size_t k = 0; k < m_Remap.samplerIndices.size(); ++k)
        {
            const int location = locationOfActive(m_Remap.samplerIndices[k]);
            if (location >= 0)
                m_Api.glUniform1i(location, GLint(k));
        }
}

// Returns true if the current variant changed. If no variant can be found or built, the current
// one stays in place and the result is false.
bool GlslGpuProgramGLES::SelectVariant(uint32_t arraySize)
{
    if (m_Variants.empty() || m_Variants[CurrentIndex()].key == arraySize)
        return false;
    // The binary search relies on the list being sorted by key; on a miss, at is the place where a
    // new variant belongs.
    auto at = std::lower_bound(m_Variants.begin(), m_Variants.end(), arraySize, [](const Variant& v, uint32_t key) { return v.key < key; });
    if (at != m_Variants.end() && at->key == arraySize)
    {
        // The rebind bit shares this word with the index and has to survive the switch.
        m_CurrentVariant = uint32_t(at - m_Variants.begin()) | (m_CurrentVariant & kRebindBit);
        return true;
    }
    // Without saved sources there is nothing to patch, so the program keeps the variant it has.
    if (!KeepsStageSources())
        return false;
    const core::string padded = PaddedArraySize(int(arraySize));
    core::string texts[kStageCount];
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        // Works on a copy, so that the saved source keeps its placeholders for the next size.
        texts[stage] = m_StageSources[stage];
        for (size_t offset : m_PlaceholderOffsets[stage])
            texts[stage].replace(offset, kPlaceholderLength, padded);
    }
    GlslStageTexts stageTexts;
    stageTexts.vertex = texts[kStageVertex].c_str();
    stageTexts.fragment = texts[kStageFragment].c_str();
    stageTexts.geometry = texts[kStageGeometry].c_str();
    stageTexts.hull = texts[kStageHull].c_str();
    stageTexts.domain = texts[kStageDomain].c_str();
    GLuint program = 0;
    uint32_t channelMask = ~0u;
    if (!CompileAndLinkGlslProgram(m_Api, stageTexts, program, channelMask))
    {
        // A failed link may still leave a program name behind; no variant will own it, so it is
        // deleted here.
        if (program != 0 && program != GLuint(-1))
            DeleteGlslProgram(m_Api, program);
        return false;
    }
    // The variant list is sorted by key; the remembered index must follow the insertion.
    const size_t index = size_t(at - m_Variants.begin());
    Variant variant;
    variant.key = arraySize;
    variant.program = program;
    m_Variants.insert(at, std::move(variant));
    // The index has to be set before BindCurrentVariant, which binds whatever variant is current,
    // and the binding has to precede ComputeVariantLocations, which sets sampler uniforms.
    m_CurrentVariant = uint32_t(index) | (m_CurrentVariant & kRebindBit);
    BindCurrentVariant();
    ComputeVariantLocations(m_Variants[index]);
    return true;
}

// --- Parameters ----------------------------------------------------------------------------

namespace
{
// A header holds a position in its low half and a count in its high half, so this end mark reads
// as position 0xFFFF with count 0. The UAV list has whole words as positions and so needs a
// full-width mark.
constexpr uint32_t kPackedBlockEnd = 0xFFFF;
constexpr uint32_t kPackedUAVListEnd = 0xFFFFFFFFu;

// Copies the bytes because the stream may be unaligned, and moves the caller's pointer on by 4.
uint32_t ReadPackedWord(const uint8_t*& at)
{
    uint32_t word;
    std::memcpy(&word, at, 4);
    at += 4;
    return word;
}

// Bytes taken by one element in the packed stream: 64 for a matrix of whatever shape, 4 for a
// scalar and 16 for a vector of whatever width. The readers step by this size, so a wrong answer
// would misread everything behind the value.
int PackedElementSize(const GpuValueParameter& value)
{
    if ((value.flags & 1) != 0)
        return 64;
    return value.columns == 1 && value.rows == 1 ? 4 : 16;
}

bool IsIntegerType(const GpuValueParameter& value) { return value.type == 1 || value.type == 2 || value.type == 5; }

// Integers arrive as floats and are stored as integer bits in a float's place: 3.7 becomes the
// integer 3, and its bits are returned. Such a result must be copied as bits and not used in
// arithmetic.
float IntegerBits(float value, uint8_t type)
{
    float bits;
    if (type == 5)
    {
        // Negative values become 0, because C++ leaves the conversion of a float such as -2.0 to
        // an unsigned type undefined.
        const uint32_t converted = value <= 0.0f ? 0u : uint32_t(value);
        std::memcpy(&bits, &converted, 4);
    }
    else
    {
        const int32_t converted = int32_t(value);
        std::memcpy(&bits, &converted, 4);
    }
    return bits;
}

// Converts count packed elements of a parameter into its tightly packed cache layout;
// false for matrix shapes that are not handled.
bool ConvertToCacheLayout(const GpuValueParameter& value, const uint8_t* elements, int count, std::vector<float>& out)
{
    // The caller reuses this vector, so leftovers of an earlier value have to go first.
    out.clear();
    const bool integer = IsIntegerType(value);
    if ((value.flags & 1) != 0)
    {
        if (value.rows == 4 && value.columns == 4)
        {
            out.resize(size_t(count) * 16);
            std::memcpy(out.data(), elements, out.size() * 4);
            return true;
        }
        if (value.rows == 3 && value.columns == 3)
        {
            // The upper-left 3x3 of each incoming column-major 4x4.
            for (int e = 0; e < count; ++e)
            {
                // Of the 16 floats, those at 0-2, 4-6 and 8-10 are kept, so 64 bytes shrink to 36.
                float matrix[16];
                std::memcpy(matrix, elements + size_t(e) * 64, 64);
                for (int column = 0; column < 3; ++column)
                    for (int row = 0; row < 3; ++row)
                        out.push_back(matrix[column * 4 + row]);
            }
            return true;
        }
        return false;
    }
    // In floats: a vec3 has a stride of 4 but keeps 3 components, so two elements shrink from 8
    // floats to 6.
    const int stride = PackedElementSize(value) / 4;
    const int components = value.columns;
    for (int e = 0; e < count; ++e)
    {
        const float* source = reinterpret_cast<const float*>(elements) + size_t(e) * size_t(stride);
        for (int c = 0; c < components; ++c)
        {
            float v;
            std::memcpy(&v, source + c, 4);
            out.push_back(integer ? IntegerBits(v, value.type) : v);
        }
    }
    return true;
}

// Writes one parameter's run into a constant buffer at its byte offset (std140 layout).
void WriteConstantBufferValue(ConstantBufferSetGLES& buffers, int buffer, const GpuValueParameter& value, const uint8_t* elements, int count)
{
    std::vector<uint8_t> bytes;
    const bool integer = IsIntegerType(value);
    if ((value.flags & 1) != 0)
    {
        // The packed form of a 4x4 matrix already matches std140, so it is passed on without a
        // copy.
        if (value.rows == 4 && value.columns == 4)
            buffers.UpdateData(buffer, uint32_t(value.index), elements, uint32_t(count) * 64);
        else if (value.rows == 3 && value.columns == 3)
        {
            // A 3x3 matrix takes three 16-byte columns in a uniform block.
            bytes.assign(size_t(count) * 48, 0);
            for (int e = 0; e < count; ++e)
                for (int column = 0; column < 3; ++column)
                    std::memcpy(bytes.data() + size_t(e) * 48 + size_t(column) * 16, elements + size_t(e) * 64 + size_t(column) * 16, 12);
            // The last 4 bytes are padding and are left out: a single matrix sends 44 of its 48
            // bytes, and the write ends with its last component.
            buffers.UpdateData(buffer, uint32_t(value.index), bytes.data(), uint32_t(bytes.size() - 4));
        }
        return;
    }
    const int stride = PackedElementSize(value);
    const int components = value.columns;
    const bool scalar = components == 1;
    // A single value is sent without padding: a vec3 sends 12 bytes, so a scalar that std140
    // places in the following 4 bytes is not overwritten.
    if (count == 1)
    {
        bytes.resize(size_t(components) * 4);
        for (int c = 0; c < components; ++c)
        {
            float v;
            std::memcpy(&v, elements + size_t(c) * 4, 4);
            const float stored = integer ? IntegerBits(v, value.type) : v;
            std::memcpy(bytes.data() + size_t(c) * 4, &stored, 4);
        }
    }
    else
    {
        // std140 gives array elements 16 bytes each, scalars included: three floats take 12 bytes
        // in the stream and 48 here, with zeros between them.
        bytes.assign(size_t(count) * 16, 0);
        for (int e = 0; e < count; ++e)
            for (int c = 0; c < (scalar ? 1 : components); ++c)
            {
                float v;
                std::memcpy(&v, elements + size_t(e) * size_t(stride) + size_t(c) * 4, 4);
                const float stored = integer ? IntegerBits(v, value.type) : v;
                std::memcpy(bytes.data() + size_t(e) * 16 + size_t(c) * 4, &stored, 4);
            }
    }
    buffers.UpdateData(buffer, uint32_t(value.index), bytes.data(), uint32_t(bytes.size()));
}

void UploadUniform(ApiLayerGLES& api, const GpuValueParameter& value, int location, const float* data)
{
    // The count comes from the declared array size and not from the last write, so the whole array
    // is sent from the cache.
    const GLsizei count = GLsizei(std::max(value.arraySize, 1));
    if ((value.flags & 1) != 0)
    {
        if (value.rows == 4 && value.columns == 4)
        {
            // Flag 2 marks a matrix that the shader declares as vec4s: an array of two matrices is
            // sent as 4 * 2 = 8 vectors.
            if ((value.flags & 2) != 0)
                api.glUniform4fv(location, 4 * count, data);
            else
                api.glUniformMatrix4fv(location, count, GL_FALSE, data);
        }
        else if (value.rows == 3 && value.columns == 3)
            api.glUniformMatrix3fv(location, count, GL_FALSE, data);
        return;
    }
    if (value.rows != 1)
        return;
    // Integer values were stored as bits by IntegerBits, so the cache is reinterpreted here and
    // not converted.
    const GLint* ints = reinterpret_cast<const GLint*>(data);
    const GLuint* uints = reinterpret_cast<const GLuint*>(data);
    // Folds type and width into one key: type 0 gives 1 to 4, type 5 gives 11 to 14 and other
    // types 21 to 24. A three-component value of type 5 yields 13 and goes to glUniform3uiv.
    switch ((value.type == 0 ? 0 : value.type == 5 ? 10 : 20) + value.columns)
    {
    case 1: api.glUniform1fv(location, count, data); break;
    case 2: api.glUniform2fv(location, count, data); break;
    case 3: api.glUniform3fv(location, count, data); break;
    case 4: api.glUniform4fv(location, count, data); break;
    case 11: api.glUniform1uiv(location, count, uints); break;
    case 12: api.glUniform2uiv(location, count, uints); break;
    case 13: api.glUniform3uiv(location, count, uints); break;
    case 14: api.glUniform4uiv(location, count, uints); break;
    case 21: api.glUniform1iv(location, count, ints); break;
    case 22: api.glUniform2iv(location, count, ints); break;
    case 23: api.glUniform3iv(location, count, ints); break;
    case 24: api.glUniform4iv(location, count, ints); break;
    default: break;
    }
}
}

// The parameter has to be a valid position among the value parameters. For integer types, the
// floats returned hold integer bits.
const float* GlslGpuProgramGLES::GetCachedValues(int parameter) const
{
    return m_Cache.values.data() + m_Cache.entries[size_t(parameter)].offset;
}

void GlslGpuProgramGLES::WriteCachedValue(int parameter, uint32_t stamp, const uint8_t* elements, int count)
{
    const GpuValueParameter& value = m_Parameters.GetValueParams()[size_t(parameter)];
    static thread_local std::vector<float> s_Converted;
    // An unhandled matrix shape leaves the cache and its stamp unchanged.
    if (!ConvertToCacheLayout(value, elements, count, s_Converted))
        return;
    UniformCache::Entry& entry = m_Cache.entries[size_t(parameter)];
    const size_t capacity = size_t(value.columns) * size_t(value.rows) * size_t(std::max(value.arraySize, 1));
    // More elements than the parameter declares are cut off, as the next parameter's values follow
    // directly in the cache. Fewer elements leave the tail with its earlier values.
    const size_t words = std::min(s_Converted.size(), capacity);
    float* cached = m_Cache.values.data() + entry.offset;
    // Small values are compared first, so that repeating a value causes no upload.
    if (words < 17 && std::memcmp(cached, s_Converted.data(), words * 4) == 0)
        return;
    std::memcpy(cached, s_Converted.data(), words * 4);
    // The stamp belongs to the entry and not to a variant: each variant compares it with its own
    // last upload, so one write reaches several variants as they are applied.
    entry.stamp = stamp;
}

// The stream holds, in this order, the loose values, one block per constant buffer, the textures
// and the compute buffers. It carries no total length, so the reader depends on the end marks and
// on element sizes that agree with the writer's.
void GlslGpuProgramGLES::ApplyParameters(GfxDeviceGLES& device, uint32_t stamp, const uint8_t* packedValues, bool threadablePath)
{
    if (m_Variants.empty() || packedValues == nullptr)
        return;
    const uint8_t* at = packedValues;
    const dynamic_array<GpuValueParameter>& values = m_Parameters.GetValueParams();
    for (uint32_t header = ReadPackedWord(at); header != kPackedBlockEnd; header = ReadPackedWord(at))
    {
        // A header of 0x00020003 means two elements for the parameter at position 3; for a vec3,
        // the pointer then moves on by 2 * 16 = 32 bytes.
        const uint32_t position = header & 0xFFFF;
        const int count = int(header >> 16);
        if (position >= values.size())
            return; // a buffer not written for this program: nothing after it can be trusted
        WriteCachedValue(int(position), stamp, at, count);
        at += size_t(count) * size_t(PackedElementSize(values[position]));
    }
    ConstantBufferSetGLES& buffers = device.GetConstantBuffers();
    // Blocks carry no key of their own: they are matched to buffers by order, and a buffer without
    // changes still needs its end mark.
    for (const GpuConstantBufferParameter& constantBuffer : m_Parameters.GetConstantBuffers())
    {
        const int index = buffers.FindOrCreate(constantBuffer.Key(), nullptr, 0);
        if (threadablePath && constantBuffer.bindIndex >= 0)
            buffers.SetBindIndex(index, constantBuffer.bindIndex);
        for (uint32_t header = ReadPackedWord(at); header != kPackedBlockEnd; header = ReadPackedWord(at))
        {
            const uint32_t position = header & 0xFFFF;
            const int count = int(header >> 16);
            // The element size of an unknown position is unknown too, so the next header cannot be
            // found and the rest is dropped.
            if (position >= constantBuffer.values.size())
                return;
            const GpuValueParameter& value = constantBuffer.values[position];
            WriteConstantBufferValue(buffers, index, value, at, count);
            at += size_t(count) * size_t(PackedElementSize(value));
        }
    }
    const uint32_t textureCount = ReadPackedWord(at);
    // The packed bytes carry no alignment, so each binding is copied out before it is bound.
    for (uint32_t i = 0; i < textureCount; ++i)
    {
        GfxTextureBinding binding;
        std::memcpy(&binding, at, sizeof(binding));
        device.SetTextures(1, 1, &binding);
        at += sizeof(GfxTextureBinding);
    }
    const dynamic_array<GpuBufferParameter>& bufferParameters = m_Parameters.GetBufferParams();
    for (uint32_t position = ReadPackedWord(at); position != kPackedUAVListEnd; position = ReadPackedWord(at))
    {
        // Read before the checks, so that a skipped entry still moves the pointer to the next
        // position.
        const uint32_t handle = ReadPackedWord(at);
        if (handle != 0 && position < bufferParameters.size())
        {
            const GpuBufferParameter& parameter = bufferParameters[position];
            // Index in the low half, offset in the high half. The casts to uint32_t keep a
            // negative index from spreading its sign into the offset: index -1 with offset 16
            // gives 0x00000010FFFFFFFF.
            const uint64_t counter = uint64_t(uint32_t(parameter.counterIndex)) | (uint64_t(uint32_t(parameter.counterOffset)) << 32);
            device.BindComputeBuffer(device.FindComputeBuffer(handle), uint32_t(parameter.index), counter, true, false);
        }
    }
}

void GlslGpuProgramGLES::UploadEntry(const Variant& variant, size_t parameter)
{
    // A negative location means that this variant has no such uniform. The variant's program has
    // to be the one in use, as the glUniform calls write to it.
    const int location = variant.locations[parameter];
    if (location < 0)
        return;
    UploadUniform(m_Api, m_Parameters.GetValueParams()[parameter], location, m_Cache.values.data() + m_Cache.entries[parameter].offset);
}

void GlslGpuProgramGLES::ApplyGpuProgram(GLESDeviceState* state, uint32_t stamp, uint32_t arraySize)
{
    if (m_Variants.empty())
        return;
    // Stored before SelectVariant, which may bind a newly built variant through this state.
    m_DeviceState = state;
    const bool changed = SelectVariant(arraySize);
    if (changed || (m_CurrentVariant & kRebindBit) != 0)
    {
        m_CurrentVariant &= ~kRebindBit;
        BindCurrentVariant();
    }
    // Fetched after SelectVariant, since inserting a variant may move the list's elements.
    Variant& variant = m_Variants[CurrentIndex()];
    // Equal stamps count as changed, because a value may be written after an upload with the same
    // stamp. After an upload at 7, an entry stamped 7 is sent again at the next apply; if that one
    // has stamp 8, the entry is skipped from then on until it changes.
    for (size_t i = 0; i < m_Cache.entries.size(); ++i)
        if (m_Cache.entries[i].stamp >= variant.lastUploadStamp)
            UploadEntry(variant, i);
    variant.lastUploadStamp = stamp;
}
