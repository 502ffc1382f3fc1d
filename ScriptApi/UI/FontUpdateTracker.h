#pragma once
// The texts that draw with each font, so that when a font rebuilds its glyph texture
// every text using it regenerates. The tracker listens to the fonts' rebuild event only
// while it tracks some text.

#include <unordered_map>

#include "ScriptApi/TextRenderingModule/Font.h"
#include "ScriptApi/UI/IndexedSet.h"

namespace NuvroEngine::UI
{
class Text;

class FontUpdateTracker
{
public:
    // Nothing for a text without a font, or one tracked already.
    static void TrackText(Text* text);
    // Untracks under the text's current font: call before the font changes.
    static void UntrackText(Text* text);
    // The rebuild event's handler: every text of the font, in tracking order, is told.
    static void RebuildForFont(Ref<NuvroEngine::Font> font);
    static int32_t TrackedFontCount();
    // Forgets every text and stops listening; tests reset it before the runtime stops.
    static void ResetForTests();
};
} // namespace NuvroEngine::UI
