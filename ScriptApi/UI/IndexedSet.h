#pragma once
// An ordered list paired with a map from element to index: constant-time add, membership
// test and removal, walked by index (Count and item get). Removal moves the last element
// into the hole, so the order of the others is not kept. Elements are never null.
//
// A refused Add (a member, or null) changes nothing; Insert and enumeration are refused.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::UI
{
namespace IndexedSetDetail
{
template<typename T>
struct Hash
{
    size_t operator()(const T& value) const
    {
        if constexpr (ScriptRuntime::IsRef<T>::value)
            return std::hash<const void*>()(value.Get());
        else
            return std::hash<T>()(value);
    }
};

template<typename T>
struct Same
{
    bool operator()(const T& a, const T& b) const
    {
        if constexpr (ScriptRuntime::IsRef<T>::value)
            return a.Get() == b.Get();
        else
            return a == b;
    }
};
} // namespace IndexedSetDetail

template<typename T>
class IndexedSet
{
public:
    void Add(const T& item)
    {
        RequireKey(item);
        if (m_Dictionary.contains(item))
            ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "An item with the same key has already been added.");
        m_List.push_back(item);
        m_Dictionary.emplace(item, Count() - 1);
    }

    bool AddUnique(const T& item)
    {
        RequireKey(item);
        if (m_Dictionary.contains(item))
            return false;
        m_List.push_back(item);
        m_Dictionary.emplace(item, Count() - 1);
        return true;
    }

    bool Remove(const T& item)
    {
        RequireKey(item);
        auto found = m_Dictionary.find(item);
        if (found == m_Dictionary.end())
            return false;
        RemoveAt(found->second);
        return true;
    }

    void RemoveAt(int32_t index)
    {
        RequireIndex(index);
        m_Dictionary.erase(m_List[static_cast<size_t>(index)]);
        const int32_t last = Count() - 1;
        if (index != last)
        {
            m_List[static_cast<size_t>(index)] = std::move(m_List.back());
            m_Dictionary[m_List[static_cast<size_t>(index)]] = index;
        }
        m_List.pop_back();
    }

    bool Contains(const T& item) const
    {
        RequireKey(item);
        return m_Dictionary.contains(item);
    }

    int32_t IndexOf(const T& item) const
    {
        RequireKey(item);
        auto found = m_Dictionary.find(item);
        return found == m_Dictionary.end() ? -1 : found->second;
    }

    int32_t Count() const { return static_cast<int32_t>(m_List.size()); }
    bool IsReadOnly() const { return false; }

    const T& operator[](int32_t index) const
    {
        RequireIndex(index);
        return m_List[static_cast<size_t>(index)];
    }

    // Item set: the old element leaves the map, the new one takes its slot and index.
    void Set(int32_t index, const T& item)
    {
        RequireIndex(index);
        RequireKey(item);
        m_Dictionary.erase(m_List[static_cast<size_t>(index)]);
        m_List[static_cast<size_t>(index)] = item;
        m_Dictionary[item] = index;
    }

    void Clear()
    {
        m_List.clear();
        m_Dictionary.clear();
    }

    void CopyTo(T* array, int32_t arrayLength, int32_t arrayIndex) const
    {
        if (arrayIndex < 0 || arrayIndex > arrayLength || arrayLength - arrayIndex < Count())
            ScriptRuntime::RaiseCorlibException("System", "ArgumentException",
                                                "Destination array was not long enough. Check destIndex and length, and the array's lower bounds");
        std::copy(m_List.begin(), m_List.end(), array + arrayIndex);
    }

    // Slot i is tested again after a removal, since it then holds the former last element.
    template<typename Predicate>
    void RemoveAll(Predicate match)
    {
        int32_t i = 0;
        while (i < Count())
        {
            T item = m_List[static_cast<size_t>(i)];
            if (match(item))
                Remove(item);
            else
                ++i;
        }
    }

    // A comparison answering below 0, 0 or above 0. A merge sort never reads outside the
    // list, even when the comparison is inconsistent (NaN keys).
    template<typename Comparison>
    void Sort(Comparison comparison)
    {
        std::stable_sort(m_List.begin(), m_List.end(), [&](const T& a, const T& b) { return comparison(a, b) < 0; });
        for (int32_t i = 0; i < Count(); ++i)
            m_Dictionary[m_List[static_cast<size_t>(i)]] = i;
    }

    [[noreturn]] void Insert(int32_t, const T&)
    {
        ScriptRuntime::RaiseCorlibException("System", "NotSupportedException", "Random Access is not supported");
    }
    [[noreturn]] void GetEnumerator() const
    {
        ScriptRuntime::RaiseCorlibException("System", "NotImplementedException", "The method or operation is not implemented.");
    }

private:
    static void RequireKey(const T& item)
    {
        if constexpr (ScriptRuntime::IsRef<T>::value)
            if (item.Get() == nullptr)
                ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "Value cannot be null.\nParameter name: key");
    }
    void RequireIndex(int32_t index) const
    {
        if (index < 0 || index >= Count())
            ScriptRuntime::RaiseArgumentOutOfRange("index");
    }

    std::vector<T> m_List;
    std::unordered_map<T, int32_t, IndexedSetDetail::Hash<T>, IndexedSetDetail::Same<T>> m_Dictionary;
};
} // namespace NuvroEngine::UI
