#pragma once
// A conversation trigger of the district map: a spot the avatar walks to and fires once.
// While enabled it is listed with the map's scene controller under its key. A tap is
// announced with a TriggerTappedMessage; firing announces the trigger with a
// ConversationTriggerEvent the first time only.

#include "Game/Story/Map/MapStoryUsable.h"

namespace Game::Story
{
class ConversationTrigger : public MapStoryUsable
{
public:
    void Awake() { FindTouchable(); }
    void OnEnable();
    void OnDisable();
    void OnDestroy() { HearTaps(false); }
    void AnnounceTap() override;
    void Use() override { Fire(); }
    // Nothing once it has run.
    void Fire();
    bool get_HasRun() const { return HasRun; }

    bool HasRun;
};
} // namespace Game::Story
