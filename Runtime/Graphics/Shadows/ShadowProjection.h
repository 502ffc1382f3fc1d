#pragma once
// The shadow projection job: turns a light's render nodes into caster draws, measures the
// casters and fits every shadow camera of the light (up to four cascades packed in one
// atlas, six cube faces, or one spot camera), with the world-to-shadow matrices shading
// reads and the per-caster masks of the passes each caster is drawn in.

#include <cstdint>

#include "Runtime/Graphics/Shadows/ShadowMapJobHeader.h"

class CameraMaterialQueries;

// Copies the projection and, with reversed depth, negates its z row.
void ApplyReversedDepth(bool reversed, const Matrix4x4f& in, Matrix4x4f& out);

// The replacement shader and tag of the camera rendering (none: the materials' own).
struct ShadowReplacement
{
    const Shader* shader = nullptr;
    int32_t tag = 0;
};

// Appends an entry per material slot whose shader has a shadow caster pass in the chosen
// subshader, and then one range for the node; false when the node got no entry.
bool CollectShadowCasterEntries(dynamic_array<ShadowCasterRange>& ranges, dynamic_array<ShadowCasterEntry>& entries, const RenderNode& node,
                                int32_t nodeIndex, const ShadowReplacement& replacement);
// The pass of the subshader whose light mode is the shadow caster's, or -1.
int FindShadowCasterPass(CameraMaterialQueries& queries, const Shader* shader, int subShader);
// The material of a node's slot, or null.
const SharedMaterialData* GetNodeSlotMaterial(const RenderNode& node, int slot);

// The rotation rows of cube face k (the third row is the negated face direction).
void GetShadowCubeFaceRotation(int face, Vector3f rows[3]);
// Near and far planes of a point light's cube faces and of a spot light's camera.
float GetPointShadowNear(float lightNear, float range);
float GetSpotShadowNear(float lightNear, float range);

void ShadowProjectionJob(ShadowMapJobHeader& header);
