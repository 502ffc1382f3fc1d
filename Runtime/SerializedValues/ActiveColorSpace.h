#pragma once
// The project's active colour space, as the player settings hold it.

class Object;

// The player settings' m_ActiveColorSpace when the player settings exist (manager
// slot 0), else -1.
int GetActiveColorSpace();

// The player settings class installs how its m_ActiveColorSpace is read.
typedef int (*ActiveColorSpaceReader)(const Object* playerSettings);
void SetActiveColorSpaceReader(ActiveColorSpaceReader reader);
