#pragma once
// Test and benchmark support: a three-bone rig, written by the mesh's own writer and read
// back into the mesh that is used.
//
// The rig stands along y: bone 0 at the origin, bone 1 at y 1 (child of 0), bone 2 at y 2
// (child of 1); bind poses are the inverse bind positions. Six vertices with positions
// and normals, two at each height (x = -0.5 and 0.5), all weighted with four bone slots:
//   y 0: bone 0 whole; y 1: bones 0 and 1 half each; y 2: bones 2, 1, 0, 0 at 0.4, 0.3, 0.2, 0.1.
// Two blend-shape channels: "Lift" (one frame at 100: vertex 0 up by 1) and "Push" (frames
// at 50 and 100: vertex 5 along x by 1, then by 3).

#include <cstdint>
#include <cstring>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialization/ObjectSerialization.h"

// Fills `mesh` with the rig in memory (the writer's input); with tangents (1, 0, 0, w),
// w alternating -1 and 1, the skin stream is 40 bytes a vertex instead of 24.
inline void FillThreeBoneRig(Mesh& mesh, bool tangents = false)
{
    const Vector3f positions[6] = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {-0.5f, 2, 0}, {0.5f, 2, 0}};
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (tangents ? 1u << kShaderChannelTangent : 0u);
    mesh.ResizeVertices(6, channels, 0, DefaultChannelsLayout, mesh.GetMeshStreamsLayout(channels | (1u << kShaderChannelBlendIndices)));
    VertexData& data = mesh.GetSharedMeshData().m_VertexData;
    const StrideIterator p = data.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator n = data.GetChannelIterator(kShaderChannelNormal);
    for (uint32_t v = 0; v < 6; ++v)
    {
        *p.As<Vector3f>(v) = positions[v];
        *n.As<Vector3f>(v) = Vector3f(0, 0, 1);
        if (tangents)
        {
            const float tangent[4] = {1, 0, 0, (v & 1) != 0 ? 1.0f : -1.0f};
            std::memcpy(data.GetChannelIterator(kShaderChannelTangent).As<float>(v), tangent, sizeof(tangent));
        }
    }
    BoneWeights4 weights[6];
    for (uint32_t v = 0; v < 2; ++v)
    {
        weights[v].weight[0] = 1.0f;
        weights[2 + v].weight[0] = 0.5f;
        weights[2 + v].weight[1] = 0.5f;
        weights[2 + v].boneIndex[1] = 1;
        const float top[4] = {0.4f, 0.3f, 0.2f, 0.1f};
        const int32_t bones[4] = {2, 1, 0, 0};
        for (int k = 0; k < 4; ++k)
        {
            weights[4 + v].weight[k] = top[k];
            weights[4 + v].boneIndex[k] = bones[k];
        }
    }
    mesh.SetBoneWeightsCore(weights, 6);
    dynamic_array<Matrix4x4f>& bindPoses = mesh.GetBindPoses();
    bindPoses.clear();
    for (int b = 0; b < 3; ++b)
    {
        Matrix4x4f pose = Matrix4x4f::identity;
        pose.m_Data[13] = -float(b);
        bindPoses.push_back(pose);
    }
    BlendShapeData& shapes = mesh.GetBlendShapes();
    shapes.Clear();
    auto delta = [](uint32_t index, Vector3f vertex) {
        BlendShapeVertex d;
        d.index = index;
        d.vertex = vertex;
        return d;
    };
    shapes.vertices.push_back(delta(0, Vector3f(0, 1, 0)));
    shapes.vertices.push_back(delta(5, Vector3f(1, 0, 0)));
    shapes.vertices.push_back(delta(5, Vector3f(3, 0, 0)));
    shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
    shapes.shapes.push_back(MeshBlendShape{1, 1, false, false});
    shapes.shapes.push_back(MeshBlendShape{2, 1, false, false});
    MeshBlendShapeChannel lift;
    lift.name = "Lift";
    lift.frameIndex = 0;
    lift.frameCount = 1;
    MeshBlendShapeChannel push;
    push.name = "Push";
    push.frameIndex = 1;
    push.frameCount = 2;
    shapes.channels.push_back(lift);
    shapes.channels.push_back(push);
    shapes.fullWeights.push_back(100.0f);
    shapes.fullWeights.push_back(50.0f);
    shapes.fullWeights.push_back(100.0f);
    const uint16_t indices[12] = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};
    SubMesh subMesh;
    subMesh.indexCount = 12;
    subMesh.topology = kMeshTopologyTriangles;
    mesh.SetIndexData(kMeshIndexFormat16, indices, 12, &subMesh, 1);
    mesh.RecalculateSubMeshVertexRange(0);
    mesh.RecalculateBounds();
}

// The rig as the mesh writer stores it, read back into `mesh`.
inline void LoadThreeBoneRig(Mesh& mesh, Mesh& scratch, bool tangents = false)
{
    FillThreeBoneRig(scratch, tangents);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(scratch, bytes, 0);
    ReadObjectFromBytes(mesh, bytes, 0);
}
