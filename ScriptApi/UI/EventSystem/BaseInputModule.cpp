#include "ScriptApi/UI/EventSystem/BaseInputModule.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/EventSystem/EventExecution.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace NuvroEngine::UI
{
Ref<AxisEventData> BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    if (m_AxisEventData.Get() == nullptr)
        m_AxisEventData = ScriptRuntime::New<AxisEventData>(m_EventSystem);
    m_AxisEventData->Reset();
    m_AxisEventData->set_moveVector(NuvroEngine::Vector2{x, y});
    m_AxisEventData->set_moveDir(DetermineMoveDirection(x, y, moveDeadZone));
    return m_AxisEventData;
}

Ref<BaseEventData> BaseInputModule::GetBaseEventData()
{
    if (m_BaseEventData.Get() == nullptr)
        m_BaseEventData = ScriptRuntime::New<BaseEventData>(m_EventSystem);
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

Ref<EventSystem> BaseInputModule::eventSystem() const
{
    return m_EventSystem;
}

bool BaseInputModule::IsPointerOverGameObject(int32_t)
{
    return false;
}

bool BaseInputModule::ShouldActivateModule()
{
    return enabled() && gameObject()->activeInHierarchy();
}

void BaseInputModule::OnEnable()
{
    UIBehaviour::OnEnable();
    m_EventSystem = GetComponent<EventSystem>();
    m_EventSystem->RefreshModules();
}

void BaseInputModule::OnDisable()
{
    m_EventSystem->RefreshModules();
    UIBehaviour::OnDisable();
}

Ref<BaseInput> BaseInputModule::input()
{
    if (m_InputOverride != nullptr)
        return m_InputOverride;
    if (m_DefaultInput == nullptr)
    {
        Ref<System::Collections::Generic::List<Ref<BaseInput>>> inputs = ListPool<Ref<BaseInput>>::Get();
        GetComponents<BaseInput>(inputs);
        for (int32_t i = 0; i < inputs->Count(); ++i)
        {
            const Ref<BaseInput>& candidate = (*inputs.Get())[i];
            // A derived input type stands in only when set as the override.
            if (candidate != nullptr && ScriptRuntime::GetObjectClass(candidate.Get()) == ScriptRuntime::ClassOf<BaseInput>())
            {
                m_DefaultInput = candidate;
                break;
            }
        }
        ListPool<Ref<BaseInput>>::Release(std::move(inputs));
        if (m_DefaultInput == nullptr)
            m_DefaultInput = NuvroEngine::CastTo<BaseInput>(gameObject()->AddComponent(NuvroEngine::TypeObjectOf<BaseInput>()).Get());
    }
    return m_DefaultInput;
}

RaycastResult BaseInputModule::FindFirstRaycast(Ref<ResultList> candidates)
{
    const int32_t count = candidates->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const RaycastResult& candidate = (*candidates.Get())[i];
        if (candidate.m_GameObject != nullptr)
            return candidate;
    }
    return RaycastResult{};
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    if (x * x + y * y < deadZone * deadZone)
        return MoveDirection::None;
    if (std::fabs(x) > std::fabs(y))
        return x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

Ref<NuvroEngine::GameObject> BaseInputModule::FindCommonRoot(Ref<NuvroEngine::GameObject> g1, Ref<NuvroEngine::GameObject> g2)
{
    if (g1 == nullptr || g2 == nullptr)
        return nullptr;
    for (Ref<NuvroEngine::Transform> t1 = g1->transform(); t1 != nullptr; t1 = t1->parent())
        for (Ref<NuvroEngine::Transform> t2 = g2->transform(); t2 != nullptr; t2 = t2->parent())
            if (t1.Get() == t2.Get())
                return t1->gameObject();
    return nullptr;
}

void BaseInputModule::UpdatePointerEnter(Ref<PointerEventData> currentPointerData, Ref<NuvroEngine::GameObject> newEnterTarget)
{
    PointerEventData& data = *currentPointerData.Get();
    Ref<BaseEventData> eventData(currentPointerData.Get());
    if (newEnterTarget == nullptr || data.m_PointerEnter == nullptr)
    {
        PointerEventData::GameObjectList& hovered = *data.m_Hovered.Get();
        // Walked over a copy: an exit handler may change what the pointer hovers.
        Ref<PointerEventData::GameObjectList> exits = ListPool<Ref<NuvroEngine::GameObject>>::Get();
        for (int32_t i = 0; i < hovered.Count(); ++i)
            exits->Add(hovered[i]);
        for (int32_t i = 0; i < exits->Count(); ++i)
            EventExecution::Execute<IPointerExitHandler>((*exits.Get())[i], eventData, EventExecution::pointerExitHandler());
        ListPool<Ref<NuvroEngine::GameObject>>::Release(std::move(exits));
        hovered.Clear();
        if (newEnterTarget == nullptr)
        {
            data.m_PointerEnter = nullptr;
            return;
        }
    }
    if (data.m_PointerEnter.Get() == newEnterTarget.Get() && newEnterTarget != nullptr)
        return;

    Ref<NuvroEngine::GameObject> commonRoot = FindCommonRoot(data.m_PointerEnter, newEnterTarget);
    if (data.m_PointerEnter != nullptr)
    {
        for (Ref<NuvroEngine::Transform> t = data.m_PointerEnter->transform(); t != nullptr; t = t->parent())
        {
            if (commonRoot != nullptr && commonRoot->transform().Get() == t.Get())
                break;
            Ref<NuvroEngine::GameObject> exited = t->gameObject();
            EventExecution::Execute<IPointerExitHandler>(exited, eventData, EventExecution::pointerExitHandler());
            data.m_Hovered->Remove(exited);
        }
    }
    data.m_PointerEnter = newEnterTarget;
    if (newEnterTarget != nullptr)
    {
        for (Ref<NuvroEngine::Transform> t = newEnterTarget->transform(); t != nullptr; t = t->parent())
        {
            Ref<NuvroEngine::GameObject> entered = t->gameObject();
            if (commonRoot != nullptr && entered.Get() == commonRoot.Get())
                break;
            EventExecution::Execute<IPointerEnterHandler>(entered, eventData, EventExecution::pointerEnterHandler());
            data.m_Hovered->Add(entered);
        }
    }
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::BaseInputModule;

NUVRO_SCRIPT_CLASS(BaseInputModule, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "BaseInputModule")
{
    c.Flags(ScriptRuntime::kClassAbstract);
    c.Field("m_RaycastResultCache", &BaseInputModule::m_RaycastResultCache, ScriptRuntime::kFieldPrivate);
    c.Field("m_AxisEventData", &BaseInputModule::m_AxisEventData, ScriptRuntime::kFieldPrivate);
    c.Field("m_EventSystem", &BaseInputModule::m_EventSystem, ScriptRuntime::kFieldPrivate);
    c.Field("m_BaseEventData", &BaseInputModule::m_BaseEventData, ScriptRuntime::kFieldPrivate);
    c.Field("m_InputOverride", &BaseInputModule::m_InputOverride, ScriptRuntime::kFieldPrivate);
    c.Field("m_DefaultInput", &BaseInputModule::m_DefaultInput, ScriptRuntime::kFieldPrivate);
    c.Method("Process", &BaseInputModule::Process).Virtual();
    c.Method("GetAxisEventData", &BaseInputModule::GetAxisEventData).Virtual();
    c.Method("GetBaseEventData", &BaseInputModule::GetBaseEventData).Virtual();
    c.Method("IsPointerOverGameObject", &BaseInputModule::IsPointerOverGameObject).Virtual();
    c.Method("ShouldActivateModule", &BaseInputModule::ShouldActivateModule).Virtual();
    c.Method("DeactivateModule", &BaseInputModule::DeactivateModule).Virtual();
    c.Method("ActivateModule", &BaseInputModule::ActivateModule).Virtual();
    c.Method("UpdateModule", &BaseInputModule::UpdateModule).Virtual();
    c.Method("IsModuleSupported", &BaseInputModule::IsModuleSupported).Virtual();
    c.Method("OnEnable", &BaseInputModule::OnEnable).Virtual();
    c.Method("OnDisable", &BaseInputModule::OnDisable).Virtual();
    c.Method("get_eventSystem", &BaseInputModule::eventSystem);
    c.Method("get_inputOverride", &BaseInputModule::inputOverride);
    c.Method("set_inputOverride", &BaseInputModule::set_inputOverride);
    c.Method("get_input", &BaseInputModule::input);
    c.Method("FindFirstRaycast", &BaseInputModule::FindFirstRaycast);
    c.Method("DetermineMoveDirection", static_cast<NuvroEngine::UI::MoveDirection (*)(float, float, float)>(&BaseInputModule::DetermineMoveDirection));
    c.Method("FindCommonRoot", &BaseInputModule::FindCommonRoot);
    c.Method("UpdatePointerEnter", &BaseInputModule::UpdatePointerEnter);
}
