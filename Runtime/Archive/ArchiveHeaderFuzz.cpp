// Opens the input as an asset archive: signature, header, blocks info and directory of
// every layout, then mounts it into an archive file system and lists it. Reads of the
// data stream are left to the storage reader's target, so this one runs fast.

#include <cstddef>
#include <cstdint>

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = "mem:/header.nuvro3d";
    if (GetFileSystemPointer() == nullptr)
    {
        // Refused archives log their error; printing every one would slow the run down.
        SetConsolePrintHook(&SilenceConsole);
        CreateGlobalFileSystem();
        GetFileSystem().Mount(&GetFileSystem().GetMemoryFileSystem());
    }
    {
        FileAccessor file;
        uint64_t written = 0;
        if (!file.Open(path, kFileOpenWrite) || !file.Write(0, size, data, &written) || written != size)
            return 0;
    }

    ArchiveStorageReader* reader = NuvroNew<ArchiveStorageReader>(kMemFile, kMemFile);
    if (reader->Initialize(FileEntry(path), 0, true, false) == ArchiveStorageReader::kInitializeOk)
    {
        uint32_t block;
        for (const ArchiveNode& node : reader->GetNodes())
            reader->FindBlock(node.offset, block);
        reader->CloseArchiveFile();
    }
    reader->Release();

    ArchiveFileSystem fileSystem(kMemFile, "mem:/mount");
    if (fileSystem.MountArchive(path, nullptr))
    {
        FileEntry root;
        FileEntryInfoList list;
        fileSystem.Enumerate(root, list, true, nullptr, 0x7E);
    }
    return 0;
}
