/*
 * Tests the custom render texture class: how it turns update zones into draw commands and zone
 * arrays, keeps its second buffer, registers with the manager, tracks what it reads, and is
 * stored. The fixture installs a real manager over a renderer that draws nothing, and material
 * functions that answer from two maps keyed by instance ID. Tests write the texture's fields
 * directly, then call CheckConsistency or PrepareFrame to make it act on them. The manager's own
 * pass is not run here; its registered and pending counts are what the tests look at.
 */
#include "Runtime/Graphics/CustomRenderTexture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
// Materials stand-ins: test textures whose "content hash" and texture list the tests set.
std::map<int32_t, uint32_t> s_MaterialHashes;
std::map<int32_t, std::vector<int32_t>> s_MaterialTextures;

// A renderer that draws nothing: registration and requests are what these tests read.
class IdleCustomRenderer : public CustomRenderTextureRenderer
{
public:
    void* GetActiveTarget() override { return nullptr; }
    void RestoreTarget(void*) override {}
    void BindTarget(CustomRenderTextureTarget&, bool, int, int) override {}
    void Initialize(CustomRenderTextureTarget&, int) override {}
    void CopySecondBuffer(CustomRenderTextureTarget&) override {}
    void RenderUpdate(CustomRenderTextureTarget&, int) override {}
};

// Each test gets its own manager, but the manager pointer, the material functions and the two maps
// are global, so SetUp and TearDown must install and clear them in step.
class CustomRenderTextureTest : public RenderTargetTest
{
protected:
    void RegisterTestClasses() override
    {
        // The base fixture's classes are still needed, so the custom class is added to them rather
        // than replacing them.
        RenderTargetTest::RegisterTestClasses();
        RegisterCustomRenderTextureClass();
    }
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        m_Manager = std::make_unique<CustomRenderTextureManager>(m_Renderer);
        // Must be installed before the first MakeCustom, because a texture registers with the
        // global manager when it is loaded.
        SetCustomRenderTextureManager(m_Manager.get());
        CustomRenderTextureMaterialFunctions functions;
        // An object counts as a material when it has an entry in the hash map; an entry in the
        // texture map alone is not enough.
        functions.isMaterial = [](Object& object) { return s_MaterialHashes.count(object.GetInstanceID()) != 0; };
        functions.contentHash = [](Object& object) { return s_MaterialHashes[object.GetInstanceID()]; };
        functions.collectTextures = [](Object& object, std::vector<int32_t>& out) {
            // A material without an entry gets an empty list here, so a test sets textures only
            // where it needs them. The IDs are appended, and what the caller already collected
            // stays.
            const std::vector<int32_t>& textures = s_MaterialTextures[object.GetInstanceID()];
            out.insert(out.end(), textures.begin(), textures.end());
        };
        SetCustomRenderTextureMaterialFunctions(functions);
        // The maps outlive a test, so leftover entries could make an object of this test pass for
        // a material.
        s_MaterialHashes.clear();
        s_MaterialTextures.clear();
    }
    // The textures go first, while the manager is still installed, because destroying one takes it
    // out of the manager's lists. The global pointer is then cleared before the manager is freed,
    // so it never points at a dead object, and the base fixture is torn down last.
    void TearDown() override
    {
        // Kept by instance ID: a test may have destroyed some of them already.
        for (int32_t id : m_Owned)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyPersistentAware(object);
        m_Owned.clear();
        SetCustomRenderTextureMaterialFunctions(CustomRenderTextureMaterialFunctions());
        SetCustomRenderTextureManager(nullptr);
        m_Manager.reset();
        RenderTargetTest::TearDown();
    }
    // Sets the name and size before OnLoaded, which registers the texture. The new texture has
    // update mode 0, so loading it also queues one update request. The fixture destroys it in
    // TearDown unless the test has done so already.
    CustomRenderTexture* MakeCustom(int width, int height, const char* name = "Ripples")
    {
        CustomRenderTexture* texture = NewObject<CustomRenderTexture>();
        texture->SetName(name);
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Owned.push_back(texture->GetInstanceID());
        return texture;
    }
    // A "material": any object the stand-in functions answer for.
    Object* MakeMaterial(uint32_t hash)
    {
        TestTexture* object = NewObject<TestTexture>();
        m_Owned.push_back(object->GetInstanceID());
        // This entry is what makes the object a material; changing the value later plays the part
        // of an edited material.
        s_MaterialHashes[object->GetInstanceID()] = hash;
        return object;
    }
    static UpdateZoneInfo Zone(float x, float y, float size, int32_t pass = -1, bool swap = false)
    {
        UpdateZoneInfo zone;
        // Centre 0.5 and size 1 in z span the whole depth, so the tests vary only x and y.
        zone.updateZoneCenter = Vector3f(x, y, 0.5f);
        zone.updateZoneSize = Vector3f(size, size, 1.0f);
        zone.passIndex = pass;
        zone.needSwap = swap;
        return zone;
    }
    // Flattens each command to {pass, zone count, swap as 0 or 1}, so that whole lists can be
    // compared with plain literals.
    static std::vector<std::vector<int>> Commands(const CustomRenderTexture& texture)
    {
        std::vector<std::vector<int>> commands;
        for (const CustomRenderTextureUpdateCommand& command : texture.GetUpdateCommands())
            commands.push_back({command.passIndex, command.zoneCount, command.swap});
        return commands;
    }

    IdleCustomRenderer m_Renderer;
    // Declared after m_Renderer, to which it keeps a reference, so the renderer is the last of the
    // two to be destroyed.
    std::unique_ptr<CustomRenderTextureManager> m_Manager;
    std::vector<int32_t> m_Owned;
};

// Zones become batches of at most 16 zones of one pass; a zone needing the second buffer
// copied starts its own; no zones draw one covering the texture.
TEST_F(CustomRenderTextureTest, ZonesFormCommandsByPassSwapAndCount)
{
    struct Case
    {
        const char* name;
        std::vector<UpdateZoneInfo> zones;
        std::vector<std::vector<int>> commands;
    };
    std::vector<UpdateZoneInfo> twenty(20, Zone(0.5f, 0.5f, 0.1f));
    // Twenty equal zones split into 16 and 4. Pass -1 means the texture's own pass, which is 0
    // here, so zones with -1 and 0 share a command, which keeps the first zone's -1. A swap closes
    // the command before it, but the zone after it needs no copy and joins it, giving {1, 2, 1}.
    const Case cases[] = {
        {"no zones", {}, {{-1, 1, 0}}},
        {"twenty", twenty, {{-1, 16, 0}, {-1, 4, 0}}},
        {"own pass twice, then pass 2", {Zone(0.5f, 0.5f, 0.1f, -1), Zone(0.5f, 0.5f, 0.1f, 0), Zone(0.5f, 0.5f, 0.1f, 2)}, {{-1, 2, 0}, {2, 1, 0}}},
        {"a swap in the middle", {Zone(0.5f, 0.5f, 0.1f, 1), Zone(0.5f, 0.5f, 0.1f, 1, true), Zone(0.5f, 0.5f, 0.1f, 1)}, {{1, 1, 0}, {1, 2, 1}}},
    };
    for (const Case& c : cases)
    {
        // A new texture for each case builds its zones at its first PrepareFrame, so nothing
        // carries over from the case before.
        CustomRenderTexture* texture = MakeCustom(64, 64);
        texture->m_UpdateZones = c.zones;
        texture->PrepareFrame(0.0f);
        EXPECT_EQ(Commands(*texture), c.commands) << c.name;
        EXPECT_EQ(texture->GetZoneCenters().size(), c.zones.empty() ? 1u : c.zones.size()) << c.name;
    }
    CustomRenderTexture* plain = MakeCustom(64, 64);
    plain->PrepareFrame(0.0f);
    // The zone made up for an empty list is centred at 0.5 with size 1 on every axis; the w of the
    // second array holds the rotation.
    EXPECT_EQ(plain->GetZoneCenters()[0], Vector4f(0.5f, 0.5f, 0.5f, 0.0f));
    EXPECT_EQ(plain->GetZoneSizesAndRotations()[0], Vector4f(1, 1, 1, 0));
    EXPECT_EQ(plain->GetZonePrimitiveIDs()[0], 0.0f);
}

// A zone crossing an edge is drawn again on the other side when wrapping is on; pixel
// space shifts by the texture size.
TEST_F(CustomRenderTextureTest, WrappedZonesAreDrawnAgainAcrossTheEdge)
{
    struct Case
    {
        bool pixels;
        UpdateZoneInfo zone;
        std::vector<Vector4f> centers;
    };
    // A zone at 0.95 of size 0.2 ends at 1.05, so a copy is drawn at -0.05. The corner zone
    // crosses the left edge (-0.05) and the upper y edge (1.05), which takes a copy for x, one for
    // y and one for both: four in all, with the x shift changing first. In pixels, 120 plus 10
    // passes the width of 128, so the copy sits at 120 - 128 = -8. The last zone crosses nothing
    // and stays single.
    const Case cases[] = {
        {false, Zone(0.95f, 0.5f, 0.2f), {Vector4f(0.95f, 0.5f, 0.5f, 0), Vector4f(0.95f - 1.0f, 0.5f, 0.5f, 0)}},
        {false, Zone(0.05f, 0.95f, 0.2f),
         {Vector4f(0.05f, 0.95f, 0.5f, 0), Vector4f(1.05f, 0.95f, 0.5f, 0), Vector4f(0.05f, -0.05f, 0.5f, 0), Vector4f(1.05f, -0.05f, 0.5f, 0)}},
        {true, Zone(120.0f, 32.0f, 20.0f), {Vector4f(120, 32, 0.5f, 0), Vector4f(-8, 32, 0.5f, 0)}},
        {false, Zone(0.5f, 0.5f, 0.2f), {Vector4f(0.5f, 0.5f, 0.5f, 0)}},
    };
    for (const Case& c : cases)
    {
        CustomRenderTexture* texture = MakeCustom(128, 64);
        texture->m_WrapUpdateZones = true;
        // Both fields are set together, so the zones count as already stored in that space and are
        // not converted.
        texture->m_UpdateZoneSpace = texture->m_CurrentUpdateZoneSpace = c.pixels ? 1 : 0;
        texture->m_UpdateZones = {c.zone};
        texture->PrepareFrame(0.0f);
        const std::vector<Vector4f>& centers = texture->GetZoneCenters();
        // The sizes must agree before the loop below indexes both lists.
        ASSERT_EQ(centers.size(), c.centers.size()) << c.zone.updateZoneCenter.x;
        for (size_t i = 0; i < centers.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(centers[i][k], c.centers[i][k], 1e-5f) << c.zone.updateZoneCenter.x << " zone " << i;
        for (float id : texture->GetZonePrimitiveIDs())
            EXPECT_EQ(id, 0.0f) << "every copy keeps the zone's primitive id";
    }
}

// Changing the zone space converts the stored zones; a pixel-space texture without zones
// covers itself in pixels.
TEST_F(CustomRenderTextureTest, TheZoneSpaceConvertsStoredZones)
{
    CustomRenderTexture* texture = MakeCustom(256, 128);
    texture->m_UpdateZones = {Zone(0.5f, 0.5f, 0.25f)};
    // Only the wanted space changes; m_CurrentUpdateZoneSpace still names the space the zones are
    // stored in. CheckConsistency converts when the two differ and then makes them equal, so
    // calling it again does not scale twice.
    texture->m_UpdateZoneSpace = 1;
    texture->m_UpdatePeriod = -3.0f;
    texture->CheckConsistency();
    // x and y scale by the width and height, 0.5 * 256 = 128 and 0.5 * 128 = 64; z scales by the
    // depth of 1 and so keeps its value.
    EXPECT_EQ(texture->m_UpdateZones[0].updateZoneCenter, Vector3f(128, 64, 0.5f));
    EXPECT_EQ(texture->m_UpdateZones[0].updateZoneSize, Vector3f(64, 32, 1));
    EXPECT_EQ(texture->m_CurrentUpdateZoneSpace, 1);
    // A negative period is raised to 0.
    EXPECT_EQ(texture->m_UpdatePeriod, 0.0f);
    texture->m_UpdateZoneSpace = 0;
    texture->CheckConsistency();
    EXPECT_EQ(texture->m_UpdateZones[0].updateZoneCenter, Vector3f(0.5f, 0.5f, 0.5f));

    texture->m_UpdateZones.clear();
    texture->m_UpdateZoneSpace = texture->m_CurrentUpdateZoneSpace = 1;
    texture->SetZonesDirty();
    texture->PrepareFrame(0.0f);
    // The implied zone is centred at half the size and spans all of it: 128 and 64, then 256 and
    // 128.
    EXPECT_EQ(texture->GetZoneCenters()[0], Vector4f(128, 64, 0.5f, 0));
    EXPECT_EQ(texture->GetZoneSizesAndRotations()[0], Vector4f(256, 128, 1, 0));
}

// A double-buffered texture keeps a second texture named after it while their
// descriptions match; a change makes a new one, turning it off releases it.
TEST_F(CustomRenderTextureTest, TheSecondBufferFollowsTheTexture)
{
    CustomRenderTexture* texture = MakeCustom(32, 32, "Water");
    texture->m_DoubleBuffered = true;
    texture->PrepareFrame(0.0f);
    RenderTexture* second = texture->GetSecondTexture();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "Water_2");
    EXPECT_EQ(second->GetHideFlags(), 61u);
    EXPECT_EQ(second->GetDataWidth(), 32);
    // With double buffering on, the current texture is the second buffer, the one updates are
    // drawn into.
    EXPECT_EQ(texture->GetCurrentTexture(), second);
    // Nothing in the description changed, so the same second buffer must be kept, not made again.
    texture->PrepareFrame(0.0f);
    EXPECT_EQ(texture->GetSecondTexture(), second);

    texture->Release();
    texture->SetWidth(64);
    // The ID is read now because the next PrepareFrame destroys the old buffer and leaves the
    // pointer dangling; looking the ID up afterwards is still valid.
    const int32_t oldID = second->GetInstanceID();
    texture->PrepareFrame(0.0f);
    ASSERT_NE(texture->GetSecondTexture(), nullptr);
    EXPECT_EQ(texture->GetSecondTexture()->GetDataWidth(), 64);
    EXPECT_EQ(Object::IDToPointer(oldID), nullptr) << "the old second buffer is gone";

    texture->m_DoubleBuffered = false;
    texture->PrepareFrame(0.0f);
    EXPECT_EQ(texture->GetSecondTexture(), nullptr);
    EXPECT_EQ(texture->GetCurrentTexture(), texture);
}

// A loaded texture registers with the manager and leaves it when destroyed; requests go
// to the manager unless the texture's mode ignores them.
TEST_F(CustomRenderTextureTest, TexturesRegisterAndRequestThroughTheManager)
{
    CustomRenderTexture* once = MakeCustom(16, 16);
    EXPECT_TRUE(m_Manager->IsRegistered(once->GetManagerTarget()));
    EXPECT_EQ(m_Manager->GetPendingRequestCount(), 1u) << "update mode 0 asks for one update";
    once->RequestUpdate(3);
    EXPECT_EQ(m_Manager->GetPendingRequestCount(), 4u);

    CustomRenderTexture* everyFrame = MakeCustom(16, 16);
    // Loading queued a fifth request under mode 0. The switch to every frame takes it out again
    // and the request for two more is ignored, so the count is back at the four that belong to the
    // first texture.
    everyFrame->m_UpdateMode = 1;
    everyFrame->CheckConsistency();
    everyFrame->RequestUpdate(2);
    EXPECT_EQ(m_Manager->GetPendingRequestCount(), 4u);

    EXPECT_EQ(CustomRenderTexture::FromManagerTarget(once->GetManagerTarget()), once);
    Object::DestroyPersistentAware(once);
    // Only the every-frame texture is left; the four requests of the destroyed one are gone, not
    // handed on.
    EXPECT_EQ(m_Manager->GetRegisteredCount(), 1u);
    EXPECT_EQ(m_Manager->GetPendingRequestCount(), 0u) << "its requests went with it";
}

// A texture reading another (through its initialisation texture or a material) depends on
// it, directly or through others; a changed material is found at the next frame and
// asks for one update; a dependency that goes away makes its dependents look again.
TEST_F(CustomRenderTextureTest, DependenciesAndMaterialChanges)
{
    CustomRenderTexture* base = MakeCustom(16, 16, "Base");
    CustomRenderTexture* middle = MakeCustom(16, 16, "Middle");
    CustomRenderTexture* top = MakeCustom(16, 16, "Top");
    middle->m_InitTexture = base;
    Object* material = MakeMaterial(7);
    // The material lists the texture that uses it as well, to show that a texture leaves itself
    // out of its dependencies.
    s_MaterialTextures[material->GetInstanceID()] = {middle->GetInstanceID(), top->GetInstanceID()};
    top->m_Material = PPtr<Object>(material->GetInstanceID());
    middle->RecordDependencies();
    top->RecordDependencies();
    EXPECT_EQ(middle->GetDependencies(), (std::set<int32_t>{base->GetInstanceID()}));
    EXPECT_EQ(top->GetDependencies(), (std::set<int32_t>{middle->GetInstanceID()})) << "a texture never depends on itself";
    EXPECT_EQ(base->GetDependents(), (std::set<int32_t>{middle->GetInstanceID()}));
    // Follows the chain: Top records only Middle, and Base is reached through Middle's own
    // dependencies.
    EXPECT_EQ(top->CollectDependencies(), (std::set<int32_t>{base->GetInstanceID(), middle->GetInstanceID()}));
    EXPECT_TRUE(top->GetManagerTarget().DependsOn(middle->GetManagerTarget()));
    EXPECT_FALSE(middle->GetManagerTarget().DependsOn(top->GetManagerTarget()));

    // Mode 2 takes requests but makes none by itself, so any new entry must come from the material
    // change. The count is read after CheckConsistency because the mode change may alter the
    // queue.
    top->m_UpdateMode = 2;
    top->CheckConsistency();
    const size_t pending = m_Manager->GetPendingRequestCount();
    top->PrepareFrame(0.0f);
    EXPECT_EQ(m_Manager->GetPendingRequestCount(), pending) << "nothing changed";
    // The recorded hash is 7, so the value 8 differs at the next PrepareFrame; that queues one
    // request and records 8.
    s_MaterialHashes[material->GetInstanceID()] = 8;
    top->PrepareFrame(0.0f);
    EXPECT_EQ(m_Manager->GetPendingRequestCount(), pending + 1);
    EXPECT_EQ(top->GetRecordedMaterialHash(), 8);

    // Middle sits between the other two, so its end must be seen on both sides: Top forgets its
    // dependencies and its recorded hash, and Base loses its dependent.
    Object::DestroyPersistentAware(middle);
    EXPECT_TRUE(top->GetDependencies().empty());
    EXPECT_EQ(top->GetRecordedMaterialHash(), 0) << "the next frame records again";
    EXPECT_TRUE(base->GetDependents().empty());
}

TEST_F(CustomRenderTextureTest, TheStoredFormRoundTrips)
{
    CustomRenderTexture* texture = MakeCustom(64, 32);
    texture->m_InitSource = 1;
    texture->m_InitColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    texture->m_UpdateMode = 2;
    texture->m_InitializationMode = 1;
    texture->m_UpdateZoneSpace = texture->m_CurrentUpdateZoneSpace = 1;
    // The two zones differ in swap and pass, so a flag read from the wrong place, or a zone read
    // with a shift, would show in the checks below.
    texture->m_UpdateZones = {Zone(3, 4, 5, 2, true), Zone(6, 7, 8)};
    texture->m_UpdatePeriod = 0.5f;
    texture->m_ShaderPass = 3;
    texture->m_CubemapFaceMask = 5;
    texture->m_DoubleBuffered = true;
    texture->m_WrapUpdateZones = true;
    StreamWriteTransfer writer;
    texture->WriteToStream(writer);
    // Not made with MakeCustom, so it is never loaded or registered; it has to be added to m_Owned
    // by hand.
    CustomRenderTexture* copy = NewObject<CustomRenderTexture>();
    m_Owned.push_back(copy->GetInstanceID());
    // Reads straight from the writer's buffer, so the writer must stay alive and unchanged until
    // ReadFromStream is done.
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    copy->ReadFromStream(reader);
    EXPECT_EQ(copy->GetDataWidth(), 64);
    EXPECT_EQ(copy->m_InitSource, 1);
    EXPECT_EQ(copy->m_InitColor, texture->m_InitColor);
    EXPECT_EQ(copy->m_UpdateMode, 2);
    EXPECT_EQ(copy->m_InitializationMode, 1);
    // Reading must set the current space too. If it stayed 0, the next CheckConsistency would take
    // the stored pixels for normalised values and turn x = 3 into 3 * 64 = 192.
    EXPECT_EQ(copy->m_CurrentUpdateZoneSpace, 1);
    ASSERT_EQ(copy->m_UpdateZones.size(), 2u);
    EXPECT_EQ(copy->m_UpdateZones[0].updateZoneCenter, Vector3f(3, 4, 0.5f));
    EXPECT_EQ(copy->m_UpdateZones[0].passIndex, 2);
    EXPECT_TRUE(copy->m_UpdateZones[0].needSwap);
    EXPECT_FALSE(copy->m_UpdateZones[1].needSwap);
    EXPECT_EQ(copy->m_UpdatePeriod, 0.5f);
    EXPECT_EQ(copy->m_ShaderPass, 3u);
    EXPECT_EQ(copy->m_CubemapFaceMask, 5u);
    EXPECT_TRUE(copy->m_DoubleBuffered);
    EXPECT_TRUE(copy->m_WrapUpdateZones);
    // The length must be a multiple of 4, so single-byte flags have to be followed by padding for
    // whatever is read next to start aligned.
    EXPECT_EQ(writer.GetData().size() % 4, 0u) << "the form ends aligned";
}
} // namespace
