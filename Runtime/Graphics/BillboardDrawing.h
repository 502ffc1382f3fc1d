#pragma once
// The draws of billboard nodes. Every instance is expanded on the CPU into vertices that
// all carry the instance's world position; the billboard shader spreads them into a quad
// facing the camera (see BillboardCameraParams.h), picks the view of the angle from the
// atlas rectangles and scales by the instance's width and height scales.
//
// Vertex (36 bytes, one stream): position (3 floats), the asset vertex (2 floats), the
// instance data (width scale, height scale, heading, 0). Indices are 16-bit: the asset's
// list per instance, offset by the instance's first vertex.
//
// A single node draws through the frame's dynamic vertex buffer. A batch draws in runs:
// consecutive drawable nodes of one asset, at most 65535 / vertex count instances each,
// filled by geometry jobs of about 512 instances into two transient buffers and drawn at
// once after the jobs' fence. Nodes whose width or height scale is not above 0 never draw.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Math/Vector3.h"

struct RenderNodeQueue;
struct SharedBillboardData;
class ShaderPropertySheet;

inline constexpr uint32_t kBillboardVertexSize = 36;
inline constexpr uint32_t kBillboardInstancesPerJob = 512;

struct BillboardVertex
{
    float position[3];
    float corner[2];
    float instance[4];
};
static_assert(sizeof(BillboardVertex) == kBillboardVertexSize);

// One instance while geometry is built.
struct BillboardInstance
{
    const SharedBillboardData* data = nullptr;
    Vector3f position;
    float instance[4] = {1, 1, 0, 0};
};

const VertexChannelsInfo& BillboardVertexChannels();

// Whether a shape can be drawn: corners and indices, and no index past the corners (the
// shape comes from outside; an index beyond its vertices would make the device read past
// the instance's vertices). Shapes that cannot are never drawn.
bool BillboardShapeCanDraw(const SharedBillboardData& data);

// Instances [first, end): every instance's index list offset by the running base vertex
// (starting at `baseVertex`), then every instance's vertices. Writes exactly
// (end - first) x the asset's index and vertex counts.
void WriteBillboardGeometry(const BillboardInstance* instances, size_t first, size_t end, uint32_t baseVertex, uint16_t* indices,
                            BillboardVertex* vertices);

// "nuvro_BillboardInfo" (n, n / 2pi, 0, 0) for n views, "nuvro_BillboardSize" (width,
// height, bottom, 0) and "nuvro_BillboardImageTexCoords" (the n rectangles).
void FillBillboardDrawProperties(ShaderPropertySheet& sheet, const SharedBillboardData& data);

// The runs of a batch, each a list of positions in `nodes`: drawable nodes of one asset
// in their order, starting at the first node not yet drawn, up to 65535 / vertex count.
struct BillboardBatchEntry
{
    const SharedBillboardData* data = nullptr;
    float widthScale = 1.0f;
    float heightScale = 1.0f;
};
std::vector<std::vector<uint32_t>> PlanBillboardRuns(const BillboardBatchEntry* nodes, uint32_t count);
// The instance counts of a run's geometry jobs: max(1, count / 512) jobs of count / jobs,
// the last taking the remainder.
std::vector<uint32_t> SplitBillboardRun(uint32_t count);

void DrawBillboardNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
void DrawBillboardNodeBatch(const RenderNodeQueue& queue, const uint32_t* nodeIndices, uint32_t count, uint32_t channelMask);
