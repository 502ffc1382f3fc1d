#pragma once
// Test support: an avatar choice service that installs itself for its lifetime and keeps
// every choice it is given.

#include <string>
#include <vector>

#include "Game/Core/Services/AvatarChoice.h"

namespace Game::Core
{
class TestAvatarChoice final : public IAvatarChoice
{
public:
    TestAvatarChoice() { Install(this); }
    ~TestAvatarChoice() override
    {
        if (&Instance() == this)
            Install(nullptr);
    }
    TestAvatarChoice(const TestAvatarChoice&) = delete;
    TestAvatarChoice& operator=(const TestAvatarChoice&) = delete;

    std::string GetChoice() override { return m_Choices.empty() ? std::string() : m_Choices.back(); }
    void SetChoice(const std::string& name) override { m_Choices.push_back(name); }
    const std::vector<std::string>& Choices() const { return m_Choices; }

private:
    std::vector<std::string> m_Choices;
};
} // namespace Game::Core
