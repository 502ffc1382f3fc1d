/*
 * Runs the module's initialise and cleanup callbacks from a registry of its own and checks the
 * global state after each, running both twice to show that a repeat changes nothing.
 */
#include "Modules/IMGUI/Bindings/IMGUIRegistration.h"

#include <gtest/gtest.h>

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

TEST(IMGUIRegistration, LoadingMakesTheModuleOnceWithItsHooksAndUnloadingUndoesIt)
{
    ModuleCallbackRegistry registry;
    RegisterIMGUIModule(registry);
    // Registering only stores the callbacks; the module does not exist until initialisation is
    // invoked.
    ASSERT_EQ(nullptr, GetIMGUIModule());

    registry.moduleInitialize.Invoke();
    IMGUIModule* module = GetIMGUIModule();
    ASSERT_NE(nullptr, module);
    // The cast matters because an interface base can lie at another address than the module object
    // itself.
    EXPECT_EQ(static_cast<IIMGUI*>(module), GetIIMGUI());
    EXPECT_TRUE(HasGUIStates());
    EXPECT_NE(nullptr, GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreUpdateIMGUISendQueuedEvents]);
    const GUIScriptCallbacks& callbacks = GetGUIScriptCallbacks();
    EXPECT_NE(nullptr, callbacks.takeCapture);
    EXPECT_NE(nullptr, callbacks.removeCapture);
    EXPECT_NE(nullptr, callbacks.markGUIChanged);

    registry.moduleInitialize.Invoke();
    EXPECT_EQ(module, GetIMGUIModule()) << "a second load keeps the module";

    registry.moduleCleanup.Invoke();
    EXPECT_EQ(nullptr, GetIMGUIModule());
    EXPECT_EQ(nullptr, GetIIMGUI());
    EXPECT_FALSE(HasGUIStates());
    EXPECT_EQ(nullptr, GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreUpdateIMGUISendQueuedEvents]);
    EXPECT_EQ(nullptr, GetGUIScriptCallbacks().takeCapture);
    // A second cleanup finds no module and must leave it that way.
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(nullptr, GetIMGUIModule());
    // This state is global, so it is reset to keep it from reaching later tests.
    ResetEternalGUIState();
}
