/*
 * Forwards the text interface to the generation cache's functions, and ties the cache and the text
 * meshes to engine events. Starting publishes one module object and registers handlers for font
 * rebuilds, scene unloads, engine clean-up and graphics device changes. Stopping takes the same
 * handlers out before it frees the object, so a handler added to one function needs its
 * counterpart in the other.
 */
#include "Modules/TextRendering/TextRenderingModule.h"

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextGenerationCache.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace TextRendering
{
namespace
{
// Non-null exactly between a start and the next stop. Both functions test it, which makes repeated
// calls harmless.
TextRenderingModule* s_TextRenderingModule = nullptr;

void ClearCacheHandler()
{
    ClearTextGenerationCache();
}
} // namespace

TextGenerationCacheEntry* TextRenderingModule::GetGenerator(const TextGenerationRequest& request)
{
    return GetTextGenerator(request);
}

Vector2f TextRenderingModule::GetCursorPosition(const TextGenerationCacheEntry& entry, const Rectf& rect, int32_t index)
{
    // The namespace must be spelled out: the bare name would find this member function first and
    // call itself without end.
    return TextRendering::GetCursorPosition(entry, rect, index);
}

int32_t TextRenderingModule::GetCursorIndex(const TextGenerationCacheEntry& entry, const Rectf& rect, const Vector2f& point)
{
    return TextRendering::GetCursorIndex(entry, rect, point);
}

void TextRenderingModule::ClearCache()
{
    ClearTextGenerationCache();
}

int32_t TextRenderingModule::GetFittingCharacterCount(Font& font, const uint16_t* characters, int32_t count, int32_t size, int32_t style, float width)
{
    return TextRendering::GetFittingCharacterCount(font, characters, count, size, style, width);
}

void StartTextRenderingModule()
{
    if (s_TextRenderingModule != nullptr)
        return;
    s_TextRenderingModule = NuvroNew<TextRenderingModule>(kMemFont);
    SetITextRendering(s_TextRenderingModule);
    SetEngineLifecycleStep(kCleanupTextRendering, &ClearCacheHandler);
    CallbackList<>& unloaded = GetGlobalCallbacks().didUnloadSceneObjects;
    if (!unloaded.Contains(&ClearCacheHandler))
        unloaded.Register(&ClearCacheHandler);
    FontRebuildHooks hooks;
    hooks.dropTextGenerationCache = &ClearCacheHandler;
    hooks.regenerateTextMeshes = &RebuildAllTextMeshes;
    SetFontRebuildHooks(hooks);
    // A device made anew starts with empty textures, and the cache's GPU buffers go with
    // the old one.
    GfxDeviceStartupCallbacks().Register(&RebuildAllFontAtlases);
    GfxDeviceCleanupCallbacks().Register(&ClearCacheHandler);
}

void StopTextRenderingModule()
{
    if (s_TextRenderingModule == nullptr)
        return;
    SetFontRebuildHooks(FontRebuildHooks());
    GfxDeviceStartupCallbacks().Unregister(&RebuildAllFontAtlases);
    GfxDeviceCleanupCallbacks().Unregister(&ClearCacheHandler);
    GetGlobalCallbacks().didUnloadSceneObjects.Unregister(&ClearCacheHandler);
    // The slot is emptied only if it still holds this module's handler, so one installed by
    // someone else later stays. The interface pointer below is treated alike.
    if (GetEngineLifecycleStep(kCleanupTextRendering) == &ClearCacheHandler)
        SetEngineLifecycleStep(kCleanupTextRendering, nullptr);
    if (GetITextRendering() == s_TextRenderingModule)
        SetITextRendering(nullptr);
    // Freed after the interface pointer was withdrawn, and under the memory label it was allocated
    // with.
    NuvroDelete(s_TextRenderingModule, kMemFont);
    s_TextRenderingModule = nullptr;
    // The hooks are gone by now, so entries still cached are dropped by a direct call.
    ClearTextGenerationCache();
}
} // namespace TextRendering
