#pragma once
// Test support: an avatar choice service that installs itself for its lifetime (putting
// back the one it found when it goes) and keeps every choice it is given.

#include <string>
#include <vector>

#include "Game/Core/Services/AvatarChoice.h"

namespace Game::Core
{
class TestAvatarChoice final : public IAvatarChoice
{
public:
    TestAvatarChoice() : m_Previous(Installed()) { Install(this); }
    ~TestAvatarChoice() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    TestAvatarChoice(const TestAvatarChoice&) = delete;
    TestAvatarChoice& operator=(const TestAvatarChoice&) = delete;

    std::string GetChoice() override { return m_Choices.empty() ? std::string() : m_Choices.back(); }
    void SetChoice(const std::string& name) override { m_Choices.push_back(name); }
    const std::vector<std::string>& Choices() const { return m_Choices; }

private:
    IAvatarChoice* m_Previous;
    std::vector<std::string> m_Choices;
};
} // namespace Game::Core
