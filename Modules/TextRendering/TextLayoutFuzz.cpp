// Lays out arbitrary text with arbitrary settings in a fixed static font: the first eight
// bytes pick the settings (rich text, wrap and height limits, anchor, best fit, sizes,
// kept lines, glyph bounds), the rest are little-endian UTF-16 units. Any input must lay
// out without reading or writing outside the layout's arrays.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextGenerationCache.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextLayoutTestSupport.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&TextRendering::RegisterFontClass);
    static TextRendering::Font* font = [] {
        TextRendering::Font* made = NewObject<TextRendering::Font>();
        TextRendering::FillFixedTestFont(*made);
        return made;
    }();
    if (size < 8)
        return 0;
    std::vector<uint16_t> text;
    for (size_t i = 8; i + 1 < size; i += 2)
        text.push_back(uint16_t(data[i] | (data[i + 1] << 8)));

    TextRendering::TextGenerationSettings settings;
    settings.text = text.data();
    settings.length = int32_t(text.size());
    settings.font = font;
    settings.richText = (data[0] & 1) != 0;
    settings.bestFit = (data[0] & 2) != 0;
    settings.widthMode = (data[0] >> 2) & 1;
    settings.heightMode = (data[0] >> 3) & 1;
    settings.keepOverflowingLines = (data[0] & 16) != 0;
    settings.alignByGlyphBounds = (data[0] & 32) != 0;
    settings.measureBounds = (data[0] & 64) != 0;
    settings.anchor = data[1] % 10;
    settings.extents = Vector2f(float(data[2]) * 2.0f, float(data[3]));
    settings.fontSize = int8_t(data[4]);
    settings.bestFitMinSize = data[5] % 64;
    settings.bestFitMaxSize = data[6];
    settings.lineSpacing = float(int8_t(data[7])) / 16.0f;
    settings.pivot = Vector2f(0.5f, 0.5f);
    TextRendering::TextGenerator generator;
    uint32_t errors = 0;
    generator.Populate(settings, errors);

    // The same text through the cache, with a wrap width and a tab size from the input.
    TextRendering::TextGenerationRequest request;
    request.text = text.data();
    request.length = int32_t(text.size());
    request.font = font;
    request.anchor = data[1] % 10;
    request.alignment = data[1] / 10 % 4;
    request.richText = settings.richText;
    request.pixelCorrect = (data[0] & 128) != 0;
    request.wrapWidth = float(data[2]);
    request.tabSize = float(data[7] % 9);
    if (TextRendering::TextGenerationCacheEntry* entry = TextRendering::GetTextGenerator(request))
    {
        TextRendering::GetCursorIndex(*entry, Rectf(0, 0, 100, 100), Vector2f(float(data[3]), float(data[4])));
        TextRendering::GetCursorPosition(*entry, Rectf(0, 0, 100, 100), int32_t(data[5]) * 64);
    }
    TextRendering::ClearTextGenerationCache();
    return 0;
}
