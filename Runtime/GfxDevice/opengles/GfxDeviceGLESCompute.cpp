// Compute programs, compute buffers, random-write targets and the memory-barrier tracker
// of the OpenGL ES device. Writes only record barrier serials; glMemoryBarrier runs once
// per draw or dispatch with the bits that pending writes and the next consumer share.

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Asset/ComputeShaderKernels.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Indexed by barrier kind, so the entries must stay in the numeric order of the kinds. The same
// index selects the entry of barrierIssuedAt, and a swapped pair would issue one barrier while
// marking another as done.
constexpr GLbitfield kBarrierBits[kGLESBarrierKindCount] = {GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT, GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT, GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT, GL_PIXEL_BUFFER_BARRIER_BIT, GL_TEXTURE_UPDATE_BARRIER_BIT,
    GL_BUFFER_UPDATE_BARRIER_BIT, GL_FRAMEBUFFER_BARRIER_BIT, GL_TRANSFORM_FEEDBACK_BARRIER_BIT, GL_ATOMIC_COUNTER_BARRIER_BIT, GL_SHADER_STORAGE_BARRIER_BIT};

constexpr int kComputeConstantBufferUsage = 8;
constexpr int kCounterBufferUsage = 10;
// Each slot holds one 32-bit counter, so the shared counter buffer is 256 * 4 = 1024 bytes long
// and byte offset 1020 is the last usable one.
constexpr int kCounterSlots = 256;

bool HasCompute() { return GetGraphicsCapsGLES().hasComputeShaders; }
}

// A kind outside the table yields 0, which adds nothing when it is combined into a barrier mask.
GLbitfield GetGLBarrierBit(int kind) { return kind >= 0 && kind < kGLESBarrierKindCount ? kBarrierBits[kind] : 0; }

// The object behind a ComputeProgramHandle: the handle is this struct's address cast to an integer
// type. CreateComputeProgram allocates it and DestroyComputeProgram deletes it.
struct GfxDeviceGLES::ComputeProgramGLES
{
    GLuint program = 0;
};

// Issues the part of the pending mask that the next consumer needs and stamps those kinds with the
// current serial. Example: at serial 5 with other barriers pending, an image bind records its
// write as 6. This call stamps the issued kinds with 5 and moves the serial to 6. At the next bind
// 6 > 5 holds, so the write is seen as not yet covered.
void GfxDeviceGLES::ProcessPendingBarriers()
{
    GLESDeviceState& s = m_State;
    if (s.pendingBarriers == 0)
        return;
    // Bits the consumer does not need stay pending, so a later consumer that does need them still
    // gets its barrier.
    const GLbitfield issue = s.pendingBarriers & s.requiredBarriers;
    // The entry point may be null. The bookkeeping below runs all the same, so pending bits do not
    // pile up on such a context.
    if (issue != 0 && m_Api.glMemoryBarrier != nullptr)
        m_Api.glMemoryBarrier(issue);
    for (int kind = 0; kind < kGLESBarrierKindCount; ++kind)
        if ((issue & kBarrierBits[kind]) != 0)
        {
            s.barrierIssuedAt[kind] = s.barrierSerial;
            s.pendingBarriers &= ~kBarrierBits[kind];
        }
    // The serial moves on even when no pending bit matched the required mask. Writes recorded as
    // serial + 1 before this call belong to the draw or dispatch that follows it, and now equal
    // the current serial.
    s.barrierSerial += 1;
    // Draws are the default consumer. The dispatch methods replace this mask right before their
    // own call to this method.
    s.requiredBarriers = kGLESBarriersForDraw;
}

// Immediate variant for work that cannot wait for the next draw or dispatch, such as uploads,
// read-backs and counter copies. Example: with a write at 6, the kind last issued at 4 and the
// serial at 7, the barrier runs, the kind is stamped 7 and the serial becomes 8. A second call for
// write 6 returns at once because 7 >= 6.
void GfxDeviceGLES::IssueBarrierIfNeeded(uint64_t writeSerial, int kind)
{
    GLESDeviceState& s = m_State;
    if (s.barrierIssuedAt[kind] >= writeSerial)
        return;
    if (m_Api.glMemoryBarrier != nullptr)
        m_Api.glMemoryBarrier(kBarrierBits[kind]);
    s.barrierIssuedAt[kind] = s.barrierSerial;
    s.barrierSerial += 1;
    // The kind has just been covered, so leaving its bit set would make the next draw or dispatch
    // repeat the barrier.
    s.pendingBarriers &= ~kBarrierBits[kind];
}

// Only records the target in the device state; no GL call is made here. A slot holds either a
// texture or a buffer, so setting one kind zeroes the other.
void GfxDeviceGLES::SetRandomWriteTarget(int index, TextureID texture, int)
{
    if (index < 0 || index >= kGLESRandomWriteTargets)
    {
        DebugStringToFile("Random write target index out of bounds", __FILE__, __LINE__, kLogModeError | kLogModeFatal);
        return;
    }
    // The highest index ever set bounds the loop in ClearRandomWriteTargets and answers
    // HasRandomWriteTargets. It also rises when the texture ID is 0.
    m_State.randomWriteMaxIndex = std::max(m_State.randomWriteMaxIndex, index);
    m_State.randomWriteTextures[index] = texture.m_ID;
    m_State.randomWriteBuffers[index] = 0;
}

// Buffer counterpart of SetRandomWriteTarget. It stores the buffer's ID rather than its pointer,
// and a null buffer stores 0 in the slot.
void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer)
{
    if (index < 0 || index >= kGLESRandomWriteTargets)
    {
        DebugStringToFile("Random write target index out of bounds", __FILE__, __LINE__, kLogModeError | kLogModeFatal);
        return;
    }
    m_State.randomWriteMaxIndex = std::max(m_State.randomWriteMaxIndex, index);
    m_State.randomWriteTextures[index] = 0;
    m_State.randomWriteBuffers[index] = buffer != nullptr ? buffer->GetDesc().id : 0;
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    // With no target set the maximum index is -1 and the loop does not run. Slots above the
    // maximum were never written since the last clear, so they need no reset.
    for (int i = 0; i <= m_State.randomWriteMaxIndex; ++i)
        m_State.randomWriteTextures[i] = m_State.randomWriteBuffers[i] = 0;
    m_State.randomWriteMaxIndex = -1;
}

bool GfxDeviceGLES::HasRandomWriteTargets() const { return m_State.randomWriteMaxIndex != -1; }

// Binds one mip level as a write-only image and records the write that the next draw or dispatch
// may make. An unknown texture or a missing entry point leaves the unit and the barrier state
// untouched.
void GfxDeviceGLES::BindImageTexture(TextureID texture, int unit, int mip)
{
    if (texture.m_ID == 0)
        return;
    GLESTextureRecord* record = FindTextureRecord(texture);
    if (record == nullptr || record->name == 0 || m_Api.glBindImageTexture == nullptr)
        return;
    GLuint name = record->name;
    // The record's own internal format wins; the format table is the fallback for records that
    // have none set.
    GLenum format = record->internalFormat != 0 ? record->internalFormat : m_Api.GetTables().Format(record->format).internalFormat;
    if (format == GL_SRGB8 || format == GL_SRGB8_ALPHA8)
    {
        // Images cannot be sRGB: write through a linear view of the texture.
        format = format == GL_SRGB8 ? GL_RGB8 : GL_RGBA8;
        if (record->linearView == 0 && GetGraphicsCapsGLES().hasTextureViews && m_Api.glTextureView != nullptr)
        {
            record->linearView = m_Api.GenTexture();
            m_Api.glTextureView(record->linearView, record->target, record->name, format, GLuint(mip), 1, 0, GLuint(record->depth));
        }
        // Without a linear view there is nothing that can be bound, so the method leaves before it
        // records a write that will not happen.
        if (record->linearView == 0)
            return;
        name = record->linearView;
    }
    // This compares against the previous write, so it must come before lastWrite is replaced. In
    // the other order each bind would see its own upcoming write and ask for a barrier.
    if (record->lastWrite > m_State.barrierIssuedAt[kGLESBarrierShaderImageAccess])
        m_State.pendingBarriers |= GL_SHADER_IMAGE_ACCESS_BARRIER_BIT;
    // The write happens in the coming draw or dispatch, after its barriers, hence the current
    // serial plus one.
    record->lastWrite = m_State.barrierSerial + 1;
    // GL_TRUE binds the level as a layered image, so all layers or slices can be reached and the
    // layer argument 0 is ignored.
    m_Api.glBindImageTexture(GLuint(unit), name, mip, GL_TRUE, 0, GL_WRITE_ONLY, format);
}

// Binds a texture for sampling. If a shader wrote it after the last texture-fetch barrier, that
// barrier is requested, and the next dispatch issues it before the shader samples.
void GfxDeviceGLES::BindComputeTexture(TextureID texture, int unit, int dimension, int32_t samplerWord)
{
    const GLESTextureRecord* record = FindTextureRecord(texture);
    if (record == nullptr || record->name == 0)
        return;
    if (record->lastWrite > m_State.barrierIssuedAt[kGLESBarrierTextureFetch])
        m_State.pendingBarriers |= GL_TEXTURE_FETCH_BARRIER_BIT;
    // A dimension below kTexDim2D names no usable target here, so the target stored in the
    // texture's record is used instead.
    SetTextureGLES(m_Api, m_State, record->name, dimension >= kTexDim2D ? GetGLTextureTargetOfDimension(dimension) : record->target, unit, samplerWord);
}

// Binds a buffer and, if counterWord names one, its atomic counter. The top two bits of
// bindPointWord choose the path: none set is a storage buffer, bit 31 a sampled buffer texture,
// and bit 30 without bit 31 an image. Example: 0x00000003 is storage binding 3, 0x80000003 texture
// unit 3 and 0x40000003 image unit 3. A null buffer, or one without a compute record or data
// buffer, is ignored.
void GfxDeviceGLES::BindComputeBuffer(GfxBuffer* buffer, uint32_t bindPointWord, uint64_t counterWord, bool markUsed, bool written)
{
    BufferGLES* gl = static_cast<BufferGLES*>(buffer);
    BufferGLES::ComputeRecord* compute = gl != nullptr ? gl->GetComputeRecord() : nullptr;
    if (compute == nullptr || gl->GetDataBuffer() == nullptr)
        return;
    DataBufferGLES& data = *gl->GetDataBuffer();
    data.EnsureStorage(data.GetSize());
    // 0x7FFFFFFF means that the buffer itself gets no bind point. It has bit 30 set, so it must be
    // ruled out before the bits are decoded. The barrier checks and the counter part below still
    // run for it.
    if (bindPointWord != 0x7FFFFFFFu)
    {
        if ((bindPointWord & 0xC0000000u) == 0)
            m_Api.BindStorageBuffer(int(bindPointWord), data.GetName());
        else if (GetGraphicsCapsGLES().hasTextureBuffers)
        {
            if (compute->textureView.m_ID == 0)
            {
                compute->textureView = CreateTextureID();
                GLESTextureRecord* record = GetOrCreateTextureRecord(compute->textureView);
                record->name = m_Api.GenTexture();
                record->target = GL_TEXTURE_BUFFER;
                record->format = 49;
                m_Api.AttachTextureBuffer(record->name, 49, data.GetName());
                record->internalFormat = m_Api.GetTables().Format(49).internalFormat;
            }
            GLESTextureRecord* record = FindTextureRecord(compute->textureView);
            if (record != nullptr)
            {
                // The view and the buffer share the same memory, but writes are tracked on the
                // buffer. Copying the serial lets the image check in BindImageTexture see writes
                // made through the buffer.
                record->lastWrite = compute->lastWrite;
                if ((bindPointWord & 0x80000000u) != 0)
                {
                    if (compute->lastWrite > m_State.barrierIssuedAt[kGLESBarrierTextureFetch])
                        m_State.pendingBarriers |= GL_TEXTURE_FETCH_BARRIER_BIT;
                    SetTextureGLES(m_Api, m_State, record->name, GL_TEXTURE_BUFFER, int(bindPointWord & 0xFFFF), -1);
                }
                else
                    BindImageTexture(compute->textureView, int(bindPointWord & 0x3FFFFFFF), 0);
            }
        }
    }
    if (markUsed)
        data.MarkUsed();
    if (compute->lastWrite > m_State.barrierIssuedAt[kGLESBarrierShaderStorage])
        m_State.pendingBarriers |= GL_SHADER_STORAGE_BARRIER_BIT;
    // Argument buffers are also read by the indirect command itself, which a storage barrier does
    // not cover, so they request the command barrier as well.
    if ((gl->GetTarget() & kGfxBufferTargetIndirectArgs) != 0 && compute->lastWrite > m_State.barrierIssuedAt[kGLESBarrierCommand])
        m_State.pendingBarriers |= GL_COMMAND_BARRIER_BIT;
    if (written)
    {
        // Set after all the checks above, which must compare against the earlier write and not
        // against the one now being announced.
        compute->lastWrite = m_State.barrierSerial + 1;
        data.MarkWritten();
    }

    // The low half is the counter binding and the high half the byte offset. Example:
    // 0x0000000800000002 gives binding 2 and offset 8, which is slot 2. All bits set gives -1 for
    // both, so the method ends here; callers pass that for buffers without a counter.
    const int binding = int(uint32_t(counterWord & 0xFFFFFFFFu));
    const int offset = int(uint32_t(counterWord >> 32));
    if (binding < 0 || offset < 0 || offset / 4 >= kCounterSlots)
        return;
    compute->counterBinding = binding;
    compute->counterOffset = offset;
    // The shared counter buffer is created on the first bind that needs a counter and then serves
    // all buffers.
    if (m_AtomicCounterBuffer == nullptr)
    {
        m_AtomicCounterBuffer = DataBufferPoolGLES::Get().Acquire(kCounterSlots * 4, kCounterBufferUsage, true);
        m_AtomicCounterBuffer->EnsureStorage(kCounterSlots * 4);
    }
    const int slot = offset / 4;
    // A slot's owner and that buffer's bindingSlot describe the same link from both ends. The
    // steps below must change both together, or a later bind would copy a counter from a slot that
    // now belongs to another buffer.
    BufferGLES* owner = m_CounterOwners[slot];
    if (owner != nullptr && owner != gl)
    {
        // Another buffer's counter sits in the slot: save it into that buffer first.
        BufferGLES::ComputeRecord* other = owner->GetComputeRecord();
        IssueBarrierIfNeeded(other->lastCounterWrite, kGLESBarrierAtomicCounter);
        if (owner->GetCounterBuffer() != nullptr)
            owner->GetCounterBuffer()->CopyFrom(*m_AtomicCounterBuffer, uint64_t(slot) * 4, 0, 4);
        other->bindingSlot = -1;
        m_CounterOwners[slot] = nullptr;
    }
    // The counter is not in this slot yet, so its value has to be brought in before the shader can
    // use it.
    if (m_CounterOwners[slot] != gl)
    {
        IssueBarrierIfNeeded(compute->lastCounterWrite, kGLESBarrierAtomicCounter);
        // The live value sits in another slot of the shared buffer, so it is moved from there and
        // the old slot is released. Moving from slot 1 to slot 5 copies bytes 4-7 to bytes 20-23.
        // The buffer's own counter copy may be older and is used only when no slot is held.
        if (compute->bindingSlot >= 0 && m_CounterOwners[compute->bindingSlot] == gl)
        {
            m_AtomicCounterBuffer->CopyFrom(*m_AtomicCounterBuffer, uint64_t(compute->bindingSlot) * 4, uint64_t(slot) * 4, 4);
            m_CounterOwners[compute->bindingSlot] = nullptr;
        }
        else if (gl->GetCounterBuffer() != nullptr)
            m_AtomicCounterBuffer->CopyFrom(*gl->GetCounterBuffer(), 0, uint64_t(slot) * 4, 4);
    }
    else if (compute->lastCounterWrite > m_State.barrierIssuedAt[kGLESBarrierAtomicCounter])
        m_State.pendingBarriers |= GL_ATOMIC_COUNTER_BARRIER_BIT;
    compute->lastCounterWrite = m_State.barrierSerial;
    m_CounterOwners[slot] = gl;
    compute->bindingSlot = slot;
    m_Api.BindAtomicCounterBuffer(binding, m_AtomicCounterBuffer->GetName());
}

// Uploads from the CPU. A size of 0 stands for the whole buffer, which fits only together with
// offset 0: for 64 bytes at offset 16 it becomes 64 > 48 and is refused.
void GfxDeviceGLES::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    BufferGLES* gl = static_cast<BufferGLES*>(buffer);
    BufferGLES::ComputeRecord* compute = gl != nullptr ? gl->GetComputeRecord() : nullptr;
    if (compute == nullptr || data == nullptr)
        return;
    const size_t total = gl->GetBufferSize();
    if (size == 0)
        size = total;
    // Written as a subtraction because offset + size could wrap around. The first test guarantees
    // that total - offset does not go below zero.
    if (offset > total || size > total - offset)
    {
        ErrorString(FormatString("SetComputeBufferData: %zu bytes at offset %zu do not fit a buffer of %zu bytes", size, offset, total).c_str());
        return;
    }
    // Earlier shader writes must be ordered before the upload, otherwise they could land on top of
    // the new data.
    IssueBarrierIfNeeded(compute->lastWrite, kGLESBarrierBufferUpdate);
    gl->AcquireOrKeepStorage(total);
    gl->GetDataBuffer()->Upload(offset, size, data);
    compute->lastWrite = m_State.barrierSerial;
    if (m_State.barrierIssuedAt[kGLESBarrierBufferUpdate] < compute->lastWrite)
        m_State.pendingBarriers |= GL_BUFFER_UPDATE_BARRIER_BIT;
}

// Reads back to the CPU through a mapping. The destination stays unchanged if the range does not
// fit or the mapping fails, and the method returns no status.
void GfxDeviceGLES::GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
{
    BufferGLES* gl = static_cast<BufferGLES*>(buffer);
    BufferGLES::ComputeRecord* compute = gl != nullptr ? gl->GetComputeRecord() : nullptr;
    if (compute == nullptr || destination == nullptr || gl->GetDataBuffer() == nullptr)
        return;
    const size_t total = gl->GetBufferSize();
    if (offset > total || size > total - offset)
    {
        ErrorString(FormatString("GetComputeBufferData: %zu bytes at offset %zu do not fit a buffer of %zu bytes", size, offset, total).c_str());
        return;
    }
    // Makes shader writes visible to the mapping; without it the copy could return contents from
    // before the last dispatch.
    IssueBarrierIfNeeded(compute->lastWrite, kGLESBarrierBufferUpdate);
    if (const void* mapped = gl->GetDataBuffer()->Map(offset, size, GL_MAP_READ_BIT))
    {
        std::memcpy(destination, mapped, size);
        gl->GetDataBuffer()->Unmap();
    }
}

// The counter can live in two places: the buffer's own counter buffer and a slot of the shared
// one. Both are updated, since BindComputeBuffer copies between them and would otherwise bring
// back the old value.
void GfxDeviceGLES::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    BufferGLES* gl = static_cast<BufferGLES*>(buffer);
    BufferGLES::ComputeRecord* compute = gl != nullptr ? gl->GetComputeRecord() : nullptr;
    if (compute == nullptr)
        return;
    if (gl->GetCounterBuffer() != nullptr)
        gl->GetCounterBuffer()->Upload(0, 4, &value);
    if (compute->bindingSlot >= 0 && m_AtomicCounterBuffer != nullptr && m_CounterOwners[compute->bindingSlot] == gl)
        m_AtomicCounterBuffer->Upload(uint64_t(compute->bindingSlot) * 4, 4, &value);
}

// Compiles and links a single compute stage. It returns 0 when compute is unsupported, the code is
// empty, or compiling or linking fails. A non-zero handle must be given back through
// DestroyComputeProgram.
ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t codeSize, const char*)
{
    if (!HasCompute() || code == nullptr || codeSize == 0)
        return 0;
    // The code may or may not end in a zero byte. strnlen stops at the first zero or at codeSize,
    // and the string supplies the terminator that the compiler call needs.
    const core::string text(reinterpret_cast<const char*>(code), strnlen(reinterpret_cast<const char*>(code), codeSize));
    GLuint shader = CompileGlslShader(m_Api, kGlslStageCompute, text.c_str());
    if (!CheckGlslCompileStatus(m_Api, shader))
        return 0;
    const GLuint shaders[5] = {shader, 0, 0, 0, 0};
    GLuint program = CreateGlslProgram(m_Api, shaders);
    m_Api.glLinkProgram(program);
    // A linked program no longer needs its shader object. Releasing it before the status check
    // covers both the success and the failure path.
    DetachGlslShaders(m_Api, program, shaders);
    DeleteGlslShader(m_Api, shader);
    GLint linked = GL_FALSE;
    m_Api.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        ErrorString("ERROR: Unable to link compute shader!");
        DeleteGlslProgram(m_Api, program);
        return 0;
    }
    ComputeProgramGLES* handle = new ComputeProgramGLES{program};
    return reinterpret_cast<ComputeProgramHandle>(handle);
}

// Takes the handle by reference and zeroes it, so a second call on the same variable does nothing.
// Other copies of the handle become invalid.
void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
    if (program == 0)
        return;
    ComputeProgramGLES* handle = reinterpret_cast<ComputeProgramGLES*>(program);
    DeleteGlslProgram(m_Api, handle->program);
    delete handle;
    program = 0;
}

// Fills one handle per requested size. Without compute support each handle is 0, which the update
// and destroy methods pass over as long as no entry has that key.
void GfxDeviceGLES::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* outHandles)
{
    for (int i = 0; i < count; ++i)
    {
        outHandles[i] = 0;
        if (!HasCompute())
            continue;
        // The number returned by InsertCPUFence serves as the map key. It has to be unique, since
        // a repeated number would replace the earlier entry's buffer.
        const ComputeConstantBufferHandle handle = InsertCPUFence();
        // Sizes are raised to at least 16 bytes: a request for 4 acquires 16, a request for 80
        // stays 80.
        m_ComputeConstantBuffers[handle] = DataBufferPoolGLES::Get().Acquire(std::max<uint32_t>(sizes[i], 16), kComputeConstantBufferUsage, false);
        outHandles[i] = handle;
    }
}

// Returns the buffers to their owner through Release. Zero or unknown handles are skipped and keep
// their value; those that were found are set to 0.
void GfxDeviceGLES::DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles)
{
    for (int i = 0; i < count; ++i)
    {
        auto it = handles[i] != 0 ? m_ComputeConstantBuffers.find(handles[i]) : m_ComputeConstantBuffers.end();
        if (it == m_ComputeConstantBuffers.end())
            continue;
        it->second->Release();
        m_ComputeConstantBuffers.erase(it);
        handles[i] = 0;
    }
}

// Uploads the changed blocks and binds every valid entry, changed or not. Entries with a negative
// bind point or an unknown handle are skipped, and so is a changed block that fails the range
// check, which is then not bound either.
void GfxDeviceGLES::UpdateComputeConstantBuffers(int count, const ComputeConstantBufferHandle* handles, uint32_t dirtyMask, size_t totalSize, const uint8_t* data,
    const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints)
{
    for (int i = 0; i < count; ++i)
    {
        auto it = m_ComputeConstantBuffers.find(handles[i]);
        if (bindPoints[i] < 0 || it == m_ComputeConstantBuffers.end())
            continue;
        // Bit i belongs to entry i, so one 32-bit mask can describe at most 32 buffers.
        if ((dirtyMask & (1u << i)) != 0)
        {
            // The block must lie inside the caller's data.
            if (uint64_t(offsets[i]) + sizes[i] > totalSize)
            {
                ErrorString("UpdateConstantBuffers: a constant buffer lies outside the data block");
                continue;
            }
            // The GPU may still be reading a buffer in flight, so new contents go into a fresh one
            // instead of overwriting it. The map entry is replaced while the caller's handle stays
            // the same.
            if (it->second->IsInFlight() || it->second->GetSize() < sizes[i])
            {
                it->second->Release();
                it->second = DataBufferPoolGLES::Get().Acquire(std::max<uint32_t>(sizes[i], 16), kComputeConstantBufferUsage, false);
            }
            it->second->Upload(0, sizes[i], data + offsets[i]);
        }
        m_Api.BindUniformBuffer(bindPoints[i], it->second->GetName());
    }
}

// Sets one loose uniform by program name, so the program need not be current. Too much data is
// logged and cut to the declared size; too little is an error and sets nothing. Example: an array
// of two 4-component vectors expects 4 * 1 * 2 = 8 elements, which is 32 bytes.
void GfxDeviceGLES::SetComputeUniformParam(ComputeProgramHandle program, const ComputeProgramParameter& parameter, size_t byteSize, const void* data)
{
    if (program == 0 || data == nullptr)
        return;
    // A value that is no array counts as one element, and a vector as one column per
    // component, so that vectors and single values are set like arrays of one.
    const int rows = std::max(parameter.rowCount, 1);
    const int columns = std::max(parameter.colCount, 1);
    const int arraySize = std::max(parameter.arraySize, 1);
    const int elements = int(byteSize / 4);
    const int expected = columns * rows * arraySize;
    if (elements > expected)
        DebugStringToFile(FormatString("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The excess data is being discarded.", elements, expected).c_str(),
            __FILE__, __LINE__, kLogModeError | kLogModeFatal);
    else if (elements < expected)
    {
        ErrorString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set uniform.", elements, expected).c_str());
        return;
    }
    const GLuint name = reinterpret_cast<ComputeProgramGLES*>(program)->program;
    const GLint location = parameter.offset;
    // The count comes from the declaration and not from byteSize, which is what drops the excess
    // data.
    const GLsizei count = arraySize;
    const float* f = static_cast<const float*>(data);
    const GLint* i = static_cast<const GLint*>(data);
    const GLuint* u = static_cast<const GLuint*>(data);
    // Vectors: one row of 1-4 columns, or one column of 1-4 rows.
    const bool vector = rows == 1 || columns == 1;
    const int components = vector ? std::max(rows, columns) : 0;
    if (parameter.type == 0)
    {
        if (vector)
        {
            switch (components)
            {
            case 1: m_Api.glProgramUniform1fv(name, location, count, f); break;
            case 2: m_Api.glProgramUniform2fv(name, location, count, f); break;
            case 3: m_Api.glProgramUniform3fv(name, location, count, f); break;
            default: m_Api.glProgramUniform4fv(name, location, count, f); break;
            }
            return;
        }
        // Columns are the tens digit and rows the units, matching GLSL names such as mat3x2 for 3
        // columns and 2 rows: 3 * 10 + 2 = 32. GL_FALSE means the data is already laid out column
        // by column.
        switch (columns * 10 + rows)
        {
        case 22: m_Api.glProgramUniformMatrix2fv(name, location, count, GL_FALSE, f); break;
        case 23: m_Api.glProgramUniformMatrix2x3fv(name, location, count, GL_FALSE, f); break;
        case 24: m_Api.glProgramUniformMatrix2x4fv(name, location, count, GL_FALSE, f); break;
        case 32: m_Api.glProgramUniformMatrix3x2fv(name, location, count, GL_FALSE, f); break;
        case 33: m_Api.glProgramUniformMatrix3fv(name, location, count, GL_FALSE, f); break;
        case 34: m_Api.glProgramUniformMatrix3x4fv(name, location, count, GL_FALSE, f); break;
        case 42: m_Api.glProgramUniformMatrix4x2fv(name, location, count, GL_FALSE, f); break;
        case 43: m_Api.glProgramUniformMatrix4x3fv(name, location, count, GL_FALSE, f); break;
        case 44: m_Api.glProgramUniformMatrix4fv(name, location, count, GL_FALSE, f); break;
        default: break;
        }
        return;
    }
    // GLSL has no integer matrices, so there is no call that could set one.
    if (!vector)
        return;
    if (parameter.type == 1)
    {
        switch (components)
        {
        case 1: m_Api.glProgramUniform1iv(name, location, count, i); break;
        case 2: m_Api.glProgramUniform2iv(name, location, count, i); break;
        case 3: m_Api.glProgramUniform3iv(name, location, count, i); break;
        default: m_Api.glProgramUniform4iv(name, location, count, i); break;
        }
        return;
    }
    // Any type other than 0 (float) and 1 (int) is set as unsigned.
    switch (components)
    {
    case 1: m_Api.glProgramUniform1uiv(name, location, count, u); break;
    case 2: m_Api.glProgramUniform2uiv(name, location, count, u); break;
    case 3: m_Api.glProgramUniform3uiv(name, location, count, u); break;
    default: m_Api.glProgramUniform4uiv(name, location, count, u); break;
    }
}

// Resources must be bound before this call, because binding is what fills the pending mask. The
// required mask is set next to ProcessPendingBarriers so that the barriers match a dispatch and
// run before it.
void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    if (program == 0)
        return;
    SetShaderProgramGLES(m_Api, m_State, reinterpret_cast<ComputeProgramGLES*>(program)->program, false, 0, 0);
    m_State.requiredBarriers = kGLESBarriersForDispatch;
    ProcessPendingBarriers();
    m_Api.Dispatch(int(groupsX), int(groupsY), int(groupsZ));
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgramHandle program, GfxBuffer* arguments, uint32_t byteOffset)
{
    BufferGLES* gl = static_cast<BufferGLES*>(arguments);
    // Looking the buffer up by its ID must give back the same object, so a buffer that is not
    // registered as a compute buffer is refused.
    if (program == 0 || gl == nullptr || gl->GetDataBuffer() == nullptr || FindComputeBuffer(gl->GetDesc().id) != gl)
        return;
    // The arguments are three 32-bit group counts, 12 bytes. In a 16-byte buffer offset 4 fits
    // (16) and offset 8 does not (20). The 64-bit sum keeps a large offset from wrapping.
    if (uint64_t(byteOffset) + 12 > gl->GetBufferSize())
    {
        ErrorString("DispatchIndirect: the arguments lie outside the buffer");
        return;
    }
    SetShaderProgramGLES(m_Api, m_State, reinterpret_cast<ComputeProgramGLES*>(program)->program, false, 0, 0);
    m_State.requiredBarriers = kGLESBarriersForDispatch;
    ProcessPendingBarriers();
    m_Api.DispatchIndirect(gl->GetDataBuffer()->GetName(), byteOffset);
}

// Matches a kernel's resource lists to the linked program. With resourcesResolved false the lists
// are rebuilt from introspection; with it true the existing entries are kept and get the program's
// actual bind points by name. Constant buffers and thread group sizes are refreshed in both cases.
void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelRecord& record, bool& resourcesResolved)
{
    if (program == 0 || record.kernel == nullptr)
        return;
    ComputeShaderKernel& kernel = *record.kernel;
    if (!resourcesResolved)
    {
        kernel.textures.clear();
        kernel.builtinSamplers.clear();
        kernel.inBuffers.clear();
        kernel.outBuffers.clear();
    }
    kernel.cbs.clear();

    const GLuint name = reinterpret_cast<ComputeProgramGLES*>(program)->program;
    SetShaderProgramGLES(m_Api, m_State, name, false, 0, 0);
    GpuProgramParamSet parameters;
    IntrospectGlslProgram(m_Api, name, parameters, nullptr, nullptr, 0);
    // GL writes three integers for this query, one per dimension, so the array must have room for
    // all three.
    GLint groupSize[3] = {0, 0, 0};
    m_Api.glGetProgramiv(name, GL_COMPUTE_WORK_GROUP_SIZE, groupSize);
    for (int i = 0; i < 3; ++i)
        kernel.threadGroupSize[i] = uint32_t(groupSize[i]);

    if (record.deviceParams != nullptr)
        for (const GpuValueParameter& value : parameters.GetValueParams())
            record.deviceParams->push_back(ComputeProgramParameter{value.nameId, value.type, value.index, value.arraySize, value.rows, value.columns});

    for (const GpuConstantBufferParameter& block : parameters.GetConstantBuffers())
    {
        if (record.constantBuffers != nullptr)
        {
            ComputeShaderCB* found = nullptr;
            for (ComputeShaderCB& buffer : *record.constantBuffers)
                if (buffer.name == block.nameId)
                    found = &buffer;
            if (found == nullptr)
            {
                record.constantBuffers->push_back(ComputeShaderCB());
                // The pointer is taken after push_back, since growing the array may move its
                // elements and make earlier pointers invalid.
                found = &record.constantBuffers->back();
                found->name = block.nameId;
                found->byteSize = block.size;
            }
            // A layout that already has parameters is kept, so a block shared by several kernels
            // is not filled twice.
            if (found->params.empty())
                for (const GpuValueParameter& value : block.values)
                    found->params.push_back(ComputeShaderParam{value.nameId, value.type, value.index, value.arraySize, value.rows, value.columns});
        }
        ComputeShaderResource used;
        used.name = block.nameId;
        used.bindPoint = block.bindIndex;
        kernel.cbs.push_back(used);
    }

    for (const GpuBufferParameter& buffer : parameters.GetBufferParams())
    {
        if (buffer.nameId == -1 || buffer.index < 0)
            continue;
        // A negative counter index means the buffer has no counter; the resolved path then stores
        // -1 in both device values.
        const bool counter = buffer.counterIndex >= 0;
        if (resourcesResolved)
        {
            ComputeShaderResource* entry = nullptr;
            for (ComputeShaderResource& in : kernel.inBuffers)
                if (in.name == buffer.nameId)
                    entry = &in;
            // Storage buffers can sit in either list. The outputs are searched only if no input
            // has the name, so an input wins over an output with the same name.
            if (entry == nullptr)
                for (ComputeShaderResource& out : kernel.outBuffers)
                    if (out.name == buffer.nameId)
                        entry = &out;
            if (entry != nullptr)
            {
                entry->bindPoint = buffer.index;
                entry->deviceValue0 = counter ? buffer.counterIndex : -1;
                entry->deviceValue1 = counter ? buffer.counterOffset : -1;
            }
            continue;
        }
        ComputeShaderResource in;
        in.name = buffer.nameId;
        in.bindPoint = buffer.index;
        in.deviceValue0 = buffer.counterIndex;
        in.deviceValue1 = buffer.counterOffset;
        kernel.inBuffers.push_back(in);
    }

    const dynamic_array<GpuTextureParameter>& textures = parameters.GetTextureParams();
    if (resourcesResolved)
    {
        // Runs from the end because entries are erased on the way: removing entry i shifts only
        // those already visited.
        for (size_t i = kernel.textures.size(); i-- > 0;)
        {
            const GpuTextureParameter* match = nullptr;
            for (const GpuTextureParameter& texture : textures)
                if (texture.nameId == kernel.textures[i].generatedName)
                    match = &texture;
            if (match == nullptr)
            {
                kernel.textures.erase(kernel.textures.begin() + long(i));
                // builtinSamplers runs parallel to textures by index, so both lose the same entry,
                // or later textures would pick up their neighbour's sampler. It may be shorter,
                // hence the check.
                if (i < kernel.builtinSamplers.size())
                    kernel.builtinSamplers.erase(kernel.builtinSamplers.begin() + long(i));
                continue;
            }
            // Only the low 16 bits hold the unit; the upper half keeps what it had. Example:
            // 0x00030005 with a new index of 2 becomes 0x00030002.
            kernel.textures[i].bindPoint = int32_t((uint32_t(kernel.textures[i].bindPoint) & 0xFFFF0000u) | (uint32_t(match->index) & 0xFFFFu));
            if (i < kernel.builtinSamplers.size())
                kernel.builtinSamplers[i].bindPoint = match->index;
        }
    }
    else
        for (const GpuTextureParameter& texture : textures)
        {
            ComputeShaderResource entry;
            entry.name = texture.nameId;
            entry.generatedName = texture.nameId;
            entry.bindPoint = texture.index;
            kernel.textures.push_back(entry);
            // All bits set reads as -1 when signed, the value BindComputeResourceList passes for a
            // texture without a built-in sampler. Adding one entry per texture keeps the two lists
            // parallel.
            kernel.builtinSamplers.push_back(ComputeShaderBuiltinSampler{0xFFFFFFFFu, 0});
        }

    for (const GpuImageParameter& image : parameters.GetImageParams())
    {
        if (resourcesResolved)
        {
            for (ComputeShaderResource& out : kernel.outBuffers)
                if (out.name == image.nameId)
                {
                    // Index and flags share one word, which the bind methods later take apart by
                    // its top bits. Images have no counter, so both device values become -1.
                    out.bindPoint = int32_t(uint32_t(image.index) | image.flags);
                    out.deviceValue0 = out.deviceValue1 = -1;
                }
            continue;
        }
        ComputeShaderResource out;
        out.name = image.nameId;
        out.bindPoint = int32_t(uint32_t(image.index) | image.flags);
        kernel.outBuffers.push_back(out);
    }
}

// Binds all resources of a kernel ahead of its dispatch. Inputs come before outputs on purpose: a
// resource in both lists is then checked against its earlier write, not against the one its output
// binding announces.
void GfxDeviceGLES::BindComputeResourceList(const ComputeResourceList& resources)
{
    for (uint32_t i = 0; i < resources.textureCount; ++i)
    {
        if (resources.textureIDs[i] == 0)
            continue;
        const int32_t sampler = i < resources.builtinSamplerCount ? int32_t(resources.builtinSamplers[i]) : -1;
        BindComputeTexture(TextureID(uint32_t(resources.textureIDs[i])), resources.textureBindPoints[i], resources.textureDimensions[i], sampler);
    }
    for (uint32_t i = 0; i < resources.bufferCount; ++i)
        BindComputeBuffer(FindComputeBuffer(ComputeBufferID(resources.bufferHandles[i])), uint32_t(resources.bufferBindPoints[i]),
            resources.bufferExtras != nullptr ? resources.bufferExtras[i] : ~0ull, true, false);
    for (uint32_t i = 0; i < resources.uavCount; ++i)
    {
        const uint32_t bindPoint = uint32_t(resources.uavBindPoints[i]);
        // The top bit tells a texture from a buffer and is masked off to leave the image unit:
        // 0x80000002 binds unit 2. Without a mip array, level 0 is written.
        if ((bindPoint & kComputeUAVTextureBit) != 0)
            BindImageTexture(TextureID(uint32_t(resources.uavTextureIDs[i])), int(bindPoint & 0x7FFFFFFF), resources.uavMipLevels != nullptr ? resources.uavMipLevels[i] : 0);
        else
            BindComputeBuffer(FindComputeBuffer(ComputeBufferID(resources.uavBufferHandles[i])), bindPoint,
                resources.uavExtras != nullptr ? resources.uavExtras[i] : ~0ull, false, true);
    }
}
