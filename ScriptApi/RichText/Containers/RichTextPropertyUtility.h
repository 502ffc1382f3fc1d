#pragma once
// The compare-then-store setters of the rich-text input field's properties: each answers
// whether it stored a new value. They compare as the UI components' setters do. Beside
// them the package's array growth rules and the get-or-add component lookup.

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfoArrays.h"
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

    // The array (which must exist) at the next power of two above its length, its
    // elements kept.
    template<typename T>
    static void GrowArray(ScriptRuntime::Ref<ScriptRuntime::Array<T>>& array)
    {
        RichResizeArray(array, RichNextPowerOfTwo(array->Length() + 1));
    }
    // Always reallocated to the block size for the size: the next power of two up to
    // 1024, else the size plus 256.
    template<typename T>
    static void ResizeArray(ScriptRuntime::Ref<ScriptRuntime::Array<T>>& array, int32_t size)
    {
        RichTextInfoResize(array, size);
    }
    // Rounded to the block size or exactly the size; an array of that length stays.
    template<typename T>
    static void ResizeArray(ScriptRuntime::Ref<ScriptRuntime::Array<T>>& array, int32_t size, bool rounded)
    {
        RichTextInfoResize(array, size, rounded);
    }
    // The object's component of the type, a new one when it has none or it was destroyed.
    template<typename T>
    static ScriptRuntime::Ref<T> GetOrAddComponent(NuvroEngine::GameObject* gameObject)
    {
        ScriptRuntime::Ref<T> found = gameObject->GetComponent<T>();
        if (found == nullptr)
            found = gameObject->AddComponent<T>();
        return found;
    }
};
} // namespace RichText
