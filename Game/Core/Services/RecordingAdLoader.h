#pragma once
// Test support: an ad loader that records every load and every full-screen show asked for
// (with the script clock's time of each show), with a full-screen ad ready when the test
// says so, and installs itself for its lifetime.

#include <string>
#include <vector>

#include "Game/Core/Services/StartupAds.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Core
{
class RecordingAdLoader : public IAdLoader
{
public:
    struct Load
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> host;
        std::string unitId;
        std::vector<std::string> keywords;
    };

    RecordingAdLoader() { Install(this); }
    ~RecordingAdLoader() override
    {
        if (Installed() == this)
            Install(nullptr);
    }
    void LoadAd(const ScriptRuntime::Ref<NuvroEngine::GameObject>& host, const ScriptRuntime::Ref<System::String>& unitId,
                const ScriptRuntime::Ref<AdKeywordList>& keywords) override
    {
        Load load{host, System::String::Utf8Of(unitId), {}};
        if (keywords != nullptr)
            for (const ScriptRuntime::Ref<System::String>& keyword : *keywords.Get())
                load.keywords.push_back(System::String::Utf8Of(keyword));
        m_Loads.push_back(load);
    }

    bool IsAdReady() const override { return m_AdReady; }
    void ShowAd() override { m_ShowTimes.push_back(NuvroEngine::Time::time()); }

    std::vector<Load> m_Loads;
    bool m_AdReady = false;
    std::vector<float> m_ShowTimes;
};
} // namespace Game::Core
