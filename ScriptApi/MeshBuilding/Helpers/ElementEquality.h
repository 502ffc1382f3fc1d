#pragma once
// The default equality and hash of an element type as the package's generic helpers use
// them: numbers by value, value types by their own Equals, objects by their own virtual
// equality when they declare one and by identity otherwise.

#include <cstddef>
#include <functional>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Nuvro::MeshBuilding
{
template<typename T>
struct IsScriptRef : std::false_type
{
};
template<typename U>
struct IsScriptRef<ScriptRuntime::Ref<U>> : std::true_type
{
    using element = U;
};

// Equality called on a's element: a missing a raises a null-reference error when the
// element type has its own equality; identity otherwise.
template<typename T>
bool ElementEquals(const T& a, const T& b)
{
    if constexpr (IsScriptRef<T>::value)
    {
        using U = typename IsScriptRef<T>::element;
        if constexpr (std::is_same_v<U, System::String>)
        {
            if (a.Get() == nullptr)
                ScriptRuntime::ThrowNullReferenceException();
            return b.Get() != nullptr && a.Get()->View() == b.Get()->View();
        }
        else if constexpr (requires(const U& u, const T& other) { { u.Equals(other) } -> std::convertible_to<bool>; })
        {
            if (a.Get() == nullptr)
                ScriptRuntime::ThrowNullReferenceException();
            return a.Get()->Equals(b);
        }
        else
            return a.Get() == b.Get();
    }
    else if constexpr (requires(const T& u) { { u.Equals(u) } -> std::convertible_to<bool>; })
        return a.Equals(b);
    else
        return a == b;
}

// Like ElementEquals, but a missing a equals a missing b (the default comparer's form,
// used by searches that never call a member of the element).
template<typename T>
bool DefaultEquals(const T& a, const T& b)
{
    if constexpr (IsScriptRef<T>::value)
    {
        if (a.Get() == nullptr)
            return b.Get() == nullptr;
    }
    return ElementEquals(a, b);
}

template<typename T>
size_t DefaultHash(const T& value)
{
    if constexpr (IsScriptRef<T>::value)
    {
        using U = typename IsScriptRef<T>::element;
        if (value.Get() == nullptr)
            return 0;
        if constexpr (std::is_same_v<U, System::String>)
            return std::hash<std::u16string_view>()(value.Get()->View());
        else if constexpr (requires(const U& u) { { u.GetHashCode() } -> std::convertible_to<int32_t>; })
            return static_cast<size_t>(static_cast<uint32_t>(value.Get()->GetHashCode()));
        else
            return std::hash<const void*>()(value.Get());
    }
    else if constexpr (requires(const T& u) { { u.GetHashCode() } -> std::convertible_to<int32_t>; })
        return static_cast<size_t>(static_cast<uint32_t>(value.GetHashCode()));
    else
        return std::hash<T>()(value);
}

template<typename T>
struct DefaultHasher
{
    size_t operator()(const T& value) const { return DefaultHash(value); }
};
template<typename T>
struct DefaultEqualTo
{
    bool operator()(const T& a, const T& b) const { return DefaultEquals(a, b); }
};
} // namespace Nuvro::MeshBuilding
