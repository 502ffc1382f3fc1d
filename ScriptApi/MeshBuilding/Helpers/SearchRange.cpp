/*
 * Gives a pair of integer bounds its text form, builds the outcome objects of editing actions, and
 * registers these types with the script runtime. The ready-made outcomes all pass through
 * MakeActionResult, so each call allocates a fresh object that runs ActionResult's constructor.
 * Registration at the end ties script names to the C++ members.
 */
#include "ScriptApi/MeshBuilding/Helpers/SearchRange.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Nuvro::MeshBuilding
{
// The bounds come first, then the centre: start 0 and end 5 give "{0, 5} : 2", since 5 / 2
// truncates to 2.
ScriptRuntime::Ref<System::String> SearchRange::ToString() const
{
    return System::String::New("{" + std::to_string(start) + ", " + std::to_string(end) + "} : " + std::to_string(Center()));
}

// A null notification is replaced by the empty string, so a result built here holds a string
// object even when the caller had no message.
void ActionResult::ctor(Status newStatus, ScriptRuntime::Ref<System::String> newNotification)
{
    status = newStatus;
    notification = newNotification ? std::move(newNotification) : System::String::Empty();
}

namespace
{
ScriptRuntime::Ref<ActionResult> MakeActionResult(ActionResult::Status status, const char* text)
{
    return ScriptRuntime::New<ActionResult>(status, System::String::New(text));
}
} // namespace

ScriptRuntime::Ref<ActionResult> ActionResult::Success()
{
    return MakeActionResult(Status::Success, "");
}
ScriptRuntime::Ref<ActionResult> ActionResult::NoSelection()
{
    return MakeActionResult(Status::Failure, "Nothing Selected");
}
ScriptRuntime::Ref<ActionResult> ActionResult::UserCanceled()
{
    return MakeActionResult(Status::Failure, "User Canceled");
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_STRUCT(Nuvro::MeshBuilding::SearchRange, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "SearchRange")
{
    using Nuvro::MeshBuilding::SearchRange;
    c.Field("start", &SearchRange::start);
    c.Field("end", &SearchRange::end);
    c.Method("Valid", &SearchRange::Valid);
    c.Method("Center", &SearchRange::Center);
    c.Method("ToString", &SearchRange::ToString);
}

NUVRO_SCRIPT_STRUCT(Nuvro::MeshBuilding::ActionResult::Status, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "ActionResult/Status")
{
    c.EnumValue("Success", Nuvro::MeshBuilding::ActionResult::Status::Success);
    c.EnumValue("Failure", Nuvro::MeshBuilding::ActionResult::Status::Failure);
}

// The get_ prefix is how .NET names property getters, so scripts read these methods as properties.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::ActionResult, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "ActionResult")
{
    using Nuvro::MeshBuilding::ActionResult;
    c.Field("status", &ActionResult::status);
    c.Field("notification", &ActionResult::notification);
    c.Method("get_isSuccess", &ActionResult::IsSuccess);
    c.Method("get_Success", &ActionResult::Success);
    c.Method("get_NoSelection", &ActionResult::NoSelection);
    c.Method("get_UserCanceled", &ActionResult::UserCanceled);
}

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::ComponentMarkerAttribute, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "ComponentMarkerAttribute")
{
}
