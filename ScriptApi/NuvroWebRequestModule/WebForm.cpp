#include "ScriptApi/NuvroWebRequestModule/WebForm.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/NuvroWebRequestModule/WebTranscoder.h"

namespace NuvroEngine
{
namespace
{
constexpr int32_t kBoundaryLength = 40;
} // namespace

void WebForm::ctor()
{
    m_HasFiles = false;
    m_FieldValues = ScriptRuntime::New<System::Collections::Generic::List<Ref<ByteArray>>>();
    m_FieldNames = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
    m_FileNames = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
    m_FieldTypes = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
    m_Boundary = ScriptRuntime::NewArray<uint8_t>(kBoundaryLength);
    // 62 values in 48..109 map onto '0'-'9', 'A'-'Z' and 'a'-'z'.
    for (int32_t i = 0; i < kBoundaryLength; ++i)
    {
        const int32_t r = Random::Range(48, 110);
        (*m_Boundary.Get())[i] = static_cast<uint8_t>(r < 58 ? r : r + 7 < 91 ? r + 7 : r + 13);
    }
}

Ref<System::Text::Encoding> WebForm::defaultEncoding()
{
    return System::Text::Encoding::ASCII();
}

void WebForm::AddField(Ref<System::String> fieldName, Ref<System::String> value)
{
    AddField(fieldName, value, System::Text::Encoding::UTF8());
}

void WebForm::AddField(Ref<System::String> fieldName, Ref<System::String> value, Ref<System::Text::Encoding> e)
{
    if (e.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (value.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "Value cannot be null.\nParameter name: s");
    Ref<ByteArray> bytes = e->GetBytes(value);
    Ref<System::String> type = System::String::New("text/plain; charset=\"" + e->WebName()->ToUtf8() + "\"");
    m_FieldNames->Add(fieldName);
    m_FileNames->Add(Ref<System::String>());
    m_FieldValues->Add(bytes);
    m_FieldTypes->Add(type);
}

void WebForm::AddField(Ref<System::String> fieldName, int32_t i)
{
    AddField(fieldName, System::String::New(std::to_string(i)));
}

Ref<WebForm::Headers> WebForm::headers()
{
    Ref<Headers> result = ScriptRuntime::New<Headers>();
    result->Set(System::String::New("Content-Type"), System::String::New(kUrlEncodedFormType));
    return result;
}

Ref<WebForm::ByteArray> WebForm::data()
{
    std::vector<uint8_t> body;
    body.reserve(1024);
    Ref<System::Text::Encoding> utf8 = System::Text::Encoding::UTF8();
    // Each name and value is escaped straight into the body; a null one raises as the
    // encoding and the escaping of a single text do.
    for (int32_t i = 0; i < m_FieldNames->Count(); ++i)
    {
        if (i > 0)
            body.push_back('&');
        const Ref<System::String>& name = (*m_FieldNames.Get())[i];
        if (name.Get() == nullptr)
            utf8->GetBytes(name);
        const std::string nameBytes = utf8->Encode(name->View());
        WebTranscoder::DataEncodeInto(body, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(nameBytes.data()), nameBytes.size()));
        body.push_back('=');
        const Ref<ByteArray>& value = (*m_FieldValues.Get())[i];
        if (value.Get() == nullptr)
            WebTranscoder::DataEncode(value);
        WebTranscoder::DataEncodeInto(body, std::span<const uint8_t>(value->begin(), static_cast<size_t>(value->Length())));
    }
    Ref<ByteArray> result = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(body.size()));
    if (!body.empty())
        std::copy(body.begin(), body.end(), result->begin());
    return result;
}
} // namespace NuvroEngine

using NuvroEngine::WebForm;

NUVRO_SCRIPT_CLASS(WebForm, ScriptRuntime::Object, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine", "WebForm")
{
    c.Field("fieldValues", &WebForm::m_FieldValues);
    c.Field("fieldNames", &WebForm::m_FieldNames);
    c.Field("fileNames", &WebForm::m_FileNames);
    c.Field("fieldTypes", &WebForm::m_FieldTypes);
    c.Field("boundary", &WebForm::m_Boundary);
    c.Field("hasFiles", &WebForm::m_HasFiles);
    c.Method("get_defaultEncoding", &WebForm::defaultEncoding);
    c.Method("AddField", static_cast<void (WebForm::*)(ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::Text::Encoding>)>(&WebForm::AddField));
    c.Method("get_headers", &WebForm::headers);
    c.Method("get_data", &WebForm::data);
}
