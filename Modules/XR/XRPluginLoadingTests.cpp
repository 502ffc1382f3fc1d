#include "Modules/XR/XRPluginLoading.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/TestRuntimeClass.h"

namespace
{
TEST(XRPluginLoadingTest, WithoutIntegrationClassesEveryCallAnswersFalseOrDoesNothing)
{
    int entryPoints[4] = {};
    EXPECT_FALSE(LoadCardboardPlugin(entryPoints, "gvr"));
    EXPECT_FALSE(LoadVuforiaPlugin(entryPoints, "VuforiaWrapper"));
    EXPECT_FALSE(LoadXRPluginClass("SomeXRIntegration"));
    EXPECT_FALSE(LoadXRPluginClass(nullptr));
    // These calls return nothing, so here it is enough that they come back without a class to talk
    // to.
    NotifyCardboardVREnableStatus(true);
    SetCardboardTransitionViewEnabled(false);
}

TEST(XRPluginLoadingTest, AClassIsSentItsSelectorOnlyWhenItAnswersIt)
{
    TestRuntimeClass plugin("SomeXRIntegration");
    EXPECT_FALSE(LoadXRPluginClass("SomeXRIntegration")) << "a class without loadPlugin";
    // The class was found but lacks the selector, so no message may have reached it.
    EXPECT_TRUE(plugin.GetPerformed().empty());
    plugin.AddMethod("loadPlugin");
    EXPECT_TRUE(LoadXRPluginClass("SomeXRIntegration"));
    ASSERT_EQ(1u, plugin.GetPerformed().size());
    EXPECT_EQ("loadPlugin", plugin.GetPerformed()[0].selector);

    // A class under the empty name makes it visible that null is looked up as "" and not turned
    // away.
    TestRuntimeClass unnamed("");
    unnamed.AddMethod("loadPlugin");
    EXPECT_TRUE(LoadXRPluginClass(nullptr)) << "null is the empty name";
}

TEST(XRPluginLoadingTest, TheIntegrationClassesGetTheWrappedPointersAndTheirAnswerCounts)
{
    TestRuntimeClass cardboard(kCardboardIntegrationClass);
    TestRuntimeClass vuforia(kVuforiaIntegrationClass);
    bool cardboardAnswer = true;
    // Captures the answer by reference, so changing the variable changes what the next call gets.
    cardboard.AddMethod("loadPlugin:withName:", [&](const FoundationObjectRef&, const FoundationObjectRef&) {
        return FoundationObject::NumberWithBool(cardboardAnswer);
    });
    cardboard.AddMethod("onVRChangedEnableStatus:");
    cardboard.AddMethod("setEnableTransitionView:");
    vuforia.AddMethod("loadPlugin:withName:");  // answers nil

    int entryPoints[4] = {};
    const char* name = "gvr";
    EXPECT_TRUE(LoadCardboardPlugin(entryPoints, name));
    cardboardAnswer = false;
    EXPECT_FALSE(LoadCardboardPlugin(entryPoints, name));
    EXPECT_FALSE(LoadVuforiaPlugin(entryPoints, "VuforiaWrapper")) << "a nil answer is false";
    NotifyCardboardVREnableStatus(true);
    SetCardboardTransitionViewEnabled(false);

    const std::vector<TestRuntimeClass::Performed>& performed = cardboard.GetPerformed();
    // Two load calls and two flag calls, in that order, so the flags are at 2 and 3.
    ASSERT_EQ(4u, performed.size());
    EXPECT_EQ(entryPoints, performed[0].first->pointerValue());
    // Compares addresses, not text: the name arrives as the caller's own pointer.
    EXPECT_EQ(name, performed[0].second->pointerValue());
    EXPECT_EQ("onVRChangedEnableStatus:", performed[2].selector);
    EXPECT_TRUE(performed[2].first->boolValue());
    EXPECT_EQ("setEnableTransitionView:", performed[3].selector);
    EXPECT_FALSE(performed[3].first->boolValue());
    EXPECT_EQ(nullptr, performed[3].second);
    // The single Vuforia load is all this class got; the Cardboard messages did not reach it.
    EXPECT_EQ(1u, vuforia.GetPerformed().size());
}
} // namespace
