#pragma once
// The engine's growable array of plain elements. Storage carries its own memory
// label; an array can also borrow external storage it does not own.

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Memory/MemoryManager.h"

template<typename T, size_t Alignment = 0>
class dynamic_array
{
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using size_type = size_t;

    static constexpr size_t kAlignment = Alignment == 0 ? alignof(T) : Alignment;

    dynamic_array() = default;
    explicit dynamic_array(MemLabelId label) : m_Label(label) {}
    dynamic_array(size_t count, MemLabelId label = kMemDynamicArray) : m_Label(label) { resize_initialized(count); }
    dynamic_array(size_t count, const T& value, MemLabelId label = kMemDynamicArray) : m_Label(label) { resize_initialized(count, value); }
    dynamic_array(std::initializer_list<T> values, MemLabelId label = kMemDynamicArray) : m_Label(label)
    {
        reserve(values.size());
        for (const T& value : values)
            push_back(value);
    }
    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept { swap(other); }
    ~dynamic_array() { release(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            release();
            swap(other);
        }
        return *this;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
        std::swap(m_Owns, other.m_Owns);
    }

    // Borrows storage the array does not own; growing copies it to owned storage.
    void assign_external(T* begin, T* end)
    {
        release();
        m_Data = begin;
        m_Size = static_cast<size_t>(end - begin);
        m_Capacity = m_Size;
        m_Owns = false;
    }
    bool owns_data() const { return m_Owns; }

    template<typename It>
    void assign(It first, It last)
    {
        clear();
        reserve(static_cast<size_t>(last - first));
        for (; first != last; ++first)
            push_back(*first);
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Size == 0; }
    MemLabelId get_memory_label() const { return m_Label; }
    void set_memory_label(MemLabelId label) { m_Label = label; }

    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

    void reserve(size_t count)
    {
        if (count > m_Capacity || !m_Owns)
            reallocate(count > m_Capacity ? count : m_Capacity);
    }

    void push_back(const T& value)
    {
        if (m_Size == m_Capacity || !m_Owns)
        {
            T copy = value; // value may live inside this array
            grow();
            new (m_Data + m_Size++) T(std::move(copy));
            return;
        }
        new (m_Data + m_Size++) T(value);
    }

    template<typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_Size == m_Capacity || !m_Owns)
            grow();
        return *new (m_Data + m_Size++) T(std::forward<Args>(args)...);
    }

    void pop_back() { m_Data[--m_Size].~T(); }

    void resize_uninitialized(size_t count)
    {
        static_assert(std::is_trivially_destructible_v<T>);
        reserve(count);
        m_Size = count;
    }
    void resize_initialized(size_t count, const T& value = T())
    {
        reserve(count);
        while (m_Size < count)
            new (m_Data + m_Size++) T(value);
        while (m_Size > count)
            pop_back();
    }
    void resize(size_t count) { resize_initialized(count); }

    iterator insert(iterator position, const T& value)
    {
        size_t index = static_cast<size_t>(position - m_Data);
        push_back(value);
        for (size_t i = m_Size - 1; i > index; --i)
            std::swap(m_Data[i], m_Data[i - 1]);
        return m_Data + index;
    }

    iterator erase(iterator position) { return erase(position, position + 1); }
    iterator erase(iterator first, iterator last)
    {
        size_t index = static_cast<size_t>(first - m_Data);
        size_t count = static_cast<size_t>(last - first);
        if (!m_Owns)
            reallocate(m_Capacity);
        for (size_t i = index; i + count < m_Size; ++i)
            m_Data[i] = std::move(m_Data[i + count]);
        for (size_t i = 0; i < count; ++i)
            pop_back();
        return m_Data + index;
    }

    void clear()
    {
        while (m_Size > 0)
            pop_back();
    }

private:
    void grow() { reallocate(m_Capacity == 0 ? 1 : m_Capacity * 2); }

    void reallocate(size_t capacity)
    {
        T* data = static_cast<T*>(AllocateLabeled(capacity * sizeof(T), m_Label, kAlignment, "", __LINE__));
        for (size_t i = 0; i < m_Size; ++i)
        {
            new (data + i) T(std::move(m_Data[i]));
            m_Data[i].~T();
        }
        if (m_Owns && m_Data != nullptr)
            FreeLabeled(m_Data, m_Label);
        m_Data = data;
        m_Capacity = capacity;
        m_Owns = true;
    }

    void release()
    {
        if (m_Owns)
        {
            clear();
            if (m_Data != nullptr)
                FreeLabeled(m_Data, m_Label);
        }
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
        m_Owns = true;
    }

    T* m_Data = nullptr;
    MemLabelId m_Label = kMemDynamicArray;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    bool m_Owns = true;
};
