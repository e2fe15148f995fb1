#include "coder/q47simoptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool parseRate(const std::string& text, double& rate)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    rate = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && rate >= 0.0 && rate <= 1.0;
}

// The reports by the names --report-always takes, in Report's order.
const char* const reportNames[reportCount] = {
    "pi", "tp", "ta", "ms", "pty", "di", "ltd", "af", "text-a", "text-b", "ab-flag", "ps-names", "ps-groups",
    "current-ps", "amplitude", "phase", "status", "schedule-info", "schedule-list", "registers",
};

std::string reportNamesText()
{
    std::string t;
    for (std::size_t i = 0; i < reportCount; ++i)
        t += (i == 0 ? "" : ", ") + std::string(reportNames[i]);
    return t;
}

bool parseReports(const std::string& text, ReportSet& set)
{
    if (text == "all") {
        set.set();
        return true;
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        const std::string name = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        std::size_t i = 0;
        while (i < reportCount && name != reportNames[i])
            ++i;
        if (i == reportCount)
            return false;
        set.set(i);
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

bool parseSeed(const std::string& text, std::uint32_t& seed)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull)
        return false;
    seed = static_cast<std::uint32_t>(v);
    return true;
}

// A level in kHz of deviation: more than 0, at most full scale's 75.
bool parseKHz(const std::string& text, double& kHz)
{
    if (text.empty() || !(text[0] >= '0' && text[0] <= '9'))
        return false;
    char* end = nullptr;
    errno = 0;
    kHz = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && kHz > 0 && kHz <= 75;
}

std::string faultList()
{
    std::string s;
    for (const char* name : faultNames) {
        if (!s.empty())
            s += ", ";
        s += name;
    }
    return s;
}

// NAME[:RATE]; the name "all" stands for every fault at that rate.
bool parseFault(const std::string& arg, std::vector<std::pair<Fault, double>>& faults, std::string& error)
{
    const std::size_t colon = arg.find(':');
    const std::string name = arg.substr(0, colon);
    double rate = 1.0;
    if (colon != std::string::npos && !parseRate(arg.substr(colon + 1), rate)) {
        error = "--fault " + arg + ": the rate must be a number from 0 to 1";
        return false;
    }
    for (std::size_t i = 0; i < faultCount; ++i)
        if (name == faultNames[i] || name == "all") {
            faults.emplace_back(static_cast<Fault>(i), rate);
            if (name != "all")
                return true;
        }
    if (name == "all")
        return true;
    error = "--fault " + arg + ": unknown fault \"" + name + "\" (one of: " + faultList() + ", or all)";
    return false;
}

}  // namespace

const char* q47simUsage()
{
    return "Usage: q47sim [OPTION]...\n"
           "Serve a simulated RDS coder on a new pseudo-terminal and print its path.\n"
           "Point a program at it: RDS_COM1=PATH rdsctl\n"
           "\n"
           "  --link PATH         also make PATH a symbolic link to the pty (an existing\n"
           "                      link is replaced); removed again at exit\n"
           "  --variant MODEL     q47 (default) or q47vrt2 (the PS scheduling variant)\n"
           "  --pace MODE         line (default): 1.25 ms a character, as at 9600 baud 8E2;\n"
           "                      fast: answers go out at once\n"
           "  --fault NAME[:RATE] misbehave in RATE of the exchanges (0..1, default 1);\n"
           "                      repeatable. NAME is one of: silence, corrupt-byte,\n"
           "                      parity-error, framing-error, wrong-ack, unknown-item,\n"
           "                      oversized-length, slow-byte, garbage; all: every one of\n"
           "                      them. A pty carries no parity: parity-error and\n"
           "                      framing-error corrupt the byte\n"
           "  --seed N            seed of the fault generator (default 1)\n"
           "  --report-always ITEMS  report these items in every reply, changed or not,\n"
           "                      as some coders do: a comma-separated list of pi, tp,\n"
           "                      ta, ms, pty, di, ltd, af, text-a, text-b, ab-flag,\n"
           "                      ps-names, ps-groups, current-ps, amplitude, phase,\n"
           "                      status, schedule-info, schedule-list, registers; or all\n"
           "  --stats FILE        keep FILE up to date with the coder's counters (polls,\n"
           "                      polls per link state, commands, bad frames, silence,\n"
           "                      each fault, exchanges with a fault, and the recoveries\n"
           "                      after the faults were switched off), what it changed\n"
           "                      on the way to the air (a clock not set, clamps, cut\n"
           "                      AFs, characters the RDS table lacks) and each output's\n"
           "                      dropped bytes and failure\n"
           "  --commands FILE     write the payload of every command frame the coder\n"
           "                      acknowledges to FILE, one line of hex bytes each\n"
           "  --groups PATH       write the RDS groups on the air as text, one group a\n"
           "                      line (\"D3C1 0408 E0CD 4845\"); PATH may be a FIFO, or\n"
           "                      - for standard output\n"
           "  --mpx PATH          write the coder's output signal (the 57 kHz RDS\n"
           "                      subcarrier) in real time; PATH may be a FIFO or -\n"
           "  --mpx-format KIND   wav16 (default), wavfloat, raw16 or rawfloat (raw:\n"
           "                      bare little-endian samples, for a sound card)\n"
           "  --mpx-rate HZ       228000 (default) or 192000\n"
           "                      Full scale is 1.024 V peak and stands for 75 kHz of\n"
           "                      deviation: the amplitude, 0.5 mV peak-to-peak a unit,\n"
           "                      reaches 0.9998 of it at 4095 (1 kHz is 54.6 units)\n"
           "  --mpx-pilot[=KHZ]   add the 19 kHz pilot the subcarrier is locked to, at\n"
           "                      KHZ of deviation (default 6.75, 9 % of 75 kHz)\n"
           "  --mpx-deviation KHZ the RDS level in kHz of deviation (e.g. 2), in place\n"
           "                      of the amplitude's; the phase and the tests still act\n"
           "  --receiver          show what a radio receives, on standard output: a\n"
           "                      screen on a terminal, else a line per change\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "The pty's path goes to standard error when an output takes standard output.\n"
           "Signals: SIGUSR1 switches silence on and off (the cable pulled and plugged\n"
           "back); SIGUSR2 switches the --fault faults off and on again; SIGTERM,\n"
           "SIGINT and SIGHUP end it cleanly.\n"
           "Exit status: 0 after a signal, 1 when the pty, the link or an output cannot\n"
           "be made, 2 for a wrong option.\n";
}

const char* q47simVersion()
{
    return "q47sim (rdscoder) " RDSCODER_VERSION "\n";
}

std::string parseQ47SimOptions(int argc, const char* const* argv, Q47SimOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                inlineValue = true;
            }
        }
        if (arg == "--help" && !inlineValue) {
            o.help = true;
            continue;
        }
        if (arg == "--version" && !inlineValue) {
            o.version = true;
            continue;
        }
        if (arg == "--mpx-pilot") {
            o.mpxPilotKHz = defaultPilotKHz;
            if (inlineValue && !parseKHz(value, o.mpxPilotKHz))
                return "--mpx-pilot=" + value + ": the pilot's deviation must be a number of kHz above 0, at most 75";
            continue;
        }
        if (arg == "--receiver" && !inlineValue) {
            if (o.groups == "-" || o.mpx == "-")
                return "--receiver: standard output is already taken";
            o.receiver = true;
            continue;
        }
        const bool takesValue = arg == "--link" || arg == "--variant" || arg == "--pace" || arg == "--fault" ||
                                arg == "--seed" || arg == "--stats" || arg == "--commands" || arg == "--groups" ||
                                arg == "--mpx" || arg == "--mpx-format" || arg == "--mpx-rate" ||
                                arg == "--mpx-deviation" || arg == "--report-always";
        if (!takesValue)
            return "unknown option \"" + std::string(argv[i]) + "\" (see --help)";
        if (!inlineValue) {
            if (i + 1 >= argc)
                return arg + " needs a value (see --help)";
            value = argv[++i];
        }
        if (arg == "--link") {
            if (value.empty())
                return "--link needs a path";
            o.link = value;
        } else if (arg == "--variant") {
            if (value == "q47")
                o.variant = CoderVariant::q47;
            else if (value == "q47vrt2")
                o.variant = CoderVariant::q47vrt2;
            else
                return "--variant " + value + ": must be q47 or q47vrt2";
        } else if (arg == "--pace") {
            if (value == "line")
                o.fastPace = false;
            else if (value == "fast")
                o.fastPace = true;
            else
                return "--pace " + value + ": must be line or fast";
        } else if (arg == "--fault") {
            std::string error;
            if (!parseFault(value, o.faults, error))
                return error;
        } else if (arg == "--seed") {
            if (!parseSeed(value, o.seed))
                return "--seed " + value + ": must be a whole number from 0 to 4294967295";
        } else if (arg == "--groups" || arg == "--mpx") {
            if (value.empty())
                return arg + " needs a path (or - for standard output)";
            if (value == "-" && o.stdoutTaken())
                return arg + " -: standard output is already taken";
            (arg == "--groups" ? o.groups : o.mpx) = value;
        } else if (arg == "--mpx-format") {
            if (!rds::parseSampleKind(value, o.mpxFormat))
                return "--mpx-format " + value + ": must be wav16, wavfloat, raw16 or rawfloat";
        } else if (arg == "--mpx-rate") {
            if (value == "228000" || value == "192000")
                o.mpxFormat.rate = std::atoi(value.c_str());
            else
                return "--mpx-rate " + value + ": must be 228000 or 192000";
        } else if (arg == "--mpx-deviation") {
            if (!parseKHz(value, o.mpxDeviationKHz))
                return "--mpx-deviation " + value + ": the RDS deviation must be a number of kHz above 0, at most 75";
        } else if (arg == "--report-always") {
            if (!parseReports(value, o.alwaysReported))
                return "--report-always " + value + ": a comma-separated list of " + reportNamesText() + ", or all";
        } else if (arg == "--stats") {
            if (value.empty())
                return "--stats needs a file name";
            o.stats = value;
        } else {
            if (value.empty())
                return "--commands needs a file name";
            o.commands = value;
        }
    }
    if (o.mpxPilotKHz + o.mpxDeviationKHz > 75)
        return "--mpx-pilot and --mpx-deviation: together beyond full scale's 75 kHz";
    return {};
}
