// Reads a file through the file block reader with block sizes, prefetch and reads
// chosen by the input, and compares every answer with the file's bytes. Input:
//   byte 0: block size - 1 (1..256) | byte 1: bit 0 prefetch |
//   bytes 2-3: file length (little-endian, cut to the bytes that follow) |
//   the file's bytes | reads of 5 bytes each: kind, position (UInt16), size (UInt16)
// Reads inside the file must give its bytes; bytes past its end must read as zeros;
// nothing may crash, hang or read outside a buffer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CachedReader.h"
#include "Runtime/Serialization/FileCacherRead.h"

namespace
{
bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}

const std::string& FuzzFilePath()
{
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/FileCacherReadFuzz." + std::to_string(getpid());
    }();
    return path;
}

uint16_t U16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Bytes [position, position + size) as the file holds them, zeros past its end.
void Expected(const std::vector<uint8_t>& file, uint64_t position, std::vector<uint8_t>& out)
{
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = position + i < file.size() ? file[position + i] : 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = [] {
        SetConsolePrintHook(&SilenceConsole);
        CreateGlobalFileSystem();
        InitAsyncReadManager();
        std::atexit([] { std::remove(FuzzFilePath().c_str()); });
        return true;
    }();
    (void)initialized;
    if (size < 4)
        return 0;
    const uint64_t blockSize = static_cast<uint64_t>(data[0]) + 1;
    const bool prefetch = (data[1] & 1) != 0;
    const size_t fileLength = std::min<size_t>(U16(data + 2), size - 4);
    const std::vector<uint8_t> file(data + 4, data + 4 + fileLength);
    {
        FILE* out = std::fopen(FuzzFilePath().c_str(), "wb");
        if (out == nullptr)
            return 0;
        const bool written = file.empty() || std::fwrite(file.data(), 1, file.size(), out) == file.size();
        std::fclose(out);
        if (!written)
            return 0;
    }

    FileCacherRead provider(kMemTempAlloc, core::string(FuzzFilePath().c_str()), blockSize, prefetch);
    Check(provider.GetFileLength() == file.size());
    std::vector<uint8_t> got, want;
    for (const uint8_t* op = data + 4 + fileLength; op + 5 <= data + size; op += 5)
    {
        const uint64_t position = U16(op + 1);
        const size_t count = U16(op + 3) % 1024;
        const bool inside = position + count <= file.size();
        got.assign(count, 0xCD);
        want.resize(count);
        Expected(file, position, want);
        switch (op[0] % 4)
        {
            case 0: // cursor over the whole file, moved and read in bulk
            {
                BlockCacheReader reader;
                reader.Init(provider, 0, file.size());
                reader.SetPosition(position);
                reader.ReadBulk(got.data(), count);
                Check(!inside || got == want);
                Check(inside || count == 0 || reader.IsOutOfBounds());
                reader.End();
                break;
            }
            case 1: // cursor inline reads of four bytes, across block ends
            {
                BlockCacheReader reader;
                reader.Init(provider, 0, file.size());
                reader.SetPosition(position);
                for (size_t i = 0; i + 4 <= count; i += 4)
                    reader.Read<4>(got.data() + i);
                const size_t whole = count / 4 * 4;
                Check(!inside || whole == 0 || std::memcmp(got.data(), want.data(), whole) == 0);
                reader.End();
                break;
            }
            case 2: // a range through the provider's blocks
            {
                const bool complete = ReadFileCache(provider, got.data(), position, count);
                Check(complete == inside || count == 0);
                Check(got == want);
                break;
            }
            default: // a direct read bypassing the blocks
            {
                provider.DirectRead(got.data(), position, count);
                Check(!inside || got == want);
                for (size_t i = 0; i < count; ++i)
                    Check(position + i < file.size() || got[i] == 0);
                break;
            }
        }
    }
    return 0;
}
