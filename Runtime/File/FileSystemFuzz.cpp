// Drives the memory file system and the entry path handling with operations and
// paths taken from the input; any crash, leak or out-of-range access is a finding.
//
// Input: a sequence of records: one operation byte, one path length byte, the path.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/File/FileSystem.h"
#include "Runtime/File/MemoryFile.h"
#include "Runtime/File/MemoryFileSystem.h"

// The file system, the long-lived entry open and the path previous outlast a single record, so
// later operations meet the files and the open handle that earlier ones left behind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFileSystem fileSystem("mem:/");
    FileEntry open;
    std::string previous = "mem:/";
    size_t at = 0;
    // A record needs both header bytes, so a single byte left at the end is ignored.
    while (at + 2 <= size)
    {
        uint8_t operation = data[at];
        size_t length = data[at + 1];
        at += 2;
        // The length byte may promise more than is left. After the loop test at is at most size,
        // so the subtraction cannot wrap.
        if (length > size - at)
            length = size - at;
        std::string path(reinterpret_cast<const char*>(data + at), length);
        at += length;

        FileEntry entry(path.c_str());  // no global file system: resolved by no handler
        // Puts the raw input bytes into the entry, backslashes included, with one more byte for
        // the terminator. An overlong path is not copied.
        if (path.size() <= kFileEntryMaxPathLength)
            std::memcpy(entry.path, path.c_str(), path.size() + 1);
        fileSystem.AttachEntry(entry);
        FileEntry other;
        std::memcpy(other.path, previous.c_str(), previous.size() + 1);
        fileSystem.AttachEntry(other);

        // The last decimal digit picks the operation and the tens supply the mode: 32 gives case 2
        // with 3 % 4 = 3, an append.
        switch (operation % 10)
        {
            case 0: fileSystem.CreateAsDirectory(entry); break;
            case 1: fileSystem.CreateAsFile(entry); break;
            case 2:
                if (fileSystem.Open(entry, operation / 10 % 4, 0))
                {
                    fileSystem.Write(entry, operation, length, path.data(), nullptr);
                    fileSystem.Close(entry);
                }
                break;
            case 3:
            {
                // Attaching and opening again would lose the earlier handle, so it is closed while
                // the entry still refers to it.
                if (open.fileHandle != nullptr)
                    fileSystem.Close(open);
                std::memcpy(open.path, entry.path, sizeof(open.path));
                fileSystem.AttachEntry(open);
                fileSystem.Open(open, operation / 10 % 4, 0);
                break;
            }
            case 4: fileSystem.Delete(entry, (operation & 0x80) != 0); break;
            case 5: fileSystem.Move(other, entry); break;
            case 6: fileSystem.Copy(other, entry); break;
            case 7:
            {
                FileEntryInfoList list;
                // The top bit selects recursion here, so the mask keeps it out of the filter: 137
                // (0x89) enumerates recursively with filter 0x08, which skips files.
                fileSystem.Enumerate(entry, list, (operation & 0x80) != 0, nullptr, operation & 0x7E);
                break;
            }
            case 8:
            {
                char buffer[64];
                fileSystem.Read(open, operation * 97u, sizeof(buffer), buffer, nullptr);
                // The signed cast also yields negative offsets, and the origin runs from 0 to 3
                // although 0 is no FileOrigin value. Operation 138 seeks by -118 from origin 1.
                fileSystem.Seek(open, static_cast<int8_t>(operation), operation / 10 % 4);
                fileSystem.SetLength(open, operation * 131u);
                break;
            }
            default:
            {
                core::string parent;
                fileSystem.GetParentDirectory(path.c_str(), parent);
                fileSystem.ToAbsolutePath(path.c_str());
                fileSystem.Size(entry);
                break;
            }
        }
        entry.handler = nullptr;
        other.handler = nullptr;
        // Keeps just paths within the limit, because the next round copies previous into an entry
        // without checking its length.
        previous = path.size() <= kFileEntryMaxPathLength ? path : previous;
    }
    if (open.fileHandle != nullptr)
        fileSystem.Close(open);
    open.handler = nullptr;
    return 0;
}
