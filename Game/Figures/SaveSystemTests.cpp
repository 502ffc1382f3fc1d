// The save files under a data root of the test's own, with the engine's player
// preferences: the first start, recovery from the backup (also of a main file that is
// gone), the backup rotation, the legacy files, the lazy load that runs once a start,
// the key operations, objects kept as Base64 text, crafted streams refused with an error
// that names the file, SaveAll's upload once the main file is readable, the reset that keeps
// one preference, and the streaming asset installed into the save folder.

#include "Game/Figures/SaveSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Game/Core/Services/PlayerRecordStreamNames.h"
#include "Game/Core/Services/SaveFile.h"
#include "Game/Core/Services/SaveStreamNames.h"
#include "Game/Figures/PlayerSaveRecord.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Figures/SaveClasses.h"
#include "Game/Figures/SaveSystemComponent.h"
#include "Platform/CloudStore/TestCloudStore.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptBase64.h"
#include "Platform/ScriptRuntime/ScriptBinaryFormat.h"
#include "Platform/ScriptRuntime/ScriptSerializationTestSupport.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace
{
using Game::Core::SaveData;
using Game::Figures::SaveSystem;
using ScriptRuntime::Ref;
using SerializationTests::StreamLayout;
namespace Names = Game::Core::SaveStreamNames;
namespace Format = ScriptRuntime::BinaryFormat;
namespace fs = std::filesystem;

// The path functions below take no arguments, so the roots they answer with sit at file level.
// SetUp points both at new folders for each test.
std::string s_SaveTestPersistentRoot;
std::string s_SaveTestStreamingRoot;

Ref<System::String> ReadSaveTestPersistentPath()
{
    return System::String::New(s_SaveTestPersistentRoot);
}

Ref<System::String> ReadSaveTestStreamingPath()
{
    return System::String::New(s_SaveTestStreamingRoot);
}

// A file that cannot be opened gives an empty vector, so comparing against expected bytes fails
// instead of throwing.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folders are made first because an output stream does not create them, and tests write into
// the save folder before the save system has run. An existing file is replaced whole.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A main file laid out by hand from the binary format's published layout: a save record
// with the version, the revision (unless left out), one string entry and one int entry.
std::vector<uint8_t> HandMadeSave(const char* name, int32_t coins, bool withVersion = true, bool withRevision = true)
{
    // The count has to match the names, type bytes and values written below. The two entry arrays
    // are always there, so it is 4 by default and 3 when the version or the revision is left out.
    const int32_t memberCount = 2 + (withVersion ? 1 : 0) + (withRevision ? 1 : 0);
    StreamLayout out;
    out.Header(1).Library(2, Names::kLibrary);
    out.Byte(Format::kClassWithMembersAndTypes).Int32(1).Text(Names::kRecordClass).Int32(memberCount);
    if (withVersion)
        out.Text(Names::kVersion);
    if (withRevision)
        out.Text(Names::kRevision);
    // Names come first for all members, then a kind byte for each, then the extra type byte of the
    // primitive ones, then the values. That is why the two flags are tested again in each group,
    // in the same order each time.
    out.Text(Names::kObjectEntries).Text(Names::kIntEntries);
    if (withVersion)
        out.Byte(Format::kMemberPrimitive);
    if (withRevision)
        out.Byte(Format::kMemberPrimitive);
    out.Byte(Format::kMemberObject).Byte(Format::kMemberObject);
    if (withVersion)
        out.Byte(8);
    if (withRevision)
        out.Byte(8);
    // Refers to the library declared with id 2 at the start of the stream; the entry classes below
    // close their descriptions with the same id.
    out.Int32(2);
    if (withVersion)
        out.Int32(2);
    if (withRevision)
        out.Int32(7);
    // Object ids rise in the order the records appear. Array 3 holds one entry, object 4, whose
    // key and value are strings 5 and 6. Array 7 holds one entry, object 8, whose key is string 9
    // and whose int value is written in place. An id used twice would make two records claim the
    // same object.
    out.Byte(Format::kBinaryArray).Int32(3).Byte(0).Int32(1).Int32(1).Byte(Format::kMemberClass).Text(Names::kObjectEntryClass).Int32(2);
    out.Byte(Format::kClassWithMembersAndTypes).Int32(4).Text(Names::kObjectEntryClass).Int32(2).Text(Names::kEntryKey).Text(Names::kEntryValue);
    out.Byte(Format::kMemberString).Byte(Format::kMemberString).Int32(2);
    out.String(5, "name").String(6, name);
    out.Byte(Format::kBinaryArray).Int32(7).Byte(0).Int32(1).Int32(1).Byte(Format::kMemberClass).Text(Names::kIntEntryClass).Int32(2);
    out.Byte(Format::kClassWithMembersAndTypes).Int32(8).Text(Names::kIntEntryClass).Int32(2).Text(Names::kEntryKey).Text(Names::kEntryValue);
    out.Byte(Format::kMemberString).Byte(Format::kMemberPrimitive).Byte(8).Int32(2);
    out.String(9, "coins").Int32(coins);
    out.End();
    return out.Bytes();
}

// Bytes the decoder refuses. Tests write them as a file, or as Base64 text that is itself well
// formed, so that the failure comes from the stream and not from the text around it.
const std::vector<uint8_t> kGarbage = {0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x01};

// The handler is a plain function with no state of its own, so it counts here. SetUp sets the
// count back to zero.
int s_SaveTestUnreadableEvents = 0;
void CountSaveTestUnreadable()
{
    ++s_SaveTestUnreadableEvents;
}

// Gives each test two new folders and a save system that has loaded nothing yet. The load happens
// at a test's first use of the data, so a test can lay out its files first and then see how they
// are read.
class SaveSystemTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterCoreBindingsInternalCalls();
        s_SaveTestPersistentRoot = TestEnvironment::MakeTempFolder("persistent");
        s_SaveTestStreamingRoot = TestEnvironment::MakeTempFolder("streaming");
        // Registered before the test body runs, because the first load asks for the persistent
        // path. MainFile and BackupFile build on the same root, so the tests look where the save
        // system writes.
        ScriptRuntime::AddInternalCall("NuvroEngine.Application::get_persistentDataPath()", &ReadSaveTestPersistentPath);
        ScriptRuntime::AddInternalCall("NuvroEngine.Application::get_streamingAssetsPath()", &ReadSaveTestStreamingPath);
        SaveSystem::ResetStatics();
        s_SaveTestUnreadableEvents = 0;
    }
    void TearDown() override
    {
        // SaveAll creates the component, so only some tests leave one behind. Its object is
        // destroyed at once, while the script loop that the base class tears down is still there.
        if (Ref<Game::Figures::SaveSystemComponent> component = Game::Figures::SaveSystemComponent::Current(); component != nullptr)
            NuvroEngine::Object::DestroyImmediate(component->gameObject().Get());
        SaveSystem::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    static std::string SaveFolder() { return s_SaveTestPersistentRoot + "/" + SaveSystem::kSaveFolderName; }
    static std::string MainFile() { return SaveFolder() + "/" + SaveSystem::kMainFileName; }
    static std::string BackupFile() { return SaveFolder() + "/" + SaveSystem::kBackupFileName; }
    // Decodes the file on disk without going through SaveSystem, so a test sees what was written
    // and not the record in memory. The class is compared before the static cast, and an object of
    // another class gives null.
    static Ref<SaveData> ReadMain()
    {
        Ref<ScriptRuntime::Object> read = Game::Figures::DecodeSaveObject(FileBytes(MainFile()), nullptr);
        return ScriptRuntime::GetObjectClass(read.Get()) == ScriptRuntime::ClassOf<SaveData>() ? ScriptRuntime::StaticRefCast<SaveData>(read) : nullptr;
    }
    // A start of the game: the state of the last one is gone, the files stay.
    static void Restart() { SaveSystem::ResetStatics(); }

    FoundationTestFolders m_Folders;
};

TEST_F(SaveSystemTest, AFirstStartWritesTheNewRecordAsTheMainFileWithoutABackup)
{
    // This first use triggers the load. With neither file present, the load writes an empty record
    // to disk and only then is the 4 set in memory, which is why the file below still has no int
    // entries.
    SaveSystem::SetInt("coins", 4);
    EXPECT_EQ(4, SaveSystem::GetInt("coins")) << "the first start's changes are kept: the load ran once";
    ASSERT_TRUE(fs::exists(MainFile()));
    EXPECT_FALSE(fs::exists(BackupFile()));
    Ref<SaveData> written = ReadMain();
    ASSERT_NE(nullptr, written);
    EXPECT_EQ(0, written->IntEntries->Count()) << "the new record, written before the change";

    // The argument says whether to skip the backup. After the restart the value can only come from
    // the file, so reading 4 again shows that the save reached the disk.
    SaveSystem::Save(false);
    Restart();
    EXPECT_EQ(4, SaveSystem::GetInt("coins"));
    EXPECT_EQ(2, SaveSystem::get_Data()->LoadedVersion);
}

// The expected numbers are the ones HandMadeSave writes: version 2 comes back as LoadedVersion and
// revision 7 as ExtraValue.
TEST_F(SaveSystemTest, AHandMadeMainFileDecodesToItsRecord)
{
    WriteBytes(MainFile(), HandMadeSave("Ann", 5));
    EXPECT_EQ("Ann", SaveSystem::GetString("name", ""));
    EXPECT_EQ(5, SaveSystem::GetInt("coins"));
    EXPECT_EQ(7, SaveSystem::get_Data()->ExtraValue());
    EXPECT_EQ(2, SaveSystem::get_Data()->LoadedVersion);
}

TEST_F(SaveSystemTest, StreamsWithoutTheRevisionReadWithMinusOneAndWithoutTheVersionDoNotDecode)
{
    // The two flags are version and revision, so this stream has three members and no revision.
    // The record is still used, with -1 in the place of the missing number.
    WriteBytes(MainFile(), HandMadeSave("Ann", 5, true, false));
    EXPECT_EQ(-1, SaveSystem::get_Data()->ExtraValue());
    EXPECT_EQ(5, SaveSystem::GetInt("coins"));

    // Without the restart the first record would stay loaded and the second file would not be
    // read. The log capture starts after this, so it counts the errors of the second load alone.
    Restart();
    WriteBytes(MainFile(), HandMadeSave("Ann", 5, false, true));
    LogCapture log;
    EXPECT_EQ(0, SaveSystem::GetInt("coins")) << "no version: a new record (no backup)";
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_TRUE(log.Contains(MainFile() + " does not decode")) << "the error names the file";
}

TEST_F(SaveSystemTest, ACorruptMainFileIsReplacedByTheBackupWhoseContentsAreUsed)
{
    // The value 9 exists only in the backup, so reading it proves where the record came from.
    // Comparing the whole file then shows that the backup's bytes took the main file's place.
    const std::vector<uint8_t> backup = HandMadeSave("Bea", 9);
    WriteBytes(MainFile(), kGarbage);
    WriteBytes(BackupFile(), backup);
    LogCapture log;
    EXPECT_EQ(9, SaveSystem::GetInt("coins"));
    EXPECT_EQ(backup, FileBytes(MainFile())) << "the backup is the main file, the corrupt file is gone";
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_TRUE(log.Contains(MainFile()));
}

// A save normally turns the file it replaces into the backup. Here that file is garbage, so the
// save writes the new main file and no backup appears; otherwise a later recovery would find a
// backup that cannot be read.
TEST_F(SaveSystemTest, ACorruptMainFileWithoutBackupGivesANewRecordAndIsNeverRotatedIntoTheBackup)
{
    WriteBytes(MainFile(), kGarbage);
    EXPECT_EQ(0, SaveSystem::GetInt("coins"));
    SaveSystem::SetInt("coins", 3);
    SaveSystem::Save(false);
    EXPECT_FALSE(fs::exists(BackupFile()));
    ASSERT_NE(nullptr, ReadMain());
    EXPECT_EQ(3, ReadMain()->GetInt(System::String::New("coins").Get(), 0));
}

// Only a load happens here, no save. The new record stays in memory and both files keep their
// bytes, so their contents can still be recovered by hand.
TEST_F(SaveSystemTest, BothFilesBadGiveANewRecordAndDestroyNeither)
{
    WriteBytes(MainFile(), kGarbage);
    WriteBytes(BackupFile(), {1, 2, 3});
    EXPECT_EQ(0, SaveSystem::GetInt("coins"));
    EXPECT_EQ(kGarbage, FileBytes(MainFile()));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), FileBytes(BackupFile()));
}

// A missing main file alone does not count as a first start. The backup is looked for before a new
// record is written, so the player keeps the 12 coins.
TEST_F(SaveSystemTest, AMissingMainFileIsRestoredFromTheBackupNotReplacedByANewRecord)
{
    const std::vector<uint8_t> backup = HandMadeSave("Cy", 12);
    WriteBytes(BackupFile(), backup);
    EXPECT_EQ(12, SaveSystem::GetInt("coins"));
    EXPECT_EQ(backup, FileBytes(MainFile()));
}

TEST_F(SaveSystemTest, ASaveOverAReadableMainFileLeavesItsExactBytesAsTheBackup)
{
    // The main file holds 1 coin and memory holds 2 after SetInt. Saving moves the old bytes into
    // the backup and the new value into the main file.
    const std::vector<uint8_t> previous = HandMadeSave("Dee", 1);
    WriteBytes(MainFile(), previous);
    SaveSystem::SetInt("coins", 2);
    SaveSystem::Save(false);
    EXPECT_EQ(previous, FileBytes(BackupFile()));
    EXPECT_EQ(2, ReadMain()->GetInt(System::String::New("coins").Get(), 0));
    // The temporary file belongs to the save in progress, and none may be left once the save is
    // done.
    EXPECT_FALSE(fs::exists(Game::Core::SaveFileTemporaryPath(MainFile())));

    // The main file now holds 2 coins. Had this save rotated it, the backup would no longer equal
    // the first file with its 1 coin.
    SaveSystem::Save(true);
    EXPECT_EQ(previous, FileBytes(BackupFile())) << "a save that skips the backup leaves it";
}

TEST_F(SaveSystemTest, LegacyFilesInThePersistentRootAreMovedIntoTheSaveFolderAndRead)
{
    // The main file has 6 coins and the backup 1, so the value read tells which of the two was
    // taken as the main file.
    const std::vector<uint8_t> legacyBackup = HandMadeSave("Old", 1);
    WriteBytes(s_SaveTestPersistentRoot + "/" + SaveSystem::kMainFileName, HandMadeSave("Eve", 6));
    WriteBytes(s_SaveTestPersistentRoot + "/" + SaveSystem::kBackupFileName, legacyBackup);
    EXPECT_EQ(6, SaveSystem::GetInt("coins"));
    // The file is moved, not copied: one left in the root could be picked up again at a later
    // start.
    EXPECT_FALSE(fs::exists(s_SaveTestPersistentRoot + "/" + SaveSystem::kMainFileName));
    EXPECT_EQ(legacyBackup, FileBytes(BackupFile()));
}

TEST_F(SaveSystemTest, KeysLiveInTwoSpacesAndDeletingRemovesBoth)
{
    SaveSystem::SetString("name", "Fay");
    // A string stored under a key does not answer an int read, which gives 0 as for an absent key.
    EXPECT_EQ(0, SaveSystem::GetInt("name")) << "only a string entry";
    EXPECT_TRUE(SaveSystem::HasKey("name"));
    EXPECT_EQ("Fay", SaveSystem::GetString("name").value_or("none"));
    EXPECT_FALSE(SaveSystem::GetString("missing").has_value());
    EXPECT_EQ("fallback", SaveSystem::GetStringOrDefault("missing", "fallback"));
    // The key now has a string entry and an int entry, and the single delete has to remove both
    // for HasKey to turn false.
    SaveSystem::SetInt("name", 3);
    SaveSystem::DeleteKey("name");
    EXPECT_FALSE(SaveSystem::HasKey("name"));
    // The default of -5 differs from the stored 3 and from the plain 0 of GetInt, so getting it
    // back shows that the int entry is gone.
    EXPECT_EQ(-5, SaveSystem::GetIntOrDefault("name", -5));
}

TEST_F(SaveSystemTest, AMissionEntryKeepsTheKeysOfTheCharactersVisited)
{
    Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(12);
    entry->GetVisitedKeys()->Add(System::String::New("Smith"));
    entry->GetVisitedKeys()->Add(System::String::New("Baker"));
    std::string error;
    // The encoder reports failure with an empty result and puts the reason in the error text,
    // which the assertion prints.
    const std::vector<uint8_t> bytes = Game::Figures::EncodeSaveObject(entry.Get(), &error);
    ASSERT_FALSE(bytes.empty()) << error;
    Ref<Game::Missions::MissionEntry> read = NuvroEngine::AsCast<Game::Missions::MissionEntry>(Game::Figures::DecodeSaveObject(bytes, &error).Get());
    ASSERT_NE(nullptr, read.Get()) << error;
    ASSERT_EQ(2, read->GetVisitedKeys()->Count());
    // The list comes back in the order the keys were added.
    EXPECT_EQ("Smith", (*read->GetVisitedKeys())[0]->ToUtf8());
    EXPECT_EQ("Baker", (*read->GetVisitedKeys())[1]->ToUtf8());
    // An entry saved before it visited anyone reads back with an empty list.
    Ref<Game::Missions::MissionEntry> fresh = NuvroEngine::AsCast<Game::Missions::MissionEntry>(
        Game::Figures::DecodeSaveObject(Game::Figures::EncodeSaveObject(ScriptRuntime::New<Game::Missions::MissionEntry>(13).Get(), nullptr), nullptr).Get());
    ASSERT_NE(nullptr, fresh.Get());
    EXPECT_EQ(0, fresh->GetVisitedKeys()->Count());
}

TEST_F(SaveSystemTest, AMissionEntrysDirectCompletionIsKeptAndAnOlderEntryReadsItClear)
{
    // The flag makes the trip through the encoder first, so the older layout below is checked
    // against a reader known to restore it.
    Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(21);
    entry->IsMet = entry->completedDirectly = true;
    std::string error;
    Ref<Game::Missions::MissionEntry> read =
        NuvroEngine::AsCast<Game::Missions::MissionEntry>(Game::Figures::DecodeSaveObject(Game::Figures::EncodeSaveObject(entry.Get(), &error), &error).Get());
    ASSERT_NE(nullptr, read.Get()) << error;
    EXPECT_TRUE(read->IsMet && read->completedDirectly);

    // An entry as saves wrote it before the flag existed (id, met, daily), laid out by hand.
    namespace Records = Game::Core::PlayerRecordStreamNames;
    StreamLayout older;
    older.Header(1).Library(2, Records::kLibrary);
    // Three members only, with no completion flag. The type bytes 8, 1 and 1 match an int and two
    // one-byte flags, and the closing 2 is the library's id. The values are then Id 22, IsMet set
    // and IsDaily clear.
    older.Byte(Format::kClassWithMembersAndTypes).Int32(1).Text(Records::kMissionEntry).Int32(3).Text("Id").Text("IsMet").Text("IsDaily");
    older.Byte(Format::kMemberPrimitive).Byte(Format::kMemberPrimitive).Byte(Format::kMemberPrimitive).Byte(8).Byte(1).Byte(1).Int32(2);
    older.Int32(22).Byte(1).Byte(0);
    older.End();
    read = NuvroEngine::AsCast<Game::Missions::MissionEntry>(Game::Figures::DecodeSaveObject(older.Bytes(), &error).Get());
    ASSERT_NE(nullptr, read.Get()) << error;
    EXPECT_EQ(22, read->Id);
    EXPECT_TRUE(read->IsMet);
    // A member the stream does not name keeps the value of a new entry, which is false here. This
    // is what lets a field be added without breaking older saves.
    EXPECT_FALSE(read->completedDirectly);
}

TEST_F(SaveSystemTest, ObjectsAreKeptAsBase64TextAndBadTextLoadsNothing)
{
    Ref<Game::Figures::PlayerTallies> tallies = ScriptRuntime::New<Game::Figures::PlayerTallies>();
    tallies->Counter2 = 5;
    SaveSystem::StoreObject("tallies", tallies.Get());
    // The object sits among the string entries, so GetString sees its text and SetString can
    // replace it, as the failing cases below do.
    const std::string text = SaveSystem::GetString("tallies", "");
    ASSERT_TRUE(ScriptRuntime::DecodeBase64(text).has_value());
    Ref<ScriptRuntime::Object> loaded = SaveSystem::LoadObject("tallies", ScriptRuntime::ClassOf<Game::Figures::PlayerTallies>());
    ASSERT_NE(nullptr, loaded.Get());
    EXPECT_EQ(5, ScriptRuntime::StaticRefCast<Game::Figures::PlayerTallies>(loaded)->Counter2);

    // Storing null is ignored and does not delete the entry; DeleteKey is the way to remove one.
    SaveSystem::StoreObject("tallies", nullptr);
    EXPECT_EQ(text, SaveSystem::GetString("tallies", "")) << "no object leaves the key";

    LogCapture log;
    // Three loads fail at three different stages. The first has good text but an object of another
    // class, the second is not Base64, and the third is valid Base64 around a stream that does not
    // decode. Each gives null and logs one error.
    EXPECT_EQ(nullptr, SaveSystem::LoadObject("tallies", ScriptRuntime::ClassOf<SaveData>()).Get()) << "another class";
    SaveSystem::SetString("tallies", "not base64!");
    EXPECT_EQ(nullptr, SaveSystem::LoadObject("tallies", ScriptRuntime::ClassOf<Game::Figures::PlayerTallies>()).Get());
    SaveSystem::SetString("tallies", ScriptRuntime::EncodeBase64(kGarbage));
    EXPECT_EQ(nullptr, SaveSystem::LoadObject("tallies", ScriptRuntime::ClassOf<Game::Figures::PlayerTallies>()).Get());
    EXPECT_EQ(3, log.CountOfType(kLogTypeError));
    EXPECT_EQ(3, log.Count("tallies")) << "each error names the key";
    // A key that was never stored also gives null. It is read after the errors are counted, so the
    // three above belong to the three bad texts.
    EXPECT_EQ(nullptr, SaveSystem::LoadObject("missing", ScriptRuntime::ClassOf<Game::Figures::PlayerTallies>()).Get());
}

TEST_F(SaveSystemTest, APlayerRecordThatDoesNotDecodeTellsTheHandlersAndIsKeptBesideTheSave)
{
    SaveSystem::add_PlayerRecordUnreadable(SaveSystem::UnreadableHandler(&CountSaveTestUnreadable));
    Ref<Game::Figures::PlayerSaveRecord> record = ScriptRuntime::New<Game::Figures::PlayerSaveRecord>();
    record->Coins = 77;
    // A good record first: it is present, loads and decodes to 77 coins, and the handler is not
    // called. The count of 1 further down therefore comes from the crafted stream.
    SaveSystem::StorePlayerRecord(record.Get(), false);
    EXPECT_TRUE(SaveSystem::HasPlayerRecord());
    ASSERT_NE(nullptr, SaveSystem::LoadPlayerRecord().Get());
    EXPECT_EQ(77, SaveSystem::LoadPlayerRecord()->Coins);
    EXPECT_EQ(77, SaveSystem::DecodePlayerRecord(SaveSystem::get_Data().Get())->Coins);
    EXPECT_EQ(0, s_SaveTestUnreadableEvents);

    // A stream naming a class of the library that is not a saved class is refused.
    StreamLayout crafted;
    crafted.Header(1).Library(2, "Game.Figures");
    crafted.Byte(Format::kClassWithMembersAndTypes).Int32(1).Text("Game.Figures.PlayerData").Int32(1).Text("Coins").Byte(Format::kMemberPrimitive).Byte(8).Int32(2).Int32(1);
    crafted.End();
    const std::string craftedText = ScriptRuntime::EncodeBase64(crafted.Bytes());
    SaveSystem::SetString(SaveSystem::kPlayerRecordKey, craftedText);
    // Presence only means that there is an entry under the key. It stays true for a record that
    // cannot be read, so callers have to check the loaded result as well.
    EXPECT_TRUE(SaveSystem::HasPlayerRecord());
    EXPECT_EQ(nullptr, SaveSystem::LoadPlayerRecord().Get());
    EXPECT_EQ(nullptr, SaveSystem::DecodePlayerRecord(SaveSystem::get_Data().Get()).Get());
    // Two reads failed, one through LoadPlayerRecord and one through DecodePlayerRecord, yet the
    // handlers were told once.
    EXPECT_EQ(1, s_SaveTestUnreadableEvents);

    // The file beside the save receives the Base64 text exactly as it was stored, not the decoded
    // bytes, so nothing of the unreadable record is lost.
    SaveSystem::KeepUnreadablePlayerRecord();
    const std::vector<uint8_t> kept = FileBytes(SaveFolder() + "/" + SaveSystem::kPlayerRecordKey + SaveSystem::kUnreadableSuffix);
    EXPECT_EQ(craftedText, std::string(kept.begin(), kept.end()));
    SaveSystem::remove_PlayerRecordUnreadable(SaveSystem::UnreadableHandler(&CountSaveTestUnreadable));
}

TEST_F(SaveSystemTest, SaveAllWritesAMissingMainFileWithoutUploadingAndUploadsOnceItIsReadable)
{
    Platform::CloudStore::TestCloudStore cloud;
    // Puts a record in memory without running the load, which would have written a main file
    // itself. The assertion below makes sure the test starts without one.
    SaveSystem::ReplaceData(ScriptRuntime::New<SaveData>().Get());
    ASSERT_FALSE(fs::exists(MainFile()));
    // The first call finds no readable main file, so it writes one and uploads nothing. The second
    // finds the file just written, so it makes one upload and turns the earlier file into the
    // backup.
    SaveSystem::SaveAll();
    EXPECT_TRUE(fs::exists(MainFile()));
    EXPECT_TRUE(cloud.calls.empty());
    EXPECT_NE(nullptr, Game::Figures::SaveSystemComponent::Current()) << "the component is made";

    LogCapture log;
    SaveSystem::SaveAll();
    ASSERT_EQ(1u, cloud.calls.size());
    // A search from the back limited to position 0 is a test for the prefix, so whatever follows
    // the file name in the recorded call does not matter.
    EXPECT_EQ(0u, cloud.calls[0].rfind("write save.dat ", 0));
    EXPECT_TRUE(fs::exists(BackupFile()));
}

TEST_F(SaveSystemTest, ResetAllKeepsExactlyOneIntPreferenceAndSavesANewRecord)
{
    using NuvroEngine::PlayerPrefs;
    // One preference that must survive and two others, an int and a string, that must not.
    PlayerPrefs::SetInt(System::String::New(SaveSystem::kKeptPreferenceKey), 9);
    PlayerPrefs::SetInt(System::String::New("volume"), 3);
    PlayerPrefs::SetString(System::String::New("language"), System::String::New("FR"));
    SaveSystem::SetInt("coins", 5);
    SaveSystem::ResetAll();
    EXPECT_EQ(9, PlayerPrefs::GetInt(System::String::New(SaveSystem::kKeptPreferenceKey), 0));
    EXPECT_FALSE(PlayerPrefs::HasKey(System::String::New("volume")));
    EXPECT_FALSE(PlayerPrefs::HasKey(System::String::New("language")));
    // Checked in memory and again on disk, because a reset that was not saved would bring the
    // coins back at the next start.
    EXPECT_EQ(0, SaveSystem::GetInt("coins"));
    ASSERT_NE(nullptr, ReadMain());
    EXPECT_EQ(0, ReadMain()->IntEntries->Count());
}

TEST_F(SaveSystemTest, AStreamingAssetIsInstalledUnderItsNameOrTheTargetAndOnlyWhenItDecodes)
{
    const std::vector<uint8_t> shipped = HandMadeSave("Gus", 3);
    WriteBytes(s_SaveTestStreamingRoot + "/starter.dat", shipped);
    // An older file already has the asset's name in the save folder, so the install has to replace
    // it.
    WriteBytes(SaveFolder() + "/starter.dat", {9, 9});
    SaveSystem::LoadStreamingAsset("starter.dat", "");
    EXPECT_EQ(shipped, FileBytes(SaveFolder() + "/starter.dat")) << "installed under the asset name, replacing the old file";

    // With a target given, the same asset is written under that name instead of its own.
    SaveSystem::LoadStreamingAsset("starter.dat", SaveSystem::kMainFileName);
    EXPECT_EQ(shipped, FileBytes(MainFile()));

    // The main file already holds a good save at this point. The asset is decoded before anything
    // is written, so a broken one costs one error and leaves that save alone.
    WriteBytes(s_SaveTestStreamingRoot + "/broken.dat", kGarbage);
    LogCapture log;
    SaveSystem::LoadStreamingAsset("broken.dat", SaveSystem::kMainFileName);
    EXPECT_EQ(shipped, FileBytes(MainFile())) << "a file that does not decode is not installed";
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    // An asset that does not exist is named in the log and creates no empty file.
    SaveSystem::LoadStreamingAsset("absent.dat", "");
    EXPECT_TRUE(log.Contains("absent.dat"));
    EXPECT_FALSE(fs::exists(SaveFolder() + "/absent.dat"));
}

TEST_F(SaveSystemTest, ReadingAFileGivesItsRecordOrNothing)
{
    WriteBytes(MainFile(), HandMadeSave("Hal", 2));
    ASSERT_NE(nullptr, SaveSystem::ReadSaveFile(MainFile()).Get());
    EXPECT_FALSE(SaveSystem::IsMainFileUnreadable());
    // A missing file gives null just as an unreadable one does.
    EXPECT_EQ(nullptr, SaveSystem::ReadSaveFile(SaveFolder() + "/none.dat").Get());
    WriteBytes(MainFile(), kGarbage);
    EXPECT_TRUE(SaveSystem::IsMainFileUnreadable());
    Ref<Game::Figures::PlayerTallies> other = ScriptRuntime::New<Game::Figures::PlayerTallies>();
    // This stream decodes well but holds tallies. ReadSaveObject returns whatever object it finds,
    // while ReadSaveFile insists on a save record, and the main file counts as unreadable by that
    // stricter measure.
    WriteBytes(MainFile(), Game::Figures::EncodeSaveObject(other.Get(), nullptr));
    EXPECT_NE(nullptr, SaveSystem::ReadSaveObject(MainFile()).Get());
    EXPECT_EQ(nullptr, SaveSystem::ReadSaveFile(MainFile()).Get()) << "an object that is not a save record";
    EXPECT_TRUE(SaveSystem::IsMainFileUnreadable());
}
} // namespace
