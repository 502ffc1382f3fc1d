#pragma once
// A sign of the district map: a spot the avatar walks to and opens. A tap is announced with
// a SignTappedMessage; opening asks the map to open what the sign holds (an OpenRequest
// for its reference field), every time.

#include "Game/Story/Map/MapStoryUsable.h"

namespace Game::Story
{
class MapSign : public MapStoryUsable
{
public:
    void Awake() { FindTouchable(); }
    void OnEnable() { HearTaps(true); }
    void OnDisable() { HearTaps(false); }
    void OnDestroy() { HearTaps(false); }
    void AnnounceTap() override;
    void Use() override { Open(); }
    // Nothing for a sign that holds nothing.
    void Open();
};
} // namespace Game::Story
