/*
 * Checks the renderer bounds helpers with a renderer whose local box, world matrix and world box
 * are set by hand. Because the three values are independent, a test can make the world matrix
 * differ from the transform's and see which of them each helper uses.
 */
#include "Runtime/Camera/RendererBounds.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class BoundsTestRenderer : public Renderer
{
public:
    BoundsTestRenderer(MemLabelId label, int creationMode) : Renderer(kRendererMesh, label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // Writes the base class's fields directly; nothing here derives one from another, so they may
    // disagree on purpose.
    void SetBounds(const AABB& local, const Matrix4x4f& world, const AABB& worldBounds)
    {
        m_LocalAABB = local;
        m_WorldMatrix = world;
        m_WorldAABB = worldBounds;
    }
};

class RendererBoundsTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        // Renderer is the parent named in the registration below, so its own class is registered
        // ahead of it.
        RegisterRendererClass();
        RegisterObjectClass({&BoundsTestRenderer::s_Type, Renderer::GetTypeStatic(), "BoundsTestRenderer", "", "Core", 100030, sizeof(BoundsTestRenderer),
                             &ProduceObjectOfType<BoundsTestRenderer>});
    }
};

void ExpectBox(const AABB& expected, const AABB& actual)
{
    // Compared per axis with a tolerance, since boxes that went through matrices carry rounding
    // errors.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(expected.m_Center[i], actual.m_Center[i], 1e-5f) << "centre " << i;
        EXPECT_NEAR(expected.m_Extent[i], actual.m_Extent[i], 1e-5f) << "extent " << i;
    }
}
} // namespace

TEST_F(RendererBoundsTest, LocalBoundsAreCarriedIntoTheTransformsSpace)
{
    GameObject* gameObject = MakeGameObject("Renderer");
    BoundsTestRenderer* renderer = Add<BoundsTestRenderer>(gameObject);
    Transform* transform = gameObject->QueryComponent<Transform>();
    ASSERT_NE(nullptr, transform);
    // Off the origin, so that local and world boxes differ and a mix-up of the two would show.
    transform->SetPosition(Vector3f(1, 2, 3));
    const AABB local(Vector3f(0.5f, 0, 0), Vector3f(1, 2, 3));

    // A world matrix equal to the transform's: the local bounds themselves.
    renderer->SetBounds(local, transform->GetLocalToWorldMatrix(), AABB(Vector3f(1.5f, 2, 3), Vector3f(1, 2, 3)));
    AABB bounds;
    EXPECT_TRUE(GetGameObjectRendererBounds(*gameObject, bounds));
    ExpectBox(local, bounds);
    ExpectBox(AABB(Vector3f(1.5f, 2, 3), Vector3f(1, 2, 3)), GetRendererWorldBounds(renderer));

    // A world matrix 10 further along x than the transform: shifted in its space.
    Matrix4x4f shifted = transform->GetLocalToWorldMatrix();
    // Element 12 is the x translation. Seen from the transform, the centre moves from 0.5 to 10.5,
    // while the extents stay because no rotation or scale is involved.
    shifted[12] += 10.0f;
    renderer->SetBounds(local, shifted, local);
    EXPECT_TRUE(GetRendererLocalBounds(renderer, bounds));
    ExpectBox(AABB(Vector3f(10.5f, 0, 0), Vector3f(1, 2, 3)), bounds);

    // Zero size, even off the origin, and no renderer give false and the zero box.
    renderer->SetBounds(AABB(Vector3f(4, 5, 6), Vector3f(0, 0, 0)), shifted, local);
    // The centre (4, 5, 6) must not leak out: a box of zero size is replaced by the zero box.
    EXPECT_FALSE(GetRendererLocalBounds(renderer, bounds));
    ExpectBox(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), bounds);
    EXPECT_FALSE(GetRendererLocalBounds(nullptr, bounds));
    GameObject* empty = MakeGameObject("No renderer");
    // Starts from a box that is not zero, so the check below proves that the call resets it.
    bounds = local;
    EXPECT_FALSE(GetGameObjectRendererBounds(*empty, bounds));
    ExpectBox(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), bounds);
    ExpectBox(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), GetRendererWorldBounds(nullptr));
}
