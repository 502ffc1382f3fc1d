// Introspection of programs linked by the real driver: the names and shapes below are
// what Mesa reports for these sources.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/opengles/GLESContextFixture.h"
#include "Runtime/GfxDevice/opengles/GLESTestPropertyIds.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"

namespace
{
// Checks introspection at three levels: on programs linked by a real driver, on the parameter set
// alone, and against a scripted driver that contradicts itself. The fixture supplies the context,
// property ids and built-in names, and its Link helper leaves the program current, which
// introspection needs in order to set sampler units. Expected numbers follow from the shader texts
// below, so a change to a text means working out the matching offsets, counts and bindings again.
// The tests outside the fixture set and reset the global services or capabilities themselves.
class GlslIntrospectionTest : public GLESRealContextTest
{
protected:
    void SetUp() override
    {
        GLESRealContextTest::SetUp();
        // A skip in the base class only returns from the base SetUp, so it has to be tested again
        // here before anything uses the device.
        if (IsSkipped() || api == nullptr)
            return;
        s_PropertyIds.clear();
        GetGfxDeviceServices().getPropertyNameID = PropertyId;
        InitBuiltinShaderParamNames();
        // Without this, introspection drops struct members with a warning, and the items array of
        // the vertex shader would never reach the parameters.
        GetGraphicsCaps().hasInstancing = true;
    }
    void TearDown() override
    {
        CleanupBuiltinShaderParamNames();
        ResetGfxDeviceServices();
        // The program is deleted before the base class tears down, while the context is still
        // there. Zero means that no program was created or that a failed link already removed it.
        if (program != 0 && api != nullptr)
            DeleteGlslProgram(*api, program);
        GLESRealContextTest::TearDown();
    }

    // Links the stages (vertex and fragment, or compute alone) and binds the program.
    bool Link(const char* vertex, const char* fragment, const char* computeText = nullptr)
    {
        // Zero-initialised so that the hull, domain and geometry slots stay 0 and are skipped when
        // the program is created.
        GLuint shaders[5] = {};
        if (computeText != nullptr)
        {
            GLuint shader = CompileGlslShader(*api, kGlslStageCompute, computeText);
            if (!CheckGlslCompileStatus(*api, shader))
                return false;
            // The compute program is put together by hand because CreateGlslProgram takes only the
            // five graphics stages.
            program = api->glCreateProgram();
            api->glAttachShader(program, shader);
            api->glLinkProgram(program);
            // GL only flags an attached shader for deletion and frees it once it is detached or
            // the program goes, so the linked program is not affected.
            DeleteGlslShader(*api, shader);
        }
        else
        {
            shaders[0] = CompileGlslShader(*api, kGlslStageVertex, vertex);
            shaders[4] = CompileGlslShader(*api, kGlslStageFragment, fragment);
            if (!CheckGlslCompileStatus(*api, shaders[0]) || !CheckGlslCompileStatus(*api, shaders[4]))
                return false;
            program = CreateGlslProgram(*api, shaders);
            api->glLinkProgram(program);
            DeleteGlslShader(*api, shaders[0]);
            DeleteGlslShader(*api, shaders[4]);
        }
        if (!CheckGlslLinkStatus(*api, program))
            return false;
        // The sampler units that introspection assigns go to the current program, so it has to be
        // bound before the call.
        api->UseProgram(program);
        return true;
    }

    // Gives the first match or null. The pointer refers into the list and holds only as long as
    // the list is not changed.
    const GpuValueParameter* FindValue(const dynamic_array<GpuValueParameter>& values, const char* name) const
    {
        for (const GpuValueParameter& value : values)
            if (value.name == name)
                return &value;
        return nullptr;
    }

    GLuint program = 0;
    GpuProgramParamSet parameters;
};

// Every loose uniform is used in main, since the linker may drop unused ones and they would then
// not be reported. _Bones holds 8 vectors for two matrices. _Bad names a 5x4 size and _Wrong is a
// real mat4 under the vectorised prefix; both must be rejected. In std140, Item takes 16 bytes for
// color and 4 for weight, padded to 32.
const char* const kVertex = R"(#version 320 es
in vec4 in_POSITION0;
uniform vec4 hlslcc_mtx4x4nuvro_ObjectToWorld[4];
uniform vec4 hlslcc_mtx4x4_Bones[8];
uniform vec4 hlslcc_mtx5x4_Bad[4];
uniform mat4 hlslcc_mtx4x4_Wrong;
uniform float _Weights[3];
uniform vec3 _Offset;
struct Item { vec4 color; float weight; };
layout(std140) uniform Props { vec4 _Tint; Item items[4]; };
out vec4 color;
void main()
{
    mat4 world = mat4(hlslcc_mtx4x4nuvro_ObjectToWorld[0], hlslcc_mtx4x4nuvro_ObjectToWorld[1], hlslcc_mtx4x4nuvro_ObjectToWorld[2], hlslcc_mtx4x4nuvro_ObjectToWorld[3]);
    vec4 position = world * in_POSITION0 + hlslcc_mtx4x4_Bones[gl_VertexID % 8] + hlslcc_mtx5x4_Bad[gl_VertexID % 4] + hlslcc_mtx4x4_Wrong[0];
    gl_Position = position + vec4(_Offset, _Weights[0] + _Weights[1] + _Weights[2]);
    color = _Tint + items[0].color * items[0].weight + items[3].color * items[3].weight;
}
)";

// One sampler for each path: a plain texture, a comparison sampler whose prefix must go, and a
// buffer texture that ends up among the buffers.
const char* const kFragment = R"(#version 320 es
precision highp float;
uniform sampler2D _MainTex;
uniform highp sampler2DShadow hlslcc_zcmp_ShadowMap;
uniform highp samplerBuffer _Lookup;
in vec4 color;
out vec4 result;
void main()
{
    result = color * texture(_MainTex, color.xy) * texture(hlslcc_zcmp_ShadowMap, color.xyz) + texelFetch(_Lookup, 0);
}
)";

// The storage block sits at binding 2 to leave 0 and 1 empty. Both counters share buffer 0 and
// differ by offset; only Data_counter has a storage block of the same name.
const char* const kCompute = R"(#version 310 es
layout(local_size_x = 1) in;
layout(std430, binding = 2) buffer Data { uint values[]; };
layout(binding = 0, offset = 4) uniform atomic_uint Data_counter;
layout(binding = 0, offset = 0) uniform atomic_uint Other_counter;
layout(rgba8, binding = 3) uniform highp writeonly image2D _Output;
void main()
{
    uint i = atomicCounterIncrement(Data_counter);
    atomicCounterIncrement(Other_counter);
    values[i] = i;
    imageStore(_Output, ivec2(0), vec4(1.0));
}
)";
}

TEST_F(GlslIntrospectionTest, UniformsBlocksStructsAndSamplersOfALinkedProgram)
{
    ASSERT_TRUE(Link(kVertex, kFragment));
    LogCapture capture;
    dynamic_array<int> dependencies;
    GlslVariantRemap remap;
    IntrospectGlslProgram(*api, program, parameters, &dependencies, &remap, 0);
    EXPECT_TRUE(GLES_CHECK(*api, "introspection"));

    // Rejected uniforms, each with its message.
    EXPECT_TRUE(capture.Contains("GLSL: Invalid matrix dimensions in shader!"));
    // The first message belongs to hlslcc_mtx5x4_Bad, this one to hlslcc_mtx4x4_Wrong, whose type
    // is a matrix instead of vectors.
    EXPECT_TRUE(capture.Contains("GLSL: Invalid type in hlslcc vectorized matrix"));

    // The world matrix is a built-in: it gets its slot, declared as four vectors.
    const GpuBuiltinParameter& world = parameters.GetBuiltinParam(0);
    EXPECT_EQ(world.index, api->glGetUniformLocation(program, "hlslcc_mtx4x4nuvro_ObjectToWorld"));
    EXPECT_TRUE(world.vectorised);
    // The remap entry starts at -1, so a value of 0 or more shows that the location was traced
    // back to an active uniform.
    EXPECT_GE(remap.builtinIndices[0], 0);

    const dynamic_array<GpuValueParameter>& values = parameters.GetValueParams();
    const GpuValueParameter* bones = FindValue(values, "_Bones");
    ASSERT_NE(bones, nullptr);
    // Eight vec4 at four to a matrix make two matrices.
    EXPECT_EQ(bones->arraySize, 2);
    EXPECT_EQ(bones->rows, 4);
    EXPECT_EQ(bones->columns, 4);
    // Flag value 3 stands for a vectorised matrix, as opposed to 1 for a native one.
    EXPECT_EQ(bones->flags, 3);
    const GpuValueParameter* weights = FindValue(values, "_Weights");
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(weights->arraySize, 3);
    EXPECT_EQ(weights->columns, 1);
    const GpuValueParameter* offset = FindValue(values, "_Offset");
    ASSERT_NE(offset, nullptr);
    // GL reports size 1 for a uniform that is not an array; the decoded form uses 0 to tell it
    // apart from an array.
    EXPECT_EQ(offset->arraySize, 0);
    EXPECT_EQ(offset->columns, 3);
    EXPECT_EQ(offset->index, api->glGetUniformLocation(program, "_Offset"));
    // The two lists run in parallel, so their lengths have to agree.
    ASSERT_EQ(remap.valueIndices.size(), values.size());

    // One constant buffer with its loose member and one struct of four elements.
    ASSERT_EQ(parameters.GetConstantBuffers().size(), 1u);
    const GpuConstantBufferParameter& props = parameters.GetConstantBuffers()[0];
    EXPECT_EQ(props.name, "Props");
    EXPECT_EQ(props.bindIndex, 0);
    // 16 bytes for _Tint plus four items of 32 bytes, 144 in all.
    EXPECT_EQ(props.size, 16 + 4 * 32);
    const GpuValueParameter* tint = FindValue(props.values, "_Tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->index, 0);
    ASSERT_EQ(props.structs.size(), 1u);
    const GpuStructParameter& items = props.structs[0];
    EXPECT_EQ(items.name, "items");
    // The array follows the 16 bytes of _Tint.
    EXPECT_EQ(items.index, 16);
    // Measured between items[0].color at 16 and items[1].color at 48.
    EXPECT_EQ(items.structSize, 32);
    // Raised from 1 step by step as the driver reports elements 1 to 3.
    EXPECT_EQ(items.arraySize, 4);
    const GpuValueParameter* weight = FindValue(items.members, "weight");
    ASSERT_NE(weight, nullptr);
    // Relative to the struct: items[0].weight lies at 32 in the block, less the start at 16.
    EXPECT_EQ(weight->index, 16);

    // Samplers take consecutive units in the driver's order, a buffer texture too.
    std::map<std::string, int> units;
    for (const GpuTextureParameter& texture : parameters.GetTextureParams())
        units[texture.name.c_str()] = texture.index;
    // Two and not three, because the buffer texture is not in the texture list.
    ASSERT_EQ(units.size(), 2u);
    ASSERT_EQ(parameters.GetBufferParams().size(), 1u);
    EXPECT_EQ(parameters.GetBufferParams()[0].name, "_Lookup");
    // The top bit only marks a buffer texture; with it masked off, the unit number remains.
    units["_Lookup"] = parameters.GetBufferParams()[0].index & 0x7FFFFFFF;
    EXPECT_NE(parameters.GetBufferParams()[0].index & 0x80000000, 0);
    EXPECT_EQ(units.count("_ShadowMap"), 1u) << "comparison prefix removed";
    std::vector<int> assigned;
    for (const auto& [name, unit] : units)
    {
        assigned.push_back(unit);
        GLint set = -1;
        // The parameter lost its prefix in decoding, but the driver knows the uniform only by its
        // full name.
        const std::string driverName = name == "_ShadowMap" ? "hlslcc_zcmp_ShadowMap" : name;
        // Reads the unit back from the program, which proves that it was really set there and not
        // just recorded.
        api->glGetUniformiv(program, api->glGetUniformLocation(program, driverName.c_str()), &set);
        EXPECT_EQ(set, unit) << name;
    }
    // Which sampler gets which unit depends on the driver's order, so only the set of units is
    // compared.
    std::sort(assigned.begin(), assigned.end());
    EXPECT_EQ(assigned, (std::vector<int>{0, 1, 2}));
    // The buffer texture counts here as well, since it takes a texture unit like the others.
    EXPECT_EQ(remap.samplerIndices.size(), 3u);

    // Own property names are collected sorted and without duplicates; built-ins are not.
    EXPECT_TRUE(std::is_sorted(dependencies.begin(), dependencies.end()));
    // Built-ins are kept in their own slots, so their names must not show up among the material
    // properties.
    EXPECT_EQ(std::find(dependencies.begin(), dependencies.end(), PropertyId("nuvro_ObjectToWorld")), dependencies.end());
    EXPECT_NE(std::find(dependencies.begin(), dependencies.end(), PropertyId("_MainTex")), dependencies.end());
    EXPECT_TRUE(parameters.IsReady());
}

TEST_F(GlslIntrospectionTest, StorageBlocksKeepTheirBindingsAndTakeTheirCounters)
{
    ASSERT_TRUE(Link(nullptr, nullptr, kCompute));
    // Both optional outputs are null here, which also covers the paths that run without them.
    IntrospectGlslProgram(*api, program, parameters, nullptr, nullptr, 0);
    EXPECT_TRUE(GLES_CHECK(*api, "introspection"));
    const dynamic_array<GpuBufferParameter>& buffers = parameters.GetBufferParams();
    // Two blank slots, Data at binding 2, and the counter left over.
    ASSERT_EQ(buffers.size(), 4u);
    // Bindings 0 and 1 hold blank entries.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(buffers[size_t(i)].nameId, -1);
        EXPECT_EQ(buffers[size_t(i)].counterIndex, -1);
    }
    EXPECT_EQ(buffers[2].name, "Data");
    EXPECT_EQ(buffers[2].index, 2);
    // The counter buffer's binding, not the block's: Data_counter is declared with binding 0 and
    // offset 4.
    EXPECT_EQ(buffers[2].counterIndex, 0);
    EXPECT_EQ(buffers[2].counterOffset, 4);
    // A counter whose name matches no storage block stands alone.
    EXPECT_EQ(buffers[3].name, "Other");
    // Index -1 tells a lone counter from a storage block, whose index is its binding.
    EXPECT_EQ(buffers[3].index, -1);
    EXPECT_EQ(buffers[3].counterIndex, 0);
    EXPECT_EQ(buffers[3].counterOffset, 0);

    ASSERT_EQ(parameters.GetImageParams().size(), 1u);
    EXPECT_EQ(parameters.GetImageParams()[0].name, "_Output");
    // Taken from the binding in the shader's layout qualifier.
    EXPECT_EQ(parameters.GetImageParams()[0].index, 3);
    // The flag for buffer images must be absent on an image2D.
    EXPECT_EQ(parameters.GetImageParams()[0].flags, 0u);
}

TEST(GpuProgramParamSet, AddersFileParametersWhereTheyBelong)
{
    GpuProgramParamSet parameters;
    GpuProgramParamSet::PropertyIdList dependencies;
    GetGfxDeviceServices().getPropertyNameID = PropertyId;
    s_PropertyIds.clear();
    // The result is the position in the buffer list, here 0, and not the bind index 1. The adders
    // below take it as their block argument.
    const int buffer = parameters.AddConstantBuffer("Globals", 64, 1, kGpuConstantBufferPlain, &dependencies);
    parameters.AddVectorParam("_A", 0, 0, 0, 4, buffer, -1, &dependencies);
    // Block -1 files this one among the global values. The same name may exist in both places, yet
    // it adds only one dependency.
    parameters.AddVectorParam("_A", 16, 0, 0, 4, -1, -1, &dependencies);
    parameters.AddVectorParam("_Lost", 0, 0, 0, 4, 5, -1, &dependencies);  // no such buffer
    // No constant buffer 3 exists, so the struct is refused and -1 returned.
    EXPECT_EQ(parameters.AddStruct(3, "s", 0, 16, 1), -1);
    // An array of two 4 x 4 float matrices, which accounts for the 2 x 64 bytes in the packed size
    // below.
    parameters.AddMatrixParam("_M", 32, 2, 0, 4, 4, -1, -1, 1, &dependencies);
    parameters.MakeReady();
    EXPECT_EQ(parameters.GetConstantBuffers()[0].values.size(), 1u);
    EXPECT_EQ(parameters.GetValueParams().size(), 2u);
    // Global block 4 + (4 + 16) + (4 + 2 x 64), the buffer's 4 + (4 + 16), empty lists 3 x 4.
    EXPECT_EQ(parameters.GetPackedValuesSize(), 156 + 24 + 12);
    EXPECT_EQ(dependencies.size(), 3u) << "Globals, _A and _M, each once; the refused _Lost not at all";
    // This test has no fixture, so it has to take back the service it replaced.
    ResetGfxDeviceServices();
}

// A driver that names a uniform block it never listed: the struct member must be refused
// with an error instead of being filed into a constant buffer that does not exist.
TEST(GlslIntrospectionScripted, StructMemberOfAnUnlistedBlockIsRefused)
{
    // Capabilities are global. They are reset before the test to start from a known state, and
    // again at its end so that later tests do not inherit the changes.
    ResetGraphicsCaps();
    ResetGraphicsCapsGLES();
    // Needed for the offset and block index to be queried at all; otherwise the block would stay
    // at -1 and the case would not arise.
    GetGraphicsCapsGLES().hasUniformBuffers = true;
    // With structs disallowed, the member would be dropped earlier with a warning instead of the
    // expected error.
    GetGraphicsCaps().hasInstancing = true;
    ApiLayerGLES api;
    // One active uniform but zero uniform blocks, which leaves the constant buffer list empty.
    api.glGetProgramiv = [](GLuint, GLenum property, GLint* value) { *value = property == GL_ACTIVE_UNIFORMS ? 1 : 0; };
    api.glGetActiveUniform = [](GLuint, GLuint, GLsizei size, GLsizei* length, GLint* arraySize, GLenum* type, GLchar* name) {
        std::snprintf(name, size_t(size), "%s", "items[0].color");
        *length = GLsizei(std::strlen(name));
        *arraySize = 1;
        *type = GL_FLOAT_VEC4;
    };
    // No location, as for a true block member, which sends introspection on to the offset and
    // block queries.
    api.glGetUniformLocation = [](GLuint, const GLchar*) { return GLint(-1); };
    // Offset 0 and block index 0 for every member asked about; no block 0 was listed.
    api.glGetActiveUniformsiv = [](GLuint, GLsizei, const GLuint*, GLenum, GLint* value) { *value = 0; };
    // A valid index for the second element, so a missing stride cannot be the reason for the
    // refusal.
    api.glGetUniformIndices = [](GLuint, GLsizei, const GLchar* const*, GLuint* indices) { indices[0] = 1; };

    GpuProgramParamSet parameters;
    LogCapture log;
    IntrospectGlslProgram(api, 1, parameters, nullptr, nullptr, 0);
    // Block 0 is not negative, so only the comparison with the list size, 0 >= 0, stops the
    // member.
    EXPECT_TRUE(parameters.GetConstantBuffers().empty());
    EXPECT_TRUE(parameters.GetValueParams().empty());
    EXPECT_NE(log.ConsoleText().find("GLSL: struct parameter 'items[0].color' resides outside of a uniform block."), std::string::npos) << log.ConsoleText();
    ResetGraphicsCapsGLES();
    ResetGraphicsCaps();
}
