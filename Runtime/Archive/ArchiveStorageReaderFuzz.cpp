// Opens the input as an asset archive (header, blocks info, directory, every layout)
// and reads its packed files and a few ranges of its data stream through the reader
// and the archive file system; any crash, leak, hang or out-of-range access is a finding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/MemoryFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}

const char* kArchivePath = "mem:/fuzz.nuvro3d";

bool WriteInput(const uint8_t* data, size_t size)
{
    FileAccessor file;
    if (!file.Open(kArchivePath, kFileOpenWrite))
        return false;
    uint64_t written = 0;
    return file.Write(0, size, data, &written) && written == size;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (GetFileSystemPointer() == nullptr)
    {
        // Refused archives log their error; printing every one would slow the run down.
        SetConsolePrintHook(&SilenceConsole);
        CreateGlobalFileSystem();
        GetFileSystem().Mount(&GetFileSystem().GetMemoryFileSystem());
    }
    if (!WriteInput(data, size))
        return 0;

    ArchiveStorageReader* reader = NuvroNew<ArchiveStorageReader>(kMemFile, kMemFile);
    if (reader->Initialize(FileEntry(kArchivePath), 0, true, false) == ArchiveStorageReader::kInitializeOk)
    {
        std::vector<uint8_t> buffer(1 << 16);
        uint64_t got = 0;
        uint64_t length = reader->GetStreamLength();
        // Whole packed files (capped), then ranges that straddle block borders.
        for (const ArchiveNode& node : reader->GetNodes())
            reader->Read(node.offset, std::min<uint64_t>(node.size, buffer.size()), buffer.data(), &got);
        const uint64_t starts[] = {0, length / 3, length / 2, length > 0 ? length - 1 : 0};
        for (uint64_t start : starts)
            reader->Read(start, buffer.size(), buffer.data(), &got);
        reader->Read(0, 100, buffer.data(), &got);
        reader->CloseArchiveFile();
    }
    reader->Release();

    ArchiveFileSystem fileSystem(kMemFile, "mem:/mount");
    if (fileSystem.MountArchive(kArchivePath, nullptr))
    {
        FileEntry root;
        FileEntryInfoList list;
        fileSystem.Enumerate(root, list, true, nullptr, 0);
    }
    return 0;
}
