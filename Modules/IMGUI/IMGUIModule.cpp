/*
 * Owns the single GUI module instance and runs behaviours' GUI calls through the script hooks.
 * Loading creates the display states, then the module, then publishes it and puts the event drain
 * into the player loop; unloading clears that slot first, so no callback is left when the module
 * is deleted. CallOnGUI finds the control list by instance ID and hands it to DoOnGUI, which
 * brackets the script method with the begin and end of the clip state and the display's GUI state.
 */
#include "Modules/IMGUI/IMGUIModule.h"

#include "Modules/IMGUI/GUIClipState.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
IMGUIModule* s_IMGUIModule = nullptr;

void SendQueuedGUIEvents()
{
    if (s_IMGUIModule != nullptr)
        s_IMGUIModule->GetManager().ProcessQueuedEvents();
}
} // namespace

int32_t IMGUIModule::GetGUITargetDisplays(ScriptingClassPtr klass)
{
    int32_t mask = -1;
    // A mask of -1 counts as no answer and gives 1, as a null class, an unset hook or a failed
    // read does; a mask of 6 is returned unchanged.
    if (klass == nullptr || m_Hooks.getGUITargetDisplays == nullptr || !m_Hooks.getGUITargetDisplays(klass, mask) || mask == -1)
        return 1;
    return mask;
}

ObjectGUIState& IMGUIModule::GetControls(int32_t instanceID)
{
    // Indexing inserts a null entry for a new ID, filled just below. The list lives behind a
    // pointer, so the returned reference survives a rehash and ends only when its entry is erased.
    std::unique_ptr<ObjectGUIState>& controls = m_Controls[instanceID];
    if (controls == nullptr)
        controls = std::make_unique<ObjectGUIState>();
    return *controls;
}

void IMGUIModule::ForgetControlsOfDestroyedBehaviours()
{
    for (auto it = m_Controls.begin(); it != m_Controls.end();)
        it = Object::IDToPointer(it->first) == nullptr ? m_Controls.erase(it) : std::next(it);
}

bool IMGUIModule::CallOnGUI(int32_t displayIndex, BehaviourGUIState&, int32_t layout, int32_t skinMode, ScriptingMethodPtr method, int32_t instanceID)
{
    return DoOnGUI(displayIndex, GetControls(instanceID), layout, skinMode, method, instanceID);
}

bool IMGUIModule::DoOnGUI(int32_t displayIndex, ObjectGUIState& controls, int32_t layout, int32_t skinMode, ScriptingMethodPtr method, int32_t instanceID)
{
    GUIState* state = GetGUIStateForDisplay(displayIndex);
    if (state == nullptr || GetEternalGUIState().scriptsUnloading)
        return false;
    InputEvent& event = *state->currentEvent;
    state->clipState.BeginOnGUI(event);
    state->BeginGUICode(controls);
    if (m_Hooks.beginGUI != nullptr)
        m_Hooks.beginGUI(skinMode, instanceID, layout);
    ScriptingExceptionPtr exception = m_Hooks.invokeOnGUI != nullptr ? m_Hooks.invokeOnGUI(method, instanceID) : nullptr;
    if (exception != nullptr)
    {
        // A handled exception still reaches the final return, so a used event is reported; an
        // unhandled one is logged and gives false whatever the event's type.
        const bool handled = m_Hooks.endGUIFromException != nullptr && m_Hooks.endGUIFromException(exception);
        // GUI code that threw leaves its clips behind.
        state->clipState.Clear();
        state->EndGUICode();
        if (!handled)
        {
            if (m_Hooks.logException != nullptr)
                m_Hooks.logException(exception, instanceID);
            return false;
        }
    }
    else
    {
        if (m_Hooks.endGUI != nullptr)
            m_Hooks.endGUI(layout);
        state->EndGUICode();
        state->clipState.EndOnGUI(event);
    }
    return event.type == kGUIUsed;
}

void LoadIMGUIModule()
{
    if (s_IMGUIModule != nullptr)
        return;
    CreateGUIStates();
    s_IMGUIModule = new IMGUIModule();
    SetIIMGUI(s_IMGUIModule);
    SetPlayerLoopCallback(kPlayerLoopPreUpdateIMGUISendQueuedEvents, &SendQueuedGUIEvents);
}

void UnloadIMGUIModule()
{
    if (s_IMGUIModule == nullptr)
        return;
    SetPlayerLoopCallback(kPlayerLoopPreUpdateIMGUISendQueuedEvents, nullptr);
    // A different GUI registered since loading is left in place.
    if (GetIIMGUI() == s_IMGUIModule)
        SetIIMGUI(nullptr);
    delete s_IMGUIModule;
    s_IMGUIModule = nullptr;
    DestroyGUIStates();
}

IMGUIModule* GetIMGUIModule() { return s_IMGUIModule; }
