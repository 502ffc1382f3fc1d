#pragma once
// A dispatcher service as the event submission sees it, for tests: it says whether it is
// initialised and running as it is told, and notes every record handed to it (or only
// counts them, for tests that watch the sending path allocate nothing).

#include <string>
#include <vector>

#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"
#include "Modules/NuvroAnalytics/AnalyticsEventSubmission.h"

namespace NuvroEngine::Analytics
{
class TestAnalyticsEventTarget final : public IAnalyticsEventTarget
{
public:
    struct Handed
    {
        std::string type;
        std::string json;
        int32_t flags;
        int32_t marker;
    };

    bool IsDispatcherInitialized() const override { return initialized; }
    bool IsRunning() const override { return running; }
    void DispatchEventRecord(AnalyticsEventRecord* record) override
    {
        ++handedCount;
        lastJsonSize = record->GetJson().size();
        if (keepCopies)
            handed.push_back({record->GetTypeName(), record->GetJson(), record->GetFlags(), record->GetVersionMarker()});
    }

    std::vector<std::string> Types() const
    {
        std::vector<std::string> types;
        for (const Handed& event : handed)
            types.push_back(event.type);
        return types;
    }

    bool initialized = true;
    bool running = true;
    bool keepCopies = true;
    size_t handedCount = 0;
    size_t lastJsonSize = 0;
    std::vector<Handed> handed;
};
} // namespace NuvroEngine::Analytics
