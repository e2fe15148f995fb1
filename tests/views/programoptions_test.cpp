// The programs' command line: what each option fills, what is refused and
// why, and the texts of --help and --version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/programoptions.h"

namespace {

// Returns the parser's result unchanged: an empty string means the command line was accepted, and
// other text is the one-line reason for refusing it.
std::string parse(std::vector<const char*> args, ProgramOptions& o)
{
    // args is a by-value copy, so putting the program name in front leaves the caller's list
    // alone: {"--help=yes"} reaches the parser as two arguments.
    args.insert(args.begin(), "rdsctl");
    return parseProgramOptions(static_cast<int>(args.size()), args.data(), o);
}

// One command line without the program name, and the exact text it must be refused with.
struct Refused {
    std::vector<const char*> args;
    const char* error;
};

// The values 0 and 604801 sit just outside the accepted range of 1 to 604800 seconds, so they pin
// both ends. An empty "--socket=" must give the same error as a missing value.
const Refused refusedCases[] = {
    {{"--bogus"}, "unknown option \"--bogus\" (see --help)"},
    {{"-h"}, "unknown option \"-h\" (see --help)"},
    {{"/dev/ttyUSB0"}, "unknown option \"/dev/ttyUSB0\" (see --help)"},
    {{"--help=yes"}, "--help takes no value"},
    {{"--socket"}, "--socket needs a value (see --help)"},
    {{"--socket="}, "--socket needs a value (see --help)"},
    {{"--socket", "/tmp/a", "--no-socket"}, "--socket and --no-socket exclude each other"},
    {{"--no-socket", "--control-group", "radio"}, "--control-group needs the socket (not --no-socket)"},
    {{"--listen", "8047"}, "--listen needs --token-file: nobody may speak on TCP without the token"},
    {{"--token-file", "/etc/t"}, "--token-file is for --listen"},
    {{"--ta-timeout", "0"}, "--ta-timeout 0: a whole number of seconds, 1 to 604800"},
    {{"--ta-timeout", "604801"}, "--ta-timeout 604801: a whole number of seconds, 1 to 604800"},
    {{"--ta-timeout=1.5"}, "--ta-timeout 1.5: a whole number of seconds, 1 to 604800"},
    {{"--ta-timeout", "-5"}, "--ta-timeout -5: a whole number of seconds, 1 to 604800"},
    {{"--rt-timeout", "60", "--rt-default", "x"}, "--rt-default and --rt-timeout are for --rt-file"},
    {{"--rt-file", "/np", "--rt-timeout", "60"}, "--rt-default and --rt-timeout go together"},
    {{"--rt-file", "/np", "--rt-default", "Radio"}, "--rt-default and --rt-timeout go together"},
};

TEST(ProgramOptions, RefusedWithOneLineWhy)
{
    for (const Refused& c : refusedCases) {
        // Each case gets fresh options, so nothing set by one line can clash with the next.
        ProgramOptions o;
        // The first argument labels a failure, so a case's list must not be empty.
        EXPECT_EQ(parse(c.args, o), c.error) << c.args.front();
    }
}

TEST(ProgramOptions, EveryOptionFillsItsField)
{
    ProgramOptions o;
    // Mixes both spellings, a separate value and one after "=". ASSERT stops the test here, since
    // the fields mean little once the line is refused.
    ASSERT_EQ(parse({"--headless", "--socket=/run/rdsctl/a.sock", "--control-group", "radio", "--listen",
                     "0.0.0.0:8047", "--token-file=/etc/rdsctl/token", "--rt-file", "/srv/np.txt",
                     "--rt-default", "Radio Eins", "--rt-timeout", "600", "--ta-timeout=300"},
                    o),
              "");
    EXPECT_TRUE(o.headless);
    EXPECT_FALSE(o.help || o.version || o.noSocket);
    EXPECT_EQ(o.socket, "/run/rdsctl/a.sock");
    EXPECT_EQ(o.controlGroup, "radio");
    EXPECT_EQ(o.listen, "0.0.0.0:8047");
    EXPECT_EQ(o.tokenFile, "/etc/rdsctl/token");
    EXPECT_EQ(o.rtFile, "/srv/np.txt");
    EXPECT_EQ(o.rtDefault, "Radio Eins");
    EXPECT_EQ(o.rtTimeoutS, 600);
    EXPECT_EQ(o.taTimeoutS, 300);

    // Needs its own object and line, because --no-socket would be refused beside the --socket
    // above.
    ProgramOptions none;
    ASSERT_EQ(parse({"--no-socket", "--version"}, none), "");
    EXPECT_TRUE(none.noSocket && none.version);
    EXPECT_EQ(none.socket, "");

    // An empty default clears the radiotext when the feed falls silent.
    ProgramOptions empty;
    // Were the empty value taken as absent, the rule that --rt-default and --rt-timeout go
    // together would refuse this line. The timeout of 1 is the lowest accepted.
    ASSERT_EQ(parse({"--rt-file", "/np", "--rt-default=", "--rt-timeout", "1"}, empty), "");
    EXPECT_EQ(empty.rtDefault, "");
}

TEST(ProgramOptions, HelpAndVersionTexts)
{
    const ProgramAbout about{"psctl", "The summary.", "More.\n"};
    const std::string usage = programUsage(about);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(usage.rfind("Usage: psctl [OPTIONS]\nThe summary.\nMore.\n", 0), 0u) << usage;
    for (const char* option : {"--headless", "--socket PATH", "--no-socket", "--control-group GROUP",
                               "--listen ADDR:PORT", "--token-file F", "--rt-file PATH", "--rt-default TEXT",
                               "--rt-timeout SECONDS", "--ta-timeout SECONDS", "--help", "--version",
                               "RDS_COM1", "Exit status"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The macro is joined to its neighbours at compile time, so it must be a string literal.
    EXPECT_EQ(programVersion("psctl"), "psctl (rdscoder) " RDSCODER_VERSION "\n");
}

}  // namespace
