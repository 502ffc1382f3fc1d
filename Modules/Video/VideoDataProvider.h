#pragma once
// Video data providers: the encoded bytes of a video, read by the demuxer wherever they
// come from. A clip is addressed as (path, offset, size): the bytes from the offset, size
// bytes long, size 0 meaning to the end. Offsets and positions are relative to the start
// of that range; the range is clipped to what the source holds.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class File;

class VideoDataProvider
{
public:
    virtual ~VideoDataProvider() = default;
    virtual bool Init(const char* path, uint64_t offset, uint64_t size) = 0;
    virtual uint64_t Read(uint64_t length, void* buffer) = 0;
    virtual uint64_t ReadAt(uint64_t offset, uint64_t length, void* buffer) = 0;
    // Positions beyond the size are clamped to it.
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetSize() const = 0;
    virtual uint64_t GetPosition() const = 0;
};

// The range of a source of `length` bytes: base = min(offset, length); the size runs to
// the end when `size` is 0, else it is min(size, length - base).
void ComputeVideoDataRange(uint64_t length, uint64_t offset, uint64_t size, uint64_t& outBase, uint64_t& outSize);

// "file://" paths lose the prefix and are made absolute; strings with a URL scheme (letters
// then "://") stay as they are; anything else is resolved as a path.
core::string ResolveVideoDataPath(const char* path);
bool IsVideoDataURL(const char* path);
// The path as messages show it: a URL loses its user info, query and fragment, which may
// hold credentials or tokens.
core::string VideoPathForLog(const char* path);

// Reads a range of a file on demand; the file stays open.
class VideoDataFileProvider : public VideoDataProvider
{
public:
    VideoDataFileProvider();
    ~VideoDataFileProvider() override;
    VideoDataFileProvider(const VideoDataFileProvider&) = delete;
    VideoDataFileProvider& operator=(const VideoDataFileProvider&) = delete;

    bool Init(const char* path, uint64_t offset, uint64_t size) override;
    uint64_t Read(uint64_t length, void* buffer) override;
    // Leaves the position at the end of what was read.
    uint64_t ReadAt(uint64_t offset, uint64_t length, void* buffer) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() const override { return m_Size; }
    uint64_t GetPosition() const override;

private:
    void CloseFile();

    File* m_File = nullptr;
    core::string m_Path;
    uint64_t m_Size = 0;
    uint64_t m_BaseOffset = 0;
};

// Holds the whole range in memory and serves reads by copying.
class VideoDataMemProvider : public VideoDataProvider
{
public:
    VideoDataMemProvider();

    bool Init(const char* path, uint64_t offset, uint64_t size) override;
    uint64_t Read(uint64_t length, void* buffer) override;
    // Does not move the position.
    uint64_t ReadAt(uint64_t offset, uint64_t length, void* buffer) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() const override { return m_Data.size(); }
    uint64_t GetPosition() const override { return m_Position; }

protected:
    dynamic_array<uint8_t> m_Data;
    uint64_t m_Position = 0;
};

// Downloads the URL and holds the range in memory. Init blocks its thread until the
// download ends or the wait budget runs out, so it runs from background work.
class VideoDataWebProvider : public VideoDataMemProvider
{
public:
    // Called between two looks at the request; the default sleeps a millisecond.
    typedef void (*WaitFunction)(void* userData);
    static void SetWaitFunction(WaitFunction function, void* userData);
    // How many waits a download may take before it is given up (30 seconds of the
    // default wait).
    static void SetWaitBudget(uint64_t waits);
    static void ResetWaiting();

    bool Init(const char* url, uint64_t offset, uint64_t size) override;
};
