// The operator's change of a control against a coder that reports every
// item in every cycle: from the change until the coder has acknowledged the
// frame that carries it, its reports never take the control back, in every
// window that both shows reports and sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "rdsctl/aflistview.h"
#include "rdsctl/commands.h"
#include "rdsctl/psnameswindow.h"
#include "rdsctl/radiotextwindow.h"
#include "rdsctl/rdssettingswindow.h"
#include "rdsctl/rdsstatuswindow.h"
#include "rdsctl/ltdinputline.h"
#include "views/piinputline.h"
#include "tests/rdsctl/rdsctlfixture.h"
#include "tv/tcheckboxes.h"
#include "tv/tinputline.h"
#include "tv/tkeys.h"
#include "tv/tradiobuttons.h"
#include "views/hardwarewindow.h"
#include "views/shellcommands.h"

namespace {

class HeldChangesTest : public RdsctlTest {
protected:
    template <class W>
    W* win(ushort command)
    {
        return window<W>(command);
    }
    void retype(TInputLine* line, const std::string& text)
    {
        line->focus();
        be->pushKey(kbCtrlY);
        be->pushText(text);
    }
};

TEST_F(HeldChangesTest, AReportNeverUndoesAChangeTheCoderHasNotAcknowledged)
{
    struct Case {
        const char* name;
        ushort window;                           // its show command
        bool sendButton;                         // false: the change goes out by itself
        std::function<void()> edit;
        std::function<std::string()> control;   // what the control holds
        std::string changed;
        Bytes frame;                             // the frame that carries the change
    };
    auto settings = [this] { return win<RdsSettingsWindow>(cmShowSettings); };
    auto psNames = [this] { return win<PsNamesWindow>(cmShowPsNames); };
    auto radioText = [this] { return win<RadioTextWindow>(cmShowRadioText); };
    auto hardware = [this] { return win<HardwareWindow>(cmShowHardware); };
    auto status = [this] { return win<RdsStatusWindow>(cmShowStatus); };
    const Case cases[] = {
        {"PI", cmShowSettings, true, [&] { retype(settings()->piInput, "1234"); },
         [&] { return std::string(settings()->piInput->data); }, "1234", bytes({0x00, 0x03, 0x12, 0x34})},
        {"local time difference", cmShowSettings, true, [&] { retype(settings()->ltdInput, "4"); },
         [&] { return std::string(settings()->ltdInput->data); }, "4", bytes({0x00, 0x04, 0x00, 0x04})},
        {"TP", cmShowSettings, true, [&] { be->pushKey(kbAltT); },
         [&] { return std::to_string(settings()->tpBox->value); }, "1", bytes({0x00, 0x11})},
        {"decoder information", cmShowSettings, true, [&] { be->pushKey(kbAltD); be->pushText(" "); },
         [&] { return std::to_string(settings()->diBoxes->value); }, "0", bytes({0x00, 0xA0})},
        {"AF list", cmShowSettings, true, [&] { be->pushKey(kbAltF); be->pushText("18\r"); be->pushKey(kbEsc); },
         [&] { return std::to_string(settings()->afList->count); }, "1", bytes({0x00, 0x01, 0x00, 0x01, 18})},
        {"PS groups", cmShowPsNames, true, [&] { retype(psNames()->groupsInput, "7"); },
         [&] { return std::string(psNames()->groupsInput->data); }, "7", bytes({0, 0, 0, 11, 0, 0, 0, 7})},
        {"radiotext A", cmShowRadioText, true, [&] { retype(radioText()->textAInput, "HELLO"); },
         [&] { return std::string(radioText()->textAInput->data); }, "HELLO",
         bytes({0x00, 0x16}) + ("HELLO" + std::string(27, ' '))},
        {"radiotext flag", cmShowRadioText, true, [&] { be->pushKey(kbAltF); be->pushKey(kbLeft); },
         [&] { return std::to_string(radioText()->flagButtons->value); }, "0", bytes({0x00, 0x1A})},
        {"amplitude", cmShowHardware, true, [&] { retype(hardware()->amplitudeInput, "1500"); },
         [&] { return std::string(hardware()->amplitudeInput->data); }, "1500", bytes({0, 0, 0, 4, 0x05, 0xDC})},
        {"phase", cmShowHardware, true, [&] { retype(hardware()->phaseInput, "90"); },
         [&] { return std::string(hardware()->phaseInput->data); }, "90", bytes({0, 0, 0, 5, 0x07, 0x17})},
        {"TA", cmShowStatus, false, [&] { be->pushKey(kbAltT); },
         [&] { return std::to_string(status()->taBox->value); }, "1", bytes({0x00, 0x13})},
        {"music/speech", cmShowStatus, false, [&] { be->pushKey(kbAltS); },
         [&] { return std::to_string(status()->msButtons->value); }, "1", bytes({0x00, 0x14})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(connect([](CoderState& s) {
            s.di = 1;
            s.abFlag = true;
            s.amplitude = 3000;
        }));
        reportAllEveryCycle();
        show(c.window);
        c.edit();
        std::vector<Bytes> sent = commandsIn(6);
        EXPECT_EQ(c.control(), c.changed) << "after six cycles of reports";
        if (c.sendButton) {
            EXPECT_TRUE(sent.empty()) << "nothing goes out before Send";
            be->pushKey(kbAltS);
            sent = commandsIn(12);
        }
        EXPECT_EQ(std::count(sent.begin(), sent.end(), c.frame), 1) << "the change goes out once";
        EXPECT_EQ(c.control(), c.changed) << "and the coder's reports of it agree";
        link->onBroadcast = nullptr;
        ASSERT_TRUE(link->finish(*app));
        link.reset();
    }
}

}  // namespace
