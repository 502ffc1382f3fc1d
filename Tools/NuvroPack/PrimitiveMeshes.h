#pragma once
// The built-in primitive meshes the tool writes into the default resources, in the order
// of the primitive types game objects are made from (sphere, capsule, cylinder, cube,
// plane, quad). Each is one submesh of positions, unit normals and UVs with 16-bit
// indices, its triangles wound clockwise as seen from outside (the side the normals face):
//   sphere    radius 0.5 around the origin
//   capsule   radius 0.5, height 2 along y (two half spheres joined by a cylinder)
//   cylinder  radius 0.5, height 2 along y, with flat caps
//   cube      edge 1 around the origin, four vertices a face
//   plane     10 x 10 in x and z, facing +y, 10 x 10 cells
//   quad      1 x 1 in x and y, facing -z

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Mesh;

inline constexpr int kPrimitiveMeshCount = 6;

struct PrimitiveMeshInfo
{
    const char* meshName;     // the mesh object's name
    const char* resourceName; // the name the built-in resource table finds it by
};
const PrimitiveMeshInfo& GetPrimitiveMeshInfo(int type);

struct PrimitiveMeshGeometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices; // three per triangle
};
PrimitiveMeshGeometry BuildPrimitiveMeshGeometry(int type);

// The deferred lights' volume meshes, in the built-in resources by these names: a coarse
// sphere "icosahedron.fbx" (the icosahedron) and a fine one "icosphere.fbx" (it twice
// subdivided), each enclosing the unit sphere (every face at least 1 from the centre), and
// "pyramid.fbx", the apex at the origin over the base from (-1, -1, 1) to (1, 1, 1).
// Triangles are wound clockwise as seen from outside.
inline constexpr int kLightVolumeMeshCount = 3;
const PrimitiveMeshInfo& GetLightVolumeMeshInfo(int kind);
PrimitiveMeshGeometry BuildLightVolumeGeometry(int kind);

// A new mesh object of that name holding the geometry as its one submesh, its bounds
// computed; the caller owns it.
Mesh* NewPrimitiveMesh(const char* name, const PrimitiveMeshGeometry& geometry);
