// The save component's cloud mirror: the main save file's bytes kept as one cloud
// document, conflicts between versions of it settled by the progress score, a better
// copy brought back at start-up, and every full save uploaded. Copies are compared by
// how far the player has come: the strictly higher score wins, and on a tie the copy in
// place stays.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/Services/SaveData.h"
#include "Game/Figures/PlayerSaveRecord.h"
#include "Game/Figures/SaveClasses.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/SaveSystemComponent.h"
#include "Game/Missions/MissionServices.h"
#include "Platform/CloudStore/CloudStore.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Figures
{
using Game::Core::SaveData;
using Platform::CloudStore::CloudChange;
using Platform::CloudStore::CloudOperationRef;
using Platform::CloudStore::CloudStore;
using ScriptRuntime::Ref;

namespace
{
// The prefix marks the mirror's own lines, which is how a test can count them in a log.
void LogCloud(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New("Cloud save: " + text));
}

void LogCloudError(const std::string& text)
{
    NuvroEngine::Debug::LogError(System::String::New("Cloud save: " + text));
}

// The score of a save record; false with the reason when a completed mission is one the
// mission list does not know.
bool TryProgressScore(const SaveData* record, int32_t& score, std::string& failure)
{
    // The comma assigns the score and returns true, so a null record is a valid answer rather than
    // a failure. Its -1 lies below the 0 of a save without progress, so a scorable copy always
    // beats no record.
    if (record == nullptr)
        return score = -1, true;
    Ref<PlayerSaveRecord> player = SaveSystem::DecodePlayerRecord(record);
    if (player.Get() == nullptr)
        return score = 0, true;
    // Each figure counts one point. The sum is kept in 64 bits so that it cannot wrap before it is
    // clamped at the end.
    int64_t total = player->Figures.Get() != nullptr ? player->Figures->Count() : 0;
    for (int32_t i = 0; player->CompletedMissions.Get() != nullptr && i < player->CompletedMissions->Count(); ++i)
    {
        const Ref<Game::Missions::CompletedMission>& done = (*player->CompletedMissions.Get())[i];
        if (done.Get() == nullptr)
            continue;
        Game::Missions::MissionShape mission;
        // One unknown mission fails the whole score instead of being skipped, because a partial
        // sum would be compared as if it were the full progress.
        if (!Game::Missions::MissionServices::Current().FindMission(done->Id, mission))
        {
            failure = "a completed mission is unknown: " + std::to_string(done->Id);
            return false;
        }
        // Kind 0 gives 1000, kind 1 gives 100 and other kinds nothing. Twelve figures with three
        // missions of kind 0, two of kind 1 and one of kind 3 make 12 + 3000 + 200 = 3212. A
        // mission listed twice counts twice.
        total += mission.kind == 0 ? 1000 : (mission.kind == 1 ? 100 : 0);
    }
    // Totals above INT32_MAX all become INT32_MAX, so two such saves tie and the local one stays.
    score = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    return true;
}

// The save record the bytes hold, through the same allow-list and bounds as the files;
// null with the reason.
Ref<SaveData> DecodeCloudRecord(const std::vector<uint8_t>& bytes, std::string& failure)
{
    // The size is checked before decoding, so an oversized document is refused without being
    // parsed.
    if (bytes.size() > SaveSystem::kLargestSaveBytes)
    {
        failure = std::to_string(bytes.size()) + " bytes, more than a save can be";
        return nullptr;
    }
    std::string error;
    Ref<ScriptRuntime::Object> read = DecodeSaveObject(bytes, &error);
    // The class must be exactly SaveData: another object that decodes well is refused too, and the
    // static cast below relies on this check.
    if (read.Get() == nullptr || ScriptRuntime::GetObjectClass(read.Get()) != ScriptRuntime::ClassOf<SaveData>())
    {
        failure = read.Get() == nullptr ? "it does not decode: " + error : "it holds no save";
        return nullptr;
    }
    return ScriptRuntime::StaticRefCast<SaveData>(read);
}

// One frame, then a look at the operation, until it has finished.
#define NUVRO_AWAIT_CLOUD(operation) \
    do                               \
    {                                \
        co_yield nullptr;            \
    } while (!(operation)->Poll())
} // namespace

// Folds a failure into -1, the same value a null record gets, after logging the reason. Code that
// must tell the two apart calls TryProgressScore instead.
int32_t SaveSystem::ProgressScore(const SaveData* record)
{
    int32_t score = -1;
    std::string failure;
    if (TryProgressScore(record, score, failure))
        return score;
    LogCloudError(failure);
    return -1;
}

// Decodes and scores in one go. Null or empty bytes give -1 quietly, undecodable or unscorable
// ones give -1 with a logged reason, and a decodable save without a player record still gives 0,
// so it can be picked.
float SaveSystem::ProgressScoreOfBytes(const std::vector<uint8_t>* bytes)
{
    if (bytes == nullptr || bytes->empty())
        return -1.0f;
    std::string failure;
    Ref<SaveData> record = DecodeCloudRecord(*bytes, failure);
    int32_t score = -1;
    if (record.Get() == nullptr || !TryProgressScore(record.Get(), score, failure))
    {
        LogCloudError("a copy cannot be scored: " + failure);
        return -1.0f;
    }
    return static_cast<float>(score);
}

// Turns a code into the status text the player can be shown. A code without a case, such as 5,
// leaves the previous text in place, and then only the log line tells of it.
void SaveSystemComponent::OnCloudError(int32_t code)
{
    LogCloud("error " + std::to_string(code));
    switch (code)
    {
        case 0:
        case 1:
        case 4: CloudStatus = System::String::New(std::string(kCloudErrorText) + std::to_string(code)); break;
        case 2: CloudStatus = System::String::New(kCloudUnreadableText); break;
        case 6: CloudStatus = System::String::New(kCloudVersionsText); break;
        case 7: CloudStatus = System::String::New(kCloudFullText); break;
        case 8: CloudStatus = System::String::New(kCloudSignInText); break;
        case 9: CloudStatus = System::String::New(kCloudBusyText); break;
        default: break;
    }
    LogCloud("status: " + System::String::Utf8Of(CloudStatus));
}

// Only logs the notice: a change neither loads the document nor touches the status. A kind other
// than 0, 1 or 2 adds no line of its own.
void SaveSystemComponent::OnCloudDocumentsChanged(const std::vector<CloudChange>& changes)
{
    LogCloud("the cloud documents changed");
    for (const CloudChange& change : changes)
    {
        if (change.kind == 0)
            LogCloud("added: " + change.documentName);
        else if (change.kind == 1)
            LogCloud("changed: " + change.documentName);
        else if (change.kind == 2)
            LogCloud("removed: " + change.documentName);
    }
}

void SaveSystemComponent::ListenToCloud()
{
    // The store is remembered together with the id, because the id is only meaningful to the store
    // that gave it out.
    m_ListenerStore = &CloudStore::Current();
    // The callback holds a bare pointer to this component, so the listener has to be removed
    // before the component goes away; OnDestroy does that.
    m_ListenerId = m_ListenerStore->AddChangeListener([this](const std::vector<CloudChange>& changes) { OnCloudDocumentsChanged(changes); });
}

void SaveSystemComponent::StopListeningToCloud()
{
    // A store installed after the listener was added is another one: nothing to remove.
    if (m_ListenerId != 0 && m_ListenerStore == &CloudStore::Current())
        m_ListenerStore->RemoveChangeListener(m_ListenerId);
    // Zero stands for no listener, so a second call, or one on a component that never started,
    // does nothing.
    m_ListenerId = 0;
    m_ListenerStore = nullptr;
}

// Works in strict sequence: ask, list the versions, read and score them one after another, pick
// the best, then load the document. An error that is not tolerated ends the routine at that step,
// and the local save is left alone.
ScriptRuntime::IEnumerator SaveSystemComponent::ResolveCloudConflicts()
{
    const std::string name = SaveSystem::kCloudDocumentName;
    LogCloud("asking whether " + name + " has conflicting versions");
    CloudOperationRef asked = CloudStore::Current().HasConflicts(name);
    // The macro yields before its first Poll, so even an operation that is done at once costs one
    // frame. Error and Result are looked at only after Poll has returned true.
    NUVRO_AWAIT_CLOUD(asked);
    // A document that does not exist is let through here; the read in LoadFromCloud then reports
    // it, so the error is told once.
    if (asked->Error() && *asked->Error() != Platform::CloudStore::kCloudNoDocument)
    {
        LogCloud("the conflict question failed");
        OnCloudError(*asked->Error());
        co_return;
    }
    if (asked->Result().answer.value_or(false))
    {
        CloudOperationRef fetched = CloudStore::Current().FetchVersions(name);
        NUVRO_AWAIT_CLOUD(fetched);
        // An incomplete list is still worth scoring, so this code does not end the settlement.
        if (fetched->Error() && *fetched->Error() != Platform::CloudStore::kCloudVersionsIncomplete)
        {
            OnCloudError(*fetched->Error());
            co_return;
        }
        // Starting at -1 with a strict comparison means that an unscorable version can never win,
        // while one that scores 0 can. Of two versions at 1105, the one listed first is kept.
        float bestScore = -1.0f;
        std::string bestIdentifier;
        LogCloud("scoring " + std::to_string(fetched->Result().versions.size()) + " versions");
        for (const Platform::CloudStore::CloudVersion& version : fetched->Result().versions)
        {
            CloudOperationRef read = CloudStore::Current().ReadVersion(name, version.identifier);
            NUVRO_AWAIT_CLOUD(read);
            if (read->Error())
            {
                LogCloud("version " + version.identifier + " could not be read");
                // A version that is not available is passed over. Any other error stops here
                // without a pick or a load.
                if (*read->Error() != Platform::CloudStore::kCloudVersionsIncomplete)
                {
                    OnCloudError(*read->Error());
                    co_return;
                }
                continue;
            }
            const float score = read->Result().bytes ? SaveSystem::ProgressScoreOfBytes(&*read->Result().bytes) : -1.0f;
            if (score < 0.0f)
                LogCloudError("version " + version.identifier + " is no save and is never picked");
            LogCloud("version " + version.identifier + " scores " + std::to_string(score) + ", the best so far " + std::to_string(bestScore));
            if (score > bestScore)
            {
                bestScore = score;
                bestIdentifier = version.identifier;
            }
        }
        // When no version could be scored nothing is picked, but the document is still loaded
        // below.
        if (!bestIdentifier.empty())
        {
            LogCloud("picking version " + bestIdentifier);
            // The hash comes from the same fetch as the scored versions, so the pick names the
            // list it was made from.
            CloudOperationRef picked = CloudStore::Current().PickVersion(name, bestIdentifier, fetched->Result().versionsHash);
            NUVRO_AWAIT_CLOUD(picked);
            if (picked->Error())
            {
                OnCloudError(*picked->Error());
                co_return;
            }
        }
    }
    LogCloud("loading the cloud copy");
    co_yield LoadFromCloud(name);
}

// The name is taken by value because the routine outlives the call that made it; a reference could
// dangle after the first yield.
ScriptRuntime::IEnumerator SaveSystemComponent::LoadFromCloud(std::string documentName)
{
    CloudOperationRef read = CloudStore::Current().Read(documentName);
    NUVRO_AWAIT_CLOUD(read);
    if (read->Error())
    {
        OnCloudError(*read->Error());
        co_return;
    }
    if (!read->Result().bytes)
    {
        CloudStatus = System::String::New(kCloudUnreadableText);
        co_return;
    }
    std::string failure;
    Ref<SaveData> cloud = DecodeCloudRecord(*read->Result().bytes, failure);
    // The local save is read (Load on first access) before it is compared, so that an
    // empty record in memory never replaces the main file.
    Ref<SaveData> local = SaveSystem::get_Data();
    int32_t cloudScore = -1;
    int32_t localScore = -1;
    // Both sides must be scorable. If either is not, the routine leaves before the save below, so
    // neither memory nor the main file changes; failure holds the reason of the first check that
    // failed.
    if (cloud.Get() == nullptr || !TryProgressScore(cloud.Get(), cloudScore, failure) || !TryProgressScore(local.Get(), localScore, failure))
    {
        LogCloudError("the cloud copy " + documentName + " is not taken: " + failure);
        CloudStatus = System::String::Empty();
        co_return;
    }
    LogCloud("cloud score " + std::to_string(cloudScore) + ", local score " + std::to_string(localScore));
    // The comparison is strict: 205 against 205 keeps the local save, even when the contents
    // differ.
    if (localScore < cloudScore)
    {
        LogCloud("the cloud copy is further on and becomes the save");
        SaveSystem::ReplaceData(cloud.Get());
    }
    else
        LogCloud("the local save stays");
    // Runs on both branches. After ReplaceData it is what brings the adopted copy to disk, and
    // passing true leaves the backup file as it was.
    SaveSystem::Save(true);
    CloudStatus = System::String::Empty();
}

ScriptRuntime::IEnumerator SaveSystemComponent::SaveAndUpload()
{
    LogCloud("saving before the upload");
    // The save comes before the wait, so the progress is on disk at once however long the other
    // upload takes.
    SaveSystem::Save(false);
    if (CloudBusy)
    {
        LogCloud("waiting for the upload under way");
        // The main file is read only after this wait, so the upload sends what the file holds
        // then, later saves included.
        while (CloudBusy)
            co_yield nullptr;
        LogCloud("the upload under way has ended");
    }
    co_yield UploadMainFile();
}

// Gives up instead of queueing, unlike SaveAndUpload, which waits for its turn.
ScriptRuntime::IEnumerator SaveSystemComponent::Upload()
{
    if (CloudBusy)
        co_return;
    co_yield UploadMainFile();
}

// Takes the busy flag without testing it, so callers look at CloudBusy first. The flag is cleared
// on both ways out, since a flag left set would keep SaveAndUpload waiting forever.
ScriptRuntime::IEnumerator SaveSystemComponent::UploadMainFile()
{
    CloudBusy = true;
    LogCloud("uploading the main file");
    std::vector<uint8_t> bytes;
    std::string failure;
    if (!SaveSystem::ReadFileWhole(SaveSystem::MainPath(), bytes, failure))
    {
        // Never an empty document: without a main file nothing goes up.
        LogCloud("no main file to upload: " + failure);
        CloudBusy = false;
        co_return;
    }
    LogCloud("uploading " + std::to_string(bytes.size()) + " bytes");
    CloudOperationRef written = CloudStore::Current().Write(SaveSystem::kCloudDocumentName, bytes);
    NUVRO_AWAIT_CLOUD(written);
    // Cleared before the result is examined, so a failed upload frees the way for the next one as
    // well.
    CloudBusy = false;
    LogCloud("the upload has ended");
    if (written->Error())
    {
        LogCloud("the upload failed");
        OnCloudError(*written->Error());
    }
    else
        LogCloud("uploaded");
}

ScriptRuntime::IEnumerator SaveSystemComponent::DeleteCloudCopy()
{
    // The flag is shared with the uploads: while the deletion runs, Upload gives up and
    // SaveAndUpload waits.
    CloudBusy = true;
    CloudOperationRef deleted = CloudStore::Current().Delete(SaveSystem::kCloudDocumentName);
    NUVRO_AWAIT_CLOUD(deleted);
    CloudBusy = false;
    // An absent answer counts as not deleted. The outcome goes to the log only; CloudStatus keeps
    // its text.
    LogCloud(std::string(deleted->Result().answer.value_or(false) ? "deleted " : "could not delete ") + SaveSystem::kCloudDocumentName);
}
} // namespace Game::Figures
