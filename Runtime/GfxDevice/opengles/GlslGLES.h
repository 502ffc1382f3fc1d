#pragma once
// GLSL compile and link helpers, the text fix-ups for driver differences, vertex input
// binding by name, and the decoding of cross-compiled uniform names.

#include <cstdint>

#include <GLES3/gl32.h>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class ApiLayerGLES;
class GpuProgramParamSet;

enum GlslStage : int
{
    kGlslStageVertex = 0,
    kGlslStageHull = 1,
    kGlslStageDomain = 2,
    kGlslStageGeometry = 3,
    kGlslStageFragment = 4,
    kGlslStageCompute = 5,
    kGlslStageCount = 6
};
GLenum GetGLShaderType(int stage);

GLuint CompileGlslShader(ApiLayerGLES& api, int stage, const char* source);
// Prints the info log (or logs that there is none) and deletes the shader on failure.
bool CheckGlslCompileStatus(ApiLayerGLES& api, GLuint& shader);
// Logs the link error and deletes the program on failure.
bool CheckGlslLinkStatus(ApiLayerGLES& api, GLuint& program);
void DeleteGlslShader(ApiLayerGLES& api, GLuint& shader);
void DeleteGlslProgram(ApiLayerGLES& api, GLuint& program);
// Shaders in the order vertex, hull, domain, geometry, fragment; zero ones are skipped.
GLuint CreateGlslProgram(ApiLayerGLES& api, const GLuint shaders[5]);
void DetachGlslShaders(ApiLayerGLES& api, GLuint program, const GLuint shaders[5]);

struct GlslStageTexts
{
    const char* vertex = "";
    const char* fragment = "";
    const char* geometry = "";
    const char* hull = "";
    const char* domain = "";
};

// Fix-ups applied to stage texts before compilation.
core::string ForceHighFragmentPrecision(const core::string& text);
core::string EnableDynamicIndexing(const core::string& text);
core::string RemoveExternalImageExtension(const core::string& text);

// Binds the known vertex inputs found in the text to consecutive locations; false (and the
// mask left alone) when the device's attribute limit is exceeded.
bool BindGlslVertexAttributes(ApiLayerGLES& api, const char* vertexText, GLuint program, uint32_t& channelMask);
// Compiles, binds and links; retries once with high fragment precision where the device
// has none. The program is -1 after a failed link and untouched after a failed compile.
bool CompileAndLinkGlslProgram(ApiLayerGLES& api, const GlslStageTexts& texts, GLuint& program, uint32_t& channelMask);

// A uniform as the driver reports it, decoded into the engine's parameter form.
struct GlslUniformName
{
    core::string name;
    GLenum type = 0;
    int arraySize = 0;
    int matrixFlags = 1;  // 1 matrix, 3 vectorised matrix
};
// Decodes vectorised matrices ("hlslcc_mtx4x4name"), "[0]" array suffixes and comparison
// sampler prefixes. False, with the error logged, when the uniform must be skipped.
bool DecodeGlslUniformName(const char* driverName, GLenum driverType, int driverArraySize, GlslUniformName& out);

// Which active uniform feeds each parameter, for programs that are re-linked as variants:
// the active index of every loose value parameter, of the six built-in matrices (-1 when
// absent) and of every sampler in texture-unit order.
struct GlslVariantRemap
{
    dynamic_array<int> valueIndices;
    int builtinIndices[6] = {-1, -1, -1, -1, -1, -1};
    dynamic_array<int> samplerIndices;
};

// Fills the parameters from what the driver reports of the linked program: uniform blocks
// become constant buffers, loose uniforms values, samplers textures (given consecutive
// units on the bound program), images, atomic counters and storage blocks buffers.
// Problems are logged with the instance id and skip the uniform concerned.
void IntrospectGlslProgram(ApiLayerGLES& api, GLuint program, GpuProgramParamSet& parameters, dynamic_array<int>* propertyIds,
    GlslVariantRemap* remap, int logInstanceId);
