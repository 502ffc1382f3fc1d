#pragma once
// MeshFilter: names the mesh its game object shows. It keeps the game object's
// MeshRenderer pointing at that mesh, announces "OnMeshFilterChanged" to the game object
// when the mesh changes, and on request turns a shared mesh into an instance owned by
// this filter so that code can edit it without touching the asset.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

class EngineMessage;

const EngineMessage& GetMeshFilterChangedMessage();

class MeshFilter : public Nuvro::Component
{
public:
    typedef Nuvro::Component Super;

    MeshFilter(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    // "m_Mesh"; a stored "m_LodMesh" reads as it.
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void OnLoaded(int loadMode) override;
    void WillDestroyComponent() override;

    // Points the game object's MeshRenderer at this filter's mesh when it shows another,
    // then announces the filter's change.
    void AssignMeshToRenderer();
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetMesh(Mesh* mesh) { SetSharedMesh(PPtr<Mesh>(mesh)); }
    // This filter's own instance of its mesh, made on first request; the renderer keeps
    // its static-batch range across the swap.
    Mesh* GetInstantiatedMesh();

private:
    PPtr<Mesh> m_Mesh;
};

// The mesh as owned by owner: the mesh itself when it already is owner's instance, else a
// new mesh (a copy named "<name> Instance" of a mesh with vertex data; otherwise an empty
// mesh named after the owner, or the vertex-less mesh itself taken over).
Mesh* InstantiateMesh(Mesh* mesh, Object& owner);

void RegisterMeshFilterClass();

class Renderer;
struct StreamingRendererMesh;
// The mesh whose UV sets and density the mip streaming weighs a renderer's textures by:
// its game object's mesh filter's shared mesh, else its skinned mesh renderer's; false
// without one. The mesh module installs it with the mip streaming.
bool QueryStreamingRendererMesh(Renderer& renderer, StreamingRendererMesh& out);
