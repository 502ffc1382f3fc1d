// Feeds arbitrary bytes to the sprite animation reader as a document. A crafted document
// must give a file or an error, never a crash or an unbounded allocation, and a file read
// must answer its layer and key lookups.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Game/Core/SpriteAnimation/SpriteAnimationXmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    std::unique_ptr<Game::Core::SpriteAnimationFile> file =
        Game::Core::SpriteAnimationXmlReader::ParseFile(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (file == nullptr)
        return 0;
    int32_t keys = 0;
    for (const auto& layer : file->MainClip->Layers)
        if (layer != nullptr)
            keys += layer->KeyCount() + (layer->GetKey(0) != nullptr ? 1 : 0) + (layer->ParentIndex != 0 && file->MainClip->GetLayer(layer->ParentIndex) == nullptr ? 1 : 0);
    return keys < 0 ? 1 : 0;
}
