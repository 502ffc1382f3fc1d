#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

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

TFMethodKind ChooseTFMethodKind(int boneCapacity)
{
    if (TFMethodFits(kTFMethodUniform, boneCapacity))
        return kTFMethodUniform;
    if (TFMethodFits(kTFMethodUniformBuffer, boneCapacity))
        return kTFMethodUniformBuffer;
    return kTFMethodTexture;
}

void TransformFeedbackSkinPoseBuffer::Update(const Matrix4x4f* bones, int boneCount)
{
    if (bones == nullptr || boneCount <= 0)
        return;
    const int capacity = TFBoneCapacity(boneCount);
    if (capacity != m_Capacity && m_HasMethod)
    {
        // The method stays while it can hold the new capacity.
        ++m_Checks;
        if (!TFMethodFits(m_Kind, capacity))
            m_HasMethod = false;
    }
    m_Capacity = capacity;
    if (!m_HasMethod)
    {
        m_Kind = ChooseTFMethodKind(capacity);
        m_HasMethod = true;
        ++m_Choices;
    }
    m_Rows.assign(size_t(capacity) * 12, 0.0f);
    for (int bone = 0; bone < std::min(capacity, boneCount); ++bone)
    {
        const float* m = bones[bone].GetPtr();
        float* row = m_Rows.data() + size_t(bone) * 12;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                row[r * 4 + c] = m[c * 4 + r];
    }
}

TransformFeedbackSkinningGLES::~TransformFeedbackSkinningGLES() { ReleasePrograms(); }

void TransformFeedbackSkinningGLES::ReleasePrograms()
{
    ApiLayerGLES& api = m_Device.GetApi();
    for (auto& entry : m_Programs)
    {
        DeleteGlslProgram(api, entry.second.program);
        DeleteGlslShader(api, entry.second.vertexShader);
    }
    m_Programs.clear();
    DeleteGlslShader(api, m_FragmentShader);
    m_FragmentTried = false;
}

std::string TransformFeedbackSkinningGLES::BuildVertexShader(bool es, int boneCapacity, int bonesPerVertex, uint32_t flags)
{
    const bool normals = (flags & kTFSkinNormal) != 0, tangents = (flags & kTFSkinTangent) != 0;
    std::string s = es ? "#version 300 es\n\n" : "#version 150\n\n#extension GL_ARB_explicit_attrib_location : enable\n";
    const char* highp = es ? " highp " : " ";
    s += "const int max_bone_count = " + std::to_string(boneCapacity) + ";\n";
    s += std::string("const") + highp + "float max_bone_count_inv = 1.0 / float(max_bone_count);\n";
    s += std::string("const") + highp + "float half_texel = 0.5 * max_bone_count_inv;\n";
    int location = 0;
    s += "layout(location = " + std::to_string(location++) + ") in vec3 in_vertex;\n";
    if (normals)
        s += "layout(location = " + std::to_string(location++) + ") in vec3 in_normal;\n";
    const char* indexType = bonesPerVertex == 4 ? "vec4" : bonesPerVertex == 2 ? "vec2" : (es ? "highp float" : "float");
    s += "layout(location = " + std::to_string(location++) + ") in " + indexType + " in_boneIndices;\n";
    if (bonesPerVertex > 1)
        s += "layout(location = " + std::to_string(location++) + ") in " + indexType + " in_boneWeights;\n";
    if (tangents)
        s += "layout(location = " + std::to_string(location++) + ") in vec4 in_tangent;\n";
    s += "out vec3 out_pos;\n";
    if (normals)
        s += "out vec3 out_normal;\n";
    if (tangents)
        s += "out vec4 out_tangent;\n";
    s += "uniform vec4 bones[max_bone_count*3];\n";
    s += "#define GET_MATRIX(idx) mat4(bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2], vec4(0.0, 0.0, 0.0, 1.0))\n";
    s += "void main(void)\n{\n    vec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 1)
        s += "    mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    else if (bonesPerVertex == 2)
    {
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
    s += "    out_pos = (inpos * localToWorldMatrix).xyz;\n    gl_Position = vec4(out_pos.xyz, 1.0);\n";
    if (normals)
        s += "    out_normal = (vec4(in_normal.xyz, 0.0) * localToWorldMatrix).xyz;\n";
    if (tangents)
        s += "    out_tangent = vec4((vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

const TransformFeedbackSkinningGLES::Program* TransformFeedbackSkinningGLES::FindOrBuild(int capacity, int bonesPerVertex, uint32_t flags)
{
    const uint64_t key = uint64_t(flags) + uint64_t(bonesPerVertex) * 65536 + uint64_t(kTFMethodUniform) * 524288 + uint64_t(capacity) * 33554432;
    if (auto it = m_Programs.find(key); it != m_Programs.end())
        return &it->second;
    ApiLayerGLES& api = m_Device.GetApi();
    const bool es = IsGLESLevel(api.GetLevel());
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
    const std::string text = BuildVertexShader(es, capacity, bonesPerVertex, flags);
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
    Program& entry = m_Programs[key];
    entry.program = program;
    entry.vertexShader = vertex;
    entry.bonesLocation = api.glGetUniformLocation(program, "bones");
    return &entry;
}

bool TransformFeedbackSkinningGLES::Skin(const VertexStreamSource* streams, int streamCount, const VertexChannelsInfo& layout, TransformFeedbackSkinPoseBuffer& pose,
    uint32_t vertexCount, int bonesPerVertex, GfxBuffer* destination, uint32_t flags)
{
    if (destination == nullptr || vertexCount == 0 || pose.GetCapacity() == 0 || (bonesPerVertex != 1 && bonesPerVertex != 2 && bonesPerVertex != 4))
        return false;
    if (pose.GetMethodKind() != kTFMethodUniform)
    {
        ErrorString("Transform feedback skinning: this many bones do not fit the vertex program's uniforms on this device");
        return false;
    }
    // The destination must hold every skinned vertex.
    const uint32_t outputStride = ((flags & kTFSkinPosition) ? 12u : 0u) + ((flags & kTFSkinNormal) ? 12u : 0u) + ((flags & kTFSkinTangent) ? 16u : 0u);
    if (uint64_t(outputStride) * vertexCount > destination->GetBufferSize())
    {
        ErrorString("Transform feedback skinning: the destination buffer is smaller than the skinned vertices");
        return false;
    }
    const Program* program = FindOrBuild(pose.GetCapacity(), bonesPerVertex, flags);
    if (program == nullptr)
        return false;
    ApiLayerGLES& api = m_Device.GetApi();
    BufferGLES& output = *static_cast<BufferGLES*>(destination);
    output.AcquireOrKeepStorage(destination->GetBufferSize());
    DataBufferGLES& data = *output.GetDataBuffer();
    data.EnsureStorage(data.GetSize());
    api.Enable(kGLESCapRasterizerDiscard);
    api.BindTransformFeedbackBuffer(0, data.GetName());
    SetShaderProgramGLES(api, m_Device.GetState(), program->program, false, 0, 0);
    if (program->bonesLocation >= 0)
        api.glUniform4fv(program->bonesLocation, GLsizei(pose.GetRows().size() / 4), pose.GetRows().data());
    uint32_t mask = (flags & (kTFSkinNormal | kTFSkinTangent)) | 1u | (1u << 5);
    if (bonesPerVertex > 1)
        mask |= 1u << 6;
    m_Device.SetupVertexAttributes(mask, layout, streams, streamCount, 0, 0);
    api.DrawTransformFeedback(kPrimitivePoints, int(vertexCount));
    data.MarkUsed();
    data.MarkWritten();
    api.Disable(kGLESCapRasterizerDiscard);
    api.BindTransformFeedbackBuffer(0, 0);
    return true;
}
