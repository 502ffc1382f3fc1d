#pragma once
// NavMeshProjectSettings: the project's 32 navigation areas (name and traversal cost; the
// index is the area) and its agent types, one build settings record and one display name
// each. Agents take their area costs from it, the navigation manager an agent type's
// sizes.
//
// Stored form (version 2): "areas" (int32 count; per area its name and cost), padding;
// "m_LastAgentTypeID"; "m_Settings" (count; 56 bytes per record); "m_SettingNames"
// (count; strings), each list padded. After every read the first record is agent type 0
// and the first name is not empty.

#include <cstdint>
#include <vector>

#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"

struct NavMeshAreaData
{
    core::string name;
    float cost = 1.0f;
};

class NavMeshProjectSettings : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    static constexpr uint32_t kAreaCount = 32;
    static constexpr int32_t kDefaultLastAgentTypeID = -887442657;

    NavMeshProjectSettings(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;

    // "Index out of bounds" and 0 for an index of 32 or more.
    float GetAreaCost(uint32_t index) const;
    const core::string& GetAreaName(uint32_t index) const { return m_Areas[index < kAreaCount ? index : 0].name; }
    void SetArea(uint32_t index, const char* name, float cost);
    // Null when no record has the ID or the index is outside the list.
    const NavMeshBuildSettings* GetSettingsByID(int32_t agentTypeID) const;
    const NavMeshBuildSettings* GetSettingsByIndex(int32_t index) const;
    int32_t GetSettingsCount() const { return int32_t(m_Settings.size()); }

    std::vector<NavMeshBuildSettings>& GetSettings() { return m_Settings; }
    std::vector<core::string>& GetSettingNames() { return m_SettingNames; }
    int32_t GetLastAgentTypeID() const { return m_LastAgentTypeID; }

private:
    NavMeshAreaData m_Areas[kAreaCount];
    int32_t m_LastAgentTypeID = 0;
    std::vector<NavMeshBuildSettings> m_Settings;
    std::vector<core::string> m_SettingNames;
};

// The project's settings (manager slot 13), or null.
NavMeshProjectSettings* GetNavMeshProjectSettings();

void RegisterNavMeshProjectSettingsClass();
