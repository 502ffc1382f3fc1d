#pragma once
// Test support: a sound player that records every play request and installs itself as
// the instance for its lifetime.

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

    std::vector<SoundPlayRequest> m_Requests;
    int m_StopAlls = 0;
};
} // namespace Game::Core
