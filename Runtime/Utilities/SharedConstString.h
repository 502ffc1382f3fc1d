#pragma once
// Immutable, reference-counted text that copies by sharing. Names found in the
// common-string block point into it and are never counted or freed; other texts
// live on the heap behind a header {refCount, label} and are freed with that label
// when the last copy goes.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"

class SharedConstString
{
public:
    SharedConstString();
    explicit SharedConstString(const char* text, MemLabelId label = kMemString);
    SharedConstString(const SharedConstString& other);
    SharedConstString& operator=(const SharedConstString& other);
    ~SharedConstString() { Release(); }

    // Points at the common block's empty text.
    void Init();
    void Assign(const char* text, MemLabelId label);
    void Assign(const SharedConstString& other);
    // Drops the text; the string holds no text until the next Init or Assign.
    void Release();

    const char* c_str() const { return m_Text; }
    size_t length() const;
    bool empty() const { return m_Text == nullptr || m_Text[0] == 0; }
    bool IsPooled() const;
    // The copy count of a heap text; 0 for a pooled text.
    int32_t GetRefCount() const;

private:
    struct Header
    {
        int32_t refCount;
        int32_t label;
    };
    Header* GetHeader() const;
    void Retain() const;

    const char* m_Text;
};
