// The sprite animation reader over small documents built here: clip length and layer
// frames from the settings, layer slots by index, key change flags, lookups past the
// ends, and the errors a document gets when it does not fit its own counts, indices and
// references.

#include "Game/Core/SpriteAnimation/SpriteAnimationXmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Game::Core::SpriteAnimationFile;
using Game::Core::SpriteAnimationXmlReader;
using Game::Core::SpriteKeyFrame;
using Game::Core::SpriteLayerData;

// Values in the document's own units, so the defaults of 100 percent read as scale 1 and opacity 1
// and give a visible key.
struct KeyText
{
    float x = 0;
    float scale = 100;
    float opacity = 100;
    float rotation = 0;
};

// The anchor, the y position and the y and z scale are the same for all keys built here, so
// differences between keys come from the fields of KeyText alone.
std::string KeyElement(int frame, const KeyText& key)
{
    return "<key frame=\"" + std::to_string(frame) + "\"><image>" +
           "<property name=\"anchor\" x=\"1\" y=\"2\" z=\"0\"/>" +
           "<property name=\"position\" x=\"" + std::to_string(key.x) + "\" y=\"5\" z=\"0\"/>" +
           "<property name=\"scale\" x=\"" + std::to_string(key.scale) + "\" y=\"100\" z=\"100\"/>" +
           "<property name=\"rotation\" value=\"" + std::to_string(key.rotation) + "\"/>" +
           "<property name=\"opacity\" value=\"" + std::to_string(key.opacity) + "\"/>" +
           "</image></key>";
}

// The extra text carries the type and its id or image, which lets a test leave one out or give an
// unknown type. The name is made from the index, so an error about layer 5 quotes "layer5".
std::string LayerElement(int index, const std::string& keys = "", const std::string& extra = "type=\"image\" image=\"arm.png\"",
                         const std::string& parent = "none", const std::string& start = "0", const std::string& end = "1")
{
    return "<layer " + extra + " index=\"" + std::to_string(index) + "\" parent=\"" + parent +
           "\" width=\"20\" height=\"40\" name=\"layer" + std::to_string(index) + "\" mode=\"Normal\" start=\"" + start +
           "\" end=\"" + end + "\">" + keys + "</layer>";
}

// The frame count goes into both the root settings and those of the main clip, while the duration
// stands in the root alone. The list element is present even when it is empty, because the reader
// requires it.
std::string Document(const std::string& mainLayers, const std::string& frameDuration = "0.033333335", int frameCount = 60,
                     const std::string& listed = "")
{
    return "<animation><settings frameDuration=\"" + frameDuration + "\" frameCount=\"" + std::to_string(frameCount) +
           "\" value=\"1\"/>" + "<composition id=\"1\" width=\"200\" height=\"100\"><settings frameCount=\"" +
           std::to_string(frameCount) + "\"/>" + mainLayers + "</composition><compositions>" + listed +
           "</compositions></animation>";
}

// A failed read is recorded with its reason and null is returned. The callers then stop with
// ASSERT_NE before using the file, which a fatal assertion could not do from a function that
// returns a value.
std::unique_ptr<SpriteAnimationFile> Read(const std::string& xml)
{
    std::string error;
    std::unique_ptr<SpriteAnimationFile> file = SpriteAnimationXmlReader::ParseFile(xml, &error);
    EXPECT_NE(nullptr, file) << error;
    return file;
}

TEST(SpriteAnimationXmlReaderTest, ClipLengthIsFrameDurationTimesFrameCount)
{
    std::unique_ptr<SpriteAnimationFile> file = Read(Document(LayerElement(1)));
    ASSERT_NE(nullptr, file);
    // 0.033333335 times 60 is 2 up to float rounding, hence the tolerance.
    EXPECT_NEAR(2.0f, file->MainClip->Length, 1e-6f);
    EXPECT_EQ(60, file->MainClip->FrameCount);
    EXPECT_EQ(200.0f, file->MainClip->Width);
    EXPECT_EQ(1.0f, file->SettingValue);
    // The duration can still be asked for after the read has finished.
    EXPECT_FLOAT_EQ(0.033333335f, SpriteAnimationXmlReader::CurrentFrameDuration());
}

TEST(SpriteAnimationXmlReaderTest, LayerFramesRoundHalfToEvenAndTheLastFrameIsKept)
{
    struct Case
    {
        const char* start;
        const char* end;
        int firstFrame;
        // Exclusive: the parts hide a layer from this frame on, so 10 keeps frame 9, the last of
        // the ten, on screen.
        int endFrame;
    };
    // Frames of a tenth of a second, ten of them.
    const Case cases[] = {
        {"0", "0.9", 0, 10},  // ends one frame before the clip's end: stays on the last
        {"0", "0.5", 0, 5},
        {"0.25", "0.35", 2, 4}, // 2.5 rounds to 2, 3.5 to 4
        {"0", "1.0", 0, 10},
    };
    for (const Case& c : cases)
    {
        // The duration of 0.1 and the count of 10 fix the scale: an end of 0.5 seconds lands on
        // frame 5.
        std::unique_ptr<SpriteAnimationFile> file =
            Read(Document(LayerElement(1, "", "type=\"image\" image=\"a.png\"", "none", c.start, c.end), "0.1", 10));
        ASSERT_NE(nullptr, file);
        const SpriteLayerData* layer = file->MainClip->GetLayer(1);
        EXPECT_EQ(c.firstFrame, layer->FirstFrame) << c.start << " " << c.end;
        EXPECT_EQ(c.endFrame, layer->EndFrame) << c.start << " " << c.end;
    }
}

TEST(SpriteAnimationXmlReaderTest, LayersTakeTheSlotsOfTheirIndices)
{
    std::unique_ptr<SpriteAnimationFile> file = Read(Document(LayerElement(1) + LayerElement(2) + LayerElement(5)));
    ASSERT_NE(nullptr, file);
    // The slots run from 0 to the highest index, so indices 1, 2 and 5 need six, while LayerCount
    // counts the three that are filled.
    EXPECT_EQ(6u, file->MainClip->Layers.size());
    EXPECT_EQ(3, file->MainClip->LayerCount);
    for (int slot : {0, 3, 4})
        EXPECT_EQ(nullptr, file->MainClip->GetLayer(slot)) << slot;
    for (int slot : {1, 2, 5})
        EXPECT_EQ(slot, file->MainClip->GetLayer(slot)->Index);
    // One below and one past the slots: a lookup outside the range answers null, as an empty slot
    // does.
    EXPECT_EQ(nullptr, file->MainClip->GetLayer(-1));
    EXPECT_EQ(nullptr, file->MainClip->GetLayer(6));
    // The document says arm.png, and the sprite name drops the extension.
    EXPECT_EQ("arm", file->MainClip->GetLayer(1)->SpriteName());
}

TEST(SpriteAnimationXmlReaderTest, KeysCarryChangeFlagsAgainstTheirPredecessor)
{
    KeyText base;
    KeyText nudged = base;
    // Small enough to count as no movement, yet large enough to survive std::to_string, which
    // writes six decimals.
    nudged.x = 0.005f;
    KeyText moved = base;
    moved.x = 3;
    // Copied from the moved key, so that against its predecessor just the opacity and with it the
    // visibility differ.
    KeyText hidden = moved;
    hidden.opacity = 0;
    KeyText flat = moved;
    flat.scale = 0;
    // Key 1 repeats key 0, key 2 stays within the tolerance and key 3 moves by 3 pixels. Key 6 has
    // a property group, as the reader demands, but no name it knows.
    const std::string keys = KeyElement(0, base) + KeyElement(1, base) + KeyElement(2, nudged) + KeyElement(3, moved) +
                             KeyElement(4, hidden) + KeyElement(5, flat) + "<key frame=\"6\"><image><property name=\"other\"/></image></key>";
    std::unique_ptr<SpriteAnimationFile> file = Read(Document(LayerElement(1, keys)));
    ASSERT_NE(nullptr, file);
    const SpriteLayerData* layer = file->MainClip->GetLayer(1);
    ASSERT_EQ(7, layer->KeyCount());
    const SpriteKeyFrame& first = *layer->GetKey(0);
    // With no predecessor all flags are set, so playing the first key applies everything.
    EXPECT_TRUE(first.ScaleChanged && first.AnchorChanged && first.RotationChanged && first.OpacityChanged &&
                first.PositionChanged && first.VisibilityChanged);
    EXPECT_FALSE(first.Unchanged);
    EXPECT_TRUE(first.Visible);
    // 100 times 0.01f rounds to exactly 1 in float, so an exact comparison holds here.
    EXPECT_EQ(1.0f, first.Scale.x);
    EXPECT_EQ(1.0f, first.Opacity);
    // The document's y of 5 is stored with its sign turned.
    EXPECT_EQ(-5.0f, first.FlippedPosition.y);
    EXPECT_TRUE(layer->GetKey(1)->Unchanged);
    EXPECT_FALSE(layer->GetKey(1)->PositionChanged);
    EXPECT_TRUE(layer->GetKey(2)->Unchanged) << "0.005 px is within the tolerance";
    EXPECT_TRUE(layer->GetKey(3)->PositionChanged);
    EXPECT_FALSE(layer->GetKey(3)->ScaleChanged);
    EXPECT_FALSE(layer->GetKey(4)->Visible) << "opacity 0";
    EXPECT_TRUE(layer->GetKey(4)->VisibilityChanged);
    EXPECT_FALSE(layer->GetKey(5)->Visible) << "scale 0";
    EXPECT_FALSE(layer->GetKey(6)->Visible) << "no known property keeps the zero defaults";
    // Seven keys fill 0 to 6, and the lookup past the last answers null.
    EXPECT_EQ(nullptr, layer->GetKey(7));
}

// The main clip has id 1 and shows composition 7, and its second layer hangs on the first. The
// clip in the list has a layer with index 1 too, since indices count per composition.
TEST(SpriteAnimationXmlReaderTest, ListedCompositionsAreFoundByIdButNotTheMainClip)
{
    const std::string listed = "<composition id=\"7\" width=\"10\" height=\"10\"><settings frameCount=\"60\"/>" + LayerElement(1) +
                               "</composition>";
    std::unique_ptr<SpriteAnimationFile> file =
        Read(Document(LayerElement(1, "", "type=\"composition\" id=\"7\"") + LayerElement(2, "", "type=\"image\" image=\"a.png\"", "1"), "0.1", 60, listed));
    ASSERT_NE(nullptr, file);
    ASSERT_NE(nullptr, file->FindClip(7));
    // The main clip is reached through MainClip and not by its id.
    EXPECT_EQ(nullptr, file->FindClip(1));
    EXPECT_EQ(Game::Core::SpriteLayerKind::Composition, file->MainClip->GetLayer(1)->Kind);
    EXPECT_EQ(7, file->MainClip->GetLayer(1)->ClipId);
    EXPECT_EQ(1, file->MainClip->GetLayer(2)->ParentIndex);
}

TEST(SpriteAnimationXmlReaderTest, ADocumentThatDoesNotFitItselfGetsAnErrorNamingTheElement)
{
    const std::string self = "<composition id=\"7\" width=\"10\" height=\"10\"><settings frameCount=\"1\"/>" +
                             LayerElement(1, "", "type=\"composition\" id=\"7\"") + "</composition>";
    // 7 shows 8 and 8 shows 7. The main clip refers to neither, so the case also proves that
    // listed compositions are checked when nothing shows them.
    const std::string loopA = "<composition id=\"7\" width=\"1\" height=\"1\"><settings frameCount=\"1\"/>" +
                              LayerElement(1, "", "type=\"composition\" id=\"8\"") + "</composition>";
    const std::string loopB = "<composition id=\"8\" width=\"1\" height=\"1\"><settings frameCount=\"1\"/>" +
                              LayerElement(1, "", "type=\"composition\" id=\"7\"") + "</composition>";
    struct Case
    {
        std::string xml;
        // A part of the message that names the element or the fault, so the offset in the text
        // need not be known.
        const char* expected;
    };
    // The index 2000000000 fits 32 bits and is refused for exceeding the document's length, before
    // slots are made for it. The bare animation and composition pair fails at the root's missing
    // settings, so the message names the root.
    const Case cases[] = {
        {"<animation>", "no XML"},
        {"<other/>", "missing element <animation>"},
        {"<animation><composition/></animation>", "<animation>"},
        {Document(LayerElement(1), "abc"), "frameDuration is no number"},
        {Document(LayerElement(1), "0"), "frame duration is not positive"},
        {Document(LayerElement(1), "0.1", -3), "frameCount is negative"},
        {Document(LayerElement(2000000000)), "<layer> \"layer2000000000\""},
        {Document(LayerElement(-1)), "layer index -1 out of range"},
        {Document(LayerElement(1, "", "type=\"image\" image=\"a.png\"", "9")), "parent index 9 names no layer"},
        {Document(LayerElement(1, "", "type=\"sound\"")), "unknown layer type"},
        {Document(LayerElement(1, "", "type=\"image\"")), "missing attribute image"},
        {Document(LayerElement(1, "", "type=\"composition\" id=\"4\"")), "composition 4 is not in the composition list"},
        {Document(LayerElement(1), "0.1", 60, self), "contains itself"},
        {Document(LayerElement(1), "0.1", 60, loopA + loopB), "contains itself"},
        {Document(LayerElement(1, "<key frame=\"0\"/>")), "<key>"},
        {Document(LayerElement(1, "<key frame=\"x\"><image/></key>")), "frame is no integer"},
    };
    for (const Case& c : cases)
    {
        // Fresh for each case, so that a message left by an earlier one cannot satisfy the check.
        std::string error;
        EXPECT_EQ(nullptr, SpriteAnimationXmlReader::ParseFile(c.xml, &error)) << c.xml;
        EXPECT_NE(std::string::npos, error.find(c.expected)) << error;
    }
    std::string error;
    std::string mode = Document(LayerElement(1));
    // Replaces the six letters of the single mode value, as LayerElement always writes Normal.
    mode.replace(mode.find("Normal"), 6, "Dissolve");
    EXPECT_EQ(nullptr, SpriteAnimationXmlReader::ParseFile(mode, &error));
    EXPECT_NE(std::string::npos, error.find("unknown mode \"Dissolve\"")) << error;
}
} // namespace
