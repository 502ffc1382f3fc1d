/*
 * Keeps a project's navigation settings: a fixed table of areas with name and cost, and a growing
 * list of agent type records with their names. One templated transfer serves reading and writing,
 * then repairs the lists so that the first agent record has ID 0 and a first name exists. The
 * lookups rely on that state and return pointers into the list, which hold only until it changes.
 */
#include "Modules/AI/Manager/NavMeshProjectSettings.h"

#include "Modules/AI/NavMesh/NavMeshBuildSettings.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord NavMeshProjectSettings::s_Type;

namespace
{
// The record of the agent type every project has: ID 0, a taller climb than a bare record.
NavMeshBuildSettings DefaultAgentSettings()
{
    NavMeshBuildSettings settings;
    settings.agentClimb = 0.75f;
    return settings;
}
} // namespace

void NavMeshProjectSettings::ResetToDefaults()
{
    Super::ResetToDefaults();
    for (uint32_t i = 0; i < kAreaCount; ++i)
        m_Areas[i].cost = 1.0f;
    m_Areas[0].name = "Walkable";
    m_Areas[1].name = "Not Walkable";
    m_Areas[2].name = "Jump";
    m_Areas[2].cost = 2.0f;
    m_Settings.resize(1);
    // The same climb as in DefaultAgentSettings; change both together, or a reset and a repaired
    // load will differ.
    m_Settings[0].agentClimb = 0.75f;
    m_SettingNames.resize(1);
    m_SettingNames[0] = "Humanoid";
    m_LastAgentTypeID = kDefaultLastAgentTypeID;
}

template<typename Fields>
void NavMeshProjectSettings::TransferFields(Fields& fields)
{
    fields.Version(2);
    // The transfer works on a copy because a read may change the length of the list, while m_Areas
    // is fixed.
    std::vector<NavMeshAreaData> areas(m_Areas, m_Areas + kAreaCount);
    bool areaRead = false;
    fields.Array("areas", areas, [&](NavMeshAreaData& area) {
        areaRead = true;
        fields.Record("data", "NavMeshAreaData", &area, [&] {
            fields.String("name", area.name);
            fields.Basic("cost", area.cost);
        });
    });
    if constexpr (Fields::kReading)
    {
        // A checked read leaves an absent list as it was: whole, and with no element read.
        if (areaRead || areas.size() != kAreaCount)
            for (size_t i = 0; i < areas.size() && i < kAreaCount; ++i)
                m_Areas[i] = areas[i];
    }
    // From here the repairs also run when writing; on data already repaired they change nothing.
    if (m_Areas[0].name == "Default")
        m_Areas[0].name = "Walkable";
    fields.Basic("m_LastAgentTypeID", m_LastAgentTypeID);
    fields.Array("m_Settings", m_Settings, [&](NavMeshBuildSettings& settings) { TransferNavMeshBuildSettingsField(fields, "data", settings); });
    fields.Align();
    TransferStringArray(fields, "m_SettingNames", m_SettingNames);
    fields.Align();
    if (m_SettingNames.empty())
        m_SettingNames.resize(1);
    if (m_SettingNames[0].empty())
        m_SettingNames[0] = "Humanoid";
    // Records with IDs 5 and 7 become 0, 5, 7, so every index moves up by one.
    if (m_Settings.empty() || m_Settings[0].agentTypeID != 0)
        m_Settings.insert(m_Settings.begin(), DefaultAgentSettings());
}

NUVRO_DEFINE_FIELD_TRANSFERS(NavMeshProjectSettings)

float NavMeshProjectSettings::GetAreaCost(uint32_t index) const
{
    if (index >= kAreaCount)
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Areas[index].cost;
}

void NavMeshProjectSettings::SetArea(uint32_t index, const char* name, float cost)
{
    if (index >= kAreaCount)
        return;
    m_Areas[index].name = name;
    m_Areas[index].cost = cost;
}

// Returns the first match, or null for an unknown ID.
const NavMeshBuildSettings* NavMeshProjectSettings::GetSettingsByID(int32_t agentTypeID) const
{
    for (const NavMeshBuildSettings& settings : m_Settings)
        if (settings.agentTypeID == agentTypeID)
            return &settings;
    return nullptr;
}

const NavMeshBuildSettings* NavMeshProjectSettings::GetSettingsByIndex(int32_t index) const
{
    // The negative check must come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (index < 0 || index >= GetSettingsCount())
        return nullptr;
    return &m_Settings[size_t(index)];
}

NavMeshProjectSettings* GetNavMeshProjectSettings()
{
    Object* manager = GetManagerFromContext(kNavMeshProjectSettings);
    // The type is checked before the static_cast, so callers get null if the slot is empty or
    // holds another type.
    return manager != nullptr && manager->Is<NavMeshProjectSettings>() ? static_cast<NavMeshProjectSettings*>(manager) : nullptr;
}

void RegisterNavMeshProjectSettingsClass()
{
    RegisterObjectClass({&NavMeshProjectSettings::s_Type, GlobalGameManager::GetTypeStatic(), "NavMeshProjectSettings", "", "AI", 126,
                         sizeof(NavMeshProjectSettings), &ProduceObjectOfType<NavMeshProjectSettings>});
}
