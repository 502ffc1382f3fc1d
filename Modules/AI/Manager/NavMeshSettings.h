#pragma once
// NavMeshSettings: the scene's navigation manager object, naming the baked navigation data
// of its scene (manager slot 23). The navigation manager loads that data when the scene
// is loaded. Its class initialisation creates the navigation manager and follows the
// engine's scene events; its class clean-up destroys it.
//
// Stored form (version 2), after the level manager part: "m_NavMeshData" (a reference).

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/TransferFwd.h"

class NavMeshData;

class NavMeshSettings : public LevelGameManager
{
public:
    typedef LevelGameManager Super;

    NavMeshSettings(MemLabelId label, int creationMode) : LevelGameManager(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    bool HasContent() const override;

    NavMeshData* GetNavMeshData() const;
    void SetNavMeshData(NavMeshData* data);

private:
    PPtr<Object> m_NavMeshData;
};

// The active scene's settings (manager slot 23), or null.
NavMeshSettings* GetNavMeshSettings();

// Class initialisation and clean-up of the scene settings: the navigation manager's life.
void InitializeNavMeshSettingsClass();
void CleanupNavMeshSettingsClass();
void RegisterNavMeshSettingsClass();
