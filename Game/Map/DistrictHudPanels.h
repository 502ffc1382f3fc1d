#pragma once
// The letters' side of the district HUD that the hub hands on: the message counts'
// refresh, the deliveries, an unread letter's notice and a letter's progress entry. The
// panels install their implementation while they live; with none installed the hub
// still does its own part of each change (the save record, the entry a read letter
// opens) and the panels' part is skipped.

#include <cstdint>

namespace Game::Map
{
class DistrictHudPanels
{
public:
    virtual ~DistrictHudPanels() = default;

    // Refreshes the message counts; with evaluate also tests again every message not
    // delivered yet.
    virtual void RefreshMessages(bool evaluate) = 0;
    // Delivers the pending messages whose condition holds now.
    virtual void DeliverPendingMessages() = 0;
    // Makes the letter of the id unread: the notify state, the letter badge and its sound.
    virtual void AddUnreadMessage(int32_t id) = 0;
    // The progress entry the message of the id opens once read; below 0 for none or for a
    // message the mission list does not know.
    virtual int32_t AttachedEntryKeyOf(int32_t messageId) = 0;

    // The installed panels, or null.
    static DistrictHudPanels* Installed();
    // Installs the panels (null removes them); the caller keeps ownership.
    static void Install(DistrictHudPanels* panels);
};
} // namespace Game::Map
