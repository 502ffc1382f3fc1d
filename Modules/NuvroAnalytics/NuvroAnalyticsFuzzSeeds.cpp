#include "Modules/NuvroAnalytics/NuvroAnalyticsFuzzSeeds.h"

#include <string>

#include "Modules/NuvroAnalytics/AnalyticsConfigRecords.h"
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

    // Persistent values as the core writes them, and connect sections of every member form.
    const FuzzSeedFolder records(root, "Modules/NuvroAnalytics", "AnalyticsRecordsFuzz");
    PersistentValues values;
    values.configEtag = "W/\"etag\"";
    values.appInfoHash = 4000000000u;
    values.appInstalled = true;
    values.engineVersion = "2018.4.1";
    values.appVersion = "1.2";
    values.registeredEvents["alpha"] = 1;
    values.registeredEvents["zeta"] = 2;
    records.Add("persistent", std::string(values.ToText().c_str()));
    records.Add("persistent-empty", std::string(PersistentValues().ToText().c_str()));
    records.Add("connect", std::string(R"({"connect":{"enabled":false,"config_end_point":"https://config.example.test/",)"
                                       R"("events_end_point":"http://plain.example.test/","protocol_version":"3",)"
                                       R"("app_running_timeout_in_sec":[0,60,300],"session":{"resume_timeout_in_sec":0,)"
                                       R"("dispatch_retry_in_sec":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22],)"
                                       R"("grouping":{"max_num_in_queue":-1,"max_kbytes_in_group":1e20}},)"
                                       R"("events":{"limits":{"a":{"max_event_per_hour":5,"continuous_event_config":)"
                                       R"({"collector_name":"fps","interval":"0.5","period":60,"histogram_thresholds":"10,2,5"}}}}}})"));
    records.Add("limits-array", std::string(R"({"connect":{"events":{"limits":[{"first":"b","second":{"limits":20}},{"first":"b"},7,null]}}})"));
    records.Add("registered-wrong", std::string(R"({"registered_events":7,"app_info_hash":-5,"app_installed":"yes"})"));

    // Event files as the containers write them, and lines a crash or another writer could
    // leave: the first byte of a seed picks the read buffer's size.
    const FuzzSeedFolder archive(root, "Modules/NuvroAnalytics", "AnalyticsArchiveFuzz");
    archive.Add("written", std::string("\x07(s)|{\"sessionid\":7}\n(g)|2\n{\"a\":1}\n(3){\"b\":2}\n"));
    archive.Add("raw", std::string("\xff(s)|{}\n(g)|3|https://raw.example.test/in\nnot json\n"));
    archive.Add("odd-lines", std::string("\x01(x){\"a\":1}\n(5)\n\n(7\n(-1)x\n(99999999999)y\n( 4)z)w\n{\"unfinished\""));
    archive.Add("empty-lines", std::string("\0\n\n\n", 4));
}
