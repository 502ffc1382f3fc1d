// Feeds arbitrary bytes to the content manifest reader as the text of a manifest, then
// reads keys the content areas read and the keys left unread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Tools/NuvroPack/GameContent/ContentManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    ContentManifest manifest;
    std::string error;
    const bool parsed = manifest.Parse(std::string(reinterpret_cast<const char*>(bytes), size), error);
    // A refusal always names its line.
    if (!parsed)
    {
        if (error.rfind("line ", 0) != 0)
            std::abort();
        return 0;
    }
    manifest.Text("core.fallback-title-tag");
    manifest.List("localization.text");
    for (const std::string& unread : manifest.UnreadKeys())
        if (unread.rfind("line ", 0) != 0)
            std::abort();
    return 0;
}
