#include "Runtime/Utilities/SharedConstString.h"

#include <atomic>
#include <cstring>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/CommonStrings.h"

SharedConstString::SharedConstString() : m_Text(GetCommonEmptyString()) {}

SharedConstString::SharedConstString(const char* text, MemLabelId label) : m_Text(GetCommonEmptyString())
{
    Assign(text, label);
}

SharedConstString::SharedConstString(const SharedConstString& other) : m_Text(other.m_Text)
{
    Retain();
}

SharedConstString& SharedConstString::operator=(const SharedConstString& other)
{
    Assign(other);
    return *this;
}

bool SharedConstString::IsPooled() const
{
    return IsCommonStringPointer(m_Text);
}

SharedConstString::Header* SharedConstString::GetHeader() const
{
    if (m_Text == nullptr || IsPooled())
        return nullptr;
    return reinterpret_cast<Header*>(const_cast<char*>(m_Text) - sizeof(Header));
}

void SharedConstString::Retain() const
{
    if (Header* header = GetHeader())
        std::atomic_ref<int32_t>(header->refCount).fetch_add(1);
}

int32_t SharedConstString::GetRefCount() const
{
    Header* header = GetHeader();
    return header != nullptr ? std::atomic_ref<int32_t>(header->refCount).load() : 0;
}

size_t SharedConstString::length() const
{
    return m_Text != nullptr ? std::strlen(m_Text) : 0;
}

void SharedConstString::Release()
{
    if (Header* header = GetHeader())
    {
        // A count of one means this is the only copy, and since a copy is only ever taken
        // from another copy, no thread can add one meanwhile: the locked decrement is
        // skipped. The acquire load orders every other copy's drop (and its reads of the
        // text) before the free. Most texts (an object's name) never have a second copy.
        std::atomic_ref<int32_t> refCount(header->refCount);
        if (refCount.load(std::memory_order_acquire) == 1 || refCount.fetch_sub(1) == 1)
            FreeLabeled(header, MemLabelId{header->label});
    }
    m_Text = nullptr;
}

void SharedConstString::Init()
{
    Release();
    m_Text = GetCommonEmptyString();
}

void SharedConstString::Assign(const char* text, MemLabelId label)
{
    if (text == nullptr)
        text = "";
    // The new text is built before the old one is released: the text may be this
    // string's own.
    const char* pooled = GetCommonStringRegistry().Find(text);
    const char* newText = pooled;
    if (newText == nullptr)
    {
        const size_t length = std::strlen(text);
        char* block = static_cast<char*>(AllocateLabeled(length + sizeof(Header) + 1, label, 16, __FILE__, __LINE__));
        Header* header = reinterpret_cast<Header*>(block);
        header->refCount = 1;
        header->label = label.identifier;
        std::memcpy(block + sizeof(Header), text, length);
        block[sizeof(Header) + length] = 0;
        newText = block + sizeof(Header);
    }
    Release();
    m_Text = newText;
}

void SharedConstString::Assign(const SharedConstString& other)
{
    // Taking the other's reference first keeps the text alive when other is this.
    other.Retain();
    const char* text = other.m_Text;
    Release();
    m_Text = text;
}
