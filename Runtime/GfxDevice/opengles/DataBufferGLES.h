#pragma once
// GPU buffers of the GLES backend. Every buffer is a DataBufferGLES from one pool that
// recycles buffers by usage and size, renames a buffer still read by the GPU instead of
// waiting for it, and frees idle buffers after a size-dependent number of frames.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include <GLES3/gl32.h>

class DataBufferPoolGLES;

inline constexpr int kDataBufferUsageCount = 11;

// GL usage of a usage code 0-10; codes above print an error and give GL_DYNAMIC_DRAW.
GLenum GetGLUsageOfDataBufferUsage(int usage);
// The buffer kind used to upload a usage code; 0xDEADDEAD for an invalid code.
int GetUploadKindOfDataBufferUsage(int usage);

class DataBufferGLES
{
public:
    DataBufferGLES(DataBufferPoolGLES& pool, uint64_t size, int usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void Release();
    void AllocateStorage(uint64_t size, const void* data);
    void EnsureStorage(uint64_t size);
    void Upload(uint64_t offset, uint64_t size, const void* data);
    // Maps a range inside the buffer (storage is made first); null when the range does
    // not fit or the driver refuses.
    void* Map(uint64_t offset, uint64_t size, GLbitfield access);
    // Only on devices that flush mapped ranges explicitly.
    void FlushMapped(uint64_t offset, uint64_t size);
    void Unmap();
    // Copies a range of another buffer into this one; ranges outside either buffer are
    // refused.
    void CopyFrom(DataBufferGLES& source, uint64_t sourceOffset, uint64_t destinationOffset, uint64_t size);

    void MarkWritten();
    void MarkUsed();
    bool IsInFlight() const;

    GLuint GetName() const { return m_Name; }
    uint64_t GetSize() const { return m_Size; }
    int GetUsage() const { return m_Usage; }
    bool HasStorage() const { return m_StorageAllocated; }
    uint32_t GetLastGpuUse() const { return m_LastGpuUse; }

private:
    friend class DataBufferPoolGLES;
    DataBufferPoolGLES& m_Pool;
    GLuint m_Name = 0;
    uint64_t m_Size = 0;
    int m_Usage = 0;
    GLenum m_GLUsage = GL_STATIC_DRAW;
    bool m_StorageAllocated = false;
    bool m_ReadOnlyMapping = false;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_LastCpuWrite = 0;
    uint32_t m_LastGpuUse = 0;
};

class DataBufferPoolGLES
{
public:
    DataBufferPoolGLES();
    ~DataBufferPoolGLES();

    static DataBufferPoolGLES& Get();
    static void Destroy();

    DataBufferGLES* Acquire(uint64_t size, int usage, bool clear);
    void ReleaseBuffer(DataBufferGLES* buffer);
    void AdvanceFrame();
    // Forgets every pooled buffer without deleting GL objects (the context is gone).
    void DropAll();

    uint32_t GetCurrentFrame() const { return m_CurrentFrame; }
    uint32_t GetLastCompletedFrame() const { return m_LastCompletedFrame; }
    size_t GetFreeCount(int usage) const;
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    void DestroyBuffer(DataBufferGLES* buffer);

    uint32_t m_CurrentFrame = 4;
    uint32_t m_LastCompletedFrame = 0;
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<uint64_t, DataBufferGLES*> m_Free[kDataBufferUsageCount];
    struct Fence
    {
        GLsync sync;
        uint32_t frame;
    };
    std::vector<Fence> m_Fences;
};
