#pragma once
// What the whole package shares: the material new faces get and its fallback, the
// materials and shader of the colour-ID picking render, further resource materials, the
// hide flags of the package's auxiliary objects and the unit cube's corner and side
// tables. Materials are looked up by name the first time they are asked for and kept for
// the runtime's run; one the engine has destroyed since is looked up again.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace Nuvro::MeshBuilding
{
class EditableMeshMaterials final : public ScriptRuntime::Object
{
public:
    using MaterialRef = ScriptRuntime::Ref<NuvroEngine::Material>;

    // Loaded from "MeshBuilding/Default"; the primitive material when that is missing.
    static MaterialRef defaultMaterial();
    // Loaded from their paths and put on their shaders, or new materials on those shaders.
    static MaterialRef faceIdMaterial();
    static MaterialRef vertexIdMaterial();
    // Null while the engine has no shader of that name; looked up again next time.
    static ScriptRuntime::Ref<NuvroEngine::Shader> colorIdShader();
    // Loaded on every read; null when missing.
    static MaterialRef resourceMaterialA();
    static MaterialRef resourceMaterialB();
    static MaterialRef resourceMaterialC();
    // The material the engine gives a new cube primitive (the cube itself is destroyed).
    static MaterialRef primitiveMaterial();
    static MaterialRef resourceMaterialD();

    // The resource paths and shader names the properties look up.
    static constexpr const char* kDefaultMaterialPath = "MeshBuilding/Default";
    static constexpr const char* kFaceIdMaterialPath = "MeshBuilding/FaceId";
    static constexpr const char* kVertexIdMaterialPath = "MeshBuilding/VertexId";
    static constexpr const char* kMaterialAPath = "MeshBuilding/Lines";
    static constexpr const char* kMaterialBPath = "MeshBuilding/Points";
    static constexpr const char* kMaterialCPath = "MeshBuilding/Wireframe";
    static constexpr const char* kMaterialDPath = "MeshBuilding/Highlight";
    static constexpr const char* kFaceIdShaderName = "Hidden/MeshBuilding/FaceId";
    static constexpr const char* kVertexIdShaderName = "Hidden/MeshBuilding/VertexId";
    static constexpr const char* kColorIdShaderName = "Hidden/MeshBuilding/ColorId";

    // Hide flags of the package's auxiliary objects (line meshes and their material).
    static constexpr int32_t internalHideFlags = 15;
    // The unit cube about the origin: the bottom ring 0-3, the top ring 4-7 above it.
    static const NuvroEngine::Vector3 cubeCorners[8];
    // Four corners per side, ordered for quads of the triangles (0, 1, 2) and (1, 3, 2)
    // whose normals point out of the cube.
    static const int32_t cubeSideIndexes[24];
    // The tables as script arrays, made once per run.
    static ArrayRef<NuvroEngine::Vector3> cubeCornerArray();
    static ArrayRef<int32_t> cubeSideIndexArray();
};
} // namespace Nuvro::MeshBuilding
