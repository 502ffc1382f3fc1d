/*
 * Both entry points, setting the text and rebuilding the mesh, end in LayOut, which scans the
 * stored text once into local lists of characters and lines. It then publishes those lists in
 * m_textInfo, derives the words and the preferred size from them and raises the regenerated event
 * last. Because the dirty notifications do nothing, a change to the column count shows only after
 * the next text assignment or rebuild.
 */
#pragma once
// Test support: a text component laid out on a grid at once whenever its text is set or
// its mesh rebuilt. Each character (a surrogate pair is one) is 10 wide and has a record;
// with rich text on, a '<' ... '>' run is a tag and has none. A line feed ends its line
// (it belongs to that line); lines are 20 high, baselines going down from -16. A
// zero-width space takes no width. With a column count a line also ends after that many
// characters. A word is a run of letters and digits. The preferred size is the laid-out one; each layout ends by announcing that
// the text was regenerated, as the components' layouts do.

#include <algorithm>
#include <string>
#include <vector>

#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextEvents.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"

namespace RichText
{
class TestMonospaceRichText : public RichTextBase
{
public:
    static constexpr float kAdvance = 10.0f;
    static constexpr float kLineHeight = 20.0f;

    void set_text(ScriptRuntime::Ref<System::String> value) override
    {
        // The base setter has to run first, since LayOut reads m_text and not the argument.
        RichTextBase::set_text(std::move(value));
        LayOut();
    }
    void RebuildMeshNow() override
    {
        ++rebuilds;
        LayOut();
    }
    void FlagVerticesDirty() override {}
    void FlagLayoutDirty() override {}
    void FlagMaterialDirty() override {}

    void LayOut()
    {
        // A null text is laid out like an empty one: no characters, one line.
        const std::u16string_view units = m_text.Get() != nullptr ? m_text->View() : std::u16string_view();
        std::vector<RichCharacterInfo> characters;
        std::vector<RichLineInfo> lines(1);
        int32_t line = 0;
        float x = 0.0f;
        bool lineOpen = false;
        for (size_t i = 0; i < units.size();)
        {
            if (m_isRichText && units[i] == u'<')
            {
                const size_t close = units.find(u'>', i);
                // A '<' opens a tag only if a '>' follows with no other '<' between them. In
                // "a<b<i>c" the first '<' is laid out as a character, "<i>" is skipped, and the
                // records are a, <, b and c.
                if (close != std::u16string_view::npos && units.substr(i + 1, close - i - 1).find(u'<') == std::u16string_view::npos)
                {
                    i = close + 1;
                    continue;
                }
            }
            if (columns > 0 && lineOpen && x >= kAdvance * static_cast<float>(columns))
            {
                ++line;
                lines.emplace_back();
                x = 0.0f;
                lineOpen = false;
            }
            // A pair gives one record that keeps only the high unit as its character, with the
            // string length 2; a high surrogate that ends the text counts as a single unit.
            const bool pair = RichTextParsingUtilities::IsHighSurrogate(units[i]) && i + 1 < units.size();
            RichCharacterInfo character{};
            character.character = units[i];
            character.index = static_cast<int32_t>(i);
            character.stringLength = pair ? 2 : 1;
            character.lineNumber = line;
            character.origin = x;
            const float width = units[i] == u'\u200B' ? 0.0f : kAdvance;
            character.xAdvance = x + width;
            character.ascender = -kLineHeight * static_cast<float>(line);
            character.descender = character.ascender - kLineHeight;
            character.isVisible = units[i] != u' ' && units[i] != u'\n' && width > 0.0f;
            character.bottomLeft = NuvroEngine::Vector3{character.origin, character.descender, 0.0f};
            character.topRight = NuvroEngine::Vector3{character.xAdvance, character.ascender, 0.0f};
            character.topLeft = NuvroEngine::Vector3{character.origin, character.ascender, 0.0f};
            character.bottomRight = NuvroEngine::Vector3{character.xAdvance, character.descender, 0.0f};
            if (!lineOpen)
                lines[static_cast<size_t>(line)].firstCharacterIndex = static_cast<int32_t>(characters.size());
            lineOpen = true;
            lines[static_cast<size_t>(line)].lastCharacterIndex = static_cast<int32_t>(characters.size());
            characters.push_back(character);
            x += width;
            i += pair ? 2 : 1;
            if (character.character == u'\n')
            {
                // The next line opens at once, so a text ending in a line feed has a further,
                // empty line. For "a\n" that line's first and last index are both 2, one past the
                // final record.
                ++line;
                lines.emplace_back();
                lines.back().firstCharacterIndex = static_cast<int32_t>(characters.size());
                lines.back().lastCharacterIndex = static_cast<int32_t>(characters.size());
                x = 0.0f;
                lineOpen = false;
            }
        }
        // The info object is kept between layouts while its arrays are replaced, so an array
        // fetched earlier still shows the earlier layout.
        if (m_textInfo == nullptr)
            m_textInfo = ScriptRuntime::New<RichTextInfo>();
        m_textInfo->characterCount = static_cast<int32_t>(characters.size());
        // The array has at least one slot even for an empty text; characterCount tells how many
        // are filled.
        m_textInfo->characterInfo = ScriptRuntime::NewArray<RichCharacterInfo>(std::max<int32_t>(1, static_cast<int32_t>(characters.size())));
        for (size_t i = 0; i < characters.size(); ++i)
            (*m_textInfo->characterInfo)[static_cast<int32_t>(i)] = characters[i];
        m_textInfo->lineCount = static_cast<int32_t>(lines.size());
        m_textInfo->lineInfo = ScriptRuntime::NewArray<RichLineInfo>(static_cast<int32_t>(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i)
        {
            lines[i].baseline = -16.0f - kLineHeight * static_cast<float>(i);
            lines[i].ascender = -kLineHeight * static_cast<float>(i);
            lines[i].descender = lines[i].ascender - kLineHeight;
            lines[i].characterCount = lines[i].lastCharacterIndex - lines[i].firstCharacterIndex + 1;
            (*m_textInfo->lineInfo)[static_cast<int32_t>(i)] = lines[i];
        }
        std::vector<RichWordInfo> words;
        for (size_t i = 0; i < characters.size(); ++i)
        {
            const char16_t c = characters[i].character;
            const bool inWord = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
            if (!inWord)
                continue;
            // A word goes on only if the last one ended at the record just before. "ab, c" gives
            // the words 0 to 1 and 4 to 4. Tags have no records, so "a<b>c" is a single word.
            if (words.empty() || words.back().lastCharacterIndex + 1 != static_cast<int32_t>(i))
                words.push_back(RichWordInfo{nullptr, static_cast<int32_t>(i), static_cast<int32_t>(i), 0});
            words.back().lastCharacterIndex = static_cast<int32_t>(i);
            ++words.back().characterCount;
        }
        m_textInfo->wordCount = static_cast<int32_t>(words.size());
        m_textInfo->wordInfo = ScriptRuntime::NewArray<RichWordInfo>(std::max<int32_t>(1, static_cast<int32_t>(words.size())));
        for (size_t i = 0; i < words.size(); ++i)
            (*m_textInfo->wordInfo)[static_cast<int32_t>(i)] = words[i];
        float widest = 0.0f;
        // A line feed's own advance counts too, so "ab\n" is 30 wide.
        for (const RichCharacterInfo& character : characters)
            widest = std::max(widest, character.xAdvance);
        m_preferredWidth = widest;
        m_preferredHeight = kLineHeight * static_cast<float>(lines.size());
        m_isPreferredWidthDirty = false;
        m_isPreferredHeightDirty = false;
        // Raised last, so that a listener reads the finished info and sizes.
        RichTextEvents::RaiseTextRegenerated(ScriptRuntime::Ref<NuvroEngine::Object>(this));
    }

    // Counts RebuildMeshNow calls only; setting the text lays out without raising it.
    int32_t rebuilds = 0;
    int32_t columns = 0;
};
} // namespace RichText
