/*
 * Checks the stored form of the input manager's axes against bytes assembled by hand, then through
 * round trips and data marked as an older version. The plain stream reader and the type tree
 * reader are both exercised, because only the latter adds axes to first-version data. A final case
 * feeds a count that the data cannot satisfy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// The stored form written straight from its layout, so that a reader and a writer
// cannot share one misreading.
class AxisBytes
{
public:
    // Numbers are copied in the host's byte order and add no padding of their own.
    AxisBytes& Int(int32_t value) { return Raw(&value, 4); }
    AxisBytes& Float(float value) { return Raw(&value, 4); }
    AxisBytes& Byte(uint8_t value) { return Raw(&value, 1); }
    // A length, the characters without a terminator, then zeros up to a multiple of 4: "Jump"
    // takes 8 bytes, "space" 12 and an empty text 4.
    AxisBytes& Text(const char* text)
    {
        Int(int32_t(std::strlen(text)));
        Raw(text, std::strlen(text));
        return Align();
    }
    // Pads by the total size so far, so a text built in a buffer of its own matches one inside a
    // longer record only if that one starts on a multiple of 4.
    AxisBytes& Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    // Refers into this object; a caller using a temporary has to copy the vector, as the tests do
    // with TwoAxes().
    const std::vector<unsigned char>& Bytes() const { return m_Bytes; }

private:
    AxisBytes& Raw(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
        return *this;
    }
    std::vector<unsigned char> m_Bytes;
};

// The manager is created after the base set-up and destroyed before the base tear-down, so it
// lives entirely within the object model.
class InputAxisTransferTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterInputManagerClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // A new manager already holds the 18 default axes, which the round-trip test writes out
        // without adding any.
        m_Input = NewObject<InputManager>();
    }
    void TearDown() override
    {
        Object::DestroyPersistentAware(m_Input);
        ObjectModelTest::TearDown();
    }
    InputManager* m_Input = nullptr;
};

// Two axes: "Jump" on the space key, and an inverted joystick axis whose buttons name
// keys that do not exist.
AxisBytes TwoAxes()
{
    AxisBytes bytes;
    bytes.Int(2);
    // The texts are the name, two descriptions, then the negative, positive, alternative negative
    // and alternative positive buttons. "space" is therefore the positive key and the joystick
    // button the alternative positive one.
    bytes.Text("Jump").Text("Jump up").Text("").Text("").Text("space").Text("").Text("joystick 2 button 3");
    // The two bool bytes are followed by two bytes of padding, so the integers start on a multiple
    // of 4.
    bytes.Float(1000.0f).Float(0.001f).Float(1000.0f).Byte(0).Byte(0).Align();
    bytes.Int(0).Int(0).Int(0);
    bytes.Text("Stick").Text("").Text("").Text("Left Arrow").Text("").Text("").Text("");
    bytes.Float(0.0f).Float(0.19f).Float(1.0f).Byte(1).Byte(1).Align();
    // Type, axis and joystick number are all different here, so reading them in the wrong order
    // would show.
    bytes.Int(2).Int(5).Int(3);
    return bytes;
}

TEST_F(InputAxisTransferTest, StreamFormHasNegativeButtonsFirstAndPadding)
{
    const std::vector<unsigned char> stored = TwoAxes().Bytes();
    StreamReadTransfer reader(stored.data(), stored.size());
    m_Input->ReadFromStream(reader);
    ASSERT_FALSE(reader.HasFailed());
    // The reader must end exactly at the last byte; a missed field or padding would leave it
    // short.
    EXPECT_EQ(reader.GetPosition(), stored.size());
    ASSERT_EQ(m_Input->GetAxes().size(), 2u);
    const InputAxis& jump = m_Input->GetAxes()[0];
    EXPECT_EQ(std::string(jump.m_Name.c_str()), "Jump");
    EXPECT_EQ(std::string(jump.descriptiveName.c_str()), "Jump up");
    EXPECT_EQ(jump.positiveButton, kKeySpace);
    EXPECT_EQ(jump.negativeButton, 0);
    EXPECT_EQ(jump.altPositiveButton, GetJoystickButtonKeyCode(2, 3));
    EXPECT_EQ(jump.nameHash, HashAxisName("Jump"));
    const InputAxis& stick = m_Input->GetAxes()[1];
    EXPECT_EQ(stick.negativeButton, 0) << "a name outside the table is no key";
    EXPECT_EQ(stick.dead, 0.19f);
    EXPECT_TRUE(stick.snap && stick.invert);
    EXPECT_EQ(stick.type, kAxisJoystick);
    EXPECT_EQ(stick.axis, 5);
    EXPECT_EQ(stick.joyNum, 3);

    // Written back, an unknown name is stored as the empty name.
    m_Input->GetAxes()[1].negativeButton = kKeyLeftArrow;
    StreamWriteTransfer writer;
    m_Input->WriteToStream(writer);
    // The expected output differs from the input in one button name. The 16 bytes of "Left Arrow"
    // (4 length, 10 text, 2 padding) give way to the 8 of "left", and the other bytes stay as they
    // were because both sizes are multiples of 4.
    std::vector<unsigned char> expected = stored;
    AxisBytes left;
    left.Text("left");
    AxisBytes unknown;
    unknown.Text("Left Arrow");
    // The search pattern includes the length and padding, so it matches the whole stored text and
    // not just its letters.
    const auto at = std::search(expected.begin(), expected.end(), unknown.Bytes().begin(), unknown.Bytes().end());
    ASSERT_NE(at, expected.end());
    expected.erase(at, at + unknown.Bytes().size());
    expected.insert(at, left.Bytes().begin(), left.Bytes().end());
    EXPECT_EQ(writer.GetData(), expected);
}

TEST_F(InputAxisTransferTest, DefaultsRoundTripThroughStreamAndTypeTree)
{
    StreamWriteTransfer writer;
    m_Input->WriteToStream(writer);
    const std::vector<unsigned char> written = writer.GetData();
    ASSERT_EQ(written.size() % 4, 0u);

    // Emptied first, so that axes left over from before cannot make the read look successful.
    m_Input->GetAxes().clear();
    StreamReadTransfer reader(written.data(), written.size());
    m_Input->ReadFromStream(reader);
    ASSERT_EQ(m_Input->GetAxes().size(), 18u);
    StreamWriteTransfer again;
    m_Input->WriteToStream(again);
    // Comparing whole byte streams covers every stored field without naming each one.
    EXPECT_EQ(again.GetData(), written);

    // The same bytes are now read by way of a type tree built from the live object, whose layout
    // and versions describe them.
    TypeTree tree;
    BuildTypeTreeForObject(*m_Input, tree, 0);
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(written.size());
    std::memcpy(bytes.data(), written.data(), written.size());
    m_Input->GetAxes().clear();
    ASSERT_TRUE(ReadObjectChecked(*m_Input, tree, bytes));
    ASSERT_EQ(m_Input->GetAxes().size(), 18u);
    // Index 17 is the last of 15 built-in plus 3 submit and cancel axes, so this also checks the
    // order.
    EXPECT_EQ(std::string(m_Input->GetAxes()[17].m_Name.c_str()), "Cancel");
    EXPECT_EQ(m_Input->GetAxes()[17].altPositiveButton, kKeyJoystickButton0 + 1);

    // The element's fields in stored order, under version 3.
    TypeTreeIterator axes = tree.Root().FirstChild();
    ASSERT_FALSE(axes.IsNull());
    EXPECT_STREQ(axes.GetName(), "m_Axes");
    // The element description is the second child of the node directly under m_Axes.
    TypeTreeIterator element = axes.FirstChild().FirstChild().NextSibling();
    ASSERT_FALSE(element.IsNull());
    EXPECT_STREQ(element.GetTypeName(), "InputAxis");
    EXPECT_EQ(element.GetNode().m_Version, 3);
    std::vector<std::string> names;
    for (TypeTreeIterator child = element.FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    const std::vector<std::string> expected = {"m_Name", "descriptiveName", "descriptiveNegativeName", "negativeButton", "positiveButton",
                                               "altNegativeButton", "altPositiveButton", "gravity", "dead", "sensitivity", "snap", "invert",
                                               "type", "axis", "joyNum"};
    EXPECT_EQ(names, expected);
    // The object's version is separate from the element's version 3; this is the number the next
    // test lowers.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
}

TEST_F(InputAxisTransferTest, FirstVersionDataGainsTheSubmitAndCancelAxes)
{
    TypeTree tree;
    BuildTypeTreeForObject(*m_Input, tree, 0);
    // Only the version number changes, not the described layout, so the bytes from TwoAxes still
    // fit the tree.
    tree.GetNode(tree.Root()).m_Version = 1;
    const std::vector<unsigned char> stored = TwoAxes().Bytes();
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(stored.size());
    std::memcpy(bytes.data(), stored.data(), stored.size());
    ASSERT_TRUE(ReadObjectChecked(*m_Input, tree, bytes));
    // The two stored axes come first and the three added ones follow; the 15 other defaults are
    // not brought back.
    ASSERT_EQ(m_Input->GetAxes().size(), 5u);
    const char* names[] = {"Jump", "Stick", "Submit", "Submit", "Cancel"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(m_Input->GetAxes()[i].m_Name.c_str()), names[i]);

    // The plain stream reader converts nothing.
    StreamReadTransfer reader(stored.data(), stored.size());
    m_Input->ReadFromStream(reader);
    // Two rather than seven: reading replaces the five axes already held instead of appending to
    // them.
    EXPECT_EQ(m_Input->GetAxes().size(), 2u);
}

TEST_F(InputAxisTransferTest, ACountBeyondTheBytesFailsWithoutGrowing)
{
    AxisBytes bytes;
    // Claims 2147483647 axes with only 8 bytes behind the count.
    bytes.Int(0x7fffffff).Text("Jump");
    StreamReadTransfer reader(bytes.Bytes().data(), bytes.Bytes().size());
    m_Input->ReadFromStream(reader);
    EXPECT_TRUE(reader.HasFailed());
    // The manager started with its defaults, so an empty list shows that the failed read dropped
    // them and kept no partial axis.
    EXPECT_TRUE(m_Input->GetAxes().empty());
}
} // namespace
