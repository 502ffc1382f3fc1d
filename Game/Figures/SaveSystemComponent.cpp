/*
 * Keeps the one live save component and fetches files over a URL. Instance makes a component on a
 * new game object when there is none, Awake records whichever component woke last, and OnDestroy
 * gives the place up again. The cloud listener follows the same life: added in Start, removed in
 * OnDestroy. Download blocks its caller, polling a web request until it ends or its time budget is
 * spent, with a wait step and clock that can be replaced.
 */
#include "Game/Figures/SaveSystemComponent.h"

#include <chrono>
#include <thread>
#include <utility>

#include "Game/Figures/SaveSystem.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/NuvroWebRequestWWWModule/WWW.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
// Kept for one run of the runtime: a restart finds none.
ScriptRuntime::RunObject<SaveSystemComponent> s_SaveComponent;
// Empty means the default: yielding the thread between looks, and the steady clock for the budget.
std::function<void()> s_DownloadStep;
std::function<double()> s_DownloadClock;

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

Ref<SaveSystemComponent> SaveSystemComponent::Instance()
{
    // A component that was destroyed compares equal to null.
    if (Ref<SaveSystemComponent>(s_SaveComponent.Get()) == nullptr)
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(SaveSystem::kComponentObjectName));
        Ref<SaveSystemComponent> made = host->AddComponent<SaveSystemComponent>();
        // Awake normally records the new component already; this covers the case where it has not
        // run by the time AddComponent returns.
        if (Ref<SaveSystemComponent>(s_SaveComponent.Get()) == nullptr)
            s_SaveComponent.Set(made);
    }
    return Ref<SaveSystemComponent>(s_SaveComponent.Get());
}

Ref<SaveSystemComponent> SaveSystemComponent::Current()
{
    return Ref<SaveSystemComponent>(s_SaveComponent.Get());
}

void SaveSystemComponent::ResetStatics()
{
    s_SaveComponent.Clear();
    s_DownloadStep = nullptr;
    s_DownloadClock = nullptr;
}

void SaveSystemComponent::Awake()
{
    s_SaveComponent.Set(Ref<SaveSystemComponent>(this));
}

void SaveSystemComponent::Start()
{
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
    ListenToCloud();
}

void SaveSystemComponent::OnDestroy()
{
    StopListeningToCloud();
    // Another component may have woken since and taken the place; only the current holder may
    // clear it.
    if (s_SaveComponent.Get() == this)
        s_SaveComponent.Clear();
}

bool SaveSystemComponent::Download(const std::string& url, std::vector<uint8_t>& bytes, std::string& failure)
{
    try
    {
        Ref<NuvroEngine::WWW> request = ScriptRuntime::New<NuvroEngine::WWW>(System::String::New(url));
        const std::function<double()> now = s_DownloadClock ? s_DownloadClock : std::function<double()>(&SteadySeconds);
        // With the clock at 100 the deadline is 130, and a reading of exactly 130 already ends the
        // wait. A request found done is accepted without looking at the clock.
        const double deadline = now() + kDownloadBudgetSeconds;
        while (!request->isDone())
        {
            if (now() >= deadline)
            {
                request->Dispose();
                failure = "the download of " + url + " did not end in time";
                return false;
            }
            if (s_DownloadStep)
                s_DownloadStep();
            else
                std::this_thread::yield();
        }
        Ref<System::String> error = request->error();
        if (error.Get() != nullptr && error->Length() > 0)
        {
            failure = error->ToUtf8();
            request->Dispose();
            return false;
        }
        Ref<NuvroEngine::WWW::ByteArray> downloaded = request->bytes();
        bytes.clear();
        // A request without a byte array still succeeds and gives empty bytes. On failure the
        // caller's vector is left as it was.
        if (downloaded.Get() != nullptr)
            bytes.assign(downloaded->begin(), downloaded->end());
        request->Dispose();
        return true;
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        // Only script exceptions become a failure text; others pass on to the caller.
        failure = "the download of " + url + " could not be made";
        return false;
    }
}

void SaveSystemComponent::SetDownloadWait(std::function<void()> step, std::function<double()> now)
{
    s_DownloadStep = std::move(step);
    s_DownloadClock = std::move(now);
}
} // namespace Game::Figures

// The runtime knows the class as SaveSystem, not by its C++ name, and finds the members under the
// strings given here.
NUVRO_SCRIPT_CLASS(Game::Figures::SaveSystemComponent, NuvroEngine::NovaBehaviour, "Game.Figures.dll", "Game.Figures", "SaveSystem")
{
    using Game::Figures::SaveSystemComponent;
    c.Field("CloudBusy", &SaveSystemComponent::CloudBusy);
    c.Field("CloudStatus", &SaveSystemComponent::CloudStatus);
    c.Method("Awake", &SaveSystemComponent::Awake);
    c.Method("Start", &SaveSystemComponent::Start);
    c.Method("OnDestroy", &SaveSystemComponent::OnDestroy);
    c.Method("get_CloudBusy", &SaveSystemComponent::get_CloudBusy);
    c.Method("get_CloudStatus", &SaveSystemComponent::get_CloudStatus);
}
