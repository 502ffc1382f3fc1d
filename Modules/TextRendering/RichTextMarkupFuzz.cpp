// Feeds arbitrary text to the rich-text markup scan: the bytes are read as little-endian
// UTF-16 units (a last odd byte is dropped). Any text must give tag records that lie inside
// it and nest, or none, never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Modules/TextRendering/RichTextMarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> text(size / 2);
    for (size_t n = 0; n < text.size(); ++n)
        text[n] = static_cast<uint16_t>(data[2 * n] | (data[2 * n + 1] << 8));
    dynamic_array<TextRendering::RichTextTag> tags(kMemTempAlloc);
    TextRendering::ScanRichTextTags(text.data(), static_cast<int32_t>(text.size()), tags);
    int32_t open = 0;
    for (const TextRendering::RichTextTag& tag : tags)
    {
        if (tag.start < 0 || tag.length < 0 || int64_t(tag.start) + tag.length > int64_t(text.size()))
            std::abort();
        open += (tag.kind & TextRendering::kRichTextClosing) != 0 ? -1 : 1;
        if (open < 0)
            std::abort();
    }
    if (open != 0)
        std::abort();
    return 0;
}
