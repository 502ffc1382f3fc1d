#pragma once
// The crowd's neighbour search: the spatial grid of swept footprints rebuilt once per
// update, and, for every agent with avoidance, the eight agents and obstacles it would
// reach soonest within the avoidance horizon, together with its wall segments.

#include "Modules/AI/Crowd/CrowdMotion.h"

class NavMeshQuery;
class SpatialHashGrid;

// Main thread: a cell size from the average swept footprint (never below 1), then every
// active agent and obstacle inserted with the box it sweeps over the horizon.
void UpdateCrowdSpatialGrid(SpatialHashGrid& grid, const CrowdStepData& step, const int32_t* activeObstacles, int activeObstacleCount);

// The neighbours of one agent, soonest first: equally or more important agents and every
// obstacle, neither behind the agent it wants to move nor beyond the horizon.
void CollectNeighbourObstacles(const CrowdStepData& step, const SpatialHashGrid& grid, int agentIndex);

// The job phase of neighbours and walls over the slices of the active agents.
void RunCrowdNeighbourPhase(const CrowdStepData& step, const SpatialHashGrid& grid, NavMeshQuery* const* jobQueries);
