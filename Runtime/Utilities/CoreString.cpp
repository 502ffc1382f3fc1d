/*
 * Implements copying, growing and editing for a string that moves between inline, heap and
 * external storage. Growing edits first bring the storage to the new size through
 * resize_uninitialized, then move characters into place behind a terminator that is already set.
 * The capacity word shares its bytes with the inline buffer, so the order in which pointer,
 * capacity and characters are written matters. A block is freed under the label it was taken with,
 * which is why block and label change together. When memory is refused, a growing edit keeps the
 * old text, while assigning a longer text leaves the string empty.
 */
#include "Runtime/Utilities/CoreString.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "Runtime/Memory/MemoryManager.h"

namespace core
{
namespace
{
// Used for new and for resized blocks alike, so a block keeps its alignment when it grows.
constexpr size_t kStringAlignment = 16;
}

// The extra element holds the terminator, which capacity never counts. The label is a parameter
// because set_memory_label allocates under a label the string does not carry yet.
template<typename CharT>
CharT* StringStorageDefault<CharT>::allocate_block(size_t capacity, MemLabelId label) const
{
    // A capacity this large cannot be served; the manager reports the overflow.
    size_t bytes = capacity < static_cast<size_t>(-1) / sizeof(CharT) - 1 ? (capacity + 1) * sizeof(CharT) : static_cast<size_t>(-1);
    return static_cast<CharT*>(AllocateLabeledWithOptions(bytes, kStringAlignment, label, kAllocateOptionNone, __FILE__, __LINE__));
}

// Leaves the fields untouched, so a caller that goes on using the string must overwrite m_Data, or
// the same block would be freed again later. A view has capacity word 0 and is skipped.
template<typename CharT>
void StringStorageDefault<CharT>::free_owned()
{
    if (owns_heap())
        FreeLabeled(m_Data, m_Label);
}

template<typename CharT>
bool StringStorageDefault<CharT>::allocate_for(size_t length)
{
    if (length <= kInlineCapacity)
    {
        m_Data = nullptr;
        // The capacity word overlays the start of the inline buffer, so zeroing it also puts a
        // terminator there. The size is left to the caller.
        m_Capacity = 0;
        return true;
    }
    CharT* block = allocate_block(length, m_Label);
    if (block == nullptr)
    {
        deallocate();
        return false;
    }
    m_Data = block;
    m_Capacity = length;
    return true;
}

template<typename CharT>
bool StringStorageDefault<CharT>::reallocate(size_t newCapacity)
{
    if (m_Data == nullptr)
    {
        if (newCapacity <= kInlineCapacity)
            return true;
        CharT* block = allocate_block(newCapacity, m_Label);
        if (block == nullptr)
            return false;
        // Copy before storing the capacity: m_Capacity lies over m_Inline, and writing it first
        // would destroy the leading characters.
        std::memcpy(block, m_Inline, (m_Size + 1) * sizeof(CharT));
        m_Data = block;
        m_Capacity = newCapacity;
        return true;
    }

    // A smaller capacity truncates the text: 40 characters reallocated to 20 keep the first 20,
    // and the terminator goes to index 20.
    size_t kept = std::min(m_Size, newCapacity);
    if (m_Capacity != 0)
    {
        if (newCapacity > kInlineCapacity)
        {
            // No field changes until the result is checked, so after a refusal the string still
            // refers to its old block and size.
            void* block = ReallocateLabeled(m_Data, (newCapacity + 1) * sizeof(CharT), kStringAlignment, m_Label, kAllocateOptionNone,
                __FILE__, __LINE__);
            if (block == nullptr)
                return false;
            m_Data = static_cast<CharT*>(block);
            m_Capacity = newCapacity;
            m_Data[kept] = CharT();
            m_Size = kept;
            return true;
        }
        // Heap to inline. The copy overwrites the capacity word, and the old block is its source,
        // so the pointer is saved first and the block is freed last.
        CharT* old = m_Data;
        m_Data = nullptr;
        std::memcpy(m_Inline, old, kept * sizeof(CharT));
        m_Inline[kept] = CharT();
        m_Size = kept;
        FreeLabeled(old, m_Label);
        return true;
    }

    // External: take a private copy; the viewed bytes stay untouched.
    const CharT* source = m_Data;
    CharT* target = m_Inline;
    if (newCapacity > kInlineCapacity)
    {
        target = allocate_block(newCapacity, m_Label);
        if (target == nullptr)
            return false;
    }
    if (target == m_Inline)
    {
        m_Data = nullptr;
        std::memmove(m_Inline, source, kept * sizeof(CharT));
    }
    else
    {
        std::memcpy(target, source, kept * sizeof(CharT));
        m_Data = target;
        m_Capacity = newCapacity;
    }
    target[kept] = CharT();
    m_Size = kept;
    return true;
}

template<typename CharT>
void StringStorageDefault<CharT>::reserve(size_t newCapacity)
{
    // The second test makes a view private even when its size already equals the request:
    // reserve(20) on a 20-character view copies it. A smaller request is ignored, because
    // reallocate would cut the text.
    if (newCapacity > capacity() || (is_external() && newCapacity >= m_Size))
        reallocate(newCapacity);
}

template<typename CharT>
bool StringStorageDefault<CharT>::resize_uninitialized(size_t length, bool grow)
{
    if (is_external())
    {
        if (length == m_Size)
            return true;
        // Writing the terminator would touch bytes this string does not own.
        size_t newCapacity = grow && 2 * m_Size > length ? 2 * m_Size : length;
        // A 20-character view that grows by one with grow set gets room for 40; shortened to 19 it
        // gets exactly 19. After a refusal it is still the same view.
        if (!reallocate(newCapacity))
            return false;
    }
    else
    {
        size_t current = capacity();
        if (current < length)
        {
            // Doubling keeps repeated appends cheap. From the inline capacity of 15, a length of
            // 16 takes a block for 30, while a length of 55 exceeds the doubled size and is taken
            // exactly.
            size_t newCapacity = grow && 2 * current > length ? 2 * current : length;
            if (!reallocate(newCapacity))
                return false;
        }
    }
    // Shrinking owned storage comes straight here and keeps its capacity for later growth.
    set_size_terminated(length);
    return true;
}

template<typename CharT>
void StringStorageDefault<CharT>::deallocate()
{
    // Must run before the fields are cleared, since pointer and capacity decide whether there is a
    // block to free.
    free_owned();
    m_Data = nullptr;
    m_Capacity = 0;
    m_Size = 0;
}

template<typename CharT>
void StringStorageDefault<CharT>::assign_external(const CharT* bytes, size_t length)
{
    free_owned();
    if (bytes == nullptr)
    {
        m_Data = nullptr;
        m_Capacity = 0;
        m_Size = 0;
        return;
    }
    m_Data = const_cast<CharT*>(bytes);
    // A zero capacity beside a non-null pointer is what marks a view, so a non-null pointer with
    // length 0 still makes the string external.
    m_Capacity = 0;
    m_Size = length;
}

template<typename CharT>
void StringStorageDefault<CharT>::take_own_copy()
{
    // Up to 15 characters land in the inline buffer without asking the memory manager.
    if (!reallocate(m_Size))
    {
        // Never hand out the foreign bytes for writing.
        m_Data = nullptr;
        m_Capacity = 0;
        m_Size = 0;
    }
}

// A raw exchange is enough because an inline string stores a null pointer, not one into itself.
// The 16 bytes carry either the characters or the capacity, and the labels go along so that each
// block stays with the label it was taken under.
template<typename CharT>
void StringStorageDefault<CharT>::swap_storage(StringStorageDefault& other)
{
    std::swap(m_Data, other.m_Data);
    CharT buffer[sizeof(m_Inline) / sizeof(CharT)];
    std::memcpy(buffer, m_Inline, sizeof(m_Inline));
    std::memcpy(m_Inline, other.m_Inline, sizeof(m_Inline));
    std::memcpy(other.m_Inline, buffer, sizeof(m_Inline));
    std::swap(m_Size, other.m_Size);
    std::swap(m_Label, other.m_Label);
}

template<typename CharT, typename Storage>
basic_string<CharT, Storage>& basic_string<CharT, Storage>::assign(const CharT* bytes, size_t length)
{
    if (!this->is_external() && points_inside(bytes))
    {
        // Part of this string's own characters: move them to the front in place.
        CharT* chars = this->mutable_chars();
        size_t offset = static_cast<size_t>(bytes - chars);
        // The length is clamped to what follows the offset: on "abcdef", a source at index 2 with
        // length 10 gives "cdef".
        length = std::min(length, this->m_Size - offset);
        if (offset != 0)
            std::memmove(chars, bytes, length * sizeof(CharT));
        this->set_size_terminated(length);
        return *this;
    }

    // A view offers no usable room, so even an empty text takes the path below, which drops the
    // view.
    size_t usable = this->is_inline() ? Storage::kInlineCapacity : (this->is_external() ? 0 : this->m_Capacity);
    if (!this->is_external() && usable >= length)
    {
        if (length != 0)
            std::memmove(this->mutable_chars(), bytes, length * sizeof(CharT));
        this->set_size_terminated(length);
        return *this;
    }

    // New storage of exactly the needed kind; the old block goes after the copy so that
    // a source anywhere in it stays readable.
    CharT* oldBlock = this->owns_heap() ? this->m_Data : nullptr;
    // allocate_for requires a string without a heap block, so the old one is detached here, not
    // freed. If the new block is refused, the string stays empty and the old block is still
    // released below.
    this->m_Data = nullptr;
    this->m_Capacity = 0;
    this->m_Size = 0;
    if (this->allocate_for(length))
    {
        if (length != 0)
            std::memcpy(this->mutable_chars(), bytes, length * sizeof(CharT));
        this->set_size_terminated(length);
    }
    if (oldBlock != nullptr)
        FreeLabeled(oldBlock, this->m_Label);
    return *this;
}

template<typename CharT, typename Storage>
basic_string<CharT, Storage>& basic_string<CharT, Storage>::assign(const basic_string& other)
{
    if (&other == this)
        return *this;
    if (other.is_external())
    {
        // From here on both strings depend on the lifetime of the same foreign bytes.
        this->assign_external(other.m_Data, other.m_Size);
        return *this;
    }
    return assign(other.data(), other.size());
}

template<typename CharT, typename Storage>
basic_string<CharT, Storage>& basic_string<CharT, Storage>::assign(size_t count, CharT c)
{
    // The size must be 0 first, because resize fills only the positions after the old size.
    clear();
    resize(count, c);
    return *this;
}

template<typename CharT, typename Storage>
void basic_string<CharT, Storage>::move_from(basic_string& other)
{
    if (&other == this)
        return;
    if (this->m_Label == other.m_Label)
    {
        // The block was taken under the same label, so it can change hands.
        this->swap_storage(other);
        // After the swap, other holds this string's former storage; this frees it and leaves other
        // empty.
        other.deallocate();
        return;
    }
    // With different labels, owned text is copied under this string's label and other keeps its
    // content, unlike in the branch above.
    assign(other);
}

template<typename CharT, typename Storage>
void basic_string<CharT, Storage>::set_memory_label(MemLabelId label)
{
    if (label == this->m_Label)
        return;
    if (this->owns_heap())
    {
        // The block has to move, since it will later be freed under m_Label. If the new block is
        // refused, the old label stays too, so the two still match. Inline and external strings
        // only change the label.
        CharT* block = this->allocate_block(this->m_Capacity, label);
        if (block == nullptr)
            return;
        std::memcpy(block, this->m_Data, (this->m_Size + 1) * sizeof(CharT));
        FreeLabeled(this->m_Data, this->m_Label);
        this->m_Data = block;
    }
    this->m_Label = label;
}

template<typename CharT, typename Storage>
void basic_string<CharT, Storage>::shrink_to_fit()
{
    // With 15 characters or fewer the text returns to the inline buffer. A refusal is harmless to
    // the text: the larger block simply stays.
    if (this->owns_heap() && this->m_Capacity > this->m_Size)
        this->reallocate(this->m_Size);
}

template<typename CharT, typename Storage>
void basic_string<CharT, Storage>::resize(size_t length, CharT c)
{
    size_t oldSize = this->m_Size;
    if (length > max_size() || !this->resize_uninitialized(length, false))
        return;
    // A view resized to its own size is still a view here, but then the loop has nothing to write.
    // Growth is exact, without doubling.
    CharT* chars = this->mutable_chars();
    for (size_t i = oldSize; i < length; ++i)
        chars[i] = c;
}

template<typename CharT, typename Storage>
void basic_string<CharT, Storage>::clear()
{
    // Terminating a view would write into foreign bytes, so it is dropped instead. Owned storage
    // keeps its capacity.
    if (this->is_external())
        this->deallocate();
    else
        this->set_size_terminated(0);
}

template<typename CharT, typename Storage>
basic_string<CharT, Storage>& basic_string<CharT, Storage>::append(const CharT* bytes, size_t length)
{
    if (length == 0)
        return *this;
    size_t oldSize = this->m_Size;
    // Written as a subtraction so that the sum of both lengths cannot wrap around.
    if (length > max_size() - oldSize)
        return *this;
    bool inside = points_inside(bytes);
    // Growing may free the block that bytes points into, so the place is kept as an offset and
    // turned back into a pointer afterwards.
    size_t offset = inside ? static_cast<size_t>(bytes - this->data()) : 0;
    if (!this->resize_uninitialized(oldSize + length, true))
        return *this;
    CharT* chars = this->mutable_chars();
    const CharT* source = inside ? chars + offset : bytes;
    std::memmove(chars + oldSize, source, length * sizeof(CharT));
    return *this;
}

template<typename CharT, typename Storage>
basic_string<CharT, Storage>& basic_string<CharT, Storage>::append(size_t count, CharT c)
{
    size_t oldSize = this->m_Size;
    if (count == 0 || count > max_size() - oldSize || !this->resize_uninitialized(oldSize + count, true))
        return *this;
    CharT* chars = this->mutable_chars();
    for (size_t i = 0; i < count; ++i)
        chars[oldSize + i] = c;
    return *this;
}

template<typename CharT, typename Storage>
basic_string<CharT, Storage>& basic_string<CharT, Storage>::insert(size_t position, size_t count, CharT c)
{
    position = std::min(position, this->m_Size);
    size_t oldSize = this->m_Size;
    if (count == 0 || count > max_size() - oldSize || !this->resize_uninitialized(oldSize + count, true))
        return *this;
    CharT* chars = this->mutable_chars();
    // Opens the gap from the old tail; the terminator is already in place. Inserting two 'x' at 1
    // in "abcd" moves "bcd" from index 1 to 3 and gives "axxbcd".
    std::memmove(chars + position + count, chars + position, (oldSize - position) * sizeof(CharT));
    for (size_t i = 0; i < count; ++i)
        chars[position + i] = c;
    return *this;
}

template<typename CharT, typename Storage>
typename basic_string<CharT, Storage>::iterator basic_string<CharT, Storage>::insert(const_iterator where, CharT c)
{
    size_t index = static_cast<size_t>(where - this->data());
    // The index is taken beforehand because growth can move the characters and invalidate the
    // iterator.
    insert(index, &c, 1);
    return this->mutable_chars() + std::min(index, this->m_Size);
}

template<typename CharT, typename Storage>
basic_string<CharT, Storage>& basic_string<CharT, Storage>::erase(size_t position, size_t count)
{
    if (position >= this->m_Size)
        return *this;
    // The clamp lets the default count of npos mean "to the end".
    count = std::min(count, this->m_Size - position);
    if (count == 0)
        return *this;
    CharT* chars = this->data_mutable();
    // Erasing two characters at 1 from "abcdef" moves "def" from index 3 to 1; the new size of 4
    // then cuts off the leftovers, giving "adef".
    std::memmove(chars + position, chars + position + count, (this->m_Size - position - count) * sizeof(CharT));
    this->set_size_terminated(this->m_Size - count);
    return *this;
}

template<typename CharT, typename Storage>
typename basic_string<CharT, Storage>::iterator basic_string<CharT, Storage>::erase(const_iterator where)
{
    size_t index = static_cast<size_t>(where - this->data());
    erase(index, 1);
    return this->data_mutable() + std::min(index, this->m_Size);
}

template<typename CharT, typename Storage>
typename basic_string<CharT, Storage>::iterator basic_string<CharT, Storage>::erase(const_iterator first, const_iterator last)
{
    size_t index = static_cast<size_t>(first - this->data());
    erase(index, static_cast<size_t>(last - first));
    return this->data_mutable() + std::min(index, this->m_Size);
}

template<typename CharT, typename Storage>
basic_string<CharT, Storage>& basic_string<CharT, Storage>::replace(size_t position, size_t count, const CharT* bytes, size_t length)
{
    position = std::min(position, this->m_Size);
    count = std::min(count, this->m_Size - position);
    if (length != 0 && bytes < this->data() + this->m_Size && bytes + length > this->data())
    {
        // The replacement overlaps this string: work from a copy.
        basic_string copy(bytes, length, this->m_Label);
        // The copy has storage of its own, so the second call finds no overlap and the recursion
        // ends there.
        return replace(position, count, copy.data(), length);
    }
    size_t oldSize = this->m_Size;
    if (length > count && length - count > max_size() - oldSize)
        return *this;
    size_t newSize = oldSize - count + length;
    // Characters behind the replaced range. Replacing 3 characters at 1 in "Hello" with "i" gives
    // a tail of 1 and a new size of 3: "Hio".
    size_t tail = oldSize - position - count;
    CharT* chars;
    if (length > count)
    {
        // When growing, the room must exist before the tail moves right.
        if (!this->resize_uninitialized(newSize, true))
            return *this;
        chars = this->mutable_chars();
        std::memmove(chars + position + length, chars + position + count, tail * sizeof(CharT));
    }
    else
    {
        chars = this->data_mutable();
        // When not growing, the tail moves before the size is set, because the new terminator can
        // land on a tail character that has not moved yet.
        std::memmove(chars + position + length, chars + position + count, tail * sizeof(CharT));
        this->set_size_terminated(newSize);
    }
    if (length != 0)
        std::memcpy(chars + position, bytes, length * sizeof(CharT));
    return *this;
}

template<typename CharT, typename Storage>
basic_string<CharT, Storage> basic_string<CharT, Storage>::substr(size_t position, size_t count) const
{
    // A position past the end gives an empty string. The result holds its own copy of the
    // characters even when this string is a view.
    position = std::min(position, this->m_Size);
    count = std::min(count, this->m_Size - position);
    return basic_string(this->data() + position, count, this->m_Label);
}

template<typename CharT, typename Storage>
int basic_string<CharT, Storage>::compare(const CharT* text, int mode) const
{
    using Unsigned = std::make_unsigned_t<CharT>;
    // Characters arrive unsigned because std::tolower is undefined for negative values other than
    // EOF.
    auto fold = [mode](Unsigned c) -> int {
        if (mode == 1 && c < 0x100)
            return std::tolower(static_cast<int>(c));
        return static_cast<int>(c);
    };
    const CharT* chars = this->data();
    // A shorter text is never read past its terminator: the zero there either differs from the
    // character here or meets an embedded zero, and both end the loop.
    for (size_t i = 0; i < this->m_Size; ++i)
    {
        int a = fold(static_cast<Unsigned>(chars[i]));
        int b = fold(static_cast<Unsigned>(text[i]));
        if (a != b)
            return a - b;
        // An embedded zero meets the end of the text.
        if (a == 0)
            return 1;
    }
    // All characters matched, so only the text can be longer: "ab" against "abc" gives -99, the
    // negated 'c', and equal texts give 0.
    return -fold(static_cast<Unsigned>(text[this->m_Size]));
}

template<typename CharT, typename Storage>
int basic_string<CharT, Storage>::compare(view text) const
{
    int result = view(*this).compare(text);
    // Reduced to -1, 0 or 1, since string_view promises only the sign; the overload above returns
    // a character difference instead.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

template<typename CharT, typename Storage>
basic_string<CharT, Storage> basic_string<CharT, Storage>::concat(MemLabelId label, view a, view b)
{
    basic_string result(label);
    // Reserving the total first lets both pieces go in without another allocation; a total of up
    // to 15 stays inline.
    result.reserve(a.size() + b.size());
    result.assign(a.data(), a.size());
    result.append(b.data(), b.size());
    return result;
}

// These match the extern template declarations in the header. They cover only members defined
// above this point, so new definitions belong before them.
template class StringStorageDefault<char>;
template class basic_string<char>;

std::ostream& operator<<(std::ostream& stream, const string& text)
{
    // Writes by length, so embedded zeros are output as well, and a field width set on the stream
    // has no effect.
    return stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}
}
