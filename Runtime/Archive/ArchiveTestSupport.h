#pragma once
// Fixture helpers shared by the archive tests: archives written to a temporary folder
// and opened through the global file system.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Archive/ArchiveBuilder.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Memory/MemoryManager.h"

class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        m_Folder = TestEnvironment::MakeTempFolder("archive");
    }
    void TearDown() override
    {
        for (ArchiveStorageReader* reader : m_Readers)
            reader->Release();
        m_Readers.clear();
        DestroyGlobalFileSystem();
    }

    std::string PathOf(const std::string& name) const { return m_Folder + "/" + name; }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = PathOf(name);
        EXPECT_TRUE(WriteArchiveBytes(path.c_str(), bytes));
        return path;
    }

    // A reader over the bytes, or null with the Initialize result in outResult.
    ArchiveStorageReader* Open(const std::vector<uint8_t>& bytes, int* outResult = nullptr, uint64_t startOffset = 0)
    {
        std::string path = Write("archive" + std::to_string(m_Counter++), bytes);
        ArchiveStorageReader* reader = NuvroNew<ArchiveStorageReader>(kMemFile, kMemFile);
        int result = reader->Initialize(FileEntry(path.c_str()), startOffset, true, true);
        if (outResult != nullptr)
            *outResult = result;
        if (result != ArchiveStorageReader::kInitializeOk)
        {
            reader->Release();
            return nullptr;
        }
        m_Readers.push_back(reader);
        return reader;
    }

    static std::string ReadAll(ArchiveStorageReader& reader, uint64_t offset, uint64_t size, bool* ok = nullptr)
    {
        std::string out(size, '\0');
        uint64_t got = 0;
        bool result = reader.Read(offset, size, out.data(), &got);
        if (ok != nullptr)
            *ok = result;
        out.resize(result ? got : 0);
        return out;
    }

    std::string m_Folder;
    std::vector<ArchiveStorageReader*> m_Readers;
    int m_Counter = 0;
};

// Text of a given length that compresses, with a marker so offsets are checkable.
inline std::string PatternText(size_t length, char seed)
{
    std::string text(length, ' ');
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(seed + (i * 7 + i / 13) % 23);
    return text;
}
