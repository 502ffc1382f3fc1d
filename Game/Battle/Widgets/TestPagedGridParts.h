#pragma once
// Test support: a grid item that counts its redraws, page dots that keep the last page
// count, and a record of the seen entries that keeps their names and states in order,
// installed for its lifetime.

#include <string>
#include <utility>
#include <vector>

#include "Game/Battle/Widgets/PagedGridParts.h"

namespace Game::Battle
{
class TestGridItem : public PagedGridItem
{
public:
    void Refresh() override { ++refreshes; }

    int32_t refreshes;
};

class TestPageDots final : public IPageDots
{
public:
    void SetPageCount(int32_t count) override { counts.push_back(count); }

    std::vector<int32_t> counts;
};

class TestSeenEntries final : public ISeenEntries
{
public:
    TestSeenEntries() { Install(this); }
    ~TestSeenEntries() override
    {
        if (Installed() == this)
            Install(nullptr);
    }
    TestSeenEntries(const TestSeenEntries&) = delete;
    TestSeenEntries& operator=(const TestSeenEntries&) = delete;
    void MarkSeen(const std::string& name, int32_t state) override { marks.emplace_back(name, state); }

    std::vector<std::pair<std::string, int32_t>> marks;
};
} // namespace Game::Battle
