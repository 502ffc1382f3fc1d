/*
 * Keeps a map from each font to the texts drawing with it and passes a font's texture rebuild on
 * to those texts. The map being empty or not also tells whether the rebuild event is subscribed,
 * so tracking, untracking and the reset all test it at the moment it changes.
 */
#include "ScriptApi/UI/FontUpdateTracker.h"

#include <vector>

#include "ScriptApi/UI/Text.h"

namespace NuvroEngine::UI
{
namespace
{
struct Tracked
{
    // Held so that the font's address names it for as long as the entry lasts.
    Ref<ScriptRuntime::Object> font;
    // Never left empty: UntrackText drops the entry with its last text.
    IndexedSet<Ref<Text>> texts;
};
std::unordered_map<const ScriptRuntime::Object*, Tracked>& TrackedTexts()
{
    static std::unordered_map<const ScriptRuntime::Object*, Tracked> tracked;
    return tracked;
}
// One handler object serves both subscribing and unsubscribing.
const NuvroEngine::Font::TextureRebuiltEvent::Handler& Listener()
{
    static const NuvroEngine::Font::TextureRebuiltEvent::Handler handler(&FontUpdateTracker::RebuildForFont);
    return handler;
}
} // namespace

void FontUpdateTracker::TrackText(Text* text)
{
    NuvroEngine::Font* font = text != nullptr ? text->font().Get() : nullptr;
    if (font == nullptr)
        return;
    auto& tracked = TrackedTexts();
    auto found = tracked.find(font);
    if (found == tracked.end())
    {
        // Tested before the insertion, so only the first font subscribes; a second font finds the
        // map filled and adds no second listener.
        if (tracked.empty())
            NuvroEngine::Font::add_TextureRebuilt(Listener());
        found = tracked.emplace(font, Tracked{Ref<ScriptRuntime::Object>(font), {}}).first;
    }
    found->second.texts.AddUnique(Ref<Text>(text));
}

void FontUpdateTracker::UntrackText(Text* text)
{
    NuvroEngine::Font* font = text != nullptr ? text->font().Get() : nullptr;
    if (font == nullptr)
        return;
    auto& tracked = TrackedTexts();
    auto found = tracked.find(font);
    if (found == tracked.end())
        return;
    found->second.texts.Remove(Ref<Text>(text));
    if (found->second.texts.Count() != 0)
        return;
    // Erasing the entry also releases the font it held. The emptiness test has to follow, since it
    // asks whether this was the last font.
    tracked.erase(found);
    if (tracked.empty())
        NuvroEngine::Font::remove_TextureRebuilt(Listener());
}

void FontUpdateTracker::RebuildForFont(Ref<NuvroEngine::Font> font)
{
    auto& tracked = TrackedTexts();
    auto found = tracked.find(font.Get());
    if (found == tracked.end())
        return;
    // A text's handler may untrack texts of this font: walk a copy.
    std::vector<Ref<Text>> texts;
    // The copy also keeps the texts referenced if the entry is erased during the walk. A text
    // untracked by an earlier handler is still told in this round.
    texts.reserve(static_cast<size_t>(found->second.texts.Count()));
    for (int32_t i = 0; i < found->second.texts.Count(); ++i)
        texts.push_back(found->second.texts[i]);
    for (const Ref<Text>& text : texts)
        text->HandleFontTextureRebuilt();
}

int32_t FontUpdateTracker::TrackedFontCount()
{
    return static_cast<int32_t>(TrackedTexts().size());
}

void FontUpdateTracker::ResetForTests()
{
    // Has to come before the clear, which would hide that a listener is subscribed.
    if (!TrackedTexts().empty())
        NuvroEngine::Font::remove_TextureRebuilt(Listener());
    TrackedTexts().clear();
}
} // namespace NuvroEngine::UI
