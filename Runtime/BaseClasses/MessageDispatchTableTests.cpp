/*
 * Checks how engine messages get their indices and how the dispatch table resolves handlers for a
 * class. The fixture defines 62 messages and three small classes before each test; a test then
 * calls Initialize, which numbers the messages, registers handlers, calls Build to compute the
 * handled bits, and finally queries or dispatches. Indices must be read after Initialize, because
 * they are assigned there. Handlers write to one shared log of strings, so a test can compare
 * which functions ran and in what order. The table is a single shared object and is cleared after
 * each test.
 */
#include "Runtime/BaseClasses/MessageDispatchTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Parameter types of the engine's messages that belong to modules not registered here.
TypeRecord s_Collider, s_Collider2D, s_Collision, s_Collision2D, s_Joint2D, s_GameObject, s_Component, s_Mesh, s_CompositeCollider2D, s_AnimationClip;

// Holds the four constructor arguments of an EngineMessage, in order, so SetUp can build the
// messages from a table. parameterTypeName is null except for OnTerrainChanged, whose int
// parameter goes by the name TerrainChangedFlags.
struct MessageRow
{
    const char* name;
    int32_t options;
    const TypeRecord* parameterType;
    const char* parameterTypeName;
};

// The engine's 62 messages.
std::vector<MessageRow> EngineMessageRows()
{
    const TypeRecord* vector3 = GetCoreValueType("Vector3f");
    const TypeRecord* integer = GetCoreValueType("int");
    const TypeRecord* boolean = GetCoreValueType("bool");
    const TypeRecord* number = GetCoreValueType("float");
    // The value 1 in options marks messages that scripts may receive, as a later test checks with
    // options & 1. The eleven rows containing 8 are the ones expected at the front: seven with 9,
    // one with 12 and three with 13. The rows are not in index order; Initialize sorts them.
    return {
        {"OnTriggerStay", 9, &s_Collider, nullptr}, {"OnCollisionEnter", 9, &s_Collision, nullptr}, {"OnCollisionExit", 9, &s_Collision, nullptr},
        {"OnCollisionStay", 9, &s_Collision, nullptr}, {"OnCollisionEnter2D", 9, &s_Collision2D, nullptr}, {"OnCollisionExit2D", 9, &s_Collision2D, nullptr},
        {"OnCollisionStay2D", 9, &s_Collision2D, nullptr}, {"OnDidVelocityChange", 12, vector3, nullptr}, {"OnWillRenderObject", 13, nullptr, nullptr},
        {"OnAnimatorMove", 13, nullptr, nullptr}, {"OnAnimatorIK", 13, integer, nullptr}, {"OnPreCull", 5, nullptr, nullptr},
        {"OnPostRender", 5, nullptr, nullptr}, {"OnPreRender", 5, nullptr, nullptr}, {"OnTriggerEnter", 1, &s_Collider, nullptr},
        {"OnTriggerExit", 1, &s_Collider, nullptr}, {"OnTriggerEnter2D", 1, &s_Collider2D, nullptr}, {"OnTriggerExit2D", 1, &s_Collider2D, nullptr},
        {"OnTriggerStay2D", 1, &s_Collider2D, nullptr}, {"OnJointBreak", 1, number, nullptr}, {"OnJointBreak2D", 1, &s_Joint2D, nullptr},
        {"OnControllerColliderHit", 1, nullptr, nullptr}, {"OnParticleCollision", 1, &s_GameObject, nullptr}, {"OnParticleTrigger", 1, nullptr, nullptr},
        {"OnParticleSystemStopped", 1, nullptr, nullptr}, {"OnBecameVisible", 1, nullptr, nullptr}, {"OnBecameInvisible", 1, nullptr, nullptr},
        {"OnApplicationPause", 1, boolean, nullptr}, {"OnApplicationFocus", 1, boolean, nullptr}, {"OnApplicationQuit", 1, nullptr, nullptr},
        {"OnLevelWasLoaded", 1, integer, nullptr}, {"OnTerrainChanged", 1, integer, "TerrainChangedFlags"}, {"OnCanvasGroupChanged", 1, nullptr, nullptr},
        {"OnCanvasHierarchyChanged", 1, nullptr, nullptr}, {"OnRectTransformRemoved", 1, nullptr, nullptr}, {"OnRectTransformDimensionsChange", 1, nullptr, nullptr},
        {"OnBeforeTransformParentChanged", 1, nullptr, nullptr}, {"OnTransformParentChanged", 1, nullptr, nullptr}, {"OnTransformChildrenChanged", 1, nullptr, nullptr},
        {"OnLayersChanged", 0, nullptr, nullptr}, {"OnDidAddComponent", 0, &s_Component, nullptr}, {"OnDidRemoveComponent", 0, &s_Component, nullptr},
        {"ForceRecreateCollider", 0, nullptr, nullptr}, {"OnMeshFilterChanged", 0, nullptr, nullptr}, {"OnDidModifyMesh", 0, &s_Mesh, nullptr},
        {"OnDidModifyMeshBounds", 0, &s_Mesh, nullptr}, {"OnDidModifyMeshDelete", 0, &s_Mesh, nullptr}, {"OnSetPolygon2D", 0, GetCoreValueType("Polygon2D"), nullptr},
        {"OnSpriteTilingPropertyChange", 0, nullptr, nullptr}, {"OnCompositeColliderAdded", 0, &s_CompositeCollider2D, nullptr},
        {"OnCompositeColliderRemoved", 0, &s_CompositeCollider2D, nullptr}, {"OnTilemapChanged", 0, nullptr, nullptr}, {"kOnTilemapTilePreChange", 0, nullptr, nullptr},
        {"kOnTilemapTileChanged", 0, nullptr, nullptr}, {"OnAnimatorMoveBuiltin", 0, GetCoreValueType("RootMotionData"), nullptr},
        {"OnDidModifyMotion", 0, &s_AnimationClip, nullptr}, {"OnDidDeleteMotion", 0, &s_AnimationClip, nullptr}, {"OnDidChangeMotionEvents", 0, &s_AnimationClip, nullptr},
        {"OnDidModifyAvatar", 0, nullptr, nullptr}, {"OnDidModifyAnimatorController", 0, nullptr, nullptr}, {"OnDidModifyOverrideClip", 0, nullptr, nullptr},
        {"OnGridDimensionsChanged", 0, nullptr, nullptr},
    };
}

// s_HandlerDerived inherits from s_HandlerBase, while s_ScriptOnly is a sibling of the base, so
// native handlers of the first two never reach it.
TypeRecord s_HandlerBase, s_HandlerDerived, s_ScriptOnly;

// Names the function that ran and the index it got, in call order; SetUp empties it, so entries
// come from the current test only.
std::vector<std::string> s_DispatchCalls;
void BaseHandler(Object*, int32_t index, const void*) { s_DispatchCalls.push_back("base " + std::to_string(index)); }
void DerivedHandler(Object*, int32_t index, const void*) { s_DispatchCalls.push_back("derived " + std::to_string(index)); }
void ScriptHandler(Object*, int32_t index, const void*) { s_DispatchCalls.push_back("script " + std::to_string(index)); }
// Turns the index back into a name through GetMessage, so it works only after Initialize has
// numbered the messages. The receiver is unused and may be null.
bool ScriptImplementsOnlyTriggerEnter(Object*, int32_t index)
{
    return std::strcmp(MessageDispatchTable::GetMessage(index)->name, "OnTriggerEnter") == 0;
}

class MessageTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterObjectClass({&s_HandlerBase, EditorExtension::GetTypeStatic(), "TestHandlerBase", "", "Core", 100800, 16, nullptr});
        RegisterObjectClass({&s_HandlerDerived, &s_HandlerBase, "TestHandlerDerived", "", "Core", 100801, 16, nullptr});
        RegisterObjectClass({&s_ScriptOnly, EditorExtension::GetTypeStatic(), "TestScriptOnly", "", "Core", 100802, 16, nullptr});
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        s_DispatchCalls.clear();
        // The parameter mismatch report prints class names, so the two types used there need one.
        s_Collider.className = "Collider";
        s_Collision.className = "Collision";
        // Definitions the linked modules make while the static initialisers run come first.
        m_StaticMessageCount = GetEngineMessageList().size();
        // Constructing an EngineMessage adds it to the global list, so the count above must be
        // taken first.
        for (const MessageRow& row : EngineMessageRows())
            m_Messages.emplace_back(row.name, row.options, row.parameterType, row.parameterTypeName);
    }
    void TearDown() override
    {
        GetMessageDispatchTable().Clear();
        m_Messages.clear();
        ObjectModelTest::TearDown();
    }
    // Searches only the fixture's own 62 messages, so a duplicate made locally in a test is never
    // returned. An unknown name throws, which fails the test instead of yielding an invalid
    // reference.
    const EngineMessage& Message(const char* name) const
    {
        for (const EngineMessage& message : m_Messages)
            if (std::strcmp(message.name, name) == 0)
                return message;
        throw std::runtime_error(name);
    }

    // A deque keeps elements in place as it grows at the end. Initialize writes messageIndex into
    // these very objects and Message hands out references to them, so they must not move.
    std::deque<EngineMessage> m_Messages;
    size_t m_StaticMessageCount = 0;
};

TEST_F(MessageTest, MaskedMessagesComeFirstAndEachGroupIsSortedByName)
{
    GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
    EXPECT_EQ(GetEngineMessageList().size(), m_StaticMessageCount + 62u);
    EXPECT_EQ(GetMaskedMessageCount(), 11);
    EXPECT_EQ(Message("OnAnimatorIK").messageIndex, 0);
    EXPECT_EQ(Message("OnAnimatorMove").messageIndex, 1);
    EXPECT_EQ(Message("OnCollisionEnter").messageIndex, 2);
    EXPECT_EQ(Message("OnWillRenderObject").messageIndex, 10);
    EXPECT_EQ(Message("ForceRecreateCollider").messageIndex, 11);
    // Names sort by character code and lower-case k comes after upper-case O, so this name is
    // last: with no static definitions its index would be 61. ForceRecreateCollider opens the
    // unmasked group at 11, right after the masked entries 0 to 10.
    EXPECT_EQ(Message("kOnTilemapTilePreChange").messageIndex, int32_t(m_StaticMessageCount) + 61);
    for (int32_t i = 0; i < int32_t(GetEngineMessageList().size()); ++i)
        EXPECT_EQ(MessageDispatchTable::GetMessage(i)->messageIndex, i);
}

TEST_F(MessageTest, ConflictingDuplicateDefinitionsAreReportedAndKeepTheirIndices)
{
    // Same names as two fixture messages, but with options 0 against 1 here and an int parameter
    // against a float below.
    EngineMessage otherOptions("OnBecameVisible", 0);
    EngineMessage otherParameter("OnJointBreak", 1, GetCoreValueType("int"));
    LogCapture capture;
    // The conflicts are found while the messages are numbered, so the capture has to be open
    // before this call.
    GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
    EXPECT_EQ(capture.Count("There are conflicting options of the message: OnBecameVisible"), 1);
    EXPECT_EQ(capture.Count("There are conflicting definitions of the message: OnJointBreak. The parameter of one message has to be the same across all definitions of that message."), 1);
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 2);
    EXPECT_GE(otherOptions.messageIndex, 0);
    // A conflicting definition is not merged with the first one; each gets an index of its own.
    EXPECT_NE(otherOptions.messageIndex, Message("OnBecameVisible").messageIndex);
}

TEST_F(MessageTest, HandlersAreInheritedAndScriptsHandleTheScriptMessages)
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.Initialize(Object::GetTypeStatic());
    table.RegisterHandler(&s_HandlerBase, Message("OnLayersChanged"), &BaseHandler, nullptr);
    table.RegisterHandler(&s_HandlerBase, Message("OnBecameVisible"), &BaseHandler, nullptr);
    // The subclass replaces the handler for this message alone and still inherits OnLayersChanged
    // from the base.
    table.RegisterHandler(&s_HandlerDerived, Message("OnBecameVisible"), &DerivedHandler, nullptr);
    table.RegisterScriptHandlers(&s_ScriptOnly, &ScriptHandler, &ScriptImplementsOnlyTriggerEnter);
    table.Build();

    const uint32_t base = s_HandlerBase.runtimeTypeIndex, derived = s_HandlerDerived.runtimeTypeIndex, script = s_ScriptOnly.runtimeTypeIndex;
    EXPECT_TRUE(table.ClassHandlesMessage(derived, Message("OnLayersChanged").messageIndex));
    EXPECT_FALSE(table.ClassHandlesMessage(base, Message("OnPreCull").messageIndex));
    table.Dispatch(derived, nullptr, Message("OnLayersChanged").messageIndex, nullptr);
    table.Dispatch(derived, nullptr, Message("OnBecameVisible").messageIndex, nullptr);
    table.Dispatch(base, nullptr, Message("OnBecameVisible").messageIndex, nullptr);
    EXPECT_EQ(s_DispatchCalls, (std::vector<std::string>{"base " + std::to_string(Message("OnLayersChanged").messageIndex),
                                                 "derived " + std::to_string(Message("OnBecameVisible").messageIndex),
                                                 "base " + std::to_string(Message("OnBecameVisible").messageIndex)}));

    // The script-only class handles exactly the messages that scripts may receive.
    for (const EngineMessage& message : m_Messages)
        EXPECT_EQ(table.ClassHandlesMessage(script, message.messageIndex), (message.options & 1) != 0) << message.name;
    // Both trigger messages have the class bit, since their options are 1; the script check then
    // accepts only OnTriggerEnter. OnLayersChanged has options 0, so the script class has no bit
    // for it. The derived class inherits a native handler and has no script check.
    EXPECT_TRUE(table.WillHandle(nullptr, script, Message("OnTriggerEnter")));
    EXPECT_FALSE(table.WillHandle(nullptr, script, Message("OnTriggerExit")));
    EXPECT_FALSE(table.WillHandle(nullptr, script, Message("OnLayersChanged")));
    EXPECT_TRUE(table.WillHandle(nullptr, derived, Message("OnLayersChanged")));
}

TEST_F(MessageTest, AnyClassHandlesAMessageExactlyWhenOneOfTheClassesDoes)
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    EXPECT_FALSE(table.AnyClassHandlesMessage(0)) << "a table not built yet";
    table.Initialize(Object::GetTypeStatic());
    // Single bits in rows whose neighbours hold none, beside rows with the script-only class's bit.
    table.RegisterHandler(&s_HandlerBase, Message("OnLayersChanged"), &BaseHandler, nullptr);
    table.RegisterHandler(&s_HandlerDerived, Message("OnGridDimensionsChanged"), &DerivedHandler, nullptr);
    table.RegisterScriptHandlers(&s_ScriptOnly, &ScriptHandler, nullptr);
    table.Build();
    // The range goes one below and one past the valid indices, where both functions must return
    // false. The cast matters: compared with an unsigned count, -1 would turn into a huge number
    // and the loop would never run.
    for (int32_t message = -1; message <= int32_t(table.GetMessageCount()); ++message)
    {
        bool expected = false;
        for (uint32_t typeIndex = 0; typeIndex < table.GetClassCount(); ++typeIndex)
            expected = expected || table.ClassHandlesMessage(typeIndex, message);
        EXPECT_EQ(table.AnyClassHandlesMessage(message), expected) << "message " << message;
    }
    // Two fixed expectations, so the loop above cannot pass merely because both functions return
    // false everywhere.
    EXPECT_TRUE(table.AnyClassHandlesMessage(Message("OnGridDimensionsChanged").messageIndex));
    EXPECT_FALSE(table.AnyClassHandlesMessage(Message("ForceRecreateCollider").messageIndex));
}

TEST_F(MessageTest, HandlerWithTheWrongParameterTypeIsReportedAndNotHandled)
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.Initialize(Object::GetTypeStatic());
    // The message declares s_Collider as its parameter. The comparison is made in Build, so the
    // capture can open after this registration.
    table.RegisterHandler(&s_HandlerBase, Message("OnTriggerStay"), &BaseHandler, &s_Collision);
    LogCapture capture;
    table.Build();
    const std::string expected = "The message: OnTriggerStay in the class with type index: " + std::to_string(s_HandlerBase.runtimeTypeIndex) +
                                 " uses a parameter type that is different from the message's parameter type: Collision != Collider.";
    EXPECT_EQ(capture.Count(expected), 1);
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 2) << "reported once for the class and once for its subclass";
    EXPECT_FALSE(table.ClassHandlesMessage(s_HandlerBase.runtimeTypeIndex, Message("OnTriggerStay").messageIndex));
}

TEST_F(MessageTest, DispatchPastTheHandlerArrayFallsBackToTheScriptHandler)
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.Initialize(Object::GetTypeStatic());
    // OnAnimatorIK has index 0, so registering it alone keeps the handler array short.
    table.RegisterHandler(&s_ScriptOnly, Message("OnAnimatorIK"), &BaseHandler, GetCoreValueType("int"));
    table.RegisterScriptHandlers(&s_ScriptOnly, &ScriptHandler, nullptr);
    table.Build();
    const int32_t last = Message("kOnTilemapTilePreChange").messageIndex;
    // The size must be at most last, so that index last lies beyond the array and the fallback is
    // really exercised.
    ASSERT_LT(table.GetRow(s_ScriptOnly.runtimeTypeIndex)->handlers.size(), size_t(last) + 1);
    // This message has options 0, so the script class has no bit for it, yet Dispatch still calls
    // the script handler: it goes by the handlers, not by the bits.
    table.Dispatch(s_ScriptOnly.runtimeTypeIndex, nullptr, last, nullptr);
    // At index 0 both handlers exist and the native one wins.
    table.Dispatch(s_ScriptOnly.runtimeTypeIndex, nullptr, 0, nullptr);
    EXPECT_EQ(s_DispatchCalls, (std::vector<std::string>{"script " + std::to_string(last), "base 0"}));
    EXPECT_FALSE(table.ClassHandlesMessage(9999, 0));
}
} // namespace
