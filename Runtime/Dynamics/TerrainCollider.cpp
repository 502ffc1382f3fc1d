/*
 * Gives a terrain its collision: one height field shape for the ground and, in play mode, copies
 * of the tree prototypes' colliders gathered on static actors by grid cell. Create starts from a
 * clean state, fetches the height field from the terrain manager, builds the ground shape,
 * registers as a user of the terrain data and adds the trees last, since they copy flags and
 * filters from the ground shape. Cleanup undoes this. Height fields live in wrappers kept on a
 * global list, so their kit objects can be released together while the wrappers stay valid for
 * their holders.
 */
#include "Runtime/Dynamics/TerrainCollider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

TypeRecord TerrainCollider::s_Type;

namespace
{
constexpr const char* kTreeActorError = "Could not create tree colliders. Maybe there are more trees than PhysX can handle?";
constexpr const char* kTreeShapeError = "Could not create Tree Colliders. Maybe there are more Trees than PhysX can handle?";
// Heights are 16-bit samples of which 32766 stands for the heightmap's full height.
constexpr float kHeightSampleRange = 32766.0f;
// Lower bounds for the scales handed to the kit, so that a terrain with no height or no spacing
// still gets positive ones.
constexpr float kSmallestHeightScale = 1.5259022e-9f;
constexpr float kSmallestSampleSpacing = 1e-8f;
// A cell of the tree grid holds up to 64 trees; the grid's side is the ceiling of the
// square root of trees / 64, taken in double so that exact squares do not round up.
constexpr double kTreesPerCellInverse = 0.015625;
// Added before truncating to an integer, which makes a ceiling. 64 trees give 1 + 0.99999994, cut
// to 1; 65 trees give about 1.008 + 0.99999994, cut to 2.
constexpr double kJustBelowOne = 0.99999994;

// One supported collider of a tree prototype, as every tree of that prototype copies it.
struct TreeColliderRecord
{
    const TypeRecord* type = nullptr;
    // Points into the prefab and is not owned; the records last only as long as
    // CreateTreeColliders runs.
    Collider* collider = nullptr;
    // Relative to the prefab's root, before the scale of an individual tree is applied.
    PhysicsKit::Pose pose;
    uint32_t layer = 0;
};

// A terrain with no extent on an axis gets 0 there instead of infinity.
float Reciprocal(float value)
{
    return value != 0.0f ? 1.0f / value : 0.0f;
}

// The kit geometry of a prototype collider grown by a tree's scale; invalid for other kinds.
PhysicsKit::Geometry TreeGeometry(const TreeColliderRecord& record, const Vector3f& scaleFactor)
{
    if (record.type == BoxCollider::GetTypeStatic())
        return PhysicsKit::Geometry::Box(ToKit(static_cast<BoxCollider*>(record.collider)->GetScaledHalfExtents(scaleFactor)));
    if (record.type == CapsuleCollider::GetTypeStatic())
    {
        float radius = 0.0f;
        float height = 0.0f;
        static_cast<CapsuleCollider*>(record.collider)->GetScaledRadiusAndHeight(radius, height, scaleFactor);
        // The kit's capsule is described by half its height.
        return PhysicsKit::Geometry::Capsule(radius, height * 0.5f);
    }
    // What is neither box nor capsule is taken for a sphere. The cast holds because
    // CreateTreeColliders records just these three types.
    return PhysicsKit::Geometry::Sphere(static_cast<SphereCollider*>(record.collider)->GetScaledRadius(scaleFactor));
}
} // namespace

namespace
{
// Holds the wrappers that still have a kit field: the constructor adds them and ReleaseKitField
// takes them out.
List<KitHeightField>& LiveHeightFields()
{
    static List<KitHeightField> fields;
    return fields;
}
} // namespace

KitHeightField::KitHeightField(PhysicsKit::HeightField& field) : m_Field(&field)
{
    LiveHeightFields().push_back(m_Node);
}

// May run more than once, since the pointer is cleared after the release. The wrapper remains
// usable, but returns null for its kit field from then on.
void KitHeightField::ReleaseKitField()
{
    m_Node.RemoveFromList();
    if (m_Field != nullptr)
        m_Field->release();
    m_Field = nullptr;
}

// Deletes the wrapper itself, so it must have been made with new, as CreateKitHeightField does,
// and must not be touched afterwards.
void KitHeightField::Release()
{
    ReleaseKitField();
    delete this;
}

void ReleaseLiveKitHeightFields()
{
    List<KitHeightField>& fields = LiveHeightFields();
    // Each call takes the first node out of the list, which is what ends the loop. The wrappers
    // are not deleted, because their holders still point to them.
    while (!fields.empty())
        fields.first()->GetData()->ReleaseKitField();
}

PhysicsHeightField* CreateKitHeightField(const HeightFieldDescription& description)
{
    PhysicsKit::Physics* physics = GetKitPhysics();
    // Negative counts are refused before the casts below, where -1 would turn into 4294967295
    // rows.
    if (physics == nullptr || description.rows < 0 || description.columns < 0)
        return nullptr;
    PhysicsKit::HeightFieldDesc desc;
    desc.rows = uint32_t(description.rows);
    desc.columns = uint32_t(description.columns);
    // A stride of zero means tightly packed samples of four bytes each.
    desc.sampleStride = description.sampleStride != 0 ? description.sampleStride : uint32_t(sizeof(uint32_t));
    desc.samples = description.samples;
    PhysicsKit::HeightField* field = physics->createHeightField(desc);
    return field != nullptr ? new KitHeightField(*field) : nullptr;
}

template<typename Fields>
void TerrainCollider::TransferFields(Fields& fields)
{
    Super::TransferFields(fields);
    fields.Reference("m_TerrainData", m_TerrainData, "TerrainData");
    fields.Basic("m_EnableTreeColliders", m_EnableTreeColliders);
}

NUVRO_DEFINE_FIELD_TRANSFERS(TerrainCollider)

void TerrainCollider::CleanupBeforeDestroy()
{
    // The manager must not keep the ID of a destroyed collider. A later unlink during the base
    // cleanup does nothing, because the stored ID is already zero.
    UnlinkFromTerrainData();
    Super::CleanupBeforeDestroy();
}

// Nothing is stored: true only logs a warning and false is ignored.
void TerrainCollider::SetIsTrigger(bool trigger)
{
    if (trigger)
        WarningStringObject("TerrainColliders can no longer act as triggers since Nuvro 5.0", GetInstanceID());
}

void TerrainCollider::Create(const Rigidbody* ignoreRigidbody)
{
    // Runs before the checks, so a collider that has been disabled or has lost its data also loses
    // its old shape.
    Cleanup();
    // The terrain manager exists only while the terrain module is up; outside that span a
    // terrain collider has no shape.
    ITerrainManager* manager = GetITerrainManager();
    GameObject* gameObject = GetGameObject();
    const int32_t terrainData = m_TerrainData.GetInstanceID();
    if (manager == nullptr || terrainData == 0 || gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !m_Enabled)
        return;
    Vector3f scale;
    Vector3f size;
    if (!manager->GetHeightmapScaleAndSize(terrainData, scale, size))
        return;
    // The field may be of another kind, or its wrapper may already have given up its kit field.
    // Either way the collider stays without a shape.
    auto* heightField = dynamic_cast<KitHeightField*>(manager->GetPhysicsHeightField(terrainData));
    if (heightField == nullptr || heightField->GetKitHeightField() == nullptr)
        return;
    m_InverseTerrainSize = Vector3f(Reciprocal(size.x), Reciprocal(size.y), Reciprocal(size.z));

    // The vertical scale is per sample unit: a full height of 600 gives 600 / 32766, about 0.0183.
    CreateWithGeometry(PhysicsKit::Geometry::HeightFieldOf(*heightField->GetKitHeightField(), std::max(scale.y / kHeightSampleRange, kSmallestHeightScale),
                                                           std::max(scale.x, kSmallestSampleSpacing), std::max(scale.z, kSmallestSampleSpacing)),
                       ignoreRigidbody);
    if (m_Shape == nullptr)
        return;
    // Linked only once the shape exists. The earlier returns leave the collider unlinked, as
    // Cleanup left it.
    LinkToTerrainData(*manager, terrainData);
    if (m_EnableTreeColliders && IsPlayModeActive())
        CreateTreeColliders(*manager, terrainData, size);
}

// Works in two passes. The first collects the usable colliders of each prototype, and the second
// copies them for each tree onto the actor of its grid cell. A kit failure drops the tree actors
// made so far, so the terrain does not end up with half its trees.
void TerrainCollider::CreateTreeColliders(ITerrainManager& manager, int32_t terrainData, const Vector3f& terrainSize)
{
    GameObject& terrainObject = *GetGameObject();
    const bool keepsPrototypeLayers = manager.KeepsTreePrototypeLayers(terrainObject.GetInstanceID());

    dynamic_array<int32_t> prefabs(kMemTempAlloc);
    manager.GetTreePrototypePrefabs(terrainData, prefabs);
    // Indexed by prototype. One without usable colliders keeps an empty entry, so that the trees'
    // prototype indices still fit.
    std::vector<std::vector<TreeColliderRecord>> records(prefabs.size());
    bool anyRecord = false;
    for (size_t prototype = 0; prototype < prefabs.size(); ++prototype)
    {
        GameObject* prefab = PPtr<GameObject>(prefabs[prototype]).Get();
        Transform* root = prefab != nullptr ? prefab->QueryComponent<Transform>() : nullptr;
        if (root == nullptr)
            continue;
        const uint32_t layer = keepsPrototypeLayers ? prefab->GetLayer() : terrainObject.GetLayer();
        for (size_t i = 0; i < prefab->GetComponentCount(); ++i)
        {
            Nuvro::Component* component = prefab->GetComponentAt(i);
            if (component == nullptr || !component->Is<Collider>())
                continue;
            auto* collider = static_cast<Collider*>(component);
            if (!collider->GetEnabled() || !prefab->IsActive())
                continue;
            const TypeRecord* type = collider->GetTypeInfo();
            // The type must match exactly, because TreeGeometry picks its cast by the same
            // comparison.
            if (type != SphereCollider::GetTypeStatic() && type != BoxCollider::GetTypeStatic() && type != CapsuleCollider::GetTypeStatic())
            {
                WarningStringObject(FormatString("TerrainCollider: %s is not supported on terrain at the moment.", type->className).c_str(),
                                    prefab->GetInstanceID());
                continue;
            }
            TreeColliderRecord record{type, collider, {}, layer};
            if (!collider->ComputeShapeLocalPose(*root, record.pose))
                continue;
            records[prototype].push_back(record);
            anyRecord = true;
        }
    }
    if (!anyRecord)
        return;

    dynamic_array<TerrainTreePlacement> trees(kMemTempAlloc);
    manager.GetTreeInstances(terrainData, trees);
    // 1000 trees give sqrt(15.625), about 3.95, and so 4 cells a side. With no trees this is 0,
    // and the loop that clamps to the last cell does not run.
    const int32_t cells = int32_t(std::sqrt(double(trees.size()) * kTreesPerCellInverse) + kJustBelowOne);
    // Actors are made when the first tree falls into a cell, so entries may stay null and code
    // walking this array has to skip them.
    m_TreeActors.assign(size_t(cells) * size_t(cells), nullptr);
    const Vector3f terrainPosition = GetTransform()->GetPosition();
    // The trees' actors share the ground's pose, without rotation, so UpdateStaticActorPose can
    // move them together with it.
    const PhysicsKit::Pose actorPose{PhysicsKit::Quat{}, ToKit(terrainPosition)};
    PhysicsKit::Physics* physics = GetKitPhysics();
    PhysicsKit::Material* material = ChooseKitMaterial();
    PhysicsKit::Scene* scene = m_PhysicsScene != nullptr ? m_PhysicsScene->kitScene : nullptr;
    if (physics == nullptr || material == nullptr)
        return;

    for (const TerrainTreePlacement& tree : trees)
    {
        // Only the cell index as a whole is clamped: a tree on the far X edge lands in the
        // first cell of the next row.
        const int32_t cell = std::clamp(int32_t(float(cells) * tree.x) + int32_t(float(cells) * tree.z) * cells, 0, cells * cells - 1);
        // A reference to the array's slot, so a new actor is stored at once and ReleaseTreeActors
        // finds it if a later step fails.
        PhysicsKit::RigidStatic*& actor = m_TreeActors[size_t(cell)];
        if (actor == nullptr)
        {
            actor = physics->createRigidStatic(actorPose);
            if (actor == nullptr)
            {
                ErrorStringObject(kTreeActorError, GetInstanceID());
                return ReleaseTreeActors();
            }
            if (scene != nullptr)
                scene->addActor(*actor);
        }
        if (tree.prototypeIndex < 0 || size_t(tree.prototypeIndex) >= records.size())
            continue;
        // Tree positions are fractions of the terrain's size: (0.5, 0.1, 0.25) on a terrain of
        // 1000 × 600 × 1000 lies at (500, 60, 250) from the actor.
        const Vector3f position(tree.x * terrainSize.x, tree.y * terrainSize.y, tree.z * terrainSize.z);
        const Vector3f scaleFactor(tree.widthScale, tree.heightScale, tree.widthScale);
        for (const TreeColliderRecord& record : records[size_t(tree.prototypeIndex)])
        {
            PhysicsKit::Shape* shape = physics->createShape(TreeGeometry(record, scaleFactor), &material, 1, true,
                                                            PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery | PhysicsKit::kShapeVisualization);
            if (shape == nullptr || !actor->attachShape(*shape))
            {
                // A shape that could not be attached belongs to no actor, so releasing the actors
                // would not reach it.
                if (shape != nullptr)
                    shape->release();
                ErrorStringObject(kTreeShapeError, GetInstanceID());
                return ReleaseTreeActors();
            }
            // The offset within the prototype grows with the tree: a collider 2 units up sits at 3
            // on a tree with a height scale of 1.5. Its rotation is taken over unchanged.
            const Vector3f offset = FromKit(record.pose.p);
            shape->setLocalPose(PhysicsKit::Pose{record.pose.q, ToKit(position + Vector3f(offset.x * scaleFactor.x, offset.y * scaleFactor.y,
                                                                                             offset.z * scaleFactor.z))});
            // The tree answers hits and filtering as the terrain does, on the prototype's layer.
            shape->setFlags(m_Shape->getFlags());
            shape->setRestOffset(m_Shape->getRestOffset());
            shape->setContactOffset(m_Shape->getContactOffset());
            shape->userData = m_Shape->userData;
            PhysicsKit::FilterData simulation = m_Shape->getSimulationFilterData();
            // The lowest byte of word0 holds the layer and the rest is kept: 0x1203 with layer 8
            // becomes 0x1208.
            simulation.word0 = (simulation.word0 & ~0xFFu) | (record.layer & 0xFFu);
            shape->setSimulationFilterData(simulation);
            // Scene queries filter by their own data, so the layer has to be replaced here as
            // well.
            PhysicsKit::FilterData query = m_Shape->getQueryFilterData();
            query.word0 = (query.word0 & ~0xFFu) | (record.layer & 0xFFu);
            shape->setQueryFilterData(query);
        }
    }
}

void TerrainCollider::ReleaseTreeActors()
{
    for (PhysicsKit::RigidStatic* actor : m_TreeActors)
    {
        if (actor == nullptr)
            continue;
        // An actor leaves its scene before it is released; one created without a scene skips this.
        if (actor->getScene() != nullptr)
            actor->getScene()->removeActor(*actor, true);
        actor->release();
    }
    m_TreeActors.clear();
}

void TerrainCollider::Cleanup()
{
    Super::Cleanup();
    if (!m_TreeActors.empty())
    {
        // Running physics jobs may still use the actors, so they are finished before the release.
        CompletePhysicsJobs();
        ReleaseTreeActors();
    }
    UnlinkFromTerrainData();
}

// Keeps at most one registration: the same data changes nothing, and other data replaces the old
// link.
void TerrainCollider::LinkToTerrainData(ITerrainManager& manager, int32_t terrainData)
{
    if (m_LinkedTerrainData == terrainData)
        return;
    UnlinkFromTerrainData();
    manager.AddTerrainColliderUser(terrainData, GetInstanceID());
    m_LinkedTerrainData = terrainData;
}

void TerrainCollider::UnlinkFromTerrainData()
{
    if (m_LinkedTerrainData == 0)
        return;
    // The manager may be gone already. The stored ID is reset regardless, so a later link starts
    // afresh.
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrainColliderUser(m_LinkedTerrainData, GetInstanceID());
    m_LinkedTerrainData = 0;
}

void TerrainCollider::TransformChanged(bool bodyToo)
{
    (void)bodyToo;
    CompletePhysicsJobs();
    if (m_Shape != nullptr)
        UpdateStaticActorPose();
}

// Only the position counts; the transform's rotation is ignored here, as it is for the actors'
// pose.
ShapeFrame TerrainCollider::GetShapeWorldFrame(Transform& transform) const
{
    return ShapeFrame{Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), transform.GetPosition()};
}

void TerrainCollider::UpdateStaticActorPose()
{
    Transform* transform = GetTransform();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    const PhysicsKit::Pose pose{PhysicsKit::Quat{}, ToKit(transform->GetPosition())};
    if (m_Shape->getActor() != nullptr)
        m_Shape->getActor()->setGlobalPose(pose);
    for (PhysicsKit::RigidStatic* actor : m_TreeActors)
        if (actor != nullptr)
            actor->setGlobalPose(pose);
}

void TerrainCollider::RefreshHeightfieldGeometry()
{
    if (m_Shape == nullptr)
        return;
    CompletePhysicsJobs();
    const PhysicsKit::Geometry geometry = m_Shape->getGeometry();
    // Setting the unchanged geometry again hands the height field to the shape anew, while the
    // filters, the link and the tree actors remain, unlike after Create.
    m_Shape->setGeometry(geometry);
}

void TerrainCollider::OnTerrainChanged(uint32_t flags)
{
    constexpr uint32_t kTerrainRemoved = 256;
    // Drops the shape, the trees and the link when the terrain goes away; other flag values change
    // nothing here.
    if (flags == kTerrainRemoved)
        Cleanup();
}

// Acts on the first terrain collider of the object and then stops. An ID of zero or the one
// already in use leaves it as it is.
void TerrainPhysicsModule::SetTerrainData(GameObject& gameObject, int32_t terrainDataInstanceID)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject.GetComponentAt(i);
        if (component == nullptr || std::strcmp(component->GetTypeInfo()->className, "TerrainCollider") != 0)
            continue;
        auto* collider = static_cast<TerrainCollider*>(component);
        if (terrainDataInstanceID != 0 && terrainDataInstanceID != collider->GetTerrainData())
        {
            collider->SetTerrainData(terrainDataInstanceID);
            // Storing the ID does not alter the existing shape, so the collider is rebuilt from
            // the new data.
            collider->Create(nullptr);
        }
        return;
    }
}
