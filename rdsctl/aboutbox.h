// The About box: version and copyright, run modally from the system menu.
#pragma once

void aboutBox();
