#pragma once
// Exact-type lookups over the game's lists of script objects (status timers, items,
// entries). A type matches only when the object's own type is T: a subclass of T does
// not. The tests compare type identities only, so a lookup allocates nothing but the
// list a caller asks for. Kept below every game library, so that the owners of those
// lists (figures, battle sides, catalogs) carry the typed members themselves.

#include <cstdint>
#include <typeinfo>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
// Raises the runtime's invalid-cast error.
[[noreturn]] void RaiseInvalidCast();

template<typename T>
struct ExactType
{
    // A null object raises the null-reference error.
    static bool Matches(const ScriptRuntime::Object* object)
    {
        if (object == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        return typeid(*object) == typeid(T);
    }
    // Null stays null; an object of another type raises the invalid-cast error.
    static ScriptRuntime::Ref<T> Cast(const ScriptRuntime::Ref<ScriptRuntime::Object>& object)
    {
        if (object.Get() == nullptr)
            return nullptr;
        if (!Matches(object.Get()))
            RaiseInvalidCast();
        return ScriptRuntime::Ref<T>(static_cast<T*>(object.Get()));
    }
};

class TypedLookups
{
public:
    template<typename T>
    using ListRef = ScriptRuntime::Ref<System::Collections::Generic::List<T>>;

    // The first element of exactly type T, or null. A null list raises null-reference.
    template<typename T, typename E>
    static ScriptRuntime::Ref<T> FirstOfType(const ListRef<ScriptRuntime::Ref<E>>& list)
    {
        for (const ScriptRuntime::Ref<E>& element : Checked(list))
            if (ExactType<T>::Matches(element.Get()))
                return ScriptRuntime::Ref<T>(static_cast<T*>(element.Get()));
        return nullptr;
    }
    template<typename T, typename E>
    static bool HasOfType(const ListRef<ScriptRuntime::Ref<E>>& list)
    {
        return FirstOfType<T>(list) != nullptr;
    }
    // Ends the first element of exactly type T (its End); false when there is none.
    template<typename T, typename E>
    static bool EndFirstOfType(const ListRef<ScriptRuntime::Ref<E>>& list)
    {
        ScriptRuntime::Ref<T> found = FirstOfType<T>(list);
        if (found == nullptr)
            return false;
        found->End();
        return true;
    }
    // A new list of every element of exactly type T, in list order; empty, never null.
    template<typename T, typename E>
    static ListRef<ScriptRuntime::Ref<T>> AllOfType(const ListRef<ScriptRuntime::Ref<E>>& list)
    {
        ListRef<ScriptRuntime::Ref<T>> result = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<T>>>();
        for (const ScriptRuntime::Ref<E>& element : Checked(list))
            if (ExactType<T>::Matches(element.Get()))
                result->Add(ScriptRuntime::Ref<T>(static_cast<T*>(element.Get())));
        return result;
    }
    // The same, kept as the list's own element type (item lists hand out their base).
    template<typename T, typename E>
    static ListRef<ScriptRuntime::Ref<E>> AllOfTypeAsBase(const ListRef<ScriptRuntime::Ref<E>>& list)
    {
        ListRef<ScriptRuntime::Ref<E>> result = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<E>>>();
        for (const ScriptRuntime::Ref<E>& element : Checked(list))
            if (ExactType<T>::Matches(element.Get()))
                result->Add(element);
        return result;
    }

private:
    template<typename L>
    static L& Checked(const ScriptRuntime::Ref<L>& list)
    {
        if (list.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        return *list.Get();
    }
};
} // namespace Game::Core
