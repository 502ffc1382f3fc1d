// Feeds arbitrary bytes to the boot configuration parser as file text, and the same
// bytes split at zero bytes as arguments to it and to the command line, then reads
// every key and the command-line switches back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::vector<char> copy(bytes, bytes + size);
    copy.push_back('\0');
    std::vector<const char*> arguments;
    const char* start = copy.data();
    for (size_t i = 0; i < size; ++i)
    {
        if (copy[i] == '\0')
        {
            arguments.push_back(start);
            start = copy.data() + i + 1;
        }
    }

    BootConfigData data;
    ParseBootConfigText(data, arguments.data(), static_cast<int>(arguments.size()),
        core::string_ref(reinterpret_cast<const char*>(bytes), size));
    for (size_t i = 0; i < data.GetKeyCount(); ++i)
    {
        const char* key = data.GetKeyName(i);
        for (size_t v = 0; v < data.GetValueCount(key); ++v)
            (void)data.GetValue(key, v);
        (void)BootConfig::Parameter<bool>(key, false, &data).Get();
        (void)BootConfig::Parameter<int32_t>(key, 0, &data).Get();
    }

    ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
    (void)IsHeadless();
    (void)GetValuesForArgument("stackTraceLogType");
    (void)GetFirstValueForArgument("forceFullStacktrace");
    ResetCommandLine();
    ResetStackTraceLogTypes();
    return 0;
}
