#pragma once
// The internal calls scripts reach the text module through: the text generator's layout
// with its vertex, character and line records, the font's creation, material, size,
// dynamic flag and character test, and the text mesh's text. Registering them also has
// every rebuilt font texture raise the script font's rebuild event.

void RegisterTextRenderingInternalCalls();
