#pragma once
// The pair of bounds a binary search narrows, and the outcome of an editing action.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Nuvro::MeshBuilding
{
struct SearchRange
{
    int32_t start;
    int32_t end;

    static SearchRange New(int32_t start, int32_t end) { return SearchRange{start, end}; }
    // At least one position lies strictly between the bounds; the difference wraps.
    bool Valid() const { return static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(start)) > 1; }
    // The halved difference truncates toward zero: (0, -3) has centre -1.
    int32_t Center() const { return start + static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(start)) / 2; }
    ScriptRuntime::Ref<System::String> ToString() const;
};

class ActionResult : public ScriptRuntime::Object
{
public:
    enum class Status : int32_t
    {
        Success = 0,
        Failure = 2,
    };

    void ctor(Status status, ScriptRuntime::Ref<System::String> notification);
    bool IsSuccess() const { return status == Status::Success; }

    // Each read makes a new result.
    static ScriptRuntime::Ref<ActionResult> Success();
    static ScriptRuntime::Ref<ActionResult> NoSelection();
    static ScriptRuntime::Ref<ActionResult> UserCanceled();

    Status status;
    ScriptRuntime::Ref<System::String> notification;
};

// Marks a type; carries no data.
class ComponentMarkerAttribute : public ScriptRuntime::Object
{
public:
    void ctor() {}
};
} // namespace Nuvro::MeshBuilding
