#pragma once
// A form of named fields posted as URL-encoded data: each field's value is kept as the
// bytes of the encoding it was added with, and the body joins "name=value" pairs with
// '&' in the order added (names may repeat). The 40-character boundary is drawn from
// the scripts' global random state when the form is made, so making a form moves that
// state on by 40 draws: seeded code must not make forms between its draws.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptEncoding.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class WebForm : public ScriptRuntime::Object
{
public:
    using ByteArray = ScriptRuntime::Array<uint8_t>;
    using Headers = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<System::String>>;

    void ctor();
    static Ref<System::Text::Encoding> defaultEncoding();

    void AddField(Ref<System::String> fieldName, Ref<System::String> value);
    // A null encoding raises NullReferenceException, a null value ArgumentNullException;
    // the form is left as it was.
    void AddField(Ref<System::String> fieldName, Ref<System::String> value, Ref<System::Text::Encoding> e);
    void AddField(Ref<System::String> fieldName, int32_t i);

    // One content-type entry for URL-encoded data; a new dictionary each time.
    Ref<Headers> headers();
    // The URL-encoded body; a new array each time, empty without fields.
    Ref<ByteArray> data();

    Ref<System::Collections::Generic::List<Ref<ByteArray>>> m_FieldValues;
    Ref<System::Collections::Generic::List<Ref<System::String>>> m_FieldNames;
    Ref<System::Collections::Generic::List<Ref<System::String>>> m_FileNames;
    Ref<System::Collections::Generic::List<Ref<System::String>>> m_FieldTypes;
    Ref<ByteArray> m_Boundary;
    bool m_HasFiles;
};

// The content type of URL-encoded form data, also given to raw POST data.
inline constexpr char kUrlEncodedFormType[] = "application/x-www-form-urlencoded";
} // namespace NuvroEngine
