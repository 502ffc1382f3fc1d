#pragma once
// The showcase frame's rows (ShowcaseBenchmark.cpp): the player started on its default
// bundle, then its frame beside the plain drawing of it, or with `nullDevice` the same frame
// on the null device. They run the benchmarks of the process and end with its status, so
// the program runs them in a process of their own.
int RunShowcaseRows(int argc, char** argv, bool nullDevice);
