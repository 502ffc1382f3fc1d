/*
 * Runs a compositor layer manager against a fake texture maker and checks registration, the turn
 * of textures, layer updates and the submission at frame end. The fixture hands each test a
 * manager that is reset, configured for four layers of three textures and open for registration.
 * The fake returns addresses inside its own array, so a pointer tells which texture it is by order
 * of making. The plug-in callbacks are free functions without user data, so they speak to the
 * tests through s_Submitted and s_Accept, which the fixture sets back each time.
 */
#include "Modules/XR/VR/XRCompositorLayerManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Modules/XR/VR/VRDeviceRecords.h"

namespace
{
// Layer textures as plain numbered records: what was made, under which name, what was freed.
class NumberedLayerTextures final : public VRCompositorLayerTextures
{
public:
    void* Make(const VRCompositorLayerTextureDesc& desc, const char* name, bool& created) override
    {
        // Returns before anything is recorded, so a failed attempt takes no number and leaves
        // created as the caller had it.
        if (failMake)
            return nullptr;
        made.push_back({desc, name});
        // With failCreate the caller still gets a pointer, so it holds a texture that it has to
        // free.
        created = !failCreate;
        // The slot index is the position in made. Numbers are not reused after Free, so one test
        // can make at most 64 textures.
        return &slots[made.size() - 1];
    }
    // Pointer difference turns the texture back into its number, &slots[3] into 3; this holds only
    // for pointers that Make returned.
    void Free(void* texture) override { freed.push_back(static_cast<int*>(texture) - slots); }
    // One byte past the slot, so a native pointer never equals a texture pointer and a mix-up of
    // the two shows in the submitted records.
    void* GetNativePointer(void* texture) override { return static_cast<char*>(texture) + 1; }

    struct Made
    {
        VRCompositorLayerTextureDesc desc;
        std::string name;
    };
    std::vector<Made> made;
    std::vector<long> freed;
    int slots[64] = {};
    bool failMake = false;
    bool failCreate = false;
};

std::vector<VRCompositorLayerSubmission> s_Submitted;
bool s_Accept = true;
bool AcceptLayers(int32_t) { return s_Accept; }
void SubmitLayers(const void* layers, int32_t count)
{
    const auto* records = static_cast<const VRCompositorLayerSubmission*>(layers);
    // Copies the records, so the tests can read them after the callback has returned.
    s_Submitted.assign(records, records + count);
}

class XRCompositorLayerManagerTest : public ::testing::Test
{
protected:
    XRCompositorLayerManagerTest()
    {
        // Zeroing leaves both plug-in callbacks null; a test that needs one sets it itself.
        std::memset(&configuration, 0, sizeof(configuration));
        configuration.maxCompositorLayers = 4;
        configuration.texturesPerCompositorLayer = 3;
        s_Submitted.clear();
        s_Accept = true;
        // The order matters: Reset puts the layer maximum to zero and closes registration, so
        // configuring and opening must come after it.
        manager.Reset();
        manager.Configure(configuration);
        manager.SetRegistrationOpen(true);
    }
    // The count is passed apart from the entries, so that a test can ask for more layers than the
    // array holds.
    bool Register(std::vector<VRCompositorLayerEntry> entries, int32_t count)
    {
        // The request points into the by-value vector, which lives until this function returns.
        const VRCompositorLayerRequest request = {entries.data(), int32_t(entries.size())};
        return manager.Register(&request, count, configuration);
    }

    // Declared before the manager, which binds a reference to it; members die in reverse order, so
    // the textures outlive the manager.
    NumberedLayerTextures textures;
    XRCompositorLayerManager manager{textures};
    VRDeviceConfiguration configuration;
};

// Width 128, height 64, antialiasing 2 and colour format index 0.
const VRCompositorLayerEntry kSmall = {128, 64, 2, 0};
} // namespace

TEST_F(XRCompositorLayerManagerTest, LayersRegisterOnlyWhileOpenAndWithinTheManagersMaximum)
{
    // Starts at -1, so that reading 0 afterwards proves GetCounts wrote it.
    int32_t format = -1;
    EXPECT_EQ(manager.GetCounts(&format), 4);
    EXPECT_EQ(format, 0);
    {
        LogCapture log;
        manager.SetRegistrationOpen(false);
        EXPECT_FALSE(Register({kSmall}, 1));
        EXPECT_TRUE(log.Contains("XRCompositorLayerManager: Not valid time for layer registration."));
        manager.SetRegistrationOpen(true);
    }
    {
        LogCapture log;
        // Asking for too many layers is logged but still succeeds: five are cut to four, and 4 x 3
        // gives the twelve textures.
        ASSERT_TRUE(Register({kSmall, kSmall, kSmall, kSmall, kSmall}, 5));
        EXPECT_TRUE(log.Contains("XRCompositorLayerManager: More layers requested (5) to be registered than manager supports (4)."));
        EXPECT_EQ(manager.GetRegisteredCount(), 4);
        ASSERT_EQ(textures.made.size(), 12u) << "three textures for each of four layers";
        // Layers are filled one after the other with three buffers each, so number 5 = 1 * 3 + 2
        // is buffer 2 of layer 1.
        EXPECT_EQ(textures.made[5].name, "XRLayer_idx1_buf2");
        EXPECT_EQ(textures.made[0].desc.width, 128);
        EXPECT_EQ(textures.made[0].desc.antiAliasing, 2);
    }
    {
        LogCapture log;
        // The count claims three but the array holds two, so the smaller number wins.
        ASSERT_TRUE(Register({kSmall, kSmall}, 3));
        EXPECT_TRUE(log.Contains("XRCompositorLayerManager: More layers requested (3) to be registered than in the registration array (2)."));
        EXPECT_EQ(manager.GetRegisteredCount(), 2);
        EXPECT_EQ(textures.made.size(), 12u) << "the same sizes keep their textures";
    }
    s_Accept = false;
    configuration.acceptCompositorLayers = &AcceptLayers;
    // The same entry was accepted before, so only the callback's answer makes this fail. The count
    // falls from 2 to 0: a refusal also drops the layers registered earlier.
    EXPECT_FALSE(Register({kSmall}, 1)) << "the plug-in refuses";
    EXPECT_EQ(manager.GetRegisteredCount(), 0);
}

TEST_F(XRCompositorLayerManagerTest, ABadColourFormatOrTextureFailsTheWholeRegistration)
{
    // Gives layer 0 its three textures, which the freed counts below build on.
    ASSERT_TRUE(Register({kSmall}, 1));
    {
        LogCapture log;
        // Entry 0 is valid and entry 1 names colour format index 1, so the message carries request
        // index #1.
        EXPECT_FALSE(Register({kSmall, {64, 64, 1, 1}}, 2));
        EXPECT_TRUE(log.Contains("XRCompositorLayerManager: Invalid color format index (1) in registration request index #1."));
        EXPECT_EQ(manager.GetRegisteredCount(), 0) << "also the entry before it";
    }
    {
        LogCapture log;
        textures.failMake = true;
        // A new size forces new textures. The failed Make adds nothing to free, so the three freed
        // are those of the first registration.
        EXPECT_FALSE(Register({{512, 512, 1, 0}}, 1));
        EXPECT_TRUE(log.Contains("XRCompositorLayer: Failed to create compositor layer texture (layer 0, RT 0)."));
        EXPECT_EQ(textures.freed.size(), 3u) << "the layer's old textures went first";
    }
    {
        LogCapture log;
        textures.failMake = false;
        textures.failCreate = true;
        // Three freed before plus this one gives four. Had the manager gone on to the other two
        // buffers, the count would be six, so it stops at the first failure.
        EXPECT_FALSE(Register({{256, 128, 1, 0}}, 1));
        EXPECT_EQ(log.Records().size(), 0u) << "a texture that was made but not created fails quietly";
        EXPECT_EQ(textures.freed.size(), 4u) << "and is freed";
    }
}

TEST_F(XRCompositorLayerManagerTest, TexturesComeInTurnAndFrameEndSubmitsEachLayersPose)
{
    // Layer 0 gets slots 0 to 2 and layer 1 gets slots 3 to 5.
    ASSERT_TRUE(Register({kSmall, kSmall}, 2));
    std::vector<void*> turns;
    for (int i = 0; i < 4; ++i)
        turns.push_back(manager.GetNextTexture(0));
    // The turn moves on before the texture is returned, so the first call gives slot 1 and the
    // third wraps round to slot 0.
    EXPECT_EQ(turns, (std::vector<void*>{&textures.slots[1], &textures.slots[2], &textures.slots[0], &textures.slots[1]}));
    {
        LogCapture log;
        // Two layers are registered, so 2 is the first index out of range.
        EXPECT_EQ(manager.GetNextTexture(2), nullptr);
        EXPECT_TRUE(log.Contains("XRCompositorLayerManager: Invalid layer index (2) for texture request."));
    }

    VRCompositorLayerUpdate update = {};
    // Slot 1 is what the last of the four turns returned, so it is the texture layer 0 expects.
    update.texture = &textures.slots[1];
    update.position[2] = -3.0f;
    update.scale[0] = 2.0f;
    update.rotation[3] = 1.0f;
    update.flag = 7;
    update.byteFlag = 1;
    manager.Update(0, update);
    {
        LogCapture log;
        // Slot 5 does belong to layer 1, but no turn was taken there and its current texture is
        // still slot 3. A layer accepts only its current texture.
        update.texture = &textures.slots[5];
        manager.Update(1, update);
        EXPECT_TRUE(log.Contains("XRCompositorLayer: Incorrect target texture for layer index (1) in update layer request."));
        manager.Update(-1, update);
        EXPECT_TRUE(log.Contains("XRCompositorLayerManager: Invalid layer index (-1) in update layer request."));
    }

    manager.Submit(configuration);
    EXPECT_TRUE(s_Submitted.empty()) << "no plug-in callback";
    configuration.submitCompositorLayers = &SubmitLayers;
    manager.Submit(configuration);
    ASSERT_EQ(s_Submitted.size(), 2u);
    EXPECT_EQ(s_Submitted[0].nativeTexture, reinterpret_cast<char*>(&textures.slots[1]) + 1);
    EXPECT_EQ(s_Submitted[0].position[2], -3.0f);
    EXPECT_EQ(s_Submitted[0].flag, 7);
    EXPECT_EQ(s_Submitted[1].scale[0], 2.0f) << "the values stay despite the wrong texture";
    // Layer 1 submits its current texture, slot 3, and not the slot 5 named in the rejected
    // update.
    EXPECT_EQ(s_Submitted[1].nativeTexture, reinterpret_cast<char*>(&textures.slots[3]) + 1);
}

TEST_F(XRCompositorLayerManagerTest, AnInvalidTextureCountPerLayerIsOneAndResetEndsEverything)
{
    // Three textures per layer were accepted by the other tests; four is refused.
    configuration.texturesPerCompositorLayer = 4;
    {
        LogCapture log;
        manager.Configure(configuration);
        EXPECT_TRUE(log.Contains("XRCompositorLayerManager: Requested layer RenderTexture count (4) is invalid, reset to 1."));
    }
    ASSERT_TRUE(Register({{32, 32, 1, 0}}, 1));
    // With a single texture the turn wraps onto itself, so two calls give the same pointer.
    EXPECT_EQ(manager.GetNextTexture(0), manager.GetNextTexture(0)) << "one texture";
    manager.Reset();
    // The out pointer may be null when only the maximum is wanted.
    EXPECT_EQ(manager.GetCounts(nullptr), 0);
    EXPECT_EQ(manager.GetRegisteredCount(), 0);
    EXPECT_FALSE(manager.IsRegistrationOpen());
    // One layer with one texture was made, and Reset frees it.
    EXPECT_EQ(textures.freed.size(), 1u);
}
