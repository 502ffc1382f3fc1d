/*
 * Manages the Box2D fixtures of a collider from creation to removal. CreateShapes finds the body,
 * asks the derived class for shapes in that body's space, and either makes fixtures from them or
 * hands the geometry to a composite. DestroyShapes undoes this, with a mode that decides what
 * happens to contact records and composite membership, and RecreateShapes joins the two for
 * changes of geometry. The methods share m_Fixtures, m_Composite and m_Scene, and fixtures are not
 * created or destroyed while the Box2D world is locked. Material changes and queries work on the
 * existing fixtures.
 */
#include "Modules/Physics2D/Public/Collider2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_contact.h>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Physics2DHelpers.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RendererBoundsQuery.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Collider2D::s_Type;
uint32_t Collider2D::s_AttachmentGeneration = 1;

namespace
{
// Takes radians and turns counter-clockwise; translation belongs in column 3, where
// FindBodyAndMatrix writes it.
Matrix4x4f RotationZMatrix(float angle)
{
    Matrix4x4f m{Matrix4x4f::IdentityTag{}};
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m.Get(0, 0) = c;
    m.Get(0, 1) = -s;
    m.Get(1, 0) = s;
    m.Get(1, 1) = c;
    return m;
}

// The result applies b first and then a, so the order of the arguments matters.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.Get(row, k) * b.Get(k, column);
            result.Get(row, column) = sum;
        }
    return result;
}

// Passing an excluded Rigidbody2D makes the search behave as if that one were not there.
bool IsUsableBody(const Rigidbody2D* rigidbody, const Rigidbody2D* excluded)
{
    return rigidbody != nullptr && rigidbody != excluded && rigidbody->GetGameObject()->IsActiveInHierarchy() && rigidbody->GetBody() != nullptr;
}

// Null comes back for a null body and for a body with no user pointer. Callers treat both as a
// collider without a Rigidbody2D.
Rigidbody2D* RigidbodyOfBody(const b2Body* body)
{
    return body != nullptr ? reinterpret_cast<Rigidbody2D*>(BodyUserPointer(*body)) : nullptr;
}

// Effectors are classes of their own module part; a GameObject's effector is any
// component of the class registered as "Effector2D" or derived from it.
bool IsEffector2D(const Nuvro::Component& component)
{
    // If no class of that name is registered, no component counts as an effector.
    const TypeRecord* effector = FindTypeByName("Effector2D");
    return effector != nullptr && component.GetTypeInfo()->IsDerivedFrom(effector);
}

Nuvro::Component* FirstEffector2D(const GameObject& gameObject)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject.GetComponentAt(i);
        if (component != nullptr && IsEffector2D(*component))
            return component;
    }
    return nullptr;
}

// An empty reference, one that finds no object and one to an object of another class all give
// null, so GetFrictionAndBounciness moves on to its next source.
const PhysicsMaterial2D* ResolveMaterial(const PPtr<PhysicsMaterial2D>& reference)
{
    if (reference.IsNull())
        return nullptr;
    Object* object = reference;
    return object != nullptr && object->Is<PhysicsMaterial2D>() ? static_cast<PhysicsMaterial2D*>(object) : nullptr;
}
} // namespace

// The list owns its shapes. Box2D clones a shape into the fixture made from it, so fixtures
// outlive the list.
ColliderShapeList2D::~ColliderShapeList2D()
{
    for (b2Shape* shape : m_Shapes)
        delete shape;
}

Collider2D::Collider2D(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_Fixtures(kMemPhysics2D)
{
}

Collider2D::~Collider2D() = default;

template<typename Fields>
void Collider2D::TransferFields(Fields& fields)
{
    fields.Basic("m_Density", m_Density);
    fields.Reference("m_Material", m_Material, "PhysicsMaterial2D");
    fields.Basic("m_IsTrigger", m_IsTrigger);
    fields.Basic("m_UsedByEffector", m_UsedByEffector);
    fields.Basic("m_UsedByComposite", m_UsedByComposite, 0x800000);
    // Closes the run of flags so that m_Offset starts at an aligned position in the stored data.
    fields.Align();
    fields.Value("m_Offset", m_Offset);
}

NUVRO_DEFINE_FIELD_TRANSFERS(Collider2D)

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN is tested separately because std::clamp would let it through. A density of -2 becomes 0.
    m_Density = std::isnan(m_Density) ? 0.0f : std::clamp(m_Density, 0.0f, 1000000.0f);
    if (GetCompositeUsage() == 0)
        m_UsedByComposite = false;
    if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y))
        m_Offset = Vector2f(0, 0);
}

void Collider2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Density = 1.0f;
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
    m_UsedByEffector = false;
    m_UsedByComposite = false;
    m_Offset = Vector2f(0, 0);
}

bool Collider2D::IsActiveInHierarchy() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

Vector3f Collider2D::GetLossyScale() const
{
    // Needs a GameObject; one without a Transform counts as unscaled.
    Transform* transform = GetGameObject()->QueryComponent<Transform>();
    return transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
}

void Collider2D::RegisterWithManager()
{
    PhysicsManager2D* manager = PhysicsManager2D::Get();
    if (manager == nullptr)
        return;
    // CreateShapes does nothing while m_Scene is null, so a collider that found no manager makes
    // no fixtures.
    m_Scene = manager->GetPhysicsSceneOf(*GetGameObject());
    manager->RegisterCollider(*this);
}

void Collider2D::UnregisterFromManager()
{
    if (PhysicsManager2D* manager = PhysicsManager2D::Get())
        manager->UnregisterCollider(*this);
}

void Collider2D::CleanupBeforeDestroy()
{
    MarkAttachmentsChanged();
    // Runs before unregistering and before the base cleanup, while the scene, its contact records
    // and the composite can still be reached.
    DestroyShapes(kDestroyShapesDeactivate, false);
    if (IsRegistered())
        UnregisterFromManager();
    Super::CleanupBeforeDestroy();
}

void Collider2D::OnLoaded(int loadMode)
{
    MarkAttachmentsChanged();
    Super::OnLoaded(loadMode);
    if (!IsActiveInHierarchy())
        return;
    // Both pointers are found before any shapes are made, because CreateShapes uses m_Composite to
    // choose between making fixtures and feeding a composite.
    m_AttachedEffector = FirstEffector2D(*GetGameObject());
    m_Composite = FindComposite(nullptr);
    const bool held = IsHeldByComposite();
    // Bit 4 or 8 rebuilds in every case; bit 1 or 2 rebuilds only if no composite lists this
    // collider. So mode 1 on a held collider takes the next branch, while mode 5 comes here. A
    // disabled collider may come here too, but CreateShapes then makes nothing.
    if ((loadMode & (4 | 8)) != 0 || (!held && (loadMode & (1 | 2)) != 0))
    {
        if (!m_Fixtures.empty())
            DestroyShapes(kDestroyShapesReplace, true);
        CreateShapes(nullptr);
    }
    else if ((loadMode & (1 | 2)) != 0)
    {
        // A loaded composite keeps the geometry it stored for this collider.
        const dynamic_array<b2Fixture*>& fixtures = m_Composite->GetFixtures();
        // A held collider has no fixtures of its own to ask, so the body is read from the
        // composite's first fixture.
        const Rigidbody2D* rigidbody = fixtures.empty() ? nullptr : RigidbodyOfBody(fixtures[0]->GetBody());
        Transform* bodyTransform = rigidbody != nullptr ? rigidbody->GetGameObject()->QueryComponent<Transform>() : nullptr;
        m_BodyScale = bodyTransform != nullptr ? bodyTransform->GetLocalScale() : Vector3f(1, 1, 1);
    }
    else if (GetEnabled())
        RecreateShapes(nullptr);
    else
        DestroyShapes(kDestroyShapesDisable, true);
}

void Collider2D::SetEnabled(bool enabled)
{
    if (GetEnabled() == enabled)
        return;
    MarkAttachmentsChanged();
    if (!enabled)
    {
        // Shapes go first on disabling. On enabling, the base call must come first, because
        // CreateShapes refuses to work while GetEnabled is false.
        DestroyShapes(kDestroyShapesDisable, true);
        Super::SetEnabled(false);
        return;
    }
    Super::SetEnabled(true);
    if (IsActiveInHierarchy())
        CreateShapes(nullptr);
}

void Collider2D::OnDeactivate(int deactivateOperation)
{
    MarkAttachmentsChanged();
    if (m_Scene != nullptr)
    {
        const int32_t id = GetInstanceID();
        // Drops each ignored pair that names this collider on either side. erase returns the next
        // iterator, which keeps the loop valid, and this has to happen before m_Scene is cleared
        // below.
        for (auto it = m_Scene->ignoredColliderPairs.begin(); it != m_Scene->ignoredColliderPairs.end();)
            it = it->first == id || it->second == id ? m_Scene->ignoredColliderPairs.erase(it) : std::next(it);
    }
    DestroyShapes(kDestroyShapesDeactivate, deactivateOperation != kWillDestroyGameObjectDeactivate);
    Super::OnDeactivate(deactivateOperation);
    // A default deactivation keeps the scene pointer; the other operations clear it, and
    // CreateShapes then needs RegisterWithManager to set it again.
    if (deactivateOperation != kDefaultDeactivate)
        m_Scene = nullptr;
}

// Chooses the body and the matrix from collider to body space. The collider's own Rigidbody2D
// comes first, then the nearest usable one among its ancestors, then the scene's ground body.
// Returns null without a Transform, with the matrix unwritten, or when the ground body is needed
// and m_Scene is null.
b2Body* Collider2D::FindBodyAndMatrix(const Rigidbody2D* excluded, Matrix4x4f& colliderToBody)
{
    Transform* transform = GetGameObject()->QueryComponent<Transform>();
    if (transform == nullptr)
        return nullptr;
    Rigidbody2D* own = GetGameObject()->QueryComponent<Rigidbody2D>();
    // The nearest Rigidbody2D that is active without a body yet is told, so that its body,
    // once made, takes this collider from the body chosen now.
    bool waitingNoted = false;
    auto noteIfWaiting = [&](Rigidbody2D* rigidbody) {
        if (!waitingNoted && rigidbody != nullptr && rigidbody != excluded && rigidbody->GetBody() == nullptr &&
            rigidbody->GetGameObject()->IsActiveInHierarchy())
        {
            rigidbody->m_CollidersAwaitBody = true;
            waitingNoted = true;
        }
    };
    noteIfWaiting(own);
    if (IsUsableBody(own, excluded))
    {
        if (Is<CompositeCollider2D>())
        {
            // Colliders that feed a composite have already mapped their geometry to body space, so
            // a second transform would apply scale and rotation twice.
            colliderToBody = Matrix4x4f(Matrix4x4f::IdentityTag{});
            return own->GetBody();
        }
        // The world matrix without its translation, turned back by the body angle.
        Matrix4x4f world = transform->GetLocalToWorldMatrix();
        world.Get(0, 3) = world.Get(1, 3) = world.Get(2, 3) = 0;
        // With a rotation of 30 degrees and scale 2, turning back by 30 degrees leaves just the
        // scale 2. The body applies position and rotation itself, so keeping them here would count
        // them twice.
        colliderToBody = Multiply(RotationZMatrix(-BodyAngleOfRotation(transform->GetRotation())), world);
        return own->GetBody();
    }
    for (Transform* ancestor = transform->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        Rigidbody2D* rigidbody = ancestor->GetGameObject()->QueryComponent<Rigidbody2D>();
        noteIfWaiting(rigidbody);
        if (!IsUsableBody(rigidbody, excluded))
            continue;
        // The body matrix holds rotation and position but no scale, because Box2D bodies have
        // none. The ancestor's scale therefore stays in the result: a body at x 5 with scale 2 and
        // a child at local x 1 puts the child at world x 7, which maps to 2 in body space.
        Matrix4x4f bodyMatrix = RotationZMatrix(BodyAngleOfRotation(ancestor->GetRotation()));
        const Vector3f position = ancestor->GetPosition();
        bodyMatrix.Get(0, 3) = position.x;
        bodyMatrix.Get(1, 3) = position.y;
        bodyMatrix.Get(2, 3) = position.z;
        Matrix4x4f inverse;
        Matrix4x4f::InvertAffine(bodyMatrix, inverse);
        colliderToBody = Multiply(inverse, transform->GetLocalToWorldMatrix());
        return rigidbody->GetBody();
    }
    // Without a usable Rigidbody2D the shapes go onto the ground body in world coordinates.
    colliderToBody = transform->GetLocalToWorldMatrix();
    return m_Scene != nullptr ? m_Scene->GetGroundBody() : nullptr;
}

void Collider2D::ResetBodyMass(b2Body& body) const
{
    // A Rigidbody2D computes its own mass. Any other body, such as the ground body, is reset
    // through Box2D, and only while its world is unlocked.
    if (Rigidbody2D* rigidbody = RigidbodyOfBody(&body))
        rigidbody->RecomputeMassData();
    else if (!body.GetWorld()->IsLocked())
        body.ResetMassData();
}

// Density counts only for a dynamic body with automatic mass; other fixtures report 1.
// CreateFixtures puts no density in the fixture definition, so m_Density takes effect through this
// method.
float Collider2D::FixtureMassDensity(const b2Fixture& fixture)
{
    const Collider2D* collider = reinterpret_cast<const Collider2D*>(FixtureUserPointer(fixture));
    const Rigidbody2D* rigidbody = RigidbodyOfBody(fixture.GetBody());
    if (collider == nullptr || rigidbody == nullptr || !rigidbody->m_UseAutoMass || rigidbody->m_BodyType != kRigidbodyDynamic)
        return 1.0f;
    return collider->m_Density;
}

// Makes one fixture per usable shape. Shapes too thin for the solver are left out, and one warning
// at the end gives the totals for the whole call.
void Collider2D::CreateFixtures(b2Body& body, const ColliderShapeList2D& shapes, bool append)
{
    MarkAttachmentsChanged();
    float friction = 0;
    float bounciness = 0;
    GetFrictionAndBounciness(friction, bounciness);
    // This forgets the pointers without destroying anything, so old fixtures must already be gone
    // from their body when append is false.
    if (!append)
        m_Fixtures.clear();
    m_Fixtures.reserve(m_Fixtures.size() + shapes.size());
    int leftOut = 0;
    int merged = 0;
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        const ShapeFit fit = FitShapeToLibrary(*shapes[i]);
        if (fit == ShapeFit::kTooThin)
        {
            ++leftOut;
            continue;
        }
        if (fit == ShapeFit::kMerged)
            ++merged;
        b2FixtureDef definition;
        definition.shape = shapes[i];
        // FixtureMassDensity gets back from a fixture to its collider through this pointer.
        definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
        definition.friction = friction;
        definition.restitution = bounciness;
        definition.restitutionThreshold = GetPhysics2DSolverTuning().velocityThreshold;
        definition.isSensor = m_IsTrigger;
        // All fixtures carry the same bits, and 0xFFFF & 1 is not zero, so these masks alone keep
        // no pair apart.
        definition.filter.categoryBits = 1;
        definition.filter.maskBits = 0xFFFF;
        definition.filter.groupIndex = 0;
        // A failed creation is not stored, so m_Fixtures holds no null pointers and other methods
        // can read m_Fixtures[0] whenever the list is not empty.
        if (b2Fixture* fixture = CreateFixtureChecked(body, definition))
            m_Fixtures.push_back(fixture);
    }
    if (leftOut > 0 || merged > 0)
        WarningStringObject(FormatString("2D physics: the %s of '%s' has %d shape(s) thinner than the solver's linear slop (%g), left out, and %d "
                                         "with vertices closer than it, merged.",
                                         GetTypeInfo()->GetName(), GetName(), leftOut, double(b2_linearSlop), merged)
                                .c_str(),
                            GetInstanceID());
}

// Returns true if geometry was generated, whether it became fixtures here or went to the
// composite. RecreateShapes relies on false to drop contact records that no longer belong to any
// shape.
bool Collider2D::CreateShapes(const Rigidbody2D* excluded)
{
    if (!IsActiveInHierarchy() || !GetEnabled() || !IsRegistered() || m_Scene == nullptr)
        return false;
    Matrix4x4f colliderToBody;
    b2Body* body = FindBodyAndMatrix(excluded, colliderToBody);
    if (body == nullptr || body->GetWorld()->IsLocked())
        return false;
    // Leaving a body can also mean leaving its composite, so the lookup is repeated for the body
    // just chosen.
    if (excluded != nullptr)
        m_Composite = FindComposite(RigidbodyOfBody(body));
    if (FeedsComposite())
    {
        // The geometry goes to the composite, which makes the fixtures.
        if (GetCompositeUsage() == 2)
        {
            IntegerPaths2D paths;
            const bool generated = GenerateCompositePaths(paths, colliderToBody);
            // The composite is told even when nothing was generated, so it receives an empty set
            // in that case. The same holds for the shapes below.
            m_Composite->AddColliderPaths(*this, paths);
            return generated;
        }
        ColliderShapeList2D shapes;
        const bool generated = GenerateShapes(shapes, colliderToBody);
        m_Composite->AddColliderShapes(*this, shapes);
        return generated;
    }
    ColliderShapeList2D shapes;
    if (!GenerateShapes(shapes, colliderToBody) || shapes.empty())
        return false;
    CreateFixtures(*body, shapes, false);
    // Mass depends on the fixtures, so it is computed after they are made.
    ResetBodyMass(*body);
    // The matrix and the body scale record what the fixtures were built with;
    // SyncShapesToTransform compares against them.
    m_ShapeMatrix = colliderToBody;
    const Rigidbody2D* rigidbody = RigidbodyOfBody(body);
    Transform* bodyTransform = rigidbody != nullptr ? rigidbody->GetGameObject()->QueryComponent<Transform>() : nullptr;
    m_BodyScale = bodyTransform != nullptr ? bodyTransform->GetLocalScale() : Vector3f(1, 1, 1);
    return true;
}

// kDestroyShapesReplace removes the fixtures but keeps contact records and composite membership
// for the rebuild. The other modes also leave the composite's list, and kDestroyShapesDeactivate
// forgets the composite itself. sendCallbacks matters only with kDestroyShapesDisable, and only if
// the settings ask for callbacks.
void Collider2D::DestroyShapes(int mode, bool sendCallbacks)
{
    MarkAttachmentsChanged();
    PhysicsContacts2D* contacts = m_Scene != nullptr ? m_Scene->contacts.get() : nullptr;
    if (!m_Fixtures.empty())
    {
        b2Body* body = m_Fixtures[0]->GetBody();
        // With fixtures in a locked world the call ends here, leaving fixtures, records and
        // composite membership as they were.
        if (body->GetWorld()->IsLocked())
            return;
        // Shapes about to be made again keep their records: the pair sends no exit and no
        // new enter for the re-creation.
        if (mode == kDestroyShapesReplace && contacts != nullptr)
            contacts->MarkColliderRecords(*this);
        for (size_t i = m_Fixtures.size(); i-- > 0;)
            DestroyFixtureChecked(*body, m_Fixtures[i]);
        m_Fixtures.clear();
        m_Fixtures.shrink_to_fit();
        ResetBodyMass(*body);
    }
    m_ShapeMatrix = Matrix4x4f(Matrix4x4f::IdentityTag{});
    if (mode == kDestroyShapesReplace)
        return;
    if (contacts != nullptr)
    {
        if (mode == kDestroyShapesDisable)
        {
            const Physics2DSettings* settings = GetPhysics2DSettings();
            if (settings != nullptr && settings->m_CallbacksOnDisable)
                contacts->UpdateRecords(this, sendCallbacks);
        }
        else
            contacts->ForgetColliderRecords(*this);
    }
    if (m_Composite != nullptr && m_Composite->Lists(*this))
        m_Composite->RemoveCollider(*this);
    // The other modes keep the pointer; RecreateShapes uses it again right after destroying.
    if (mode == kDestroyShapesDeactivate)
        m_Composite = nullptr;
}

// Rebuilds the shapes after a change of geometry or body. With an excluded body the old contact
// records are forgotten; without one they are kept for the new shapes.
void Collider2D::RecreateShapes(const Rigidbody2D* excluded)
{
    const int mode = excluded != nullptr ? kDestroyShapesExcludedBody : kDestroyShapesReplace;
    if (IsHeldByComposite())
    {
        // Neither mode passed here clears m_Composite, so the matching SetSuspended(false) still
        // has a composite to call.
        m_Composite->SetSuspended(true);
        DestroyShapes(mode, true);
        m_Composite->SetSuspended(false);
    }
    else
    {
        // Has to come before the destruction, because a body's contacts with these fixtures
        // disappear together with them.
        WakeTouchingBodies();
        DestroyShapes(mode, true);
    }
    // Reached when m_UsedByComposite was switched off while the composite still listed this
    // collider: replace mode does not remove it, so that happens here.
    if (!m_UsedByComposite && m_Composite != nullptr && m_Composite->Lists(*this))
        m_Composite->RemoveCollider(*this);
    // Records kept for a replacement are dropped if no replacement was made.
    if (!CreateShapes(excluded) && m_Scene != nullptr && m_Scene->contacts != nullptr)
        m_Scene->contacts->ForgetColliderRecords(*this);
    if (!m_Fixtures.empty())
        if (Rigidbody2D* rigidbody = RigidbodyOfBody(m_Fixtures[0]->GetBody()))
            rigidbody->WakeUp();
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    const Vector2f delta = offset - m_Offset;
    // Moves of at most 0.00001 in length cause no rebuild.
    if (delta.x * delta.x + delta.y * delta.y <= 1e-10f)
        return;
    m_Offset = offset;
    RecreateShapes(nullptr);
}

// Without search, only the body that holds the fixtures counts. With search, a collider without
// fixtures, or with fixtures on a body that has no Rigidbody2D, looks through its parents instead.
Rigidbody2D* Collider2D::GetAttachedRigidbody(bool search) const
{
    if (!m_Fixtures.empty())
    {
        Rigidbody2D* rigidbody = RigidbodyOfBody(m_Fixtures[0]->GetBody());
        if (rigidbody != nullptr || !search)
            return rigidbody;
    }
    if (!search)
        return nullptr;
    return FindRigidbodyInParents(GetGameObject()->QueryComponent<Transform>(), nullptr, false);
}

// Moves the collider after the hierarchy or its Rigidbody2D components changed. The nearest active
// Rigidbody2D counts here even if it has no body yet, unlike in FindBodyAndMatrix.
void Collider2D::RefindBody()
{
    Rigidbody2D* current = m_Fixtures.empty() ? nullptr : RigidbodyOfBody(m_Fixtures[0]->GetBody());
    Transform* transform = GetGameObject()->QueryComponent<Transform>();
    Rigidbody2D* found = nullptr;
    for (Transform* t = transform; t != nullptr && found == nullptr; t = t->GetParent())
    {
        Rigidbody2D* rigidbody = t->GetGameObject()->QueryComponent<Rigidbody2D>();
        if (rigidbody != nullptr && t->GetGameObject()->IsActiveInHierarchy())
            found = rigidbody;
    }
    const bool feeding = FeedsComposite();
    // A feeding collider goes on even when nothing seems to change: it has no fixtures of its own,
    // so current is null and says nothing about its real body.
    if (!feeding && current == found)
        return;
    // Must happen before m_Composite is overwritten, or the old composite would keep listing this
    // collider.
    if (feeding)
        m_Composite->RemoveCollider(*this);
    m_Composite = FindComposite(found);
    // Passing the old Rigidbody2D as excluded stops the new search from choosing it again.
    RecreateShapes(current != found ? current : nullptr);
}

void Collider2D::AttachToRigidbody(Rigidbody2D& rigidbody)
{
    if (m_Composite != nullptr)
        m_Composite->RemoveCollider(*this);
    m_Composite = FindComposite(&rigidbody);
    // A disabled collider only takes over the composite; its shapes are made when it is enabled.
    if (GetEnabled())
        RecreateShapes(nullptr);
}

// Looks only on the GameObject that holds the Rigidbody2D, not on the collider's own. A composite
// never feeds another composite.
CompositeCollider2D* Collider2D::FindComposite(Rigidbody2D* rigidbody) const
{
    if (GetCompositeUsage() == 0 || Is<CompositeCollider2D>())
        return nullptr;
    Rigidbody2D* owner = rigidbody != nullptr ? rigidbody : GetAttachedRigidbody(true);
    return owner != nullptr ? owner->GetGameObject()->QueryComponent<CompositeCollider2D>() : nullptr;
}

bool Collider2D::FeedsComposite() const
{
    return m_Composite != nullptr && m_UsedByComposite && GetCompositeUsage() != 0;
}

// FeedsComposite tells whether geometry should go to the composite, this method whether the
// composite already lists the collider. The two differ between finding a composite and the first
// CreateShapes.
bool Collider2D::IsHeldByComposite() const
{
    return FeedsComposite() && m_Composite->Lists(*this);
}

void Collider2D::OnComponentAdded(Nuvro::Component& component)
{
    if (IsEffector2D(component))
        m_AttachedEffector = &component;
}

void Collider2D::OnComponentRemoved(Nuvro::Component& component)
{
    // Another effector that stays on the GameObject keeps the collider attached to one.
    if (m_AttachedEffector != nullptr && IsEffector2D(component) && m_AttachedEffector == &component)
        m_AttachedEffector = GetGameObject() != nullptr ? FirstEffector2D(*GetGameObject()) : nullptr;
}

void Collider2D::CompositeAdded(CompositeCollider2D& composite)
{
    if (m_Composite == &composite || Is<CompositeCollider2D>())
        return;
    // Only the composite on this collider's own body is fed.
    if (GetAttachedRigidbody(true) != composite.GetAttachedRigidbody(true))
        return;
    // Without the flag the collider keeps its own fixtures and merely remembers the composite.
    if (!m_UsedByComposite)
    {
        m_Composite = &composite;
        return;
    }
    DestroyShapes(kDestroyShapesReplace, true);
    // Set before CreateShapes, which then sends the geometry to the composite instead of making
    // fixtures.
    m_Composite = &composite;
    if (GetEnabled() && IsActiveInHierarchy())
        CreateShapes(nullptr);
}

void Collider2D::CompositeRemoved(CompositeCollider2D& composite)
{
    if (Is<CompositeCollider2D>() || GetAttachedRigidbody(true) != composite.GetAttachedRigidbody(true))
        return;
    if (m_UsedByComposite)
        DestroyShapes(kDestroyShapesReplace, true);
    // Cleared before CreateShapes, so the geometry becomes fixtures on the body again. A collider
    // without the flag already has its own and needs no rebuild.
    m_Composite = nullptr;
    if (m_Scene != nullptr && m_UsedByComposite && GetEnabled() && IsActiveInHierarchy())
        CreateShapes(nullptr);
}

// Takes both values from the first material found: the collider's, the Rigidbody2D's, then the
// default in the settings. Fixed defaults apply if there is none; values from two materials are
// never mixed.
void Collider2D::GetFrictionAndBounciness(float& friction, float& bounciness) const
{
    const PhysicsMaterial2D* material = ResolveMaterial(m_Material);
    if (material == nullptr)
        if (const Rigidbody2D* rigidbody = GetAttachedRigidbody(true))
            material = ResolveMaterial(rigidbody->m_Material);
    if (material == nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettings())
            material = ResolveMaterial(settings->m_DefaultMaterial);
    friction = material != nullptr ? material->friction : PhysicsMaterial2D::kDefaultFriction;
    bounciness = material != nullptr ? material->bounciness : PhysicsMaterial2D::kDefaultBounciness;
}

void Collider2D::SetSharedMaterial(const PPtr<PhysicsMaterial2D>& material)
{
    m_Material = material;
    UpdateMaterial();
}

void Collider2D::UpdateMaterial()
{
    if (m_Fixtures.empty())
        return;
    float friction = 0;
    float bounciness = 0;
    GetFrictionAndBounciness(friction, bounciness);
    for (b2Fixture* fixture : m_Fixtures)
    {
        fixture->SetFriction(friction);
        fixture->SetRestitution(bounciness);
    }
    // Box2D stores the mixed friction and restitution in each contact when the contact is made, so
    // contacts that already exist would keep the old values without this call.
    RefreshFixtures();
}

bool Collider2D::RefreshFixtures()
{
    if (m_Fixtures.empty())
        return false;
    return RefreshFixtures(*m_Fixtures[0]->GetBody(), m_Fixtures.data(), m_Fixtures.size());
}

// Returns false in a locked world, with nothing refreshed. The loop over contacts covers the whole
// body, including those of fixtures that were not passed in.
bool Collider2D::RefreshFixtures(b2Body& body, b2Fixture* const* fixtures, size_t count)
{
    if (body.GetWorld()->IsLocked())
        return false;
    for (size_t i = 0; i < count; ++i)
        fixtures[i]->Refilter();
    WakeBody2D(body);
    for (b2ContactEdge* edge = body.GetContactList(); edge != nullptr; edge = edge->next)
    {
        edge->contact->ResetFriction();
        edge->contact->ResetRestitution();
    }
    return true;
}

// Wakes both bodies of each enabled contact, so objects resting on this body react when its shapes
// change. The contact list belongs to the body, so contacts of its other colliders are included.
void Collider2D::WakeTouchingBodies()
{
    if (m_Fixtures.empty())
        return;
    for (b2ContactEdge* edge = m_Fixtures[0]->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
    {
        if (!edge->contact->IsEnabled())
            continue;
        WakeBody2D(*edge->contact->GetFixtureA()->GetBody());
        WakeBody2D(*edge->contact->GetFixtureB()->GetBody());
    }
}

Bounds2D Collider2D::GetBounds()
{
    // Pending Transform changes are applied first, so the result does not describe old positions.
    if (PhysicsManager2D* manager = PhysicsManager2D::Get())
        manager->SyncTransformsIfAuto();
    Bounds2D bounds;
    Transform* transform = GetGameObject()->QueryComponent<Transform>();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    bounds.center = position;
    if (m_Fixtures.empty())
        return bounds;
    const b2Transform& bodyTransform = m_Fixtures[0]->GetBody()->GetTransform();
    b2AABB box;
    box.lowerBound.SetZero();
    box.upperBound.SetZero();
    bool first = true;
    for (b2Fixture* fixture : m_Fixtures)
    {
        const b2Shape* shape = fixture->GetShape();
        for (int32 child = 0; child < shape->GetChildCount(); ++child)
        {
            b2AABB childBox;
            shape->ComputeAABB(&childBox, bodyTransform, child);
            // The first box replaces the zero box instead of being combined with it. Otherwise a
            // shape from (5, 5) to (6, 6) would report bounds from (0, 0) to (6, 6).
            if (first)
                box = childBox;
            else
                box.Combine(childBox);
            first = false;
        }
    }
    const b2Vec2 centre = box.GetCenter();
    const b2Vec2 extents = box.GetExtents();
    bounds.center = Vector3f(centre.x, centre.y, position.z);
    bounds.extents = Vector3f(extents.x, extents.y, 0);
    return bounds;
}

bool Collider2D::OverlapPoint(const Vector2f& point)
{
    if (PhysicsManager2D* manager = PhysicsManager2D::Get())
        manager->SyncTransformsIfAuto();
    // The point is in world space. Box2D's edge and chain shapes have no inside, so they never
    // contain a point.
    for (b2Fixture* fixture : m_Fixtures)
        if (fixture->TestPoint(b2Vec2(point.x, point.y)))
            return true;
    return false;
}

void Collider2D::AddFixtures(const ColliderShapeList2D& shapes, bool resetMass)
{
    if (shapes.empty() || m_Scene == nullptr)
        return;
    Rigidbody2D* rigidbody = GetAttachedRigidbody(true);
    // A Rigidbody2D that has no body yet sends the fixtures to the ground body.
    b2Body* body = rigidbody != nullptr && rigidbody->GetBody() != nullptr ? rigidbody->GetBody() : m_Scene->GetGroundBody();
    if (body == nullptr)
        return;
    // Appending keeps the existing fixtures and their indices, which RemoveFixtures counts by.
    CreateFixtures(*body, shapes, true);
    if (resetMass)
        ResetBodyMass(*body);
}

// Removes an inclusive range of indices, clamped to the list: with five fixtures, -1 to 9 removes
// 0 to 4. Later fixtures move down, so after removing 1 to 2 the old index 3 becomes 1.
void Collider2D::RemoveFixtures(int first, int last, bool resetMass)
{
    const int count = static_cast<int>(m_Fixtures.size());
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    // Also catches an empty list, where last becomes -1, before m_Fixtures[0] is read below.
    if (first > last)
        return;
    MarkAttachmentsChanged();
    b2Body* body = m_Fixtures[0]->GetBody();
    if (body->GetWorld()->IsLocked())
        return;
    for (int i = last; i >= first; --i)
        DestroyFixtureChecked(*body, m_Fixtures[i]);
    m_Fixtures.erase(m_Fixtures.begin() + first, m_Fixtures.begin() + last + 1);
    if (resetMass)
        ResetBodyMass(*body);
}

// Rebuilds only when the body's scale or the collider's matrix differs from the recorded one.
// Moving or turning a body together with its colliders changes neither beyond rounding, so the
// fixtures are kept.
void Collider2D::SyncShapesToTransform()
{
    Matrix4x4f colliderToBody;
    b2Body* body = FindBodyAndMatrix(nullptr, colliderToBody);
    const Rigidbody2D* rigidbody = RigidbodyOfBody(body);
    Transform* bodyTransform = rigidbody != nullptr ? rigidbody->GetGameObject()->QueryComponent<Transform>() : nullptr;
    const Vector3f scale = bodyTransform != nullptr ? bodyTransform->GetLocalScale() : Vector3f(1, 1, 1);
    const Vector3f scaleDelta = scale - m_BodyScale;
    // The scale is compared separately because a composite on its own body gets an identity
    // matrix, which would hide a change of scale.
    bool rebuild = scaleDelta.x * scaleDelta.x + scaleDelta.y * scaleDelta.y + scaleDelta.z * scaleDelta.z > 1e-10f;
    for (int i = 0; i < 16 && !rebuild; ++i)
        rebuild = std::fabs(colliderToBody[i] - m_ShapeMatrix[i]) > 0.00001f;
    if (rebuild)
        RecreateShapes(nullptr);
}

bool Collider2D::GetRendererWorldBounds(AABB& bounds) const
{
    const GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && QueryGameObjectRendererWorldBounds(*gameObject, bounds);
}
