#pragma once
// Writes into a mesh's vertex colours, for every vertex, the average normal of all vertices
// at its position, so that vertices split at hard edges or seams get one colour and a
// shader pushing vertices outward along the colour keeps the surface closed. The stretched
// mode lengthens the average where the merged normals spread apart.

#include <cstdint>
#include <vector>

#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::AbilityEffects
{
class SmoothNormalColors : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kStretchedMode = 1;
    static constexpr const char* kNoMeshFilterError = "Smoothed normal colours: no mesh filter on ";
    static constexpr const char* kNoMeshError = "Smoothed normal colours: the mesh filter has no mesh on ";
    static constexpr const char* kNormalCountError = "Smoothed normal colours: the mesh has not one normal per vertex on ";
    static constexpr const char* kDoneText = "Smoothed normal colours baked on ";

    void Start();
    // Serves a bake request once and clears it.
    void Update();
    // Bakes the shared mesh of the mesh filter on the same game object; logs with the game
    // object when there is none, or when the mesh is refused.
    void Bake();
    // Computes and stores the colours. A mesh whose normal count differs from its vertex
    // count is refused (answers false) and left unchanged.
    bool ComputeColors(NuvroEngine::Mesh& mesh);

    // 1: stretched average; any other value: the plain normalised average.
    int32_t Mode = kStretchedMode;
    bool BakeOnStart = false;
    bool BakeRequested = false;
};

// The group of every position, numbered from 0 in the order groups are made: a position
// joins the first group whose first position equals it (the vectors' equality, within its
// tolerance), else it starts a group of its own. Comparing with a group's first position
// only keeps a chain of positions, each within the tolerance of the next, from merging into
// one group. groupCount is set to the number of groups.
std::vector<int32_t> GroupPositionsByFirstVertex(const std::vector<NuvroEngine::Vector3>& positions, int32_t& groupCount);

// A marker scenes may carry beside the outline meshes; it has no behaviour.
class SmoothNormalMarker : public NuvroEngine::NovaBehaviour
{
};
} // namespace Game::AbilityEffects
