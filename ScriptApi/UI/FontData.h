#pragma once
// The font and layout settings of a UI text: font, size and style, best-fit bounds,
// alignment, rich text, overflow modes and line spacing. Plain fields; the text marks
// itself dirty when its own setters change them.

#include <cstdint>

#include "ScriptApi/TextRenderingModule/Font.h"

namespace NuvroEngine::UI
{
class FontData : public ScriptRuntime::Object
{
public:
    // A record with the settings of a new text.
    static Ref<FontData> defaultFontData();
    // Stored sizes brought into range: the size to 0..300, then the best-fit minimum to
    // 0..size and the maximum to size..300.
    virtual void OnAfterDeserialize();
    virtual void OnBeforeSerialize() {}

    Ref<NuvroEngine::Font> m_Font;
    int32_t m_FontSize;
    NuvroEngine::FontStyle m_FontStyle;
    bool m_BestFit;
    int32_t m_MinSize;
    int32_t m_MaxSize;
    NuvroEngine::TextAnchor m_Alignment;
    bool m_AlignByGeometry;
    bool m_RichText;
    int32_t m_HorizontalOverflow;
    int32_t m_VerticalOverflow;
    float m_LineSpacing;
};
} // namespace NuvroEngine::UI
