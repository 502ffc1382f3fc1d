/*
 * Downloads the ads configuration as JSON, checks it and hands this app's entry to the ads
 * manager. FetchConfig passes a downloaded body to ParseConfig; the readers below it throw on a
 * wrong type, and ParseConfig turns the exception into one log line. The manager is therefore
 * touched only once the whole text has been read and an entry matched. The pause and quit events
 * save the manager's statistics and need nothing from the loader itself.
 */
#include "Game/Platform/AdsConfigLoader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <stdexcept>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/NuvroWebRequestWWWModule/WWW.h"

namespace Game::Platform
{
namespace
{
// Doesn't own the loader: Start sets it, and OnDestroy or ResetStatics clears it, so Instance
// doesn't hand out a destroyed one.
AdsConfigLoader* s_RunningLoader = nullptr;

void LogConfig(const std::string& line)
{
    NuvroEngine::Debug::Log(System::String::New(line));
}

void LogConfigError(const std::string& line)
{
    NuvroEngine::Debug::LogError(System::String::New(line));
}

// The configuration comes from a server: every member is checked for its type, and a
// wrong one fails the whole parse.
std::string Text(const rapidjson::Value& object, const char* name)
{
    auto member = object.FindMember(name);
    // A missing member and a null one both read as empty text, so members can be left out; only a
    // wrong type throws.
    if (member == object.MemberEnd() || member->value.IsNull())
        return {};
    if (!member->value.IsString())
        throw std::runtime_error(std::string(name) + " is not a text");
    // The length is passed along so that a text holding a zero character isn't cut short.
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

std::vector<int32_t> Integers(const rapidjson::Value& object, const char* name)
{
    std::vector<int32_t> values;
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || member->value.IsNull())
        return values;
    if (!member->value.IsArray())
        throw std::runtime_error(std::string(name) + " is not a list");
    for (const rapidjson::Value& value : member->value.GetArray())
    {
        // IsInt is false for 4294967296 and for 1.5, so GetInt is never reached with a value that
        // doesn't fit. One bad value rejects the list, and with it the configuration.
        if (!value.IsInt())
            throw std::runtime_error(std::string(name) + " holds a value that is not a 32-bit integer");
        values.push_back(value.GetInt());
    }
    return values;
}

// Builds one app's entry, copying its texts out of the JSON. Unknown members are ignored, and an
// entry without a key gets an empty one.
AdsAppEntry ReadEntry(const rapidjson::Value& value)
{
    if (!value.IsObject())
        throw std::runtime_error("an app entry is not an object");
    AdsAppEntry entry;
    entry.key = Text(value, "key");
    entry.name = Text(value, "name");
    entry.scheme = Text(value, "scheme");
    entry.adUnit = Text(value, "adUnit");
    entry.contentId = Text(value, "contentId");
    entry.displayKey = Text(value, "displayKey");
    entry.runThresholds = Integers(value, "runThresholds");
    entry.minuteThresholds = Integers(value, "minuteThresholds");
    entry.thirdThresholds = Integers(value, "thirdThresholds");
    auto extras = value.FindMember("extras");
    if (extras != value.MemberEnd() && !extras->value.IsNull())
    {
        if (!extras->value.IsObject())
            throw std::runtime_error("extras is not a dictionary");
        // Created before the loop so that an empty dictionary gives extras that are present but
        // hold no pairs, while a missing or null member leaves them unset.
        entry.extras.emplace();
        for (const auto& extra : extras->value.GetObject())
        {
            if (!extra.value.IsString())
                throw std::runtime_error("an extra is not a text");
            // Pairs are appended in the order of the text, so a repeated name stays as two pairs.
            entry.extras->emplace_back(std::string(extra.name.GetString(), extra.name.GetStringLength()),
                                       std::string(extra.value.GetString(), extra.value.GetStringLength()));
        }
    }
    return entry;
}

// Throws for anything unusable and otherwise returns a configuration that owns its data, since the
// parsed document ends with this call.
AdsConfig ReadConfig(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError())
        throw std::runtime_error(rapidjson::GetParseError_En(document.GetParseError()));
    if (!document.IsObject())
        throw std::runtime_error("the configuration is not an object");
    const rapidjson::Document& root = document;
    const auto member = root.FindMember(AdsConfigLoader::kConfigMember);
    // Unlike the members inside it, this object is required: a missing or null one throws.
    if (member == root.MemberEnd() || !member->value.IsObject())
        throw std::runtime_error(std::string("no ") + AdsConfigLoader::kConfigMember + " object");
    const rapidjson::Value& object = member->value;
    AdsConfig config;
    auto apps = object.FindMember("apps");
    // Without apps the list stays empty and reading succeeds; ParseConfig then reports that no
    // entry was found.
    if (apps != object.MemberEnd() && !apps->value.IsNull())
    {
        if (!apps->value.IsArray())
            throw std::runtime_error("apps is not a list");
        for (const rapidjson::Value& app : apps->value.GetArray())
            config.apps.push_back(ReadEntry(app));
    }
    auto maxApps = object.FindMember("maxApps");
    // When maxApps is missing or null, the configuration keeps its own default.
    if (maxApps != object.MemberEnd() && !maxApps->value.IsNull())
    {
        if (!maxApps->value.IsInt())
            throw std::runtime_error("maxApps is not a 32-bit integer");
        config.maxApps = maxApps->value.GetInt();
    }
    return config;
}
} // namespace

ScriptRuntime::Ref<AdsConfigLoader> AdsConfigLoader::Instance()
{
    return ScriptRuntime::Ref<AdsConfigLoader>(s_RunningLoader);
}

void AdsConfigLoader::ResetStatics()
{
    s_RunningLoader = nullptr;
}

// Sets the starting values of the script fields. attemptsLeft has no initialiser in the class, so
// this is where it gets its first value.
void AdsConfigLoader::ctor()
{
    configUrl = System::String::New(kDefaultConfigUrl);
    attemptsLeft = kAttempts;
}

void AdsConfigLoader::Awake()
{
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
}

void AdsConfigLoader::Start()
{
    // The loader started last becomes the running one, even if an earlier one is still alive.
    s_RunningLoader = this;
    // The device class comes before the download, because a parsed configuration asks for a banner
    // at once and the banner's size depends on the class.
    DetectDeviceClass(System::String::Utf8Of(NuvroEngine::SystemInfo::deviceModel().Get()));
    AdsManager& ads = AdsManager::Instance();
    // The manager outlives this loader, so one started later finds it configured and downloads
    // nothing.
    if (!ads.Configured())
        StartCoroutine(FetchConfig());
    ads.buildTag = kReleaseBuildTag;
#ifndef NDEBUG
    ads.buildTag = kDebugBuildTag;
#endif
}

void AdsConfigLoader::OnDestroy()
{
    // Destroying an older loader must not clear the pointer when a newer one has taken its place.
    if (s_RunningLoader == this)
        s_RunningLoader = nullptr;
}

// The count of attempts is a member, not a local, so a second call goes on with what the first
// left. Three failures take it from 3 to 2, 1 and 0, with a pause after the first two; at 0 the
// routine gives up without waiting.
ScriptRuntime::IEnumerator AdsConfigLoader::FetchConfig()
{
    while (true)
    {
        ScriptRuntime::Ref<NuvroEngine::WWW> download = ScriptRuntime::New<NuvroEngine::WWW>(configUrl);
        co_yield download;
        const ScriptRuntime::Ref<System::String> error = download->error();
        // Both a null error and an empty one mean that the download succeeded.
        if (error.Get() == nullptr || error->Length() == 0)
        {
            // The body is copied out before the download is disposed of.
            const std::string body = System::String::Utf8Of(download->text().Get());
            download->Dispose();
            LogConfig("Ads configuration: " + body);
            // A body that can't be used isn't downloaded again: ParseConfig logs the reason and
            // the routine ends either way.
            ParseConfig(&body);
            co_return;
        }
        download->Dispose();
        LogConfigError("Ads configuration download failed: " + error->ToUtf8());
        --attemptsLeft;
        if (attemptsLeft <= 0)
        {
            LogConfig(kGiveUpLog);
            co_return;
        }
        LogConfig(kRetryLog);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRetrySeconds);
    }
}

void AdsConfigLoader::OnApplicationPause(bool paused)
{
    if (paused)
        SaveStats();
}

void AdsConfigLoader::OnApplicationQuit()
{
    SaveStats();
}

void AdsConfigLoader::SaveStats()
{
    AdPlayStats& stats = AdsManager::Instance().MutableStats();
    // Unstarted statistics have no run start: their minutes would count from the year 1.
    if (!stats.Initialised())
        return;
    stats.SaveMinutes();
    stats.SaveRuns();
    stats.SaveThird();
}

void AdsConfigLoader::ParseConfig(const std::string* text)
{
    const std::string key = System::String::Utf8Of(appKey.Get());
    if (text == nullptr || text->empty())
    {
        LogConfigError("Ads configuration is empty");
        return;
    }
    // Read into a local first, so a failed parse leaves the configuration from an earlier one in
    // m_Config.
    AdsConfig config;
    try
    {
        config = ReadConfig(*text);
    }
    catch (const std::exception& failure)
    {
        LogConfigError(kParseErrorPrefix + std::string(failure.what()));
        return;
    }
    // Stored before the search, so Config() has a value even when no entry matches. The search
    // runs over the stored copy, because a pointer into the local would be left dangling when this
    // method returns.
    m_Config = config;
    const AdsAppEntry* entry = nullptr;
    for (const AdsAppEntry& app : m_Config->apps)
    {
        // The match is exact and respects case: "Figures" doesn't match "figures". If two entries
        // share a key, the first one wins.
        if (app.key == key)
        {
            entry = &app;
            break;
        }
    }
    if (entry == nullptr)
    {
        LogConfigError("Ads configuration has no entry for " + key);
        return;
    }
    AdsManager& ads = AdsManager::Instance();
    // The entry is in place before the banner is asked for and the statistics start. Until
    // InitStats has run, SaveStats writes nothing.
    ads.SetLoadedConfig(*m_Config);
    ads.SetConfig(entry);
    LogConfig("Ads configured for " + key);
    ads.RequestBanner();
    ads.InitStats();
}

void AdsConfigLoader::DetectDeviceClass(const std::string& model)
{
    AdsManager& ads = AdsManager::Instance();
    // The marker may stand anywhere in the model, with its case respected: "iPad7,3" is a tablet,
    // "iPhone10,1" a phone. An empty or unknown model counts as a phone.
    if (model.find(kTabletMarker) != std::string::npos)
    {
        ads.isPhone = false;
        LogConfig("Ads: tablet");
        return;
    }
    LogConfig("Ads: not a tablet, using the phone banner");
    LogConfig("Ads: device model " + model);
    ads.isPhone = true;
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::AdsConfigLoader, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "AdsConfigLoader")
{
    c.Field("appKey", &Game::Platform::AdsConfigLoader::appKey);
    c.Field("configUrl", &Game::Platform::AdsConfigLoader::configUrl);
    c.Field("attemptsLeft", &Game::Platform::AdsConfigLoader::attemptsLeft);
    c.Method("Awake", &Game::Platform::AdsConfigLoader::Awake);
    c.Method("Start", &Game::Platform::AdsConfigLoader::Start);
    c.Method("OnDestroy", &Game::Platform::AdsConfigLoader::OnDestroy);
    c.Method("OnApplicationPause", &Game::Platform::AdsConfigLoader::OnApplicationPause);
    c.Method("OnApplicationQuit", &Game::Platform::AdsConfigLoader::OnApplicationQuit);
    c.Method("FetchConfig", &Game::Platform::AdsConfigLoader::FetchConfig);
    c.Method("SaveStats", &Game::Platform::AdsConfigLoader::SaveStats);
}
