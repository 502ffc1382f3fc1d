#pragma once
// One record of a directory listing, and the listing that Enumerate appends to.
// Records sit in blocks of 32 that never move once appended, so a record's address
// stays valid while the list grows.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/dynamic_array.h"

// Room for a path and its terminating zero; paths of more characters are refused.
inline constexpr size_t kFileEntryPathCapacity = 1040;
inline constexpr size_t kFileEntryMaxPathLength = kFileEntryPathCapacity - 1;

struct FileEntryInfo
{
    char path[kFileEntryPathCapacity];
    DateTime modificationTime;  // whole seconds
    bool isDirectory;
    bool isSymbolicLink;
    bool isHidden;  // the name starts with "."
};

class FileEntryInfoList
{
public:
    static constexpr size_t kBlockSize = 32;

    FileEntryInfoList() : m_Blocks(kMemDynamicArray) {}
    ~FileEntryInfoList() { clear(); }
    FileEntryInfoList(const FileEntryInfoList&) = delete;
    FileEntryInfoList& operator=(const FileEntryInfoList&) = delete;

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    FileEntryInfo& operator[](size_t index) { return m_Blocks[index / kBlockSize][index % kBlockSize]; }
    const FileEntryInfo& operator[](size_t index) const { return m_Blocks[index / kBlockSize][index % kBlockSize]; }

    FileEntryInfo& push_back(const FileEntryInfo& info)
    {
        if (m_Count % kBlockSize == 0)
            m_Blocks.push_back(static_cast<FileEntryInfo*>(NUVRO_MALLOC(kMemDynamicArray, sizeof(FileEntryInfo) * kBlockSize)));
        FileEntryInfo& slot = m_Blocks[m_Count / kBlockSize][m_Count % kBlockSize];
        slot = info;
        ++m_Count;
        return slot;
    }

    void clear()
    {
        for (FileEntryInfo* block : m_Blocks)
            NUVRO_FREE(kMemDynamicArray, block);
        m_Blocks.clear();
        m_Count = 0;
    }

private:
    dynamic_array<FileEntryInfo*> m_Blocks;
    size_t m_Count = 0;
};
