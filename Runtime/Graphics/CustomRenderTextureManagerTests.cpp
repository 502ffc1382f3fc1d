/*
 * Tests the custom render texture manager against a fake texture and a fake renderer, so no
 * graphics device is needed. A test sets the fields of its textures, registers them, runs
 * UpdateAll with a chosen frame number and delta, and reads back what the renderer recorded. The
 * renderer keeps two views of a pass: a text log of the steps in call order, and the target that
 * was bound last. The slice selection and the dependency sort are static, so their tests call them
 * directly on hand-made input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Graphics/CustomRenderTextureManager.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Answers from public fields, which a test sets before it registers the texture. Both modes
// default to 2 (only on request), so a registered texture draws nothing until a test changes a
// mode or makes a request.
class FakeCustomTexture : public CustomRenderTextureTarget
{
public:
    const char* GetName() const override { return name.c_str(); }
    int GetInitializationMode() const override { return initializationMode; }
    int GetUpdateMode() const override { return updateMode; }
    float GetUpdatePeriod() const override { return period; }
    bool IsZoneSpacePixels() const override { return pixels; }
    bool IsDoubleBuffered() const override { return doubleBuffered; }
    int GetDimension() const override { return dimension; }
    int GetWidth() const override { return 4; }
    int GetHeight() const override { return 4; }
    int GetDepth() const override { return depth; }
    uint32_t GetCubemapFaceMask() const override { return faceMask; }
    const std::vector<CustomRenderTextureZone>& GetUpdateZones() const override { return zones; }
    bool HasMaterial() const override { return true; }
    const char* GetMaterialName() const override { return "Ripples"; }
    bool MaterialUsesGrabPass() const override { return grabPass; }
    // Tied to initGrabPass: the fake has an initialisation material just when a test wants that
    // material's grab pass rejected.
    bool HasInitializationMaterial() const override { return initGrabPass; }
    const char* GetInitializationMaterialName() const override { return "Seed"; }
    bool InitializationMaterialUsesGrabPass() const override { return initGrabPass; }
    void RefreshResources() override { ++refreshes; }
    bool DependsOn(const CustomRenderTextureTarget& other) const override
    {
        // Compares addresses, so reads must point at the very objects that are registered or
        // sorted.
        return std::find(reads.begin(), reads.end(), &other) != reads.end();
    }

    std::string name = "Water";
    int initializationMode = 2;
    int updateMode = 2;
    float period = 0.0f;
    bool pixels = false;
    bool doubleBuffered = false;
    int dimension = k2D;
    int depth = 1;
    uint32_t faceMask = 0x3F;
    std::vector<CustomRenderTextureZone> zones;
    bool grabPass = false;
    bool initGrabPass = false;
    int refreshes = 0;
    std::vector<const CustomRenderTextureTarget*> reads;
};

// Records every device step as text.
class RecordingCustomRenderer : public CustomRenderTextureRenderer
{
public:
    void* GetActiveTarget() override { return active; }
    void RestoreTarget(void* target) override
    {
        active = target;
        steps.push_back("restore");
    }
    void BindTarget(CustomRenderTextureTarget& texture, bool secondBuffer, int face, int slice) override
    {
        // Keeps the texture's address as the bound target, so a pass that forgot to restore would
        // leave active different from the value saved before it.
        active = &texture;
        // The step reads name, optional "second", cube face, depth slice: "bind Doubled second -1
        // 0" is the second buffer of a texture without faces, at slice 0.
        steps.push_back(std::string("bind ") + texture.GetName() + (secondBuffer ? " second" : "") + " " + std::to_string(face) + " " +
                        std::to_string(slice));
    }
    void Initialize(CustomRenderTextureTarget& texture, int index) override { steps.push_back(std::string("init ") + texture.GetName() + " " + std::to_string(index)); }
    void CopySecondBuffer(CustomRenderTextureTarget& texture) override { steps.push_back(std::string("copy ") + texture.GetName()); }
    void RenderUpdate(CustomRenderTextureTarget& texture, int index) override
    {
        steps.push_back(std::string("update ") + texture.GetName() + " " + std::to_string(index));
        ++updates;
    }
    int Count(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& step : steps)
            count += step.compare(0, prefix.size(), prefix) == 0;
        return count;
    }

    // A non-null handle that is only compared, never dereferenced, and stands for whatever was
    // bound before the pass.
    void* active = reinterpret_cast<void*>(0x1);
    std::vector<std::string> steps;
    int updates = 0;
};

// Covers the full width and height with the texture's own pass (-1), leaving the z range as the
// one thing that decides which slices are hit.
CustomRenderTextureZone Zone(float centerZ, float sizeZ) { return {0.5f, 0.5f, centerZ, 1.0f, 1.0f, sizeZ, 0.0f, 0, -1}; }

class CustomRenderTextureManagerTest : public ::testing::Test
{
protected:
    RecordingCustomRenderer m_Renderer;
    // Declared after m_Renderer because members are constructed in order and the manager keeps a
    // reference to the renderer.
    CustomRenderTextureManager m_Manager{m_Renderer};
};

TEST_F(CustomRenderTextureManagerTest, UpdateIndicesByKind)
{
    struct Case
    {
        const char* name;
        int dimension, depth;
        uint32_t mask;
        bool pixels;
        std::vector<CustomRenderTextureZone> zones;
        std::vector<int> indices;
    };
    // A zone covers centre minus to plus half its size, scaled by the depth unless it is in
    // pixels. At depth 8, centre 0.5 and size 0.25 give 0.375 to 0.625, or 3 to 5, so slices 3 and
    // 4. Two zones give one range from the lowest start to the highest end, so slices 2 to 5 are
    // included though neither zone touches them. Centre 1 and size 1 reach 4 to 12 and are cut at
    // 8; centre -0.25 and size 0.5 end at 0 and leave nothing.
    const Case cases[] = {
        {"2D", CustomRenderTextureTarget::k2D, 1, 0, false, {}, {0}},
        {"cube mask 0b000101", CustomRenderTextureTarget::kCube, 1, 0x5, false, {}, {0, 2}},
        {"3D without zones", CustomRenderTextureTarget::k3D, 3, 0, false, {}, {0, 1, 2}},
        {"3D zone at 0.5 of size 0.25", CustomRenderTextureTarget::k3D, 8, 0, false, {Zone(0.5f, 0.25f)}, {3, 4}},
        {"3D two zones span their union", CustomRenderTextureTarget::k3D, 8, 0, false, {Zone(0.125f, 0.25f), Zone(0.875f, 0.25f)}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"3D pixel zone", CustomRenderTextureTarget::k3D, 8, 0, true, {Zone(2.0f, 2.0f)}, {1, 2}},
        {"3D zone past the depth is clipped", CustomRenderTextureTarget::k3D, 8, 0, false, {Zone(1.0f, 1.0f)}, {4, 5, 6, 7}},
        {"3D zone below 0 is clipped", CustomRenderTextureTarget::k3D, 8, 0, false, {Zone(-0.25f, 0.5f)}, {}},
        {"3D empty zone", CustomRenderTextureTarget::k3D, 8, 0, false, {Zone(0.5f, 0.0f)}, {}},
    };
    for (const Case& c : cases)
    {
        FakeCustomTexture texture;
        texture.dimension = c.dimension;
        texture.depth = c.depth;
        texture.faceMask = c.mask;
        texture.pixels = c.pixels;
        texture.zones = c.zones;
        EXPECT_EQ(CustomRenderTextureManager::GetUpdateIndices(texture), c.indices) << c.name;
    }
}

TEST_F(CustomRenderTextureManagerTest, ThePassRunsOnceAFrameUnlessForced)
{
    FakeCustomTexture texture;
    texture.updateMode = 1;
    m_Manager.Register(texture);
    m_Manager.UpdateAll(1, 0.016f, false);
    // Same frame number, so this call is skipped; the forced call below draws although the frame
    // is still 1, which makes two updates in all.
    m_Manager.UpdateAll(1, 0.016f, false);
    EXPECT_EQ(m_Renderer.updates, 1);
    m_Manager.UpdateAll(1, 0.016f, true);
    EXPECT_EQ(m_Renderer.updates, 2);
    EXPECT_EQ(texture.updateCount, 2);
    // Registration queued one refresh of its resources.
    EXPECT_EQ(texture.refreshes, 1);
}

TEST_F(CustomRenderTextureManagerTest, AnUpdatePeriodWaitsForTheSummedDelta)
{
    FakeCustomTexture texture;
    texture.updateMode = 1;
    texture.period = 0.5f;
    m_Manager.Register(texture);
    // The running sums are 0.25, 0.375 and 0.5, so the third frame reaches the period exactly and
    // draws; the sum then starts again and the last 0.25 is too little. These fractions are exact
    // in binary, so the comparison at the limit does not depend on rounding.
    const float deltas[] = {0.25f, 0.125f, 0.125f, 0.25f};
    const int expected[] = {0, 0, 1, 1};
    for (int frame = 0; frame < 4; ++frame)
    {
        m_Manager.UpdateAll(frame, deltas[frame], false);
        EXPECT_EQ(m_Renderer.updates, expected[frame]) << frame;
    }
}

TEST_F(CustomRenderTextureManagerTest, RequestsRenderOncePerRequestAndEmptyTheList)
{
    FakeCustomTexture texture;
    texture.updateMode = 2;
    m_Manager.Register(texture);
    m_Manager.RequestUpdate(texture, 3);
    // Registering in mode 2 queues nothing itself, so all three entries come from the request, one
    // for each count.
    EXPECT_EQ(m_Manager.GetPendingRequestCount(), 3u);
    m_Manager.UpdateAll(1, 0.0f, false);
    EXPECT_EQ(m_Renderer.updates, 3);
    m_Manager.UpdateAll(2, 0.0f, false);
    EXPECT_EQ(m_Renderer.updates, 3);
    // A texture that updates every frame takes no requests.
    FakeCustomTexture everyFrame;
    everyFrame.updateMode = 1;
    m_Manager.RequestUpdate(everyFrame, 2);
    EXPECT_EQ(m_Manager.GetPendingRequestCount(), 0u);
}

TEST_F(CustomRenderTextureManagerTest, InitialisationAndUpdateBindTargetsAndRestoreThePrevious)
{
    FakeCustomTexture plain, doubled;
    plain.name = "Plain";
    // Plain keeps update mode 2, so it appears among the initialisations but not among the
    // updates.
    plain.initializationMode = 0;
    doubled.name = "Doubled";
    doubled.initializationMode = 0;
    doubled.updateMode = 0;
    doubled.doubleBuffered = true;
    m_Manager.Register(plain);
    m_Manager.Register(doubled);
    void* before = m_Renderer.active;
    m_Manager.UpdateAll(1, 0.0f, false);
    // All initialisations come before all updates, and each phase ends with its own restore. A
    // double-buffered texture is initialised in both buffers, the second one first. Its update
    // first copies the second buffer into the texture, so the last result can be read there while
    // the new one is drawn into the second buffer.
    const std::vector<std::string> expected = {
        "bind Plain -1 0",          "init Plain 0", "bind Doubled second -1 0", "init Doubled 0", "bind Doubled -1 0", "init Doubled 0", "restore",
        "copy Doubled",             "bind Doubled second -1 0", "update Doubled 0", "restore",
    };
    EXPECT_EQ(m_Renderer.steps, expected);
    EXPECT_EQ(m_Renderer.active, before);

    // Initialising only a plain texture still puts the previous target back.
    m_Renderer.steps.clear();
    m_Manager.RequestInitialize(plain);
    m_Manager.UpdateAll(2, 0.0f, false);
    EXPECT_EQ(m_Renderer.steps.back(), "restore");
    EXPECT_EQ(m_Renderer.active, before);
}

TEST_F(CustomRenderTextureManagerTest, GrabPassMaterialsKeepTheTextureOut)
{
    FakeCustomTexture grab, initGrab;
    grab.grabPass = true;
    initGrab.initGrabPass = true;
    // Created before Register, since that is where the messages are logged.
    LogCapture log;
    m_Manager.Register(grab);
    m_Manager.Register(initGrab);
    EXPECT_EQ(m_Manager.GetRegisteredCount(), 0u);
    EXPECT_TRUE(log.Contains("Material Ripples used in Custom Render Texture Water uses Grab Pass which is not allowed with Custom Render Texture. "
                             "Texture will not be rendered."));
    EXPECT_TRUE(log.Contains("Initialization Material Seed used in Custom Render Texture Water uses Grab Pass which is not allowed with Custom Render "
                             "Texture. Texture will not be rendered."));

    // Unregistering takes a texture out of every list.
    FakeCustomTexture texture;
    // Mode 0 for both queues an initialisation and one update, and the request adds two more
    // updates. The empty step list shows that none of them outlived Unregister, and that a pass
    // with no work does not even bind or restore a target.
    texture.initializationMode = 0;
    texture.updateMode = 0;
    m_Manager.Register(texture);
    m_Manager.RequestUpdate(texture, 2);
    m_Manager.Unregister(texture);
    m_Manager.UpdateAll(1, 0.0f, false);
    EXPECT_TRUE(m_Renderer.steps.empty());
    EXPECT_EQ(m_Manager.GetRegisteredCount(), 0u);
}
TEST_F(CustomRenderTextureManagerTest, TexturesUpdateAfterTheTexturesTheyRead)
{
    FakeCustomTexture blur, source, composite, loopA, loopB;
    blur.name = "Blur";
    source.name = "Source";
    composite.name = "Composite";
    loopA.name = "LoopA";
    loopB.name = "LoopB";
    blur.reads = {&source};
    // Composite reads Source both directly and through Blur, so it can be placed only after both.
    composite.reads = {&blur, &source};
    loopA.reads = {&loopB};
    loopB.reads = {&loopA};
    // Registered reader first: every-frame updates still run source, blur, composite.
    for (FakeCustomTexture* texture : {&composite, &blur, &source})
    {
        texture->updateMode = 1;
        m_Manager.Register(*texture);
    }
    m_Manager.UpdateAll(1, 0.016f, false);
    std::vector<std::string> updates;
    for (const std::string& step : m_Renderer.steps)
        if (step.compare(0, 7, "update ") == 0)
            updates.push_back(step);
    EXPECT_EQ(updates, (std::vector<std::string>{"update Source 0", "update Blur 0", "update Composite 0"}));

    // Textures reading each other keep their order rather than waiting for ever; the
    // others go ahead as soon as what they read is placed.
    std::vector<CustomRenderTextureTarget*> list = {&loopA, &source, &loopB, &blur};
    // On the way through the list LoopA waits for LoopB, Source is free, LoopB waits for LoopA,
    // and Blur can follow Source. Only the pair is left, and it is appended in its given order,
    // LoopA before LoopB.
    CustomRenderTextureManager::SortByDependency(list);
    EXPECT_EQ(list, (std::vector<CustomRenderTextureTarget*>{&source, &blur, &loopA, &loopB}));
}
}  // namespace
