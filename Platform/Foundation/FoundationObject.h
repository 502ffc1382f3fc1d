#pragma once
// The objects of a property list, as the user defaults and the info dictionary answer
// them: numbers with their type code, strings (valid UTF-8), data, and any other
// property-list node kept as read. Objects are shared and never change.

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
    };

    static FoundationObjectRef NumberWithLongLong(int64_t value);
    static FoundationObjectRef NumberWithFloat(float value);
    static FoundationObjectRef NumberWithDouble(double value);
    static FoundationObjectRef NumberWithBool(bool value);
    // Nil for null or for text that is not valid UTF-8.
    static NSStringRef StringWithUTF8String(const char* text);
    static NSStringRef StringWithUTF8Bytes(const char* bytes, size_t length);
    static FoundationObjectRef DataWithBytes(const void* bytes, size_t length);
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
};

// True for the classes this stand-in provides ("NSDataAsset", "NSUserDefaults", ...).
bool NSClassFromString(const char* className);
