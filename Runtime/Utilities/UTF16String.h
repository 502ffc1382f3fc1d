#pragma once
// A 16-bit text that either owns its buffer (16-byte aligned, under its label) or
// borrows the characters of a script string without copying them.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"

class UTF16String
{
public:
    explicit UTF16String(MemLabelId label = kMemUTF16String) : m_Label(label) {}
    // Converted from UTF-8; an empty or malformed text gives an empty holder.
    UTF16String(const char* utf8, MemLabelId label = kMemUTF16String);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    void Assign(const char* utf8, size_t length);
    // Points at the characters of a script string (its characters and length as the
    // script host gives them); nothing is copied and nothing will be freed. Null or
    // empty gives an empty holder.
    void BorrowScriptString(const uint16_t* characters, size_t length);

    const uint16_t* GetText() const { return m_Text; }
    size_t GetLength() const { return m_Length; }
    bool IsEmpty() const { return m_Length == 0; }
    bool OwnsBuffer() const { return m_Owns; }
    MemLabelId GetLabel() const { return m_Label; }

private:
    void Release();
    void AssignUnits(const uint16_t* units, size_t length);

    uint16_t* m_Text = nullptr;
    size_t m_Length = 0;
    bool m_Owns = false;
    MemLabelId m_Label;
};

// The CRC-32 of the text's UTF-8 form: the hash behind the script API's property
// names. ASCII texts are hashed straight from the low bytes of their units.
uint32_t PropertyNameFromString(const uint16_t* units, size_t count);
