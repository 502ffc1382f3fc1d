#pragma once
// The objects of a property list, as the user defaults and the info dictionary answer
// them: numbers with their type code, strings (valid UTF-8), data, and any other
// property-list node kept as read; and values that wrap a pointer (NSValue), which
// belong to no property list. Objects are shared and never change.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FoundationObject;
typedef std::shared_ptr<const FoundationObject> FoundationObjectRef;
// Strings are FoundationObjects of the string kind; nil is a null reference.
typedef FoundationObjectRef NSStringRef;

class FoundationObject
{
public:
    enum Kind
    {
        kNumber,
        kString,
        kData,
        kOther,
        kValue,
    };

    static FoundationObjectRef NumberWithLongLong(int64_t value);
    static FoundationObjectRef NumberWithFloat(float value);
    static FoundationObjectRef NumberWithDouble(double value);
    static FoundationObjectRef NumberWithBool(bool value);
    // Nil for null or for text that is not valid UTF-8.
    static NSStringRef StringWithUTF8String(const char* text);
    static NSStringRef StringWithUTF8Bytes(const char* bytes, size_t length);
    static FoundationObjectRef DataWithBytes(const void* bytes, size_t length);
    // NSValue's valueWithPointer:.
    static FoundationObjectRef ValueWithPointer(const void* pointer);
    // Takes ownership of a property-list node of a kind without its own class here.
    static FoundationObjectRef OtherWithNode(void* plistNode);

    ~FoundationObject();
    FoundationObject(const FoundationObject&) = delete;
    FoundationObject& operator=(const FoundationObject&) = delete;

    Kind GetKind() const { return m_Kind; }
    bool IsNumber() const { return m_Kind == kNumber; }
    bool IsString() const { return m_Kind == kString; }

    // Numbers: "q", "f", "d" or "c"; the empty text for other kinds.
    const char* objCType() const;
    int32_t intValue() const;
    int64_t longLongValue() const;
    float floatValue() const;
    double doubleValue() const;
    // Numbers: whether the value is not zero.
    bool boolValue() const { return doubleValue() != 0.0 || longLongValue() != 0; }
    // Values: the wrapped pointer; null for other kinds.
    const void* pointerValue() const { return m_Kind == kValue ? m_Pointer : nullptr; }

    // Strings: the UTF-8 text (also the bytes of data).
    const std::string& UTF8String() const { return m_Text; }

    // A new property-list node for this object; the caller frees it.
    void* CopyNode() const;
    // The object of a property-list node (copied); nil for a null node.
    static FoundationObjectRef FromNode(const void* plistNode);

    static bool IsValidUTF8(const char* bytes, size_t length);

private:
    enum NumberType
    {
        kLongLong,
        kFloat,
        kDouble,
        kBool,
    };
    FoundationObject(Kind kind) : m_Kind(kind) {}

    Kind m_Kind;
    NumberType m_NumberType = kLongLong;
    int64_t m_Integer = 0;
    double m_Real = 0.0;
    std::string m_Text;
    void* m_Node = nullptr;
    const void* m_Pointer = nullptr;
};

// True for the classes this stand-in provides ("NSDataAsset", "NSUserDefaults", ...) and
// for the run-time classes registered (NSObjectRuntime.h).
bool NSClassFromString(const char* className);
