/*
 * Checks a mask's default state, its stored bytes, the reading of data under former field names
 * and class IDs, and the message its dependants get. Masks are built in memory and written to a
 * stream; the bytes are then examined by offset, read back directly, or read through a type tree
 * built from the same mask. Deliveries are counted file-wide by a handler registered for
 * Transform, and the count restarts for each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Assets/AvatarMask.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
int s_MaskMessages = 0;

void CountMaskMessage(Object*, int32_t, const void*)
{
    ++s_MaskMessages;
}

class AvatarMaskTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterAnimationClipClasses();
        RegisterAvatarMaskClass();
    }
    void RegisterHandlers() override
    {
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetDidModifyMotionMessage(), &CountMaskMessage, nullptr);
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_MaskMessages = 0;
    }
    AvatarMask& NewMask(std::vector<TransformMaskElement> elements = {})
    {
        AvatarMask* mask = NewObject<AvatarMask>();
        // The name is stored ahead of the mask's own fields. Its four letters need no padding, and
        // the offsets in the stored form test depend on that.
        mask->SetName("Mask");
        for (TransformMaskElement& element : elements)
            mask->m_Elements.push_back(element);
        return *mask;
    }
    static std::vector<uint8_t> Write(AvatarMask& mask)
    {
        StreamWriteTransfer writer(0);
        mask.WriteToStream(writer);
        return std::vector<uint8_t>(writer.GetData().begin(), writer.GetData().end());
    }
    // Copies the bytes, so the offset needs no alignment; the caller keeps offset + 4 within the
    // data.
    static int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
    // Turns the elements into standard types that EXPECT_EQ can compare as whole lists. Weights
    // are compared exactly, which works for values such as 0.5 and 0.25 that a float holds without
    // rounding.
    static std::vector<std::pair<std::string, float>> ElementsOf(const AvatarMask& mask)
    {
        std::vector<std::pair<std::string, float>> elements;
        for (const TransformMaskElement& element : mask.m_Elements)
            elements.emplace_back(element.m_Path.c_str(), element.m_Weight);
        return elements;
    }
};

TransformMaskElement Element(const char* path, float weight)
{
    TransformMaskElement element;
    element.m_Path = path;
    element.m_Weight = weight;
    return element;
}
} // namespace

TEST_F(AvatarMaskTest, ANewOrResetMaskEnablesEveryBodyPartAndListsNoTransform)
{
    AvatarMask& mask = NewMask({Element("Hips", 1)});
    mask.m_Mask[4] = 0;
    // Makes the list 14 words long, so the reset has to restore the length as well as the word
    // switched off above.
    mask.m_Mask.push_back(1);
    mask.ResetToDefaults();
    AvatarMask& fresh = NewMask();
    for (AvatarMask* checked : {&mask, &fresh})
    {
        EXPECT_EQ(std::vector<uint32_t>(13, 1u), std::vector<uint32_t>(checked->m_Mask.begin(), checked->m_Mask.end()));
        EXPECT_TRUE(checked->m_Elements.empty());
    }
}

TEST_F(AvatarMaskTest, TheStoredFormReadsBackIntoShorterAndLongerLists)
{
    AvatarMask& mask = NewMask({Element("Hips", 1.0f), Element("Hips/Spine/Chest", 0.5f)});
    mask.m_Mask[0] = 0;
    const std::vector<uint8_t> bytes = Write(mask);
    // "Mask" takes 4 + 4 bytes; 13 words; two elements: "Hips" (4 + 4) + weight, then
    // "Hips/Spine/Chest" (4 + 16) + weight.
    ASSERT_EQ(8u + 4 + 13 * 4 + 4 + 12 + 24, bytes.size());
    // The word count follows the 8 bytes of the name, and the first word is at 12. The 13 words
    // end at 12 + 52 = 64, where the element count is, and the length of "Hips" comes next at 68.
    EXPECT_EQ(13, IntAt(bytes, 8));
    EXPECT_EQ(0, IntAt(bytes, 12));
    EXPECT_EQ(2, IntAt(bytes, 64));
    EXPECT_EQ(4, IntAt(bytes, 68));

    const std::vector<std::pair<std::string, float>> expected = {{"Hips", 1.0f}, {"Hips/Spine/Chest", 0.5f}};
    struct Case
    {
        const char* name;
        std::vector<TransformMaskElement> before;
    };
    // The stream holds two elements, so one target has to grow and the other has to lose its
    // surplus element along with its old values.
    const Case cases[] = {
        {"grown from none", {}},
        {"shrunk from three", {Element("a", 1), Element("b", 2), Element("c", 3)}},
    };
    for (const Case& c : cases)
    {
        AvatarMask& read = NewMask(c.before);
        StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
        read.ReadFromStream(reader);
        EXPECT_FALSE(reader.HasFailed()) << c.name;
        // Nothing left over means that reading consumed exactly what writing produced, padding
        // included.
        EXPECT_EQ(0u, reader.GetRemaining()) << c.name;
        EXPECT_EQ(expected, ElementsOf(read)) << c.name;
        // A new mask has this body part on, so the 0 can only have come from the stream.
        EXPECT_EQ(0u, read.m_Mask[0]) << c.name;
        EXPECT_EQ(13u, read.m_Mask.size()) << c.name;
    }
}

TEST_F(AvatarMaskTest, MasksStoredUnderTheFormerFieldNamesReadThem)
{
    AvatarMask& mask = NewMask({Element("Root/Arm", 0.25f)});
    mask.m_Mask[12] = 0;
    const std::vector<uint8_t> bytes = Write(mask);
    dynamic_array<uint8_t> stored;
    stored.assign(bytes.data(), bytes.data() + bytes.size());

    TypeTree tree;
    TypeTreeTransfer builder(tree, 0);
    // The fields go under this root, and the paths looked up further down start from it. Its type
    // name is the one the former name of m_Elements was registered with.
    builder.BeginField("Base", "AvatarMask", nullptr, 0);
    mask.BuildTypeTree(builder);
    builder.EndField();
    AvatarMask& current = NewMask();
    // Read first with the current names, so that a failure further down can be put down to the
    // renaming.
    ASSERT_TRUE(ReadObjectChecked(current, tree, stored));
    EXPECT_EQ(ElementsOf(mask), ElementsOf(current));
    EXPECT_EQ(0u, current.m_Mask[12]);

    // The inner fields come first, because their paths lead through m_Elements; once that is
    // renamed, they would no longer be found.
    const char* renames[][2] = {{"m_Elements.Array.data.m_Path", "path"}, {"m_Elements.Array.data.m_Weight", "weight"}, {"m_Elements", "elements"}};
    for (const auto& rename : renames)
    {
        const TypeTreeIterator field = tree.Root().FindChildByPath(rename[0]);
        ASSERT_TRUE(field.IsValid()) << rename[0];
        // Only the tree changes. The stored bytes stay the same and are read again under the
        // former names.
        tree.SetName(field, rename[1]);
    }
    AvatarMask& former = NewMask();
    ASSERT_TRUE(ReadObjectChecked(former, tree, stored));
    EXPECT_EQ(ElementsOf(mask), ElementsOf(former));
}

TEST_F(AvatarMaskTest, FormerClassIDsLoadAsAvatarMask)
{
    // Runs after the fixture has registered the class, whose attribute lists the two former IDs,
    // and is undone below so that no mapping is left for other tests.
    InitializeClassIDRemapping();
    EXPECT_EQ(319, FindRemappedClassID(1011));
    EXPECT_EQ(319, FindRemappedClassID(1012));
    CleanupClassIDRemapping();
    EXPECT_EQ(319, AvatarMask::GetTypeStatic()->persistentTypeID);
}

TEST_F(AvatarMaskTest, LoadingTellsTheDependantsAndDestructionDropsThem)
{
    AvatarMask& mask = NewMask();
    UserListNode user(TransformOf(MakeGameObject("layer")));
    user.SetTarget(&mask.GetDependants());
    mask.OnLoaded(0);
    EXPECT_EQ(1, s_MaskMessages);
    // The mask must not be touched from here on; the remaining checks look only at the user node
    // and the counter.
    Object::DestroyPersistentAware(&mask);
    // The node outlives the mask, so it must have been unlinked rather than left pointing into the
    // destroyed list.
    EXPECT_FALSE(user.IsConnected());
    EXPECT_EQ(1, s_MaskMessages) << "destruction sends nothing";
}
