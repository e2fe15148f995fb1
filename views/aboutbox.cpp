#include "views/aboutbox.h"

#include <string>

#include "tv/tbutton.h"
#include "tv/tdesktop.h"
#include "tv/tdialog.h"
#include "tv/tprogram.h"
#include "tv/tstatictext.h"

void aboutBox(int width, int textRight, const char* coder)
{
    TDialog* d = new TDialog(TRect(0, 0, width, 14), "About");
    d->options |= ofCentered;
    // Character 3 centres a line; the version line stays left-aligned.
    const std::string text = std::string("\003TEVAR\n"
                                         "\003Orvanetics\n"
                                         "\003\n"
                                         "\003\n"
                                         "\003"
                                         "Control program for RDS coder ") +
                             coder +
                             "\n"
                             "\003\n"
                             "Version  1.00";
    d->insert(new TStaticText(TRect(4, 2, textRight, 9), text.c_str()));
    d->insert(new TButton(TRect(14, 11, 26, 13), " OK", cmOK, bfDefault));
    TProgram::deskTop->execView(d);
    delete d;
}
