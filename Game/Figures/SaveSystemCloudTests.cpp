// The save component's cloud mirror over a scripted cloud store and save files under the
// test's own data root: the progress score, the conflict settlement (strictly greater
// wins), the cloud copy brought back or refused, the uploads that wait for each other,
// the status texts of the error codes, and the change notices.

#include "Game/Figures/SaveSystemComponent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Game/Core/Services/SaveData.h"
#include "Game/Figures/PlayerSaveRecord.h"
#include "Game/Figures/SaveClasses.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/TestMissionServices.h"
#include "Platform/CloudStore/TestCloudStore.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptBase64.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::SaveData;
using Game::Figures::SaveSystem;
using Game::Figures::SaveSystemComponent;
using ScriptRuntime::Ref;
namespace fs = std::filesystem;

// Lives outside the fixture because the internal call below is a plain function pointer and has no
// fixture to ask.
std::string s_CloudTestPersistentRoot;
Ref<System::String> ReadCloudTestPersistentPath()
{
    return System::String::New(s_CloudTestPersistentRoot);
}

// A file that does not exist gives an empty vector, not an error, so a test that compares two
// reads should first make sure that the file is there.
std::vector<uint8_t> CloudTestFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test a fresh data folder, cleared statics, a scripted cloud store and six known
// missions. Tests put a local save in place with WriteLocal, script the cloud through m_Cloud, and
// drive the routines frame by frame with Run.
class SaveSystemCloudTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterCoreBindingsInternalCalls();
        s_CloudTestPersistentRoot = TestEnvironment::MakeTempFolder("persistent");
        ScriptRuntime::AddInternalCall("NuvroEngine.Application::get_persistentDataPath()", &ReadCloudTestPersistentPath);
        // Clears what an earlier test left in memory, so that the first access loads from the new
        // folder.
        SaveSystem::ResetStatics();
        // Kinds by mission id: 1-3 kind 0, 4-5 kind 1, 6 kind 3.
        for (int32_t id = 1; id <= 6; ++id)
            m_Missions.missions[id].kind = id <= 3 ? 0 : (id <= 5 ? 1 : 3);
    }
    void TearDown() override
    {
        // Current is used because Instance would make a component just to destroy it. The
        // component goes first, while the statics and the script loop it depends on still exist.
        if (Ref<SaveSystemComponent> component = SaveSystemComponent::Current(); component != nullptr)
            NuvroEngine::Object::DestroyImmediate(component->gameObject().Get());
        SaveSystem::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    static std::string MainFile() { return s_CloudTestPersistentRoot + "/" + SaveSystem::kSaveFolderName + "/" + SaveSystem::kMainFileName; }
    static std::string BackupFile() { return s_CloudTestPersistentRoot + "/" + SaveSystem::kSaveFolderName + "/" + SaveSystem::kBackupFileName; }

    // A save whose player record holds the figures and the completed missions.
    static Ref<SaveData> Save(int32_t figures, const std::vector<int32_t>& completed)
    {
        Ref<Game::Figures::PlayerSaveRecord> player = ScriptRuntime::New<Game::Figures::PlayerSaveRecord>();
        for (int32_t i = 0; i < figures; ++i)
            player->Figures->Add(ScriptRuntime::New<Game::Figures::FigureSaveData>());
        // The ids are taken as they come. Duplicates and unknown ids are kept, and several tests
        // depend on that.
        for (int32_t id : completed)
        {
            Ref<Game::Missions::CompletedMission> done = ScriptRuntime::New<Game::Missions::CompletedMission>();
            done->Id = id;
            player->CompletedMissions->Add(done);
        }
        Ref<SaveData> data = ScriptRuntime::New<SaveData>();
        // The player record is nested: encoded on its own, turned into Base64 and stored as a
        // string under its key, the form in which the scoring code finds it.
        const std::string text = ScriptRuntime::EncodeBase64(Game::Figures::EncodeSaveObject(player.Get(), nullptr));
        data->SetObject(System::String::New(SaveSystem::kPlayerRecordKey), Ref<ScriptRuntime::Object>(System::String::New(text).Get()));
        return data;
    }
    static std::vector<uint8_t> Bytes(const Ref<SaveData>& data) { return Game::Figures::EncodeSaveObject(data.Get(), nullptr); }
    // Puts the save in place as the local main file of a new start.
    static void WriteLocal(const Ref<SaveData>& data)
    {
        SaveSystem::ReplaceData(data.Get());
        // Saving with true makes no backup, so a test that finds a backup file afterwards knows
        // that something else wrote it.
        SaveSystem::Save(true);
        // Dropping the statics makes the next access read the file again, as a new start would. A
        // component fetched earlier should be fetched again after this.
        SaveSystem::ResetStatics();
    }
    // Scores the file on disk, not the record in memory, so it shows whether an adopted copy was
    // really written. Without a file it gives -1.
    static float MainFileScore()
    {
        const std::vector<uint8_t> bytes = CloudTestFileBytes(MainFile());
        return SaveSystem::ProgressScoreOfBytes(&bytes);
    }
    // Starts the routine on the component and then runs frames. Each cloud operation takes at
    // least one frame, so settling three versions needs seven or more: the question, the list,
    // three reads, the pick and the final read. A longer script may need a higher count.
    void Run(ScriptRuntime::IEnumerator routine, int32_t frames = 20)
    {
        Ref<SaveSystemComponent> component = SaveSystem::Instance();
        component->StartCoroutine(std::move(routine));
        Frames(frames);
    }
    void Frames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            m_Loop.Frame();
    }

    FoundationTestFolders m_Folders;
    // Members outlive TearDown, so the store is still there when the component's OnDestroy removes
    // its listener from it.
    Platform::CloudStore::TestCloudStore m_Cloud;
    Game::Missions::TestMissionServices m_Missions;
};

TEST_F(SaveSystemCloudTest, TheScoreCountsFiguresAndCompletedMissionsByKind)
{
    EXPECT_EQ(-1, SaveSystem::ProgressScore(nullptr));
    EXPECT_EQ(0, SaveSystem::ProgressScore(ScriptRuntime::New<SaveData>().Get())) << "no player record";
    // 12 figures, 3 × 1000 for missions 1 to 3, 2 × 100 for missions 4 and 5, and nothing for
    // mission 6.
    EXPECT_EQ(3212, SaveSystem::ProgressScore(Save(12, {1, 2, 3, 4, 5, 6}).Get()));
    LogCapture log;
    EXPECT_EQ(-1, SaveSystem::ProgressScore(Save(1, {99}).Get())) << "a mission the list does not know";
    EXPECT_TRUE(log.Contains("99"));

    const std::vector<uint8_t> none;
    const std::vector<uint8_t> garbage = {0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x01};
    std::vector<uint8_t> truncated = Bytes(Save(2, {4}));
    // Scored while whole, 2 + 100, to prove that the -1 further down comes from the cut and not
    // from a bad save.
    EXPECT_EQ(102.0f, SaveSystem::ProgressScoreOfBytes(&truncated));
    truncated.resize(truncated.size() / 2);
    EXPECT_EQ(-1.0f, SaveSystem::ProgressScoreOfBytes(nullptr));
    EXPECT_EQ(-1.0f, SaveSystem::ProgressScoreOfBytes(&none));
    EXPECT_EQ(-1.0f, SaveSystem::ProgressScoreOfBytes(&garbage));
    EXPECT_EQ(-1.0f, SaveSystem::ProgressScoreOfBytes(&truncated));
}

TEST_F(SaveSystemCloudTest, WithoutACloudDocumentTheReadErrorIsReportedAndTheLocalSaveStays)
{
    WriteLocal(Save(3, {}));
    const std::vector<uint8_t> before = CloudTestFileBytes(MainFile());
    LogCapture log;
    Run(SaveSystem::Instance()->ResolveCloudConflicts());
    // The question meets no document either, yet the routine goes on to the read, and it is the
    // read that reports error 5.
    EXPECT_EQ((std::vector<std::string>{"conflicts save.dat", "read save.dat"}), m_Cloud.calls);
    EXPECT_TRUE(log.Contains("error 5"));
    EXPECT_EQ(before, CloudTestFileBytes(MainFile()));
    EXPECT_EQ(3, SaveSystem::ProgressScore(SaveSystem::get_Data().Get()));
}

TEST_F(SaveSystemCloudTest, OfConflictingVersionsTheFirstOfTheStrictlyHighestIsPicked)
{
    WriteLocal(Save(1, {}));
    m_Cloud.documents["save.dat"] = Bytes(Save(1, {}));
    // The versions score 5, 1105 and 1105: v2 and v3 tie through different missions of the same
    // kind, so the pick shows that the earlier one is kept.
    m_Cloud.versions["save.dat"] = {{"v1", Bytes(Save(5, {}))}, {"v2", Bytes(Save(5, {1, 4}))}, {"v3", Bytes(Save(5, {1, 5}))}};
    Run(SaveSystem::Instance()->ResolveCloudConflicts());
    EXPECT_EQ((std::vector<std::string>{"conflicts save.dat", "versions save.dat", "read version save.dat v1", "read version save.dat v2",
                                        "read version save.dat v3", "pick save.dat v2", "read save.dat"}),
              m_Cloud.calls);
    // The document scored 1 before the pick, the same as the local save, so 1105 can only come
    // from v2.
    EXPECT_EQ(1105.0f, MainFileScore()) << "the picked version is the higher copy and becomes the save";
}

TEST_F(SaveSystemCloudTest, UndecodableVersionsAreNeverPickedAndTheCloudCopyIsStillRead)
{
    WriteLocal(Save(1, {}));
    m_Cloud.documents["save.dat"] = Bytes(Save(1, {}));
    // Three stray bytes and an empty version both score -1. The expected calls therefore hold no
    // pick, but do end with the read of the document.
    m_Cloud.versions["save.dat"] = {{"v1", {1, 2, 3}}, {"v2", {}}};
    LogCapture log;
    Run(SaveSystem::Instance()->ResolveCloudConflicts());
    EXPECT_EQ((std::vector<std::string>{"conflicts save.dat", "versions save.dat", "read version save.dat v1", "read version save.dat v2", "read save.dat"}),
              m_Cloud.calls);
    EXPECT_TRUE(log.Contains("version v1 is no save"));
}

TEST_F(SaveSystemCloudTest, AnEqualCloudCopyLeavesTheLocalSaveWrittenAgainWithoutABackup)
{
    // Mission 4 counts twice here: 5 + 100 + 100 = 205, the same as the 205 bare figures in the
    // cloud. Equal scores with different contents let the byte comparison show which copy stayed.
    WriteLocal(Save(5, {4, 4}));
    ASSERT_FALSE(fs::exists(BackupFile()));
    const std::vector<uint8_t> before = CloudTestFileBytes(MainFile());
    m_Cloud.documents["save.dat"] = Bytes(Save(205, {}));
    LogCapture log;
    Run(SaveSystem::Instance()->LoadFromCloud(SaveSystem::kCloudDocumentName));
    EXPECT_TRUE(log.Contains("the local save stays"));
    // The unchanged bytes alone could also mean that nothing was written, so the log has to show
    // the second save.
    EXPECT_TRUE(log.Contains("saving to")) << "saved again";
    EXPECT_EQ(before, CloudTestFileBytes(MainFile()));
    EXPECT_FALSE(fs::exists(BackupFile())) << "no backup rotation";
}

TEST_F(SaveSystemCloudTest, AHigherCloudCopyBecomesTheMainFileAtOnceAndTheBackupIsUntouched)
{
    WriteLocal(Save(2, {}));
    SaveSystem::ReplaceData(Save(3, {}).Get());
    // This save rotates, which is what creates the backup; WriteLocal alone would leave none to
    // compare.
    SaveSystem::Save(false);
    SaveSystem::ResetStatics();
    const std::vector<uint8_t> backup = CloudTestFileBytes(BackupFile());
    ASSERT_FALSE(backup.empty());
    // Scores 1 + 1000 = 1001 against 3, so the cloud wins although it has fewer figures.
    m_Cloud.documents["save.dat"] = Bytes(Save(1, {1}));
    Run(SaveSystem::Instance()->LoadFromCloud(SaveSystem::kCloudDocumentName));
    EXPECT_EQ(1001.0f, MainFileScore());
    EXPECT_EQ(1001, SaveSystem::ProgressScore(SaveSystem::get_Data().Get()));
    EXPECT_EQ(backup, CloudTestFileBytes(BackupFile()));
}

TEST_F(SaveSystemCloudTest, ACraftedOrUnscorableCloudCopyIsNeverAdopted)
{
    WriteLocal(Save(4, {}));
    const std::vector<uint8_t> before = CloudTestFileBytes(MainFile());
    // Whole, this save would score 9 + 2000 = 2009 and beat the local 4, so only the cut of seven
    // bytes can be the reason for refusing it.
    std::vector<uint8_t> truncated = Bytes(Save(9, {1, 2}));
    truncated.resize(truncated.size() - 7);
    // The second copy decodes well, but mission 77 is unknown. Skipping that mission would give
    // 1009 and adopt the copy, so this guards the rule that one unknown mission fails the whole
    // score.
    for (const std::vector<uint8_t>& copy : {truncated, Bytes(Save(9, {1, 77}))})
    {
        LogCapture log;
        m_Cloud.documents["save.dat"] = copy;
        Run(SaveSystem::Instance()->LoadFromCloud(SaveSystem::kCloudDocumentName));
        EXPECT_TRUE(log.Contains("is not taken"));
        EXPECT_EQ(before, CloudTestFileBytes(MainFile()));
        EXPECT_EQ(4, SaveSystem::ProgressScore(SaveSystem::get_Data().Get()));
    }
}

TEST_F(SaveSystemCloudTest, TheSecondSaveAllOfAFrameUploadsOnlyOnceTheFirstHasEnded)
{
    WriteLocal(Save(1, {}));
    // Keeps an upload running over several frames, so the second call finds the first one still
    // busy.
    m_Cloud.pollsToFinish = 2;
    SaveSystem::SaveAll();
    SaveSystem::SaveAll();
    // The first write is issued inside SaveAll, before a frame has run; the second call is already
    // waiting.
    EXPECT_EQ(1u, m_Cloud.calls.size());
    EXPECT_TRUE(SaveSystem::Instance()->get_CloudBusy());
    Frames(2);
    EXPECT_EQ(1u, m_Cloud.calls.size()) << "the first upload has not ended";
    Frames(6);
    EXPECT_EQ(2u, m_Cloud.calls.size());
    EXPECT_FALSE(SaveSystem::Instance()->get_CloudBusy());
    EXPECT_EQ(CloudTestFileBytes(MainFile()), m_Cloud.documents["save.dat"]) << "the document is the main file's bytes";
}

TEST_F(SaveSystemCloudTest, AnUploadNeverSendsAMissingMainFileAndGivesUpWhileAnotherRuns)
{
    Ref<SaveSystemComponent> component = SaveSystem::Instance();
    // No save has been written yet, so there is no main file. The busy flag must still come back
    // down, or later uploads would be blocked.
    Run(component->Upload());
    EXPECT_TRUE(m_Cloud.calls.empty());
    EXPECT_FALSE(component->get_CloudBusy());

    WriteLocal(Save(1, {}));
    component = SaveSystem::Instance();
    // Set by hand to stand for an upload under way; no routine will clear it, so the test does so
    // itself before going on.
    component->CloudBusy = true;
    Run(component->Upload());
    EXPECT_TRUE(m_Cloud.calls.empty());
    component->CloudBusy = false;
    // The write is attempted and fails with code 4, so the call is counted and the status ends in
    // that code.
    m_Cloud.errors["Write"] = {4};
    Run(component->Upload());
    EXPECT_EQ(1u, m_Cloud.calls.size());
    EXPECT_EQ(std::string(SaveSystemComponent::kCloudErrorText) + "4", System::String::Utf8Of(component->get_CloudStatus()));

    // A byte that is no save is enough, because deleting never looks at the content.
    m_Cloud.documents["save.dat"] = {1};
    Run(component->DeleteCloudCopy());
    EXPECT_EQ(0u, m_Cloud.documents.count("save.dat"));
    EXPECT_FALSE(component->get_CloudBusy());
}

TEST_F(SaveSystemCloudTest, EachErrorCodeSetsItsStatusTextAndOthersLeaveIt)
{
    Ref<SaveSystemComponent> component = SaveSystem::Instance();
    // The order matters, as one component runs through the list: 3 comes right after 4 and 5 right
    // after 2, and both must still show the text of the code before them. Moving a row changes
    // what these two have to expect.
    const struct
    {
        int32_t code;
        std::string status;
    } cases[] = {
        {4, std::string(SaveSystemComponent::kCloudErrorText) + "4"},
        {3, std::string(SaveSystemComponent::kCloudErrorText) + "4"},
        {0, std::string(SaveSystemComponent::kCloudErrorText) + "0"},
        {2, SaveSystemComponent::kCloudUnreadableText},
        {5, SaveSystemComponent::kCloudUnreadableText},
        {6, SaveSystemComponent::kCloudVersionsText},
        {7, SaveSystemComponent::kCloudFullText},
        {8, SaveSystemComponent::kCloudSignInText},
        {9, SaveSystemComponent::kCloudBusyText},
        {1, std::string(SaveSystemComponent::kCloudErrorText) + "1"},
    };
    for (const auto& c : cases)
    {
        component->OnCloudError(c.code);
        EXPECT_EQ(c.status, System::String::Utf8Of(component->get_CloudStatus())) << c.code;
    }
}

TEST_F(SaveSystemCloudTest, ConflictQuestionAndVersionErrorsEndTheSettlementExceptTheToleratedCodes)
{
    WriteLocal(Save(1, {}));
    m_Cloud.documents["save.dat"] = Bytes(Save(1, {}));
    m_Cloud.errors["HasConflicts"] = {4};
    Run(SaveSystem::Instance()->ResolveCloudConflicts());
    // Code 4 on the question ends the routine: no versions are listed and the document is not
    // read.
    EXPECT_EQ((std::vector<std::string>{"conflicts save.dat"}), m_Cloud.calls);

    // Starts the record of calls afresh, so the second half can compare its whole sequence.
    m_Cloud.calls.clear();
    m_Cloud.versions["save.dat"] = {{"v1", Bytes(Save(1, {1}))}, {"v2", Bytes(Save(1, {}))}};
    m_Cloud.errors["FetchVersions"] = {6};
    // The single error is used up by the read of v1. That version would have won with 1001 against
    // 1, so picking v2 proves that v1 was passed over and did not end the loop.
    m_Cloud.errors["ReadVersion"] = {6};
    Run(SaveSystem::Instance()->ResolveCloudConflicts());
    EXPECT_EQ((std::vector<std::string>{"conflicts save.dat", "versions save.dat", "read version save.dat v1", "read version save.dat v2",
                                        "pick save.dat v2", "read save.dat"}),
              m_Cloud.calls)
        << "6 is no failure there: the unread version is passed over";
}

TEST_F(SaveSystemCloudTest, TheComponentListensToCloudChangesWhileItLives)
{
    Ref<SaveSystemComponent> component = SaveSystem::Instance();
    // The listener is added in Start, not in Awake, so a frame has to pass before the store knows
    // of it.
    Frames(1);
    ASSERT_EQ(1, m_Cloud.ListenerCount());
    LogCapture log;
    // Kind 7 is none of the known ones and adds no line, so the count below is one line for the
    // notice and two for the changes.
    m_Cloud.Announce({{0, "save.dat"}, {2, "save.dat"}, {7, "save.dat"}});
    EXPECT_TRUE(log.Contains("added: save.dat"));
    EXPECT_TRUE(log.Contains("removed: save.dat"));
    EXPECT_EQ(3, log.Count("Cloud save:"));
    // Destroying the object runs OnDestroy, which has to take the listener off the store that is
    // still in place.
    NuvroEngine::Object::DestroyImmediate(component->gameObject().Get());
    EXPECT_EQ(0, m_Cloud.ListenerCount());
}
} // namespace
