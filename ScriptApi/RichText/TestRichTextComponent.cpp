/*
 * Turns a parsing buffer into character records for tests and logs the hooks it is called through.
 * One walk over the buffer offers each possible tag to the base's parser; sprite tags and plain
 * characters fill the next free record. The final count goes to the text info, to a recorded field
 * and back to the caller.
 */
#include "ScriptApi/RichText/TestRichTextComponent.h"

#include "ScriptApi/RichText/RichUpdateManager.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace RichText
{
void TestRichTextComponent::InternalUpdate()
{
    if (dequeueOnUpdate)
        RichUpdateManager::DequeueTextUpdate(this);
    hooks.push_back("InternalUpdate " + name);
}

int32_t TestRichTextComponent::SizeCharacterStorage(ScriptRuntime::Ref<ParsingBuffer> buffer)
{
    hooks.push_back("SizeCharacterStorage");
    if (m_textInfo.Get() == nullptr)
    {
        m_textInfo = ScriptRuntime::New<RichTextInfo>();
        m_textInfo->ctor();
    }
    ResetTagLayoutState();
    int32_t count = 0;
    for (int32_t i = 0; buffer.Get() != nullptr && i < buffer->Length() && (*buffer)[i].unicode != 0; ++i)
    {
        const int32_t code = (*buffer)[i].unicode;
        int32_t end = 0;
        bool isSprite = false;
        if (code == '<' && m_isRichText)
        {
            // Cleared before the parse, so that a 1 afterwards can only come from this tag.
            textElementType = 0;
            if (ParseTag(*buffer, i + 1, end))
            {
                // The loop's own increment steps past the tag: with '<' at 3 and end at 7, reading
                // resumes at 8. A rejected tag falls through and its '<' gets a record.
                i = end;
                if (textElementType != 1)
                    continue;
                isSprite = true;
            }
        }
        if (m_textInfo->characterInfo.Get() == nullptr || count >= m_textInfo->characterInfo->Length())
            RichTextInfo::Resize(m_textInfo->characterInfo, count + 1, true);
        RichCharacterInfo& record = (*m_textInfo->characterInfo)[count];
        // The array outlives the call, so what an earlier text left in the record is wiped first.
        record = RichCharacterInfo{};
        record.character = static_cast<char16_t>(code);
        record.fontAsset = m_fontAsset;
        if (isSprite)
        {
            record.elementType = 1;
            record.spriteAsset = currentSpriteAsset;
            record.spriteIndex = spriteIndex;
            ++count;
            continue;
        }
        // Stays null without a font asset or lookup table; the character is counted all the same.
        ScriptRuntime::Ref<RichCharacterEntry> entry;
        if (m_fontAsset.Get() != nullptr && m_fontAsset->characterLookup().Get() != nullptr)
            m_fontAsset->characterLookup()->TryGetValue(static_cast<uint32_t>(code), &entry);
        record.textElement = entry;
        ++count;
    }
    m_textInfo->characterCount = count;
    sizedCharacters = count;
    return count;
}
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::TestRichTextComponent, RichText::RichTextBase, "Tests.dll", "RichText.Tests", "TestRichTextComponent") {}
NUVRO_SCRIPT_CLASS(RichText::TestPreparedRichText, RichText::TestRichTextComponent, "Tests.dll", "RichText.Tests", "TestPreparedRichText") {}
