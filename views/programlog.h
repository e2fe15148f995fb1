// The log of a program that runs without a terminal (--headless): one line
// an event on standard error, which journald keeps for a service, with the
// local time to the millisecond and the program's name:
//
//     2027-01-05 10:00:00.123 rdsctl: link up: the coder answers
//
// Off until enabled: on a terminal the screen tells the operator, and a
// line on standard error would only spoil it. Each line goes out in one
// write, so lines of two programs on one journal never mix.
#pragma once
#include <string>

void enableProgramLog(const char* program);
bool programLogEnabled();
void programLog(const std::string& text);
