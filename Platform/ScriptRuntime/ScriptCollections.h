/*
 * Holds the collection templates that C++ script code uses directly and that the runtime sees as
 * inflated generic classes. A List keeps its elements in one script array and replaces that array
 * to grow. A Dictionary keeps its entries in a C++ vector, with a hash index of positions beside
 * it, and takes hashing and equality from KeyTraits. Because those entries lie outside script
 * fields, Dictionary supplies a traverse function for its references, while List passes none.
 */
#pragma once
// The core library's generic collections as script classes of "corlib.dll":
// List<T> ("System.Collections.Generic.List`1": items array at +16, then the size
// and a version) and Dictionary<K, V> ("Dictionary`2", insertion-ordered while
// nothing is removed). String keys compare by their text, other objects by identity.
// The non-generic Stack ("System.Collections.Stack": items array at +16, then the size
// and a version) holds objects, last in first out.

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace ScriptRuntime
{
Class* InflateCollectionClass(const char* name, std::vector<Class*> arguments, uint32_t instanceSize, ConstructFunction construct,
                              TraverseFunction traverse);
// Callers index or dereference straight after a failed check, so neither of these functions may
// return.
[[noreturn]] void RaiseArgumentOutOfRange(const char* parameterName);
[[noreturn]] void RaiseKeyNotFound();
}

namespace System::Collections
{
// No field has an initializer and ctor does nothing, so a new stack relies on zeroed memory: a
// null _array with _size 0 is the empty stack.
class Stack : public ScriptRuntime::Object
{
public:
    void ctor() {}
    int32_t Count() const { return _size; }
    void Push(ScriptRuntime::Ref<ScriptRuntime::Object> value);
    // Both raise System.InvalidOperationException on an empty stack.
    ScriptRuntime::Ref<ScriptRuntime::Object> Pop();
    ScriptRuntime::Ref<ScriptRuntime::Object> Peek();
    bool Contains(ScriptRuntime::Ref<ScriptRuntime::Object> value);
    void Clear();

    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<ScriptRuntime::Object>>> _array;
    int32_t _size;
    int32_t _version;
};
}

namespace System::Collections::Generic
{
// Slots 0 to _size - 1 are the elements; RemoveAt and Clear reset the slots they vacate to T(). A
// null _items is a valid empty list of capacity 0, so code that touches the array first checks for
// it, reserves room or is bounded by _size.
template<typename T>
class List final : public ScriptRuntime::Object
{
public:
    static ScriptRuntime::Class* InflateScriptClass()
    {
        // Item arrays made by element class (a reader of stored data filling the list)
        // are then of the list's own C++ array type, which the list indexes them as.
        ScriptRuntime::ArrayClassOf<T>();
        return ScriptRuntime::InflateCollectionClass("List`1", {ScriptRuntime::ClassOfValue<T>()}, sizeof(List), &ScriptRuntime::ConstructInstance<List>, nullptr);
    }

    int32_t Count() const { return _size; }
    int32_t Capacity() const { return _items.Get() != nullptr ? _items.Get()->Length() : 0; }
    // Items for exactly this many elements; below the count raises ArgumentOutOfRangeException.
    void set_Capacity(int32_t capacity)
    {
        // As _size is never negative, this refuses negative capacities too.
        if (capacity < _size)
            ScriptRuntime::RaiseArgumentOutOfRange("value");
        if (capacity == Capacity())
            return;
        ScriptRuntime::Ref<ScriptRuntime::Array<T>> items = ScriptRuntime::NewArray<T>(capacity);
        for (int32_t i = 0; i < _size; ++i)
            (*items.Get())[i] = std::move((*_items.Get())[i]);
        _items = std::move(items);
    }
    T& operator[](int32_t index)
    {
        // Checked against the count, not the capacity: with 3 elements in 4 slots, index 3 raises
        // although the slot exists.
        if (index < 0 || index >= _size)
            ScriptRuntime::RaiseArgumentOutOfRange("index");
        return (*_items.Get())[index];
    }
    // Without an array both begin and end are null, so a range loop runs zero times. The pointers
    // go stale once the list grows or its capacity is changed.
    T* begin() { return _items.Get() != nullptr ? _items.Get()->begin() : nullptr; }
    T* end() { return begin() + _size; }

    // The value may be one of this list's own items (list.Add(list[0])): a growth moves
    // the items into a new array and frees the old one, and an insert shifts them, so
    // either reads the value only after copying it.
    void Add(const T& value)
    {
        if (_size < Capacity())
            (*_items.Get())[_size++] = value;
        else
        {
            T kept(value);
            Reserve(_size + 1);
            (*_items.Get())[_size++] = std::move(kept);
        }
        ++_version;
    }
    void Insert(int32_t index, const T& value)
    {
        // An index equal to the count is allowed and appends.
        if (index < 0 || index > _size)
            ScriptRuntime::RaiseArgumentOutOfRange("index");
        T kept(value);
        Reserve(_size + 1);
        // Fetched after Reserve, which may have replaced the array.
        T* items = _items.Get()->begin();
        // Shifts from the top down so that no element is overwritten before it has been moved up.
        // Inserting x at 1 into a, b, c writes c to slot 3, b to slot 2 and then x to slot 1.
        for (int32_t i = _size; i > index; --i)
            items[i] = items[i - 1];
        items[index] = std::move(kept);
        ++_size;
        ++_version;
    }
    void RemoveAt(int32_t index)
    {
        if (index < 0 || index >= _size)
            ScriptRuntime::RaiseArgumentOutOfRange("index");
        T* items = _items.Get()->begin();
        // Removing index 1 from a, b, c, d leaves a, c, d, d; the last slot is then reset, since
        // it would otherwise keep its object alive.
        for (int32_t i = index; i + 1 < _size; ++i)
            items[i] = items[i + 1];
        items[--_size] = T();
        ++_version;
    }
    int32_t IndexOf(const T& value) const
    {
        // Uses T's own ==, not KeyTraits. The first match wins, so Remove takes out only the first
        // of several equal elements.
        for (int32_t i = 0; i < _size; ++i)
            if ((*_items.Get())[i] == value)
                return i;
        return -1;
    }
    bool Contains(const T& value) const { return IndexOf(value) >= 0; }
    bool Remove(const T& value)
    {
        int32_t index = IndexOf(value);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    void Clear()
    {
        // Drops the elements but keeps the array, so the capacity stays as it was.
        for (int32_t i = 0; i < _size; ++i)
            (*_items.Get())[i] = T();
        _size = 0;
        ++_version;
    }

    ScriptRuntime::Ref<ScriptRuntime::Array<T>> _items;
    int32_t _size;
    int32_t _version;

private:
    void Reserve(int32_t count)
    {
        if (count <= Capacity())
            return;
        // Capacity goes 4, 8, 16 and so on, which keeps the cost of repeated Adds low. A list
        // trimmed to 3 slots goes to 4 next, and one trimmed to 5 goes to 10.
        int32_t capacity = Capacity() < 4 ? 4 : Capacity() * 2;
        if (capacity < count)
            capacity = count;
        ScriptRuntime::Ref<ScriptRuntime::Array<T>> items = ScriptRuntime::NewArray<T>(capacity);
        for (int32_t i = 0; i < _size; ++i)
            (*items.Get())[i] = std::move((*_items.Get())[i]);
        _items = std::move(items);
    }
};

// Keys that are Equal must also have the same Hash, because a lookup compares only the entries
// filed under the key's hash.
template<typename K>
struct KeyTraits
{
    static size_t Hash(const K& key) { return std::hash<K>()(key); }
    static bool Equal(const K& a, const K& b) { return a == b; }
};
template<typename U>
struct KeyTraits<ScriptRuntime::Ref<U>>
{
    static size_t Hash(const ScriptRuntime::Ref<U>& key)
    {
        // Hashing the text lets two string objects with the same characters find the same entry. A
        // null key hashes to 0 instead of being dereferenced.
        if constexpr (std::is_same_v<U, System::String>)
            return key.Get() != nullptr ? std::hash<std::u16string_view>()(key.Get()->View()) : 0;
        else
            return std::hash<const void*>()(key.Get());
    }
    static bool Equal(const ScriptRuntime::Ref<U>& a, const ScriptRuntime::Ref<U>& b)
    {
        // The identity test settles the same object and two nulls; null against a string is
        // unequal without reading either text.
        if constexpr (std::is_same_v<U, System::String>)
            return a.Get() == b.Get() || (a.Get() != nullptr && b.Get() != nullptr && a.Get()->View() == b.Get()->View());
        else
            return a.Get() == b.Get();
    }
};

// m_Entries holds the data in order, and m_Index maps a key's hash to a position in it. Positions
// are stored rather than pointers because the vector moves its entries when it grows. Whatever
// changes one must update the other.
template<typename K, typename V>
class Dictionary final : public ScriptRuntime::Object
{
public:
    static ScriptRuntime::Class* InflateScriptClass()
    {
        // The references sit in the vector's own storage, outside the object, so Traverse is
        // passed to show them to the collector.
        return ScriptRuntime::InflateCollectionClass("Dictionary`2", {ScriptRuntime::ClassOfValue<K>(), ScriptRuntime::ClassOfValue<V>()}, sizeof(Dictionary),
                                                     &ScriptRuntime::ConstructInstance<Dictionary>, &Traverse);
    }

    int32_t Count() const { return static_cast<int32_t>(m_Entries.size()); }
    bool ContainsKey(const K& key) const { return Find(key) != nullptr; }
    // On a missing key, the caller's value is left untouched.
    bool TryGetValue(const K& key, V* value) const
    {
        const Entry* entry = Find(key);
        if (entry == nullptr)
            return false;
        *value = entry->value;
        return true;
    }
    // Unlike the standard maps, this never inserts: a missing key raises. The reference returned
    // is good only until entries are added or removed.
    V& operator[](const K& key)
    {
        Entry* entry = Find(key);
        if (entry == nullptr)
            ScriptRuntime::RaiseKeyNotFound();
        return entry->value;
    }
    // Adds or replaces, as the indexer's setter.
    void Set(const K& key, const V& value)
    {
        if (Entry* entry = Find(key))
            entry->value = value;
        else
            Append(key, value);
    }
    // Adding a key that is present raises System.ArgumentException.
    void Add(const K& key, const V& value)
    {
        // The index accepts equal hashes, so it would not stop a second entry for the same key;
        // this check does.
        if (Find(key) != nullptr)
            ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "An item with the same key has already been added.");
        Append(key, value);
    }
    bool Remove(const K& key)
    {
        auto range = m_Index.equal_range(KeyTraits<K>::Hash(key));
        // Different keys can share a hash, so the key itself is compared as well.
        for (auto it = range.first; it != range.second; ++it)
            if (KeyTraits<K>::Equal(m_Entries[it->second].key, key))
            {
                m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(it->second));
                // Erasing moves later entries down by one, so their indexed positions are off:
                // with a, b, c, removing b takes c from 2 to 1. Rebuilding makes a removal linear
                // in the count and invalidates the iterators, hence the return right after it.
                Reindex();
                return true;
            }
        return false;
    }
    void Clear()
    {
        m_Entries.clear();
        m_Index.clear();
    }

    struct Entry
    {
        K key;
        V value;
    };
    const std::vector<Entry>& Entries() const { return m_Entries; }

private:
    // The cast lets one lookup serve const callers too; the other overload changes nothing.
    const Entry* Find(const K& key) const { return const_cast<Dictionary*>(this)->Find(key); }
    Entry* Find(const K& key)
    {
        auto range = m_Index.equal_range(KeyTraits<K>::Hash(key));
        for (auto it = range.first; it != range.second; ++it)
            if (KeyTraits<K>::Equal(m_Entries[it->second].key, key))
                return &m_Entries[it->second];
        return nullptr;
    }
    void Append(const K& key, const V& value)
    {
        // The entry goes in first, so its position is the new size less one. Duplicates are not
        // looked for here: Set and Add have already done so.
        m_Entries.push_back(Entry{key, value});
        m_Index.emplace(KeyTraits<K>::Hash(key), m_Entries.size() - 1);
    }
    void Reindex()
    {
        m_Index.clear();
        for (size_t i = 0; i < m_Entries.size(); ++i)
            m_Index.emplace(KeyTraits<K>::Hash(m_Entries[i].key), i);
    }
    template<typename X>
    static void VisitIfReference(X& value, ScriptRuntime::ReferenceVisitor& visitor)
    {
        // For a type such as int32_t the call is compiled out, so a plain number is never shown to
        // the visitor as an object pointer.
        if constexpr (ScriptRuntime::IsRef<X>::value)
            visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&value));
    }
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
    {
        for (Entry& entry : static_cast<Dictionary*>(object)->m_Entries)
        {
            VisitIfReference(entry.key, visitor);
            VisitIfReference(entry.value, visitor);
        }
    }

    std::vector<Entry> m_Entries;
    std::unordered_multimap<size_t, size_t> m_Index;
};
}
