/*
 * Defines one specialisation per item count, each carrying what the runtime needs to treat it as a
 * constructed generic class. InflateScriptClass passes the item classes, the instance size, a
 * construct function and Traverse to InflateSimpleTuple. Traverse then reports the items through
 * VisitItem, and ToString formats them through ItemText; both helpers choose their behaviour from
 * the item's type at compile time. An added item therefore has to appear in the class arguments,
 * Traverse, the constructor and ToString alike.
 */
#pragma once
// Small generic records of two, three or four public items, for operations that return
// pairs (a face with an edge, an angle with a point). Script references among the items are
// shown to the collector; ToString joins the items' own texts.

#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MeshBuilding/Helpers/ElementEquality.h"

namespace Nuvro::MeshBuilding
{
namespace SimpleTupleDetail
{
// The constructed class of the generic definition of that many items.
ScriptRuntime::Class* InflateSimpleTuple(int itemCount, const std::vector<ScriptRuntime::Class*>& arguments, uint32_t instanceSize,
                                         ScriptRuntime::ConstructFunction construct, ScriptRuntime::TraverseFunction traverse);
// An item's text; a missing reference raises the null-reference error.
template<typename T>
std::string ItemText(const T& item)
{
    // The branches are chosen at compile time, so an item type needs to support only the calls in
    // its own branch.
    if constexpr (IsScriptRef<T>::value)
    {
        if (item.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        // Strings are taken as they are. Other referenced types use their C++ ToString if they
        // declare one, and failing that the full name of the object's runtime class.
        if constexpr (std::is_same_v<typename IsScriptRef<T>::element, System::String>)
            return item->ToUtf8();
        else if constexpr (requires { item->ToString(); })
            return item->ToString()->ToUtf8();
        else
            return ScriptRuntime::GetObjectClass(item.Get())->FullName();
    }
    else if constexpr (std::is_arithmetic_v<T>)
    {
        // Plain numbers have no ToString member, so they are formatted here. In the integer branch
        // a bool prints as 1 or 0 and a char as its code.
        if constexpr (std::is_floating_point_v<T>)
        {
            char text[32];
            // %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5" and
            // 1234567.0 gives "1.23457e+06". Output that short fits the buffer with room to spare.
            std::snprintf(text, sizeof(text), "%g", static_cast<double>(item));
            return text;
        }
        else
            return std::to_string(item);
    }
    else
        return item.ToString()->ToUtf8();
}
// Passes the visitor the address of the reference slot, not a copy of the reference. The cast
// relies on a Ref being laid out as a single object pointer. Items that are not themselves a Ref
// are skipped, and for them the function compiles to nothing.
template<typename T>
void VisitItem(T& item, ScriptRuntime::ReferenceVisitor& visitor)
{
    if constexpr (IsScriptRef<T>::value)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&item));
}
} // namespace SimpleTupleDetail

// Declared but not defined, so a tuple of any count without a specialisation below fails to
// compile.
template<typename... Items>
class SimpleTuple;

template<typename T1, typename T2>
class SimpleTuple<T1, T2> final : public ScriptRuntime::Object
{
public:
    // The argument classes must follow the order of the template parameters, since they identify
    // the constructed class. The size is that of this specialisation and so varies with the item
    // types.
    static ScriptRuntime::Class* InflateScriptClass()
    {
        return SimpleTupleDetail::InflateSimpleTuple(2, {ScriptRuntime::ClassOfValue<T1>(), ScriptRuntime::ClassOfValue<T2>()}, sizeof(SimpleTuple),
                                                     &ScriptRuntime::ConstructInstance<SimpleTuple>, &Traverse);
    }
    // The cast is unchecked, so this function may be given only objects of this very
    // specialisation; InflateScriptClass registers it for that class alone.
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
    {
        auto* self = static_cast<SimpleTuple*>(object);
        // Each item has its own visit. A reference left out would stay hidden from the collector
        // while the tuple still holds it.
        SimpleTupleDetail::VisitItem(self->item1, visitor);
        SimpleTupleDetail::VisitItem(self->item2, visitor);
    }
    // Leaves the items as their initialisers set them, so numbers start at zero.
    void ctor() {}
    // The items arrive by value and are moved into place, which saves a second copy of strings and
    // references.
    void ctor(T1 first, T2 second)
    {
        item1 = std::move(first);
        item2 = std::move(second);
    }
    // An int 3 and a float 0.5 give "(3, 0.5)". A null reference among the items raises an error
    // instead of printing as blank.
    ScriptRuntime::Ref<System::String> ToString() const
    {
        return System::String::New("(" + SimpleTupleDetail::ItemText(item1) + ", " + SimpleTupleDetail::ItemText(item2) + ")");
    }

    // The braces value-initialise the item, so an arithmetic type does not start out indeterminate
    // after the empty constructor.
    T1 item1{};
    T2 item2{};
};

template<typename T1, typename T2, typename T3>
class SimpleTuple<T1, T2, T3> final : public ScriptRuntime::Object
{
public:
    static ScriptRuntime::Class* InflateScriptClass()
    {
        // The count passed first selects the generic definition and has to agree with the number
        // of classes in the list.
        return SimpleTupleDetail::InflateSimpleTuple(3, {ScriptRuntime::ClassOfValue<T1>(), ScriptRuntime::ClassOfValue<T2>(), ScriptRuntime::ClassOfValue<T3>()},
                                                     sizeof(SimpleTuple), &ScriptRuntime::ConstructInstance<SimpleTuple>, &Traverse);
    }
    // Works as in the pair, with a third visit for the added item.
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
    {
        auto* self = static_cast<SimpleTuple*>(object);
        SimpleTupleDetail::VisitItem(self->item1, visitor);
        SimpleTupleDetail::VisitItem(self->item2, visitor);
        SimpleTupleDetail::VisitItem(self->item3, visitor);
    }
    void ctor() {}
    void ctor(T1 first, T2 second, T3 third)
    {
        item1 = std::move(first);
        item2 = std::move(second);
        item3 = std::move(third);
    }
    ScriptRuntime::Ref<System::String> ToString() const
    {
        return System::String::New("(" + SimpleTupleDetail::ItemText(item1) + ", " + SimpleTupleDetail::ItemText(item2) + ", " + SimpleTupleDetail::ItemText(item3) + ")");
    }

    T1 item1{};
    T2 item2{};
    T3 item3{};
};

template<typename T1, typename T2, typename T3, typename T4>
class SimpleTuple<T1, T2, T3, T4> final : public ScriptRuntime::Object
{
public:
    static ScriptRuntime::Class* InflateScriptClass()
    {
        // The literal 4, the four classes and the four visits in Traverse describe the same layout
        // and must change together.
        return SimpleTupleDetail::InflateSimpleTuple(
            4, {ScriptRuntime::ClassOfValue<T1>(), ScriptRuntime::ClassOfValue<T2>(), ScriptRuntime::ClassOfValue<T3>(), ScriptRuntime::ClassOfValue<T4>()},
            sizeof(SimpleTuple), &ScriptRuntime::ConstructInstance<SimpleTuple>, &Traverse);
    }
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
    {
        auto* self = static_cast<SimpleTuple*>(object);
        SimpleTupleDetail::VisitItem(self->item1, visitor);
        SimpleTupleDetail::VisitItem(self->item2, visitor);
        SimpleTupleDetail::VisitItem(self->item3, visitor);
        SimpleTupleDetail::VisitItem(self->item4, visitor);
    }
    void ctor() {}
    void ctor(T1 first, T2 second, T3 third, T4 fourth)
    {
        item1 = std::move(first);
        item2 = std::move(second);
        item3 = std::move(third);
        item4 = std::move(fourth);
    }
    // Items are joined in declaration order with ", " between them, so 1, 2, 3 and 4 give "(1, 2,
    // 3, 4)".
    ScriptRuntime::Ref<System::String> ToString() const
    {
        return System::String::New("(" + SimpleTupleDetail::ItemText(item1) + ", " + SimpleTupleDetail::ItemText(item2) + ", " + SimpleTupleDetail::ItemText(item3) + ", " +
                                   SimpleTupleDetail::ItemText(item4) + ")");
    }

    T1 item1{};
    T2 item2{};
    T3 item3{};
    T4 item4{};
};
} // namespace Nuvro::MeshBuilding
