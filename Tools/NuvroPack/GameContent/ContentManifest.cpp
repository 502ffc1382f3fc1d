/*
 * Parse turns the text into trimmed values per key and remembers the line each key first stands
 * on. Reads go through List, which marks the key as read, and Text builds on it; UnreadKeys then
 * reports the keys without a mark, so it is meaningful only after the reads. Parse stops at its
 * first bad line, while read errors pile up in m_Errors.
 */
#include "Tools/NuvroPack/GameContent/ContentManifest.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace
{
std::string TrimBlanks(const std::string& text)
{
    // Trimming "\r" keeps Windows line endings out of the values.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}
} // namespace

bool ContentManifest::Parse(const std::string& text, std::string& error)
{
    *this = ContentManifest();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        const std::string content = TrimBlanks(line);
        if (content.empty() || content[0] == '#')
            continue;
        // The first "=" splits the line, so "a = b = c" gives key "a" and value "b = c". Without
        // any "=" the key stays empty and is refused below.
        const size_t equals = content.find('=');
        const std::string key = equals == std::string::npos ? std::string() : TrimBlanks(content.substr(0, equals));
        if (key.empty())
        {
            error = "line " + std::to_string(number) + ": expected key = value";
            return false;
        }
        m_Values[key].push_back(TrimBlanks(content.substr(equals + 1)));
        // emplace leaves an existing entry alone, so a repeated key keeps its first line.
        m_FirstLines.emplace(key, number);
    }
    return true;
}

std::string ContentManifest::Text(const std::string& key)
{
    const std::vector<std::string> values = List(key);
    if (values.size() > 1)
        m_Errors.push_back("the manifest's " + key + " is given " + std::to_string(values.size()) + " times, once expected");
    // Empty for a missing key as well as for an empty value; Has tells them apart.
    return values.empty() ? std::string() : values.front();
}

std::vector<std::string> ContentManifest::List(const std::string& key)
{
    const auto found = m_Values.find(key);
    if (found == m_Values.end())
    {
        m_Errors.push_back("the manifest has no " + key);
        return {};
    }
    m_Read.insert(key);
    return found->second;
}

std::vector<std::string> ContentManifest::UnreadKeys() const
{
    std::vector<std::pair<int, std::string>> unread;
    for (const auto& [key, line] : m_FirstLines)
        if (m_Read.count(key) == 0)
            unread.emplace_back(line, key);
    // The map yields keys alphabetically; sorting the pairs puts them in line order.
    std::sort(unread.begin(), unread.end());
    std::vector<std::string> result;
    for (const auto& [line, key] : unread)
        result.push_back("line " + std::to_string(line) + ": no content area reads " + key);
    return result;
}
