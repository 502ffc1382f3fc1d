/*
 * Makes immutable property-list objects and converts them to and from libplist nodes. Factories
 * fill only the fields their kind uses, and the number accessors check the kind first, so asking a
 * string for a number gives zero. FromNode turns nodes into objects through the same factories,
 * and CopyNode goes the other way, giving the caller a new node to free. String bytes pass
 * IsValidUTF8 before an object exists, so a kString object always holds valid UTF-8.
 */
#include "Platform/Foundation/FoundationObject.h"

#include "Platform/Foundation/NSObjectRuntime.h"

#include <plist/plist.h>

#include <cstring>

FoundationObjectRef FoundationObject::NumberWithLongLong(int64_t value)
{
    std::shared_ptr<FoundationObject> object(new FoundationObject(kNumber));
    object->m_NumberType = kLongLong;
    object->m_Integer = value;
    // doubleValue reads m_Real for every number type, so the integer is mirrored there; beyond
    // 2^53 the mirror may round while m_Integer stays exact.
    object->m_Real = static_cast<double>(value);
    return object;
}

FoundationObjectRef FoundationObject::NumberWithFloat(float value)
{
    std::shared_ptr<FoundationObject> object(new FoundationObject(kNumber));
    object->m_NumberType = kFloat;
    // m_Integer stays 0 for reals; longLongValue converts from m_Real instead.
    object->m_Real = value;
    return object;
}

FoundationObjectRef FoundationObject::NumberWithDouble(double value)
{
    std::shared_ptr<FoundationObject> object(new FoundationObject(kNumber));
    object->m_NumberType = kDouble;
    object->m_Real = value;
    return object;
}

FoundationObjectRef FoundationObject::NumberWithBool(bool value)
{
    std::shared_ptr<FoundationObject> object(new FoundationObject(kNumber));
    object->m_NumberType = kBool;
    object->m_Integer = value ? 1 : 0;
    object->m_Real = value ? 1.0 : 0.0;
    return object;
}

NSStringRef FoundationObject::StringWithUTF8String(const char* text)
{
    return text != nullptr ? StringWithUTF8Bytes(text, std::strlen(text)) : nullptr;
}

NSStringRef FoundationObject::StringWithUTF8Bytes(const char* bytes, size_t length)
{
    // Null with length 0 is the empty string; null with a length is refused before the bytes are
    // read.
    if (bytes == nullptr && length != 0)
        return nullptr;
    if (!IsValidUTF8(bytes, length))
        return nullptr;
    std::shared_ptr<FoundationObject> object(new FoundationObject(kString));
    object->m_Text.assign(bytes != nullptr ? bytes : "", length);
    return object;
}

FoundationObjectRef FoundationObject::DataWithBytes(const void* bytes, size_t length)
{
    std::shared_ptr<FoundationObject> object(new FoundationObject(kData));
    if (length != 0)
        object->m_Text.assign(static_cast<const char*>(bytes), length);
    return object;
}

FoundationObjectRef FoundationObject::ValueWithPointer(const void* pointer)
{
    std::shared_ptr<FoundationObject> object(new FoundationObject(kValue));
    object->m_Pointer = pointer;
    return object;
}

FoundationObjectRef FoundationObject::OtherWithNode(void* plistNode)
{
    std::shared_ptr<FoundationObject> object(new FoundationObject(kOther));
    // The object owns the node from here and frees it in the destructor, so a caller that only
    // borrows a node must pass a copy, as FromNode does.
    object->m_Node = plistNode;
    return object;
}

FoundationObject::~FoundationObject()
{
    if (m_Node != nullptr)
        plist_free(static_cast<plist_t>(m_Node));
}

const char* FoundationObject::objCType() const
{
    if (m_Kind != kNumber)
        return "";
    switch (m_NumberType)
    {
        case kLongLong: return "q";
        case kFloat: return "f";
        case kDouble: return "d";
        case kBool: return "c";
    }
    return "";
}

int32_t FoundationObject::intValue() const
{
    // Conversions wrap to 32 bits, as the platform's intValue does.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(longLongValue())));
}

int64_t FoundationObject::longLongValue() const
{
    if (m_Kind != kNumber)
        return 0;
    if (m_NumberType == kLongLong || m_NumberType == kBool)
        return m_Integer;
    // Reals outside the integer range (or NaN) give 0 rather than undefined behaviour.
    if (!(m_Real > -9223372036854775808.0 && m_Real < 9223372036854775808.0))
        return 0;
    // The cast drops the fraction toward zero: -3.5 gives -3.
    return static_cast<int64_t>(m_Real);
}

float FoundationObject::floatValue() const
{
    return static_cast<float>(doubleValue());
}

double FoundationObject::doubleValue() const
{
    return m_Kind == kNumber ? m_Real : 0.0;
}

void* FoundationObject::CopyNode() const
{
    switch (m_Kind)
    {
        case kNumber:
            // Integers go out as their unsigned bit pattern, so -7 becomes 2^64 - 7, and
            // FromNode's cast to int64_t turns it back into -7.
            if (m_NumberType == kLongLong)
                return plist_new_uint(static_cast<uint64_t>(m_Integer));
            if (m_NumberType == kBool)
                return plist_new_bool(m_Integer != 0 ? 1 : 0);
            // Floats and doubles both become real nodes, so a float read back through FromNode
            // answers "d" instead of "f".
            return plist_new_real(m_Real);
        case kString: return plist_new_string(m_Text.c_str());
        case kData: return plist_new_data(m_Text.data(), m_Text.size());
        case kOther: return plist_copy(static_cast<plist_t>(m_Node));
        // A pointer has no property-list form, so callers must expect null here.
        case kValue: return nullptr;
    }
    return nullptr;
}

FoundationObjectRef FoundationObject::FromNode(const void* plistNode)
{
    plist_t node = const_cast<plist_t>(plistNode);
    if (node == nullptr)
        return nullptr;
    switch (plist_get_node_type(node))
    {
        case PLIST_UINT:
        {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return NumberWithLongLong(static_cast<int64_t>(value));
        }
        case PLIST_REAL:
        {
            double value = 0.0;
            plist_get_real_val(node, &value);
            return NumberWithDouble(value);
        }
        case PLIST_BOOLEAN:
        {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return NumberWithBool(value != 0);
        }
        case PLIST_STRING:
        {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            NSStringRef string = StringWithUTF8Bytes(text, static_cast<size_t>(length));
            // Text that is not UTF-8 is kept as it was, but is no string.
            return string != nullptr ? string : OtherWithNode(plist_copy(node));
        }
        case PLIST_DATA:
        {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            return DataWithBytes(bytes, static_cast<size_t>(length));
        }
        default: return OtherWithNode(plist_copy(node));
    }
}

bool FoundationObject::IsValidUTF8(const char* bytes, size_t length)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length)
    {
        const unsigned char c = p[i];
        size_t extra;
        uint32_t codePoint;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        // The lead byte's high bits give the sequence length; a lone continuation byte such as
        // 0x80 matches no pattern and is refused.
        if ((c & 0xE0) == 0xC0)
        {
            extra = 1;
            codePoint = c & 0x1F;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            extra = 2;
            codePoint = c & 0x0F;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            extra = 3;
            codePoint = c & 0x07;
        }
        else
            return false;
        // Checks that the continuation bytes are there before they are read; for "ok\xE2\x82",
        // length 4, i 2 and extra 2 give 2 <= 2, so the cut sequence is refused.
        if (length - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 starts with 0x03, then 0x03 << 6 | 0x29
            // gives 0xE9.
            codePoint = (codePoint << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // kSmallest is indexed by the number of continuation bytes: C0 AF decodes to 0x2F, below
        // 0x80, and is refused as overlong.
        if (codePoint < kSmallest[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool NSClassFromString(const char* className)
{
    static const char* const kClasses[] = {"NSBundle", "NSDataAsset", "NSString", "NSUserDefaults"};
    if (className == nullptr)
        return false;
    for (const char* name : kClasses)
        if (std::strcmp(name, className) == 0)
            return true;
    // Names outside the fixed list count only if NSClassNamed finds them.
    return NSClassNamed(className) != nullptr;
}
