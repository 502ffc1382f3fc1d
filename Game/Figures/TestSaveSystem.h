#pragma once
// Test support: a save store in memory that installs itself for its lifetime. Keys are
// kept in the order they were first written, ints and strings apart (a key may be both);
// it counts the writes asked of it and remembers the flag of each string write. Deleting
// a key removes it from both.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Figures/SaveSystem.h"

namespace Game::Figures
{
class TestSaveSystem final : public SaveSystem
{
public:
    TestSaveSystem() { Install(this); }
    ~TestSaveSystem() override
    {
        if (Installed() == this)
            Install(nullptr);
    }
    TestSaveSystem(const TestSaveSystem&) = delete;
    TestSaveSystem& operator=(const TestSaveSystem&) = delete;

    struct StringWrite
    {
        std::string key;
        std::string value;
        bool flag;
    };

    std::vector<std::pair<std::string, int32_t>> ints;
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<StringWrite> stringWrites;
    int saveCount = 0;

protected:
    int32_t ReadInt(const std::string& key, int32_t defaultValue) const override
    {
        for (const auto& entry : ints)
            if (entry.first == key)
                return entry.second;
        return defaultValue;
    }
    void WriteInt(const std::string& key, int32_t value) override
    {
        for (auto& entry : ints)
            if (entry.first == key)
            {
                entry.second = value;
                return;
            }
        ints.emplace_back(key, value);
    }
    bool ContainsKey(const std::string& key) const override
    {
        for (const auto& entry : strings)
            if (entry.first == key)
                return true;
        for (const auto& entry : ints)
            if (entry.first == key)
                return true;
        return false;
    }
    std::string ReadString(const std::string& key, const std::string& defaultValue) const override
    {
        for (const auto& entry : strings)
            if (entry.first == key)
                return entry.second;
        return defaultValue;
    }
    void WriteString(const std::string& key, const std::string& value, bool flag) override
    {
        stringWrites.push_back({key, value, flag});
        for (auto& entry : strings)
            if (entry.first == key)
            {
                entry.second = value;
                return;
            }
        strings.emplace_back(key, value);
    }
    void WriteAll() override { ++saveCount; }
    bool ContainsString(const std::string& key) const override
    {
        for (const auto& entry : strings)
            if (entry.first == key)
                return true;
        return false;
    }
    void RemoveKey(const std::string& key) override
    {
        std::erase_if(strings, [&](const auto& entry) { return entry.first == key; });
        std::erase_if(ints, [&](const auto& entry) { return entry.first == key; });
    }
};
} // namespace Game::Figures
