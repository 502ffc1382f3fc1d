#pragma once
// Test support for the GI data file tests: an in-memory file system under "gi:" that
// counts opens, closes and positioned reads, and can be told to fail reads, to answer
// them with success and no bytes, or to take only so many more written bytes; and a
// writer of its files.

#include <cstdint>
#include <vector>

#include "Runtime/File/FileSystem.h"
#include "Runtime/File/MemoryFileSystem.h"
#include "Runtime/File/PathNameUtility.h"

class CountingGIFileSystem : public MemoryFileSystem
{
public:
    explicit CountingGIFileSystem(const char* root = "gi:") : MemoryFileSystem(root) {}

    bool Open(FileEntry& entry, int mode, uint32_t flags) override
    {
        bool opened = MemoryFileSystem::Open(entry, mode, flags);
        if (opened)
            ++openFiles;
        return opened;
    }
    bool Close(FileEntry& entry) override
    {
        if (entry.fileHandle != nullptr)
            --openFiles;
        return MemoryFileSystem::Close(entry);
    }
    bool Read(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        ++reads;
        readSizes.push_back(size);
        if (failReads)
        {
            *bytesRead = 0;
            return false;
        }
        if (emptySuccessfulReads)
        {
            *bytesRead = 0;
            return true;
        }
        return MemoryFileSystem::Read(entry, position, size, buffer, bytesRead);
    }
    // A positioned write past writeBudget stores the bytes the budget has left and fails.
    bool Write(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override
    {
        if (size <= writeBudget)
        {
            writeBudget -= size;
            return MemoryFileSystem::Write(entry, position, size, data, bytesWritten);
        }
        if (bytesWritten != nullptr)
            *bytesWritten = 0;
        if (writeBudget != 0)
            MemoryFileSystem::Write(entry, position, writeBudget, data, bytesWritten);
        writeBudget = 0;
        return false;
    }
    using MemoryFileSystem::Write;

    // Writes a whole file, creating its folders.
    void WriteFile(const core::string& path, const std::vector<uint8_t>& bytes)
    {
        core::string folder = DeleteLastPathNameComponent(path);
        std::vector<core::string> missing;
        for (core::string at = folder; !at.empty() && at != GetRoot(); at = DeleteLastPathNameComponent(at))
            missing.push_back(at);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it)
            FileEntry(it->c_str()).CreateAsDirectory();
        FileAccessor file;
        uint64_t written = 0;
        if (file.Open(path.c_str(), kFileOpenWrite))
            file.Write(0, bytes.size(), bytes.data(), &written);
    }

    int openFiles = 0;
    int reads = 0;
    std::vector<uint64_t> readSizes;
    bool failReads = false;
    bool emptySuccessfulReads = false;
    uint64_t writeBudget = UINT64_MAX;
};
