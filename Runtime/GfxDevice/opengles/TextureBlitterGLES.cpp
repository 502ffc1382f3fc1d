/*
 * Copies a texture to the current render target by drawing one triangle with a small shader built
 * for the context's GL level. Prepare has to succeed first, as the blits return at once without a
 * program. BlitTexture issues the draw on the API layer alone, whereas Blit goes through the
 * device and its tracked state, with BlitFull and BlitRect built on top of it. Destroy releases
 * the program, buffers and sampler, after which Prepare can build them again.
 */
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The two %s take the version line and the define block, in that order, because #version must come
// before everything else in GLSL. The offset is in xy and the scale in zw of uvOffsetAndScale.
const char* kVertexTemplate =
    "%s\n%s"
    "precision highp float;\n"
    "ATTRIBUTE_IN vec4 vertex;\n"
    "uniform vec4 uvOffsetAndScale;\n"
    "VARYING_OUT vec2 texCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
    "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n"
    "}\n";

// Takes four strings: version line, define block, optional conversion function and output
// expression. The order of the arguments in BuildBlitFragmentShader has to match.
const char* kFragmentTemplate =
    "%s\n%s"
    "precision mediump float;\n"
    "VARYING_IN vec2 texCoord;\n"
    "#ifdef DECLARE_FRAG_COLOR\n"
    "DECLARE_FRAG_COLOR;\n"
    "#endif\n"
    "uniform sampler2D tex;\n"
    "%s"
    "void main()\n"
    "{\n"
    "    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n"
    "    FRAG_COLOR = %s;\n"
    "}\n";

// The step picks a branch for each channel: at or above 0.00313 the power curve, below it the
// straight line. A channel of 0.002 becomes 0.002 * 12.92 = 0.02584.
const char* kLinearToSRGB = "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - vec3(0.055), step(vec3(0.003130), c));\n}\n";

const char* VersionLine(int level)
{
    // GLSL without a #version line is read as the ES 2.0 language, so nothing is needed here.
    if (level == kGLContextLevelES20)
        return "";
    return IsGLESLevel(level) ? "#version 300 es" : "#version 150";
}

const char* DefineBlock(int level)
{
    // DECLARE_FRAG_COLOR is left undefined on purpose: the template's #ifdef then declares no
    // output, and the shader writes the built-in gl_FragColor.
    if (level == kGLContextLevelES20)
        return "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
    return "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n#define SAMPLE_TEXTURE_2D texture\n";
}

// Position x, y and texture u, v of one triangle that covers the whole viewport.
const float kBlitVertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
// The texture coordinate runs from 0 at x = -1 to 2 at x = 3, so it is exactly 1 at the viewport's
// edge, x = 1; the rest is clipped away.
const uint16_t kBlitIndices[3] = {0, 1, 2};
}

core::string BuildBlitVertexShader(int level)
{
    return FormatString(kVertexTemplate, VersionLine(level), DefineBlock(level));
}

// Without keepAlpha the output alpha is a constant 1. The sRGB conversion touches just the colour
// channels, never alpha.
core::string BuildBlitFragmentShader(int level, bool srgbInShader, bool keepAlpha)
{
    const char* expression = srgbInShader ? (keepAlpha ? "vec4(LinearToSRGB(c.rgb), c.a)" : "vec4(LinearToSRGB(c.rgb), 1.0)")
                                          : (keepAlpha ? "c" : "vec4(c.rgb, 1.0)");
    return FormatString(kFragmentTemplate, VersionLine(level), DefineBlock(level), srgbInShader ? kLinearToSRGB : "", expression);
}

// Builds the program and its buffers once. Later calls return early, so keepAlpha and srgbMode
// from the call that built the program stay in force until Destroy.
bool TextureBlitterGLES::Prepare(ApiLayerGLES& api, bool keepAlpha, int srgbMode)
{
    if (m_Program != 0)
        return true;
    // Without sRGB decode control the shader does the conversion itself; with it, a
    // sampler that skips decoding hands the shader the stored bytes.
    const bool decodeControl = GetGraphicsCapsGLES().hasSRGBDecode && api.glGenSamplers != nullptr;
    const bool srgbInShader = srgbMode == 1 && !decodeControl;
    if (srgbMode == 1 && decodeControl && m_Sampler == 0)
        m_Sampler = api.CreateSampler(GL_TEXTURE_2D, 1, 1, 1, 1, 0, false);
    const int level = api.GetLevel();
    core::string vertexText = BuildBlitVertexShader(level);
    core::string fragmentText = BuildBlitFragmentShader(level, srgbInShader, keepAlpha);
    GLuint vertex = CompileGlslShader(api, kGlslStageVertex, vertexText.c_str());
    GLuint fragment = CompileGlslShader(api, kGlslStageFragment, fragmentText.c_str());
    // The program takes five stage slots, with vertex first and fragment last; the stages between
    // are unused.
    const GLuint shaders[5] = {vertex, 0, 0, 0, fragment};
    m_Program = CreateGlslProgram(api, shaders);
    // An attribute binding takes effect at the next link, so this has to precede glLinkProgram.
    // Both draw paths feed their vertices to location 0.
    api.glBindAttribLocation(m_Program, 0, "vertex");
    api.glLinkProgram(m_Program);
    // Once linked, the program no longer needs the shader objects.
    DeleteGlslShader(api, vertex);
    DeleteGlslShader(api, fragment);
    m_TextureLocation = api.glGetUniformLocation(m_Program, "tex");
    m_UVLocation = api.glGetUniformLocation(m_Program, "uvOffsetAndScale");
    if (m_Program != 0)
    {
        m_VertexBuffer = api.CreateBuffer(kGLESBufferVertex, sizeof(kBlitVertices), kBlitVertices, GL_STATIC_DRAW);
        m_IndexBuffer = api.CreateBuffer(kGLESBufferIndex, sizeof(kBlitIndices), kBlitIndices, GL_STATIC_DRAW);
    }
    return m_Program != 0;
}

void TextureBlitterGLES::Destroy(ApiLayerGLES& api)
{
    DeleteGlslProgram(api, m_Program);
    api.DeleteBuffer(m_VertexBuffer);
    api.DeleteBuffer(m_IndexBuffer);
    if (m_Sampler != 0 && api.glDeleteSamplers != nullptr)
        api.glDeleteSamplers(1, &m_Sampler);
    // A zero program makes the blits do nothing and lets Prepare build again. Location -1 is one
    // that glUniform calls ignore.
    m_Program = m_VertexBuffer = m_IndexBuffer = m_Sampler = 0;
    m_TextureLocation = m_UVLocation = -1;
}

// Draws over the current target and viewport. The blend, depth, stencil, scissor, cull and colour
// mask settings are changed and not put back, so the caller has to set its own afterwards.
void TextureBlitterGLES::BlitTexture(ApiLayerGLES& api, GLuint texture, const float uvOffsetAndScale[4])
{
    if (m_Program == 0)
        return;
    api.UseProgram(m_Program);
    api.BindBuffer(m_VertexBuffer, kGLESBufferVertex);
    api.glEnableVertexAttribArray(0);
    // Four floats make a stride of 16 bytes: position in xy, texture coordinate in zw.
    api.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    api.BindBuffer(m_IndexBuffer, kGLESBufferIndex);
    api.BindTextureOnUnit(0, texture, GL_TEXTURE_2D);
    // Uniform calls act on the program in use, so they must follow UseProgram.
    api.glUniform1i(m_TextureLocation, 0);
    api.glUniform4fv(m_UVLocation, 1, uvOffsetAndScale);

    // No blending, depth or stencil test, no culling, all channels written.
    api.Disable(kGLESCapBlend);
    api.Disable(kGLESCapDepthTest);
    api.Disable(kGLESCapStencilTest);
    api.Disable(kGLESCapScissorTest);
    api.SetCullMode(0);
    api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    api.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    api.UnbindBuffer(kGLESBufferIndex);
}

// Counts the mip levels whose sides are not smaller than a compression block. With 10 levels and
// blocks of 4, blockLevels is 3 (sides 4, 2 and 1), which leaves 10 - 3 + 1 = 8.
int GetTextureStorageLevelCount(int mipCount, int blockSize, bool fullMipChain)
{
    if (fullMipChain || mipCount < 2)
        return mipCount;
    int blockLevels = 1;
    for (int side = blockSize; side > 1; side >>= 1)
        ++blockLevels;
    int levels = mipCount - blockLevels + 1;
    // A short chain can come out below one: 2 levels with blocks of 4 give 0, and at least one
    // level is kept.
    return levels < 1 ? 1 : levels;
}

bool TextureBlitterGLES::Prepare(ApiLayerGLES& api, GfxDevice& device, bool keepAlpha, int srgbMode)
{
    const bool prepared = Prepare(api, keepAlpha, srgbMode);
    // The four state objects are created together, so testing one of them is enough. This happens
    // even if the program could not be built.
    if (m_DepthState == nullptr)
    {
        GfxDepthState depth;
        depth.depthWrite = false;
        depth.depthFunc = 0; // always
        m_DepthState = device.CreateDepthState(depth);
        m_StencilState = device.CreateStencilState(GfxStencilState());
        m_BlendState = device.CreateBlendState(GfxBlendState());
        GfxRasterState raster;
        raster.cullMode = 0;
        m_RasterState = device.CreateRasterState(raster);
    }
    return prepared;
}

// Draws through the device so that its tracked state stays in step with GL. Target, viewport and
// scissor are the caller's to set.
void TextureBlitterGLES::Blit(ApiLayerGLES& api, GfxDevice& device, GLESDeviceState& state, TextureID texture, const float uvOffsetAndScale[4])
{
    if (m_Program == 0)
        return;
    SetShaderProgramGLES(api, state, m_Program, false, 0, 0);
    api.SetVertexAttribute(0, m_VertexBuffer, 0, 4, 16, 0);
    api.BindIndexBuffer(m_IndexBuffer);
    // Out-of-range ids are reported by the table itself and draw nothing.
    const GLESTextureRecord* record = static_cast<const GLESTextureRecord*>(GetNativeResource(texture.m_ID));
    if (texture.m_ID > kMaxResourceID)
        return;
    // An id within range but without a record binds texture name 0, and the draw still goes ahead.
    SetTextureGLES(api, state, record != nullptr ? record->name : 0, GL_TEXTURE_2D, 0, -1);
    // A bound sampler overrides the texture's own sampling settings on that unit. It is taken off
    // again after the draw, or later textures on unit 0 would be sampled with it.
    if (m_Sampler != 0)
        api.BindSampler(0, m_Sampler);
    api.glUniform1i(m_TextureLocation, 0);
    api.glUniform4fv(m_UVLocation, 1, uvOffsetAndScale);
    // Null if just the Prepare without a device was called; the draw then uses whatever states are
    // set.
    if (m_BlendState != nullptr)
    {
        device.SetBlendState(m_BlendState);
        device.SetDepthState(m_DepthState);
        device.SetStencilState(m_StencilState, 0);
        device.SetRasterState(m_RasterState);
    }
    api.DrawElements(0, 0, 3, 0, 1, 2);
    api.UnbindBuffer(kGLESBufferIndex);
    if (m_Sampler != 0)
        api.BindSampler(0, 0);
}

void TextureBlitterGLES::BlitFull(ApiLayerGLES& api, GfxDevice& device, GLESDeviceState& state, TextureID texture)
{
    const float whole[4] = {0, 0, 1, 1};
    Blit(api, device, state, texture, whole);
}

namespace
{
// Puts the device's viewport and scissor back however the blit ends.
class ViewportAndScissorScope
{
public:
    explicit ViewportAndScissorScope(GfxDevice& device)
        : m_Device(device), m_Viewport(device.GetViewport()), m_ScissorEnabled(device.IsScissorEnabled()), m_Scissor(device.GetScissorRect())
    {
    }
    ~ViewportAndScissorScope()
    {
        m_Device.SetViewport(m_Viewport);
        // BlitRect turns the scissor off, so one that was already off needs no restoring.
        if (m_ScissorEnabled)
            m_Device.SetScissorRect(m_Scissor);
    }
    // A copy would restore the rectangles a second time, so copying is ruled out.
    ViewportAndScissorScope(const ViewportAndScissorScope&) = delete;
    ViewportAndScissorScope& operator=(const ViewportAndScissorScope&) = delete;

private:
    GfxDevice& m_Device;
    RectInt m_Viewport;
    bool m_ScissorEnabled;
    RectInt m_Scissor;
};
}

// Turns a source rectangle in texels into an offset and scale. From a 256 by 128 texture, the
// source 64, 32, 128, 64 gives 0.25, 0.25, 0.5, 0.5.
void TextureBlitterGLES::BlitRect(ApiLayerGLES& api, GfxDevice& device, GLESDeviceState& state, int textureWidth, int textureHeight, TextureID texture,
    int sourceX, int sourceY, int sourceWidth, int sourceHeight, const RectInt& destination)
{
    // Both sizes are divisors below, so zero has to be turned away here.
    if (textureWidth <= 0 || textureHeight <= 0)
    {
        ErrorString("TextureBlitterGLES: the texture has no size to blit from");
        return;
    }
    const float width = float(textureWidth), height = float(textureHeight);
    const float uvOffsetAndScale[4] = {float(sourceX) / width, float(sourceY) / height, float(sourceWidth) / width, float(sourceHeight) / height};
    // Must be built before the viewport and scissor change, since it saves the values it finds.
    ViewportAndScissorScope restore(device);
    device.SetViewport(destination);
    // A scissor left on could cut off part of the destination.
    device.DisableScissor();
    Blit(api, device, state, texture, uvOffsetAndScale);
}
