// Forms, their URL-encoded bodies and boundary, the byte transcoder and the text escapes.

#include "ScriptApi/NuvroWebRequestModule/WebForm.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/NuvroWebRequest/UploadHandler.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/NuvroWebRequestModule/WebRequestScriptTestFixture.h"
#include "ScriptApi/NuvroWebRequestModule/WebTranscoder.h"

namespace
{
using NuvroEngine::WebForm;
using NuvroEngine::WebTranscoder;
using ScriptRuntime::Ref;
using ScriptRuntime::ScriptExceptionRaisedBy;
using WebForms = WebRequestScriptTest;

Ref<ByteArrayForTests> Bytes(const std::string& text)
{
    Ref<ByteArrayForTests> bytes = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        (*bytes.Get())[static_cast<int32_t>(i)] = static_cast<uint8_t>(text[i]);
    return bytes;
}

std::string TextOf(const Ref<ByteArrayForTests>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->begin()), static_cast<size_t>(bytes->Length()));
}

} // namespace

TEST_F(WebForms, TheBoundaryTakesFortyDrawsOfTheGlobalRandomState)
{
    NuvroEngine::Random::InitState(1234);
    Ref<WebForm> form = ScriptRuntime::New<WebForm>();
    const NuvroEngine::Random::State afterForm = NuvroEngine::Random::state();
    const std::string boundary = TextOf(form->m_Boundary);
    ASSERT_EQ(boundary.size(), 40u);
    for (char c : boundary)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << boundary;

    NuvroEngine::Random::InitState(1234);
    EXPECT_EQ(TextOf(ScriptRuntime::New<WebForm>()->m_Boundary), boundary) << "the same seed, the same boundary";
    NuvroEngine::Random::InitState(1234);
    for (int i = 0; i < 40; ++i)
        NuvroEngine::Random::Range(48, 110);
    const NuvroEngine::Random::State afterDraws = NuvroEngine::Random::state();
    EXPECT_EQ(afterForm.s0, afterDraws.s0);
    EXPECT_EQ(afterForm.s1, afterDraws.s1);
    EXPECT_EQ(afterForm.s2, afterDraws.s2);
    EXPECT_EQ(afterForm.s3, afterDraws.s3);
}

TEST_F(WebForms, FieldsJoinInOrder)
{
    Ref<WebForm> form = ScriptRuntime::New<WebForm>();
    EXPECT_EQ(form->data()->Length(), 0);
    form->AddField(Text("name"), Text("Ada99"));
    form->AddField(Text("q"), Text("a b&c=d"));
    form->AddField(Text("name"), Text("caf\xC3\xA9"));
    form->AddField(Text("n"), -12);
    form->AddField(Text("latin"), Text("\xC3\xA9"), System::Text::Encoding::GetEncoding(std::string_view("iso-8859-1")));
    EXPECT_EQ(TextOf(form->data()), "name=Ada99&q=a%20b%26c%3dd&name=caf%c3%a9&n=-12&latin=%e9");
    EXPECT_EQ(TextOf(form->data()), TextOf(form->data())) << "reading the body changes nothing";
    EXPECT_EQ((*form->m_FieldTypes.Get())[4]->ToUtf8(), "text/plain; charset=\"iso-8859-1\"");
    EXPECT_EQ((*form->m_FileNames.Get())[0].Get(), nullptr);
    EXPECT_FALSE(form->m_HasFiles);

    EXPECT_EQ(ScriptExceptionRaisedBy([&] { form->AddField(Text("x"), Ref<System::String>()); }), "System.ArgumentNullException");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { form->AddField(Text("x"), Text("y"), Ref<System::Text::Encoding>()); }), "System.NullReferenceException");
    EXPECT_EQ(form->m_FieldNames->Count(), 5) << "a refused field leaves the form as it was";

    Ref<WebForm::Headers> headers = form->headers();
    ASSERT_EQ(headers->Count(), 1);
    EXPECT_EQ(headers->Entries()[0].key->ToUtf8(), "Content-Type");
    EXPECT_EQ(headers->Entries()[0].value->ToUtf8(), "application/x-www-form-urlencoded");
}

TEST_F(WebForms, TranscoderTables)
{
    struct Case
    {
        std::string input;
        std::string url;
        std::string data;
    };
    const Case encodings[] = {
        {" ", "+", "%20"},
        {"\xC8", "%c8", "%c8"},
        {"Az09-_.~", "Az09-_.~", "Az09-_.~"},
        {"a+b%c/d?e", "a%2bb%25c%2fd%3fe", "a%2bb%25c%2fd%3fe"},
        {std::string("\0\x7F", 2), "%00%7f", "%00%7f"},
    };
    for (const Case& c : encodings)
    {
        EXPECT_EQ(TextOf(WebTranscoder::UrlEncode(Bytes(c.input))), c.url) << c.input;
        EXPECT_EQ(TextOf(WebTranscoder::DataEncode(Bytes(c.input))), c.data) << c.input;
    }
    struct Decoded
    {
        std::string input;
        std::string output;
    };
    const Decoded decodings[] = {
        {"+", " "}, {"%41", "A"}, {"%4a%4A", "JJ"}, {"%z1", "?"}, {"%1z", "?"}, {"ab%4", "ab%4"}, {"ab%", "ab%"}, {"%c8", "\xC8"}, {"", ""},
    };
    for (const Decoded& d : decodings)
        EXPECT_EQ(TextOf(WebTranscoder::UrlDecode(Bytes(d.input))), d.output) << d.input;
    EXPECT_EQ(WebTranscoder::QEncode(Text("a b=?"), System::Text::Encoding::UTF8())->ToUtf8(), "a_b=3D=3F");
    EXPECT_TRUE(WebTranscoder::IsSevenBitClean(Bytes("")));
    EXPECT_TRUE(WebTranscoder::IsSevenBitClean(Bytes(" ~")));
    EXPECT_FALSE(WebTranscoder::IsSevenBitClean(Bytes("\t")));
    EXPECT_FALSE(WebTranscoder::IsSevenBitClean(Bytes("\x80")));
}

TEST_F(WebForms, TextEscapes)
{
    using Request = NuvroEngine::Networking::NuvroWebRequest;
    Ref<System::Text::Encoding> utf8 = System::Text::Encoding::UTF8();
    EXPECT_EQ(Request::EscapeUrlText(Ref<System::String>(), utf8).Get(), nullptr);
    EXPECT_EQ(Request::EscapeUrlText(Text(""), utf8)->Length(), 0);
    EXPECT_EQ(Request::EscapeUrlText(Text("x"), Ref<System::Text::Encoding>()).Get(), nullptr);
    EXPECT_EQ(Request::EscapeUrlText(Text("a b/\xC3\xA9"), utf8)->ToUtf8(), "a+b%2f%c3%a9");

    Ref<System::String> plain = Text("nothing-to-do");
    EXPECT_EQ(Request::UnescapeUrlText(plain).Get(), plain.Get()) << "the same object";
    EXPECT_EQ(Request::UnescapeUrlText(Ref<System::String>()).Get(), nullptr);
    EXPECT_EQ(Request::UnescapeUrlText(Text("a+b%2f%c3%a9"))->ToUtf8(), "a b/\xC3\xA9");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { Request::UnescapeUrlText(Text("a+b"), Ref<System::Text::Encoding>()); }), "System.NullReferenceException");
}

TEST_F(WebForms, PostingAForm)
{
    using Request = NuvroEngine::Networking::NuvroWebRequest;
    Ref<Request> bare = Request::Post(Text("http://a.test/post"), Ref<WebForm>());
    EXPECT_EQ(Native(bare).GetMethod(), kWebMethodPost);
    ASSERT_NE(bare->uploadHandler().Get(), nullptr);
    EXPECT_EQ(static_cast<::UploadHandler*>(bare->uploadHandler()->m_NativePtr.m_value)->GetRemaining(), 0u);
    EXPECT_NE(dynamic_cast<NuvroEngine::Networking::DownloadHandlerBuffer*>(bare->downloadHandler().Get()), nullptr);
    EXPECT_FALSE(Native(bare).GetRequestHeaders().Has("Content-Type"));
    bare->Dispose();

    Ref<WebForm> form = ScriptRuntime::New<WebForm>();
    form->AddField(Text("a"), Text("1"));
    m_Connection.Script("http://a.test/post", {});
    Ref<Request> posted = Request::Post(Text("http://a.test/post"), form);
    EXPECT_STREQ(Native(posted).GetRequestHeaders().Get("Content-Type"), "application/x-www-form-urlencoded");
    Ref<NuvroEngine::AsyncOperation> operation = posted->SendWebRequest();
    ASSERT_TRUE(Run(posted));
    ASSERT_EQ(m_Connection.Exchanges().size(), 1u);
    EXPECT_EQ(m_Connection.Exchanges()[0].method, "POST");
    EXPECT_EQ(m_Connection.Exchanges()[0].body, "a=1");
    operation = nullptr;
    posted->Dispose();
}
