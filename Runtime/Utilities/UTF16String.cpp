/*
 * Keeps m_Text, m_Length and m_Owns in step: a holder is empty with a null text, owns a terminated
 * buffer, or borrows one. Assign and BorrowScriptString release the old content first; AssignUnits
 * does not, so its callers must hand it an empty holder. PropertyNameFromString stands apart and
 * hashes units without building a holder.
 */
#include "Runtime/Utilities/UTF16String.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/UTF8.h"

UTF16String::UTF16String(const char* utf8, MemLabelId label) : m_Label(label)
{
    Assign(utf8, utf8 != nullptr ? std::strlen(utf8) : 0);
}

UTF16String::UTF16String(const UTF16String& other) : m_Label(other.m_Label)
{
    AssignUnits(other.m_Text, other.m_Length);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    // Without this test, self-assignment would free the very buffer it is about to copy.
    if (this != &other)
    {
        Release();
        // The target allocates under its own label, whereas the copy constructor takes over the
        // other's.
        AssignUnits(other.m_Text, other.m_Length);
    }
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

void UTF16String::Release()
{
    // Freeing under m_Label is right because the label never changes after construction.
    if (m_Owns)
        FreeLabeled(m_Text, m_Label);
    m_Text = nullptr;
    m_Length = 0;
    m_Owns = false;
}

void UTF16String::AssignUnits(const uint16_t* units, size_t length)
{
    if (units == nullptr || length == 0)
        return;
    m_Text = static_cast<uint16_t*>(AllocateLabeled((length + 1) * sizeof(uint16_t), m_Label, 16, __FILE__, __LINE__));
    std::memcpy(m_Text, units, length * sizeof(uint16_t));
    m_Text[length] = 0;
    m_Length = length;
    m_Owns = true;
}

void UTF16String::Assign(const char* utf8, size_t length)
{
    Release();
    if (utf8 == nullptr || length == 0)
        return;
    // One unit per input byte at most, plus the terminator.
    uint16_t* units = static_cast<uint16_t*>(AllocateLabeled((length + 1) * sizeof(uint16_t), m_Label, 16, __FILE__, __LINE__));
    size_t count = 0;
    // Zero units can also be a success, when the input is only a cut-off sequence; the buffer is
    // then dropped so that empty always means null.
    if (!ConvertUTF8ToUTF16(utf8, length, units, &count) || count == 0)
    {
        FreeLabeled(units, m_Label);
        return;
    }
    units[count] = 0;
    m_Text = units;
    m_Length = count;
    m_Owns = true;
}

// The characters must outlive the borrowing and must not lie in this holder's own buffer, which is
// released first.
void UTF16String::BorrowScriptString(const uint16_t* characters, size_t length)
{
    Release();
    if (characters == nullptr || length == 0)
        return;
    m_Text = const_cast<uint16_t*>(characters);
    m_Length = length;
    m_Owns = false;
}

uint32_t PropertyNameFromString(const uint16_t* units, size_t count)
{
    if (units == nullptr || count == 0)
        return CRC32::Finish(CRC32::Start());
    if (IsASCII(units, count))
        return CRC32::Finish(CRC32::UpdateUTF16LowBytes(CRC32::Start(), units, units + count));

    // Four bytes per unit are enough: a single unit needs at most three, and a surrogate pair four
    // for its two units.
    char* utf8 = static_cast<char*>(AllocateLabeled(count * 4, kMemTempAlloc, 16, __FILE__, __LINE__));
    size_t length = 0;
    ConvertUTF16ToUTF8(units, count, utf8, &length);
    uint32_t hash = CRC32::Compute(utf8, length);
    FreeLabeled(utf8, kMemTempAlloc);
    return hash;
}
