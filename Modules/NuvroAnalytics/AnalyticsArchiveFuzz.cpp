// Feeds arbitrary bytes to an archived event container, as a file left by an earlier run
// would hold them: the first byte picks the read buffer's size, the rest is the events
// file. The events that loaded are saved and loaded again and must come back the same;
// only those the line syntax can carry take part (a text beginning with "(" or an empty
// one without flags reads back as something else, and no event the dispatcher sends
// looks like that).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Modules/NuvroAnalytics/EventContainer.h"
#include "Runtime/File/FileSystem.h"

using namespace NuvroEngine::Analytics;

namespace
{
const std::string& ArchiveFolder()
{
    static const std::string folder = [] {
        CreateGlobalFileSystem();
        std::string pattern = (std::filesystem::temp_directory_path() / "nuvro-archive-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string& folder = ArchiveFolder();
    const std::string name = "176722560000001.0000abcd";
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    std::ofstream(path / "e", std::ios::binary).write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));

    char buffer[256];
    const size_t bufferSize = 1 + data[0] % sizeof(buffer);
    EventContainer loaded;
    if (!loaded.Load(folder, name, buffer, bufferSize))
        return 0;
    if (loaded.GetEvents().size() != loaded.GetEventFlags().size())
        __builtin_trap();

    // Written back by the system's own writer (the copies of the headers go with the
    // events), the container reads the same.
    EventContainer copy;
    copy.SetFolder(folder);
    copy.SetGroupHeader(loaded.GetGroupHeader());
    copy.SetSessionHeader(loaded.GetSessionHeader());
    for (size_t i = 0; i < loaded.GetEventCount(); ++i)
    {
        const std::string& text = loaded.GetEvents()[i];
        const uint32_t flags = loaded.GetEventFlags()[i];
        if ((text.empty() && flags == 0) || (!text.empty() && text[0] == '('))
            continue;
        copy.AddEvent(text, flags);
    }
    if (copy.GetEventCount() == 0 || !copy.Save())
        return 0;
    EventContainer again;
    if (!again.Load(folder, copy.GetName(), buffer, bufferSize) || again.GetEvents() != copy.GetEvents() || again.GetEventFlags() != copy.GetEventFlags())
        __builtin_trap();
    std::filesystem::remove_all(std::filesystem::path(folder) / copy.GetName());
    return 0;
}
