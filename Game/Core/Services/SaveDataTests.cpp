// The save record: its defaults, setters and deletes, its copy, and its stream: the bytes
// of a record equal a stream laid out by hand, and damaged or older data reads back as far
// as it can, with the errors left to the caller where the record cannot be made. The
// player data's currency written through the save accessors into a record survives the
// record's stream.

#include "Game/Core/Services/SaveData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Core/Services/SaveStreamNames.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Platform/ScriptRuntime/ScriptBinaryFormat.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptSerializationTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using namespace Game::Core;
using ScriptRuntime::Ref;
using SerializationTests::StreamLayout;
namespace Names = Game::Core::SaveStreamNames;
namespace Format = ScriptRuntime::BinaryFormat;

// The returned Ref is a temporary that lives to the end of the full expression, which is what lets
// the tests write Text("x").Get() straight into a call. Don't keep the raw pointer beyond that
// statement.
Ref<System::String> Text(const char* text)
{
    return System::String::New(text);
}

// Runs each test inside the script loop and holds the class list that the formatters need.
// Everything that makes script objects or streams has to happen between the base SetUp and the
// base TearDown.
class SaveDataTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // Filled only after the base fixture has set up the script loop, and replaced by an empty
        // list before the base tears it down, so the two steps nest.
        m_Classes = GameSerializableClasses();
    }
    void TearDown() override
    {
        m_Classes = ScriptRuntime::SerializableClassList();
        ScriptLoopTest::TearDown();
    }
    // Matching by name alone ignores the library a stream names. The older-data test depends on
    // it: its stream names "Legacy.Game, Version=1" and must still give a SaveData.
    ScriptRuntime::BinaryFormatter Formatter() const { return ScriptRuntime::BinaryFormatter(m_Classes, ScriptRuntime::LibraryMatch::kNameAlone); }
    Ref<SaveData> Read(const std::vector<uint8_t>& bytes) const
    {
        Ref<ScriptRuntime::Object> read = Formatter().Deserialize(bytes);
        // Compares for the exact class, so a subclass or a null result is reported here, before
        // the static cast below takes the class for granted.
        EXPECT_EQ(ScriptRuntime::ClassOf<SaveData>(), ScriptRuntime::GetObjectClass(read.Get()));
        return ScriptRuntime::StaticRefCast<SaveData>(read);
    }
    static std::string StringOf(const Ref<SaveData>& record, const char* key)
    {
        Ref<System::String> value = record->GetString(Text(key).Get(), Text("<none>"));
        return value.Get() != nullptr ? value->ToUtf8() : "<null>";
    }

    ScriptRuntime::SerializableClassList m_Classes;
};

// The save accessors over one record, for as long as it is installed; its writes count.
class RecordStore final : public Game::Figures::SaveSystem
{
public:
    // Installing in the constructor means the player data reaches the record from this line on, so
    // a store must exist before PlayerData::Instance() is first used.
    explicit RecordStore(Ref<SaveData> record) : m_Record(std::move(record)) { Install(this); }
    ~RecordStore() override
    {
        // Uninstalls only itself: if another store has been installed since, that one stays in
        // place.
        if (Installed() == this)
            Install(nullptr);
    }
    // Installation goes by address, so a copy would not be the installed store. Copying is
    // therefore ruled out.
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Counts calls of WriteAll only. WriteInt and WriteString change the record at once without
    // raising it.
    int writes = 0;

protected:
    int32_t ReadInt(const std::string& key, int32_t defaultValue) const override { return m_Record->GetInt(Text(key.c_str()).Get(), defaultValue); }
    void WriteInt(const std::string& key, int32_t value) override { m_Record->SetInt(Text(key.c_str()), value); }
    bool ContainsKey(const std::string& key) const override { return m_Record->HasKey(Text(key.c_str()).Get()); }
    // Falls back to the default in two cases: the record has no object entry for the key, or the
    // entry holds something other than a string and GetString gives null.
    std::string ReadString(const std::string& key, const std::string& defaultValue) const override
    {
        Ref<System::String> value = m_Record->GetString(Text(key.c_str()).Get(), Text(defaultValue.c_str()));
        return value.Get() != nullptr ? value->ToUtf8() : defaultValue;
    }
    // Texts have no list of their own: they go in as object entries, where GetString finds them.
    // The unnamed flag has no effect here.
    void WriteString(const std::string& key, const std::string& value, bool) override { m_Record->SetObject(Text(key.c_str()), Text(value.c_str())); }
    void WriteAll() override { ++writes; }

private:
    Ref<SaveData> m_Record;
};

TEST_F(SaveDataTest, KeysLiveInTheirOwnListAndSettersKeepOneEntry)
{
    Ref<SaveData> record = ScriptRuntime::New<SaveData>();
    // A record that was not read from a stream has -1 as its loaded version; FormatVersion,
    // checked below, is a separate number that starts at 2.
    EXPECT_EQ(-1, record->LoadedVersion);
    EXPECT_EQ(-1, record->Revision);
    EXPECT_EQ(0, record->Tag->Length());
    EXPECT_EQ(0, record->ObjectEntries->Count());
    EXPECT_EQ(0, record->IntEntries->Count());
    EXPECT_EQ(2, record->FormatVersion);

    record->SetInt(Text("coins"), 5);
    // Setting a key again changes its entry instead of adding one: after 5 and then 9 the count is
    // still 1 and the value 9.
    record->SetInt(Text("coins"), 9);
    record->SetObject(Text("name"), Text("Ann"));
    record->SetObject(Text("name"), Text("Bea"));
    // Stores an object that is not a string, so that the table below can tell a key that is
    // present but unreadable as text from a key that is missing.
    record->SetObject(Text("figure"), ScriptRuntime::New<SaveIntEntry>(Text("k"), 1));
    ASSERT_EQ(1, record->IntEntries->Count());
    EXPECT_EQ(9, record->GetInt(Text("coins").Get(), -1));
    EXPECT_EQ(2, record->ObjectEntries->Count());

    struct Case
    {
        const char* key;
        int32_t intValue;
        const char* stringValue;
        bool has;
    };
    const Case cases[] = {
        {"coins", 9, "<none>", true},     // only an int entry
        {"name", -1, "Bea", true},        // only an object entry: GetInt gives the default
        {"figure", -1, "<null>", true},   // an object that is not a string
        {"Coins", -1, "<none>", false},   // ordinal: case counts
        {"", -1, "<none>", false},
    };
    for (const Case& each : cases)
    {
        EXPECT_EQ(each.intValue, record->GetInt(Text(each.key).Get(), -1)) << each.key;
        EXPECT_EQ(each.stringValue, StringOf(record, each.key)) << each.key;
        EXPECT_EQ(each.has, record->HasKey(Text(each.key).Get())) << each.key;
    }
}

TEST_F(SaveDataTest, DeletesRemoveMatchingKeysOfTheirListAndGiveBackStorage)
{
    Ref<SaveData> record = ScriptRuntime::New<SaveData>();
    // Three keys hold "stars", at the start or the end, so the delete has to search the whole key.
    // Five entries also make the list grow well past the two that remain, which the capacity check
    // needs.
    const char* intKeys[] = {"level_1_stars", "level_2_stars", "bonus", "stars_level_9", "coins"};
    for (const char* key : intKeys)
        record->SetInt(Text(key), 1);
    // Both keys exist in the int list too. The first shows that deleting int keys leaves an object
    // entry of the same name alone, the second that DeleteKey clears both lists.
    record->SetObject(Text("level_1_stars"), Text("kept"));
    record->SetObject(Text("coins"), Text("kept too"));

    record->DeleteIntKeysContaining(Text("stars").Get());
    ASSERT_EQ(2, record->IntEntries->Count());
    // The survivors keep their order and close the gaps: "bonus" moves from index 2 to 0 and
    // "coins" from 4 to 1.
    EXPECT_EQ("bonus", (*record->IntEntries)[0]->key->ToUtf8());
    EXPECT_EQ("coins", (*record->IntEntries)[1]->key->ToUtf8());
    EXPECT_EQ(2, record->ObjectEntries->Count()) << "no object entry goes";
    EXPECT_EQ(2, record->IntEntries->Capacity()) << "two of eight slots used: the rest is given back";

    // Unlike the two Containing deletes, this one works on both lists, so each count falls from 2
    // to 1.
    record->DeleteKey(Text("coins").Get());
    EXPECT_FALSE(record->HasKey(Text("coins").Get()));
    EXPECT_EQ(1, record->IntEntries->Count());
    EXPECT_EQ(1, record->ObjectEntries->Count());

    record->DeleteObjectKeysContaining(Text("").Get());
    EXPECT_EQ(0, record->ObjectEntries->Count()) << "every key contains the empty text";
    EXPECT_EQ(1, record->IntEntries->Count());
}

TEST_F(SaveDataTest, CloneCopiesEntriesAndKeepsItsOwnFormatVersion)
{
    Ref<SaveData> record = ScriptRuntime::New<SaveData>();
    record->LoadedVersion = 1;
    record->Revision = 12;
    record->Tag = Text("cloud");
    // Set away from the default of 2 on purpose: the copy must show 2 again, which proves that the
    // format version is not carried over while the loaded version is.
    record->FormatVersion = 1;
    Ref<ScriptRuntime::Object> shared = ScriptRuntime::New<SaveIntEntry>(Text("inner"), 3);
    record->SetObject(Text("thing"), shared);
    record->SetInt(Text("coins"), 4);

    Ref<SaveData> copy = record->Copy();
    EXPECT_EQ(1, copy->LoadedVersion);
    // ExtraValue and Note are read here in place of Revision and Tag, so the check covers these
    // accessors as well as the copied values.
    EXPECT_EQ(12, copy->ExtraValue());
    EXPECT_EQ("cloud", copy->Note()->ToUtf8());
    EXPECT_EQ(2, copy->FormatVersion);
    ASSERT_EQ(1, copy->Strings()->Count());
    EXPECT_NE((*record->ObjectEntries)[0].Get(), (*copy->ObjectEntries)[0].Get()) << "entries are new";
    EXPECT_EQ(shared.Get(), copy->GetObject(Text("thing").Get()).Get()) << "values are shared";
    // Works because the copy has entries of its own. If the entries were shared, this write would
    // also turn the original's 4 into 8.
    copy->SetInt(Text("coins"), 8);
    EXPECT_EQ(4, record->GetInt(Text("coins").Get(), 0));
}

TEST_F(SaveDataTest, TheStreamIsTheFormatsLayoutOfFourMembers)
{
    Ref<SaveData> record = ScriptRuntime::New<SaveData>();
    record->Revision = 7;
    // Given a text only to show that it does not reach the stream: four members are listed below,
    // none of them the tag, and the record read back has an empty one.
    record->Tag = Text("not written");
    record->SetObject(Text("name"), Text("Ann"));
    record->SetInt(Text("coins"), 5);
    record->SetInt(Text("gems"), -1);

    // Object numbers run in the order of writing: record 1, library 2, object array 3, its entry 4
    // with texts 5 and 6, int array 7, its first entry 8 with text 9, second entry 10 with text
    // 11. Adding or moving an object shifts all later numbers.
    StreamLayout expected;
    expected.Header(1).Library(2, Names::kLibrary);
    expected.Byte(Format::kClassWithMembersAndTypes).Int32(1).Text(Names::kRecordClass).Int32(4);
    expected.Text(Names::kVersion).Text(Names::kRevision).Text(Names::kObjectEntries).Text(Names::kIntEntries);
    // One kind byte per member, then one further byte for each primitive member, hence two of them
    // here, and last the library's number 2 from the header line.
    expected.Byte(Format::kMemberPrimitive).Byte(Format::kMemberPrimitive).Byte(Format::kMemberObject).Byte(Format::kMemberObject).Byte(8).Byte(8).Int32(2);
    expected.Int32(2).Int32(7);
    // The last number before the kind byte is the array's length: 1 here, 2 for the int entries
    // below, and 0 in the older stream's int array.
    expected.Byte(Format::kBinaryArray).Int32(3).Byte(0).Int32(1).Int32(1).Byte(Format::kMemberClass).Text(Names::kObjectEntryClass).Int32(2);
    expected.Byte(Format::kClassWithMembersAndTypes).Int32(4).Text(Names::kObjectEntryClass).Int32(2).Text(Names::kEntryKey).Text(Names::kEntryValue);
    // The value's kind is string here, where it holds a text. The older stream below gives the
    // same member as object, and both forms are read.
    expected.Byte(Format::kMemberString).Byte(Format::kMemberString).Int32(2);
    expected.String(5, "name").String(6, "Ann");
    expected.Byte(Format::kBinaryArray).Int32(7).Byte(0).Int32(1).Int32(2).Byte(Format::kMemberClass).Text(Names::kIntEntryClass).Int32(2);
    expected.Byte(Format::kClassWithMembersAndTypes).Int32(8).Text(Names::kIntEntryClass).Int32(2).Text(Names::kEntryKey).Text(Names::kEntryValue);
    expected.Byte(Format::kMemberString).Byte(Format::kMemberPrimitive).Byte(8).Int32(2);
    expected.String(9, "coins").Int32(5);
    // The second int entry repeats neither names nor kinds: it gives its own number 10 and points
    // to entry 8 for the layout.
    expected.Byte(Format::kClassWithId).Int32(10).Int32(8).String(11, "gems").Int32(-1);
    expected.End();

    EXPECT_EQ(expected.Bytes(), Formatter().Serialize(record.Get()));

    // Reads the bytes laid out by hand, not the formatter's output, so the reader is tested even
    // when the writer's check above fails.
    Ref<SaveData> read = Read(expected.Bytes());
    EXPECT_EQ(2, read->LoadedVersion);
    EXPECT_EQ(7, read->Revision);
    EXPECT_EQ(0, read->Tag->Length());
    EXPECT_EQ("Ann", StringOf(read, "name"));
    EXPECT_EQ(5, read->GetInt(Text("coins").Get(), 0));
    EXPECT_EQ(-1, read->GetInt(Text("gems").Get(), 0));
}

TEST_F(SaveDataTest, OlderDataReadsWithItsVersionWhateverLibraryItNames)
{
    // Version 1 without the revision, from another library, with a key held twice.
    StreamLayout older;
    older.Header(1).Library(2, "Legacy.Game, Version=1");
    older.Byte(Format::kClassWithMembersAndTypes).Int32(1).Text(Names::kRecordClass).Int32(3);
    older.Text(Names::kVersion).Text(Names::kObjectEntries).Text(Names::kIntEntries);
    older.Byte(Format::kMemberPrimitive).Byte(Format::kMemberObject).Byte(Format::kMemberObject).Byte(8).Int32(2);
    older.Int32(1);
    older.Byte(Format::kBinaryArray).Int32(3).Byte(0).Int32(1).Int32(2).Byte(Format::kMemberClass).Text(Names::kObjectEntryClass).Int32(2);
    older.Byte(Format::kClassWithMembersAndTypes).Int32(4).Text(Names::kObjectEntryClass).Int32(2).Text(Names::kEntryKey).Text(Names::kEntryValue);
    older.Byte(Format::kMemberString).Byte(Format::kMemberObject).Int32(2).String(5, "a").String(6, "first");
    // Reference(5) points back to the text "a" of the first entry, which gives the second entry
    // the same key without writing the text again.
    older.Byte(Format::kClassWithId).Int32(7).Int32(4).Reference(5).String(8, "second");
    older.Byte(Format::kBinaryArray).Int32(9).Byte(0).Int32(1).Int32(0).Byte(Format::kMemberClass).Text(Names::kIntEntryClass).Int32(2);
    older.End();

    // Has to exist before the read, since the error about the revision is logged while the record
    // is being made.
    LogCapture log;
    Ref<SaveData> read = Read(older.Bytes());
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_TRUE(log.Contains("revision")) << "the missing revision is logged";
    EXPECT_EQ(1, read->LoadedVersion);
    EXPECT_EQ(-1, read->Revision);
    EXPECT_EQ(2, read->ObjectEntries->Count()) << "read data keeps its duplicates";
    // Lookup takes the first match in list order, so "second" stays in the list but is not seen.
    EXPECT_EQ("first", StringOf(read, "a"));

    // The copy keeps the loaded version 1 but has format version 2, as a newly made record does.
    Ref<SaveData> copy = read->Clone();
    EXPECT_EQ(1, copy->LoadedVersion);
    EXPECT_EQ(2, copy->FormatVersion);
}

TEST_F(SaveDataTest, MissingMembersFallBackOrAreLeftToTheCaller)
{
    // Makes a new empty array at each call, so no case shares one with another. The result is
    // typed as a plain object because the values are added to the info as objects.
    auto entries = [] { return Ref<ScriptRuntime::Object>(ScriptRuntime::NewArray<Ref<SaveObjectEntry>>(0).Get()); };
    auto ints = [] { return Ref<ScriptRuntime::Object>(ScriptRuntime::NewArray<Ref<SaveIntEntry>>(0).Get()); };
    struct Case
    {
        const char* name;
        std::function<void(ScriptRuntime::SerializationInfo&)> fill;
        const char* raised;  // "" when the record is made
        int errorsLogged;
    };
    const Case cases[] = {
        {"complete",
         [&](auto& info) {
             info.AddValue(Names::kVersion, 2);
             info.AddValue(Names::kRevision, 3);
             info.AddValue(Names::kObjectEntries, entries());
             info.AddValue(Names::kIntEntries, ints());
         },
         "", 0},
        {"no version", [&](auto& info) { info.AddValue(Names::kRevision, 3); }, "System.Runtime.Serialization.SerializationException", 0},
        {"a text as version", [&](auto& info) { info.AddValue(Names::kVersion, Ref<ScriptRuntime::Object>(Text("2"))); }, "System.InvalidCastException", 0},
        {"a text as revision",
         [&](auto& info) {
             info.AddValue(Names::kVersion, 2);
             // A revision of the wrong type costs one logged error and falls back to -1, whereas a
             // version of the wrong type raises: the version is required, the revision is not.
             info.AddValue(Names::kRevision, Ref<ScriptRuntime::Object>(Text("3")));
             info.AddValue(Names::kObjectEntries, entries());
             info.AddValue(Names::kIntEntries, ints());
         },
         "", 1},
        {"no arrays",
         [&](auto& info) {
             // Both arrays are missing, which logs one error each, and the record is still made
             // with empty lists.
             info.AddValue(Names::kVersion, 2);
             info.AddValue(Names::kRevision, 3);
         },
         "", 2},
        {"a text as object entries",
         [&](auto& info) {
             info.AddValue(Names::kVersion, 2);
             info.AddValue(Names::kRevision, 3);
             // An array member that is present but is no array is not treated like a missing one:
             // the record is not made and the exception goes to the caller.
             info.AddValue(Names::kObjectEntries, Ref<ScriptRuntime::Object>(Text("entries")));
         },
         "System.Runtime.Serialization.SerializationException", 1},
    };
    for (const Case& each : cases)
    {
        ScriptRuntime::SerializationInfo info;
        each.fill(info);
        // Created after the info is filled, so only what FromSerialized logs is counted.
        LogCapture log;
        Ref<SaveData> record;
        EXPECT_EQ(each.raised, ScriptRuntime::ScriptExceptionRaisedBy([&] { record = SaveData::FromSerialized(info); })) << each.name;
        EXPECT_EQ(each.errorsLogged, log.CountOfType(kLogTypeError)) << each.name;
        // After an exception the record was never assigned, so the checks of its fields are
        // skipped.
        if (*each.raised != 0)
            continue;
        EXPECT_EQ(2, record->LoadedVersion) << each.name;
        // The name is made a std::string so that the texts are compared; two const char pointers
        // would be compared by address.
        EXPECT_EQ(std::string(each.name) == "a text as revision" ? -1 : 3, record->Revision) << each.name;
        EXPECT_EQ(0, record->ObjectEntries->Count()) << each.name;
        // A missing array is written back, empty, under its name.
        const ScriptRuntime::SerializedValue* written = info.Find(Names::kIntEntries);
        ASSERT_NE(nullptr, written) << each.name;
        // Asserted, not merely expected, because the next line casts the object to an array
        // without a further check.
        ASSERT_EQ(ScriptRuntime::ArrayClassOf<Ref<SaveIntEntry>>(), ScriptRuntime::GetObjectClass(written->object.Get())) << each.name;
        EXPECT_EQ(0, static_cast<ScriptRuntime::ArrayObject*>(written->object.Get())->Length()) << each.name;
    }
}

TEST_F(SaveDataTest, ThePlayersCurrencySurvivesTheRecordsStream)
{
    using Game::Figures::PlayerData;
    // Drops any player data left from before, so that Instance() starts afresh against the store
    // installed below.
    PlayerData::ResetStatics();
    // Declared outside the block: the bytes are all that passes from the first store and record to
    // the second.
    std::vector<uint8_t> bytes;
    {
        Ref<SaveData> record = ScriptRuntime::New<SaveData>();
        RecordStore store(record);
        PlayerData::Instance()->AddTickets(3);
        PlayerData::Instance()->AddTickets(1);
        EXPECT_EQ(3, store.writes) << "the first start's player record, then each change";
        bytes = Formatter().Serialize(record.Get());
    }
    // Without this reset the old instance would still hold its 4, and the last check would pass
    // without the record being read.
    PlayerData::ResetStatics();

    Ref<SaveData> read = Read(bytes);
    ASSERT_NE(nullptr, read);
    // Looks in the record directly first, so a failure in the stream can be told from one in the
    // player data's loading.
    EXPECT_EQ(4, read->GetInt(Text(PlayerData::kCurrencyKey).Get(), -1));
    RecordStore store(read);
    EXPECT_EQ(4, PlayerData::Instance()->get_Currency());
    // Leaves no player data behind that was loaded from this test's record; the store itself is
    // uninstalled when it goes out of scope.
    PlayerData::ResetStatics();
}
} // namespace
