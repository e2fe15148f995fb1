// The backend of a program that can run on a terminal or without one
// (rdsctl and psctl, --headless): the program's main sets chosenBackend
// before the application is built, and makeBackend() (defined here, for
// programs that link tv_chosen) calls it. Until then it is the terminal's.
#pragma once
#include "tv/tbackend.h"

extern std::unique_ptr<TBackend> (*chosenBackend)();
