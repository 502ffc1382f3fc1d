#pragma once
// The messages a camera sends to its game object while it culls and renders. They are
// defined when the camera class registers, before the messages are numbered.

#include "Runtime/BaseClasses/EngineMessage.h"

struct CameraMessages
{
    EngineMessage onPreCull{"OnPreCull", EngineMessage::kSendToScripts | EngineMessage::kEnabledBehavioursOnly};
    EngineMessage onPreRender{"OnPreRender", EngineMessage::kSendToScripts | EngineMessage::kEnabledBehavioursOnly};
    EngineMessage onPostRender{"OnPostRender", EngineMessage::kSendToScripts | EngineMessage::kEnabledBehavioursOnly};
};

void CreateCameraMessages();
const CameraMessages& GetCameraMessages();
