// The About box: version and copyright, run modally from the system menu.
// The programs differ in the box's width and in the coder they name.
#pragma once

// width: the dialog's width; textRight: the right edge of its text;
// coder: the model the program controls, for "Control program for RDS coder ...".
void aboutBox(int width, int textRight, const char* coder);
