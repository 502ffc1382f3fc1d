// Introspection of linked GLSL programs into GpuProgramParamSet, including the naming
// conventions of cross-compiled GLSL: vectorised matrices, comparison samplers, "[0]"
// array suffixes and arrays of structs inside uniform blocks ("items[2].color").

#include "Runtime/GfxDevice/opengles/GlslGLES.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

#include "Runtime/GfxDevice/GlslSourceSections.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Reads a linked program through driver queries and files what it finds into a parameter set.
// Uniform blocks and atomic counter buffers are listed first, because the uniform loop turns the
// block or counter buffer index of a uniform into a position in those lists. That loop sends each
// uniform down one path: struct member, counter, value or matrix, image, or sampler. Counters
// found there wait in a local list until the storage blocks are read, which claim them by name.
// The optional remap is completed last, from the finished parameters and the locations noted in
// the loop.
struct StructName
{
    core::string base;
    core::string member;
    int element = 0;
    core::string error;
};

// Size passed to the driver for each name query. GL cuts a longer name to fit and still terminates
// it, so the buffer always holds a valid string.
constexpr int kNameBufferSize = 1024;
// Storage bindings beyond this are not believed; a driver answer cannot grow the list without bound.
constexpr int kMaxStorageBinding = 1024;

// Scalar kind and dimensions in the form the parameter set takes them. Vectors count as one row
// with their components as columns, so a vec3 is 1 x 3.
struct ValueShape
{
    int type;
    int rows;
    int columns;
    bool matrix;
};

// Returns false and leaves the shape untouched for types that are not plain values, such as
// samplers, images and counters, so the shape may be read only after a true result.
bool ShapeOfType(GLenum type, ValueShape& shape)
{
    switch (type)
    {
        case GL_FLOAT: shape = {0, 1, 1, false}; return true;
        case GL_FLOAT_VEC2: shape = {0, 1, 2, false}; return true;
        case GL_FLOAT_VEC3: shape = {0, 1, 3, false}; return true;
        case GL_FLOAT_VEC4: shape = {0, 1, 4, false}; return true;
        case GL_INT: shape = {1, 1, 1, false}; return true;
        case GL_INT_VEC2: shape = {1, 1, 2, false}; return true;
        case GL_INT_VEC3: shape = {1, 1, 3, false}; return true;
        case GL_INT_VEC4: shape = {1, 1, 4, false}; return true;
        case GL_BOOL: shape = {2, 1, 1, false}; return true;
        case GL_BOOL_VEC2: shape = {2, 1, 2, false}; return true;
        case GL_BOOL_VEC3: shape = {2, 1, 3, false}; return true;
        case GL_BOOL_VEC4: shape = {2, 1, 4, false}; return true;
        case GL_UNSIGNED_INT: shape = {5, 1, 1, false}; return true;
        case GL_UNSIGNED_INT_VEC2: shape = {5, 1, 2, false}; return true;
        case GL_UNSIGNED_INT_VEC3: shape = {5, 1, 3, false}; return true;
        case GL_UNSIGNED_INT_VEC4: shape = {5, 1, 4, false}; return true;
        case GL_FLOAT_MAT2: shape = {0, 2, 2, true}; return true;
        case GL_FLOAT_MAT3: shape = {0, 3, 3, true}; return true;
        case GL_FLOAT_MAT4: shape = {0, 4, 4, true}; return true;
        // GLSL names matrices columns first, while the shape holds rows first: mat2x3 has 2
        // columns of 3 rows and becomes rows 3, columns 2.
        case GL_FLOAT_MAT2x3: shape = {0, 3, 2, true}; return true;
        case GL_FLOAT_MAT2x4: shape = {0, 4, 2, true}; return true;
        case GL_FLOAT_MAT3x2: shape = {0, 2, 3, true}; return true;
        case GL_FLOAT_MAT3x4: shape = {0, 4, 3, true}; return true;
        case GL_FLOAT_MAT4x2: shape = {0, 2, 4, true}; return true;
        case GL_FLOAT_MAT4x3: shape = {0, 3, 4, true}; return true;
        default: return false;
    }
}

// The buffer flag is written on every call, also when the result is false, so callers need not
// reset it.
bool IsImageType(GLenum type, bool& bufferImage)
{
    bufferImage = type == GL_IMAGE_BUFFER || type == GL_INT_IMAGE_BUFFER || type == GL_UNSIGNED_INT_IMAGE_BUFFER;
    switch (type)
    {
        case GL_IMAGE_2D: case GL_IMAGE_3D: case GL_IMAGE_CUBE: case GL_IMAGE_BUFFER: case GL_IMAGE_2D_ARRAY:
        case GL_INT_IMAGE_2D: case GL_INT_IMAGE_3D: case GL_INT_IMAGE_CUBE: case GL_INT_IMAGE_BUFFER: case GL_INT_IMAGE_2D_ARRAY:
        case GL_UNSIGNED_INT_IMAGE_2D: case GL_UNSIGNED_INT_IMAGE_3D: case GL_UNSIGNED_INT_IMAGE_CUBE: case GL_UNSIGNED_INT_IMAGE_BUFFER:
        case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
            return true;
        default:
            return false;
    }
}

// The value starts at -1, so a query the driver leaves unanswered reads the same as GL's own
// answer for "in no block".
GLint UniformProperty(ApiLayerGLES& api, GLuint program, GLuint index, GLenum property)
{
    GLint value = -1;
    api.glGetActiveUniformsiv(program, 1, &index, property, &value);
    return value;
}

// An atomic counter met in the uniform loop, named without its "_counter" suffix so that it can be
// compared with a storage block name.
struct Counter
{
    core::string name;
    int binding;
    int offset;
};

// One slot of the storage list, whose position is the binding point. A slot stays blank until a
// block with that binding fills it.
struct StorageEntry
{
    core::string name;
    bool blank = true;
    int binding = 0;
    int counterBinding = -1;
    int counterOffset = -1;
};
}

// The program must be linked and also current, since sampler units are set with glUniform1i, which
// acts on the program in use. The property id list and the remap may both be null.
void IntrospectGlslProgram(ApiLayerGLES& api, GLuint program, GpuProgramParamSet& parameters, dynamic_array<int>* propertyIds,
    GlslVariantRemap* remap, int logInstanceId)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    const bool uniformBuffers = gles.hasUniformBuffers;
    const bool compute = (gles.shaderFeatures & kGLESFeatureCompute) != 0;
    char name[kNameBufferSize];
    // Only uniforms outside blocks are entered here. Block members carry byte offsets, which could
    // collide with real locations.
    std::map<int, int> locationToActive;
    std::vector<Counter> counters;

    // 1. Uniform blocks become constant buffers bound at their own index.
    if (uniformBuffers)
    {
        GLint blockCount = 0;
        api.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
        parameters.GetConstantBuffers().clear_dealloc();
        // The clamp keeps a negative count from turning into a huge size_t.
        parameters.GetConstantBuffers().reserve(size_t(std::max(blockCount, 0)));
        for (GLint block = 0; block < blockCount; ++block)
        {
            // Binding point and block index are made equal, so block 2 is fed from binding 2 and
            // the block index reported for a uniform can be used directly as the position in the
            // constant buffer list.
            api.glUniformBlockBinding(program, GLuint(block), GLuint(block));
            GLsizei length = 0;
            name[0] = 0;
            api.glGetActiveUniformBlockName(program, GLuint(block), kNameBufferSize, &length, name);
            GLint size = 0;
            api.glGetActiveUniformBlockiv(program, GLuint(block), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            const bool instancing = std::string_view(name).starts_with("NuvroInstancing");
            parameters.AddConstantBuffer(name, size, block, instancing ? kGpuConstantBufferInstancing : kGpuConstantBufferPlain, propertyIds);
        }
    }

    // 2. Atomic counter buffers.
    dynamic_array<int>& counterBindings = parameters.GetAtomicCounterBindings();
    // Program interface queries arrived in GLES 3.1 together with compute shaders, so they are
    // made only where compute is available.
    if (compute)
    {
        GLint bufferCount = 0;
        api.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &bufferCount);
        for (GLint i = 0; i < bufferCount; ++i)
        {
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = -1;
            api.glGetProgramResourceiv(program, GL_ATOMIC_COUNTER_BUFFER, GLuint(i), 1, &property, 1, nullptr, &binding);
            // Pushed even when the binding is still -1: positions must match the driver's buffer
            // indices, by which counters look up their binding later.
            counterBindings.push_back(binding);
        }
    }

    // 3. Uniforms.
    const bool structsAllowed = GetGraphicsCaps().hasInstancing;
    // Advanced only when a sampler is accepted, so skipped uniforms leave no gaps in the texture
    // units.
    int nextUnit = 0;
    GLint uniformCount = 0;
    api.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    for (GLint active = 0; active < uniformCount; ++active)
    {
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        name[0] = 0;
        api.glGetActiveUniform(program, GLuint(active), kNameBufferSize, &length, &arraySize, &type, name);
        // Built-in GLSL uniforms carry the reserved "gl_" prefix and are not set by the engine.
        if (std::string_view(name).starts_with("gl_"))
            continue;

        GLint location = api.glGetUniformLocation(program, name);
        int block = -1;
        // Block members and atomic counters have no location. From here on, location holds their
        // byte offset instead, and block tells which meaning applies.
        if (location == -1 && uniformBuffers)
        {
            location = UniformProperty(api, program, GLuint(active), GL_UNIFORM_OFFSET);
            block = UniformProperty(api, program, GLuint(active), GL_UNIFORM_BLOCK_INDEX);
            // For a counter, block now becomes an index into the atomic counter buffers rather
            // than the uniform blocks. Uniforms that are not counters get -1 from this query.
            if (block < 0 && compute)
            {
                const GLenum property = GL_ATOMIC_COUNTER_BUFFER_INDEX;
                api.glGetProgramResourceiv(program, GL_UNIFORM, GLuint(active), 1, &property, 1, nullptr, &block);
            }
        }
        if (remap != nullptr && block < 0 && location >= 0)
            locationToActive[location] = active;

        core::string uniformName = name;
        int structIndex = -1;
        StructName parsed;
        // A non-zero result marks a name of the form "items[2].color", split into base "items",
        // element 2 and member "color". Other names skip this branch and keep their full name.
        if (ParseStructParameterName(name, parsed.base, parsed.member, parsed.element, parsed.error) != 0)
        {
            if (!structsAllowed)
            {
                WarningStringObject(FormatString("GLSL: ignoring struct parameter '%s'.", name).c_str(), logInstanceId);
                continue;
            }
            // A block index the driver never listed has no constant buffer to hold the struct.
            if (block < 0 || size_t(block) >= parameters.GetConstantBuffers().size())
            {
                ErrorStringObject(FormatString("GLSL: struct parameter '%s' resides outside of a uniform block.", name).c_str(), logInstanceId);
                continue;
            }
            if (!parsed.error.empty())
            {
                ErrorStringObject(FormatString("GLSL: %s. Ignoring.", parsed.error.c_str()).c_str(), logInstanceId);
                continue;
            }
            // Looked up within this block only, so structs of the same name in two blocks stay
            // separate.
            structIndex = parameters.FindStruct(block, parsed.base.c_str());
            // Members are recorded from element 0 alone. Higher elements only raise the array
            // size: items[3].color gives max(1, 3 + 1) = 4. This relies on element 0 having been
            // reported first; otherwise the uniform is refused with an error.
            if (parsed.element != 0)
            {
                if (structIndex < 0)
                {
                    ErrorStringObject(FormatString("GLSL: unexpected struct parameter '%s'.", name).c_str(), logInstanceId);
                    continue;
                }
                GpuStructParameter& known = parameters.GetConstantBuffers()[size_t(block)].structs[size_t(structIndex)];
                known.arraySize = std::max(known.arraySize, parsed.element + 1);
                continue;
            }
            // The stride is measured against the same member of element 1.
            const core::string second = parsed.base + "[1]." + parsed.member;
            const GLchar* secondName = second.c_str();
            GLuint secondIndex = GL_INVALID_INDEX;
            api.glGetUniformIndices(program, 1, &secondName, &secondIndex);
            // Without a second element there is nothing to measure the stride against, so a struct
            // array of length 1 ends here.
            if (secondIndex == GL_INVALID_INDEX)
            {
                ErrorStringObject(FormatString("GLSL: Cannot determine the struct size for '%s'.", name).c_str(), logInstanceId);
                continue;
            }
            const int secondOffset = UniformProperty(api, program, secondIndex, GL_UNIFORM_OFFSET);
            // With items[0].color at offset 16 and items[1].color at 48, the struct is added at 16
            // with a stride of 32. The array size starts at 1 and grows as higher elements turn
            // up.
            if (structIndex < 0)
                structIndex = parameters.AddStruct(block, parsed.base.c_str(), location, secondOffset - location, 1);
            GpuStructParameter& known = parameters.GetConstantBuffers()[size_t(block)].structs[size_t(structIndex)];
            // Members can arrive in any order. If weight at offset 32 came first, the struct
            // starts at 32 with weight at 0; color at 16 then moves the start to 16 and weight to
            // 16, still 32 in absolute terms.
            if (location < known.index)
            {
                // The start moves down: members recorded so far keep their absolute place.
                const int shift = known.index - location;
                for (GpuValueParameter& member : known.members)
                    member.index += shift;
                known.index = location;
            }
            // Member offsets are stored relative to the struct start, so one record serves all
            // elements: element n lies n strides further on.
            location -= known.index;
            uniformName = parsed.member;
        }

        if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
        {
            if (!compute)
                continue;
            // The suffix is 8 characters long, so a minimum of 9 leaves at least one character of
            // name. Counters named otherwise are dropped without a message.
            if (uniformName.size() >= 9 && std::string_view(uniformName.c_str()).ends_with("_counter"))
            {
                uniformName.resize(uniformName.size() - 8);
                // The bounds check covers both a counter without a buffer index and an index
                // beyond the list; either yields binding -1.
                const int binding = block >= 0 && size_t(block) < counterBindings.size() ? counterBindings[size_t(block)] : -1;
                counters.push_back(Counter{uniformName, binding, location});
            }
            continue;
        }

        ValueShape shape;
        // Names with the matrix prefix go to the decoder whatever their type, so that it can judge
        // and report them instead of their being taken for a sampler or image.
        if (ShapeOfType(type, shape) || std::string_view(uniformName.c_str()).starts_with("hlslcc_mtx"))
        {
            GlslUniformName decoded;
            if (!DecodeGlslUniformName(uniformName.c_str(), type, arraySize, decoded))
                continue;
            // The shape is taken again because decoding can change the type: a vec4 array of 8
            // named hlslcc_mtx4x4_Bones becomes an array of two 4 x 4 matrices.
            if (!ShapeOfType(decoded.type, shape))
                continue;
            if (shape.matrix)
                parameters.AddMatrixParam(decoded.name.c_str(), location, decoded.arraySize, shape.type, shape.rows, shape.columns, block, structIndex,
                    decoded.matrixFlags, propertyIds);
            else
                parameters.AddVectorParam(decoded.name.c_str(), location, decoded.arraySize, shape.type, shape.columns, block, structIndex, propertyIds);
            continue;
        }

        // Textures, images and buffer textures.
        GlslUniformName decoded;
        if (!DecodeGlslUniformName(uniformName.c_str(), type, arraySize, decoded))
            continue;
        const int dimension = api.GetTables().DimensionOfSamplerType(type);
        bool bufferImage = false;
        // A negative dimension means the type is not a sampler. Images are handled here, and
        // whatever else remains is passed over.
        if (dimension < 0)
        {
            if (IsImageType(type, bufferImage))
            {
                GLint unit = 0;
                // In GLSL ES the image unit is fixed by the layout qualifier and cannot be set
                // from outside, so it is read back rather than assigned.
                api.glGetUniformiv(program, location, &unit);
                parameters.AddImageParam(decoded.name.c_str(), unit, bufferImage ? (1u << 30) : 0u, propertyIds);
            }
            continue;
        }
        const int unit = nextUnit++;
        api.glUniform1i(location, unit);
        // A buffer texture is filed among the buffers. The top bit of its index marks it as a
        // texture unit, so unit 2 is stored as 0x80000002.
        if (dimension == 7)
            parameters.AddBufferParam(decoded.name.c_str(), int(uint32_t(unit) | 0x80000000u), -1, -1, propertyIds);
        else
            parameters.AddTextureParam(decoded.name.c_str(), unit, -1, TranslationTablesGLES::IsMultisampleSamplerType(type), dimension, propertyIds);
        if (remap != nullptr)
            remap->samplerIndices.push_back(active);
    }

    // 4. Storage blocks, placed by binding, with the counters that share their names.
    if (compute)
    {
        std::vector<StorageEntry> storage;
        GLint blockCount = 0;
        api.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blockCount);
        for (GLint i = 0; i < blockCount; ++i)
        {
            GLsizei length = 0;
            name[0] = 0;
            api.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, GLuint(i), kNameBufferSize, &length, name);
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = -1;
            api.glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, GLuint(i), 1, &property, 1, nullptr, &binding);
            // A block with an unusable binding is left out, and a counter meant for it is later
            // added on its own. The accepted range 0 to 1024 limits the list to 1025 slots.
            if (binding < 0 || binding > kMaxStorageBinding)
                continue;
            StorageEntry entry;
            entry.name = name;
            entry.blank = false;
            entry.binding = binding;
            entry.counterOffset = 0;
            auto counter = std::find_if(counters.begin(), counters.end(), [&](const Counter& c) { return c.name == entry.name; });
            if (counter != counters.end())
            {
                entry.counterBinding = counter->binding;
                entry.counterOffset = counter->offset;
                // A claimed counter is removed so that the loop over the leftovers below does not
                // add it a second time.
                counters.erase(counter);
            }
            // Growing the list fills the gap with blank slots: a first block at binding 2 gives
            // three slots, with 0 and 1 blank.
            if (storage.size() <= size_t(binding))
                storage.resize(size_t(binding) + 1);
            storage[size_t(binding)] = entry;
        }
        for (const StorageEntry& entry : storage)
        {
            // Blank slots are added too, so that the entries following them keep their distance
            // and sit in binding order.
            if (entry.blank)
                parameters.AddBufferParam(nullptr, 0, -1, -1, propertyIds);
            else
                parameters.AddBufferParam(entry.name.c_str(), entry.binding, entry.counterBinding, entry.counterOffset, propertyIds);
        }
        // What is left matched no storage block. Index -1 marks a counter without a buffer of its
        // own.
        for (const Counter& counter : counters)
            parameters.AddBufferParam(counter.name.c_str(), -1, counter.binding, counter.offset, propertyIds);
    }

    // 5. Sizes; 6. which active uniform feeds each value and built-in.
    parameters.MakeReady();
    // Done after the parameters are final, because entry i of the value indices must describe
    // value parameter i.
    if (remap != nullptr)
    {
        auto activeOf = [&locationToActive](int location) {
            auto found = locationToActive.find(location);
            // A location that was not noted in the uniform loop gives -1, the same mark as an
            // absent built-in.
            return found != locationToActive.end() ? found->second : -1;
        };
        remap->valueIndices.clear_dealloc();
        for (const GpuValueParameter& value : parameters.GetValueParams())
            remap->valueIndices.push_back(activeOf(value.index));
        // The slot count must not exceed the six entries of builtinIndices, which this loop writes
        // without a check.
        for (int slot = 0; slot < kGpuBuiltinParameterCount; ++slot)
        {
            const int location = parameters.GetBuiltinParam(slot).index;
            remap->builtinIndices[slot] = location >= 0 ? activeOf(location) : -1;
        }
    }
}
