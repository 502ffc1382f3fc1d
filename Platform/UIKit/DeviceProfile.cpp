#include "Platform/UIKit/DeviceProfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Platform/Darwin/Sysctl.h"

namespace
{
std::mutex s_Mutex;
DeviceProfile s_Profile;
bool s_Loaded = false;

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool ParseFloat(const std::string& text, float& out)
{
    char* end = nullptr;
    errno = 0;
    const float value = strtof(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !(value >= 0.0f && value < 1e6f))
        return false;
    out = value;
    return true;
}

bool ParseUnsigned(const std::string& text, uint64_t limit, uint64_t& out)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    const unsigned long long value = strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || value > limit)
        return false;
    out = value;
    return true;
}

bool ParseBool(const std::string& text, bool& out)
{
    if (text != "0" && text != "1")
        return false;
    out = text == "1";
    return true;
}

bool ApplyValue(const std::string& key, const std::string& value, DeviceProfile& profile)
{
    uint64_t number = 0;
    if (key == "model")
        return !value.empty() && (profile.model = value, true);
    if (key == "name")
        return profile.name = value, true;
    if (key == "systemName")
        return profile.systemName = value, true;
    if (key == "systemVersion")
        return profile.systemVersion = value, true;
    if (key == "vendorIdentifier")
        return profile.vendorIdentifier = value, true;
    if (key == "advertisingIdentifier")
        return profile.advertisingIdentifier = value, true;
    if (key == "languages")
    {
        profile.languages.clear();
        std::stringstream list(value);
        std::string entry;
        while (std::getline(list, entry, ','))
        {
            entry = Trim(entry);
            if (!entry.empty())
                profile.languages.push_back(entry);
        }
        return true;
    }
    if (key == "screenWidth")
        return ParseFloat(value, profile.screenWidth);
    if (key == "screenHeight")
        return ParseFloat(value, profile.screenHeight);
    if (key == "scale")
        return ParseFloat(value, profile.scale) && profile.scale > 0.0f;
    if (key == "safeAreaTop")
        return ParseFloat(value, profile.safeAreaTop);
    if (key == "safeAreaLeft")
        return ParseFloat(value, profile.safeAreaLeft);
    if (key == "safeAreaBottom")
        return ParseFloat(value, profile.safeAreaBottom);
    if (key == "safeAreaRight")
        return ParseFloat(value, profile.safeAreaRight);
    if (key == "forceTouch")
        return ParseBool(value, profile.forceTouch);
    if (key == "adSupport")
        return ParseBool(value, profile.adSupport);
    if (key == "advertisingTracking")
        return ParseBool(value, profile.advertisingTracking);
    if (key == "displayGamut")
        return ParseUnsigned(value, 1, number) && (profile.displayGamut = int(number), true);
    if (key == "maximumFramesPerSecond")
        return ParseUnsigned(value, 1000, number) && (profile.maximumFramesPerSecond = int(number), true);
    if (key == "physicalMemoryMB")
        return ParseUnsigned(value, uint64_t(1) << 40, number) && (profile.physicalMemoryMB = number, true);
    return false;
}

void LoadFromEnvironmentLocked()
{
    if (s_Loaded)
        return;
    s_Loaded = true;
    const char* path = getenv("NUVRO_DEVICE_PROFILE");
    if (path == nullptr || path[0] == '\0')
        return;
    DeviceProfile profile;
    std::string error;
    if (!LoadDeviceProfile(path, profile, error))
    {
        fprintf(stderr, "Device profile '%s' not used: %s\n", path, error.c_str());
        return;
    }
    s_Profile = profile;
    darwin::SetMachineModel(s_Profile.model);
}
}

const DeviceProfile& GetDeviceProfile()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    LoadFromEnvironmentLocked();
    return s_Profile;
}

void SetDeviceProfile(const DeviceProfile& profile)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Loaded = true;
    s_Profile = profile;
    darwin::SetMachineModel(profile.model);
}

void ResetDeviceProfile()
{
    SetDeviceProfile(DeviceProfile());
}

bool ParseDeviceProfile(const std::string& text, DeviceProfile& profile, std::string& error)
{
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.resize(comment);
        line = Trim(line);
        if (line.empty())
            continue;
        const size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? line : Trim(line.substr(0, equals));
        if (equals == std::string::npos || !ApplyValue(key, Trim(line.substr(equals + 1)), profile))
        {
            error = "line " + std::to_string(number) + ": bad entry '" + line + "'";
            return false;
        }
    }
    return true;
}

bool LoadDeviceProfile(const std::string& path, DeviceProfile& profile, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot open the file";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    if (text.str().size() > 65536)
    {
        error = "the file is larger than 64 KB";
        return false;
    }
    return ParseDeviceProfile(text.str(), profile, error);
}
