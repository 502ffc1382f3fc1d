#pragma once
// Test support of the mesh classes: the object model with the mesh class registered, the
// recording device installed, and meshes built from position arrays.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

// What mesh tests run in: every vertex format in every dimension (so uploads keep the
// layout), the shared mesh data's releaser and the given device; and its removal.
inline void InstallMeshTestEnvironment(GfxDevice& device)
{
    ResetGraphicsCaps();
    for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
        mask = 0xF;
    InstallSharedMeshDataReleaser();
    SetGfxDevice(&device);
}

inline void RemoveMeshTestEnvironment()
{
    SetGfxDevice(nullptr);
    SetSharedMeshDataReleaser(nullptr);
    ResetGraphicsCaps();
}

// Writes down what a mesh tells its listeners; one that unlinks when told hears no more.
class RecordingMeshListener : public MeshListener
{
public:
    RecordingMeshListener() { node.SetData(this); }
    void OnMeshDestroyed(Mesh&) override { events.push_back("destroyed"); }
    void OnMeshBoundsChanged(Mesh&) override
    {
        events.push_back("bounds");
        if (unlinkWhenTold)
            node.RemoveFromList();
    }
    MeshListenerNode node;
    std::vector<std::string> events;
    bool unlinkWhenTold = false;
};

class MeshTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterMeshClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        InstallMeshTestEnvironment(m_Device);
    }
    void TearDown() override
    {
        for (Object* object : m_Created)
            Object::DestroyPersistentAware(object);
        RemoveMeshTestEnvironment();
        ObjectModelTest::TearDown();
    }
    Mesh* MakeMesh()
    {
        Mesh* mesh = NewObject<Mesh>();
        m_Created.push_back(mesh);
        return mesh;
    }
    // A mesh with Float x3 positions.
    Mesh* MakeMesh(const std::vector<Vector3f>& positions)
    {
        Mesh* mesh = MakeMesh();
        mesh->ResizeVertices(static_cast<uint32_t>(positions.size()), 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const StrideIterator it = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
        for (size_t v = 0; v < positions.size(); ++v)
            *it.As<Vector3f>(static_cast<uint32_t>(v)) = positions[v];
        return mesh;
    }
    static void SetIndices(Mesh& mesh, std::initializer_list<uint16_t> indices, int32_t topology)
    {
        SubMesh subMesh;
        subMesh.indexCount = static_cast<uint32_t>(indices.size());
        subMesh.topology = topology;
        mesh.SetIndexData(kMeshIndexFormat16, std::data(indices), subMesh.indexCount, &subMesh, 1);
    }

    RecordingGfxDevice m_Device;
    std::vector<Object*> m_Created;
};
