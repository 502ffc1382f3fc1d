#include "Tools/NuvroPack/BundleDescription.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool ParseInt(const std::string& text, int minimum, int maximum, int& value, std::string& error)
{
    int parsed = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, parsed);
    if (result.ec != std::errc() || result.ptr != end)
    {
        error = "'" + text + "' is not a whole number";
        return false;
    }
    if (parsed < minimum || parsed > maximum)
    {
        error = text + " is outside " + std::to_string(minimum) + " to " + std::to_string(maximum);
        return false;
    }
    value = parsed;
    return true;
}

bool ParseFloat(const std::string& text, float minimum, float maximum, float& value, std::string& error)
{
    char* end = nullptr;
    const float parsed = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(parsed))
    {
        error = "'" + text + "' is not a number";
        return false;
    }
    if (parsed < minimum || parsed > maximum)
    {
        char limits[64];
        std::snprintf(limits, sizeof(limits), " is outside %g to %g", double(minimum), double(maximum));
        error = text + limits;
        return false;
    }
    value = parsed;
    return true;
}

bool ParseBool(const std::string& text, bool& value, std::string& error)
{
    if (text == "true" || text == "1")
        value = true;
    else if (text == "false" || text == "0")
        value = false;
    else
    {
        error = "'" + text + "' is not true or false";
        return false;
    }
    return true;
}

bool CheckDataVersion(const std::string& text, std::string& error)
{
    // The player ends the process on data older than it reads, so such data is never written.
    EngineVersion version;
    const char* end = ParseEngineVersion(version, text.c_str());
    if (text.empty() || end != text.c_str() + text.size())
    {
        error = "'" + text + "' is not an engine version";
        return false;
    }
    if (version < GetMinimumBuildDataVersion())
    {
        error = text + " is older than the oldest data version the player reads";
        return false;
    }
    return true;
}

bool ApplyEntry(BundleDescription& description, const std::string& key, const std::string& value, std::string& error)
{
    if (key == "product-name")
        description.productName = value;
    else if (key == "company-name")
        description.companyName = value;
    else if (key == "bundle-version")
        description.bundleVersion = value;
    else if (key == "scene")
    {
        if (value.empty())
        {
            error = "a scene needs a path";
            return false;
        }
        description.scenes.push_back(value);
    }
    else if (key == "data-version")
    {
        if (!CheckDataVersion(value, error))
            return false;
        description.dataVersion = value;
    }
    else if (key == "boot")
    {
        const size_t equals = value.find('=');
        if (equals == 0 || equals == std::string::npos)
        {
            error = "a boot entry is key=value";
            return false;
        }
        description.bootLines.push_back(value);
    }
    else if (key == "tag")
    {
        if (value.empty())
        {
            error = "a tag needs a name";
            return false;
        }
        if (std::find(description.tags.begin(), description.tags.end(), value) != description.tags.end())
        {
            error = "the tag '" + value + "' is listed twice";
            return false;
        }
        if (description.tags.size() > size_t(TagManager::kLastUserTag - TagManager::kFirstUserTag))
        {
            error = "more tags than the tag manager numbers";
            return false;
        }
        description.tags.push_back(value);
    }
    else if (key == "level0-object")
        description.level0ObjectName = value;
    else if (key == "active-color-space")
        return ParseInt(value, 0, 1, description.activeColorSpace, error);
    else if (key == "target-pixel-density")
        return ParseInt(value, 30, 1000, description.targetPixelDensity, error);
    else if (key == "default-screen-width")
        return ParseInt(value, 1, 16384, description.defaultScreenWidth, error);
    else if (key == "default-screen-height")
        return ParseInt(value, 1, 16384, description.defaultScreenHeight, error);
    else if (key == "run-in-background")
        return ParseBool(value, description.runInBackground, error);
    else if (key == "fixed-timestep")
        return ParseFloat(value, 0.0001f, 10.0f, description.fixedTimestep, error);
    else if (key == "maximum-timestep")
        return ParseFloat(value, 0.0001f, 10.0f, description.maximumTimestep, error);
    else if (key == "time-scale")
        return ParseFloat(value, 0.0f, 100.0f, description.timeScale, error);
    else
    {
        error = "unknown key '" + key + "'";
        return false;
    }
    return true;
}
} // namespace

bool ParseBundleDescription(const std::string& text, BundleDescription& description, std::string& error)
{
    description = BundleDescription();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        const std::string content = Trim(line);
        if (content.empty() || content[0] == '#')
            continue;
        const size_t equals = content.find('=');
        if (equals == std::string::npos)
        {
            error = "line " + std::to_string(number) + ": expected key = value";
            return false;
        }
        std::string entryError;
        if (!ApplyEntry(description, Trim(content.substr(0, equals)), Trim(content.substr(equals + 1)), entryError))
        {
            error = "line " + std::to_string(number) + ": " + entryError;
            return false;
        }
    }
    if (description.scenes.empty())
    {
        error = "the description lists no scene";
        return false;
    }
    // The time manager raises the maximum to the fixed step on load; refusing keeps the
    // written value the loaded one.
    if (description.maximumTimestep < description.fixedTimestep)
    {
        error = "maximum-timestep must not be below fixed-timestep";
        return false;
    }
    return true;
}

bool ReadBundleDescription(const std::string& path, BundleDescription& description, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot read the description " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!ParseBundleDescription(text.str(), description, error))
    {
        error = path + ": " + error;
        return false;
    }
    return true;
}
