/*
 * Serves shared materials, one shader and the cube tables through static getters that fill a cache
 * for the run on demand. A cached getter tests its cache with the engine's null test, finds the
 * object by resource path, by shader name or from a temporary cube, stores it and returns what the
 * cache holds. Lookups by path go through LoadMaterial, and the two picking materials share
 * IdMaterial. The default material falls back on primitiveMaterial, so a missing resource can lead
 * to a cube being made and destroyed. The block at the end binds seven getters to script names;
 * the four resource materials are not among them.
 */
#include "ScriptApi/MeshBuilding/Core/EditableMeshMaterials.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using NuvroEngine::Material;
using NuvroEngine::Shader;
using MaterialRef = ScriptRuntime::Ref<Material>;

// The caches, one per cached property, for this run of the runtime.
ScriptRuntime::RunObject<Material> s_Default;
ScriptRuntime::RunObject<Material> s_FaceId;
ScriptRuntime::RunObject<Material> s_VertexId;
ScriptRuntime::RunObject<Shader> s_ColorIdShader;
ScriptRuntime::RunObject<Material> s_Primitive;
ScriptRuntime::RunObject<Material> s_ResourceD;
ScriptRuntime::RunObject<ScriptRuntime::Array<NuvroEngine::Vector3>> s_CubeCorners;
ScriptRuntime::RunObject<ScriptRuntime::Array<int32_t>> s_CubeSideIndexes;

// Empty by the engine's null test: never filled, or destroyed by the engine since.
template<typename T>
bool IsEmpty(const ScriptRuntime::RunObject<T>& cache)
{
    // A plain pointer test would miss an object the engine has destroyed, because the cached
    // reference itself is still set. The engine's equality counts both cases as null, and that is
    // what makes a stale cache refill.
    return NuvroEngine::Object::op_Equality(cache.Get(), nullptr);
}

// The resource at the path cast to a Material: a missing one is null, one of another
// type raises the cast error.
MaterialRef LoadMaterial(const char* path)
{
    // The type object asks the engine for a Material, but the result is still checked by the cast
    // below before it is used as one.
    ScriptRuntime::Ref<NuvroEngine::Object> loaded = NuvroEngine::Resources::Load(System::String::New(path), NuvroEngine::TypeObjectOf<Material>());
    if (loaded.Get() == nullptr)
        return nullptr;
    Material* material = dynamic_cast<Material*>(loaded.Get());
    if (material == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "Specified cast is not valid.");
    return MaterialRef(material);
}

ScriptRuntime::Ref<Shader> FindShader(const char* name)
{
    return Shader::Find(System::String::New(name));
}

// A picking material: the loaded one moved onto the named shader, or a new one on it.
MaterialRef IdMaterial(ScriptRuntime::RunObject<Material>& cache, const char* path, const char* shaderName)
{
    if (IsEmpty(cache))
    {
        // The shader is assigned only while the cache is being filled. Later reads return the
        // cached material as it is, so a shader changed afterwards is not put back.
        MaterialRef loaded = LoadMaterial(path);
        ScriptRuntime::Ref<Shader> shader = FindShader(shaderName);
        if (NuvroEngine::Object::op_Equality(loaded.Get(), nullptr))
            loaded = ScriptRuntime::New<Material>(shader.Get());
        else
            loaded->set_shader(shader.Get());
        cache.Set(loaded);
    }
    return MaterialRef(cache.Get());
}
} // namespace

// Corner i + 4 lies straight above corner i: corner 1 is (0.5, -0.5, 0.5) and corner 5 is (0.5,
// 0.5, 0.5). The side table below relies on this numbering, so the two tables must change
// together.
const NuvroEngine::Vector3 EditableMeshMaterials::cubeCorners[8] = {
    {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f},
    {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, -0.5f},  {-0.5f, 0.5f, -0.5f},
};

// Side +z, for example, is corners 0, 1, 4, 5. Its first triangle has edges (1, 0, 0) and (0, 1,
// 0), whose cross product is (0, 0, 1), pointing out. Swapping the second and third entries of a
// side would turn both of its triangles inward.
const int32_t EditableMeshMaterials::cubeSideIndexes[24] = {
    0, 1, 4, 5, // +z
    1, 2, 5, 6, // +x
    2, 3, 6, 7, // -z
    0, 4, 3, 7, // -x
    4, 5, 7, 6, // +y
    0, 3, 1, 2, // -y
};

MaterialRef EditableMeshMaterials::defaultMaterial()
{
    if (IsEmpty(s_Default))
    {
        s_Default.Set(LoadMaterial(kDefaultMaterialPath));
        // The cache is tested again because the load may have given null. The fallback is stored
        // in the default's own cache, so it goes on being returned until it is destroyed, even if
        // the resource turns up in the meantime.
        if (IsEmpty(s_Default))
            s_Default.Set(primitiveMaterial());
    }
    return MaterialRef(s_Default.Get());
}

MaterialRef EditableMeshMaterials::faceIdMaterial()
{
    return IdMaterial(s_FaceId, kFaceIdMaterialPath, kFaceIdShaderName);
}

MaterialRef EditableMeshMaterials::vertexIdMaterial()
{
    return IdMaterial(s_VertexId, kVertexIdMaterialPath, kVertexIdShaderName);
}

ScriptRuntime::Ref<Shader> EditableMeshMaterials::colorIdShader()
{
    if (IsEmpty(s_ColorIdShader))
        s_ColorIdShader.Set(FindShader(kColorIdShaderName));
    return ScriptRuntime::Ref<Shader>(s_ColorIdShader.Get());
}

MaterialRef EditableMeshMaterials::resourceMaterialA()
{
    return LoadMaterial(kMaterialAPath);
}

MaterialRef EditableMeshMaterials::resourceMaterialB()
{
    return LoadMaterial(kMaterialBPath);
}

MaterialRef EditableMeshMaterials::resourceMaterialC()
{
    return LoadMaterial(kMaterialCPath);
}

// Makes a cube, reads the material from its renderer and destroys the cube. If there is no
// renderer the result is null and the cache stays empty, so the next call makes another cube.
MaterialRef EditableMeshMaterials::primitiveMaterial()
{
    if (IsEmpty(s_Primitive))
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> cube = NuvroEngine::GameObject::CreatePrimitive(NuvroEngine::PrimitiveType::Cube);
        if (cube.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        ScriptRuntime::Ref<NuvroEngine::Renderer> renderer = cube->GetComponent<NuvroEngine::Renderer>();
        // Has to be read before the cube is destroyed, because the renderer is a component of that
        // cube.
        MaterialRef material = renderer.Get() != nullptr ? renderer->sharedMaterial() : nullptr;
        NuvroEngine::Object::DestroyImmediate(cube.Get());
        s_Primitive.Set(material);
    }
    return MaterialRef(s_Primitive.Get());
}

MaterialRef EditableMeshMaterials::resourceMaterialD()
{
    // A missing resource leaves the cache empty, so the next read tries again. A resource of
    // another type raises inside LoadMaterial, before Set runs, and nothing is stored.
    if (IsEmpty(s_ResourceD))
        s_ResourceD.Set(LoadMaterial(kMaterialDPath));
    return MaterialRef(s_ResourceD.Get());
}

ArrayRef<NuvroEngine::Vector3> EditableMeshMaterials::cubeCornerArray()
{
    // The script array is filled from the constant table, so a script that writes to its elements
    // does not change the table the C++ code reads.
    return s_CubeCorners.GetOrMake([] {
        ArrayRef<NuvroEngine::Vector3> corners = ScriptRuntime::NewArray<NuvroEngine::Vector3>(8);
        for (int32_t i = 0; i < 8; ++i)
            (*corners.Get())[i] = cubeCorners[i];
        return corners;
    });
}

ArrayRef<int32_t> EditableMeshMaterials::cubeSideIndexArray()
{
    return s_CubeSideIndexes.GetOrMake([] {
        ArrayRef<int32_t> sides = ScriptRuntime::NewArray<int32_t>(24);
        for (int32_t i = 0; i < 24; ++i)
            (*sides.Get())[i] = cubeSideIndexes[i];
        return sides;
    });
}
} // namespace Nuvro::MeshBuilding

// The two cube entries are bound to the array getters, since the C++ tables are plain arrays and
// not script objects. The quoted names are what scripts bind to, so renaming a C++ method must
// leave its string alone.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::EditableMeshMaterials, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "EditableMeshMaterials")
{
    using Nuvro::MeshBuilding::EditableMeshMaterials;
    c.Method("get_defaultMaterial", &EditableMeshMaterials::defaultMaterial);
    c.Method("get_faceIdMaterial", &EditableMeshMaterials::faceIdMaterial);
    c.Method("get_vertexIdMaterial", &EditableMeshMaterials::vertexIdMaterial);
    c.Method("get_colorIdShader", &EditableMeshMaterials::colorIdShader);
    c.Method("get_primitiveMaterial", &EditableMeshMaterials::primitiveMaterial);
    c.Method("get_cubeCorners", &EditableMeshMaterials::cubeCornerArray);
    c.Method("get_cubeSideIndexes", &EditableMeshMaterials::cubeSideIndexArray);
}
