#pragma once
// The internal calls of the script class NuvroEngine.GL.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function); each part is registered by the
// file that defines its functions.
// Runtime/Graphics/Bindings/GraphicsBindings.cpp
#define NUVRO_GL_BATCH_CALLS(X) \
    X(Begin, "(System.Int32)", void(int32_t), GL_Begin) \
    X(End, "()", void(), GL_End)
// Runtime/Camera/Bindings/ImmediateDrawBindings.cpp
#define NUVRO_GL_IMMEDIATE_DRAW_CALLS(X) \
    X(Vertex3, "(System.Single,System.Single,System.Single)", void(float, float, float), GL_Vertex3) \
    X(ImmediateColor, "(System.Single,System.Single,System.Single,System.Single)", void(float, float, float, float), GL_ImmediateColor) \
    X(ClearWithSkybox, "(System.Boolean,NuvroEngine.Camera)", void(bool, ScriptRuntime::Object*), GL_ClearWithSkybox)
#define NUVRO_GL_CALLS(X) NUVRO_GL_BATCH_CALLS(X) NUVRO_GL_IMMEDIATE_DRAW_CALLS(X)

NUVRO_SCRIPT_CALLS(GLCalls, "NuvroEngine.GL", NUVRO_GL_CALLS)
