/*
 * Copies the text unit by unit into a no-parse run that restarts after each '<': "a<b" becomes
 * "<noparse>a<</noparse><noparse>b</noparse>".
 */
#include "ScriptApi/RichText/RichTextPlainText.h"

#include <string>

namespace RichText
{
ScriptRuntime::Ref<System::String> RichTextPlainText::Wrap(const ScriptRuntime::Ref<System::String>& text)
{
    std::u16string wrapped = u"<noparse>";
    if (text.Get() != nullptr)
    {
        for (char16_t c : text->View())
        {
            wrapped += c;
            if (c == u'<')
                wrapped += u"</noparse><noparse>";
        }
    }
    wrapped += u"</noparse>";
    return System::String::NewUtf16(wrapped);
}
} // namespace RichText
