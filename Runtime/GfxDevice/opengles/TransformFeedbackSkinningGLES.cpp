/*
 * Skins vertices on the GPU by running a generated vertex shader over them as points and capturing
 * its outputs in a buffer with transform feedback. A pose buffer turns bone matrices into rows of
 * floats and hands them to one of three methods: plain uniforms, a uniform buffer or a float
 * texture. Skin checks a request, finds or builds the matching program and queues a job; Flush
 * later draws all queued jobs with rasterization off. Jobs hold plain pointers to their pose,
 * program and destination, so these must stay alive until Flush has run or the jobs have been
 * dropped.
 */
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr int kTFUniformBufferUsage = 8;   // the constant buffers' usage
constexpr int kTFBoneTextureFormat = 52;   // RGBA 32-bit float
}

// A bone takes three vec4 rows, or 48 bytes. With 1024 uniform components there are 256 vectors;
// less the 10 held back, 246 / 3 = 82, so up to 81 bones fit as uniforms. A 16384-byte uniform
// block holds 16384 / 48 = 341. In a texture each bone is one row, so the height limit decides.
bool TFMethodFits(TFMethodKind kind, int boneCapacity)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    switch (kind)
    {
    case kTFMethodUniform: return boneCapacity < (gles.maxVertexUniformComponents / 4 - 10) / 3;
    case kTFMethodUniformBuffer: return gles.hasUniformBuffers && gles.maxUniformBlockSize / 48 >= boneCapacity;
    default: return GetGraphicsCaps().maxTextureSize >= boneCapacity;
    }
}

// The order is the preference. With 1024 uniform components, a capacity of 100 fails the uniform
// test and goes to a uniform buffer if the device has them and the block is large enough.
TFMethodKind ChooseTFMethodKind(int boneCapacity)
{
    if (TFMethodFits(kTFMethodUniform, boneCapacity))
        return kTFMethodUniform;
    if (TFMethodFits(kTFMethodUniformBuffer, boneCapacity))
        return kTFMethodUniformBuffer;
    return kTFMethodTexture;
}

// The whole array is zeroed each time, so rows the pose doesn't fill are zero. The pointer is good
// until the next Reserve.
float* UniformTFMethod::Reserve(size_t floatCount)
{
    m_Rows.assign(floatCount, 0.0f);
    return m_Rows.data();
}

// The data is sent here and not in an Upload, because uniform values belong to the current
// program, which is known only at draw time. The count is in vec4s: 32 bones are 384 floats, or 96
// vectors.
void UniformTFMethod::Bind(GLint location)
{
    ApiLayerGLES* api = GetCurrentApiLayerGLES();
    if (api != nullptr && location >= 0 && !m_Rows.empty())
        api->glUniform4fv(location, GLsizei(m_Rows.size() / 4), m_Rows.data());
}

UniformBufferTFMethod::~UniformBufferTFMethod()
{
    if (m_Buffer == nullptr)
        return;
    // A buffer must not go back to the pool while it is still mapped.
    if (m_Mapped)
        m_Buffer->Unmap();
    m_Buffer->Release();
}

// Returns mapped GPU memory for the caller to fill, or null when no buffer could be had or mapping
// failed. A larger buffer is kept and mapped only for the bytes needed: 32 bones take 384 floats,
// or 1536 bytes.
float* UniformBufferTFMethod::Reserve(size_t floatCount)
{
    const uint64_t size = uint64_t(floatCount) * 4;
    if (m_Buffer != nullptr && m_Mapped)
    {
        m_Buffer->Unmap();
        m_Mapped = false;
    }
    // A buffer the GPU may still read goes back to the pool; one of another size too.
    if (m_Buffer != nullptr && (m_Buffer->IsInFlight() || m_Buffer->GetSize() < size))
    {
        m_Buffer->Release();
        m_Buffer = nullptr;
    }
    if (m_Buffer == nullptr)
        m_Buffer = DataBufferPoolGLES::Get().Acquire(size, kTFUniformBufferUsage, false);
    // Invalidating discards the old contents, so nothing written for an earlier pose may be relied
    // on.
    void* mapped = m_Buffer != nullptr ? m_Buffer->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT) : nullptr;
    m_Mapped = mapped != nullptr;
    return static_cast<float*>(mapped);
}

// Must run before the draw, since GL doesn't allow drawing from a buffer mapped this way.
void UniformBufferTFMethod::Upload()
{
    if (m_Buffer == nullptr || !m_Mapped)
        return;
    m_Buffer->Unmap();
    m_Mapped = false;
    m_Buffer->MarkWritten();
}

// The location isn't needed: FindOrBuild ties the program's block to binding point 0, the one used
// here.
void UniformBufferTFMethod::Bind(GLint)
{
    ApiLayerGLES* api = GetCurrentApiLayerGLES();
    if (api != nullptr && m_Buffer != nullptr)
        api->BindUniformBuffer(0, m_Buffer->GetName());
}

// Reports the draw's use to the buffer, whose IsInFlight Reserve asks before it writes again.
void UniformBufferTFMethod::AfterDraw()
{
    if (m_Buffer != nullptr)
        m_Buffer->MarkUsed();
}

TextureTFMethod::~TextureTFMethod()
{
    ApiLayerGLES* api = GetCurrentApiLayerGLES();
    for (GLuint& name : m_Textures)
        if (api != nullptr && name != 0)
            api->DeleteTexture(name);
}

float* TextureTFMethod::Reserve(size_t floatCount)
{
    // Twelve floats make one bone. The array only grows, so this count, not the array's size, says
    // how much Upload sends.
    m_BoneCount = int(floatCount / 12);
    if (m_Rows.size() < floatCount)
        m_Rows.resize(floatCount);
    return m_Rows.data();
}

void TextureTFMethod::Upload()
{
    ApiLayerGLES* api = GetCurrentApiLayerGLES();
    if (api == nullptr || m_BoneCount <= 0)
        return;
    // A reference, so that a newly created texture's name lands in its slot and the destructor can
    // delete it.
    GLuint& name = m_Textures[m_Current];
    // The program finds bone i at row i of a texture exactly as high as its bone count.
    if (name == 0 || m_Heights[m_Current] != m_BoneCount)
    {
        if (name != 0)
            api->DeleteTexture(name);
        name = api->CreateTexture(GL_TEXTURE_2D, kTFBoneTextureFormat, 1, 1, 3, m_BoneCount, 1);
        ApiLayerGLESTextureBindingScope scope(*api, name, GL_TEXTURE_2D);
        // Float texels are read without filtering.
        api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        m_Heights[m_Current] = m_BoneCount;
    }
    // Each row is three texels of 16 bytes, hence 48 bytes per bone.
    api->UploadTextureLevel(name, GL_TEXTURE_2D, 0, kTFBoneTextureFormat, 0, 3, m_BoneCount, 1, m_BoneCount * 48, m_Rows.data());
}

void TextureTFMethod::Bind(GLint)
{
    ApiLayerGLES* api = GetCurrentApiLayerGLES();
    if (api == nullptr)
        return;
    api->ActiveTexture(0);
    api->BindTexture(m_Textures[m_Current], GL_TEXTURE_2D);
    // A sampler object left on unit 0 would filter the float texels.
    if (GetGraphicsCapsGLES().hasSamplerObjects)
        api->BindSampler(0, 0);
}

void TextureTFMethod::AfterDraw()
{
    if (ApiLayerGLES* api = GetCurrentApiLayerGLES())
        api->BindTexture(0, GL_TEXTURE_2D);
    // Steps through the three textures in turn (0, 1, 2, 0), so the next Upload doesn't overwrite
    // the one this draw may still be reading.
    m_Current = (m_Current + 1) % 3;
}

TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer() { delete m_Method; }

// Call this before Skin, which refuses a pose without a capacity and a method. Null or empty input
// leaves the previous pose in place.
void TransformFeedbackSkinPoseBuffer::Update(const Matrix4x4f* bones, int boneCount)
{
    if (bones == nullptr || boneCount <= 0)
        return;
    const int capacity = TFBoneCapacity(boneCount);
    if (capacity != m_Capacity && m_Method != nullptr)
    {
        // The method stays while it can hold the new capacity.
        ++m_Checks;
        // Fits is asked only about the current method, so a pose that moved to a texture for many
        // bones stays there when its capacity shrinks.
        if (!m_Method->Fits(capacity))
        {
            delete m_Method;
            m_Method = nullptr;
        }
    }
    m_Capacity = capacity;
    if (m_Method == nullptr)
    {
        switch (ChooseTFMethodKind(capacity))
        {
        case kTFMethodUniform: m_Method = new UniformTFMethod(); break;
        case kTFMethodUniformBuffer: m_Method = new UniformBufferTFMethod(); break;
        default: m_Method = new TextureTFMethod(); break;
        }
        ++m_Choices;
    }
    float* rows = m_Method->Reserve(size_t(capacity) * 12);
    if (rows == nullptr)
        return;
    for (int bone = 0; bone < std::min(capacity, boneCount); ++bone)
    {
        const float* m = bones[bone].GetPtr();
        float* row = rows + size_t(bone) * 12;
        // Transposes the column-major matrix and drops its last row, which the shader supplies as
        // (0, 0, 0, 1). The x translation, m[12], lands in row[3].
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                row[r * 4 + c] = m[c * 4 + r];
    }
    m_Method->Upload();
}

TransformFeedbackSkinningGLES::~TransformFeedbackSkinningGLES() { ReleasePrograms(); }

// Queued jobs point into the program table, so they are dropped undrawn along with it. Clearing
// the tried flag lets the next FindOrBuild compile the fragment shader again.
void TransformFeedbackSkinningGLES::ReleasePrograms()
{
    ApiLayerGLES& api = m_Device.GetApi();
    for (auto& entry : m_Programs)
    {
        DeleteGlslProgram(api, entry.second.program);
        DeleteGlslShader(api, entry.second.vertexShader);
    }
    m_Programs.clear();
    m_Jobs.clear();
    DeleteGlslShader(api, m_FragmentShader);
    m_FragmentTried = false;
}

// Writes the shader for one combination of capacity, influences, flags and method. The capacity
// becomes a constant in the text, so each capacity needs its own program.
std::string TransformFeedbackSkinningGLES::BuildVertexShader(bool es, int boneCapacity, int bonesPerVertex, uint32_t flags, TFMethodKind kind)
{
    const bool normals = (flags & kTFSkinNormal) != 0, tangents = (flags & kTFSkinTangent) != 0;
    std::string s = es ? "#version 300 es\n\n" : "#version 150\n\n#extension GL_ARB_explicit_attrib_location : enable\n";
    const char* highp = es ? " highp " : " ";
    s += "const int max_bone_count = " + std::to_string(boneCapacity) + ";\n";
    s += std::string("const") + highp + "float max_bone_count_inv = 1.0 / float(max_bone_count);\n";
    // Moves the coordinate to the middle of a row: with 4 bones, bone 1 is read at 1 * 0.25 +
    // 0.125 = 0.375, the centre of the second row.
    s += std::string("const") + highp + "float half_texel = 0.5 * max_bone_count_inv;\n";
    // Numbers are given out only to attributes that are present: with normals, no tangents and
    // four bones, position is 0, normal 1, indices 2 and weights 3.
    int location = 0;
    s += "layout(location = " + std::to_string(location++) + ") in vec3 in_vertex;\n";
    if (normals)
        s += "layout(location = " + std::to_string(location++) + ") in vec3 in_normal;\n";
    // Locations follow the channel order in which the attributes are set up: position,
    // normal, tangent, then the bone indices and weights.
    if (tangents)
        s += "layout(location = " + std::to_string(location++) + ") in vec4 in_tangent;\n";
    // Integer bone indices (a mesh's own) arrive through integer attributes, which only
    // integer inputs may read.
    const bool integerIndices = (flags & kTFSkinIntegerIndices) != 0;
    const char* weightType = bonesPerVertex == 4 ? "vec4" : bonesPerVertex == 2 ? "vec2" : (es ? "highp float" : "float");
    const char* indexType = !integerIndices ? weightType : bonesPerVertex == 4 ? "ivec4" : bonesPerVertex == 2 ? "ivec2" : (es ? "highp int" : "int");
    s += "layout(location = " + std::to_string(location++) + ") in " + indexType + " in_boneIndices;\n";
    // A single bone has an implied weight of 1, so no weight input is declared.
    if (bonesPerVertex > 1)
        s += "layout(location = " + std::to_string(location++) + ") in " + weightType + " in_boneWeights;\n";
    s += "out vec3 out_pos;\n";
    if (normals)
        s += "out vec3 out_normal;\n";
    if (tangents)
        s += "out vec4 out_tangent;\n";
    switch (kind)
    {
    case kTFMethodUniform:
        s += "uniform vec4 bones[max_bone_count*3];\n";
        // The stored rows become the columns of the mat4, so the matrix is transposed; main makes
        // up for it by putting the vector on the left.
        s += "#define GET_MATRIX(idx) mat4(bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2], vec4(0.0, 0.0, 0.0, 1.0))\n";
        break;
    case kTFMethodUniformBuffer:
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
        s += "#define GET_MATRIX(idx) mat4(Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2], vec4(0.0, 0.0, 0.0, 1.0))\n";
        break;
    default:
        s += "uniform sampler2D bones;\n";
        // The x values 0.166, 0.5 and 0.833 are the centres of the three texels in a row. The
        // level is given explicitly because a vertex shader has no derivatives to choose one from.
        s += "#define GET_MATRIX(idx) mat4(textureLod(bones, vec2(0.166, float(idx) * max_bone_count_inv + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, float(idx) * max_bone_count_inv + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, float(idx) * max_bone_count_inv + half_texel), 0.0), vec4(0.0, 0.0, 0.0, 1.0))\n";
        break;
    }
    s += "void main(void)\n{\n    vec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 1)
        s += "    mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    else if (bonesPerVertex == 2)
    {
        // Two weights are rescaled to add up to 1: 0.6 and 0.2 become 0.75 and 0.25. The four-bone
        // branch uses its weights as they come.
        s += "    vec2 weights = in_boneWeights / (in_boneWeights.x + in_boneWeights.y);\n";
        s += "    mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * weights.x;\n";
        s += "    if (weights.y > 0.0) localToWorldMatrix += GET_MATRIX(in_boneIndices.y) * weights.y;\n";
    }
    else
    {
        s += "    mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights.x;\n";
        s += "    if (in_boneWeights.y > 0.0) localToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights.y;\n";
        s += "    if (in_boneWeights.z > 0.0) localToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights.z;\n";
        s += "    if (in_boneWeights.w > 0.0) localToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights.w;\n";
    }
    // With the vector on the left, each result component is its dot product with one stored row; w
    // = 1 brings in the translation.
    s += "    out_pos = (inpos * localToWorldMatrix).xyz;\n    gl_Position = vec4(out_pos.xyz, 1.0);\n";
    // Here w = 0, which leaves the translation out, as directions need. The tangent's own w is
    // passed through unchanged.
    if (normals)
        s += "    out_normal = (vec4(in_normal.xyz, 0.0) * localToWorldMatrix).xyz;\n";
    if (tangents)
        s += "    out_tangent = vec4((vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

const TransformFeedbackSkinningGLES::Program* TransformFeedbackSkinningGLES::FindOrBuild(TFMethodKind kind, int capacity, int bonesPerVertex, uint32_t flags)
{
    // Each part has its own bits: flags below 16, influences from 16, the method from 19 and the
    // capacity from 25. Flags 1 with four influences give 1 + 262144 before the other two are
    // added. A flag at bit 16 or above would collide with the influences.
    const uint64_t key = uint64_t(flags) + uint64_t(bonesPerVertex) * 65536 + uint64_t(kind) * 524288 + uint64_t(capacity) * 33554432;
    if (auto it = m_Programs.find(key); it != m_Programs.end())
        return &it->second;
    ApiLayerGLES& api = m_Device.GetApi();
    const bool es = IsGLESLevel(api.GetLevel());
    // One fragment shader serves all programs. Its output is never seen, but ES programs need one
    // to link. A failed compile isn't repeated until ReleasePrograms.
    if (!m_FragmentTried)
    {
        m_FragmentTried = true;
        std::string fragment = es ? "#version 300 es\n\nprecision lowp float;\n" : "#version 150\n\n";
        fragment += "out vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
        m_FragmentShader = CompileGlslShader(api, kGlslStageFragment, fragment.c_str());
        if (!CheckGlslCompileStatus(api, m_FragmentShader))
        {
            PrintConsole("ERROR: Unable to compile Transform Feedback fragment shader!\n");
            m_FragmentShader = 0;
        }
    }
    if (m_FragmentShader == 0)
        return nullptr;
    const std::string text = BuildVertexShader(es, capacity, bonesPerVertex, flags, kind);
    GLuint vertex = CompileGlslShader(api, kGlslStageVertex, text.c_str());
    if (!CheckGlslCompileStatus(api, vertex))
    {
        PrintConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return nullptr;
    }
    const GLuint shaders[5] = {vertex, 0, 0, 0, m_FragmentShader};
    GLuint program = CreateGlslProgram(api, shaders);
    const char* varyings[3];
    int varyingCount = 0;
    if ((flags & kTFSkinPosition) != 0)
        varyings[varyingCount++] = "out_pos";
    if ((flags & kTFSkinNormal) != 0)
        varyings[varyingCount++] = "out_normal";
    if ((flags & kTFSkinTangent) != 0)
        varyings[varyingCount++] = "out_tangent";
    // Varyings take effect at link time, so they must be set first. Their order is the layout of a
    // captured vertex: position, normal, tangent, without gaps.
    api.glTransformFeedbackVaryings(program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
    api.glLinkProgram(program);
    GLint linked = GL_FALSE;
    api.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        PrintConsole("ERROR: Unable to link Transform Feedback shader!\n");
        DeleteGlslProgram(api, program);
        DeleteGlslShader(api, vertex);
        return nullptr;
    }
    // Only linked programs enter the table. Jobs keep the returned pointer, so an entry must stay
    // put while jobs are queued.
    Program& entry = m_Programs[key];
    entry.program = program;
    entry.vertexShader = vertex;
    if (kind == kTFMethodUniformBuffer)
    {
        const GLuint block = api.glGetUniformBlockIndex(program, "MtxBlock");
        // For this method the field holds the block's index, not a uniform location.
        entry.bonesLocation = block == GL_INVALID_INDEX ? -1 : GLint(block);
        if (block != GL_INVALID_INDEX)
            api.glUniformBlockBinding(program, block, 0);
    }
    else
    {
        entry.bonesLocation = api.glGetUniformLocation(program, "bones");
        if (kind == kTFMethodTexture && entry.bonesLocation >= 0)
        {
            // The bone texture is read from unit 0.
            SetShaderProgramGLES(api, m_Device.GetState(), program, false, 0, 0);
            api.glUniform1i(entry.bonesLocation, 0);
        }
    }
    return &entry;
}

// Returns whether this request was queued, not whether it was drawn. With flush set, earlier jobs
// are drawn even when this one is turned down.
bool TransformFeedbackSkinningGLES::Skin(const VertexStreamSource* streams, int streamCount, const VertexChannelsInfo& layout, TransformFeedbackSkinPoseBuffer& pose,
    uint32_t vertexCount, int bonesPerVertex, GfxBuffer* destination, uint32_t flags, bool flush)
{
    bool queued = false;
    if (destination != nullptr && vertexCount != 0 && pose.GetCapacity() != 0 && pose.GetMethod() != nullptr && streams != nullptr &&
        streamCount > 0 && streamCount <= 4 && (bonesPerVertex == 1 || bonesPerVertex == 2 || bonesPerVertex == 4))
    {
        // The destination must hold every skinned vertex.
        const uint32_t outputStride = ((flags & kTFSkinPosition) ? 12u : 0u) + ((flags & kTFSkinNormal) ? 12u : 0u) + ((flags & kTFSkinTangent) ? 16u : 0u);
        // Position, normal and tangent make 40 bytes, so 1000 vertices need 40000. The product is
        // taken in 64 bits so that large counts can't wrap past the check.
        if (uint64_t(outputStride) * vertexCount > destination->GetBufferSize())
            ErrorString("Transform feedback skinning: the destination buffer is smaller than the skinned vertices");
        else if (const Program* program = FindOrBuild(pose.GetMethodKind(), pose.GetCapacity(), bonesPerVertex,
                     IsIntegerVertexFormat(layout.channels[5].format) ? flags | kTFSkinIntegerIndices : flags))
        {
            Job job;
            std::copy(streams, streams + streamCount, job.streams);
            job.streamCount = streamCount;
            job.program = program;
            job.layout = layout;
            // Only the pointer is kept and the bones are bound in Flush, so an Update in between
            // changes what this job draws with.
            job.pose = &pose;
            job.vertexCount = vertexCount;
            job.bonesPerVertex = bonesPerVertex;
            job.destination = destination;
            // These are the caller's flags; the integer index flag went only into the program
            // lookup.
            job.flags = flags;
            m_Jobs.emplace(program->program, job);
            queued = true;
        }
    }
    if (flush)
        Flush();
    return queued;
}

void TransformFeedbackSkinningGLES::Flush()
{
    if (m_Jobs.empty())
        return;
    ApiLayerGLES& api = m_Device.GetApi();
    // Only the captured outputs matter, so nothing is rasterized.
    api.Enable(kGLESCapRasterizerDiscard);
    bool textures = false;
    for (const auto& entry : m_Jobs)
    {
        const Job& job = entry.second;
        BufferGLES& output = *static_cast<BufferGLES*>(job.destination);
        output.AcquireOrKeepStorage(job.destination->GetBufferSize());
        DataBufferGLES& data = *output.GetDataBuffer();
        data.EnsureStorage(data.GetSize());
        api.BindTransformFeedbackBuffer(0, data.GetName());
        // This must come before the method's Bind, which may write uniforms into the current
        // program.
        SetShaderProgramGLES(api, m_Device.GetState(), job.program->program, false, 0, 0);
        TFMethod& method = *job.pose->GetMethod();
        method.Bind(job.program->bonesLocation);
        textures = textures || method.GetKind() == kTFMethodTexture;
        // Position (bit 0) and bone indices (bit 5) are always read, even when position isn't
        // captured. Weights (bit 6) join for more than one bone, so position alone with four bones
        // gives 1 + 32 + 64 = 97.
        uint32_t mask = (job.flags & (kTFSkinNormal | kTFSkinTangent)) | 1u | (1u << 5);
        if (job.bonesPerVertex > 1)
            mask |= 1u << 6;
        m_Device.SetupVertexAttributes(mask, job.layout, job.streams, job.streamCount, 0, 0);
        // Points yield exactly one captured vertex per input vertex, in the same order.
        api.DrawTransformFeedback(kPrimitivePoints, int(job.vertexCount));
        method.AfterDraw();
        data.MarkUsed();
        data.MarkWritten();
    }
    m_Jobs.clear();
    // Left on, this would make every later draw produce no pixels.
    api.Disable(kGLESCapRasterizerDiscard);
    if (GetGraphicsCapsGLES().hasUniformBuffers)
        api.BindUniformBuffer(0, 0);
    // Unbinds the last output, so that it can be read as vertex data without still being a capture
    // target.
    api.BindTransformFeedbackBuffer(0, 0);
    // The bone textures were bound past the device's texture cache.
    if (textures)
        m_Device.GetState().ResetTextureUnits();
}

// Call this before a pose is destroyed while jobs may be queued. Its jobs are dropped undrawn;
// erase returns the next iterator, which keeps the loop valid.
void TransformFeedbackSkinningGLES::ForgetPose(const TransformFeedbackSkinPoseBuffer* pose)
{
    for (auto it = m_Jobs.begin(); it != m_Jobs.end();)
        it = it->second.pose == pose ? m_Jobs.erase(it) : std::next(it);
}
