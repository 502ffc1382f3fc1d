#pragma once
// The native form of a script GUIContent, built for every draw or layout call: the text
// and tooltip in UTF-16 and the image as a texture's instance ID (0 for none).

#include <cstddef>
#include <cstdint>
#include <string>

struct GUIContent
{
    std::u16string text;
    std::u16string tooltip;
    int32_t image = 0;
};

// What the conversion reads of a script GUIContent.
struct ScriptGUIContentView
{
    const char16_t* text = nullptr;
    size_t textLength = 0;
    const char16_t* tooltip = nullptr;
    size_t tooltipLength = 0;
    int32_t image = 0;
};

inline constexpr int kGUIContentSlotCount = 4;

// Converts into the next of four slots used in rotation, so that up to four converted
// contents stay valid within one call. A null content logs the warning "GUIContent is
// null. Use GUIContent.none." and converts to empty text and tooltip and no image.
const GUIContent& ConvertScriptGUIContent(const ScriptGUIContentView* content);
