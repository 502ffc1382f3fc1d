#pragma once
// The engine's byte string. Its storage is in one of three states:
//   inline:   data null, up to 15 characters and the terminator inside the object;
//   heap:     data points at a block of capacity + 1 bytes taken under the string's label;
//   external: data points at bytes the string does not own (capacity word 0); such a
//             string is a read-only view and takes its own copy before any write,
//             including non-const access through data(), begin() or operator[].
// Layout: data pointer, 16-byte union (inline buffer or capacity), size, label.
// Bytes are not interpreted; only the case-insensitive comparison folds case.
//
// The interface follows std::string where the engine uses it; positions past the end
// are clamped instead of throwing.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Runtime/Memory/MemoryLabels.h"

class StreamReadTransfer;
class TypeTreeTransfer;
class CheckedReadTransfer;

namespace core
{
template<typename CharT>
class StringStorageDefault
{
public:
    using value_type = CharT;
    using size_type = size_t;

    static constexpr size_t kInlineCapacity = 16 / sizeof(CharT) - 1;

    size_t size() const { return m_Size; }
    size_t length() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    MemLabelId get_memory_label() const { return m_Label; }

    // Capacity used for growth decisions: the inline room, the heap block, or the
    // viewed size of an external string.
    size_t capacity() const
    {
        if (m_Data == nullptr)
            return kInlineCapacity;
        return m_Capacity != 0 ? m_Capacity : m_Size;
    }
    bool is_inline() const { return m_Data == nullptr; }
    bool is_external() const { return m_Data != nullptr && m_Capacity == 0; }
    bool owns_data() const { return !is_external(); }

    const CharT* data() const { return m_Data != nullptr ? m_Data : m_Inline; }

    // Storage for a new length: inline below 16, else a new heap block of exactly length.
    // The string must own no heap block. False when the memory manager refused.
    bool allocate_for(size_t length);
    // Changes the storage to the given capacity, moving between the three states.
    // False (and nothing changed) when the memory manager refused the block.
    bool reallocate(size_t newCapacity);
    void reserve(size_t newCapacity);
    // Sets the size, growing the storage when needed (doubling when grow is set) and
    // writing the terminator. Never writes into bytes the string does not own.
    bool resize_uninitialized(size_t length, bool grow = false);
    // Frees an owned heap block and leaves the string empty and inline.
    void deallocate();
    // Refers to bytes owned elsewhere; they must outlive the string.
    void assign_external(const CharT* bytes, size_t length);
    // Pointers to the characters for writing; an external string first takes its own copy.
    CharT* data_mutable()
    {
        if (is_external())
            take_own_copy();
        return mutable_chars();
    }
    CharT* end_mutable() { return data_mutable() + m_Size; }

protected:
    StringStorageDefault() = default;
    explicit StringStorageDefault(MemLabelId label) : m_Label(label) {}
    ~StringStorageDefault() { free_owned(); }

    bool owns_heap() const { return m_Data != nullptr && m_Capacity != 0; }
    void free_owned();
    CharT* allocate_block(size_t capacity, MemLabelId label) const;
    void take_own_copy();
    CharT* mutable_chars() { return m_Data != nullptr ? m_Data : m_Inline; }
    void set_size_terminated(size_t length)
    {
        m_Size = length;
        mutable_chars()[length] = CharT();
    }
    void swap_storage(StringStorageDefault& other);

    CharT* m_Data = nullptr;
    union
    {
        CharT m_Inline[16 / sizeof(CharT)] = {};
        size_t m_Capacity;
    };
    size_t m_Size = 0;
    MemLabelId m_Label = kMemString;
};

template<typename CharT, typename Storage = StringStorageDefault<CharT>>
class basic_string : public Storage
{
    using view = std::basic_string_view<CharT>;
    template<typename T>
    static constexpr bool is_view_like = std::is_convertible_v<const T&, view> && !std::is_convertible_v<const T&, const CharT*> &&
        !std::is_same_v<std::remove_cvref_t<T>, basic_string>;

public:
    using value_type = CharT;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = CharT&;
    using const_reference = const CharT&;
    using pointer = CharT*;
    using const_pointer = const CharT*;
    using iterator = CharT*;
    using const_iterator = const CharT*;

    static constexpr size_t npos = static_cast<size_t>(-1);

    basic_string() = default;
    explicit basic_string(MemLabelId label) : Storage(label) {}
    basic_string(const CharT* text, MemLabelId label = kMemString) : Storage(label)
    {
        const size_t length = text != nullptr ? view(text).size() : 0;
        if (length <= Storage::kInlineCapacity)
            init_inline(text, length);
        else
            assign(text, length);
    }
    basic_string(const CharT* bytes, size_t length, MemLabelId label = kMemString) : Storage(label)
    {
        if (length <= Storage::kInlineCapacity)
            init_inline(bytes, length);
        else
            assign(bytes, length);
    }
    basic_string(size_t count, CharT c, MemLabelId label = kMemString) : Storage(label) { assign(count, c); }
    explicit basic_string(view text, MemLabelId label = kMemString) : Storage(label) { assign(text.data(), text.size()); }
    // Any other string type that converts to a view (std::string among them).
    template<typename T, typename = std::enable_if_t<is_view_like<T>>>
    explicit basic_string(const T& text, MemLabelId label = kMemString) : basic_string(view(text), label)
    {
    }
    template<typename It, typename = std::enable_if_t<!std::is_integral_v<It> && !std::is_convertible_v<It, MemLabelId>>>
    basic_string(It first, It last, MemLabelId label = kMemString) : Storage(label)
    {
        for (; first != last; ++first)
            push_back(static_cast<CharT>(*first));
    }
    basic_string(const basic_string& other) : Storage(other.m_Label) { assign(other); }
    basic_string(const basic_string& other, MemLabelId label) : Storage(label) { assign(other); }
    basic_string(basic_string&& other) noexcept : Storage(other.m_Label) { this->swap_storage(other); }

    basic_string& operator=(const basic_string& other) { return assign(other); }
    basic_string& operator=(basic_string&& other) noexcept
    {
        move_from(other);
        return *this;
    }
    basic_string& operator=(const CharT* text) { return assign(text); }
    basic_string& operator=(CharT c) { return assign(&c, 1); }
    basic_string& operator=(view text) { return assign(text.data(), text.size()); }
    template<typename T, typename = std::enable_if_t<is_view_like<T>>>
    basic_string& operator=(const T& text)
    {
        return *this = view(text);
    }

    // Copies the bytes; a source inside this string's own characters is moved in place.
    basic_string& assign(const CharT* bytes, size_t length);
    basic_string& assign(const CharT* text) { return assign(text, text != nullptr ? view(text).size() : 0); }
    // An external source is shared, not copied; the destination keeps its label.
    basic_string& assign(const basic_string& other);
    basic_string& assign(view text) { return assign(text.data(), text.size()); }
    basic_string& assign(size_t count, CharT c);
    basic_string& assign(const basic_string& other, size_t position, size_t count = npos)
    {
        return assign(view(other).substr(position < other.size() ? position : other.size(), count));
    }

    void set_memory_label(MemLabelId label);

    const CharT* c_str() const { return this->data(); }
    using Storage::data;
    CharT* data() { return this->data_mutable(); }
    operator view() const { return view(this->data(), this->m_Size); }

    const_iterator begin() const { return this->data(); }
    const_iterator end() const { return this->data() + this->m_Size; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    iterator begin() { return this->data_mutable(); }
    iterator end() { return this->end_mutable(); }

    const CharT& operator[](size_t index) const { return this->data()[index]; }
    CharT& operator[](size_t index) { return this->data_mutable()[index]; }
    const CharT& front() const { return this->data()[0]; }
    CharT& front() { return this->data_mutable()[0]; }
    const CharT& back() const { return this->data()[this->m_Size - 1]; }
    CharT& back() { return this->data_mutable()[this->m_Size - 1]; }

    size_t max_size() const { return npos / 2 - 1; }
    void reserve(size_t newCapacity) { Storage::reserve(newCapacity); }
    void shrink_to_fit();
    void resize(size_t length, CharT c = CharT());
    void clear();

    // Appending grows geometrically; a source inside the string itself is allowed.
    basic_string& append(const CharT* bytes, size_t length);
    basic_string& append(const CharT* text) { return append(text, view(text).size()); }
    basic_string& append(const basic_string& other) { return append(other.data(), other.size()); }
    basic_string& append(view text) { return append(text.data(), text.size()); }
    basic_string& append(size_t count, CharT c);
    basic_string& append(const basic_string& other, size_t position, size_t count = npos)
    {
        return append(view(other).substr(position < other.size() ? position : other.size(), count));
    }
    template<typename T, typename = std::enable_if_t<is_view_like<T>>>
    basic_string& append(const T& text)
    {
        return append(view(text));
    }
    void push_back(CharT c)
    {
        // Room left in owned storage: no call into the growth path.
        if (this->m_Size < (this->m_Data == nullptr ? Storage::kInlineCapacity : this->m_Capacity))
        {
            CharT* chars = this->mutable_chars();
            chars[this->m_Size] = c;
            this->set_size_terminated(this->m_Size + 1);
            return;
        }
        append(&c, 1);
    }
    void pop_back()
    {
        if (!this->empty())
            this->resize_uninitialized(this->m_Size - 1);
    }

    basic_string& operator+=(const basic_string& other) { return append(other.data(), other.size()); }
    basic_string& operator+=(const CharT* text) { return append(text); }
    basic_string& operator+=(CharT c) { return append(&c, 1); }
    basic_string& operator+=(view text) { return append(text.data(), text.size()); }
    template<typename T, typename = std::enable_if_t<is_view_like<T>>>
    basic_string& operator+=(const T& text)
    {
        return append(view(text));
    }

    basic_string& insert(size_t position, const CharT* bytes, size_t length) { return replace(position, 0, bytes, length); }
    basic_string& insert(size_t position, const CharT* text) { return insert(position, text, view(text).size()); }
    basic_string& insert(size_t position, view text) { return insert(position, text.data(), text.size()); }
    basic_string& insert(size_t position, const basic_string& other) { return insert(position, other.data(), other.size()); }
    basic_string& insert(size_t position, size_t count, CharT c);
    iterator insert(const_iterator where, CharT c);

    basic_string& erase(size_t position = 0, size_t count = npos);
    iterator erase(const_iterator where);
    iterator erase(const_iterator first, const_iterator last);

    basic_string& replace(size_t position, size_t count, const CharT* bytes, size_t length);
    basic_string& replace(size_t position, size_t count, view text) { return replace(position, count, text.data(), text.size()); }
    basic_string& replace(size_t position, size_t count, const CharT* text) { return replace(position, count, view(text)); }
    basic_string& replace(size_t position, size_t count, const basic_string& other)
    {
        return replace(position, count, other.data(), other.size());
    }

    // Index of the first occurrence at or after position, npos when absent.
    size_t find(const CharT* bytes, size_t position, size_t length) const
    {
        if (this->m_Size < position || this->m_Size - position < length)
            return npos;
        if (length == 0)
            return position;
        return view(*this).find(view(bytes, length), position);
    }
    size_t find(view text, size_t position = 0) const { return find(text.data(), position, text.size()); }
    size_t find(const CharT* text, size_t position = 0) const { return find(view(text), position); }
    size_t find(const basic_string& other, size_t position = 0) const { return find(other.data(), position, other.size()); }
    size_t find(CharT c, size_t position = 0) const { return view(*this).find(c, position); }
    size_t rfind(view text, size_t position = npos) const { return view(*this).rfind(text, position); }
    size_t rfind(const CharT* text, size_t position = npos) const { return rfind(view(text), position); }
    size_t rfind(const basic_string& other, size_t position = npos) const { return rfind(view(other), position); }
    size_t rfind(CharT c, size_t position = npos) const { return view(*this).rfind(c, position); }
    size_t find_first_of(view set, size_t position = 0) const { return view(*this).find_first_of(set, position); }
    size_t find_first_of(CharT c, size_t position = 0) const { return view(*this).find(c, position); }
    size_t find_last_of(view set, size_t position = npos) const { return view(*this).find_last_of(set, position); }
    size_t find_last_of(CharT c, size_t position = npos) const { return view(*this).rfind(c, position); }
    size_t find_first_not_of(view set, size_t position = 0) const { return view(*this).find_first_not_of(set, position); }
    size_t find_last_not_of(view set, size_t position = npos) const { return view(*this).find_last_not_of(set, position); }

    bool starts_with(view text) const { return view(*this).starts_with(text); }
    bool starts_with(CharT c) const { return !this->empty() && front() == c; }
    bool ends_with(view text) const { return view(*this).ends_with(text); }
    bool ends_with(CharT c) const { return !this->empty() && back() == c; }
    bool contains(view text) const { return find(text) != npos; }

    // The copy keeps this string's label.
    basic_string substr(size_t position = 0, size_t count = npos) const;

    // Against a zero-terminated text; mode 1 folds case, any other mode compares exactly.
    // Returns the difference of the first differing pair of (unsigned) characters.
    int compare(const CharT* text, int mode = 0) const;
    int compare(const basic_string& other) const { return compare(view(other)); }
    int compare(view text) const;

    // Stream form: a signed 32-bit length and that many bytes, no terminator. A length
    // that does not fit the bytes left in the stream fails the reader and leaves the
    // string empty, without allocating what the stream claims.
    void TransferStreamRead(StreamReadTransfer& transfer);
    // Type-tree form: a field of type "string" holding an "Array" of "char", aligned.
    void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags = 0) const;
    // Reads the field name of a stored tree; an absent field leaves the string as it is.
    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name);

    void swap(basic_string& other) noexcept { this->swap_storage(other); }
    friend void swap(basic_string& a, basic_string& b) noexcept { a.swap(b); }

    friend bool operator==(const basic_string& a, const basic_string& b)
    {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(CharT)) == 0;
    }
    friend bool operator==(const basic_string& a, const CharT* b) { return view(a) == view(b); }
    friend bool operator==(const basic_string& a, view b) { return view(a) == b; }
    // Unsigned byte order; a prefix sorts before the longer text.
    friend bool operator<(const basic_string& a, const basic_string& b) { return view(a) < view(b); }
    friend std::strong_ordering operator<=>(const basic_string& a, const basic_string& b) { return view(a) <=> view(b); }
    friend std::strong_ordering operator<=>(const basic_string& a, const CharT* b) { return view(a) <=> view(b); }
    friend std::strong_ordering operator<=>(const basic_string& a, view b) { return view(a) <=> b; }

    // The result takes the label of the string operand (the left one when both are) and
    // reserves the exact total once.
    friend basic_string operator+(const basic_string& a, const basic_string& b) { return concat(a.m_Label, a, b); }
    friend basic_string operator+(const basic_string& a, const CharT* b) { return concat(a.m_Label, a, view(b)); }
    friend basic_string operator+(const CharT* a, const basic_string& b) { return concat(b.m_Label, view(a), b); }
    friend basic_string operator+(const basic_string& a, CharT b) { return concat(a.m_Label, a, view(&b, 1)); }
    friend basic_string operator+(CharT a, const basic_string& b) { return concat(b.m_Label, view(&a, 1), b); }
    friend basic_string operator+(const basic_string& a, view b) { return concat(a.m_Label, a, b); }
    friend basic_string operator+(view a, const basic_string& b) { return concat(b.m_Label, a, b); }

private:
    // Only for a freshly constructed, empty inline string.
    void init_inline(const CharT* bytes, size_t length)
    {
        if (length != 0)
            std::memcpy(this->m_Inline, bytes, length * sizeof(CharT));
        this->m_Inline[length] = CharT();
        this->m_Size = length;
    }
    static basic_string concat(MemLabelId label, view a, view b);
    void move_from(basic_string& other);
    bool points_inside(const CharT* bytes) const
    {
        const CharT* chars = this->data();
        return bytes >= chars && bytes < chars + this->m_Size;
    }
};

extern template class StringStorageDefault<char>;
extern template class basic_string<char>;

using string = basic_string<char>;
using string_ref = std::string_view;

std::ostream& operator<<(std::ostream& stream, const string& text);
}

template<>
struct std::hash<core::string>
{
    size_t operator()(const core::string& text) const noexcept { return std::hash<std::string_view>()(text); }
};
