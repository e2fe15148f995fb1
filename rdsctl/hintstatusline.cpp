#include "rdsctl/hintstatusline.h"

#include "rdsctl/commands.h"

namespace {

struct Hint {
    ushort helpCtx;
    const char* text;
};

const Hint hints[] = {
    {cmShowStatus, "Current programme status"},
    {cmShowRadioText, "Radiotext"},
    {cmShowPsNames, "Programme service names"},
    {cmShowSettings, "RDS Coder permanent settings"},
    {cmShowComm, "RS232 Communication info"},
    {cmShowHardware, "Hardware control & status"},
    {hcSystemMenu, "System menu"},
    {hcExit, "Exit to DOS"},
    {cmAbout, "Version & Copyright info"},
    {hcWindows, "Open & arrange windows"},
    {hcResize, "Change size or position of the active window"},
    {hcZoom, "Enlarge or restore the size of the active window"},
    {hcNext, "Make the next window active"},
    {hcClose, "Close the active window"},
    {hcTile, "Tile windows on the desktop"},
    {hcCascade, "Cascade windows on the desktop"},
};

}  // namespace

const char* HintStatusLine::hint(ushort aHelpCtx)
{
    for (const Hint& h : hints)
        if (h.helpCtx == aHelpCtx)
            return h.text;
    return TStatusLine::hint(aHelpCtx);
}
