#pragma once
// The text module's start and stop: the module object other modules reach the text
// generation cache through, the rebuild of every text mesh after font textures were
// rebuilt, and the handlers that drop the cache when font textures are rebuilt, when a
// scene's objects are unloaded and when all objects are cleaned up. The player calls the
// cache's frame clean-up (CleanupTextGenerationCache) from its own frame.

#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace TextRendering
{
class TextRenderingModule : public ITextRendering
{
public:
    TextGenerationCacheEntry* GetGenerator(const TextGenerationRequest& request) override;
    Vector2f GetCursorPosition(const TextGenerationCacheEntry& entry, const Rectf& rect, int32_t index) override;
    int32_t GetCursorIndex(const TextGenerationCacheEntry& entry, const Rectf& rect, const Vector2f& point) override;
    void ClearCache() override;
    int32_t GetFittingCharacterCount(Font& font, const uint16_t* characters, int32_t count, int32_t size, int32_t style, float width) override;
};

// Registers the module object and installs the hooks; a second start changes nothing.
void StartTextRenderingModule();
// Removes the hooks, frees the module object and clears the cache.
void StopTextRenderingModule();
} // namespace TextRendering
