#pragma once
// The player's installed fonts for the text module: dynamic fonts whose names their own
// data does not hold look among the device's fonts, listed and matched by the platform's
// font query. Main thread.

void InstallPlayerFonts();
// Takes the query out again (shut-down, tests).
void UninstallPlayerFonts();
