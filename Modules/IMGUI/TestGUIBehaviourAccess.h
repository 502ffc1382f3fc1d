#pragma once
// Test support: behaviours with GUI code for the GUI driver without a script runtime.
// Each fake behaviour has an instance ID, a display mask, a layout flag and a body that
// stands for its OnGUI method; the access runs a behaviour's GUI call through the real
// module, whose OnGUI hook calls the body of the behaviour with that instance ID.

#include <functional>
#include <map>
#include <memory>

#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/IMGUIModule.h"

namespace imgui_test
{
struct FakeGUIBehaviour
{
    int32_t instanceID = 0;
    int32_t displayMask = 1;
    bool usesLayout = true;
    bool alive = true;
    // Runs as the behaviour's OnGUI; true means it throws.
    std::function<bool(GUIState&)> body;
    ListNode<Behaviour> node;
};

class TestGUIBehaviourAccess : public IGUIBehaviourAccess
{
public:
    explicit TestGUIBehaviourAccess(IMGUIModule& module) : m_Module(module) {}

    // A behaviour linked into the driver's list.
    FakeGUIBehaviour& Add(int32_t instanceID, std::function<bool(GUIState&)> body)
    {
        auto behaviour = std::make_unique<FakeGUIBehaviour>();
        behaviour->instanceID = instanceID;
        behaviour->body = std::move(body);
        behaviour->node.SetData(AsBehaviour(*behaviour));
        m_Module.GetManager().AddGUIBehaviour(behaviour->node);
        FakeGUIBehaviour& added = *behaviour;
        m_Behaviours[instanceID] = std::move(behaviour);
        return added;
    }
    FakeGUIBehaviour* Find(int32_t instanceID)
    {
        auto it = m_Behaviours.find(instanceID);
        return it != m_Behaviours.end() && it->second->alive ? it->second.get() : nullptr;
    }

    int32_t GetInstanceID(Behaviour& behaviour) override { return AsFake(behaviour).instanceID; }
    Behaviour* FindBehaviour(int32_t instanceID) override
    {
        FakeGUIBehaviour* fake = Find(instanceID);
        return fake != nullptr ? AsBehaviour(*fake) : nullptr;
    }
    int32_t GetDisplayMask(Behaviour& behaviour) override { return AsFake(behaviour).displayMask; }
    bool UsesGUILayout(Behaviour& behaviour) override { return AsFake(behaviour).usesLayout; }
    bool DoGUI(Behaviour& behaviour, int32_t layout, int32_t skinMode, int32_t displayIndex) override
    {
        const int32_t id = AsFake(behaviour).instanceID;
        return m_Module.DoOnGUI(displayIndex, m_Module.GetControls(id), layout, skinMode, nullptr, id);
    }
    ObjectGUIState& GetControls(Behaviour& behaviour) override { return m_Module.GetControls(AsFake(behaviour).instanceID); }

private:
    // The driver only hands the pointer back; it never reaches through it.
    static Behaviour* AsBehaviour(FakeGUIBehaviour& fake) { return reinterpret_cast<Behaviour*>(&fake); }
    static FakeGUIBehaviour& AsFake(Behaviour& behaviour) { return *reinterpret_cast<FakeGUIBehaviour*>(&behaviour); }

    IMGUIModule& m_Module;
    std::map<int32_t, std::unique_ptr<FakeGUIBehaviour>> m_Behaviours;
};
} // namespace imgui_test
