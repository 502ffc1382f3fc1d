#pragma once
// The check of crowd agents' corridors against the mesh, once per update on the job
// slices: polygons the agent may no longer walk (removed, carved, filtered out) are
// bridged by a small local search, an agent whose corridor cannot be repaired is stopped,
// and agents that re-plan automatically ask for a new path when theirs went stale.

#include "Modules/AI/Crowd/CrowdMotion.h"

// Checks the first polygons of the corridor (all of them with the re-validate flag) and
// bridges the first broken stretch within 21 polygons by a search of at most 128
// iterations. startRef and startPos receive where the agent stands; false when the
// corridor cannot be repaired.
bool RepairCorridor(CrowdAgent& agent, NavMeshQuery* query, const QueryFilter* filter, NavMeshPolyRef* startRef, Vector3f* startPos);

// One agent of the validation phase (not on a link): repair or stop, then flag a re-plan
// for a stale path.
void ValidateAgentCorridor(const CrowdStepData& step, int agentIndex, NavMeshQuery* query);
