#pragma once
// Test support: an ad loader that records every load asked for and installs itself for
// its lifetime.

#include <string>
#include <vector>

#include "Game/Core/Services/StartupAds.h"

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

    std::vector<Load> m_Loads;
};
} // namespace Game::Core
