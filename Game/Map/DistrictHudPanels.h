#pragma once
// The district HUD's missions, messages and letters panels as the map's hub reaches them:
// the hub hears the player data's changes while it is enabled and hands them to these
// operations. The panels install their implementation while they live; with none
// installed the hub still does its own part of each change (the save record, the entry a
// read letter opens) and the panels' part is skipped.

#include <cstdint>

namespace Game::Map
{
class DistrictHudPanels
{
public:
    // The mission list's district for every district at once.
    static constexpr int32_t kAllDistricts = 3;

    virtual ~DistrictHudPanels() = default;

    // The missions panel's answer to a progress entry of the mission being made (false)
    // or completed (true): the notify state and the missions badge, the mission page or
    // the panel opened at the mission, the fixed hint, the scroll to the top for a main
    // mission, and the tasks the mission offers.
    virtual void ShowMissionProgress(int32_t missionId, bool completed) = 0;
    // Builds the missions panel's list for the district (kAllDistricts for all).
    virtual void BuildMissionList(int32_t district) = 0;
    virtual void RefreshMissionCounter() = 0;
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
    // The letters panel closed after a letter that opens a progress entry: the mission
    // page, with the missions panel opened at that entry's mission.
    virtual void OpenMissionAt(int32_t missionId) { (void)missionId; }

    // The installed panels, or null.
    static DistrictHudPanels* Installed();
    // Installs the panels (null removes them); the caller keeps ownership.
    static void Install(DistrictHudPanels* panels);
};
} // namespace Game::Map
