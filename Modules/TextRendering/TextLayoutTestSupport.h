#pragma once
// Test support of the text layout: a static font with whole-number metrics (size 10,
// ascent 8, descent -2, line spacing 12; letters, digits, "<", ">" and "/" 10 wide, "W"
// 30 wide, the space 5 wide; the pair "AV" kerns by -2), so that layout results can be
// read off by hand, and UTF-16 texts from ASCII.

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "Modules/TextRendering/Font.h"

namespace TextRendering
{
inline std::vector<uint16_t> ToUtf16(const std::string& text)
{
    std::vector<uint16_t> out;
    for (char c : text)
        out.push_back(static_cast<uint8_t>(c));
    return out;
}

inline void AddFixedTestCharacter(Font& font, int32_t code, float advance, float width)
{
    CharacterInfo info;
    info.index = code;
    info.advance = advance;
    info.vert = Rectf(0.0f, 8.0f, width, -10.0f);
    info.uv = Rectf(float(code) / 128.0f, 0.0f, 1.0f / 128.0f, 1.0f / 16.0f);
    font.m_CharacterRects.push_back(info);
}

// Makes the font the fixed static test font and loads it.
inline void FillFixedTestFont(Font& font)
{
    font.ResetToDefaults();
    font.m_FontSize = 10;
    font.m_LineSpacing = 12.0f;
    font.m_Descent = -2.0f;
    font.GetFaceSource().ascent = 8.0f;
    font.m_ConvertCase = 0;
    for (int32_t code = '0'; code <= 'z'; ++code)
        if (code != 'W' && (std::isalnum(code) != 0 || code == '<' || code == '>' || code == '/'))
            AddFixedTestCharacter(font, code, 10.0f, 10.0f);
    AddFixedTestCharacter(font, 'W', 30.0f, 30.0f);
    AddFixedTestCharacter(font, ' ', 5.0f, 0.0f);
    font.m_KerningValues.push_back(KerningEntry{uint16_t('A'), uint16_t('V'), -2.0f});
    font.OnLoaded(1);
}

} // namespace TextRendering
