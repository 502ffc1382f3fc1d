#pragma once
// The immediate-mode GUI as the engine reaches it (IIMGUI): behaviours with GUI code join
// its driver's list, and a behaviour's GUI call runs its OnGUI method between the clip
// state's and its control list's begin and end. Loading the module makes the driver, the
// eight display states and the player-loop step that drains the GUI event queue.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

// The script side of a behaviour's GUI call; unset hooks are skipped.
struct GUIBehaviourHooks
{
    void (*beginGUI)(int32_t skinMode, int32_t instanceID, int32_t layout) = nullptr;
    void (*endGUI)(int32_t layout) = nullptr;
    // Runs the method on the behaviour's script instance: the exception it threw, or null.
    ScriptingExceptionPtr (*invokeOnGUI)(ScriptingMethodPtr method, int32_t instanceID) = nullptr;
    // True when the script side handled the exception.
    bool (*endGUIFromException)(ScriptingExceptionPtr exception) = nullptr;
    void (*logException)(ScriptingExceptionPtr exception, int32_t instanceID) = nullptr;
    // The display mask of the class's GUI target attribute; false when it could not be read.
    bool (*getGUITargetDisplays)(ScriptingClassPtr klass, int32_t& mask) = nullptr;
};

class IMGUIModule : public IIMGUI
{
public:
    int32_t GetGUITargetDisplays(ScriptingClassPtr klass) override;
    ScriptingClassPtr GetGUIStyleClass() override { return m_StyleClass != nullptr ? m_StyleClass() : nullptr; }
    void AddOnGUIBehaviour(ListNode<Behaviour>& node) override { m_Manager.AddGUIBehaviour(node); }
    bool CallOnGUI(int32_t displayIndex, BehaviourGUIState& state, int32_t layout, int32_t skinMode, ScriptingMethodPtr method,
                   int32_t instanceID) override;

    // Runs one behaviour's GUI code for the current event of the display; true when the
    // event ends used. Nothing runs while scripts unload.
    bool DoOnGUI(int32_t displayIndex, ObjectGUIState& controls, int32_t layout, int32_t skinMode, ScriptingMethodPtr method, int32_t instanceID);

    // The control list of a behaviour, made on first use.
    ObjectGUIState& GetControls(int32_t instanceID);
    // Forgets the lists of behaviours that no longer exist.
    void ForgetControlsOfDestroyedBehaviours();

    GUIManager& GetManager() { return m_Manager; }
    void SetHooks(const GUIBehaviourHooks& hooks) { m_Hooks = hooks; }
    // Where the script style class is found: the script side's class tables, which
    // change with every start of the script domain.
    void SetStyleClassSource(ScriptingClassPtr (*source)()) { m_StyleClass = source; }

private:
    GUIManager m_Manager;
    GUIBehaviourHooks m_Hooks;
    ScriptingClassPtr (*m_StyleClass)() = nullptr;
    std::unordered_map<int32_t, std::unique_ptr<ObjectGUIState>> m_Controls;
};

// Load makes the module, registers it as the engine's GUI and fills the player-loop slot
// "PreUpdate/IMGUISendQueuedEvents"; unload undoes all of it. Both are idempotent.
void LoadIMGUIModule();
void UnloadIMGUIModule();
// Null while the module is not loaded.
IMGUIModule* GetIMGUIModule();
