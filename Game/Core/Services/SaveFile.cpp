#include "Game/Core/Services/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Game::Core
{
namespace
{
bool Fail(std::string* error, const std::string& what, const std::string& path)
{
    if (error != nullptr)
        *error = what + " " + path + ": " + std::strerror(errno);
    return false;
}

bool WriteAll(int file, std::span<const uint8_t> bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t count = ::write(file, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += size_t(count);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

std::string SaveFileTemporaryPath(const std::string& path)
{
    return path + ".tmp";
}

bool WriteSaveFile(const std::string& path, std::span<const uint8_t> bytes, std::string* error)
{
    const std::string temporary = SaveFileTemporaryPath(path);
    // The temporary is always a new file: a leftover of a crash is removed first (a link
    // there is removed itself, never what it points to), and the open neither follows a
    // link nor takes a file that appeared meanwhile.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
        return Fail(error, "Cannot remove the old temporary save file", temporary);
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0)
        return Fail(error, "Cannot create the temporary save file", temporary);
    if (!WriteAll(file, bytes) || ::fsync(file) != 0)
    {
        Fail(error, "Cannot write the temporary save file", temporary);
        ::close(file);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::close(file) != 0)
    {
        Fail(error, "Cannot close the temporary save file", temporary);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
    {
        Fail(error, "Cannot move the temporary save file over", path);
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk only with the folder's entry list.
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}
} // namespace Game::Core
