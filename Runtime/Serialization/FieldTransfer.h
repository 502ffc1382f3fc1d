/*
 * Lets one templated field list serve five different passes without virtual calls: the adapters
 * share method names and argument shapes, so each call in a list must compile for every adapter it
 * is run with. A slot made by the macro at the end runs the base class first, then wraps its
 * transfer object in a local adapter and passes that to TransferFields. Containers hand their
 * elements to a callback, which calls back into the same adapter, so nesting follows the call
 * stack. The stream passes match fields by order alone, while names matter to the type tree and
 * the checked read. Stream read failures are not returned but kept in the transfer object, which
 * the container loops poll.
 */
#pragma once
// One field list for all five visitors. A class writes its fields once, as a template
// over a field visitor:
//
//   template<typename Fields>
//   void MyClass::TransferFields(Fields& fields)
//   {
//       fields.Basic("m_Count", m_Count);
//       fields.String("m_Title", m_Title);
//       fields.Array("m_Items", m_Items, [&](int32_t& item) { fields.Basic("data", item); });
//       fields.Align();
//   }
//
// and each transfer slot runs it with the matching adapter below (TypeTreeFields,
// StreamWriteFields, StreamReadFields, CheckedReadFields, RemapFields). Value types
// with TransferTypeTree/TransferWrite/TransferFastRead/TransferCheckedRead overloads
// (see Runtime/SerializedValues/ValueTypeTransfers.h) go through Value(). Arrays
// ("vector"), sets and maps are an int32 count and the elements; Align pads to 4 in
// the stream and marks the last field in the type tree.

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace field_transfer_detail
{
// Picks the stored type name at compile time by exact type. An integer type that is none of the
// fixed-width aliases, or a const-qualified type, ends in the static_assert. TypeTreeFields
// records these strings and CheckedReadFields asks for them again, so changing one changes what
// data written earlier is compared with.
template<typename T>
constexpr const char* BasicTypeName()
{
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_same_v<T, int8_t>)
        return "SInt8";
    else if constexpr (std::is_same_v<T, uint8_t>)
        return "UInt8";
    else if constexpr (std::is_same_v<T, int16_t>)
        return "SInt16";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return "UInt16";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "unsigned int";
    else if constexpr (std::is_same_v<T, int64_t>)
        return "SInt64";
    else if constexpr (std::is_same_v<T, uint64_t>)
        return "UInt64";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_enum_v<T>)
        return BasicTypeName<std::underlying_type_t<T>>(); // an enum is stored as its underlying integer
    else
    {
        // The condition depends on T, so it fires only when the chain reaches this branch with
        // something other than double, such as a pointer or a struct.
        static_assert(std::is_same_v<T, double>, "not a basic serialized type");
        return "double";
    }
}

// Room for the first elements of a stored count: the count is only checked against the
// bytes left, so the container grows with the elements actually read.
inline constexpr size_t kMaxReservedElements = 1024;

// Empties the container so that the elements pushed afterwards replace the old ones. A count of 10
// reserves 10 places, while a count of 1000000 reserves 1024 and leaves the rest to push_back, so
// a damaged count cannot cause a huge allocation up front.
template<typename Container>
void StartReading(Container& container, int32_t count)
{
    container.clear();
    container.reserve(std::min(static_cast<size_t>(count), kMaxReservedElements));
}

// The element type a map's entries are read into and written from.
template<typename Map>
using MapEntry = std::pair<typename Map::key_type, typename Map::mapped_type>;
} // namespace field_transfer_detail

// Builds the type tree.
class TypeTreeFields
{
public:
    // Compile-time flags that a field list can test with if constexpr. Both are false here because
    // this pass describes the fields and does not fill them.
    static constexpr bool kReading = false;
    static constexpr bool kChecked = false;

    // Keeps a reference, so the transfer object must outlive the adapter. The slots meet this by
    // making the adapter a local variable.
    explicit TypeTreeFields(TypeTreeTransfer& transfer) : m_Transfer(transfer) {}
    TypeTreeTransfer& GetTransfer() { return m_Transfer; }

    // The version reaches the type tree and the checked read. The two stream adapters ignore it,
    // so it takes no bytes in the stream and a field list may call it without changing the layout.
    void Version(int version) { m_Transfer.SetVersion(version); }
    void Align() { m_Transfer.Align(); }

    template<typename T>
    void Basic(const char* name, T& value, uint32_t metaFlags = 0, const char* typeName = nullptr)
    {
        // The recorded size is the size in memory. For a bool this agrees with the stream as long
        // as sizeof(bool) is 1, because StreamWriteFields stores it as one uint8_t. A typeName
        // given by the caller replaces the derived name without any check against T.
        m_Transfer.TransferBasic(name, typeName != nullptr ? typeName : field_transfer_detail::BasicTypeName<T>(), &value, sizeof(T), metaFlags);
    }
    void String(const char* name, core::string& value, uint32_t metaFlags = 0) { m_Transfer.TransferString(name, &value, metaFlags); }
    template<typename T>
    void Value(const char* name, T& value, uint32_t metaFlags = 0)
    {
        // An unqualified call, resolved when the template is instantiated. Argument-dependent
        // lookup also finds overloads declared after this header if they sit in the namespace of
        // the value type or of the transfer class.
        TransferTypeTree(m_Transfer, name, value, metaFlags);
    }
    // className is the bare name of the referenced class ("Texture2D"); the field's type is
    // that name wrapped ("PPtr<Texture2D>").
    template<typename T>
    void Reference(const char* name, PPtr<T>& reference, const char* className, uint32_t metaFlags = 0)
    {
        pptr_detail::TransferTypeTreeNamed(className, name, &reference, metaFlags, m_Transfer);
    }
    // For callers that give no class name; here the reference itself describes its type. The
    // stream, checked read and remap adapters treat both overloads alike.
    template<typename T>
    void Reference(const char* name, PPtr<T>& reference, uint32_t metaFlags = 0)
    {
        reference.TransferTypeTree(m_Transfer, name, metaFlags);
    }
    template<typename Body>
    void Record(const char* name, const char* typeName, const void* address, Body&& body, uint32_t metaFlags = 0)
    {
        // Fields declared while the body runs become children of this one. BeginField and EndField
        // must stay paired, or the fields that follow would be attached at the wrong depth.
        m_Transfer.BeginField(name, typeName, address, metaFlags);
        body();
        m_Transfer.EndField();
    }
    // A counted sequence: typeName is "vector", "set" or "staticvector".
    template<typename Container, typename Element>
    void Array(const char* name, Container& container, Element&& element, const char* typeName = "vector", uint32_t metaFlags = 0)
    {
        m_Transfer.BeginField(name, typeName, &container, metaFlags);
        m_Transfer.BeginArray("Array", "Array", nullptr, 0);
        // The tree describes one element whatever the container holds, so the callback runs
        // exactly once on a default value, for an empty container as well as for one with a
        // thousand elements. The element type must therefore be default constructible, and the
        // sample's address is valid only during this call.
        typename Container::value_type sample{};
        element(sample);
        m_Transfer.EndArray();
        m_Transfer.EndField();
    }
    // A "map": each entry is handed to the element as a (key, value) pair.
    template<typename MapType, typename Element>
    void Map(const char* name, MapType& map, Element&& element, uint32_t metaFlags = 0)
    {
        m_Transfer.BeginField(name, "map", &map, metaFlags);
        m_Transfer.BeginArray("Array", "Array", nullptr, 0);
        // A map's own value_type has a const key, which a read could not fill. MapEntry has a
        // plain key, and since all five adapters pass this same pair type, one callback signature
        // fits them all. Removing const from MapType lets a const map be described too.
        field_transfer_detail::MapEntry<std::remove_cvref_t<MapType>> sample{};
        element(sample);
        m_Transfer.EndArray();
        m_Transfer.EndField();
    }

private:
    TypeTreeTransfer& m_Transfer;
};

// Writes the stream.
class StreamWriteFields
{
public:
    static constexpr bool kReading = false;
    static constexpr bool kChecked = false;

    explicit StreamWriteFields(StreamWriteTransfer& transfer) : m_Transfer(transfer) {}
    StreamWriteTransfer& GetTransfer() { return m_Transfer; }

    void Version(int) {}
    // Padding is part of the stream layout, so the reader has to align at the same points. That
    // holds as long as both passes run the same field list.
    void Align() { m_Transfer.Align(); }

    template<typename T>
    void Basic(const char*, T& value, uint32_t = 0, const char* = nullptr)
    {
        // Writes an explicit 0 or 1 instead of the bool's memory. The reader takes any nonzero
        // byte as true.
        if constexpr (std::is_same_v<T, bool>)
            m_Transfer.Write<uint8_t>(value ? 1 : 0);
        else
            m_Transfer.Write<T>(value);
    }
    void String(const char*, core::string& value, uint32_t = 0) { m_Transfer.WriteString(value.c_str(), value.size()); }
    template<typename T>
    void Value(const char*, T& value, uint32_t = 0)
    {
        TransferWrite(m_Transfer, value);
    }
    template<typename T>
    void Reference(const char*, PPtr<T>& reference, const char*, uint32_t = 0)
    {
        // The class name is dropped because the stream carries no type information; the type tree
        // pass is where it is recorded.
        reference.TransferStreamWrite(m_Transfer);
    }
    template<typename T>
    void Reference(const char*, PPtr<T>& reference, uint32_t = 0)
    {
        reference.TransferStreamWrite(m_Transfer);
    }
    template<typename Body>
    void Record(const char*, const char*, const void*, Body&& body, uint32_t = 0)
    {
        // A record adds no bytes of its own: one holding an int32_t and a float is stored exactly
        // like those two fields in a row.
        body();
    }
    template<typename Container, typename Element>
    void Array(const char*, Container& container, Element&& element, const char* = "vector", uint32_t = 0)
    {
        // The count goes first because the reader needs it to know how many times to run the
        // callback. It is stored as int32, so the container may hold at most 2147483647 elements.
        m_Transfer.WriteCount(static_cast<int32_t>(container.size()));
        for (auto& entry : container)
            element(entry);
    }
    template<typename MapType, typename Element>
    void Map(const char*, MapType& map, Element&& element, uint32_t = 0)
    {
        m_Transfer.WriteCount(static_cast<int32_t>(map.size()));
        for (const auto& stored : map)
        {
            // The callback takes a pair it may modify, while the map's entries have const keys, so
            // each key and value is copied first. Entries are written in the map's iteration
            // order, which therefore decides the byte order of the output.
            field_transfer_detail::MapEntry<std::remove_cvref_t<MapType>> entry(stored.first, stored.second);
            element(entry);
        }
    }

private:
    StreamWriteTransfer& m_Transfer;
};

// Reads the stream fast, trusting the layout; a count larger than the remaining bytes
// fails the read without allocating and leaves the container empty, and a container
// grows only with the elements that were read whole.
class StreamReadFields
{
public:
    static constexpr bool kReading = true;
    static constexpr bool kChecked = false;

    explicit StreamReadFields(StreamReadTransfer& transfer) : m_Transfer(transfer) {}
    StreamReadTransfer& GetTransfer() { return m_Transfer; }

    void Version(int) {}
    void Align() { m_Transfer.Align(); }

    template<typename T>
    void Basic(const char*, T& value, uint32_t = 0, const char* = nullptr)
    {
        if constexpr (std::is_same_v<T, bool>)
            value = m_Transfer.Read<uint8_t>() != 0;
        else
            value = m_Transfer.Read<T>();
    }
    // Reads into a temporary std::string and copies it over. A failed read empties the value, so
    // text from before the read is not mistaken for stored data.
    void String(const char*, core::string& value, uint32_t = 0)
    {
        std::string text;
        if (m_Transfer.ReadString(text))
            value.assign(text.data(), text.size());
        else
            value.clear();
    }
    template<typename T>
    void Value(const char*, T& value, uint32_t = 0)
    {
        TransferFastRead(m_Transfer, value);
    }
    template<typename T>
    void Reference(const char*, PPtr<T>& reference, const char*, uint32_t = 0)
    {
        reference.TransferStreamRead(m_Transfer);
    }
    template<typename T>
    void Reference(const char*, PPtr<T>& reference, uint32_t = 0)
    {
        reference.TransferStreamRead(m_Transfer);
    }
    template<typename Body>
    void Record(const char*, const char*, const void*, Body&& body, uint32_t = 0)
    {
        body();
    }
    template<typename Container, typename Element>
    void Array(const char*, Container& container, Element&& element, const char* = "vector", uint32_t = 0)
    {
        int32_t count = 0;
        // This compares the count with the bytes left, not with the real element size. With 100
        // bytes left, a count of 100 int32 values passes; the loop then keeps the 25 that fit and
        // stops when the 26th read fails.
        if (!m_Transfer.ReadCount(count, 1))
        {
            container.clear();
            return;
        }
        field_transfer_detail::StartReading(container, count);
        for (int32_t i = 0; i < count; ++i)
        {
            // A new element for each round, so nothing carries over from the one before.
            typename Container::value_type entry{};
            element(entry);
            // Tested before push_back so that a partly read element is dropped. If the third of
            // five elements fails, the container ends up with two.
            if (m_Transfer.HasFailed())
                break;
            // Elements are appended with push_back, so a field stored under the type name "set"
            // still needs a sequence container in memory.
            container.push_back(std::move(entry));
        }
    }
    template<typename MapType, typename Element>
    void Map(const char*, MapType& map, Element&& element, uint32_t = 0)
    {
        // Cleared before the count is read, so a rejected count leaves an empty map and not the
        // previous entries.
        map.clear();
        int32_t count = 0;
        if (!m_Transfer.ReadCount(count, 1))
            return;
        for (int32_t i = 0; i < count && !m_Transfer.HasFailed(); ++i)
        {
            field_transfer_detail::MapEntry<std::remove_cvref_t<MapType>> entry{};
            element(entry);
            // An entry goes in only when its key and value were both read whole. With a standard
            // map, emplace does not overwrite, so the first of two entries with the same key is
            // kept.
            if (!m_Transfer.HasFailed())
                map.emplace(std::move(entry.first), std::move(entry.second));
        }
    }

private:
    StreamReadTransfer& m_Transfer;
};

// Reads data whose stored type tree differs: every field is looked up by name (and the
// class's renamed fields), absent fields keep their value, converters apply.
class CheckedReadFields
{
public:
    static constexpr bool kReading = true;
    static constexpr bool kChecked = true;

    explicit CheckedReadFields(CheckedReadTransfer& transfer) : m_Transfer(transfer) {}
    CheckedReadTransfer& GetTransfer() { return m_Transfer; }

    void Version(int version) { m_Transfer.SetVersion(version); }
    // Fields are found by lookup and not by stepping through the bytes in order, so a field list's
    // Align calls need no action in this pass.
    void Align() {}
    // Whether the last field asked for was in the stored data.
    bool DidReadLastField() const { return m_Transfer.DidReadLastField(); }

    template<typename T>
    void Basic(const char* name, T& value, uint32_t = 0, const char* typeName = nullptr)
    {
        // The name is chosen by the same rule as in TypeTreeFields::Basic, so an override written
        // in the field list reaches both the recorded tree and this lookup.
        const char* type = typeName != nullptr ? typeName : field_transfer_detail::BasicTypeName<T>();
        if constexpr (std::is_same_v<T, bool>)
        {
            // Read as a byte: a stored byte other than 0 or 1 must not become an invalid bool.
            uint8_t byte = value ? 1 : 0;
            // The byte starts from the current value so that an absent field changes nothing: a
            // true value goes in as 1 and comes back true. A stored 7 also becomes true.
            m_Transfer.TransferBasic(byte, name, type);
            value = byte != 0;
        }
        else
            m_Transfer.TransferBasic(value, name, type);
    }
    void String(const char* name, core::string& value, uint32_t = 0) { m_Transfer.TransferString(value, name); }
    template<typename T>
    void Value(const char* name, T& value, uint32_t = 0)
    {
        TransferCheckedRead(m_Transfer, name, value);
    }
    // The stored reference may name another class: its bytes are the same.
    template<typename T>
    void Reference(const char* name, PPtr<T>& reference, const char*, uint32_t = 0)
    {
        reference.TransferCheckedRead(m_Transfer, name);
    }
    template<typename T>
    void Reference(const char* name, PPtr<T>& reference, uint32_t = 0)
    {
        reference.TransferCheckedRead(m_Transfer, name);
    }
    template<typename Body>
    void Record(const char* name, const char* typeName, const void*, Body&& body, uint32_t = 0)
    {
        // When the field is absent the body is skipped, so everything inside the record keeps its
        // value. EndField is skipped as well, since it pairs only with a BeginField that found the
        // field.
        if (m_Transfer.BeginField(name, typeName, nullptr, true) == kFieldAbsent)
            return;
        body();
        m_Transfer.EndField();
    }
    template<typename Container, typename Element>
    void Array(const char* name, Container& container, Element&& element, const char* typeName = "vector", uint32_t = 0)
    {
        if (m_Transfer.BeginField(name, typeName, nullptr, true) == kFieldAbsent)
            return;
        // The count goes into BeginArray holding the current size and drives the loop afterwards.
        // If BeginArray returns 0, the container is not cleared and keeps its elements.
        int32_t count = static_cast<int32_t>(container.size());
        if (m_Transfer.BeginArray("Array", "Array", count) != 0)
        {
            field_transfer_detail::StartReading(container, count);
            for (int32_t i = 0; i < count; ++i)
            {
                // Starting each element from its default matters here: a member missing from the
                // stored data keeps the default and does not take the value of the previous
                // element.
                typename Container::value_type entry{};
                element(entry);
                // Tested after the callback and before push_back, so the element that ran past the
                // end of the data is not kept. Breaking out still reaches EndArray and EndField
                // below, which close the two levels in reverse order.
                if (m_Transfer.GetCachedReader().IsOutOfBounds())
                    break;
                container.push_back(std::move(entry));
            }
            m_Transfer.EndArray();
        }
        m_Transfer.EndField();
    }
    template<typename MapType, typename Element>
    void Map(const char* name, MapType& map, Element&& element, uint32_t = 0)
    {
        if (m_Transfer.BeginField(name, "map", nullptr, true) == kFieldAbsent)
            return;
        int32_t count = static_cast<int32_t>(map.size());
        if (m_Transfer.BeginArray("Array", "Array", count) != 0)
        {
            map.clear();
            // The bounds test in the condition ends the loop once the reader has left its data, so
            // an oversized count does not keep it running.
            for (int32_t i = 0; i < count && !m_Transfer.GetCachedReader().IsOutOfBounds(); ++i)
            {
                field_transfer_detail::MapEntry<std::remove_cvref_t<MapType>> entry{};
                element(entry);
                map.emplace(std::move(entry.first), std::move(entry.second));
            }
            m_Transfer.EndArray();
        }
        m_Transfer.EndField();
    }

private:
    CheckedReadTransfer& m_Transfer;
};

// Visits the object references, in field order, and stores the functor's answers.
class RemapFields
{
public:
    // False although this pass may change references: the values come from the functor and not
    // from stored data.
    static constexpr bool kReading = false;
    static constexpr bool kChecked = false;

    explicit RemapFields(RemapTransfer& transfer) : m_Transfer(transfer) {}
    RemapTransfer& GetTransfer() { return m_Transfer; }

    void Version(int) {}
    void Align() {}

    // Basic values and strings hold no references, but the methods must exist for the shared field
    // list to compile with this adapter.
    template<typename T>
    void Basic(const char*, T&, uint32_t = 0, const char* = nullptr)
    {
    }
    void String(const char*, core::string&, uint32_t = 0) {}
    // Nothing looks inside a value passed here. A type that contains a PPtr must expose it through
    // Reference, for example within a Record, or the pass will not see it.
    template<typename T>
    void Value(const char*, T&, uint32_t = 0)
    {
    }
    template<typename T>
    void Reference(const char* name, PPtr<T>& reference, const char*, uint32_t metaFlags = 0)
    {
        reference.TransferRemap(m_Transfer, name, metaFlags);
    }
    template<typename T>
    void Reference(const char* name, PPtr<T>& reference, uint32_t metaFlags = 0)
    {
        reference.TransferRemap(m_Transfer, name, metaFlags);
    }
    template<typename Body>
    void Record(const char*, const char*, const void*, Body&& body, uint32_t = 0)
    {
        body();
    }
    template<typename Container, typename Element>
    void Array(const char*, Container& container, Element&& element, const char* = "vector", uint32_t = 0)
    {
        // The callback gets the container's own elements, so a remapped reference is stored in
        // place. Elements without references are still visited, with no effect.
        for (auto& entry : container)
            element(entry);
    }
    template<typename MapType, typename Element>
    void Map(const char*, MapType& map, Element&& element, uint32_t = 0)
    {
        for (auto& stored : map)
        {
            field_transfer_detail::MapEntry<std::remove_cvref_t<MapType>> entry(stored.first, stored.second);
            element(entry);
            // The callback worked on a copy, so the mapped value has to be assigned back or the
            // new reference would be lost with the temporary pair.
            stored.second = entry.second;
        }
    }

private:
    RemapTransfer& m_Transfer;
};

// The common sequences: strings, and basic values ("vector" or "set"), each element
// named "data".
template<typename Fields, typename Container>
void TransferStringArray(Fields& fields, const char* name, Container& strings)
{
    // Capturing by reference is enough because Array finishes with the callback before it returns.
    // No Align is added, so a field list that wants padding after the array calls it itself.
    fields.Array(name, strings, [&](core::string& entry) { fields.String("data", entry); });
}

template<typename Fields, typename Container>
void TransferBasicArray(Fields& fields, const char* name, Container& values, const char* typeName = "vector")
{
    // The typeName matters to the type tree and the checked read; the other adapters ignore it, so
    // "vector" and "set" give identical bytes.
    fields.Array(name, values, [&](typename Container::value_type& value) { fields.Basic("data", value); }, typeName);
}

// The five transfer slots of a class declared with NUVRO_DECLARE_FIELD_TRANSFERS
// (TransferFwd.h), defined by its TransferFields template: each slot runs the base
// class's slot (the class's `Super`) first.
#define NUVRO_DEFINE_FIELD_TRANSFERS(Class)                                                                   \
    void Class::BuildTypeTree(TypeTreeTransfer& transfer)                                                     \
    {                                                                                                         \
        Super::BuildTypeTree(transfer);                                                                       \
        TypeTreeFields fields(transfer);                                                                      \
        TransferFields(fields);                                                                               \
    }                                                                                                         \
    void Class::WriteToStream(StreamWriteTransfer& transfer)                                                  \
    {                                                                                                         \
        Super::WriteToStream(transfer);                                                                       \
        StreamWriteFields fields(transfer);                                                                   \
        TransferFields(fields);                                                                               \
    }                                                                                                         \
    void Class::ReadFromStream(StreamReadTransfer& transfer)                                                  \
    {                                                                                                         \
        Super::ReadFromStream(transfer);                                                                      \
        StreamReadFields fields(transfer);                                                                    \
        TransferFields(fields);                                                                               \
    }                                                                                                         \
    void Class::ReadWithTypeTree(CheckedReadTransfer& transfer)                                               \
    {                                                                                                         \
        Super::ReadWithTypeTree(transfer);                                                                    \
        CheckedReadFields fields(transfer);                                                                   \
        TransferFields(fields);                                                                               \
    }                                                                                                         \
    void Class::RemapReferences(RemapTransfer& transfer)                                                      \
    {                                                                                                         \
        Super::RemapReferences(transfer);                                                                     \
        RemapFields fields(transfer);                                                                         \
        TransferFields(fields);                                                                               \
    }

// A value whose class carries its own transfer members (curves, gradients): each visitor
// calls the matching one; the remap pass finds no references in it.
template<typename Fields, typename T>
void TransferMemberValue(Fields& fields, const char* name, T& value)
{
    // Branches that do not match are discarded at compile time, and RemapFields matches none,
    // which leaves an empty function. A further adapter would fall through just as silently unless
    // it got its own branch or set kChecked.
    if constexpr (std::is_same_v<Fields, TypeTreeFields>)
        value.TransferTypeTree(fields.GetTransfer(), name);
    else if constexpr (std::is_same_v<Fields, StreamWriteFields>)
        value.TransferWrite(fields.GetTransfer());
    else if constexpr (std::is_same_v<Fields, StreamReadFields>)
        value.TransferFastRead(fields.GetTransfer());
    else if constexpr (Fields::kChecked)
        value.TransferCheckedRead(fields.GetTransfer(), name);
}
