// Draws and dispatches through the state cache on the real driver, read back as pixels
// and buffer contents.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESContextFixture.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"

namespace
{
// Link and Buffer record what they create and TearDown deletes it, so tests clean up only the
// textures, framebuffers, renderbuffers and vertex arrays they make themselves.
class GLESDrawContextTest : public GLESRealContextTest
{
protected:
    void TearDown() override
    {
        if (api != nullptr)
        {
            // GL merely marks a program for deletion while it is in use, so it is taken out of use
            // first.
            api->UseProgram(0);
            for (GLuint& program : programs)
                DeleteGlslProgram(*api, program);
            for (GLuint& buffer : buffers)
                api->DeleteBuffer(buffer);
        }
        // The base class comes last, because the deletions above still need the api and its
        // context.
        GLESRealContextTest::TearDown();
    }

    // Compiles each stage, links them into one program and returns its name. Failures are reported
    // through EXPECT, so the test goes on and a name comes back even when linking failed.
    GLuint Link(std::initializer_list<std::pair<int, const char*>> stages)
    {
        GLuint program = api->glCreateProgram();
        std::vector<GLuint> shaders;
        for (const auto& [stage, text] : stages)
        {
            GLuint shader = CompileGlslShader(*api, stage, text);
            EXPECT_TRUE(CheckGlslCompileStatus(*api, shader)) << text;
            api->glAttachShader(program, shader);
            shaders.push_back(shader);
        }
        api->glLinkProgram(program);
        // Deleting an attached shader only marks it; it lives on while the program holds it. That
        // is what lets tests link the same program a second time.
        for (GLuint& shader : shaders)
            DeleteGlslShader(*api, shader);
        EXPECT_TRUE(CheckGlslLinkStatus(*api, program));
        programs.push_back(program);
        return program;
    }

    GLuint Buffer(int kind, const void* data, size_t size)
    {
        buffers.push_back(api->CreateBuffer(kind, GLsizeiptr(size), data, GL_DYNAMIC_DRAW));
        return buffers.back();
    }

    std::vector<uint32_t> ReadWords(GLuint buffer, int count)
    {
        // Starts from a value that no test expects, so a failed mapping shows up as a mismatch and
        // not as plausible zeroes.
        std::vector<uint32_t> words(size_t(count), 0xFFFFFFFFu);
        const void* memory = api->MapBufferRange(buffer, kGLESBufferShaderStorage, 0, GLsizeiptr(count * 4), GL_MAP_READ_BIT);
        if (memory != nullptr)
            std::memcpy(words.data(), memory, size_t(count) * 4);
        api->UnmapBuffer(buffer, kGLESBufferShaderStorage);
        return words;
    }

    std::vector<GLuint> programs;
    std::vector<GLuint> buffers;
};

// Each invocation writes its own index times 3 plus 1. The result is never 0, so written elements
// stand out from the zeroes the buffer starts with.
const char* const kFill = R"(#version 310 es
layout(local_size_x = 1) in;
layout(std430, binding = 0) buffer Values { uint values[]; };
void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * 3u + 1u; }
)";

const char* const kTriangleVertex = R"(#version 310 es
in vec4 in_POSITION0;
void main() { gl_Position = in_POSITION0; }
)";

const char* const kTriangleFragment = R"(#version 310 es
precision mediump float;
uniform vec4 _Color;
out vec4 result;
void main() { result = _Color; }
)";
}

TEST_F(GLESDrawContextTest, DirectAndIndirectDispatchesWriteTheBoundStorageBuffer)
{
    const GLuint fill = Link({{kGlslStageCompute, kFill}});
    const std::vector<uint32_t> zeroes(8, 0);
    const GLuint values = Buffer(kGLESBufferShaderStorage, zeroes.data(), zeroes.size() * 4);
    api->UseProgram(fill);
    api->BindStorageBuffer(0, values);
    // Four groups of one invocation each write elements 0 to 3 as 1, 4, 7 and 10; the other four
    // stay 0.
    api->Dispatch(4, 1, 1);
    // Makes the shader's writes visible to the mapping in ReadWords, which could otherwise return
    // older contents.
    api->glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    EXPECT_EQ(ReadWords(values, 8), (std::vector<uint32_t>{1, 4, 7, 10, 0, 0, 0, 0}));

    // Six groups from the arguments at byte 12 of the indirect buffer.
    const uint32_t arguments[6] = {99, 99, 99, 6, 1, 1};
    // Byte 12 is the fourth word, so the group counts read are 6, 1, 1. The leading 99s would be
    // picked up if the offset were ignored, and the last elements would no longer be 0.
    const GLuint indirect = Buffer(kGLESBufferDispatchIndirect, arguments, sizeof(arguments));
    api->DispatchIndirect(indirect, 12);
    api->glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    // Elements 4 and 5 are new, 4 * 3 + 1 = 13 and 5 * 3 + 1 = 16. The two zeroes at the end prove
    // that no more than six groups ran.
    EXPECT_EQ(ReadWords(values, 8), (std::vector<uint32_t>{1, 4, 7, 10, 13, 16, 0, 0}));
    EXPECT_TRUE(GLES_CHECK(*api, "dispatch"));
}

TEST_F(GLESDrawContextTest, IndirectDrawsThroughTheCacheColourTheTarget)
{
    constexpr int kSize = 4;
    GLuint target = 0, framebuffer = 0;
    api->glGenTextures(1, &target);
    // glTexStorage2D works on the texture bound to the active unit, so the bind has to come first.
    api->BindTextureOnUnit(0, target, GL_TEXTURE_2D);
    api->glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
    api->glGenFramebuffers(1, &framebuffer);
    const GLESContextObject fbo{framebuffer, api->GetContextHandle()};
    // Slot 0 is the draw binding and slot 1 the read binding. Clear and the draw use the first,
    // glReadPixels the second, so both must point at the new framebuffer.
    api->BindFramebuffer(0, fbo);
    api->BindFramebuffer(1, fbo);
    api->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    api->glViewport(0, 0, kSize, kSize);
    const float black[4] = {0, 0, 0, 0};
    api->Clear(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);

    const GLuint program = Link({{kGlslStageVertex, kTriangleVertex}, {kGlslStageFragment, kTriangleFragment}});
    // An attribute location takes effect only at the next link, hence the second glLinkProgram.
    // Linking also resets uniforms, so _Color is looked up and set after it.
    api->glBindAttribLocation(program, 0, "in_POSITION0");
    api->glLinkProgram(program);
    api->UseProgram(program);
    const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    api->glUniform4fv(api->glGetUniformLocation(program, "_Color"), 1, magenta);
    api->SetCullMode(0);
    // Indirect draws need a vertex array object of their own (the context record's).
    GLESContextObject vertexArray = api->GenVertexArray();
    api->BindVertexArray(vertexArray);
    // One triangle whose right edge is x = 0: it covers the left half of the target.
    const float corners[12] = {-4, -1, 0, 1, 0, -1, 0, 1, 0, 3, 0, 1};
    const GLuint vertices = Buffer(kGLESBufferVertex, corners, sizeof(corners));
    // Four floats per corner make a stride of 16 bytes.
    api->SetVertexAttribute(0, vertices, 0, 4, 16, 0);
    // count 3, one instance, first 0, base instance 0.
    const uint32_t arguments[4] = {3, 1, 0, 0};
    const GLuint indirect = Buffer(kGLESBufferDrawIndirect, arguments, sizeof(arguments));
    api->DrawArraysIndirect(0, indirect, 0);
    EXPECT_TRUE(GLES_CHECK(*api, "draw"));

    std::vector<uint8_t> pixels(kSize * kSize * 4);
    api->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const uint8_t* pixel = &pixels[size_t(y * kSize + x) * 4];
            // Pixel centres lie at x = -0.75, -0.25, 0.25 and 0.75, so columns 0 and 1 are magenta
            // and columns 2 and 3 keep the clear colour. Green is 0 in both cases.
            const uint8_t expected = x < kSize / 2 ? 255 : 0;
            EXPECT_EQ(pixel[0], expected) << x << "," << y;
            EXPECT_EQ(pixel[1], 0) << x << "," << y;
        }

    api->DisableVertexAttribute(0);
    api->BindVertexArray(GLESContextObject{0, api->GetContextHandle()});
    api->DeleteVertexArray(vertexArray);
    // Both bindings go back to framebuffer 0 before the deletion, so that the cache does not keep
    // a name GL has released.
    api->BindFramebuffer(0, GLESContextObject{0, api->GetContextHandle()});
    api->BindFramebuffer(1, GLESContextObject{0, api->GetContextHandle()});
    api->glDeleteFramebuffers(1, &framebuffer);
    // GL may hand out a deleted name again; a unit still recorded with it would then skip a bind
    // that is needed.
    api->UnbindTextureEverywhere(target);
    api->glDeleteTextures(1, &target);
    EXPECT_TRUE(GLES_CHECK(*api, "cleanup"));
}

TEST_F(GLESDrawContextTest, FramebufferBitsAndInvalidationOnTheDriver)
{
    GLuint color = api->CreateRenderbuffer(1, 8, 4, 4);
    GLuint depth = 0;
    api->glGenRenderbuffers(1, &depth);
    api->glBindRenderbuffer(GL_RENDERBUFFER, depth);
    api->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 4, 4);
    GLuint framebuffer = 0;
    api->glGenFramebuffers(1, &framebuffer);
    const GLESContextObject fbo{framebuffer, api->GetContextHandle()};
    api->BindFramebuffer(0, fbo);
    api->BindFramebuffer(1, fbo);
    api->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    // One packed renderbuffer serves depth and stencil, which is why the query below finds both 24
    // and 8 bits.
    api->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    ASSERT_EQ(api->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    GLint bits[10];
    api->QueryFramebufferBits(bits);
    // Only the first six entries are fixed by the attachments: red, green, blue, alpha, depth and
    // stencil. The remaining four hold sample counts that depend on the capabilities.
    EXPECT_EQ(std::vector<GLint>(bits, bits + 6), (std::vector<GLint>{8, 8, 8, 8, 24, 8}));

    const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_STENCIL_ATTACHMENT};
    // Contents are undefined after this, so the test checks for GL errors and reads no pixels.
    api->InvalidateFramebuffer(GL_FRAMEBUFFER, 2, attachments);
    EXPECT_TRUE(GLES_CHECK(*api, "invalidate"));

    api->BindFramebuffer(0, GLESContextObject{0, api->GetContextHandle()});
    api->BindFramebuffer(1, GLESContextObject{0, api->GetContextHandle()});
    api->glDeleteFramebuffers(1, &framebuffer);
    api->DeleteRenderbuffer(color);
    api->DeleteRenderbuffer(depth);
    EXPECT_TRUE(GLES_CHECK(*api, "cleanup"));
}

TEST_F(GLESDrawContextTest, QuadsCoverTheirWholeAreaInBothDrawForms)
{
    constexpr int kSize = 8;
    const GLuint color = api->CreateRenderbuffer(1, 8, kSize, kSize);
    GLuint framebuffer = 0;
    api->glGenFramebuffers(1, &framebuffer);
    const GLESContextObject fbo{framebuffer, api->GetContextHandle()};
    api->BindFramebuffer(0, fbo);
    api->BindFramebuffer(1, fbo);
    api->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    api->glViewport(0, 0, kSize, kSize);

    const GLuint program = Link({{kGlslStageVertex, kTriangleVertex}, {kGlslStageFragment, kTriangleFragment}});
    api->glBindAttribLocation(program, 0, "in_POSITION0");
    api->glLinkProgram(program);
    api->UseProgram(program);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    api->glUniform4fv(api->glGetUniformLocation(program, "_Color"), 1, green);
    api->SetCullMode(0);
    // Two vertices of padding, then one quad over the whole target.
    const float corners[24] = {9, 9, 0, 1, 9, 9, 0, 1, -1, -1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1, -1, 1, 0, 1};
    const GLuint vertices = Buffer(kGLESBufferVertex, corners, sizeof(corners));
    api->SetVertexAttribute(0, vertices, 0, 4, 16, 0);
    // The two 7s point past the six vertices of the buffer. The draw has to start at byte 4, after
    // two 16-bit indices, to reach the quad 2, 3, 4, 5.
    const uint16_t quad[6] = {7, 7, 2, 3, 4, 5};
    const GLuint indices = Buffer(kGLESBufferIndex, quad, sizeof(quad));

    // Counts pixels whose green channel is full. A quad converted with a missing or misplaced
    // triangle leaves some of the 64 pixels black.
    auto coveredPixels = [&]() {
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        api->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int covered = 0;
        for (int i = 0; i < kSize * kSize; ++i)
            covered += pixels[size_t(i) * 4 + 1] == 255 ? 1 : 0;
        return covered;
    };
    const float black[4] = {0, 0, 0, 0};
    api->Clear(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);
    // Starts at vertex 2 and takes four; starting at 0 would pull in the padding at (9, 9) and
    // miss two corners.
    api->DrawArrays(kPrimitiveQuads, 2, 4, 1);
    EXPECT_EQ(coveredPixels(), kSize * kSize);

    // Without this second clear, the pixels of the first draw would let the indexed draw pass
    // unseen.
    api->Clear(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);
    api->BindIndexBuffer(indices);
    api->DrawElements(kPrimitiveQuads, 4, 4, 0, 1, 0);
    EXPECT_EQ(coveredPixels(), kSize * kSize);
    // The caller's index buffer is bound again after the converted draw.
    EXPECT_EQ(GLuint(api->GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING)), indices);
    EXPECT_TRUE(GLES_CHECK(*api, "quads"));

    api->DisableVertexAttribute(0);
    api->BindFramebuffer(0, GLESContextObject{0, api->GetContextHandle()});
    api->BindFramebuffer(1, GLESContextObject{0, api->GetContextHandle()});
    api->glDeleteFramebuffers(1, &framebuffer);
    // DeleteRenderbuffer overwrites the name it is given, so it gets a copy of the constant.
    GLuint renderbuffer = color;
    api->DeleteRenderbuffer(renderbuffer);
}
