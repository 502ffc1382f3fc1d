#pragma once
// Test support: a sound player that records every play request and installs itself as
// the instance for its lifetime.

#include <string>
#include <utility>
#include <vector>

#include "Game/Core/Services/SoundPlayerInterface.h"

namespace Game::Core
{
class RecordingSoundPlayer : public ISoundPlayer
{
public:
    RecordingSoundPlayer() { SetInstance(this); }
    ~RecordingSoundPlayer() override
    {
        if (Instance() == this)
            SetInstance(nullptr);
    }
    void Play(const SoundPlayRequest& request) override { m_Requests.push_back(request); }
    void StopAll() override { ++m_StopAlls; }
    void StopClip(const std::string& name) override { m_Stops.push_back(name); }
    void FadeOutNamed(const std::string& id, float seconds) override { m_Fades.emplace_back(id, seconds); }

    std::vector<SoundPlayRequest> m_Requests;
    int m_StopAlls = 0;
    std::vector<std::string> m_Stops;
    std::vector<std::pair<std::string, float>> m_Fades;
};
} // namespace Game::Core
