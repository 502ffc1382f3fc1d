#pragma once
// The lens-distortion meshes of the mirror view: the plug-in describes, per eye, a grid of
// vertices (positions and texture coordinates in 0..1 of the eye, two triangles per cell);
// each eye's mesh fills its half of the window, and the double-wide layout draws both
// eyes' meshes combined into one over its single texture.

#include <cstdint>

class Mesh;
class Material;
class RenderTexture;
class Shader;
class Texture;

// What the meshes are built from: the plug-in's grid size (0 meaning 40) and its two
// callbacks, the grid filler and the material hook that may ask for a rebuild.
struct VRDistortionSource
{
    uint32_t columns = 0;
    uint32_t rows = 0;
    void (*fillGrid)(int32_t eye, uint32_t columns, uint32_t rows, void* positions, void* uvs, void* indices) = nullptr;
    bool (*prepareMaterial)(void* material) = nullptr;
};

constexpr const char* kVRDistortionShaderName = "Hidden/VR/Internal-VRDistortion";

// The grid's columns and rows, 0 in the configuration meaning 40.
void GetVRDistortionGridSize(const VRDistortionSource& source, uint32_t& columns, uint32_t& rows);
// Fills the mesh from the plug-in's grid of the eye: positions in the eye's half of the
// window, texture coordinates in the right half of a double-wide texture for eye 1 and
// their u divided by the divisor.
void BuildVRDistortionEyeMesh(const VRDistortionSource& source, int32_t eye, Mesh& mesh, bool doubleWide, float uDivisor);

class VRDistortionMeshes
{
public:
    VRDistortionMeshes() = default;
    ~VRDistortionMeshes();
    VRDistortionMeshes(const VRDistortionMeshes&) = delete;
    VRDistortionMeshes& operator=(const VRDistortionMeshes&) = delete;

    // Separate and texture-array layouts: each eye's mesh with that eye's texture.
    void DrawEyes(const VRDistortionSource& source, Texture* left, Texture* right, RenderTexture* target);
    // Double-wide layout: the combined mesh once with the single texture.
    void DrawDoubleWide(const VRDistortionSource& source, Texture* texture);
    // Destroys the material and the meshes.
    void Free();

    int32_t GetMaterialID() const { return m_MaterialID; }
    int32_t GetEyeMeshID(int32_t eye) const { return m_EyeMeshIDs[eye]; }
    int32_t GetCombinedMeshID() const { return m_CombinedMeshID; }

private:
    // The material made from the distortion shader (remade when it is gone); rebuild is set
    // when the plug-in's material hook asks for new meshes.
    Material* PrepareMaterial(const VRDistortionSource& source, bool& rebuild);
    Mesh* EnsureEyeMesh(const VRDistortionSource& source, int32_t eye, bool rebuild, bool doubleWide, float uDivisor);
    void DrawMesh(Material& material, Mesh& mesh, Texture* texture);

    Shader* m_Shader = nullptr;
    bool m_ShaderLookedUp = false;
    int32_t m_MaterialID = 0;
    int32_t m_EyeMeshIDs[2] = {0, 0};
    int32_t m_CombinedMeshID = 0;
};
