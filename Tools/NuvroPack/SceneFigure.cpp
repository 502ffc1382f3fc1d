/*
 * Builds a small animated figure in memory: a square bar skinned to two bones, which an animator
 * bends about its middle once a float parameter passes a threshold. NewSceneFigure makes the two
 * clips and the controller first, then the mesh and material, then the game objects, and hands all
 * of them back in two lists. Several parts have to agree with each other: the bone order with the
 * weights and bind poses, the joint's height with the second bind pose, and the clip order with
 * the blend tree leaves. A refused controller is the one failure that is reported, and it leaves
 * no objects behind.
 */
#include "Tools/NuvroPack/SceneFigure.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/NuvroPack/BundleDescription.h"

namespace
{
constexpr const char* kFigureLayerName = "Base Layer";
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Every id in the controller goes through this one hash, so a state, layer or parameter gets the
// same number wherever it is referred to and in the table of names.
uint32_t FigureNameHash(const std::string& name)
{
    return uint32_t(AnimatorComponent::StringToHash(name.c_str()));
}

// The bar's mesh: four sides of kFigureSegments quads each up its height, with a flat
// normal per side, and a cap at each end. A vertex follows the lower bone below three
// eighths of the height, the upper bone above five eighths, and both in between, weighted
// by where it stands, so the bar bends smoothly about its joint at mid-height.
Mesh* NewFigureMesh(const SceneFigureDescription& figure)
{
    Mesh* mesh = NewObject<Mesh>();
    mesh->SetName("Figure Bar");
    const float height = figure.height;
    const float half = figure.width * 0.5f;
    // Outward normal, then the side's right axis as seen from outside.
    const Vector3f sides[4][2] = {{{0, 0, -1}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {-1, 0, 0}}, {{-1, 0, 0}, {0, 0, -1}}};
    // A bar of n segments has n + 1 rings, each with two vertices per side. Neighbouring sides
    // don't share corner vertices, because each side needs its own flat normal. With 8 segments,
    // say, that is 9 rings, 72 side vertices and 80 with the caps.
    constexpr uint32_t kRings = kFigureSegments + 1;
    constexpr uint32_t kSideVertices = 4 * kRings * 2;
    constexpr uint32_t kVertexCount = kSideVertices + 8;
    static_assert(kVertexCount <= 0xFFFF, "the bar's indices fit the 16-bit index format");
    const uint32_t channels = 1u << kShaderChannelVertex | 1u << kShaderChannelNormal | 1u << kShaderChannelTexCoord0;
    // The vertices are sized for position, normal and uv only, but the stream layout is asked for
    // with the blend indices included, as the bone weights are added further down.
    mesh->ResizeVertices(kVertexCount, channels, 0, DefaultChannelsLayout, mesh->GetMeshStreamsLayout(channels | 1u << kShaderChannelBlendIndices));
    const VertexData& data = mesh->GetSharedMeshData().m_VertexData;
    const StrideIterator positions = data.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator normals = data.GetChannelIterator(kShaderChannelNormal);
    const StrideIterator uvs = data.GetChannelIterator(kShaderChannelTexCoord0);
    std::vector<BoneWeights4> weights(kVertexCount);
    auto weigh = [&](uint32_t vertex, float y) {
        // The two weights add up to 1. At 0.45 of the height the upper bone gets (0.45 - 0.375) *
        // 4 = 0.3 and the lower 0.7; at mid-height both get 0.5. The height is a divisor, so it
        // must not be zero.
        const float upper = std::clamp((y / height - 0.375f) * 4.0f, 0.0f, 1.0f);
        weights[vertex].weight[0] = 1.0f - upper;
        weights[vertex].boneIndex[0] = 0;
        weights[vertex].weight[1] = upper;
        weights[vertex].boneIndex[1] = 1;
    };
    std::vector<uint16_t> indices;
    for (uint32_t side = 0; side < 4; ++side)
    {
        const Vector3f& normal = sides[side][0];
        const Vector3f& right = sides[side][1];
        for (uint32_t ring = 0; ring < kRings; ++ring)
        {
            // Dividing by the segments, not the rings, puts the last ring exactly at the full
            // height.
            const float y = height * float(ring) / float(kFigureSegments);
            for (uint32_t edge = 0; edge < 2; ++edge)
            {
                // Vertices run by side, then ring, then edge, and the index code below relies on
                // this order. With 9 rings, side 1, ring 2, edge 1 is (9 + 2) * 2 + 1 = 23.
                const uint32_t vertex = (side * kRings + ring) * 2 + edge;
                const float across = edge == 0 ? -1.0f : 1.0f;
                *positions.As<Vector3f>(vertex) = (normal + right * across) * half + Vector3f(0, y, 0);
                *normals.As<Vector3f>(vertex) = normal;
                *uvs.As<Vector2f>(vertex) = Vector2f(float(edge), y / height);
                weigh(vertex, y);
            }
            // The top ring has no ring above it, so it starts no quad; without this check the
            // indices would run into the next side's vertices.
            if (ring + 1 < kRings)
            {
                const uint32_t lower = (side * kRings + ring) * 2;
                const uint32_t upper = lower + 2;
                // Clockwise as seen from outside.
                for (uint32_t index : {lower, upper, upper + 1, lower, upper + 1, lower + 1})
                    indices.push_back(uint16_t(index));
            }
        }
    }
    // The caps: the top faces up, the bottom down, each wound clockwise from outside.
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    // The caps have four vertices each of their own after those of the sides, since their normals
    // point along y.
    for (uint32_t cap = 0; cap < 2; ++cap)
    {
        const bool top = cap == 0;
        const float y = top ? height : 0.0f;
        const uint32_t first = kSideVertices + cap * 4;
        for (uint32_t corner = 0; corner < 4; ++corner)
        {
            const uint32_t vertex = first + corner;
            // The bottom cap mirrors z, which turns its winding round, so both caps can use the
            // same index order below.
            const float z = top ? corners[corner][1] : -corners[corner][1];
            *positions.As<Vector3f>(vertex) = Vector3f(corners[corner][0] * half, y, z * half);
            *normals.As<Vector3f>(vertex) = Vector3f(0, top ? 1.0f : -1.0f, 0);
            *uvs.As<Vector2f>(vertex) = Vector2f((corners[corner][0] + 1) * 0.5f, (z + 1) * 0.5f);
            // The clamp gives the top cap wholly to the upper bone and the bottom cap wholly to
            // the lower one.
            weigh(vertex, y);
        }
        for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(uint16_t(first + index));
    }
    mesh->SetBoneWeightsCore(weights.data(), kVertexCount);
    // Each bone's bind pose takes the bar from the figure's space into the bone's: the
    // lower bone stands at the foot, the upper one at mid-height.
    dynamic_array<Matrix4x4f>& bindPoses = mesh->GetBindPoses();
    bindPoses.clear();
    for (int bone = 0; bone < kFigureBoneCount; ++bone)
    {
        Matrix4x4f pose = Matrix4x4f::identity;
        // Element 13 is the translation along y. Bone 0 gets none and bone 1 gets minus half the
        // height: in a bar 2 high, the top at y = 2 lies at y = 1 for the upper bone.
        pose.m_Data[13] = -0.5f * height * float(bone);
        bindPoses.push_back(pose);
    }
    SubMesh subMesh;
    subMesh.indexCount = uint32_t(indices.size());
    subMesh.topology = kMeshTopologyTriangles;
    mesh->SetIndexData(kMeshIndexFormat16, indices.data(), subMesh.indexCount, &subMesh, 1);
    // The vertex range and the bounds depend on the indices and positions, so they are worked out
    // after both are in place.
    mesh->RecalculateSubMeshVertexRange(0);
    mesh->RecalculateBounds();
    mesh->RecalculateSubMeshBounds(0);
    return mesh;
}

// A unit quaternion for a turn about z, which takes the sine and cosine of half the angle: 90
// degrees gives z and w of about 0.707 each.
Quaternionf JointTurn(float degrees)
{
    const float angle = degrees * kDegreesToRadians * 0.5f;
    return Quaternionf(0.0f, 0.0f, std::sin(angle), std::cos(angle));
}

// A clip that turns the joint from `from` to `to` degrees about z over `seconds`.
AnimationClip* NewJointClip(const char* name, float from, float to, float seconds, bool loop)
{
    AnimationClip* clip = NewObject<AnimationClip>();
    clip->SetName(name);
    AnimationCurveQuat curve;
    curve.AddKey(AnimationCurveQuat::Keyframe(0.0f, JointTurn(from)));
    curve.AddKey(AnimationCurveQuat::Keyframe(seconds, JointTurn(to)));
    // The path has to lead to the joint object that NewSceneFigure creates under the base, so the
    // object names and this path must change together.
    clip->AddRotationCurve(curve, core::string(kFigureJointPath));
    clip->m_Settings.startTime = 0.0f;
    clip->m_Settings.stopTime = seconds;
    clip->m_Settings.loopTime = loop;
    // This comes after the curve and the settings are complete; NewFigureController reads the
    // clip's length later.
    clip->EnsureMuscleClip();
    return clip;
}

// The two states over clips 0 (idle) and 1 (bend), the transition between them on the
// float parameter, and the names behind every hash.
AnimatorController* NewFigureController(const std::string& name, AnimationClip& idle, AnimationClip& bend, std::string& error)
{
    using namespace kolvex::animation;
    // The builder makes all the constants linked below and stays in scope until SetStateMachine
    // has been given them.
    ControllerBlobBuilder b;
    std::map<uint32_t, core::string> names;
    const std::string layerName = kFigureLayerName;
    names[FigureNameHash(layerName)] = core::string(layerName.c_str());
    const uint32_t parameter = FigureNameHash(kFigureParameterName);
    names[parameter] = core::string(kFigureParameterName);

    StateConstant* states[2] = {};
    const char* const stateNames[2] = {kFigureIdleStateName, kFigureBendStateName};
    for (uint32_t i = 0; i < 2; ++i)
    {
        StateConstant* state = b.New<StateConstant>();
        // The full path joins layer and state with a dot, as in "Base Layer." followed by the
        // state's name. Both the short name and the path are hashed and recorded.
        const std::string fullPath = layerName + "." + stateNames[i];
        state->m_NameID = FigureNameHash(stateNames[i]);
        state->m_FullPathID = FigureNameHash(fullPath);
        state->m_PathID = state->m_FullPathID;
        state->m_Loop = i == 0;
        names[state->m_NameID] = core::string(stateNames[i]);
        names[state->m_FullPathID] = core::string(fullPath.c_str());
        // The leaf's first argument is the clip's index, so it must match the order in which the
        // clips are pushed below: 0 is idle, 1 is bend.
        BlendTreeNodeConstant* leaf = b.Leaf(i, i == 0 ? idle.GetLength() : bend.GetLength());
        b.Link(state->m_BlendTreeConstantArray, {b.Tree({leaf})});
        b.Fill(state->m_BlendTreeConstantIndexArray, {0});
        states[i] = state;
    }
    TransitionConstant* toBend = b.New<TransitionConstant>();
    toBend->m_DestinationState = 1;
    toBend->m_TransitionDuration = kFigureTransitionSeconds;
    toBend->m_HasFixedDuration = true;
    // Without an exit time the transition need not wait for a point in the idle clip; its
    // condition alone starts it.
    toBend->m_HasExitTime = false;
    b.Link(toBend->m_ConditionConstantArray, {b.Condition(ConditionMode::Greater, parameter, kFigureBendThreshold)});
    // Only the idle state gets a transition, so nothing leads back from the bend when the
    // parameter drops again.
    b.Link(states[0]->m_TransitionConstantArray, {toBend});

    StateMachineConstant* machine = b.New<StateMachineConstant>();
    b.Link(machine->m_StateConstantArray, {states[0], states[1]});
    machine->m_DefaultState = 0;
    machine->m_SynchronizedLayerCount = 1;

    LayerConstant* layer = b.New<LayerConstant>();
    layer->m_Binding = FigureNameHash(layerName);
    layer->m_DefaultWeight = 1.0f;
    layer->m_SkeletonMask.Set(b.New<SkeletonMask>());

    ControllerConstant* constant = b.New<ControllerConstant>();
    b.Link(constant->m_LayerArray, {layer});
    b.Link(constant->m_StateMachineArray, {machine});
    // The parameter starts at 0, so the figure stays idle at first as long as the threshold is not
    // negative.
    const ControllerBlobBuilder::Parameters parameters = b.Floats({{parameter, 0.0f}});
    constant->m_Values.Set(parameters.constants);
    constant->m_DefaultValues.Set(parameters.values);

    AnimatorController* controller = NewObject<AnimatorController>();
    controller->SetName(name.c_str());
    dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
    clips.push_back(PPtr<AnimationClip>(&idle));
    clips.push_back(PPtr<AnimationClip>(&bend));
    core::string reason;
    // The table of names is moved into the call and must not be used after it. On refusal only the
    // controller is destroyed here; the clips remain the caller's to clean up.
    if (!controller->SetStateMachine(*constant, std::move(names), clips, reason))
    {
        error = "the figure's animator controller was refused: " + std::string(reason.c_str());
        Object::DestroyPersistentAware(controller);
        return nullptr;
    }
    return controller;
}

GameObject* NewFigureChild(const char* name, Transform& parent, const Vector3f& localPosition)
{
    GameObject* child = CreateGameObjectWithComponents(name, "Transform", nullptr);
    Transform& transform = *child->QueryComponent<Transform>();
    // The parent is set first, so that the position that follows is relative to it.
    transform.SetParent(&parent, Transform::kLocalPositionStays);
    transform.SetLocalPosition(localPosition);
    return child;
}
} // namespace

// On success the objects hold the new assets and scene objects; the shader and texture passed in
// are referred to but not listed. On failure it returns false with the reason in the error, and
// the objects are left empty.
bool NewSceneFigure(const SceneFigureDescription& description, Shader& litShader, Texture2D& texture, SceneFigureObjects& objects, std::string& error)
{
    objects = SceneFigureObjects();
    // Idle still has a curve, with both keys at 0 degrees, so it holds the joint straight instead
    // of leaving its rotation unanimated.
    AnimationClip* idle = NewJointClip(kFigureIdleStateName, 0.0f, 0.0f, 1.0f, true);
    AnimationClip* bend = NewJointClip(kFigureBendStateName, 0.0f, description.bend, kFigureBendSeconds, false);
    AnimatorController* controller = NewFigureController(description.name, *idle, *bend, error);
    // The controller is built before the mesh, material and game objects, so only the two clips
    // have to be destroyed here.
    if (controller == nullptr)
    {
        Object::DestroyPersistentAware(idle);
        Object::DestroyPersistentAware(bend);
        return false;
    }
    Mesh* mesh = NewFigureMesh(description);
    Material* material = NewObject<Material>();
    material->SetName("Figure");
    material->SetShaderReference(PPtr<Shader>(&litShader));
    NuvroPropertySheet& saved = material->GetSavedProperties();
    saved.m_TexEnvs[GetPropertyNameID("_MainTex")].m_Texture = texture.GetInstanceID();
    const float* color = description.color;
    saved.m_Colors[GetPropertyNameID("_Color")] = ColorRGBAf(color[0], color[1], color[2], color[3]);
    objects.assets = {mesh, material, idle, bend, controller};

    GameObject* root = CreateGameObjectWithComponents(description.name.c_str(), "Transform", "Animator", nullptr);
    objects.root = root;
    Transform& rootTransform = *root->QueryComponent<Transform>();
    rootTransform.SetPosition(Vector3f(description.position[0], description.position[1], description.position[2]));
    AnimatorComponent& animator = *root->QueryComponent<AnimatorComponent>();
    animator.m_Controller = controller;

    GameObject* bar = CreateGameObjectWithComponents(kFigureBarName, "Transform", "SkinnedMeshRenderer", nullptr);
    Transform& barTransform = *bar->QueryComponent<Transform>();
    // The bar hangs beside the bones under the root, not under a bone; its shape follows them
    // through the skin.
    barTransform.SetParent(&rootTransform, Transform::kLocalPositionStays);
    GameObject* base = NewFigureChild(kFigureBaseName, rootTransform, Vector3f(0, 0, 0));
    Transform& baseTransform = *base->QueryComponent<Transform>();
    // Half the height matches the upper bone's bind pose, so with the joint unturned the bar keeps
    // its modelled shape.
    GameObject* joint = NewFigureChild(kFigureJointName, baseTransform, Vector3f(0, 0.5f * description.height, 0));
    Transform& jointTransform = *joint->QueryComponent<Transform>();

    SkinnedMeshRenderer& renderer = *bar->QueryComponent<SkinnedMeshRenderer>();
    renderer.SetMesh(mesh);
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    // The order is the bone index used in the weights and bind poses: base is 0, joint is 1.
    // Swapping them would skin each half to the wrong bone.
    bones.push_back(PPtr<Transform>(&baseTransform));
    bones.push_back(PPtr<Transform>(&jointTransform));
    renderer.SetBones(bones);
    renderer.SetRootBone(&baseTransform);
    renderer.SetMaterialCount(1);
    renderer.SetMaterialID(material->GetInstanceID(), 0);
    // Bounds in the root bone's space that hold every pose of the bend: the upper half
    // turns about the joint, so it stays within half the height of it.
    const float reach = 0.5f * description.height + description.width;
    // The extra width covers the bar's thickness. For height 2 and width 0.5 the reach is 1.5, so
    // the box runs from -0.5 to 2.5 in y and from -1.5 to 1.5 in x and z.
    renderer.SetStoredAABB(AABB(Vector3f(0, 0.5f * description.height, 0), Vector3f(reach, reach, reach)));

    // Components are listed along with their game objects, each after the object it belongs to.
    objects.sceneObjects = {root, &rootTransform, &animator, bar, &barTransform, &renderer, base, &baseTransform, joint, &jointTransform};
    return true;
}
