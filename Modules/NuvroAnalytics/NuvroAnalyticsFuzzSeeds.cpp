#include "Modules/NuvroAnalytics/NuvroAnalyticsFuzzSeeds.h"

#include <string>

#include "Platform/TestSupport/FuzzSeedFolder.h"

void WriteNuvroAnalyticsFuzzSeeds(const std::filesystem::path& root)
{
    // A configuration with every section and every kind of value, nesting past the depth
    // the store keeps, numbers at the edges of the integer kinds, and a text cut short.
    const FuzzSeedFolder seeds(root, "Modules/NuvroAnalytics", "AnalyticsConfigFuzz");
    seeds.Add("sections", std::string(R"({"connect":{"enabled":true,"app_running_timeout_in_sec":[60,300]},)"
                                      R"("analytics":{"enabled":false,"limits":{"events":100}},"performance":{"enabled":true},)"
                                      R"("prefs":{"level":3,"name":"abc","ratio":1.5,"flag":true,"none":null}})"));
    seeds.Add("numbers", std::string(R"({"a":-1,"b":3000000000,"c":-3000000000,"d":18446744073709551615,"e":1e400,"f":-2.5,)"
                                     R"("g":9223372036854775808,"h":-9223372036854775809})"));
    std::string deep = "{\"deep\":";
    for (int i = 0; i < 200; ++i)
        deep += "[{\"x\":";
    deep += "1";
    for (int i = 0; i < 200; ++i)
        deep += "}]";
    deep += "}";
    seeds.Add("deep", deep);
    seeds.Add("array-root", std::string(R"(["connect",{"analytics":1}])"));
    seeds.Add("duplicates", std::string(R"({"prefs":1,"prefs":{"k":"v"},"":0})"));
    seeds.Add("broken", std::string(R"({"connect":{"enabled":tr)"));
}
