/*
 * Turns single elements into text and joins the texts in two passes: the list template in the
 * header first collects one string per element, then Join puts them together.
 */
#include "ScriptApi/CoreModule/ListText.h"

#include <string>

#include "ScriptApi/CoreModule/BindingAttributes.h"

namespace NuvroEngine
{
Ref<System::String> ListText::ElementText(ScriptRuntime::Object* element)
{
    if (element == nullptr)
        return System::String::New(kNullText);
    // A string is returned as the same object, without a copy or a trip through the formatter.
    if (ScriptRuntime::GetObjectClass(element) == ScriptRuntime::ClassOf<System::String>())
        return Ref<System::String>(static_cast<System::String*>(element));
    Ref<ScriptRuntime::Array<Ref<ScriptRuntime::Object>>> arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(1);
    (*arguments)[0] = Ref<ScriptRuntime::Object>(element);
    return NuvroString::Format(System::String::New("{0}"), arguments);
}

Ref<System::String> ListText::Join(const ScriptRuntime::Array<Ref<System::String>>& texts)
{
    std::u16string joined;
    std::u16string separator;
    for (const char* character = kSeparator; *character != '\0'; ++character)
        separator += static_cast<char16_t>(*character);
    for (int32_t i = 0; i < texts.Length(); ++i)
    {
        if (i != 0)
            joined += separator;
        // A null entry adds no text but keeps its separator; JoinListText never leaves one, as
        // ElementText turns null elements into "null".
        if (const System::String* text = texts[i].Get())
            joined += text->View();
    }
    return System::String::NewUtf16(joined);
}
} // namespace NuvroEngine
