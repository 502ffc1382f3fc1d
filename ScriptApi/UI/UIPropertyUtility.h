#pragma once
// The compare-then-store setters behind the UI components' properties. Each answers
// whether it stored a new value, so that a property marks its component dirty, or
// refreshes it, only on a change.

#include <cmath>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine::UI
{
class UIPropertyUtility : public ScriptRuntime::Object
{
public:
    // Equal only when the four channels compare equal, so a NaN channel always stores.
    static bool SetColor(Color* current, Color value)
    {
        if (current->r == value.r && current->g == value.g && current->b == value.b && current->a == value.a)
            return false;
        *current = value;
        return true;
    }

    // The value type's own equality; for floats NaN equals NaN, as a boxed float's does.
    template<typename T>
    static bool SetStruct(T* current, T value)
    {
        if (StructEquals(*current, value))
            return false;
        *current = value;
        return true;
    }

    // Equal when both are null, or under the current object's equality: for engine
    // objects the engine's, under which a destroyed object equals null.
    template<typename T>
    static bool SetClass(ScriptRuntime::Ref<T>* current, ScriptRuntime::Ref<T> value)
    {
        T* held = current->Get();
        if (held == nullptr ? value.Get() == nullptr : ClassEquals(held, value.Get()))
            return false;
        *current = std::move(value);
        return true;
    }

private:
    template<typename T>
    static bool StructEquals(const T& a, const T& b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return a == b || (std::isnan(a) && std::isnan(b));
        else if constexpr (requires { a.Equals(b); })
            return a.Equals(b);
        else
            return a == b;
    }

    template<typename T>
    static bool ClassEquals(T* held, T* value)
    {
        if constexpr (std::is_base_of_v<NuvroEngine::Object, T>)
            return held->Equals(value);
        else
            return held == value;
    }
};
} // namespace NuvroEngine::UI
