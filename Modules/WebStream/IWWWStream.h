#pragma once
// A download in progress as its readers see it: a reference count, a name for logs,
// the error and done states, the total size once the headers gave it, the bytes that
// have arrived and their progress, and the data under a lock. Readers on other threads
// ask for the size and the bytes only while holding the data lock.

#include <cstdint>

class IWWWStream
{
public:
    virtual ~IWWWStream() = default;

    virtual void AddRef() = 0;
    // The call that drops the last reference frees the stream.
    virtual void Release() = 0;

    virtual const char* GetName() const = 0;
    virtual bool HasError() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool AreHeadersDone() const = 0;
    // Whether the total size is known yet; GetTotalSize is meaningful only then.
    virtual bool HasTotalSize() const = 0;
    virtual uint32_t GetTotalSize() const = 0;
    virtual uint32_t GetDownloadedBytes() const = 0;
    // 0 to 1.
    virtual float GetProgress() const = 0;

    // The data arrived so far, valid from LockData until UnlockData.
    virtual const uint8_t* LockData() = 0;
    virtual void UnlockData() = 0;
};

// Holds a stream's data lock for a scope.
class WWWStreamDataLock
{
public:
    explicit WWWStreamDataLock(IWWWStream& stream);
    ~WWWStreamDataLock();
    WWWStreamDataLock(const WWWStreamDataLock&) = delete;
    WWWStreamDataLock& operator=(const WWWStreamDataLock&) = delete;
    const uint8_t* Data() const { return m_Data; }

private:
    IWWWStream& m_Stream;
    const uint8_t* m_Data;
};
