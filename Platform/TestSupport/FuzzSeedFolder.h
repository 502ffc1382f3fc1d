#pragma once
// One fuzz target's seed folder, <source root>/<folder>/FuzzSeeds/<target>/, emptied when
// it is opened, for the seed writers each folder keeps beside its fuzz targets
// (<Name>FuzzSeeds.cpp), which Tools/FuzzSeedWriter calls.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using FuzzSeedBytes = std::vector<uint8_t>;

class FuzzSeedFolder
{
public:
    FuzzSeedFolder(const std::filesystem::path& root, const char* folder, const char* target) : m_Path(root / folder / "FuzzSeeds" / target)
    {
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    void Add(const std::string& name, const FuzzSeedBytes& bytes) const
    {
        std::ofstream(m_Path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void Add(const std::string& name, const std::string& text) const { Add(name, FuzzSeedBytes(text.begin(), text.end())); }

    // A number of at least two digits, as seed names count versions and states.
    static std::string Number(uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%02u", value);
        return text;
    }

private:
    std::filesystem::path m_Path;
};
