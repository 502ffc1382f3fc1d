#pragma once
// The skinned figure of the first scene, made for writing: a game object with an animator
// whose controller bends a bar of two bones.
//
//   <name>              Transform, Animator (the controller below)
//     Bar               Transform, SkinnedMeshRenderer (the bar's mesh, bones Base and
//                       Base/Joint, root bone Base, a material of the lit shader)
//     Base              Transform at the foot of the bar (bone 0: the lower half)
//       Joint           Transform at mid-height (bone 1: the upper half)
//
// The controller has one layer ("Base Layer") of two states over one clip each: "Idle"
// (the default) loops the joint straight; "Bend" turns the joint about z by the
// description's angle over half a second and holds it there. Idle goes on to Bend over a
// quarter of a second once the float parameter "Bend" is above 0.5.

#include <string>
#include <vector>

struct SceneFigureDescription;
class GameObject;
class Object;
class Shader;
class Texture2D;

inline constexpr const char* kFigureParameterName = "Bend";
inline constexpr const char* kFigureIdleStateName = "Idle";
inline constexpr const char* kFigureBendStateName = "Bend";
inline constexpr const char* kFigureBarName = "Bar";
inline constexpr const char* kFigureBaseName = "Base";
inline constexpr const char* kFigureJointName = "Joint";
// The joint's path below the figure, which the clips animate.
inline constexpr const char* kFigureJointPath = "Base/Joint";
// The threshold the parameter crosses, the transition's length in seconds and the time
// the bend takes.
inline constexpr float kFigureBendThreshold = 0.5f;
inline constexpr float kFigureTransitionSeconds = 0.25f;
inline constexpr float kFigureBendSeconds = 0.5f;
// The bar's rings of vertices along its height, and the bones the mesh is skinned to.
inline constexpr int kFigureSegments = 8;
inline constexpr int kFigureBoneCount = 2;

struct SceneFigureObjects
{
    // Owns the hierarchy: destroying it destroys every scene object below.
    GameObject* root = nullptr;
    // The game objects and their components, as the scene file stores them.
    std::vector<Object*> sceneObjects;
    // The mesh, material, clips and controller, as the shared assets store them (the
    // material's shader and texture are the caller's).
    std::vector<Object*> assets;
};

// Makes the figure; false with the reason when the controller is refused (nothing is
// left made then).
bool NewSceneFigure(const SceneFigureDescription& description, Shader& litShader, Texture2D& texture, SceneFigureObjects& objects, std::string& error);
