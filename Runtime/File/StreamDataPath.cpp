/*
 * Decides which stored stream paths are acceptable and turns a path into the one to open. The two
 * steps are separate: ResolveStreamDataPath does not check its input, so IsStreamDataPathAllowed
 * has to be asked first.
 */
#include "Runtime/File/StreamDataPath.h"

#include <algorithm>
#include <string_view>

#include "Runtime/File/FileSystem.h"

namespace
{
constexpr std::string_view kBundlePathPrefix = "archive:/";

bool IsBundlePath(std::string_view path)
{
    return path.substr(0, kBundlePathPrefix.size()) == kBundlePathPrefix;
}
} // namespace

bool IsStreamDataPathAllowed(const core::string& path)
{
    std::string_view view(path.c_str(), path.size());
    if (IsBundlePath(view))
        view.remove_prefix(kBundlePathPrefix.size());
    else if (view.empty() || view.front() == '/' || view.front() == '\\' || view.find(':') != std::string_view::npos)
        return view.empty();
    size_t start = 0;
    while (start <= view.size())
    {
        const size_t end = std::min(view.find_first_of("/\\", start), view.size());
        // Only a whole step equal to ".." is refused: "a/../b" fails, "a..b" passes. At the last
        // step end equals the size, so start becomes size + 1 and the loop stops.
        if (view.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

core::string ResolveStreamDataPath(const core::string& path)
{
    if (path.empty() || IsBundlePath(std::string_view(path.c_str(), path.size())) || GetFileSystemPointer() == nullptr)
        return path;
    return GetFileSystem().ToAbsolutePath(path.c_str());
}
