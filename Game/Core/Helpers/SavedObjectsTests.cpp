// Objects kept as text: a key that holds nothing never reaches the decoder, every decode
// failure of a stored text is logged and gives null, and the same failures raise when a
// text is decoded directly.

#include "Game/Core/Helpers/SavedObjects.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Services/SaveStreamNames.h"
#include "Platform/ScriptRuntime/ScriptBase64.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptSerializationTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using namespace Game::Core;
using ScriptRuntime::Ref;

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

class SavedObjectsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Data = ScriptRuntime::New<SaveData>();
        Ref<SaveData> stored = ScriptRuntime::New<SaveData>();
        stored->SetInt(Text("coins"), 12);
        m_RecordText = ObjectToText(stored.Get())->ToUtf8();
        m_Data->SetObject(Text("record"), Text(m_RecordText));
        m_Data->SetObject(Text("empty"), Text(""));
        m_Data->SetObject(Text("not base64"), Text("@@@@"));
        m_Data->SetObject(Text("not a stream"), Text("AAAA"));
        // A stream naming a class the game does not list.
        SerializationTests::StreamLayout unlisted;
        unlisted.Header(1).Library(2, SaveStreamNames::kLibrary).Byte(5).Int32(1).Text("Game.Core.Cheat").Int32(0).Int32(2).End();
        m_Data->SetObject(Text("unlisted"), Text(ScriptRuntime::EncodeBase64(unlisted.Bytes())));
    }
    void TearDown() override
    {
        m_Data = nullptr;
        ScriptLoopTest::TearDown();
    }

    Ref<SaveData> m_Data;
    std::string m_RecordText;
};

TEST_F(SavedObjectsTest, LoadObjectGivesNullForNothingStoredAndLogsEveryFailure)
{
    Ref<SaveData> record = LoadObject<SaveData>(*m_Data, Text("record").Get());
    ASSERT_NE(nullptr, record.Get());
    EXPECT_EQ(12, record->GetInt(Text("coins").Get(), 0));
    EXPECT_EQ(2, record->LoadedVersion);

    struct Case
    {
        const char* key;
        const char* logged;  // "" when nothing is logged
    };
    const Case cases[] = {
        {"never stored", ""},  // an empty decode would log a damaged stream
        {"empty", ""},
        {"not base64", "The text is not Base64"},
        {"not a stream", "The serialized stream is damaged"},
        {"unlisted", "'Game.Core.Cheat'"},
    };
    for (const Case& each : cases)
    {
        LogCapture log;
        EXPECT_EQ(nullptr, LoadObject<SaveData>(*m_Data, Text(each.key).Get()).Get()) << each.key;
        if (*each.logged == 0)
            EXPECT_TRUE(log.Records().empty()) << each.key;
        else
            EXPECT_EQ(1, log.Count(each.logged)) << each.key;
    }

    // Bytes of another class: logged as an invalid cast, null.
    LogCapture log;
    EXPECT_EQ(nullptr, LoadObject<SaveIntEntry>(*m_Data, Text("record").Get()).Get());
    EXPECT_EQ(1, log.Count("Specified cast is not valid"));
}

TEST_F(SavedObjectsTest, ObjectFromTextRaisesWhatLoadObjectLogs)
{
    Ref<System::String> text = Text(m_RecordText);
    EXPECT_EQ(12, ObjectFromText<SaveData>(text.Get())->GetInt(Text("coins").Get(), 0));
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] { ObjectFromText<SaveIntEntry>(text.Get()); }));
    Ref<System::String> malformed = Text("@@@@");
    EXPECT_EQ("System.FormatException", ScriptRuntime::ScriptExceptionRaisedBy([&] { ObjectFromText<SaveData>(malformed.Get()); }));
    Ref<System::String> empty = Text("");
    EXPECT_EQ(nullptr, ObjectFromText<SaveData>(empty.Get()).Get());
    EXPECT_EQ(nullptr, ObjectFromText<SaveData>(nullptr).Get());
}
} // namespace
