#pragma once
// Render nodes of the terrain's per-frame renderers that draw a mesh after applying their
// own property sheet (detail patches, mesh trees). The node's data lives in the prepare
// context's scratch and holds the mesh's references and one reference on the sheet until
// the queue cleans the node up.

#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"

class Mesh;
class ShaderPropertySheet;
struct RenderNode;
struct RenderNodePrepareContext;

struct SheetMeshNodeData
{
    MeshRenderingData mesh;
    ShaderPropertySheet* properties;
    // Applied before `properties` (null for none).
    ShaderPropertySheet* nodeProperties;
};

// Reserved before the node is made, so that a full scratch makes no node; null then.
SheetMeshNodeData* ReserveSheetMeshNode(const RenderNodePrepareContext& context);
// Fills the data, attaches the mesh and sets the node's draw (the sub-mesh asked for, the
// last for one past it) and clean-up. The node is kept out of dynamic and instanced
// batches, which would draw it without its sheets.
void AttachSheetMeshNode(RenderNode& node, SheetMeshNodeData& data, Mesh& mesh, ShaderPropertySheet* properties,
                         ShaderPropertySheet* nodeProperties = nullptr);
