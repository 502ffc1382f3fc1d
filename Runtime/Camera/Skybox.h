#pragma once
// The sky: the Skybox component that gives one camera a sky material of its own, and the
// drawing of a sky material around a camera, on a six-face cube (one face per pass) or a
// unit sphere refined towards the horizon. Both meshes are vertex buffers made once on
// the device and kept until the graphics clean-up releases them.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class GfxBuffer;
class GfxDevice;
class Material;

class Skybox : public Behaviour
{
public:
    Skybox(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;
    // Only cameras read the component: it joins no manager.
    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}

    // The custom material, or null when unset, missing or not a material.
    Material* GetMaterial() const;
    void SetMaterial(Object* material) { m_CustomSkybox = PPtr<Object>(material); }

private:
    template<typename Fields>
    void TransferFields(Fields& fields);

    PPtr<Object> m_CustomSkybox;
};

void RegisterSkyboxClass();

// The scene's sun as the sky shader sees it.
struct SkyboxSun
{
    bool present = false;
    Vector3f direction = Vector3f(0, 0, -1); // from the scene towards the light
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
};
// Lighting may install the sun of the scene mask (while a reflection cubemap renders the
// sun's colour stays zero); without it the sky takes the light manager's scene sun.
typedef SkyboxSun (*SkyboxSunFunction)(uint64_t sceneMask);
void SetSkyboxSunFunction(SkyboxSunFunction function);

inline constexpr uint32_t kSkyboxCubeVertexCount = 36;
inline constexpr uint32_t kSkyboxCubeStride = 24;
inline constexpr uint32_t kSkyboxSphereStride = 28;

void RenderSkybox(Material* material, Camera& camera);
void SetSkyboxSunParameters(Camera& camera, GfxDevice& device);
void DrawSkyboxFace(Material& material, int face);
void DrawSkyboxSphere(Material& material);
GfxBuffer* GetSkyboxCubeBuffer();
GfxBuffer* GetSkyboxSphereBuffer(uint32_t* vertexCount = nullptr);
void ReleaseSkyboxBuffers();
// The sphere's triangles (position per vertex), as the sphere buffer holds them; fewer
// horizon passes stop the refinement early.
void BuildSkyboxSphere(std::vector<Vector3f>& vertices, int horizonPasses = 2);
// The infinite far plane the sky is drawn with: P(2,2) = eps - 1, P(2,3) = near (eps - 2),
// P(3,2) = -1.
void MakeSkyboxProjectionInfinite(Matrix4x4f& projection, float skyNear, float epsilon);
