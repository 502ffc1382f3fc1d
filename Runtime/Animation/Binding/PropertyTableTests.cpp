/*
 * Builds property tables from a hand-made type tree and checks their paths, kinds and offsets. The
 * fixture declares the fields of a plain struct and those of a live script instance in one tree,
 * so the same tree can yield an engine table or a script table depending on the class passed in.
 * Script classes come from the base fixture, and a small function stands in for the mapping from
 * script class to engine class. The last test checks, through the registry, that enumeration
 * fields turn float curves into integer ones.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Animation/Binding/BindingScriptTestSupport.h"
#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Binding/GenericBindingRegistry.h"
#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Binding/PropertyTable.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/CRC32.h"

using namespace kolvex;

namespace
{
// Serves as a non-null base for s_ThingType; a type without a base is refused as a reference
// target.
TypeRecord s_RootType;
TypeRecord s_ThingType;

const TypeRecord* ThingStandsForAnEngineClass(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->name == "Thing" ? &s_ThingType : nullptr;
}

// The tables are expected to hold these offsets: speed 0, enabled 4, hidden 8 after three bytes of
// padding, count 12, and nested 16 and 20.
struct EngineFields
{
    float speed = 0;
    uint8_t enabled = 0;
    float hidden = 0;
    int32_t count = 0;
    float nested[2] = {};
};

class PropertyTableTest : public AnimatedScriptTest
{
protected:
    // The base fixture comes first because it provides m_Classes. The base of s_ThingType is set
    // again for each test, as the type is static and one test clears it.
    void SetUp() override
    {
        AnimatedScriptTest::SetUp();
        s_ThingType.className = "Thing";
        s_ThingType.base = &s_RootType;
        m_Instance = ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::AllocateObject(m_Classes.mover));
        BuildTree();
    }
    void TearDown() override
    {
        // Lets go of the script object before the base fixture is torn down.
        m_Instance = nullptr;
        AnimatedScriptTest::TearDown();
    }
    // The field's address inside the live instance, from which the transfer works out the offset.
    const char* ScriptField(const char* name) const { return reinterpret_cast<const char*>(m_Instance.Get()) + m_Classes.Field(name).offset; }

    // The object's fields, then the script instance's, as a host of a script declares them.
    void BuildTree()
    {
        TypeTreeTransfer transfer(m_Tree, 0, &m_Object, int32_t(sizeof(m_Object)));
        // Must come before the script fields are declared, so that their addresses are recognised
        // as lying in the instance.
        transfer.SetScriptData(m_Instance.Get(), int32_t(m_Classes.mover->instanceSize));
        transfer.BeginField("Base", "Host", &m_Object, 0);
        transfer.TransferBasic("m_Speed", "float", &m_Object.speed, 4);
        transfer.TransferBasic("m_Enabled", "UInt8", &m_Object.enabled, 1, 0x100);
        transfer.TransferBasic("m_Hidden", "float", &m_Object.hidden, 4, 0x800000);
        transfer.TransferBasic("m_Count", "int", &m_Object.count, 4);
        transfer.BeginField("m_Nested", "Vector2f", &m_Object.nested, 0);
        transfer.TransferBasic("x", "float", &m_Object.nested[0], 4);
        transfer.TransferBasic("y", "float", &m_Object.nested[1], 4);
        transfer.EndField();
        transfer.TransferBasic("speed", "float", ScriptField("speed"), 4);
        transfer.TransferBasic("count", "int", ScriptField("count"), 4);
        transfer.TransferBasic("mode", "int", ScriptField("mode"), 4);
        // Borrows the address of "ratio" under a name the class does not have. The node gets a
        // valid script offset, so it is the lookup by name that drops it.
        transfer.TransferBasic("missing", "int", ScriptField("ratio"), 4);
        transfer.TransferString("label", ScriptField("label"));
        transfer.BeginField("offset", "Offset", ScriptField("offset"), 0);
        transfer.TransferBasic("x", "float", ScriptField("offset"), 4);
        transfer.TransferBasic("y", "float", ScriptField("offset") + 4, 4);
        transfer.EndField();
        // The node's type is no value kind, so it reaches the table by way of the script field.
        // Its child is an int, but "m_FileID" is not found along the script fields.
        transfer.BeginField("target", "PPtr<$Thing>", ScriptField("target"), 0);
        transfer.TransferBasic("m_FileID", "int", ScriptField("target"), 4);
        transfer.EndField();
        transfer.EndField();
    }

    EngineFields m_Object;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Instance;
    TypeTree m_Tree;
};

struct ExpectedEntry
{
    const char* path;
    int32_t kind;
    uint32_t offset;
};

// Comparing the sizes first means that an unexpected extra entry fails too. A failed ASSERT leaves
// this helper but not the test that called it.
void ExpectTable(const PropertyTable& table, const std::vector<ExpectedEntry>& expected)
{
    ASSERT_EQ(expected.size(), table.entries.size());
    EXPECT_TRUE(std::is_sorted(table.entries.begin(), table.entries.end(), [](const PropertyTableEntry& a, const PropertyTableEntry& b) { return a.hash < b.hash; }));
    for (const ExpectedEntry& e : expected)
    {
        const PropertyTableEntry* entry = FindPropertyEntry(table, CRC32::ComputeText(e.path));
        ASSERT_NE(nullptr, entry) << e.path;
        EXPECT_EQ(e.kind, entry->kind) << e.path;
        EXPECT_EQ(e.offset, entry->offset) << e.path;
    }
}
} // namespace

TEST_F(PropertyTableTest, FieldKindsComeFromTheNodeTypeAndFlags)
{
    // 0x800001 has a second bit set beside the flag, so the flag must be tested as a bit and not
    // by equality. "UInt8" appears with and without 0x100, giving 6 and 0.
    struct Case
    {
        const char* type;
        uint32_t flags;
        int32_t kind;
    } cases[] = {
        {"float", 0, 5}, {"bool", 0, 6}, {"UInt8", 0x100, 6}, {"UInt8", 0, 0}, {"int", 0, 10},
        {"float", 0x800000, 0}, {"int", 0x800001, 0}, {"double", 0, 0}, {"string", 0, 0}, {"SInt32", 0, 0},
    };
    for (const Case& c : cases)
    {
        TypeTree tree;
        TypeTreeTransfer transfer(tree, 0);
        transfer.BeginField("Base", "Host", nullptr, 0);
        transfer.TransferBasic("value", c.type, nullptr, 4, c.flags);
        transfer.EndField();
        EXPECT_EQ(c.kind, FieldKindOfTypeTreeNode(tree.Root().FirstChild())) << c.type << " " << c.flags;
    }
}

TEST_F(PropertyTableTest, AnEngineTableListsTheObjectsOwnFieldsByDottedPath)
{
    PropertyTable table;
    // Without a script class the mapping function is never asked, so "target" gives no entry here.
    BuildPropertyTable(m_Tree, nullptr, &ThingStandsForAnEngineClass, table);
    // The step from 4 to 12 is where m_Hidden at 8 was left out.
    ExpectTable(table, {{"m_Speed", kBindFloat, 0}, {"m_Enabled", kBindBool, 4}, {"m_Count", kBindInt, 12}, {"m_Nested.x", kBindFloat, 16}, {"m_Nested.y", kBindFloat, 20}});
    EXPECT_EQ(nullptr, FindPropertyEntry(table, CRC32::ComputeText("m_Hidden"))) << "a field flagged as not animatable";
    EXPECT_EQ(nullptr, FindPropertyEntry(table, CRC32::ComputeText("m_Nested"))) << "only an exact hash is found";
}

TEST_F(PropertyTableTest, AScriptTableListsTheInstanceFieldsWithEnumerationsAndEngineReferences)
{
    PropertyTable table;
    // Exactly six entries are expected, so the engine fields and the string "label" must be
    // absent.
    BuildPropertyTable(m_Tree, m_Classes.mover, &ThingStandsForAnEngineClass, table);
    const uint32_t offset = uint32_t(m_Classes.Field("offset").offset);
    ExpectTable(table, {
                           {"speed", kBindFloat, uint32_t(m_Classes.Field("speed").offset)},
                           {"count", kBindInt, uint32_t(m_Classes.Field("count").offset)},
                           {"mode", kBindEnum, uint32_t(m_Classes.Field("mode").offset)},
                           {"offset.x", kBindFloat, offset},
                           {"offset.y", kBindFloat, offset + 4},
                           {"target", kBindScriptObjectReference, uint32_t(m_Classes.Field("target").offset)},
                       });
    EXPECT_EQ(&s_ThingType, FindPropertyEntry(table, CRC32::ComputeText("target"))->nativeClass);
    EXPECT_EQ(nullptr, FindPropertyEntry(table, CRC32::ComputeText("missing"))) << "an int without a script field";
    EXPECT_EQ(nullptr, FindPropertyEntry(table, CRC32::ComputeText("target.m_FileID")));

    // A class standing for the root object class is no reference target.
    s_ThingType.base = nullptr;
    // Rebuilds into the table that already held "target", so this also relies on the old entries
    // being cleared.
    BuildPropertyTable(m_Tree, m_Classes.mover, &ThingStandsForAnEngineClass, table);
    EXPECT_EQ(nullptr, FindPropertyEntry(table, CRC32::ComputeText("target")));
}

namespace
{
// The resolver is a plain function pointer and cannot capture the fixture's class, so the class is
// passed through this static.
ScriptRuntime::Class* s_ResolvedMover = nullptr;
const void* MoverForScriptTen(int32_t script)
{
    return script == 10 ? s_ResolvedMover : nullptr;
}
} // namespace

TEST_F(PropertyTableTest, FloatCurvesOnEnumerationFieldsOfAScriptBecomeIntegerCurves)
{
    s_ResolvedMover = m_Classes.mover;
    // The resolver is global and must be set before the bindings are created; it is reset at the
    // end so that it does not carry over into later tests.
    SetClipBindingScriptResolver(&MoverForScriptTen);
    const TypeRecord* behaviour = NovaBehaviour::GetTypeStatic();
    struct Case
    {
        const TypeRecord* type;
        int32_t script;
        const char* attribute;
        bool objectReference;
        uint8_t integer;
    } cases[] = {
        {behaviour, 10, "mode", false, 1},
        {behaviour, 10, "count", false, 0},
        {behaviour, 10, "mode", true, 0},
        {behaviour, 11, "mode", false, 0},
        {Transform::GetTypeStatic(), 10, "mode", false, 0},
    };
    // The first case gives an integer curve, and each of the others changes one condition: the
    // field is a plain int, the curve is for object references, script 11 resolves to null, or the
    // type is not a behaviour.
    for (const Case& c : cases)
        EXPECT_EQ(c.integer, GetGenericBindingRegistry().CreateGenericBinding(core::string("a"), c.type, c.script, core::string(c.attribute), c.objectReference).isIntCurve)
            << c.attribute << " " << c.script;
    SetClipBindingScriptResolver(nullptr);
}
