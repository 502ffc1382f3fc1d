#pragma once
// The save system's component: the one persistent behaviour the save files' upload runs
// on. SaveSystem.Instance makes it on a game object of its own when there is none; a
// component placed in a scene becomes the instance when it awakes, and when it starts
// its object survives scene loads. It also fetches a streaming asset over a URL, waiting
// for the download on the main thread within a time budget.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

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

    bool get_CloudBusy() const { return CloudBusy; }
    ScriptRuntime::Ref<System::String> get_CloudStatus() const { return CloudStatus; }

    bool CloudBusy;
    ScriptRuntime::Ref<System::String> CloudStatus;
};
} // namespace Game::Figures
