#pragma once
// The text of a list for messages: each element's text form, joined with ", ". A null
// list, and a null element, read "null".

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
class ListText
{
public:
    static constexpr const char* kNullText = "null";
    static constexpr const char* kSeparator = ", ";

    // The text form of one element, null or boxed: a string is its own text, other
    // objects format as "{0}" does.
    static Ref<System::String> ElementText(ScriptRuntime::Object* element);
    static Ref<System::String> Join(const ScriptRuntime::Array<Ref<System::String>>& texts);
};

namespace ListTextForms
{
template<typename U>
Ref<System::String> TextOf(const Ref<U>& element)
{
    return ListText::ElementText(element.Get());
}
// Values are boxed as their class, so that they format as the object would.
template<typename T>
Ref<System::String> TextOf(const T& value)
{
    T copy = value;
    Ref<ScriptRuntime::Object> boxed(ScriptRuntime::Box(ScriptRuntime::ClassOf<T>(), &copy));
    return ListText::ElementText(boxed.Get());
}
} // namespace ListTextForms

template<typename T>
Ref<System::String> JoinListText(System::Collections::Generic::List<T>* list)
{
    if (list == nullptr)
        return System::String::New(ListText::kNullText);
    const int32_t count = list->Count();
    Ref<ScriptRuntime::Array<Ref<System::String>>> texts = ScriptRuntime::NewArray<Ref<System::String>>(count);
    for (int32_t i = 0; i < count; ++i)
        (*texts)[i] = ListTextForms::TextOf((*list)[i]);
    return ListText::Join(*texts);
}
} // namespace NuvroEngine
