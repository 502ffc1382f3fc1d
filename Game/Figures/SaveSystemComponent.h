#pragma once
// The save system's component: the one persistent behaviour the save files' upload runs
// on, with the cloud mirror of the main file (settling conflicting versions, bringing a
// better copy back, uploading after each full save) and its status. SaveSystem.Instance makes it on a game object of its own when there is none; a
// component placed in a scene becomes the instance when it awakes, and when it starts
// its object survives scene loads. It also fetches a streaming asset over a URL, waiting
// for the download on the main thread within a time budget.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Platform::CloudStore
{
class CloudStore;
struct CloudChange;
} // namespace Platform::CloudStore

namespace Game::Figures
{
class SaveSystemComponent : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr double kDownloadBudgetSeconds = 30.0;

    static ScriptRuntime::Ref<SaveSystemComponent> Instance();
    // The component when there is one; never makes one.
    static ScriptRuntime::Ref<SaveSystemComponent> Current();
    static void ResetStatics();

    void Awake();
    void Start();
    void OnDestroy();

    // The bytes at the URL; false with the reason when the download fails or its budget
    // runs out.
    static bool Download(const std::string& url, std::vector<uint8_t>& bytes, std::string& failure);
    // How Download waits: `step` runs between two looks at the request (by default it
    // yields the thread), `now` is the clock in seconds the budget is measured on. Null
    // restores the defaults.
    static void SetDownloadWait(std::function<void()> step, std::function<double()> now);

    // The status texts of the cloud's error codes: 0, 1 and 4 share one (followed by the
    // code), 2 is also that of a cloud read that gave no bytes.
    static constexpr const char* kCloudErrorText = "Cloud save failed: error ";
    static constexpr const char* kCloudUnreadableText = "The cloud save could not be read";
    static constexpr const char* kCloudVersionsText = "Some cloud saves are not available";
    static constexpr const char* kCloudFullText = "The cloud storage is full";
    static constexpr const char* kCloudSignInText = "Sign in to keep your save in the cloud";
    static constexpr const char* kCloudBusyText = "The cloud is busy; the save is kept on this device";

    // Picks the best-scoring of the cloud document's conflicting versions, then runs
    // LoadFromCloud on the document.
    ScriptRuntime::IEnumerator ResolveCloudConflicts();
    // Adopts the document when it scores strictly higher than the local save; either way
    // the save is written again without backup rotation.
    ScriptRuntime::IEnumerator LoadFromCloud(std::string documentName);
    // Saves with backup rotation, waits for an upload under way, then uploads.
    ScriptRuntime::IEnumerator SaveAndUpload();
    // Uploads the main file unless a cloud operation runs.
    ScriptRuntime::IEnumerator Upload();
    ScriptRuntime::IEnumerator DeleteCloudCopy();
    void OnCloudError(int32_t code);
    void OnCloudDocumentsChanged(const std::vector<Platform::CloudStore::CloudChange>& changes);

    bool get_CloudBusy() const { return CloudBusy; }
    ScriptRuntime::Ref<System::String> get_CloudStatus() const { return CloudStatus; }

    bool CloudBusy;
    ScriptRuntime::Ref<System::String> CloudStatus;

private:
    ScriptRuntime::IEnumerator UploadMainFile();
    void ListenToCloud();
    void StopListeningToCloud();

    Platform::CloudStore::CloudStore* m_ListenerStore = nullptr;
    int32_t m_ListenerId = 0;
};
} // namespace Game::Figures
