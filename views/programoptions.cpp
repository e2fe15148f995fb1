#include "views/programoptions.h"

#include <cstdio>
#include <cstdlib>

#ifndef RDSCODER_VERSION
#error "RDSCODER_VERSION comes from the top CMakeLists' project version"
#endif

namespace {

// A whole number of seconds, 1 to maxOptionSeconds.
bool parseSeconds(const std::string& text, int& seconds)
{
    if (text.empty() || text.size() > 7)
        return false;
    long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > maxOptionSeconds)
        return false;
    seconds = static_cast<int>(n);
    return true;
}

bool takesValue(const std::string& arg)
{
    return arg == "--socket" || arg == "--control-group" || arg == "--listen" || arg == "--token-file" ||
           arg == "--rt-file" || arg == "--rt-default" || arg == "--rt-timeout" || arg == "--ta-timeout";
}

// The options that need one another, once all are read.
std::string checkTogether(const ProgramOptions& o, bool rtDefaultGiven)
{
    if (o.noSocket && !o.socket.empty())
        return "--socket and --no-socket exclude each other";
    if (o.noSocket && !o.controlGroup.empty())
        return "--control-group needs the socket (not --no-socket)";
    if (!o.listen.empty() && o.tokenFile.empty())
        return "--listen needs --token-file: nobody may speak on TCP without the token";
    if (o.listen.empty() && !o.tokenFile.empty())
        return "--token-file is for --listen";
    if ((rtDefaultGiven || o.rtTimeoutS > 0) && o.rtFile.empty())
        return "--rt-default and --rt-timeout are for --rt-file";
    if (rtDefaultGiven != (o.rtTimeoutS > 0))
        return "--rt-default and --rt-timeout go together";
    return {};
}

}  // namespace

std::string parseProgramOptions(int argc, const char* const* argv, ProgramOptions& o)
{
    bool rtDefaultGiven = false;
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
        if (!takesValue(arg)) {
            bool* flag = arg == "--help"       ? &o.help
                         : arg == "--version"  ? &o.version
                         : arg == "--headless" ? &o.headless
                         : arg == "--no-socket" ? &o.noSocket
                                                : nullptr;
            if (flag == nullptr)
                return "unknown option \"" + std::string(argv[i]) + "\" (see --help)";
            if (inlineValue)
                return arg + " takes no value";
            *flag = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc)
                return arg + " needs a value (see --help)";
            value = argv[++i];
        }
        if (arg == "--rt-default") {
            o.rtDefault = value;  // may be empty: the radiotext cleared
            rtDefaultGiven = true;
            continue;
        }
        if (value.empty())
            return arg + " needs a value (see --help)";
        if (arg == "--socket") {
            o.socket = value;
        } else if (arg == "--control-group") {
            o.controlGroup = value;
        } else if (arg == "--listen") {
            o.listen = value;
        } else if (arg == "--token-file") {
            o.tokenFile = value;
        } else if (arg == "--rt-file") {
            o.rtFile = value;
        } else {
            int& seconds = arg == "--rt-timeout" ? o.rtTimeoutS : o.taTimeoutS;
            if (!parseSeconds(value, seconds))
                return arg + " " + value + ": a whole number of seconds, 1 to " + std::to_string(maxOptionSeconds);
        }
    }
    return checkTogether(o, rtDefaultGiven);
}

std::string programUsage(const ProgramAbout& about)
{
    const std::string name = about.name;
    return "Usage: " + name + " [OPTIONS]\n" + about.summary + "\n" + about.details +
           "\n"
           "Options:\n"
           "  --headless            no terminal: the windows run in memory, the log goes\n"
           "                        to standard error; SIGTERM ends it (as a service)\n"
           "  --socket PATH         the command channel's Unix socket (default\n"
           "                        $XDG_RUNTIME_DIR/rdsctl/COM1.sock, without\n"
           "                        XDG_RUNTIME_DIR /run/rdsctl/COM1.sock); mode 0600\n"
           "  --no-socket           no Unix socket\n"
           "  --control-group GROUP the socket mode 0660 for GROUP\n"
           "  --listen ADDR:PORT    the command channel on TCP too (PORT alone: loopback);\n"
           "                        plain text: keep it on a network you trust\n"
           "  --token-file F        the token a TCP client must send first (AUTH token);\n"
           "                        required with --listen\n"
           "  --rt-file PATH        radiotext A follows the first line of PATH (the\n"
           "                        playout system's now-playing file)\n"
           "  --rt-default TEXT     the radiotext that goes out when PATH has not changed\n"
           "  --rt-timeout SECONDS  for that long (both with --rt-file)\n"
           "  --ta-timeout SECONDS  TA switched on is switched off after that long\n"
           "  --help                show this text\n"
           "  --version             show the version\n"
           "\n"
           "The command channel takes one command a line (PI=C201, RT=text, PI?, ?\?);\n"
           "rdsctl-cmd sends them. See " +
           name +
           "(1).\n"
           "Environment: RDS_COM1 names COM1's device (default /dev/ttyS0; sim: the\n"
           "built-in simulated coder; none: no port).\n"
           "Exit status: 0 at the end asked for (Alt-X, SIGTERM); 1 when the serial port\n"
           "could not be used when the program ended, or the command channel or a feed\n"
           "could not be started (the reason goes to standard error); 2 for a wrong\n"
           "option.\n";
}

std::string programVersion(const char* name)
{
    return std::string(name) + " (rdscoder) " RDSCODER_VERSION "\n";
}

std::string programStartText(const char* name, const std::string& channel)
{
    const char* com1 = std::getenv("RDS_COM1");
    const std::string port = com1 == nullptr ? "/dev/ttyS0" : *com1 == '\0' ? "none" : com1;
    return std::string(name) + " " RDSCODER_VERSION " started; COM1: " + port + "; " + channel;
}

int takeProgramOptions(int argc, const char* const* argv, const ProgramAbout& about, ProgramOptions& options)
{
    if (const std::string error = parseProgramOptions(argc, argv, options); !error.empty()) {
        std::fprintf(stderr, "%s: %s\n", about.name, error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(programUsage(about).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(programVersion(about.name).c_str(), stdout);
        return 0;
    }
    return -1;
}
