// The byte forms of script field values the other field tests leave out: packed
// booleans, matrices, packed colours and null wrapped values in the stream; long
// reference class names in the type tree; fixed buffers, big-endian data and counts
// beyond the data in the checked read; the op lists of the references-only kind, the
// order in which a GUI style's references are remapped, and the op lists' installation
// from two threads at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Nova/ScriptTransferTestSupport.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace ValueFormTestClasses
{
// Mixes four-byte-aligned and single-byte data on purpose: a lone bool before an int and an array
// of bools before the curve both force padding. In the stream test the fields take 4 bytes, 4
// bytes, 4 + 8 bytes for five flags, the curve, and 64 bytes for the matrix.
class FormValues : public ScriptRuntime::Object
{
public:
    bool m_Flag;
    int32_t m_Count;
    ScriptRuntime::Ref<ScriptRuntime::Array<bool>> m_Flags;
    ScriptRuntime::Ref<NovaTestClasses::CurveObject> m_Curve;
    NovaTestClasses::Matrix4x4 m_Matrix;
};

// The stream form is 24 bytes when m_Values has two elements: m_Count at 0, m_Tint at 4, m_Short
// at 8 with two bytes of padding, the array's count at 12 and its elements at 16 and 20. The
// big-endian and damaged-count cases patch the bytes at these offsets, so a change of field order
// or type must be carried over there.
class FormNumbers : public ScriptRuntime::Object
{
public:
    int32_t m_Count;
    NovaTestClasses::Color32 m_Tint;
    int16_t m_Short;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Values;
};

// The same field names as FormBuffered's packet, its values stored as a plain array.
struct FormStoredPacket
{
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Values;
};
// The stored side of the fixed buffer cases. It is described under the type name "FormBuffered",
// and its fields m_Packet and m_Values have the same names as those of the class that is then
// read.
class FormStoredValues : public ScriptRuntime::Object
{
public:
    FormStoredPacket m_Packet;
};
// FixedElementField is the first of eight consecutive int32_t values and m_Rest reserves room for
// the other seven, which makes the struct 32 bytes. Only the first is registered as a field; the
// test reaches the rest by indexing from its address.
struct FormBuffer8
{
    int32_t FixedElementField;
    int32_t m_Rest[7];
};
struct FormPacket
{
    FormBuffer8 m_Values;
};
// The target of the fixed buffer cases. Its values lie inside the instance itself, so a read can
// change them in place but can't replace or resize them as it could an array.
class FormBuffered : public ScriptRuntime::Object
{
public:
    FormPacket m_Packet;
};

// Numbers and strings only, and a nested class that holds a reference.
class FormPlain : public ScriptRuntime::Object
{
public:
    int32_t m_Number;
    ScriptRuntime::Ref<System::String> m_Text;
};
// Serves two tests: as the nested class whose reference keeps it in a references-only op list, and
// as stored data that has no field name in common with FormStyled.
class FormLinkHolder : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<NovaTestClasses::EngineObject> m_Target;
    int32_t m_Number;
};
// Pairs a nested class without references with one that holds a reference, so that a
// references-only list has one branch to drop and one to keep.
class FormNested : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<FormPlain> m_Plain;
    ScriptRuntime::Ref<FormLinkHolder> m_Holder;
};
} // namespace ValueFormTestClasses

using namespace ValueFormTestClasses;
using NovaTestClasses::kGameImage;

// The expected bytes of the stream test follow this order of fields: flag, count, flag array,
// curve, matrix. Moving a field changes the offsets that the test computes, such as the 12 bytes
// before the curve in an instance without a flag array.
NUVRO_SCRIPT_CLASS(FormValues, ScriptRuntime::Object, kGameImage, "Game", "FormValues")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Flag", &FormValues::m_Flag);
    c.Field("m_Count", &FormValues::m_Count);
    c.Field("m_Flags", &FormValues::m_Flags);
    c.Field("m_Curve", &FormValues::m_Curve);
    c.Field("m_Matrix", &FormValues::m_Matrix);
}
// The field names given here are the names that the type tree carries and that the checked read
// looks up, so the description made from one instance fits another instance of the same class.
NUVRO_SCRIPT_CLASS(FormNumbers, ScriptRuntime::Object, kGameImage, "Game", "FormNumbers")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Count", &FormNumbers::m_Count);
    c.Field("m_Tint", &FormNumbers::m_Tint);
    c.Field("m_Short", &FormNumbers::m_Short);
    c.Field("m_Values", &FormNumbers::m_Values);
}
// Registered as a struct, so m_Packet is held by value in FormStoredValues and needs no object of
// its own before m_Values can be assigned.
NUVRO_SCRIPT_STRUCT(FormStoredPacket, kGameImage, "Game", "FormStoredPacket")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Values", &FormStoredPacket::m_Values);
}
NUVRO_SCRIPT_CLASS(FormStoredValues, ScriptRuntime::Object, kGameImage, "Game", "FormStoredValues")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Packet", &FormStoredValues::m_Packet);
}
// The name has the form C# gives the hidden struct behind a fixed buffer field: nested in the
// owner, with the field's name in angle brackets. Unlike the other classes here it gets no
// serializable flag.
NUVRO_SCRIPT_STRUCT(FormBuffer8, kGameImage, "Game", "FormPacket/<m_Values>e__FixedBuffer")
{
    c.Field("FixedElementField", &FormBuffer8::FixedElementField);
}
NUVRO_SCRIPT_STRUCT(FormPacket, kGameImage, "Game", "FormPacket")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // The attribute is what marks m_Values as a fixed buffer; without it the field would be a
    // plain struct with the single registered member FixedElementField. The length 8 is not stated
    // here and shows only in the 32-byte size of FormBuffer8.
    c.Field("m_Values", &FormPacket::m_Values).attributes.push_back(ScriptRuntime::FindCorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute"));
}
NUVRO_SCRIPT_CLASS(FormBuffered, ScriptRuntime::Object, kGameImage, "Game", "FormBuffered")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Packet", &FormBuffered::m_Packet);
}
NUVRO_SCRIPT_CLASS(FormPlain, ScriptRuntime::Object, kGameImage, "Game", "FormPlain")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Number", &FormPlain::m_Number);
    c.Field("m_Text", &FormPlain::m_Text);
}
NUVRO_SCRIPT_CLASS(FormLinkHolder, ScriptRuntime::Object, kGameImage, "Game", "FormLinkHolder")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Target", &FormLinkHolder::m_Target);
    c.Field("m_Number", &FormLinkHolder::m_Number);
}
NUVRO_SCRIPT_CLASS(FormNested, ScriptRuntime::Object, kGameImage, "Game", "FormNested")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Plain", &FormNested::m_Plain);
    c.Field("m_Holder", &FormNested::m_Holder);
}

// A style, an array of styles and a number between them.
class FormStyled : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject> m_Style;
    int32_t m_Count;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>>> m_Styles;
};
// The number stands between the style and the array, so a style read that consumed too many or too
// few bytes would also upset m_Count and the array's count behind it.
NUVRO_SCRIPT_CLASS(FormStyled, ScriptRuntime::Object, kGameImage, "Game", "FormStyled")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Style", &FormStyled::m_Style);
    c.Field("m_Count", &FormStyled::m_Count);
    c.Field("m_Styles", &FormStyled::m_Styles);
}

namespace
{
// The helpers run one instance through the transfer kinds in turn: WriteStream gives its bytes,
// Describe gives the tree that explains those bytes, and ReadChecked reads the bytes into an
// instance with that tree. The class passed on is taken from T, the declared type, so the instance
// should be exactly of that class.
class ScriptFieldValueFormTest : public ScriptTransferTest
{
protected:
    template<typename T>
    static std::vector<unsigned char> WriteStream(const ScriptRuntime::Ref<T>& instance)
    {
        StreamWriteTransfer writer(0);
        TransferScriptInstance(kScriptTransferStreamWrite, &writer, instance.Get(), ScriptRuntime::ClassOf<T>(), nullptr);
        return writer.GetData();
    }
    // The field opened around the transfer becomes the root of the tree, and the instance's fields
    // become its children; that is why the tests look up paths such as "m_Style" directly below
    // Root(). The type name is a parameter so that data of one class can be described as if it
    // were another's.
    template<typename T>
    static void Describe(TypeTree& tree, const ScriptRuntime::Ref<T>& instance, const char* typeName)
    {
        TypeTreeTransfer describe(tree, 0);
        describe.BeginField("Base", typeName, nullptr, 0);
        TransferScriptInstance(kScriptTransferTypeTree, &describe, instance.Get(), ScriptRuntime::ClassOf<T>(), nullptr);
        describe.EndField();
    }
    // Checked read of bytes against a tree; true when it stayed inside the bytes.
    template<typename T>
    static bool ReadChecked(const TypeTree& tree, const std::vector<unsigned char>& written, const ScriptRuntime::Ref<T>& instance, const char* typeName,
                            int options = 0)
    {
        // The reader works on a dynamic_array, so the vector is copied first. The array is
        // declared before the reader and the transfer and therefore outlives both.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(written.begin(), written.end());
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, bytes.size(), options);
        transfer.BeginField("Base", typeName, nullptr, false);
        TransferScriptInstance(kScriptTransferCheckedRead, &transfer, instance.Get(), ScriptRuntime::ClassOf<T>(), nullptr);
        transfer.EndField();
        // The result is taken before End() closes the reader, since the question is whether the
        // transfer itself ran past the bytes.
        const bool failed = transfer.GetCachedReader().IsOutOfBounds();
        transfer.GetCachedReader().End();
        return !failed;
    }
    // Generates the list straight from the class and key, without a script cache, and reduces it
    // to names in op order. Ops that call a method are shown as "<callback>", so they can't be
    // mistaken for a field.
    static std::vector<std::string> OpNames(ScriptingClassPtr klass, OpListKey key)
    {
        ScriptFieldOpList list;
        bool issued = false;
        GenerateScriptFieldOps(klass, key, list, issued);
        std::vector<std::string> names;
        for (const ScriptFieldOp& op : list.ops)
            names.push_back(op.data.callbackMethod != nullptr ? "<callback>" : op.data.name);
        return names;
    }
    static void Append(std::vector<unsigned char>& bytes, const void* data, size_t size)
    {
        const unsigned char* begin = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    }
    // Writes the value in the byte order of the machine, as the numbers in the expected streams
    // are compared with a write made without byte swapping.
    static void AppendInt32(std::vector<unsigned char>& bytes, int32_t value) { Append(bytes, &value, 4); }
};

// Builds the expected bytes by hand around the curve and borrows the curve's own bytes from a
// second instance, so the test doesn't depend on how a curve is laid out. The bytes are then read
// into an empty instance and written again, which must give the same stream.
TEST_F(ScriptFieldValueFormTest, StreamFormOfBooleansMatricesAndANullCurve)
{
    auto values = ScriptRuntime::New<FormValues>();
    values->m_Flag = true;
    values->m_Count = 7;
    values->m_Flags = ScriptRuntime::NewArray<bool>(5);
    (*values->m_Flags)[0] = true;
    (*values->m_Flags)[4] = true;
    // Fills the sixteen floats in memory order, treating the matrix as one run that starts at m00.
    // Memory goes column by column, so the element at row r and column c gets the value r + 4 * c.
    float* matrix = &values->m_Matrix.m00;
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i);
    const std::vector<unsigned char> bytes = WriteStream(values);

    // A null curve writes what a fresh curve writes, and stays null.
    auto fresh = ScriptRuntime::New<FormValues>();
    // The curve is the one field set here. The flag, count and matrix stay at their defaults,
    // which doesn't matter because only the curve's part of this stream is used.
    fresh->m_Curve = ScriptRuntime::New<NovaTestClasses::CurveObject>();
    const std::vector<unsigned char> freshBytes = WriteStream(fresh);
    EXPECT_EQ(nullptr, values->m_Curve.Get());

    std::vector<unsigned char> expected = {1, 0, 0, 0};  // the bool, padded to 4
    AppendInt32(expected, 7);
    AppendInt32(expected, 5);
    Append(expected, "\1\0\0\0\1\0\0\0", 8);  // five bytes, padded to 4
    const size_t curveStart = expected.size();
    const size_t freshCurveStart = 12;  // the fresh holder's flags array is null: count 0
    // What remains after the 12 bytes in front (padded bool, count, empty array's count) and the
    // 64 bytes of the matrix behind (16 floats of 4 bytes) is the curve.
    const size_t curveSize = freshBytes.size() - freshCurveStart - 64;
    expected.insert(expected.end(), freshBytes.begin() + static_cast<std::ptrdiff_t>(freshCurveStart),
                    freshBytes.begin() + static_cast<std::ptrdiff_t>(freshCurveStart + curveSize));
    // The stream holds the matrix row by row: e00, e01, e02, e03, e10, ...
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // Row 0 gives 0, 4, 8, 12 and row 1 gives 1, 5, 9, 13, the transpose of the order in
            // memory.
            const float value = static_cast<float>(row + 4 * column);
            Append(expected, &value, 4);
        }
    EXPECT_EQ(expected, bytes);
    float e01 = 0;
    float e10 = 0;
    // The second float of the matrix is e01 and the fifth, 16 bytes in, is e10. Checking both by
    // value shows which way round the matrix is if the comparison of the whole stream fails.
    std::memcpy(&e01, bytes.data() + curveStart + curveSize + 4, 4);
    std::memcpy(&e10, bytes.data() + curveStart + curveSize + 16, 4);
    EXPECT_EQ(4.0f, e01);
    EXPECT_EQ(1.0f, e10);

    auto copy = ScriptRuntime::New<FormValues>();
    StreamReadTransfer reader(bytes.data(), bytes.size());
    TransferScriptInstance(kScriptTransferStreamRead, &reader, copy.Get(), ScriptRuntime::ClassOf<FormValues>(), nullptr);
    EXPECT_FALSE(reader.HasFailed());
    // Compares the matrices in memory, so the read must undo the reordering that the write did and
    // not merely copy 64 bytes.
    EXPECT_EQ(0, std::memcmp(&values->m_Matrix, &copy->m_Matrix, sizeof(copy->m_Matrix)));
    ASSERT_NE(nullptr, copy->m_Flags.Get());
    ASSERT_EQ(5, copy->m_Flags->Length());
    EXPECT_TRUE((*copy->m_Flags)[4]);
    EXPECT_FALSE((*copy->m_Flags)[3]);
    EXPECT_NE(nullptr, copy->m_Curve.Get());  // read into a new curve
    // The copy now holds a curve where the source had null, yet the streams agree because a null
    // curve is written like a fresh one.
    EXPECT_EQ(bytes, WriteStream(copy));
}

// The classes are built at run time because the name is made from a count. The tree must show the
// first 120 of the 200 letters between "PPtr<$" and ">", 127 characters in all, with the closing
// bracket kept.
TEST_F(ScriptFieldValueFormTest, ALongReferenceClassNameIsCutInItsTypeName)
{
    const std::string longName(200, 'K');
    ScriptRuntime::ClassBuilder target(kGameImage, "Game", longName.c_str());
    target.Parent(ScriptRuntime::ClassOf<NovaTestClasses::EngineObject>()).Flags(ScriptRuntime::kClassPublic);
    ScriptRuntime::ClassBuilder holder(kGameImage, "Game", "LongReferenceHolder");
    holder.Parent(ScriptRuntime::FindCorlibClass("System", "Object")).Flags(ScriptRuntime::kClassPublic | ScriptRuntime::kClassSerializable);
    // The field's type is the long-named class, derived from EngineObject, which makes the field a
    // reference rather than a nested object.
    holder.AddField("m_Target", ScriptRuntime::TypeOfClass(target.Get()));
    ScriptingObjectPtr instance = Scripting::NewObject(holder.Get());

    TypeTree tree;
    TypeTreeTransfer describe(tree, 0);
    describe.BeginField("Base", "LongReferenceHolder", nullptr, 0);
    TransferScriptInstance(kScriptTransferTypeTree, &describe, instance, holder.Get(), nullptr);
    describe.EndField();
    const TypeTreeIterator node = tree.Root().FindChildByPath("m_Target");
    ASSERT_FALSE(node.IsNull());
    EXPECT_EQ("PPtr<$" + longName.substr(0, 120) + ">", std::string(node.GetTypeName()));
    // The cut affects the type's name alone: the node still has the members of a reference below
    // it.
    EXPECT_FALSE(node.FindChildByPath("m_PathID").IsNull());
}

// The counterpart of the remap test, which installs the entries that include the style class and
// then finds 32 rows. The kind is printed with each failure, as the five tables are checked in one
// loop.
TEST_F(ScriptFieldValueFormTest, TablesWithoutTheStyleClassHaveThirtyOneRows)
{
    for (int kind : {kScriptTransferStreamRead, kScriptTransferStreamWrite, kScriptTransferCheckedRead, kScriptTransferTypeTree, kScriptTransferRemap})
    {
        const ScriptTransferHandlerTable* table = GetScriptTransferHandlerTable(kind);
        ASSERT_NE(nullptr, table) << kind;
        EXPECT_EQ(31u, table->rows.size()) << kind;
    }
}

TEST_F(ScriptFieldValueFormTest, RemapVisitsAStylesBackgroundsInStateOrderThenItsFont)
{
    // The getter is set before the handlers are registered, so that registration finds the style
    // class. The row count right after it stops the test early if the style's row was not added;
    // the later checks would mean nothing without it.
    SetCoreModuleHostEntriesGetter(&NovaTestClasses::EntriesWithStyleClass);
    RegisterScriptTransferHandlers();
    ASSERT_EQ(32u, GetScriptTransferHandlerTable(kScriptTransferRemap)->rows.size());

    // Answers ten times the ID it is given (0 stays 0).
    struct Functor : GenerateIDFunctor
    {
        // Records each ID as it comes, so that afterwards "seen" holds the order of the visits,
        // zeros and repeats included. The second argument plays no part in the answer.
        int32_t GenerateID(int32_t instanceID, uint32_t) override
        {
            seen.push_back(instanceID);
            return instanceID * 10;
        }
        std::vector<int32_t> seen;
    };
    // The style's backgrounds carry base + 1 .. base + 8 in state order, its font base + 9.
    auto makeStyle = [](int32_t base) {
        auto style = ScriptRuntime::New<NovaTestClasses::GUIStyleObject>();
        GUIStyle& native = *static_cast<GUIStyle*>(style->m_Ptr);
        int32_t id = base;
        // Walks the states through the same table of member pointers that the checks below use.
        // The ID is raised before it is stored, so base 10 gives backgrounds 11 to 18 and leaves
        // 19 for the font.
        for (GUIStyleState GUIStyle::*state : kGUIStyleStates)
            (native.*state).m_Background = ++id;
        native.m_Font = base + 9;
        // A number that is not a reference; it must still be 14 after the remap, even when the
        // answers are written back.
        native.m_FontSize = 14;
        return style;
    };
    auto nativeOf = [](const ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>& style) -> const GUIStyle& {
        return *static_cast<const GUIStyle*>(style->m_Ptr);
    };
    // The same IDs must be visited in both modes. With writeBack false the answers are dropped and
    // the style keeps its IDs; with true each ID is replaced by its answer.
    for (bool writeBack : {false, true})
    {
        auto styled = ScriptRuntime::New<FormStyled>();
        styled->m_Style = makeStyle(0);
        // Element 1 is left null on purpose; element 0 gets IDs from 11 up, so they can't be
        // confused with the first style's 1 to 9.
        styled->m_Styles = ScriptRuntime::NewArray<ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>>(2);
        (*styled->m_Styles)[0] = makeStyle(10);
        Functor functor;
        RemapTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        TransferScriptInstance(kScriptTransferRemap, &transfer, styled.Get(), ScriptRuntime::ClassOf<FormStyled>(), nullptr);

        // The field's style, then the array's styles in index order; a null element
        // gives the nine zero references of a default style.
        std::vector<int32_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
        // Adds the null element's nine zeros to the eighteen IDs of the two styles, which makes 27
        // visits.
        expected.resize(expected.size() + 9, 0);
        EXPECT_EQ(expected, functor.seen) << writeBack;

        // With write-back the third background of the single style goes from 3 to 30 and that of
        // the array's style from 13 to 130; without it they stay 3 and 13.
        const int32_t factor = writeBack ? 10 : 1;
        const GUIStyle& single = nativeOf(styled->m_Style);
        const GUIStyle& first = nativeOf((*styled->m_Styles)[0]);
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ((i + 1) * factor, (single.*kGUIStyleStates[i]).m_Background) << writeBack << " state " << i;
            EXPECT_EQ((i + 11) * factor, (first.*kGUIStyleStates[i]).m_Background) << writeBack << " state " << i;
        }
        EXPECT_EQ(9 * factor, single.m_Font) << writeBack;
        EXPECT_EQ(19 * factor, first.m_Font) << writeBack;
        EXPECT_EQ(14, single.m_FontSize) << writeBack;
        // The null element receives a new default style.
        ASSERT_NE(nullptr, (*styled->m_Styles)[1].Get()) << writeBack;
        EXPECT_EQ(0, nativeOf((*styled->m_Styles)[1]).m_Font) << writeBack;
        // m_RichText is true in a default style, which tells a properly constructed one from
        // zeroed memory.
        EXPECT_TRUE(nativeOf((*styled->m_Styles)[1]).m_RichText) << writeBack;
    }

    // A null style field receives a new default style; its nine references are zeros.
    auto empty = ScriptRuntime::New<FormStyled>();
    Functor functor;
    RemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    TransferScriptInstance(kScriptTransferRemap, &transfer, empty.Get(), ScriptRuntime::ClassOf<FormStyled>(), nullptr);
    // Exactly nine visits: all of them come from the style field, and the null array adds none.
    EXPECT_EQ(std::vector<int32_t>(9, 0), functor.seen);
    ASSERT_NE(nullptr, empty->m_Style.Get());
    EXPECT_TRUE(nativeOf(empty->m_Style).m_StretchWidth);
}

// Compares the written bytes with a form built member by member, then reads them into an instance
// that has a null style, a null element and a present element, and finally reads a shortened
// stream. The m_AfterReads counter on the managed object shows how often the after-read method
// ran.
TEST_F(ScriptFieldValueFormTest, AStyleIsStreamedInMemberOrderAndCalledOnceAfterEachRead)
{
    SetCoreModuleHostEntriesGetter(&NovaTestClasses::EntriesWithStyleClass);
    RegisterScriptTransferHandlers();
    auto nativeOf = [](const ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>& style) -> GUIStyle& {
        return *static_cast<GUIStyle*>(style->m_Ptr);
    };
    auto source = ScriptRuntime::New<FormStyled>();
    source->m_Style = ScriptRuntime::New<NovaTestClasses::GUIStyleObject>();
    GUIStyle& style = nativeOf(source->m_Style);
    style.m_Name = core::string("box", kMemString);
    // Each state gets its own background and its own blue value, so two states written in the
    // wrong order would change the bytes.
    for (int i = 0; i < 8; ++i)
    {
        (style.*kGUIStyleStates[i]).m_Background = i + 1;
        (style.*kGUIStyleStates[i]).m_TextColor = ColorRGBAf{0.5f, 0.25f, static_cast<float>(i), 1.0f};
    }
    style.m_Border = RectOffset{1, 2, 3, 4};
    style.m_Overflow = RectOffset{-1, -2, -3, -4};
    style.m_Font = 9;
    style.m_FontSize = 14;
    style.m_FontStyle = 2;
    style.m_Alignment = 4;
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_TextClipping = 1;
    style.m_ImagePosition = 3;
    style.m_ContentOffset = Vector2f{1.5f, -2.5f};
    style.m_FixedWidth = 20.0f;
    style.m_FixedHeight = 30.0f;
    style.m_StretchWidth = false;
    style.m_StretchHeight = true;
    source->m_Count = 7;
    // Element 0 stays null and element 1 has a style that differs from the default in its font
    // size, so the two can be told apart in the stream.
    source->m_Styles = ScriptRuntime::NewArray<ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>>(2);
    (*source->m_Styles)[1] = ScriptRuntime::New<NovaTestClasses::GUIStyleObject>();
    nativeOf((*source->m_Styles)[1]).m_FontSize = 11;
    const std::vector<unsigned char> bytes = WriteStream(source);
    EXPECT_EQ(0, source->m_Style->m_AfterReads);  // writing calls nothing

    // The style's stream form, member by member: references as file ID and path ID,
    // each pair of flags padded to 4.
    auto appendFloat = [](std::vector<unsigned char>& out, float value) { Append(out, &value, 4); };
    // Repeats the member order independently of the transfer code. A style with an empty name
    // comes to 348 bytes: 4 for the name's count, 224 for eight states of 28, 64 for four offsets,
    // 12 for the font, 12 for three numbers, 4 for flags, 8 for two numbers, 16 for four floats
    // and 4 for flags.
    auto appendStyle = [&](std::vector<unsigned char>& out, const GUIStyle& value) {
        AppendInt32(out, static_cast<int32_t>(value.m_Name.size()));
        Append(out, value.m_Name.c_str(), value.m_Name.size());
        // Pads by the size of the whole output, which works because each style begins at a
        // multiple of 4. "box" takes a count of 4 bytes, three letters and one zero.
        while (out.size() % 4 != 0)
            out.push_back(0);
        for (GUIStyleState GUIStyle::*member : kGUIStyleStates)
        {
            // The ID fills the four-byte file ID and the path ID is eight zero bytes, so a
            // reference takes 12 bytes; with the 16 of the colour a state takes 28.
            AppendInt32(out, (value.*member).m_Background);
            Append(out, "\0\0\0\0\0\0\0\0", 8);
            const ColorRGBAf& color = (value.*member).m_TextColor;
            for (float channel : {color.r, color.g, color.b, color.a})
                appendFloat(out, channel);
        }
        for (const RectOffset* offset : {&value.m_Border, &value.m_Margin, &value.m_Padding, &value.m_Overflow})
            for (int32_t edge : {offset->m_Left, offset->m_Right, offset->m_Top, offset->m_Bottom})
                AppendInt32(out, edge);
        AppendInt32(out, value.m_Font);
        Append(out, "\0\0\0\0\0\0\0\0", 8);
        for (int32_t number : {value.m_FontSize, value.m_FontStyle, value.m_Alignment})
            AppendInt32(out, number);
        // The two bools follow each other without a gap and share one group of four bytes; padding
        // comes after the second, not after each.
        const unsigned char firstFlags[4] = {value.m_WordWrap, value.m_RichText, 0, 0};
        Append(out, firstFlags, 4);
        AppendInt32(out, value.m_TextClipping);
        AppendInt32(out, value.m_ImagePosition);
        for (float number : {value.m_ContentOffset.x, value.m_ContentOffset.y, value.m_FixedWidth, value.m_FixedHeight})
            appendFloat(out, number);
        const unsigned char lastFlags[4] = {value.m_StretchWidth, value.m_StretchHeight, 0, 0};
        Append(out, lastFlags, 4);
    };
    std::vector<unsigned char> expected;
    appendStyle(expected, style);
    AppendInt32(expected, 7);
    AppendInt32(expected, 2);
    appendStyle(expected, GUIStyle());  // the null element writes a default style
    appendStyle(expected, nativeOf((*source->m_Styles)[1]));
    EXPECT_EQ(expected, bytes);
    EXPECT_EQ(nullptr, (*source->m_Styles)[0].Get());  // and stays null

    // Read back: a null field and a null element get new styles, a present element
    // keeps its object; every style read runs its after-read method once.
    auto copy = ScriptRuntime::New<FormStyled>();
    copy->m_Styles = ScriptRuntime::NewArray<ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>>(2);
    (*copy->m_Styles)[1] = ScriptRuntime::New<NovaTestClasses::GUIStyleObject>();
    // Remembers the object in element 1, so that the check after the read can tell a filled object
    // from a replaced one.
    NovaTestClasses::GUIStyleObject* kept = (*copy->m_Styles)[1].Get();
    StreamReadTransfer reader(bytes.data(), bytes.size());
    TransferScriptInstance(kScriptTransferStreamRead, &reader, copy.Get(), ScriptRuntime::ClassOf<FormStyled>(), nullptr);
    EXPECT_FALSE(reader.HasFailed());
    ASSERT_NE(nullptr, copy->m_Style.Get());
    EXPECT_EQ(1, copy->m_Style->m_AfterReads);
    ASSERT_EQ(2, copy->m_Styles->Length());
    ASSERT_NE(nullptr, (*copy->m_Styles)[0].Get());
    EXPECT_EQ(kept, (*copy->m_Styles)[1].Get());
    EXPECT_EQ(1, (*copy->m_Styles)[0]->m_AfterReads);
    EXPECT_EQ(1, (*copy->m_Styles)[1]->m_AfterReads);
    const GUIStyle& read = nativeOf(copy->m_Style);
    EXPECT_EQ("box", std::string(read.m_Name.c_str()));
    // m_OnFocused is the last of the eight states, with index 7, so its background is 8 and its
    // blue channel 7. A slip in any state before it would show here.
    EXPECT_EQ(8, read.m_OnFocused.m_Background);
    EXPECT_EQ(7.0f, read.m_OnFocused.m_TextColor.b);
    EXPECT_EQ((RectOffset{-1, -2, -3, -4}), read.m_Overflow);
    EXPECT_EQ(9, read.m_Font);
    EXPECT_TRUE(read.m_WordWrap);
    EXPECT_FALSE(read.m_RichText);
    EXPECT_EQ(-2.5f, read.m_ContentOffset.y);
    EXPECT_TRUE(read.m_StretchHeight);
    EXPECT_EQ(11, nativeOf((*copy->m_Styles)[1]).m_FontSize);
    // The source's null element is a default style object in the copy, and both are written with
    // the same bytes.
    EXPECT_EQ(bytes, WriteStream(copy));

    // A count the remaining bytes cannot hold leaves the array as it was.
    LogCapture log;
    // Cuts off exactly the last style, which has an empty name and so takes 348 bytes. The array's
    // count still says 2, but only 348 bytes follow it where two styles need at least 696.
    std::vector<unsigned char> shortBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() - 348));
    auto shortCopy = ScriptRuntime::New<FormStyled>();
    StreamReadTransfer shortReader(shortBytes.data(), shortBytes.size());
    TransferScriptInstance(kScriptTransferStreamRead, &shortReader, shortCopy.Get(), ScriptRuntime::ClassOf<FormStyled>(), nullptr);
    EXPECT_EQ(nullptr, shortCopy->m_Styles.Get());
    // The single style comes before the array in the stream and is complete, so it is still read
    // and its after-read method still runs once.
    EXPECT_EQ(1, shortCopy->m_Style->m_AfterReads);
}

// Describes an instance whose style and array are both null, so the tree has to come from the
// classes alone. The direct children of the style are compared as one list, deeper nodes one by
// one through their paths.
TEST_F(ScriptFieldValueFormTest, AStylesTypeTreeListsItsMembersInOrderWithBoolFlags)
{
    SetCoreModuleHostEntriesGetter(&NovaTestClasses::EntriesWithStyleClass);
    RegisterScriptTransferHandlers();
    auto styled = ScriptRuntime::New<FormStyled>();
    TypeTree tree;
    Describe(tree, styled, "FormStyled");
    EXPECT_EQ(nullptr, styled->m_Style.Get());  // describing creates no object

    const TypeTreeIterator style = tree.Root().FindChildByPath("m_Style");
    ASSERT_FALSE(style.IsNull());
    EXPECT_STREQ("GUIStyle", style.GetTypeName());
    // Every child as name, type, byte size and whether it is marked align.
    std::vector<std::string> children;
    // Follows the sibling links in order, so a member that is missing, extra or out of place
    // changes the list. The name has size -1 because a string has no fixed length; a state's 28 is
    // a 12-byte reference and a 16-byte colour.
    for (TypeTreeIterator child = style.FirstChild(); child.IsValid(); child = child.NextSibling())
        children.push_back(std::string(child.GetName()) + " " + child.GetTypeName() + " " + std::to_string(child.GetNode().m_ByteSize) +
                           ((child.GetNode().m_MetaFlag & kTypeTreeAlignBytesFlag) != 0 ? " align" : ""));
    const std::vector<std::string> expected = {
        "m_Name string -1 align",         "m_Normal GUIStyleState 28",   "m_Hover GUIStyleState 28",     "m_Active GUIStyleState 28",
        "m_Focused GUIStyleState 28",     "m_OnNormal GUIStyleState 28", "m_OnHover GUIStyleState 28",   "m_OnActive GUIStyleState 28",
        "m_OnFocused GUIStyleState 28",   "m_Border RectOffset 16",      "m_Margin RectOffset 16",       "m_Padding RectOffset 16",
        "m_Overflow RectOffset 16",       "m_Font PPtr<Font> 12",        "m_FontSize int 4",             "m_FontStyle int 4",
        "m_Alignment int 4",              "m_WordWrap bool 1",           "m_RichText bool 1 align",      "m_TextClipping int 4",
        "m_ImagePosition int 4",          "m_ContentOffset Vector2f 8",  "m_FixedWidth float 4",         "m_FixedHeight float 4",
        "m_StretchWidth bool 1",          "m_StretchHeight bool 1 align"};
    EXPECT_EQ(expected, children);

    struct Case
    {
        const char* path;
        const char* typeName;
        uint32_t metaFlags;
    };
    // The path to an array's element goes through the nodes "Array" and "data", below which a
    // style has the same members as in the single field. The last row checks that the align mark
    // is there too.
    const Case cases[] = {
        {"m_Style.m_OnFocused.m_Background", "PPtr<Texture2D>", 0},
        {"m_Style.m_Normal.m_Background.m_PathID", "SInt64", 0x800001},
        {"m_Style.m_Hover.m_TextColor", "ColorRGBA", 0x200000},
        {"m_Style.m_Hover.m_TextColor.a", "float", 0x200001},  // the vector flag is inherited
        {"m_Style.m_Overflow.m_Bottom", "int", 0},
        {"m_Style.m_Font.m_FileID", "int", 0x800001},
        {"m_Style.m_ContentOffset", "Vector2f", 0x200000},
        {"m_Style.m_ContentOffset.y", "float", 0x200000},
        {"m_Styles", "vector", 0},
        {"m_Styles.Array.data", "GUIStyle", 0},
        {"m_Styles.Array.data.m_StretchHeight", "bool", kTypeTreeAlignBytesFlag},
    };
    for (const Case& c : cases)
    {
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(c.typeName, node.GetTypeName()) << c.path;
        // Only the bits in this mask are compared; a node may carry other flags without failing
        // its case.
        EXPECT_EQ(c.metaFlags, node.GetNode().m_MetaFlag & (0x800001u | 0x200000u | kTypeTreeAlignBytesFlag)) << c.path;
    }
    EXPECT_FALSE(tree.Root().FindChildByPath("m_Count").IsNull());
}

// Unlike the plain stream read, the checked read takes the layout from a tree. The first half
// reads data that has the style into an existing object, the second half reads data in which no
// field matches.
TEST_F(ScriptFieldValueFormTest, CheckedReadOfAStyleRestoresItsMembersAndCallsItOnceAfterReading)
{
    SetCoreModuleHostEntriesGetter(&NovaTestClasses::EntriesWithStyleClass);
    RegisterScriptTransferHandlers();
    auto nativeOf = [](const ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>& style) -> GUIStyle& {
        return *static_cast<GUIStyle*>(style->m_Ptr);
    };
    auto source = ScriptRuntime::New<FormStyled>();
    source->m_Style = ScriptRuntime::New<NovaTestClasses::GUIStyleObject>();
    GUIStyle& style = nativeOf(source->m_Style);
    style.m_Name = core::string("button", kMemString);
    style.m_Active.m_Background = 5;
    style.m_OnHover.m_TextColor = ColorRGBAf{0.25f, 0.5f, 0.75f, 0.5f};
    style.m_Padding = RectOffset{4, 5, 6, 7};
    style.m_Font = 12;
    style.m_Alignment = 3;
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_ContentOffset = Vector2f{2.0f, 3.0f};
    style.m_FixedHeight = 18.0f;
    style.m_StretchWidth = false;
    style.m_StretchHeight = true;
    source->m_Count = 9;
    // Element 1 stays null, so the stream holds a default style there and the target must end up
    // with an object in both places.
    source->m_Styles = ScriptRuntime::NewArray<ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>>(2);
    (*source->m_Styles)[0] = ScriptRuntime::New<NovaTestClasses::GUIStyleObject>();
    nativeOf((*source->m_Styles)[0]).m_FontSize = 21;
    TypeTree tree;
    Describe(tree, source, "FormStyled");
    const std::vector<unsigned char> bytes = WriteStream(source);

    // A present style object is kept and filled; a null element gets a new style.
    auto target = ScriptRuntime::New<FormStyled>();
    target->m_Style = ScriptRuntime::New<NovaTestClasses::GUIStyleObject>();
    NovaTestClasses::GUIStyleObject* kept = target->m_Style.Get();
    ASSERT_TRUE(ReadChecked(tree, bytes, target, "FormStyled"));
    EXPECT_EQ(kept, target->m_Style.Get());
    EXPECT_EQ(1, target->m_Style->m_AfterReads);
    const GUIStyle& read = nativeOf(target->m_Style);
    EXPECT_EQ("button", std::string(read.m_Name.c_str()));
    EXPECT_EQ(5, read.m_Active.m_Background);
    // A background that was not set stays 0, which shows that the 5 of m_Active did not land in a
    // neighbouring state.
    EXPECT_EQ(0, read.m_Normal.m_Background);
    EXPECT_EQ(0.75f, read.m_OnHover.m_TextColor.b);
    EXPECT_EQ((RectOffset{4, 5, 6, 7}), read.m_Padding);
    EXPECT_EQ(12, read.m_Font);
    EXPECT_EQ(3, read.m_Alignment);
    EXPECT_TRUE(read.m_WordWrap);
    EXPECT_FALSE(read.m_RichText);
    EXPECT_EQ(3.0f, read.m_ContentOffset.y);
    EXPECT_EQ(18.0f, read.m_FixedHeight);
    EXPECT_FALSE(read.m_StretchWidth);
    EXPECT_TRUE(read.m_StretchHeight);
    EXPECT_EQ(9, target->m_Count);
    ASSERT_NE(nullptr, target->m_Styles.Get());
    ASSERT_EQ(2, target->m_Styles->Length());
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(nullptr, (*target->m_Styles)[i].Get()) << i;
        EXPECT_EQ(1, (*target->m_Styles)[i]->m_AfterReads) << i;
    }
    EXPECT_EQ(21, nativeOf((*target->m_Styles)[0]).m_FontSize);
    EXPECT_TRUE(nativeOf((*target->m_Styles)[1]).m_RichText);  // the default style
    // The target has an object where the source has null in element 1, but a default style and a
    // null are written alike, so the streams are equal.
    EXPECT_EQ(bytes, WriteStream(target));

    // Data without the style leaves the field's object alone and calls nothing.
    auto numbers = ScriptRuntime::New<FormLinkHolder>();
    numbers->m_Number = 4;
    TypeTree otherTree;
    // The root is given the type name of the class that is read later, so that the two sides
    // differ in their fields and not in the root's type.
    Describe(otherTree, numbers, "FormStyled");
    auto untouched = ScriptRuntime::New<FormStyled>();
    untouched->m_Style = ScriptRuntime::New<NovaTestClasses::GUIStyleObject>();
    // A value the default style need not have: finding 33 afterwards shows that the style was
    // neither filled nor reset nor exchanged for a new one.
    nativeOf(untouched->m_Style).m_FontSize = 33;
    ASSERT_TRUE(ReadChecked(otherTree, WriteStream(numbers), untouched, "FormStyled"));
    EXPECT_EQ(0, untouched->m_Style->m_AfterReads);
    EXPECT_EQ(33, nativeOf(untouched->m_Style).m_FontSize);
    EXPECT_EQ(nullptr, untouched->m_Styles.Get());
}

// Three parts that share the helpers: a stored array read into a fixed buffer, the same data with
// its bytes reversed, and a count that promises more than the data holds. The last two start from
// one stream of FormNumbers and alter it at known offsets.
TEST_F(ScriptFieldValueFormTest, CheckedReadOfFixedBuffersBigEndianDataAndCountsBeyondTheData)
{
    // A stored array of n values into a buffer of 8: the first min(n, 8) change.
    struct BufferCase
    {
        int32_t stored;
        int32_t changed;
    };
    // With 10 stored values the buffer takes 100 to 107 and the last two are dropped; with 3 it
    // takes 100 to 102 and elements 3 to 7 keep their -1.
    for (const BufferCase& c : {BufferCase{10, 8}, BufferCase{3, 3}})
    {
        auto source = ScriptRuntime::New<FormStoredValues>();
        source->m_Packet.m_Values = ScriptRuntime::NewArray<int32_t>(c.stored);
        for (int32_t i = 0; i < c.stored; ++i)
            (*source->m_Packet.m_Values)[i] = 100 + i;
        TypeTree tree;
        // The tree describes FormStoredValues but names the root "FormBuffered", the name that the
        // read below passes in.
        Describe(tree, source, "FormBuffered");
        auto target = ScriptRuntime::New<FormBuffered>();
        // Indexing from the first element reaches m_Rest, which follows it directly; all eight
        // must be set to -1 before the read so that untouched elements can be recognised.
        int32_t* buffer = &target->m_Packet.m_Values.FixedElementField;
        for (int32_t i = 0; i < 8; ++i)
            buffer[i] = -1;
        // Stored values that don't fit into the buffer are no error: the read stays inside the
        // bytes and succeeds for 10 values as well as for 3.
        EXPECT_TRUE(ReadChecked(tree, WriteStream(source), target, "FormBuffered")) << c.stored;
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(i < c.changed ? 100 + i : -1, buffer[i]) << c.stored << " element " << i;
    }

    // Big-endian data: each number swapped, the packed colour's bytes kept in order.
    auto numbers = ScriptRuntime::New<FormNumbers>();
    // The bytes within each of these numbers differ, so a swap that is left out or done with the
    // wrong width gives another value.
    numbers->m_Count = 0x01020304;
    numbers->m_Tint = {1, 2, 3, 4};
    numbers->m_Short = 0x0506;
    numbers->m_Values = ScriptRuntime::NewArray<int32_t>(2);
    (*numbers->m_Values)[0] = 0x0A0B0C0D;
    (*numbers->m_Values)[1] = 7;
    TypeTree tree;
    Describe(tree, numbers, "FormNumbers");
    std::vector<unsigned char> little = WriteStream(numbers);
    ASSERT_EQ(4u + 4 + 4 + 4 + 8, little.size());  // the short is padded to 4
    std::vector<unsigned char> big = little;
    // Reverses the bytes of one number in place. The calls below cover the count, the short, the
    // array's length and its two elements; bytes 4 to 7 are left out because the packed colour is
    // four single bytes and not a number.
    auto swap = [&big](size_t at, size_t width) { std::reverse(big.begin() + static_cast<std::ptrdiff_t>(at), big.begin() + static_cast<std::ptrdiff_t>(at + width)); };
    swap(0, 4);
    // Two bytes, not four: reversing the padding along with the short would move its value to
    // offset 10.
    swap(8, 2);
    swap(12, 4);
    swap(16, 4);
    swap(20, 4);
    auto fromBig = ScriptRuntime::New<FormNumbers>();
    // The tree is the one made for the unswapped data. Only the data's bytes were reversed, and
    // the option tells the read to turn them back.
    EXPECT_TRUE(ReadChecked(tree, big, fromBig, "FormNumbers", kSwapEndianess));
    EXPECT_EQ(0x01020304, fromBig->m_Count);
    EXPECT_EQ(0, std::memcmp(&numbers->m_Tint, &fromBig->m_Tint, 4));
    EXPECT_EQ(0x0506, fromBig->m_Short);
    ASSERT_NE(nullptr, fromBig->m_Values.Get());
    ASSERT_EQ(2, fromBig->m_Values->Length());
    EXPECT_EQ(0x0A0B0C0D, (*fromBig->m_Values)[0]);
    EXPECT_EQ(7, (*fromBig->m_Values)[1]);

    // A stored count beyond the bytes left fails the read and leaves the array as it was.
    std::vector<unsigned char> damaged = little;
    // 268435456 elements of 4 bytes would be 1 GiB, while 8 bytes follow the count. The value is
    // positive, so it is the size that must be caught and not the sign.
    const int32_t huge = 0x10000000;
    // Offset 12 is the array's count, behind m_Count, m_Tint and the padded m_Short.
    std::memcpy(damaged.data() + 12, &huge, 4);
    auto kept = ScriptRuntime::New<FormNumbers>();
    kept->m_Values = ScriptRuntime::NewArray<int32_t>(1);
    (*kept->m_Values)[0] = 42;
    ScriptRuntime::Array<int32_t>* before = kept->m_Values.Get();
    EXPECT_FALSE(ReadChecked(tree, damaged, kept, "FormNumbers"));
    // The same array object must remain, not just one with equal content: the count has to be
    // rejected before an array is made or assigned.
    EXPECT_EQ(before, kept->m_Values.Get());
    ASSERT_EQ(1, kept->m_Values->Length());
    EXPECT_EQ(42, (*kept->m_Values)[0]);
}

// The 1 in the key asks for the references-only list. m_Holder is kept because its m_Target is a
// reference and is followed by that field, while its m_Number is left out, as is the whole of
// m_Plain. A class without references gives an empty list.
TEST_F(ScriptFieldValueFormTest, ReferencesOnlyListsKeepNestedClassesThatHoldReferences)
{
    EXPECT_EQ((std::vector<std::string>{"m_Holder", "m_Target"}), OpNames(ScriptRuntime::ClassOf<FormNested>(), {kScriptTransferRemap, 1}));
    EXPECT_TRUE(OpNames(ScriptRuntime::ClassOf<FormPlain>(), {kScriptTransferRemap, 1}).empty());
}

TEST_F(ScriptFieldValueFormTest, TwoThreadsFirstTransfersInstallOneOpListSet)
{
    NovaScriptCache* cache = AcquireScriptCache(ScriptRuntime::ClassOf<FormNumbers>(), nullptr, 0);
    ASSERT_NE(nullptr, cache);
    // The race exists only as long as no set is installed. If one were already there, both threads
    // would merely find it and the test would show nothing, so it stops here.
    ASSERT_EQ(nullptr, cache->fieldOpLists.load());
    std::atomic<int> ready{0};
    const ScriptFieldOpList* seen[2] = {};
    // Each thread announces itself and waits until both have arrived, so the two calls start as
    // close together as possible. Each writes its own element of "seen" and has its own "issued",
    // and the elements are read after both joins, so the test adds no data race of its own.
    auto first = [&](int index) {
        ready.fetch_add(1);
        while (ready.load() < 2)
            std::this_thread::yield();
        bool issued = false;
        seen[index] = GetScriptFieldOpList(cache, {kScriptTransferStreamWrite, 0}, issued);
    };
    std::thread a(first, 0);
    std::thread b(first, 1);
    a.join();
    b.join();
    ASSERT_NE(nullptr, seen[0]);
    // Equal addresses mean that both callers were given the one list that was installed, even if
    // both had generated one.
    EXPECT_EQ(seen[0], seen[1]);
    ScriptFieldOpListSet* installed = cache->fieldOpLists.load();
    ASSERT_NE(nullptr, installed);
    bool issued = false;
    // A later call with the same key must return the installed list, and the set itself must not
    // be exchanged; otherwise pointers handed out earlier could go stale.
    EXPECT_EQ(seen[0], GetScriptFieldOpList(cache, {kScriptTransferStreamWrite, 0}, issued));
    EXPECT_EQ(installed, cache->fieldOpLists.load());
    // Gives back the reference taken by AcquireScriptCache, after the last use of the lists that
    // belong to the cache.
    cache->Release();
}
} // namespace
