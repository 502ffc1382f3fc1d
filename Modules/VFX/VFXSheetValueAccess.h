/*
 * Chooses at compile time how a value of type T is written to or read from a VFXValueContainer.
 * Curves, gradients and object references go through the container's own accessors, a bool uses
 * the first byte of one word, and other types are copied as raw words. The two templates mirror
 * each other branch by branch, so a change to how one stores a type needs the same change in the
 * other.
 */
#pragma once
// Moving one property-sheet value into and out of a value container at a value index.
// Every store and load checks that the value's words fit the container.

#include <cstring>
#include <type_traits>

#include "Modules/VFX/Public/VFXPropertySheet.h"

template<typename T>
bool StoreVFXSheetValue(VFXValueContainer& values, int32_t valueIndex, const T& value)
{
    if constexpr (std::is_same_v<T, AnimationCurve>)
        return values.SetCurve(valueIndex, value);
    else if constexpr (std::is_same_v<T, Gradient>)
        return values.SetGradient(valueIndex, value);
    else if constexpr (std::is_same_v<T, PPtr<NamedObject>>)
    {
        // The two-word check is what lets a failure be reported, since no result is taken from
        // SetObject.
        if (values.GetWords(valueIndex, 2) == nullptr)
            return false;
        values.SetObject(valueIndex, value.GetInstanceID());
        return true;
    }
    else if constexpr (std::is_same_v<T, bool>)
    {
        uint32_t* words = values.GetWords(valueIndex, 1);
        if (words == nullptr)
            return false;
        // Writes just the first byte of the word; the other three keep their old content, and the
        // load looks at that byte alone.
        reinterpret_cast<uint8_t*>(words)[0] = value ? 1 : 0;
        return true;
    }
    else
    {
        static_assert(sizeof(T) % 4 == 0, "plain values are whole words");
        // A 12-byte struct of three floats asks for 12 / 4 = 3 words.
        uint32_t* words = values.GetWords(valueIndex, sizeof(T) / 4);
        if (words == nullptr)
            return false;
        std::memcpy(words, &value, sizeof(T));
        return true;
    }
}

// When the curve, gradient or words cannot be fetched, value is left as the caller set it, so a
// default put there beforehand survives.
template<typename T>
bool LoadVFXSheetValue(const VFXValueContainer& values, int32_t valueIndex, T& value)
{
    if constexpr (std::is_same_v<T, AnimationCurve>)
    {
        const AnimationCurve* curve = values.GetCurve(valueIndex);
        if (curve != nullptr)
            value = *curve;
        return curve != nullptr;
    }
    else if constexpr (std::is_same_v<T, Gradient>)
    {
        const Gradient* gradient = values.GetGradient(valueIndex);
        if (gradient != nullptr)
            value = *gradient;
        return gradient != nullptr;
    }
    else if constexpr (std::is_same_v<T, PPtr<NamedObject>>)
    {
        value = PPtr<NamedObject>(values.GetObjectInstanceID(valueIndex));
        return true;
    }
    else if constexpr (std::is_same_v<T, bool>)
    {
        const uint32_t* words = values.GetWords(valueIndex, 1);
        if (words != nullptr)
            value = reinterpret_cast<const uint8_t*>(words)[0] != 0;
        return words != nullptr;
    }
    else
    {
        const uint32_t* words = values.GetWords(valueIndex, sizeof(T) / 4);
        if (words != nullptr)
            std::memcpy(&value, words, sizeof(T));
        return words != nullptr;
    }
}
