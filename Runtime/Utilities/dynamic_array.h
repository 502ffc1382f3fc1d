#pragma once
// The engine's growable array. Storage is taken under the array's own memory label;
// an array can also wrap storage it does not own (external): such storage is read and
// written in place but never freed or reallocated, and the first growth copies the
// elements into owned storage.
//
// All arrays share one untyped base. Its capacity word holds capacity * 2, with bit 0
// set when the storage is external. Plain elements are moved with byte copies and the
// storage grows in place through the memory manager's reallocation; other element types
// are moved element by element.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace dynamic_array_detail
{
struct dynamic_array_data
{
    void* m_ptr = nullptr;
    MemLabelId m_label = kMemDynamicArray;
    int m_options = kAllocateOptionNone; // of the storage's allocations (AllocationOptions)
    size_t m_size = 0;
    size_t m_capacity = 0;

    dynamic_array_data() = default;
    explicit dynamic_array_data(MemLabelId label) : m_label(label) {}

    size_t capacity() const { return m_capacity >> 1; }
    bool owns_data() const { return (m_capacity & 1) == 0; }

    // Capacity changes for plain elements (byte copies, reallocation in place).
    void reserve(size_t count, bool exact, size_t elementSize, size_t alignment);
    void set_capacity(size_t count, size_t elementSize, size_t alignment);
    void grow(size_t elementSize, size_t alignment);
    void resize_zeroed(size_t count, bool exact, size_t elementSize, size_t alignment);
    void swap(dynamic_array_data& other);
    void clear_dealloc();
    // Wraps count elements owned elsewhere.
    void assign_external(void* elements, size_t count);

    // The capacity that reserve(count, exact) would choose.
    size_t grown_capacity(size_t count, bool exact) const;
    // A fresh owned block; the caller moves the elements and calls adopt.
    void* allocate_block(size_t count, size_t elementSize, size_t alignment) const;
    // Frees the current owned storage and takes the given block of the given capacity.
    void adopt(void* block, size_t count);
    void free_storage();

private:
    void change_capacity(size_t count, size_t elementSize, size_t alignment);
};
}

template<typename T, size_t Alignment = 0>
class dynamic_array : private dynamic_array_detail::dynamic_array_data
{
    using Base = dynamic_array_detail::dynamic_array_data;
    static constexpr bool kPlain = std::is_trivially_copyable_v<T>;

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr size_t kAlignment = Alignment == 0 ? alignof(T) : Alignment;

    dynamic_array() = default;
    explicit dynamic_array(MemLabelId label) : Base(label) {}
    explicit dynamic_array(size_t count, MemLabelId label = kMemDynamicArray) : Base(label) { resize_initialized(count, T(), true); }
    dynamic_array(size_t count, const T& value, MemLabelId label = kMemDynamicArray) : Base(label) { resize_initialized(count, value, true); }
    dynamic_array(std::initializer_list<T> values, MemLabelId label = kMemDynamicArray) : Base(label) { assign(values.begin(), values.end()); }
    template<typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
    dynamic_array(It first, It last, MemLabelId label = kMemDynamicArray) : Base(label)
    {
        assign(first, last);
    }
    // A copy takes its storage with the source's allocation options, so that a copy of an
    // array asking for large pages or a quiet failure asks for them too.
    dynamic_array(const dynamic_array& other) : dynamic_array(other, other.m_label) {}
    dynamic_array(const dynamic_array& other, MemLabelId label) : Base(label)
    {
        m_options = other.m_options;
        assign(other.begin(), other.end());
    }
    // The storage moves together with the label it was taken under; the source is left
    // empty under its own label, so taking a member's elements this way keeps the member's
    // later growth under the member's label.
    dynamic_array(dynamic_array&& other) noexcept : Base(other.m_label) { Base::swap(other); }
    ~dynamic_array() { clear_dealloc(); }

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
            clear_dealloc();
            Base::swap(other);
        }
        return *this;
    }
    dynamic_array& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    T* data() { return static_cast<T*>(m_ptr); }
    const T* data() const { return static_cast<const T*>(m_ptr); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    using Base::capacity;
    using Base::owns_data;
    MemLabelId get_memory_label() const { return m_label; }
    // Options for the storage's allocations from now on, such as kAllocateOptionLargePages
    // for a large array read all over; they move with the storage.
    void set_allocation_options(int options) { m_options = options; }
    int get_allocation_options() const { return m_options; }
    // Moves owned storage to a block of the new label.
    void set_memory_label(MemLabelId label)
    {
        if (label == m_label)
            return;
        if (m_ptr != nullptr && owns_data())
        {
            size_t count = capacity();
            MemLabelId old = m_label;
            m_label = label;
            T* block = static_cast<T*>(allocate_block(count, sizeof(T), kAlignment));
            if (block == nullptr)
            {
                m_label = old;
                return;
            }
            relocate(block, data(), m_size);
            FreeLabeled(m_ptr, old);
            m_ptr = block;
            return;
        }
        m_label = label;
    }

    // Indexing and the end elements name an existing element (checked by DebugAssert).
    T& operator[](size_t index)
    {
        DebugAssertMsg(index < m_size, "dynamic_array index out of range");
        return data()[index];
    }
    const T& operator[](size_t index) const
    {
        DebugAssertMsg(index < m_size, "dynamic_array index out of range");
        return data()[index];
    }
    T& front()
    {
        DebugAssertMsg(m_size != 0, "front() of an empty dynamic_array");
        return data()[0];
    }
    const T& front() const
    {
        DebugAssertMsg(m_size != 0, "front() of an empty dynamic_array");
        return data()[0];
    }
    T& back()
    {
        DebugAssertMsg(m_size != 0, "back() of an empty dynamic_array");
        return data()[m_size - 1];
    }
    const T& back() const
    {
        DebugAssertMsg(m_size != 0, "back() of an empty dynamic_array");
        return data()[m_size - 1];
    }

    iterator begin() { return data(); }
    iterator end() { return data() + m_size; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + m_size; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Grows to count (exactly), or to at least double the capacity when exact is false.
    void reserve(size_t count, bool exact = true)
    {
        if (capacity() < count)
            change_capacity(grown_capacity(count, exact));
    }
    // Exactly count; elements beyond it are destroyed.
    void set_capacity(size_t count)
    {
        if (count < m_size)
            destroy_range(count, m_size);
        change_capacity(count);
    }
    void shrink_to_fit()
    {
        if (capacity() > m_size)
            set_capacity(m_size);
    }

    void push_back(const T& value)
    {
        if (capacity() < m_size + 1)
        {
            T copy(value); // the value may live in this array
            grow_for_one();
            ::new (static_cast<void*>(data() + m_size)) T(std::move(copy));
        }
        else
            ::new (static_cast<void*>(data() + m_size)) T(value);
        ++m_size;
    }
    void push_back(T&& value)
    {
        if (capacity() < m_size + 1)
        {
            T moved(std::move(value));
            grow_for_one();
            ::new (static_cast<void*>(data() + m_size)) T(std::move(moved));
        }
        else
            ::new (static_cast<void*>(data() + m_size)) T(std::move(value));
        ++m_size;
    }
    // Room for one more element at the end, returned uninitialised (plain elements only).
    T& push_back()
    {
        static_assert(kPlain, "push_back() without a value leaves the element uninitialised");
        if (capacity() < m_size + 1)
            grow_for_one();
        return data()[m_size++];
    }
    template<typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (capacity() < m_size + 1)
        {
            T made(std::forward<Args>(args)...);
            grow_for_one();
            return *::new (static_cast<void*>(data() + m_size++)) T(std::move(made));
        }
        return *::new (static_cast<void*>(data() + m_size++)) T(std::forward<Args>(args)...);
    }
    void pop_back()
    {
        if (m_size == 0)
            return;
        --m_size;
        data()[m_size].~T();
    }

    // New elements are left uninitialised (plain elements only).
    void resize_uninitialized(size_t count, bool exact = true)
    {
        static_assert(kPlain, "resize_uninitialized needs plain elements");
        reserve(count, exact);
        m_size = count;
    }
    // New elements are zero bytes (plain elements only).
    void resize_zeroed(size_t count, bool exact = true)
    {
        static_assert(kPlain, "resize_zeroed needs plain elements");
        Base::resize_zeroed(count, exact, sizeof(T), kAlignment);
    }
    void resize_initialized(size_t count, const T& value = T(), bool exact = true)
    {
        if (count <= m_size)
        {
            destroy_range(count, m_size);
            return;
        }
        if (capacity() < count)
        {
            T copy(value);
            reserve(count, exact);
            construct_fill(count, copy);
        }
        else
            construct_fill(count, value);
    }
    // Grows geometrically, as repeated growth by small steps is common.
    void resize(size_t count) { resize_initialized(count, T(), false); }
    void resize(size_t count, const T& value) { resize_initialized(count, value, false); }

    template<typename It>
    void assign(It first, It last)
    {
        if constexpr (kPlain && std::is_pointer_v<It> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<It>>, T>)
        {
            // Within the capacity (the common case of a copy into reused storage) the
            // elements are copied here, without a call into the base. A range of this
            // array's own elements never needs growth, so growth never frees its source.
            const size_t count = static_cast<size_t>(last - first);
            if (count > capacity())
            {
                Base::reserve(count, true, sizeof(T), kAlignment);
                if (capacity() < count)
                    return;
            }
            if (count != 0)
                std::memmove(m_ptr, first, count * sizeof(T));
            m_size = count;
        }
        else
        {
            if constexpr (std::is_pointer_v<It> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<It>>, T>)
            {
                // The clear below would destroy a range of this array's own elements
                // before they are read, so such a range is copied out first.
                const uintptr_t start = reinterpret_cast<uintptr_t>(data());
                const uintptr_t at = reinterpret_cast<uintptr_t>(first);
                if (start <= at && at < start + m_size * sizeof(T))
                {
                    dynamic_array kept(first, last, m_label);
                    clear();
                    for (T& element : kept)
                        emplace_back(std::move(element));
                    return;
                }
            }
            clear();
            if constexpr (std::is_pointer_v<It>)
                reserve(static_cast<size_t>(last - first));
            for (; first != last; ++first)
                emplace_back(*first);
        }
    }
    void assign(size_t count, const T& value)
    {
        T copy(value);
        clear();
        resize_initialized(count, copy);
    }

    iterator insert(const_iterator where, const T& value) { return insert(where, size_t(1), value); }
    iterator insert(const_iterator where, T&& value)
    {
        DebugAssertMsg(where >= begin() && where <= end(), "dynamic_array insert position outside the array");
        size_t index = static_cast<size_t>(where - begin());
        T moved(std::move(value));
        open_gap(index, 1);
        ::new (static_cast<void*>(data() + index)) T(std::move(moved));
        return data() + index;
    }
    iterator insert(const_iterator where, size_t count, const T& value)
    {
        DebugAssertMsg(where >= begin() && where <= end(), "dynamic_array insert position outside the array");
        size_t index = static_cast<size_t>(where - begin());
        if (count == 0)
            return data() + index;
        T copy(value);
        open_gap(index, count);
        for (size_t i = 0; i < count; ++i)
            ::new (static_cast<void*>(data() + index + i)) T(copy);
        return data() + index;
    }
    template<typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
    iterator insert(const_iterator where, It first, It last)
    {
        DebugAssertMsg(where >= begin() && where <= end(), "dynamic_array insert position outside the array");
        size_t index = static_cast<size_t>(where - begin());
        dynamic_array copy(first, last, m_label); // the range may lie in this array
        if (copy.empty())
            return data() + index; // an empty array has no storage to move within
        open_gap(index, copy.size());
        for (size_t i = 0; i < copy.size(); ++i)
            ::new (static_cast<void*>(data() + index + i)) T(std::move(copy[i]));
        return data() + index;
    }
    iterator insert(const_iterator where, std::initializer_list<T> values) { return insert(where, values.begin(), values.end()); }
    template<typename... Args>
    iterator emplace(const_iterator where, Args&&... args)
    {
        return insert(where, T(std::forward<Args>(args)...));
    }

    iterator erase(const_iterator where) { return erase(where, where + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        DebugAssertMsg(first >= begin() && first <= last && last <= end(), "dynamic_array erase range outside the array");
        size_t index = static_cast<size_t>(first - begin());
        size_t count = static_cast<size_t>(last - first);
        if (count == 0)
            return data() + index;
        T* elements = data();
        if constexpr (kPlain)
            std::memmove(static_cast<void*>(elements + index), elements + index + count, (m_size - index - count) * sizeof(T));
        else
        {
            for (size_t i = index; i + count < m_size; ++i)
                elements[i] = std::move(elements[i + count]);
            for (size_t i = m_size - count; i < m_size; ++i)
                elements[i].~T();
        }
        m_size -= count;
        return data() + index;
    }
    // Replaces the element by the last one; the order is not kept.
    iterator erase_swap_back(const_iterator where)
    {
        DebugAssertMsg(where >= begin() && where < end(), "dynamic_array erase position outside the array");
        size_t index = static_cast<size_t>(where - begin());
        if (index + 1 != m_size)
            data()[index] = std::move(data()[m_size - 1]);
        pop_back();
        return data() + index;
    }

    // Destroys the elements and keeps the storage.
    void clear() { destroy_range(0, m_size); }
    // Destroys the elements and frees owned storage.
    void clear_dealloc()
    {
        destroy_range(0, m_size);
        Base::clear_dealloc();
    }

    // Leaves the array empty and answers its owned storage without freeing it (null when
    // it owns none), for the caller to free under get_memory_label().
    T* release_owned_storage()
    {
        static_assert(std::is_trivially_destructible_v<T>, "the elements are left undestroyed");
        T* storage = owns_data() ? static_cast<T*>(m_ptr) : nullptr;
        m_ptr = nullptr;
        m_size = 0;
        m_capacity = 0;
        return storage;
    }

    void swap(dynamic_array& other) noexcept { Base::swap(other); }
    friend void swap(dynamic_array& a, dynamic_array& b) noexcept { a.swap(b); }

    // Wraps elements owned elsewhere; they must outlive the array or its first growth.
    void assign_external(T* first, T* last)
    {
        clear_dealloc();
        Base::assign_external(first, static_cast<size_t>(last - first));
    }

    friend bool operator==(const dynamic_array& a, const dynamic_array& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }

private:
    void change_capacity(size_t count)
    {
        if constexpr (kPlain)
            Base::set_capacity(count, sizeof(T), kAlignment);
        else
        {
            if (count == 0)
            {
                Base::clear_dealloc();
                return;
            }
            T* block = static_cast<T*>(allocate_block(count, sizeof(T), kAlignment));
            if (block == nullptr)
                return;
            if (owns_data())
                relocate(block, data(), m_size);
            else
                for (size_t i = 0; i < m_size; ++i)
                    ::new (static_cast<void*>(block + i)) T(data()[i]);
            adopt(block, count);
        }
    }
    void grow_for_one() { change_capacity(capacity() == 0 ? 1 : capacity() * 2); }

    static void relocate(T* target, T* source, size_t count)
    {
        if constexpr (kPlain)
        {
            if (count != 0)
                std::memcpy(static_cast<void*>(target), source, count * sizeof(T));
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
            {
                ::new (static_cast<void*>(target + i)) T(std::move(source[i]));
                source[i].~T();
            }
        }
    }
    void destroy_range(size_t from, size_t to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            T* elements = data();
            for (size_t i = from; i < to; ++i)
                elements[i].~T();
        }
        m_size = from;
    }
    void construct_fill(size_t count, const T& value)
    {
        T* elements = data();
        for (size_t i = m_size; i < count; ++i)
            ::new (static_cast<void*>(elements + i)) T(value);
        m_size = count;
    }
    // Makes room for count elements at index, growing like push_back; the gap is raw.
    void open_gap(size_t index, size_t count)
    {
        if (capacity() < m_size + count)
            change_capacity(grown_capacity(m_size + count, false));
        T* elements = data();
        if constexpr (kPlain)
            std::memmove(static_cast<void*>(elements + index + count), elements + index, (m_size - index) * sizeof(T));
        else
        {
            for (size_t i = m_size; i > index; --i)
            {
                ::new (static_cast<void*>(elements + i - 1 + count)) T(std::move(elements[i - 1]));
                elements[i - 1].~T();
            }
        }
        m_size += count;
    }
};

// A block owned together with the label it was taken under; destroying it frees the block.
template<typename T>
class LabeledPtr
{
public:
    LabeledPtr() = default;
    LabeledPtr(T* pointer, MemLabelId label) : m_Pointer(pointer), m_Label(label) {}
    LabeledPtr(LabeledPtr&& other) noexcept : m_Pointer(other.m_Pointer), m_Label(other.m_Label) { other.m_Pointer = nullptr; }
    LabeledPtr& operator=(LabeledPtr&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            m_Pointer = other.m_Pointer;
            m_Label = other.m_Label;
            other.m_Pointer = nullptr;
        }
        return *this;
    }
    LabeledPtr(const LabeledPtr&) = delete;
    LabeledPtr& operator=(const LabeledPtr&) = delete;
    ~LabeledPtr() { reset(); }

    void reset()
    {
        if (m_Pointer != nullptr)
            FreeLabeled(const_cast<void*>(static_cast<const void*>(m_Pointer)), m_Label);
        m_Pointer = nullptr;
    }
    T* release()
    {
        T* pointer = m_Pointer;
        m_Pointer = nullptr;
        return pointer;
    }
    T* get() const { return m_Pointer; }
    T* operator->() const { return m_Pointer; }
    explicit operator bool() const { return m_Pointer != nullptr; }
    MemLabelId label() const { return m_Label; }

private:
    T* m_Pointer = nullptr;
    MemLabelId m_Label = kMemDefault;
};
