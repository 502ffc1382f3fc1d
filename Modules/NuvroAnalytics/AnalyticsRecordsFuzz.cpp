// Feeds arbitrary text to the analytics records, as a cached persistent-values file or a
// downloaded configuration would arrive: the text is read as persistent values and as the
// connect section, and the persistent values written back read to the same text.

#include <cstddef>
#include <cstdint>

#include "Modules/NuvroAnalytics/AnalyticsConfigRecords.h"
#include "Runtime/Logging/LogAssert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string_ref text(reinterpret_cast<const char*>(data), size);
    PersistentValues values;
    values.FromText(text);
    const core::string written = values.ToText();
    PersistentValues again;
    if (!again.FromText(written) || again.ToText() != written)
        __builtin_trap();

    rapidjson::Document document;
    document.Parse<rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag>(text.data(), text.size());
    ConfigValue config;
    ReadConnectConfig(config, "connect", document);
    if (config.session.dispatchRetryInSec.size() > 20 || config.appRunningTimeoutInSec.size() > 20)
        __builtin_trap();
    for (const core::string* url : {&config.configEndPoint, &config.eventsEndPoint, &config.eventsNewEndPoint})
        if (!url->empty() && !IsAcceptedEndPoint(*url))
            __builtin_trap();
    return 0;
}
