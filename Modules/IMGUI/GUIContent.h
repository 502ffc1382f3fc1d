#pragma once
// The native form of a script GUIContent, built for every draw or layout call: the text
// and tooltip in UTF-16 and the image as a texture's instance ID (0 for none).

#include <cstdint>
#include <string>

struct GUIContent
{
    std::u16string text;
    std::u16string tooltip;
    int32_t image = 0;
};
