/*
 * Takes a snapshot of the loader's image list in ImageCount, which GetImageName then reads by
 * index. The mutex guards the snapshot, and a returned name points into it, so the name is good
 * only until the next ImageCount call.
 */
#include "Platform/Darwin/Dyld.h"

#include <link.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <string>
#include <vector>

namespace
{
std::mutex s_DyldMutex;
std::vector<std::string> s_Images;

std::string ExecutablePath()
{
    char path[PATH_MAX];
    // readlink adds no closing zero byte, so the text is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

int AddImage(dl_phdr_info* info, size_t, void* user)
{
    auto* images = static_cast<std::vector<std::string>*>(user);
    // The loader names the main program with the empty text; the device lists it by path.
    if (images->empty())
        images->push_back(info->dlpi_name != nullptr && info->dlpi_name[0] != 0 ? info->dlpi_name : ExecutablePath());
    else if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
        images->push_back(info->dlpi_name);
    // Zero tells dl_iterate_phdr to go on to the next image.
    return 0;
}
} // namespace

namespace dyld
{
uint32_t ImageCount()
{
    std::vector<std::string> images;
    dl_iterate_phdr(&AddImage, &images);
    std::lock_guard<std::mutex> lock(s_DyldMutex);
    s_Images.swap(images);
    return static_cast<uint32_t>(s_Images.size());
}

const char* GetImageName(uint32_t index)
{
    std::lock_guard<std::mutex> lock(s_DyldMutex);
    return index < s_Images.size() ? s_Images[index].c_str() : nullptr;
}
} // namespace dyld
