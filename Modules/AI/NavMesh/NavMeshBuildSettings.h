#pragma once
// The stored form of the agent and voxelisation parameters a navigation surface is baked
// with (NavMeshBuildSettings, NavMeshTypes.h): the surface asset keeps the ones its tiles
// were baked with, the project settings one record per agent type.
//
// Stored form: the 13 four-byte fields in declaration order (the integers as "int", the
// others as "float"), then "debug" ("NavMeshBuildDebugSettings": the "m_Flags" byte),
// aligned after: 56 bytes in a stream.

#include "Modules/AI/NavMesh/NavMeshTypes.h"

// Runs the record's fields through a field visitor (Runtime/Serialization/FieldTransfer.h).
template<typename Fields>
void TransferNavMeshBuildSettings(Fields& fields, NavMeshBuildSettings& settings)
{
    fields.Basic("agentTypeID", settings.agentTypeID);
    fields.Basic("agentRadius", settings.agentRadius);
    fields.Basic("agentHeight", settings.agentHeight);
    fields.Basic("agentSlope", settings.agentSlope);
    fields.Basic("agentClimb", settings.agentClimb);
    fields.Basic("ledgeDropHeight", settings.ledgeDropHeight);
    fields.Basic("maxJumpAcrossDistance", settings.maxJumpAcrossDistance);
    fields.Basic("minRegionArea", settings.minRegionArea);
    fields.Basic("manualCellSize", settings.manualCellSize);
    fields.Basic("cellSize", settings.cellSize);
    fields.Basic("manualTileSize", settings.manualTileSize);
    fields.Basic("tileSize", settings.tileSize);
    fields.Basic("accuratePlacement", settings.accuratePlacement);
    fields.Record("debug", "NavMeshBuildDebugSettings", &settings.debug, [&] {
        fields.Basic("m_Flags", settings.debug.m_Flags);
        fields.Align();
    });
}

// A record as a named field of its own ("NavMeshBuildSettings").
template<typename Fields>
void TransferNavMeshBuildSettingsField(Fields& fields, const char* name, NavMeshBuildSettings& settings)
{
    fields.Record(name, "NavMeshBuildSettings", &settings, [&] { TransferNavMeshBuildSettings(fields, settings); });
}
