#pragma once
// Test support: a rich text whose layout is a fixed grid, so that a box's sizes can be
// worked out by hand. Every UTF-16 unit of the text is one visible character 10 wide and
// 20 high, placed left to right and wrapped onto a new line once a line holds
// `charactersPerLine`; each layout (a mesh rebuild) is counted.

#include <algorithm>

#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Story
{
class TestLaidOutText : public RichText::RichTextBase
{
public:
    static constexpr float kCharacterWidth = 10.0f;
    static constexpr float kLineHeight = 20.0f;

    void RebuildMeshNow() override
    {
        ++layouts;
        if (m_textInfo.Get() == nullptr)
            m_textInfo = ScriptRuntime::New<RichText::RichTextInfo>();
        const int32_t count = m_text.Get() != nullptr ? m_text->Length() : 0;
        RichText::RichTextInfo::Resize(m_textInfo->characterInfo, std::max(count, 1));
        m_textInfo->characterCount = count;
        for (int32_t i = 0; i < count; ++i)
        {
            RichText::RichCharacterInfo& character = (*m_textInfo->characterInfo)[i];
            const float x = kCharacterWidth * static_cast<float>(i % charactersPerLine);
            const float top = -kLineHeight * static_cast<float>(i / charactersPerLine);
            character.isVisible = true;
            character.bottomLeft = NuvroEngine::Vector3{x, top - kLineHeight, 0.0f};
            character.topRight = NuvroEngine::Vector3{x + kCharacterWidth, top, 0.0f};
            character.xAdvance = x + kCharacterWidth;
            character.ascender = top;
            character.descender = top - kLineHeight;
        }
    }

    int32_t charactersPerLine = 1000;
    int layouts = 0;
};
} // namespace Game::Story
