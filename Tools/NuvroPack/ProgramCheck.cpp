/*
 * Compiles and links GLSL program texts on an OpenGL ES context and turns the first failure into a
 * one-line message. Both public functions open the context, resolve the GL calls into a
 * CompilerCalls of their own, hand it to the helpers and clear the context once compiling is over.
 * CompileAndLink does the work for one text: it splits it into stages, compiles and links them,
 * and deletes the GL objects it made. A stage that fails is compiled again from the unsplit text,
 * only so that the message can give a line of the source file.
 */
#include "Tools/NuvroPack/ProgramCheck.h"

#include <algorithm>

#include "Platform/EGL/EGLContext.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Tools/NuvroPack/BuiltinShaderSources.h"
#include "Tools/NuvroPack/CombineDepthNormalsShader.h"
#include "Tools/NuvroPack/BundleDescription.h"

namespace
{
// The calls the check makes, resolved from the OpenGL ES library.
struct CompilerCalls
{
    // The pointers have no initial values: they may be called only after ResolveCalls has returned
    // true.
    PFNGLCREATESHADERPROC createShader;
    PFNGLSHADERSOURCEPROC shaderSource;
    PFNGLCOMPILESHADERPROC compileShader;
    PFNGLGETSHADERIVPROC getShaderiv;
    PFNGLGETSHADERINFOLOGPROC getShaderInfoLog;
    PFNGLDELETESHADERPROC deleteShader;
    PFNGLCREATEPROGRAMPROC createProgram;
    PFNGLATTACHSHADERPROC attachShader;
    PFNGLLINKPROGRAMPROC linkProgram;
    PFNGLGETPROGRAMIVPROC getProgramiv;
    PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog;
    PFNGLDELETEPROGRAMPROC deleteProgram;
    PFNGLGETINTEGERVPROC getIntegerv;
};

// The pointer type is deduced from the field and the cast is unchecked, so the name passed must be
// that of the function the field is declared for.
template<typename Function>
bool Resolve(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(GetGLProcAddress(name));
    return function != nullptr;
}

// Stops at the first name that does not resolve, leaving the fields after it unset, so a false
// result makes the whole struct unusable.
bool ResolveCalls(CompilerCalls& gl)
{
    return Resolve(gl.createShader, "glCreateShader") && Resolve(gl.shaderSource, "glShaderSource") && Resolve(gl.compileShader, "glCompileShader") &&
           Resolve(gl.getShaderiv, "glGetShaderiv") && Resolve(gl.getShaderInfoLog, "glGetShaderInfoLog") && Resolve(gl.deleteShader, "glDeleteShader") &&
           Resolve(gl.createProgram, "glCreateProgram") && Resolve(gl.attachShader, "glAttachShader") && Resolve(gl.linkProgram, "glLinkProgram") &&
           Resolve(gl.getProgramiv, "glGetProgramiv") && Resolve(gl.getProgramInfoLog, "glGetProgramInfoLog") && Resolve(gl.deleteProgram, "glDeleteProgram") &&
           Resolve(gl.getIntegerv, "glGetIntegerv");
}

// The context's OpenGL ES version as major x 10 + minor.
int ContextVersion(const CompilerCalls& gl)
{
    // The zeros stand if the context rejects these queries, as an OpenGL ES 2 context would: the
    // version is then 0 and the tests for 31 and 32 fail. A 3.2 context gives 3 * 10 + 2 = 32.
    GLint major = 0, minor = 0;
    gl.getIntegerv(GL_MAJOR_VERSION, &major);
    gl.getIntegerv(GL_MINOR_VERSION, &minor);
    return int(major) * 10 + int(minor);
}

// The line of a compiler's log that names the fault: the first that says "error", else the
// first that says anything.
std::string FirstErrorLine(const std::string& log)
{
    // The fallback for a log in which no line says "error": the first line that is not blank.
    std::string first;
    size_t start = 0;
    while (start < log.size())
    {
        size_t end = log.find('\n', start);
        // A last line without a newline ends at the log's size; start then becomes size + 1, which
        // ends the loop.
        if (end == std::string::npos)
            end = log.size();
        std::string line = log.substr(start, end - start);
        // Logs read by ShaderLog and ProgramLog end with the terminating zero GL writes, which
        // would otherwise make a blank last line look like text and would travel on into the
        // message.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\0'))
            line.pop_back();
        if (line.find("error") != std::string::npos || line.find("ERROR") != std::string::npos)
            return line;
        if (first.empty())
            first = line;
        start = end + 1;
    }
    // The result is never empty, which CompileStage relies on: there an empty string means that
    // the stage compiled.
    return first.empty() ? std::string("(the compiler gave no reason)") : first;
}

// GL's log length counts the terminating zero, so the returned string has that zero as its last
// character; FirstErrorLine strips it. A shader without a log reports length 0 and gives an empty
// string.
std::string ShaderLog(const CompilerCalls& gl, GLuint shader)
{
    GLint length = 0;
    gl.getShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        gl.getShaderInfoLog(shader, length, nullptr, log.data());
    return log;
}

// The same reading as ShaderLog, with the program's own query and log calls; it serves link
// failures.
std::string ProgramLog(const CompilerCalls& gl, GLuint program)
{
    GLint length = 0;
    gl.getProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        gl.getProgramInfoLog(program, length, nullptr, log.data());
    return log;
}

// The whole program text with the stage's macro defined after its #version line and a
// #line directive that keeps the file's own line numbers for what follows (the
// compiler numbers the next line as given, in OpenGL ES 3 and 2 programs alike). The
// preprocessor then keeps that stage's blocks, as the device's split does.
std::string StageWithFileLines(const std::string& text, const char* stage)
{
    size_t insertAt = 0;
    int nextLine = 1;
    const size_t version = text.find("#version");
    // Only white space may come before the directive here, so a "#version" found further into the
    // text does not move the insertion point.
    if (version != std::string::npos && text.find_first_not_of(" \t\r\n", 0) == version)
    {
        const size_t end = text.find('\n', version);
        insertAt = end == std::string::npos ? text.size() : end + 1;
        nextLine = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(insertAt), '\n'));
    }
    std::string prefix = text.substr(0, insertAt);
    // A #version line that ends the text without a newline needs one here, since #define must
    // start on a line of its own.
    if (!prefix.empty() && prefix.back() != '\n')
        prefix += '\n';
    return prefix + "#define " + stage + " 1\n#line " + std::to_string(nextLine) + "\n" + text.substr(insertAt);
}

// Here kProgramsCompile means only that the context and its calls are ready, with nothing compiled
// yet. Both callers return any other result at once, with the error set here.
ProgramCheckResult OpenContext(CompilerCalls& gl, std::string& error)
{
    if (!HasGLDevice() || !CreateMainGLContext(3))
    {
        error = "no OpenGL ES context can be made on this machine";
        return kProgramsUnchecked;
    }
    if (!ResolveCalls(gl))
    {
        error = "the OpenGL ES library lacks the compiler's calls";
        return kProgramsUnchecked;
    }
    return kProgramsCompile;
}

// The first error line of the stage's compile, or empty when it compiles.
std::string CompileStage(const CompilerCalls& gl, GLenum type, const std::string& source, GLuint& shader)
{
    // The shader object goes to the caller whether or not it compiles, and the caller must delete
    // it.
    shader = gl.createShader(type);
    const char* sourceText = source.c_str();
    // A null length array makes GL read the source up to its terminating zero, which c_str()
    // supplies.
    gl.shaderSource(shader, 1, &sourceText, nullptr);
    gl.compileShader(shader);
    GLint status = 0;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE ? std::string() : FirstErrorLine(ShaderLog(gl, shader));
}

// Returns true only when both stages compile and the program links. On failure, error is set to a
// message that starts with origin; on success it is left as it was.
bool CompileAndLink(const CompilerCalls& gl, const std::string& text, const std::string& origin, std::string& error)
{
    core::string stages[GlslGpuProgramGLES::kStageCount];
    GlslGpuProgramGLES::SplitStages(core::string(text.c_str()), stages);
    // The row order is also the order of the shaders array below. Each name serves twice: in the
    // messages, and as the macro StageWithFileLines defines to select the stage's blocks.
    const struct
    {
        int stage;
        GLenum type;
        const char* name;
    } kStages[] = {{GlslGpuProgramGLES::kStageVertex, GL_VERTEX_SHADER, "VERTEX"}, {GlslGpuProgramGLES::kStageFragment, GL_FRAGMENT_SHADER, "FRAGMENT"}};
    // Zero marks a shader that was not created, as the fragment shader is not when the vertex
    // stage fails; the clean-up loop skips it.
    GLuint shaders[2] = {0, 0};
    bool compiled = true;
    for (int i = 0; i < 2 && compiled; ++i)
    {
        const core::string& source = stages[kStages[i].stage];
        // An empty stage is refused before it reaches the compiler, so its message names the real
        // cause and not whatever a compiler says about empty source.
        if (source.empty())
        {
            error = origin + ": the " + kStages[i].name + " stage is empty";
            compiled = false;
            break;
        }
        std::string fault = CompileStage(gl, kStages[i].type, std::string(source.c_str(), source.size()), shaders[i]);
        if (!fault.empty())
        {
            // The device's text has its lines moved about: the same stage compiled from the
            // whole text names the line of the file, when it fails the same way.
            GLuint whole = 0;
            // This second compile affects only the wording. Even if the whole text compiles, the
            // program stays refused and the message falls back to the fault found in the split
            // stage.
            const std::string wholeFault = CompileStage(gl, kStages[i].type, StageWithFileLines(text, kStages[i].name), whole);
            gl.deleteShader(whole);
            error = origin + ": the " + kStages[i].name + " stage does not compile: " + (wholeFault.empty() ? fault : wholeFault);
            compiled = false;
        }
    }
    bool linked = false;
    if (compiled)
    {
        // Reached only with both shaders compiled, so two valid shader objects are attached.
        const GLuint program = gl.createProgram();
        gl.attachShader(program, shaders[0]);
        gl.attachShader(program, shaders[1]);
        gl.linkProgram(program);
        GLint status = 0;
        gl.getProgramiv(program, GL_LINK_STATUS, &status);
        linked = status == GL_TRUE;
        // The log has to be read before the program is deleted below.
        if (!linked)
            error = origin + ": the program does not link: " + FirstErrorLine(ProgramLog(gl, program));
        gl.deleteProgram(program);
    }
    // Runs on success and failure alike. Deleting the program has already detached the shaders, so
    // they are freed here.
    for (GLuint shader : shaders)
        if (shader != 0)
            gl.deleteShader(shader);
    return linked;
}
} // namespace

// Opens and clears a context for this one text. The result is kept in a variable so that the
// context is cleared after a failure too.
ProgramCheckResult CheckGlslProgram(const std::string& text, const std::string& origin, std::string& error)
{
    CompilerCalls gl;
    const ProgramCheckResult opened = OpenContext(gl, error);
    if (opened != kProgramsCompile)
        return opened;
    const bool compiles = CompileAndLink(gl, text, origin, error);
    ClearCurrentContext();
    return compiles ? kProgramsCompile : kProgramFails;
}

// Checks the built-in shaders first, then the cube's program, then the bundle's own shader. Once
// compiles is false, the && in each later step skips its compile, so error keeps describing the
// first failure.
ProgramCheckResult CheckBundlePrograms(const BundleDescription& description, std::string& error)
{
    CompilerCalls gl;
    const ProgramCheckResult opened = OpenContext(gl, error);
    if (opened != kProgramsCompile)
        return opened;
    bool compiles = CompileAndLink(gl, GetErrorShaderSource(), "the built-in shader Hidden/InternalErrorShader", error) &&
                    CompileAndLink(gl, GetClearShaderSource(), "the built-in shader Hidden/InternalClear", error) &&
                    CompileAndLink(gl, GetGUITextureShaderSource(), "the built-in shader Hidden/Internal-GUITexture", error) &&
                    CompileAndLink(gl, GetSpriteShaderSource(), "the built-in shader Sprites/Default", error);
    // The message names only the shader, not the keywords of the variant that failed. After a
    // failure the loops still run through their lists but compile nothing more.
    for (const BuiltinProgramVariant& program : GetStandardForwardBasePrograms())
        compiles = compiles && CompileAndLink(gl, program.text, "the built-in shader Standard", error);
    for (const BuiltinProgramVariant& program : GetStandardForwardAddPrograms())
        compiles = compiles && CompileAndLink(gl, program.text, "the built-in shader Standard", error);
    for (const BuiltinProgramVariant& program : GetShadowCasterPrograms())
        compiles = compiles && CompileAndLink(gl, program.text, "the built-in shader Standard", error);
    for (const BuiltinProgramVariant& program : GetStandardDeferredPrograms())
        compiles = compiles && CompileAndLink(gl, program.text, "the built-in shader Standard", error);
    compiles = compiles && CompileAndLink(gl, GetStandardPrePassBaseProgram(), "the built-in shader Standard", error);
    for (const BuiltinProgramVariant& program : GetStandardPrePassFinalPrograms())
        compiles = compiles && CompileAndLink(gl, program.text, "the built-in shader Standard", error);
    for (const BuiltinProgramVariant& program : GetDeferredLightPrograms())
        compiles = compiles && CompileAndLink(gl, program.text, "the built-in shader Hidden/Internal-DeferredShading", error);
    compiles = compiles && CompileAndLink(gl, GetDeferredFinalProgram(), "the built-in shader Hidden/Internal-DeferredShading", error);
    compiles = compiles && CompileAndLink(gl, GetDeferredReflectionProgram(), "the built-in shader Hidden/Internal-DeferredReflections", error);
    // The pre-pass light programs come as separate LDR and HDR lists, and both are checked.
    for (bool hdr : {false, true})
        for (const BuiltinProgramVariant& program : GetPrePassLightPrograms(hdr))
            compiles = compiles && CompileAndLink(gl, program.text, "the built-in shader Hidden/Internal-PrePassLighting", error);
    for (const BuiltinProgramVariant& program : GetDeferredReflectionCompositePrograms())
        compiles = compiles && CompileAndLink(gl, program.text, "the built-in shader Hidden/Internal-DeferredReflections", error);
    for (bool soft : {false, true})
        compiles = compiles && CompileAndLink(gl, GetScreenSpaceShadowsProgram(soft), "the built-in shader Hidden/Internal-ScreenSpaceShadows", error);
    compiles = compiles && CompileAndLink(gl, GetBlitCopyShaderSource(), "the built-in shader Hidden/BlitCopy", error);
    compiles = compiles && CompileAndLink(gl, GetBlitCopyDepthShaderSource(), "the built-in shader Hidden/BlitCopyDepth", error);
    compiles = compiles && CompileAndLink(gl, GetConvertTextureShaderSource(), "the built-in shader Hidden/ConvertTexture", error);
    compiles = compiles && CompileAndLink(gl, GetBlitToDepthShaderSource(), "the built-in shader Hidden/BlitToDepth", error);
    compiles = compiles && CompileAndLink(gl, GetBlitTexArraySliceShaderSource(), "the built-in shader Hidden/VR/BlitTexArraySlice", error);
    compiles = compiles && CompileAndLink(gl, GetBlitTexArraySliceToDepthShaderSource(), "the built-in shader Hidden/VR/BlitTexArraySliceToDepth", error);
    // The multisampled kinds need OpenGL ES 3.1 and 3.2; a context below that never runs them.
    const int version = ContextVersion(gl);
    // A 3.1 context gives 31, so it compiles this program but not the next one, which needs 32.
    if (version >= 31)
        compiles = compiles && CompileAndLink(gl, GetBlitToDepthMSAAShaderSource(), "the built-in shader Hidden/BlitToDepth_MSAA", error);
    if (version >= 32)
        compiles = compiles &&
                   CompileAndLink(gl, GetBlitTexArraySliceToDepthMSAAShaderSource(), "the built-in shader Hidden/VR/BlitTexArraySliceToDepth_MSAA", error);
    compiles = compiles && CompileAndLink(gl, GetCubeCopyShaderSource(), "the built-in shader Hidden/CubeCopy", error);
    compiles = compiles && CompileAndLink(gl, GetCubeBlurShaderSource(), "the built-in shader Hidden/CubeBlur", error);
    compiles = compiles && CompileAndLink(gl, GetCubeBlendShaderSource(), "the built-in shader Hidden/CubeBlend", error);
    compiles = compiles && CompileAndLink(gl, GetStencilWriteShaderSource(), "the built-in shader Hidden/Internal-StencilWrite", error);
    compiles = compiles && CompileAndLink(gl, GetCombineDepthNormalsShaderSource(), "the built-in shader Hidden/Internal-CombineDepthNormals", error);
    compiles = compiles && CompileAndLink(gl, GetHaloShaderSource(), "the built-in shader Hidden/Internal-Halo", error);
    compiles = compiles && CompileAndLink(gl, GetLensFlareShaderSource(), "the built-in shader Hidden/Internal-Flare", error);
    // These programs are named passes, so the message can say which one failed.
    for (const BuiltinNamedProgram& program : GetVideoDecodePrograms())
        compiles = compiles && CompileAndLink(gl, program.text, "the built-in shader Hidden/VideoDecode, pass " + program.name, error);
    compiles = compiles && CompileAndLink(gl, GetVideoCompositeProgram(), "the built-in shader Hidden/VideoDecode, pass Composite_RGBA_TO_RGBA", error);
    for (bool etc1 : {false, true})
        for (const BuiltinProgramVariant& program : GetUIDefaultPrograms(etc1))
            compiles = compiles && CompileAndLink(gl, program.text, etc1 ? "the built-in shader UI/DefaultETC1" : "the built-in shader UI/Default", error);
    // Pairs each shader's name with its variants so that one loop can check all three and name the
    // right shader on failure.
    const struct
    {
        const char* name;
        std::vector<BuiltinProgramVariant> programs;
    } richText[] = {{"RichText/Distance Field", GetRichTextDistanceFieldPrograms()},
                    {"RichText/Bitmap", GetRichTextBitmapPrograms()},
                    {"RichText/Sprite", GetRichTextSpritePrograms()}};
    for (const auto& [name, programs] : richText)
        for (const BuiltinProgramVariant& program : programs)
            compiles = compiles && CompileAndLink(gl, program.text, std::string("the built-in shader ") + name, error);
    const SceneCubeDescription& cube = description.cube;
    // The cube's text is compiled only if the cube has a name, does not use the standard shader
    // and is not meant for Metal, whose source a GLSL compiler would refuse. The origin is the
    // source file's path, so the message points at the file to edit.
    if (compiles && !cube.name.empty() && !cube.UsesStandardShader() && cube.shaderRenderer != kGfxRendererMetal)
        compiles = CompileAndLink(gl, cube.shaderSource, cube.shaderSourcePath, error);
    // The bundle's own shader, which scripts find by name, is compiled as the cube's is.
    const BundleShaderDescription& shader = description.shader;
    // An empty name means the bundle brings no shader of its own. There is no renderer test here,
    // so a named shader's source is compiled as GLSL.
    if (compiles && !shader.name.empty())
        compiles = CompileAndLink(gl, shader.source, shader.sourcePath, error);
    // Comes after the last compile, since the GL calls above need the context to be current.
    ClearCurrentContext();
    return compiles ? kProgramsCompile : kProgramFails;
}
