/*
 * Turns GLSL source texts into a linked GL program and decodes the uniform names the driver
 * reports. CompileAndLinkGlslProgram runs one attempt, in which the stages are patched, compiled
 * and checked, vertex inputs get their locations, and the program is linked; a failed link may be
 * tried once more with high fragment precision forced. Shaders and programs are passed by
 * reference to the check and delete functions, which set them to kGLESUnknownName once deleted, so
 * a second delete does nothing. An empty text means the stage is absent.
 */
#include "Runtime/GfxDevice/opengles/GlslGLES.h"

#include <cstring>
#include <string_view>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Indexed by stage number, so the order must match the stage constants.
const GLenum kShaderTypes[kGlslStageCount] = {
    GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER, GL_COMPUTE_SHADER,
};

// Links an attribute name in the shader text to a channel, which becomes a bit in the channel
// mask.
struct VertexInput
{
    const char* name;
    int channel;
};
// Each channel is listed under two spellings. The order matters too: BindGlslVertexAttributes
// hands out locations in table order.
const VertexInput kVertexInputs[30] = {
    {"_glesVertex", 0}, {"in_POSITION0", 0}, {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
    {"_glesNormal", 1}, {"in_NORMAL0", 1}, {"_glesTANGENT", 2}, {"in_TANGENT0", 2},
    {"_glesColor", 3}, {"in_COLOR0", 3}, {"_glesMultiTexCoord0", 4}, {"in_TEXCOORD0", 4},
    {"_glesMultiTexCoord1", 5}, {"in_TEXCOORD1", 5}, {"_glesMultiTexCoord2", 6}, {"in_TEXCOORD2", 6},
    {"_glesMultiTexCoord3", 7}, {"in_TEXCOORD3", 7}, {"_glesMultiTexCoord4", 8}, {"in_TEXCOORD4", 8},
    {"_glesMultiTexCoord5", 9}, {"in_TEXCOORD5", 9}, {"_glesMultiTexCoord6", 10}, {"in_TEXCOORD6", 10},
    {"_glesMultiTexCoord7", 11}, {"in_TEXCOORD7", 11}, {"_glesBLENDWEIGHT", 12}, {"in_BLENDWEIGHT0", 12},
    {"_glesBLENDINDICES", 13}, {"in_BLENDINDICES0", 13},
};

void LogError(const char* text)
{
    LogRecord record;
    record.message = text;
    record.file = __FILE__;
    record.line = __LINE__;
    record.mode = kLogModeError;
    LogMessage(record);
}

bool Contains(const char* text, const char* part)
{
    return std::strstr(text, part) != nullptr;
}

// Compile and link failures are kept apart because only a failed link can lead to a second
// attempt.
enum AttemptResult
{
    kAttemptLinked = 0,
    kAttemptCompileFailed = 1,
    kAttemptLinkFailed = 2,
    kAttemptUnsupported = 3
};

// Makes one complete attempt and leaves no shader objects behind. The program argument is written
// only if linking was reached; for the other results it keeps its value.
AttemptResult CompileAndLinkAttempt(ApiLayerGLES& api, const GlslStageTexts& texts, bool forceHighPrecision, GLuint& program, uint32_t& channelMask)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    const bool hasGeometry = (gles.shaderFeatures & (1u << 12)) != 0;
    const bool hasTessellation = (gles.shaderFeatures & kGLESFeatureTessellation) != 0;
    // Tested before any GL object is made, so this return has nothing to clean up.
    if ((texts.geometry[0] != '\0' && !hasGeometry) || ((texts.hull[0] != '\0' || texts.domain[0] != '\0') && !hasTessellation))
        return kAttemptUnsupported;

    GLuint vertex = 0, fragment = 0, geometry = 0, hull = 0, domain = 0;
    if (texts.vertex[0] != '\0')
    {
        // Without vertex texture fetch, a text that mentions texture sampling is not compiled. The
        // vertex shader then stays 0 and is not attached.
        if (gles.hasVertexTextureFetch || (!Contains(texts.vertex, "texture2D") && !Contains(texts.vertex, "tex2D")))
        {
            core::string text = texts.vertex;
            if (gles.isNvidia && !gles.hasVertexTextureFetch)
                text = RemoveExternalImageExtension(text);
            vertex = CompileGlslShader(api, kGlslStageVertex, text.c_str());
        }
        else
            LogError("GLES20: vprog textures are used, but not supported.\n");
    }
    if (texts.fragment[0] != '\0')
    {
        core::string text = texts.fragment;
        if (forceHighPrecision)
            text = ForceHighFragmentPrecision(text);
        if (gles.allowDynamicIndexingInFragment)
            text = EnableDynamicIndexing(text);
        fragment = CompileGlslShader(api, kGlslStageFragment, text.c_str());
    }
    if (texts.geometry[0] != '\0')
        geometry = CompileGlslShader(api, kGlslStageGeometry, texts.geometry);
    if (texts.hull[0] != '\0')
        hull = CompileGlslShader(api, kGlslStageHull, texts.hull);
    if (texts.domain[0] != '\0')
        domain = CompileGlslShader(api, kGlslStageDomain, texts.domain);

    bool compiled = true;
    // The loop does not stop at the first failure, so the log of every broken stage is printed in
    // one go.
    for (GLuint* shader : {&vertex, &fragment, &geometry, &hull, &domain})
        if (*shader != 0 && !CheckGlslCompileStatus(api, *shader))
            compiled = false;
    GLuint shaders[5] = {vertex, hull, domain, geometry, fragment};
    // A failed check leaves kGLESUnknownName in the variable. It is turned into 0, the value the
    // helpers treat as an absent stage.
    for (GLuint& shader : shaders)
        if (shader == kGLESUnknownName)
            shader = 0;
    auto deleteAll = [&api, &shaders] {
        for (GLuint& shader : shaders)
            DeleteGlslShader(api, shader);
    };
    if (!compiled)
    {
        deleteAll();
        return kAttemptCompileFailed;
    }

    GLuint linked = CreateGlslProgram(api, shaders);
    // Has to come before the link, because attribute locations take effect only when a program is
    // linked.
    if (!BindGlslVertexAttributes(api, texts.vertex, linked, channelMask))
        LogError("GLSL: vertex attributes could not all be bound");
    api.glLinkProgram(linked);
    // GL keeps a deleted shader alive while it is attached to a program, so detaching comes before
    // deleteAll.
    DetachGlslShaders(api, linked, shaders);
    const bool ok = CheckGlslLinkStatus(api, linked);
    deleteAll();
    // After a failed link this is kGLESUnknownName, since the check has already deleted the
    // program.
    program = linked;
    return ok ? kAttemptLinked : kAttemptLinkFailed;
}
}

GLenum GetGLShaderType(int stage)
{
    return stage >= 0 && stage < kGlslStageCount ? kShaderTypes[stage] : 0;
}

// Starts the compilation without looking at the result; CheckGlslCompileStatus does that. The null
// length array means that the source must end in a zero byte.
GLuint CompileGlslShader(ApiLayerGLES& api, int stage, const char* source)
{
    GLuint shader = api.glCreateShader(GetGLShaderType(stage));
    api.glShaderSource(shader, 1, &source, nullptr);
    api.glCompileShader(shader);
    return shader;
}

// On failure it prints the driver's log and deletes the shader, so the caller's variable changes
// and must not be used as a shader any more.
bool CheckGlslCompileStatus(ApiLayerGLES& api, GLuint& shader)
{
    GLint status = 0;
    api.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    GLint length = 0;
    api.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 0)
    {
        core::string log(size_t(length), '\0');
        api.glGetShaderInfoLog(shader, length, nullptr, log.data());
        PrintConsole("%s\n", log.c_str());
    }
    else
        LogError("GLSL compilation failed, no infolog provided");
    DeleteGlslShader(api, shader);
    return false;
}

// Works like the compile check: a failed program is logged, deleted and its variable marked.
bool CheckGlslLinkStatus(ApiLayerGLES& api, GLuint& program)
{
    GLint status = 0;
    api.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint length = 0;
    api.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length > 0)
    {
        core::string log(size_t(length), '\0');
        api.glGetProgramInfoLog(program, length, nullptr, log.data());
        LogError(FormatString("-------- GLSL link error: %s\n\n", log.c_str()).c_str());
    }
    else
        LogError("-------- GLSL link failed, no info log provided.");
    DeleteGlslProgram(api, program);
    return false;
}

void DeleteGlslShader(ApiLayerGLES& api, GLuint& shader)
{
    if (shader == 0 || shader == kGLESUnknownName)
        return;
    api.glDeleteShader(shader);
    shader = kGLESUnknownName;
}

void DeleteGlslProgram(ApiLayerGLES& api, GLuint& program)
{
    if (program == 0 || program == kGLESUnknownName)
        return;
    // GL only flags a program for deletion while it is in use, so the current one is unbound
    // first.
    if (api.GetCurrentProgram() == program)
        api.UseProgram(0);
    api.glDeleteProgram(program);
    program = kGLESUnknownName;
}

GLuint CreateGlslProgram(ApiLayerGLES& api, const GLuint shaders[5])
{
    GLuint program = api.glCreateProgram();
    for (int i = 0; i < 5; ++i)
        if (shaders[i] != 0)
            api.glAttachShader(program, shaders[i]);
    return program;
}

void DetachGlslShaders(ApiLayerGLES& api, GLuint program, const GLuint shaders[5])
{
    for (int i = 0; i < 5; ++i)
        if (shaders[i] != 0)
            api.glDetachShader(program, shaders[i]);
}

core::string ForceHighFragmentPrecision(const core::string& text)
{
    core::string result = text;
    const char* kPattern = "#ifdef GL_FRAGMENT_PRECISION_HIGH";
    size_t at = result.find(kPattern);
    // Replaces the whole 33-character pattern. It stays an opening conditional, so the #else or
    // #endif that belongs to it still matches.
    if (at != core::string::npos)
        result.replace(at, 33, "#if 1                            ");
    return result;
}

core::string EnableDynamicIndexing(const core::string& text)
{
    core::string result = text;
    size_t at = result.find("#define NUVRO_DYNAMIC_INDEX_ES2 0");
    // Index 32 is the final digit of the define: 8 characters of "#define ", 23 of the name and
    // one space come before it.
    if (at != core::string::npos)
        result[at + 32] = '1';
    return result;
}

core::string RemoveExternalImageExtension(const core::string& text)
{
    size_t mention = text.find("GL_OES_EGL_image_external");
    if (mention == core::string::npos)
        return text;
    // Searches backwards from the extension's name for the directive it belongs to. If there is
    // none, the text is returned unchanged.
    size_t directive = text.rfind("#extension", mention);
    if (directive == core::string::npos)
        return text;
    size_t end = text.find("\n", directive);
    core::string result = text;
    // The newline stays, so the line numbers in the compiler's messages still fit the source.
    result.erase(directive, end == core::string::npos ? core::string::npos : end - directive);
    return result;
}

// Gives consecutive locations to the inputs found in the text and collects their channels. A text
// with in_POSITION0, in_NORMAL0 and in_TEXCOORD0 gets locations 0, 1 and 2 and the mask 1 + 2 + 16
// = 19. If there are too many inputs, channelMask is left untouched.
bool BindGlslVertexAttributes(ApiLayerGLES& api, const char* vertexText, GLuint program, uint32_t& channelMask)
{
    const int maximum = GetGraphicsCapsGLES().maxVertexAttributes;
    GLuint location = 0;
    uint32_t mask = 0;
    for (const VertexInput& input : kVertexInputs)
    {
        if (!Contains(vertexText, input.name))
            continue;
        if (int(location) >= maximum)
        {
            LogError(FormatString("Shader uses too many vertex attributes for this platform (max is %i)", maximum).c_str());
            return false;
        }
        api.glBindAttribLocation(program, location, input.name);
        ++location;
        mask |= 1u << input.channel;
    }
    channelMask = mask;
    return true;
}

// Returns true only for a linked program. If compilation fails or a stage is unsupported, program
// keeps the caller's value; after a failed link it becomes kGLESUnknownName.
bool CompileAndLinkGlslProgram(ApiLayerGLES& api, const GlslStageTexts& texts, GLuint& program, uint32_t& channelMask)
{
    GLuint attempt = program;
    AttemptResult result = CompileAndLinkAttempt(api, texts, false, attempt, channelMask);
    // The second attempt is made only on devices that do not report high fragment precision, as
    // forcing it changes nothing elsewhere.
    if (result == kAttemptLinkFailed && !GetGraphicsCapsGLES().hasHighPrecisionFragment)
        result = CompileAndLinkAttempt(api, texts, true, attempt, channelMask);
    if (result == kAttemptLinked || result == kAttemptLinkFailed)
        program = attempt;
    return result == kAttemptLinked;
}

// Strips the translator's prefixes and array suffixes and restores matrix types. On false, out may
// be partly filled and must not be used.
bool DecodeGlslUniformName(const char* driverName, GLenum driverType, int driverArraySize, GlslUniformName& out)
{
    out.name = driverName;
    out.type = driverType;
    out.arraySize = driverArraySize;
    out.matrixFlags = 1;
    core::string& name = out.name;

    if (std::string_view(name.c_str()).starts_with("hlslcc_mtx"))
    {
        if (driverType != GL_FLOAT_VEC4)
        {
            LogError("GLSL: Invalid type in hlslcc vectorized matrix");
            return false;
        }
        // The prefix has 10 characters, followed by the row digit, a separator and the column
        // digit. That is why 13 characters are erased below.
        const int rows = name.size() > 10 ? name[10] - '0' : 0;
        const int columns = name.size() > 12 ? name[12] - '0' : 0;
        if (rows < 2 || rows > 4 || columns < 2 || columns > 4)
        {
            LogError("GLSL: Invalid matrix dimensions in shader!");
            return false;
        }
        // Indexed by (columns - 2) * 3 + (rows - 2).
        static const GLenum kMatrixTypes[9] = {
            GL_FLOAT_MAT2, GL_FLOAT_MAT2x3, GL_FLOAT_MAT2x4, GL_FLOAT_MAT3x2, GL_FLOAT_MAT3,
            GL_FLOAT_MAT3x4, GL_FLOAT_MAT4x2, GL_FLOAT_MAT4x3, GL_FLOAT_MAT4,
        };
        // Four rows and four columns give 2 * 3 + 2 = 8, GL_FLOAT_MAT4. Three rows and four
        // columns give 7, GL_FLOAT_MAT4x3, as GL names the columns first.
        out.type = kMatrixTypes[(columns - 2) * 3 + (rows - 2)];
        // The driver counts vec4 columns. Eight of them in a 4x4 matrix make an array of 2
        // matrices; four make a single matrix, whose "[0]" is then removed so that it does not
        // pass for an array.
        out.arraySize = driverArraySize / columns;
        name.erase(0, 13);
        if (out.arraySize == 1 && name.size() > 3 && name[name.size() - 3] == '[')
            name.resize(name.size() - 3);
        out.matrixFlags = 3;
    }

    const bool endsWithZero = std::string_view(name.c_str()).ends_with("[0]");
    if (endsWithZero || out.arraySize > 1)
    {
        if (!endsWithZero)
        {
            LogError(FormatString("GLSL: unsupported array parameter '%s'", name.c_str()).c_str());
            return false;
        }
        name.resize(name.size() - 3);
        return true;
    }
    // Zero marks a plain uniform. A name that ended in "[0]" has returned above with its count,
    // even if that is 1.
    out.arraySize = 0;
    if (std::string_view(name.c_str()).starts_with("hlslcc_zcmp"))
        name.erase(0, 11);
    return true;
}
