#pragma once
// The program texts of the engine's own shaders that the tool packs into "nuvro default
// resources" for OpenGL ES 3: the error shader, which draws whatever it is given in
// magenta, and the clear shader, which fills the quad the clear draws through the
// device's matrices with its vertex colour; and the GUI texture shader the start-up splash
// draws with, "_MainTex" times the vertex colour.

#include <string>

const std::string& GetErrorShaderSource();
const std::string& GetClearShaderSource();
const std::string& GetGUITextureShaderSource();
