#pragma once
// The compare-then-store setters of the rich-text input field's properties: each answers
// whether it stored a new value. They compare as the UI components' setters do.

#include "ScriptApi/UI/UIPropertyUtility.h"

namespace RichText
{
class RichTextPropertyUtility : public ScriptRuntime::Object
{
public:
    // Equal only when the four channels compare equal as floats.
    static bool SetColor(NuvroEngine::Color* current, NuvroEngine::Color value) { return NuvroEngine::UI::UIPropertyUtility::SetColor(current, value); }
    // Both null, or equal under the current object's own equality, stores nothing.
    template<typename T>
    static bool SetClass(ScriptRuntime::Ref<T>* current, ScriptRuntime::Ref<T> value)
    {
        return NuvroEngine::UI::UIPropertyUtility::SetClass(current, std::move(value));
    }
    // The value type's equality; two NaN floats are equal.
    template<typename T>
    static bool SetValue(T* current, T value)
    {
        return NuvroEngine::UI::UIPropertyUtility::SetStruct(current, value);
    }
    template<typename T>
    static bool SetEquatable(T* current, T value)
    {
        return NuvroEngine::UI::UIPropertyUtility::SetStruct(current, value);
    }
};
} // namespace RichText
