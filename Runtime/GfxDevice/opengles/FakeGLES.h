/*
 * Lets renderer code run against plain functions instead of a driver and keeps a text log that a
 * test can assert on. Install wipes the single shared State and points the layer's entries at
 * these functions, so a test fills its answer tables after Install, not before. Calls that change
 * GL state usually append one formatted line through Record, while queries read the tables, and
 * CountCalls searches the log by prefix. Generated object names come from one counter shared by
 * all kinds, with an offset added for several of them. Nothing tracks bindings or object
 * lifetimes, so the log shows what was asked, not whether GL would accept it.
 */
#pragma once
// A scripted GL for tests that need no context: installs recording functions into an
// ApiLayerGLES and answers queries from tables the test fills.

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

namespace FakeGLES
{
struct State
{
    // Kept in call order. Queries such as glGetError and glGetIntegerv leave no line here, so
    // adding one to the code under test does not disturb the expected sequence; glGetStringi and
    // glIsVertexArray are queries that do leave one.
    std::vector<std::string> calls;
    // Handed out front first, one per glGetError call. Queue two entries to make a loop that
    // drains errors run twice before it sees GL_NO_ERROR.
    std::deque<GLenum> errors;
    // A name missing from this table leaves the caller's variable as it was, so the caller's own
    // initial value becomes the answer.
    std::map<GLenum, GLint> integers;
    // GL_EXTENSIONS missing here is answered with null; another missing name is answered with an
    // empty string.
    std::map<GLenum, std::string> strings;
    // Served by index through glGetStringi. The extension count is not derived from this list: a
    // test that wants the two to agree also sets GL_NUM_EXTENSIONS in integers.
    std::vector<std::string> extensionList;
    // Makes glGetString return null for every name, even those present in strings; glGetStringi
    // ignores it.
    bool nullStrings = false;
    // Advances for every generated object of any kind. After Install, one buffer followed by one
    // framebuffer yields 1 and then 202, not 201, so expected names depend on the order of
    // creation.
    GLuint nextName = 1;
    std::map<GLenum, GLint> textureParameters;  // answers of glGetTexParameteriv
    std::map<GLenum, GLint> internalFormatAnswers; // answers of glGetInternalformativ
    // Overwritten by the next mapping but left alone by glUnmapBuffer, so a test can still inspect
    // what was written after the unmap.
    std::vector<unsigned char> mappedBytes;        // what glMapBufferRange hands out
    std::map<GLuint, std::string> shaderSources;   // by shader name
    std::deque<bool> linkResults;                  // link status of the next links; success when empty
};

// A static local in an inline function is one object for the whole program, so test files and the
// installed functions all see the same State.
inline State& Get()
{
    static State s_State;
    return s_State;
}

// The attribute lets the compiler check each format string against its arguments. It sits on a
// separate declaration because GCC does not accept it in this position on a definition.
inline void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Record(const char* format, ...)
{
    // vsnprintf cuts longer text at 255 characters plus the terminator, so a call carrying a very
    // long string argument is logged shortened rather than overrunning the buffer.
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    Get().calls.push_back(buffer);
}

// Matches by prefix, so "glDrawArrays" also counts glDrawArraysInstanced and glDrawArraysIndirect.
// Add the space that precedes the arguments, as in "glDrawArrays ", to count one entry point
// alone. An empty prefix counts the whole log.
inline int CountCalls(const std::string& prefix)
{
    int count = 0;
    // rfind with position 0 can match only at the start of the text, which makes it a prefix test
    // that does not scan the rest of the line.
    for (const std::string& call : Get().calls)
        count += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

inline GLenum GetError() { State& s = Get(); if (s.errors.empty()) return GL_NO_ERROR; GLenum e = s.errors.front(); s.errors.pop_front(); return e; }
inline void GetIntegerv(GLenum name, GLint* value) { auto it = Get().integers.find(name); if (it != Get().integers.end()) *value = it->second; }
// The returned pointer refers to text owned by the strings table. It stays good until that entry
// is changed or Install replaces the State.
inline const GLubyte* GetString(GLenum name)
{
    State& s = Get();
    if (s.nullStrings)
        return nullptr;
    // Checked before the lookup below, because operator[] would insert an empty string and turn
    // the missing extension list into an empty one.
    if (name == GL_EXTENSIONS && s.strings.count(name) == 0)
        return nullptr;
    return reinterpret_cast<const GLubyte*>(s.strings[name].c_str());
}
inline const GLubyte* GetStringi(GLenum, GLuint index)
{
    State& s = Get();
    // Logged before the range check, so a read past the end of the list shows up in the log as
    // well as returning null.
    Record("glGetStringi %u", index);
    return index < s.extensionList.size() ? reinterpret_cast<const GLubyte*>(s.extensionList[index].c_str()) : nullptr;
}
inline void Enable(GLenum cap) { Record("glEnable 0x%x", cap); }
inline void Disable(GLenum cap) { Record("glDisable 0x%x", cap); }
inline void BindTexture(GLenum target, GLuint name) { Record("glBindTexture 0x%x %u", target, name); }
// Logs the unit as an index: GL_TEXTURE3 becomes "glActiveTexture 3".
inline void ActiveTexture(GLenum unit) { Record("glActiveTexture %u", unit - GL_TEXTURE0); }
inline void UseProgram(GLuint program) { Record("glUseProgram %u", program); }
inline void BindBuffer(GLenum target, GLuint name) { Record("glBindBuffer 0x%x %u", target, name); }
inline void BindBufferBase(GLenum target, GLuint index, GLuint name) { Record("glBindBufferBase 0x%x %u %u", target, index, name); }
// The name is printed in hexadecimal while glGenFramebuffers prints it in decimal. Framebuffer 201
// is generated as "glGenFramebuffers 201" and bound as 0xc9.
inline void BindFramebuffer(GLenum target, GLuint name) { Record("glBindFramebuffer 0x%x 0x%x", target, name); }
// Hexadecimal here too, so vertex array 401 appears as 0x191.
inline void BindVertexArray(GLuint name) { Record("glBindVertexArray 0x%x", name); }
inline void StencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) { Record("glStencilFuncSeparate 0x%x 0x%x %d %u", face, func, ref, mask); }
inline void StencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum pass) { Record("glStencilOpSeparate 0x%x 0x%x 0x%x 0x%x", face, fail, depthFail, pass); }
inline void StencilMask(GLuint mask) { Record("glStencilMask %u", mask); }
// The float and double variants log under different names, which shows which one the code chose.
// The prefix "glClearDepth" without a trailing space counts both.
inline void ClearDepthf(GLfloat depth) { Record("glClearDepthf %g", double(depth)); }
inline void ClearDepth(double depth) { Record("glClearDepth %g", depth); }
// The colour is dropped from the log, so a test can check that it was set but not to what.
inline void ClearColor(GLfloat, GLfloat, GLfloat, GLfloat) { Record("glClearColor"); }
inline void ClearStencil(GLint s) { Record("glClearStencil %d", s); }
inline void Clear(GLbitfield mask) { Record("glClear 0x%x", mask); }
// The four flags are printed with no gap: writing red, green and blue but not alpha gives
// "glColorMask 1110".
inline void ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) { Record("glColorMask %d%d%d%d", r, g, b, a); }
inline void CullFace(GLenum mode) { Record("glCullFace 0x%x", mode); }
// Consecutive names are written for the whole batch, but it produces a single log line holding the
// count.
inline void GenBuffers(GLsizei n, GLuint* names) { for (GLsizei i = 0; i < n; ++i) names[i] = Get().nextName++; Record("glGenBuffers %d", n); }
// Logs the count and the first name only, and reads names[0] without looking at n, so the array
// needs at least one element.
inline void DeleteBuffers(GLsizei n, const GLuint* names) { Record("glDeleteBuffers %d %u", n, names[0]); }
// Logs target and byte size. The usage hint is left out, and so is whether initial data was
// supplied.
inline void BufferData(GLenum target, GLsizeiptr size, const void*, GLenum) { Record("glBufferData 0x%x %ld", target, long(size)); }
inline void DrawArrays(GLenum mode, GLint first, GLsizei count) { Record("glDrawArrays 0x%x %d %d", mode, first, count); }
inline void DrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances) { Record("glDrawArraysInstanced 0x%x %d %d %d", mode, first, count, instances); }
// The last pointer argument is logged as a number, since with a bound index buffer GL reads it as
// a byte offset. It is not dereferenced, so a test needs no index data.
inline void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) { Record("glDrawElements 0x%x %d 0x%x %zu", mode, count, type, size_t(offset)); }
inline void DrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* offset, GLsizei instances) { Record("glDrawElementsInstanced 0x%x %d 0x%x %zu %d", mode, count, type, size_t(offset), instances); }
inline void DrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* offset, GLint base) { Record("glDrawElementsBaseVertex 0x%x %d 0x%x %zu %d", mode, count, type, size_t(offset), base); }
inline void EnableVertexAttribArray(GLuint index) { Record("glEnableVertexAttribArray %u", index); }
inline void DisableVertexAttribArray(GLuint index) { Record("glDisableVertexAttribArray %u", index); }
// As with the index draws, the pointer is logged as a byte offset. The normalized flag is the
// fourth number, 0 or 1; the integer variant below has no such field, so its line is one number
// shorter.
inline void VertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* offset) { Record("glVertexAttribPointer %u %d 0x%x %d %d %zu", index, size, type, normalized, stride, size_t(offset)); }
inline void VertexAttribIPointer(GLuint index, GLint size, GLenum type, GLsizei stride, const void* offset) { Record("glVertexAttribIPointer %u %d 0x%x %d %zu", index, size, type, stride, size_t(offset)); }
inline void VertexAttrib4fv(GLuint index, const GLfloat* v) { Record("glVertexAttrib4fv %u %g %g %g %g", index, double(v[0]), double(v[1]), double(v[2]), double(v[3])); }
// Sampler names start from 100 plus the shared counter: the first object after Install would be
// 101.
inline void GenSamplers(GLsizei n, GLuint* names) { for (GLsizei i = 0; i < n; ++i) names[i] = 100 + Get().nextName++; Record("glGenSamplers %d", n); }
inline void BindSampler(GLuint unit, GLuint sampler) { Record("glBindSampler %u %u", unit, sampler); }
// Leaves no trace, so sampler settings cannot be asserted through the log; only creation, binding
// and deletion can.
inline void SamplerParameteri(GLuint, GLenum, GLint) {}
inline void BindAttribLocation(GLuint program, GLuint location, const GLchar* name) { Record("glBindAttribLocation %u %u %s", program, location, name); }

inline void GenTextures(GLsizei n, GLuint* names) { for (GLsizei i = 0; i < n; ++i) names[i] = Get().nextName++; Record("glGenTextures %d", n); }
inline void DeleteTextures(GLsizei, const GLuint* names) { Record("glDeleteTextures %u", names[0]); }
inline void DeleteSamplers(GLsizei, const GLuint* names) { Record("glDeleteSamplers %u", names[0]); }
inline void TexParameteri(GLenum target, GLenum name, GLint value) { Record("glTexParameteri 0x%x 0x%x 0x%x", target, name, value); }
// Writes nothing when the test gave no answer, so the caller must initialise the variable it
// passes in.
inline void GetTexParameteriv(GLenum, GLenum name, GLint* value) { auto it = Get().textureParameters.find(name); if (it != Get().textureParameters.end()) *value = it->second; }
// Target, format and buffer size are ignored: one answer per queried name serves every format, and
// at most one integer is written.
inline void GetInternalformativ(GLenum, GLenum, GLenum name, GLsizei, GLint* value) { auto it = Get().internalFormatAnswers.find(name); if (it != Get().internalFormatAnswers.end()) *value = it->second; }
inline void TexStorage2D(GLenum target, GLsizei levels, GLenum internalFormat, GLsizei w, GLsizei h) { Record("glTexStorage2D 0x%x %d 0x%x %d %d", target, levels, internalFormat, w, h); }
inline void TexStorage3D(GLenum target, GLsizei levels, GLenum internalFormat, GLsizei w, GLsizei h, GLsizei d) { Record("glTexStorage3D 0x%x %d 0x%x %d %d %d", target, levels, internalFormat, w, h, d); }
// Border and pixel pointer are left out, so an upload and an allocation without data give the same
// line.
inline void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint, GLenum format, GLenum type, const void*) { Record("glTexImage2D 0x%x %d 0x%x %d %d 0x%x 0x%x", target, level, internalFormat, w, h, format, type); }
inline void CompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei w, GLsizei h, GLint, GLsizei size, const void*) { Record("glCompressedTexImage2D 0x%x %d 0x%x %d %d %d", target, level, internalFormat, w, h, size); }
inline void TexSubImage3D(GLenum target, GLint level, GLint x, GLint y, GLint z, GLsizei w, GLsizei h, GLsizei d, GLenum format, GLenum type, const void*) { Record("glTexSubImage3D 0x%x %d %d %d %d %d %d %d 0x%x 0x%x", target, level, x, y, z, w, h, d, format, type); }
inline void GenerateMipmap(GLenum target) { Record("glGenerateMipmap 0x%x", target); }
// Only names, levels, depth positions and the size are logged; targets and x/y offsets are
// dropped. Copying a 64x32 slice from texture 1, level 0, slice 2 to texture 2, level 1, slice 0
// gives "glCopyImageSubData 1 0 2 -> 2 1 0 64x32x1".
inline void CopyImageSubData(GLuint src, GLenum, GLint srcLevel, GLint, GLint, GLint srcZ, GLuint dst, GLenum, GLint dstLevel, GLint, GLint, GLint dstZ, GLsizei w, GLsizei h, GLsizei d)
{
    Record("glCopyImageSubData %u %d %d -> %u %d %d %dx%dx%d", src, srcLevel, srcZ, dst, dstLevel, dstZ, w, h, d);
}

// Writes one name whatever count is passed, so it suits callers that generate framebuffers one at
// a time. The renderbuffer and vertex array generators work the same way, from 300 and 400.
inline void GenFramebuffers(GLsizei, GLuint* names) { names[0] = 200 + Get().nextName++; Record("glGenFramebuffers %u", names[0]); }
inline void DeleteFramebuffers(GLsizei, const GLuint* names) { Record("glDeleteFramebuffers 0x%x", names[0]); }
inline void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget, GLuint texture, GLint level) { Record("glFramebufferTexture2D 0x%x 0x%x 0x%x %u %d", target, attachment, texTarget, texture, level); }
inline void FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum, GLuint renderbuffer) { Record("glFramebufferRenderbuffer 0x%x 0x%x %u", target, attachment, renderbuffer); }
inline void FramebufferTexture(GLenum target, GLenum attachment, GLuint texture, GLint level) { Record("glFramebufferTexture 0x%x 0x%x %u %d", target, attachment, texture, level); }
inline void FramebufferTextureLayer(GLenum target, GLenum attachment, GLuint texture, GLint level, GLint layer) { Record("glFramebufferTextureLayer 0x%x 0x%x %u %d %d", target, attachment, texture, level, layer); }
// Logs the count and the first buffer only. A list of one GL_NONE reads "glDrawBuffers 1 0x0";
// later entries of a longer list are not visible.
inline void DrawBuffers(GLsizei n, const GLenum* buffers) { Record("glDrawBuffers %d 0x%x", n, buffers[0]); }
inline void BlitFramebuffer(GLint x0, GLint y0, GLint x1, GLint y1, GLint dx0, GLint dy0, GLint dx1, GLint dy1, GLbitfield mask, GLenum filter)
{
    Record("glBlitFramebuffer %d %d %d %d -> %d %d %d %d 0x%x 0x%x", x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, filter);
}
inline void ReadBuffer(GLenum buffer) { Record("glReadBuffer 0x%x", buffer); }
inline void GenRenderbuffers(GLsizei, GLuint* names) { names[0] = 300 + Get().nextName++; Record("glGenRenderbuffers %u", names[0]); }
inline void BindRenderbuffer(GLenum, GLuint name) { Record("glBindRenderbuffer %u", name); }
inline void RenderbufferStorage(GLenum, GLenum internalFormat, GLsizei w, GLsizei h) { Record("glRenderbufferStorage 0x%x %d %d", internalFormat, w, h); }
inline void RenderbufferStorageMultisample(GLenum, GLsizei samples, GLenum internalFormat, GLsizei w, GLsizei h) { Record("glRenderbufferStorageMultisample %d 0x%x %d %d", samples, internalFormat, w, h); }
inline void GenVertexArrays(GLsizei, GLuint* names) { names[0] = 400 + Get().nextName++; Record("glGenVertexArrays %u", names[0]); }
// Decides by number range alone, so a deleted array still counts as one. Names are 400 plus the
// shared counter, so a new array is recognised while that counter is below 100: 499 passes, 500
// does not.
inline GLboolean IsVertexArray(GLuint name) { Record("glIsVertexArray 0x%x", name); return name >= 400 && name < 500 ? GL_TRUE : GL_FALSE; }
inline void DeleteVertexArrays(GLsizei, const GLuint* names) { Record("glDeleteVertexArrays %u", names[0]); }
// Builds its line by hand because the number of attachments varies, and pushes it directly, so the
// length limit in Record does not apply. Invalidating one colour attachment of GL_FRAMEBUFFER
// gives "glInvalidateFramebuffer 0x8d40 0x8ce0"; a count of zero leaves just the target.
inline void InvalidateFramebuffer(GLenum target, GLsizei count, const GLenum* attachments)
{
    char buffer[40];
    // The fixed text takes 26 characters and a 32-bit value at most 8 hexadecimal digits, so 40
    // bytes hold it with the terminator.
    std::snprintf(buffer, sizeof(buffer), "glInvalidateFramebuffer 0x%x", target);
    std::string text = buffer;
    for (GLsizei i = 0; i < count; ++i)
    {
        std::snprintf(buffer, sizeof(buffer), " 0x%x", attachments[i]);
        text += buffer;
    }
    Get().calls.push_back(text);
}
inline void BeginTransformFeedback(GLenum mode) { Record("glBeginTransformFeedback 0x%x", mode); }
inline void EndTransformFeedback() { Record("glEndTransformFeedback"); }
inline void DrawArraysIndirect(GLenum mode, const void* offset) { Record("glDrawArraysIndirect 0x%x %zu", mode, size_t(offset)); }
inline void DrawElementsIndirect(GLenum mode, GLenum type, const void* offset) { Record("glDrawElementsIndirect 0x%x 0x%x %zu", mode, type, size_t(offset)); }
inline void DispatchCompute(GLuint x, GLuint y, GLuint z) { Record("glDispatchCompute %u %u %u", x, y, z); }
inline void DispatchComputeIndirect(GLintptr offset) { Record("glDispatchComputeIndirect %ld", long(offset)); }
inline void PatchParameteri(GLenum, GLint value) { Record("glPatchParameteri %d", value); }
// Always succeeds, whatever the access flags, and returns memory that belongs to State rather than
// to the caller.
inline void* MapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    Record("glMapBufferRange 0x%x %ld %ld 0x%x", target, long(offset), long(length), access);
    State& s = Get();
    // Refills the whole range, so bytes the code under test does not write still read 0xAB. The
    // resize may move the storage, so a pointer from an earlier mapping must not be used after
    // this. The vector starts at the mapped offset: index 0 is the byte at that offset, not the
    // start of the buffer.
    s.mappedBytes.assign(size_t(length), 0xAB);
    return s.mappedBytes.data();
}
// Reports success each time, so the path where GL says the contents were lost is not reached.
inline GLboolean UnmapBuffer(GLenum target) { Record("glUnmapBuffer 0x%x", target); return GL_TRUE; }
inline void FlushMappedBufferRange(GLenum target, GLintptr offset, GLsizeiptr length) { Record("glFlushMappedBufferRange 0x%x %ld %ld", target, long(offset), long(length)); }
inline void CopyBufferSubData(GLenum, GLenum, GLintptr from, GLintptr to, GLsizeiptr size) { Record("glCopyBufferSubData %ld %ld %ld", long(from), long(to), long(size)); }
inline void BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void*) { Record("glBufferSubData 0x%x %ld %ld", target, long(offset), long(size)); }
inline GLuint CreateShader(GLenum type) { GLuint name = 500 + Get().nextName++; Record("glCreateShader 0x%x %u", type, name); return name; }
// Keeps the first string only and ignores the length array, so the source must come as one
// null-terminated piece. A second call for the same shader replaces the text. It is stored by name
// instead of being logged.
inline void ShaderSource(GLuint shader, GLsizei, const GLchar* const* text, const GLint*) { Get().shaderSources[shader] = text[0]; }
inline void CompileShader(GLuint shader) { Record("glCompileShader %u", shader); }
// Compilation succeeds for every shader. Other queries, such as the log length, answer 0.
inline void GetShaderiv(GLuint, GLenum name, GLint* value) { *value = name == GL_COMPILE_STATUS ? GL_TRUE : 0; }
inline GLuint CreateProgram() { GLuint name = 600 + Get().nextName++; Record("glCreateProgram %u", name); return name; }
// Attaching and detaching leave no line, so a test cannot see through the log which shaders went
// into a program.
inline void AttachShader(GLuint, GLuint) {}
inline void DetachShader(GLuint, GLuint) {}
inline void DeleteShader(GLuint shader) { Record("glDeleteShader %u", shader); }
inline void DeleteProgram(GLuint program) { Record("glDeleteProgram %u", program); }
inline void LinkProgram(GLuint program) { Record("glLinkProgram %u", program); }
inline void GetProgramiv(GLuint, GLenum name, GLint* value)
{
    State& s = Get();
    *value = 0;
    // The scripted result is consumed here, when the status is read, and not in LinkProgram. With
    // false and true queued, the first read fails, the second succeeds and later ones succeed
    // because the queue is empty. Reading the status of one link twice uses up two entries.
    if (name == GL_LINK_STATUS)
    {
        *value = s.linkResults.empty() || s.linkResults.front() ? GL_TRUE : GL_FALSE;
        if (!s.linkResults.empty())
            s.linkResults.pop_front();
    }
}
// Gives an empty log. Either output pointer may be null, but a non-null text buffer must have room
// for the terminator, as its stated size is not looked at.
inline void GetProgramInfoLog(GLuint, GLsizei, GLsizei* length, GLchar* text) { if (length) *length = 0; if (text) text[0] = 0; }
// Knows two uniform names and gives them the same locations in every program. Another name gets
// -1, GL's answer for a uniform that is not active.
inline GLint GetUniformLocation(GLuint, const GLchar* name) { return std::string(name) == "tex" ? 1 : std::string(name) == "uvOffsetAndScale" ? 2 : -1; }
inline void Uniform1i(GLint location, GLint value) { Record("glUniform1i %d %d", location, value); }
// Logs the first vector only and ignores the count, so v must hold at least four floats.
inline void Uniform4fv(GLint location, GLsizei, const GLfloat* v) { Record("glUniform4fv %d %g %g %g %g", location, double(v[0]), double(v[1]), double(v[2]), double(v[3])); }
inline void DeleteRenderbuffers(GLsizei, const GLuint* names) { Record("glDeleteRenderbuffers %u", names[0]); }

// Installs the fake into a layer; entry points it does not fake stay null.
inline void Install(ApiLayerGLES& api)
{
    // Must come first: it drops the old log, scripted answers and mapped bytes and restarts the
    // name counter, so names are the same in each test however many ran before. Pointers handed
    // out earlier by glGetString or glMapBufferRange are dead after this.
    Get() = State();
    api.glGetError = GetError;
    api.glGetIntegerv = GetIntegerv;
    api.glGetString = GetString;
    api.glGetStringi = GetStringi;
    api.glEnable = Enable;
    api.glDisable = Disable;
    api.glBindTexture = BindTexture;
    api.glActiveTexture = ActiveTexture;
    api.glUseProgram = UseProgram;
    api.glBindBuffer = BindBuffer;
    api.glBindBufferBase = BindBufferBase;
    api.glBindFramebuffer = BindFramebuffer;
    api.glBindVertexArray = BindVertexArray;
    api.glStencilFuncSeparate = StencilFuncSeparate;
    api.glStencilOpSeparate = StencilOpSeparate;
    api.glStencilMask = StencilMask;
    api.glClearDepthf = ClearDepthf;
    api.glClearDepth = ClearDepth;
    api.glClearColor = ClearColor;
    api.glClearStencil = ClearStencil;
    api.glClear = Clear;
    api.glColorMask = ColorMask;
    api.glCullFace = CullFace;
    api.glGenBuffers = GenBuffers;
    api.glDeleteBuffers = DeleteBuffers;
    api.glBufferData = BufferData;
    api.glBindAttribLocation = BindAttribLocation;
    // Lambdas without captures convert to plain function pointers. These entries keep the code
    // under test from calling through null, but leave nothing in the log.
    api.glDepthMask = [](GLboolean) {};
    api.glDepthFunc = [](GLenum) {};
    api.glBlendFuncSeparate = [](GLenum, GLenum, GLenum, GLenum) {};
    api.glBlendEquationSeparate = [](GLenum, GLenum) {};
    api.glFrontFace = [](GLenum) {};
    api.glPixelStorei = [](GLenum, GLint) {};
    api.glDisableVertexAttribArray = DisableVertexAttribArray;
    api.glEnableVertexAttribArray = EnableVertexAttribArray;
    api.glVertexAttribPointer = VertexAttribPointer;
    api.glVertexAttribIPointer = VertexAttribIPointer;
    api.glVertexAttrib4fv = VertexAttrib4fv;
    api.glDrawArrays = DrawArrays;
    api.glDrawArraysInstanced = DrawArraysInstanced;
    api.glDrawElements = DrawElements;
    api.glDrawElementsInstanced = DrawElementsInstanced;
    api.glDrawElementsBaseVertex = DrawElementsBaseVertex;
    api.glGenSamplers = GenSamplers;
    api.glBindSampler = BindSampler;
    api.glSamplerParameteri = SamplerParameteri;
    api.glGenTextures = GenTextures;
    api.glDeleteTextures = DeleteTextures;
    api.glDeleteSamplers = DeleteSamplers;
    api.glTexParameteri = TexParameteri;
    api.glGetTexParameteriv = GetTexParameteriv;
    api.glGetInternalformativ = GetInternalformativ;
    api.glTexStorage2D = TexStorage2D;
    api.glTexStorage3D = TexStorage3D;
    api.glTexImage2D = TexImage2D;
    api.glCompressedTexImage2D = CompressedTexImage2D;
    api.glTexSubImage3D = TexSubImage3D;
    api.glGenerateMipmap = GenerateMipmap;
    api.glCopyImageSubData = CopyImageSubData;
    api.glGenFramebuffers = GenFramebuffers;
    api.glDeleteFramebuffers = DeleteFramebuffers;
    api.glFramebufferTexture2D = FramebufferTexture2D;
    api.glFramebufferRenderbuffer = FramebufferRenderbuffer;
    api.glFramebufferTexture = FramebufferTexture;
    api.glFramebufferTextureLayer = FramebufferTextureLayer;
    api.glDrawBuffers = DrawBuffers;
    api.glBlitFramebuffer = BlitFramebuffer;
    api.glReadBuffer = ReadBuffer;
    api.glGenRenderbuffers = GenRenderbuffers;
    api.glBindRenderbuffer = BindRenderbuffer;
    api.glRenderbufferStorage = RenderbufferStorage;
    api.glRenderbufferStorageMultisample = RenderbufferStorageMultisample;
    api.glDeleteRenderbuffers = DeleteRenderbuffers;
    api.glGenVertexArrays = GenVertexArrays;
    api.glIsVertexArray = IsVertexArray;
    api.glDeleteVertexArrays = DeleteVertexArrays;
    api.glInvalidateFramebuffer = InvalidateFramebuffer;
    api.glBeginTransformFeedback = BeginTransformFeedback;
    api.glEndTransformFeedback = EndTransformFeedback;
    api.glDrawArraysIndirect = DrawArraysIndirect;
    api.glDrawElementsIndirect = DrawElementsIndirect;
    api.glDispatchCompute = DispatchCompute;
    api.glDispatchComputeIndirect = DispatchComputeIndirect;
    api.glPatchParameteri = PatchParameteri;
    api.glMapBufferRange = MapBufferRange;
    api.glUnmapBuffer = UnmapBuffer;
    api.glFlushMappedBufferRange = FlushMappedBufferRange;
    api.glCopyBufferSubData = CopyBufferSubData;
    api.glBufferSubData = BufferSubData;
    api.glCreateShader = CreateShader;
    api.glShaderSource = ShaderSource;
    api.glCompileShader = CompileShader;
    api.glGetShaderiv = GetShaderiv;
    api.glCreateProgram = CreateProgram;
    api.glAttachShader = AttachShader;
    api.glDetachShader = DetachShader;
    api.glDeleteShader = DeleteShader;
    api.glDeleteProgram = DeleteProgram;
    api.glLinkProgram = LinkProgram;
    api.glGetProgramiv = GetProgramiv;
    api.glGetProgramInfoLog = GetProgramInfoLog;
    api.glGetUniformLocation = GetUniformLocation;
    api.glUniform1i = Uniform1i;
    api.glUniform4fv = Uniform4fv;
}
}
