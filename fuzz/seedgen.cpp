// seedgen: writes the fuzz targets' seed corpora, all made here from the
// project's own coder model, frames and files, so that every fuzzer starts
// from inputs that reach deep: a real coder's full reports and
// acknowledgements, real command frames, schedule files as psctl writes them
// and as a hand may edit them, and terminal input as tmux and xterm send it.
//
//   seedgen DIRECTORY    writes DIRECTORY/<target>/<name> for each target
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "coder/codermodel.h"
#include "fuzz/replyscript.h"
#include "tests/coder/pcside.h"

namespace {

namespace fs = std::filesystem;

fs::path outDir;
std::size_t written = 0;

void put(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const fs::path dir = outDir / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ++written;
}

void put(const std::string& target, const std::string& name, const std::string& text)
{
    put(target, name, Bytes(text.begin(), text.end()));
}

void word(Bytes& b, std::uint16_t w)
{
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(w));
}

// ---- reply reader: scripts of the coder's answers ----

// One item as a run of segments: unsealed chunks, the last one sealed.
void itemSegments(Bytes& script, const Bytes& item, std::uint8_t extraHead = 0)
{
    using namespace replyscript;
    std::size_t pos = 0;
    do {
        const std::size_t n = item.size() - pos < 255 ? item.size() - pos : 255;
        const bool last = pos + n == item.size();
        segment(script, static_cast<std::uint8_t>(headMore | (last ? headSeal | extraHead : 0)),
                Bytes(item.begin() + static_cast<std::ptrdiff_t>(pos), item.begin() + static_cast<std::ptrdiff_t>(pos + n)));
        pos += n;
    } while (pos < item.size());
}

void endItem(Bytes& script, std::uint8_t extraHead = 0)
{
    replyscript::segment(script, replyscript::headSeal | extraHead, {0, 0, 0, 0});
}

Bytes itemBytes(const ReplyItem& item)
{
    Bytes b;
    word(b, item.code);
    if (item.code == 0)
        word(b, item.sub);
    b.insert(b.end(), item.data.begin(), item.data.end());
    return b;
}

// The model's full report after a poll with link state 2, item by item.
std::vector<Bytes> fullReport(CoderVariant variant)
{
    CoderModel coder(variant, 7);
    Line line{coder};
    const ReplyReading reading = line.poll(2);
    std::vector<Bytes> items;
    for (const ReplyItem& item : reading.items)
        items.push_back(itemBytes(item));
    return items;
}

void replySeeds()
{
    using namespace replyscript;
    const std::string t = "replyreader_fuzz";
    for (const bool psctl : {false, true}) {
        const auto items = fullReport(psctl ? CoderVariant::q47vrt2 : CoderVariant::q47);
        const std::uint8_t setup = psctl ? setupPsctl : 0;
        Bytes s{setup};
        for (const Bytes& item : items)
            itemSegments(s, item);
        endItem(s);
        put(t, psctl ? "full-report-psctl" : "full-report", s);

        // The same report three times, with the requests between.
        Bytes r{static_cast<std::uint8_t>(setup | setupCodeRequest | setupValueRequest | setupExtRequest)};
        for (int i = 0; i < 3; ++i) {
            for (const Bytes& item : items)
                itemSegments(r, item);
            endItem(r);
            segment(r, headSeal, {});  // the acknowledgement
        }
        put(t, psctl ? "reports-and-requests-psctl" : "reports-and-requests", r);
    }

    // Each item on its own, among the end items, and the requests' acks.
    const auto items = fullReport(CoderVariant::q47vrt2);
    for (std::size_t i = 0; i < items.size(); ++i) {
        Bytes s{setupPsctl | setupValueRequest};
        itemSegments(s, items[i]);
        endItem(s);
        segment(s, headSeal, {});
        put(t, "item-" + std::to_string(i), s);
    }

    // Lengths at and past their bounds, and PS name lists of many sizes.
    auto lengthItem = [](std::uint16_t code, std::uint16_t n) {
        Bytes b;
        word(b, code);
        word(b, n);
        b.insert(b.end(), n, 0x41);
        return b;
    };
    for (const auto& [code, n] : {std::pair<std::uint16_t, std::uint16_t>{1, 0}, {1, 1024}, {1, 1025},
                                  {7, 2048}, {7, 2049}}) {
        Bytes s{setupPsctl};
        itemSegments(s, lengthItem(code, n));
        endItem(s);
        put(t, "length-" + std::to_string(code) + "-" + std::to_string(n), s);
    }
    for (const std::uint16_t names : {0, 1, 8, 9, 40}) {
        for (const bool psctl : {false, true}) {
            Bytes item;
            word(item, 0);
            word(item, 11);
            word(item, names);
            if (names == 0)
                word(item, 4);
            for (std::uint16_t k = 0; k < names; ++k)
                for (char c : std::string("NAME") + std::to_string(1000 + k))
                    item.push_back(static_cast<std::uint8_t>(c));
            Bytes s{static_cast<std::uint8_t>(psctl ? setupPsctl : 0)};
            itemSegments(s, item);
            endItem(s);
            put(t, "names-" + std::to_string(names) + (psctl ? "-psctl" : ""), s);
        }
    }

    // What goes wrong on a line: a spoilt byte, a late one, garbage, a wrong
    // acknowledgement, an item outside the table, an answer that stops.
    Bytes faults{setupValueRequest};
    itemSegments(faults, items[0], headParity);
    endItem(faults, headFraming);
    itemSegments(faults, items[1], 3 << headDelayShift);
    endItem(faults);
    segment(faults, 0, {0x13, 0x37, 0xC0, 0xDE, 0xFF, 0xFF, 0x00});
    endItem(faults);
    segment(faults, 0, {1, 2, 3, 4, 5});  // a wrong acknowledgement
    segment(faults, headSeal, {0x00, 0x08});  // item 8: outside the table
    segment(faults, headMore, {0x00, 0x03});  // half an item, then nothing
    endItem(faults, headOverrun);
    segment(faults, headSeal, {});
    put(t, "line-faults", faults);
}

// ---- the coder's frame parser: tokens of PC frames ----

void frameSeeds()
{
    const std::string t = "framereader_fuzz";
    auto frameToken = [](Bytes& s, const Bytes& payload, std::uint8_t extra = 0) {
        s.push_back(static_cast<std::uint8_t>(1 | extra));
        word(s, static_cast<std::uint16_t>(payload.size()));
        s.insert(s.end(), payload.begin(), payload.end());
    };
    // The commands the programs send, with polls between.
    const std::vector<Bytes> commands = {
        {0x00, 0x03, 0x12, 0x34},                    // PI
        {0x00, 0x04, 0xFF, 0xFE},                    // local time difference
        {0x00, 0x11},                                // TP on
        {0x00, 0x13},                                // TA on
        {0x00, 0x15},                                // music
        {0x00, 0x1B},                                // radiotext B
        {0x00, 0xA5},                                // decoder information
        {0x01, 0x0A},                                // PTY 10
        {0x00, 0x00, 0x00, 0x04, 0x0B, 0xB8},        // amplitude
        {0x00, 0x00, 0x00, 0x05, 0x01, 0x00},        // phase
        {0x00, 0x00, 0x00, 0x07},                    // a test code
        {0x00, 0x00, 0x00, 0x06, 0x07, 0x0B, 0x0A, 0x02, 0x11, 0x30, 0x00},  // date and time
        {0x00, 0x00, 0x00, 0x0B, 0x00, 0x02, 'R', 'A', 'D', 'I', 'O', ' ', ' ', ' ', 'O', 'N', 'E', ' ', ' ', ' ',
         ' ', ' '},                                  // PS names
        {0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x04},  // groups per PS change
        {0x00, 0x01, 0x00, 0x03, 0xE0, 0x41, 0x52},  // AF list
        {0x00, 0x07, 0x00, 0x07, 'A', 'B', 0x00, 'C', 'D', 'E', 0x00},  // PS texts
    };
    for (const std::uint8_t variant : {0, 1}) {
        Bytes s{variant};
        for (const Bytes& c : commands) {
            s.push_back(2 | 0x20);
            s.push_back(2);
            frameToken(s, c, 0x20);
        }
        s.push_back(2 | 0x20);
        s.push_back(1);
        put(t, variant ? "commands-q47vrt2" : "commands", s);
    }
    // Radiotexts of both lengths.
    Bytes rt{0};
    for (const std::uint16_t code : {22, 23, 24, 25}) {
        Bytes p;
        word(p, code);
        p.insert(p.end(), code < 24 ? 32 : 64, 'T');
        frameToken(rt, p);
        rt.push_back(2);
        rt.push_back(1);
    }
    put(t, "radiotexts", rt);
    // Noise, spoilt bytes, pauses and turns between good frames, with faults.
    Bytes noisy{2, 40, 40, 40, 40, 40, 40, 40, 40, 40};
    noisy.push_back(0);
    noisy.push_back(8);
    noisy.insert(noisy.end(), {0xFF, 0xFB, 0x00, 0x04, 0x04, 0x04, 0x13, 0x37});
    frameToken(noisy, commands[0], 4);
    frameToken(noisy, commands[0], 0x10);
    noisy.push_back(3);
    noisy.push_back(2 | 0x18);
    noisy.push_back(2);
    frameToken(noisy, commands[14], 0x08);
    put(t, "noise-and-faults", noisy);
}

// ---- schedule files ----

void scheduleSeeds()
{
    const std::string t = "schedulefile_fuzz";
    std::string saved;
    for (int i = 0; i < 19; ++i)
        saved += i == 0 ? "115200 122400~GOOD MORNING\r\n" : i == 1 ? "0 0~ALL WEEK\r\n" : "0 0~\r\n";
    put(t, "as-written", saved);
    put(t, "hand-edited",
        "0x1C200 0x1DE20~HEX TIMES\n"
        "010 020~OCTAL\n"
        "-60 604799~NEGATIVE\n"
        "1700000000 1700003600~ABSOLUTE TIMES\n"
        "100 200~  TWO LEADING BLANKS\n"
        "100 200 # ANOTHER SEPARATOR\n"
        "100 200~A TEXT LONGER THAN FORTY-THREE CHARACTERS, CUT AT THE END\n"
        "damaged line\n"
        "100\n"
        "100 200\n"
        "\n"
        "  7   8   ~   BLANKS EVERYWHERE\r\r\n"
        "9223372036854775807 -9223372036854775808~EXTREMES\n"
        "99999999999999999999 1~OUT OF RANGE\n");
    std::string many;
    for (int i = 0; i < 25; ++i)
        many += std::to_string(i * 3600) + " " + std::to_string(i * 3600 + 1800) + "~SLOT " + std::to_string(i) + "\r\n";
    put(t, "more-than-19", many);
    put(t, "no-line-end", "60 120~LAST LINE WITHOUT ITS END");
    put(t, "empty", "");
    put(t, "zero-byte", std::string("60 120~A\0B\r\n", 12));
    // Found by this fuzzer: a CR before a zero byte ended the text, and the
    // saved line then lost it.
    put(t, "cr-before-zero-byte", std::string("60 120~A\r\0B\r\n", 13));
}

// ---- terminal input: tokens as the backend receives them ----

void terminalSeeds()
{
    const std::string t = "terminalinput_fuzz";
    auto kind = [](std::uint8_t k, bool oneByte) {
        // The smallest head of that kind, with or without bit 7.
        for (int h = oneByte ? 0x80 : 0; h < 256; ++h)
            if (h % 6 == k && ((h & 0x80) != 0) == oneByte)
                return static_cast<std::uint8_t>(h);
        return std::uint8_t{0};
    };
    auto text = [&](Bytes& s, const std::string& chars) {
        for (unsigned char c : chars) {
            s.push_back(kind(0, true));
            s.push_back(c);
        }
    };
    auto mouse = [&](Bytes& s, const std::string& report) {
        s.push_back(kind(3, false));
        s.push_back(static_cast<std::uint8_t>(report.size()));
        s.insert(s.end(), report.begin(), report.end());
    };
    auto wait = [&](Bytes& s, std::uint16_t ms) {
        s.push_back(kind(4, false));
        word(s, ms);
    };

    Bytes typing;
    text(typing, "Hello, world 0123456789 \t\r\x7f\x08\x1b");
    put(t, "typing", typing);

    Bytes keys;
    for (int n = 0; n <= 64; ++n) {
        keys.push_back(kind(1, false));
        keys.push_back(static_cast<std::uint8_t>(n));
    }
    for (const char c : std::string("xX 0-=a\x7f")) {
        keys.push_back(kind(2, true));
        keys.push_back(static_cast<std::uint8_t>(c));
    }
    // Unicode: é, ░, €, a character CP437 lacks.
    for (const std::uint32_t u : {0xE9u, 0x2591u, 0x20ACu, 0x1F600u}) {
        keys.push_back(kind(0, false));
        keys.push_back(static_cast<std::uint8_t>(u >> 16));
        word(keys, static_cast<std::uint16_t>(u));
    }
    put(t, "keys", keys);

    Bytes clicks;
    mouse(clicks, "0;10;5M");
    mouse(clicks, "0;10;5m");
    wait(clicks, 100);
    mouse(clicks, "0;10;5M");  // a double click
    mouse(clicks, "0;10;5m");
    mouse(clicks, "2;40;12M");
    wait(clicks, 500);  // auto-repeat while held
    wait(clicks, 60);
    mouse(clicks, "34;41;12M");  // drag with the right button
    mouse(clicks, "2;41;12m");
    mouse(clicks, "64;1;1M");  // wheel
    mouse(clicks, "1;1;1M");   // middle button
    mouse(clicks, "0;1;x");    // not a report after all
    mouse(clicks, "0;999999999;999999999M");
    clicks.push_back(kind(5, false));
    put(t, "mouse", clicks);
}


// ---- the command channel: lines of commands, and reports (0x01 ...) ----

void commandSeeds()
{
    const std::string t = "commandline_fuzz";
    put(t, "sets",
        "PI=C201\nPS1=HELLO\nPS8=\nPSON=1,3\nPSGROUPS=40\nRT=Now playing: Bach\nRTB=Side B\nRTFLAG=B\n"
        "PTY=7\nPTY=Culture\nTA=1\nTP=0\nMS=S\nDI=15\nAF=87.6,97.5,531k\nLTD=+1:00\nLTD=-4:30\n"
        "AMP=2000\nPHASE=90\nTEST=END\nTIME=PC\nRESUME\nINSERT=text\n");
    put(t, "gets", "PI?\nRT?\n??\nLINK?\nPS3?\nPSON?\nAF?\nSTATUS?\nTIME?\nTEST?\nNOPE?\n");
    put(t, "refused",
        "AMP=40952\nPI=12345\nLTD=+1:15\nAF=97\nAF=87.6,87.6\nRT=\xE2\x82\xAC\nPS1=TOOLONGNAME\n"
        "PSON=9\nPHASE=999\nTA=2\nFOO=1\n=x\n?\n\n AUTH x\nAUTH\n");
    put(t, "bytes", std::string("RT=\xC3\x28\nRT=\xF4\x90\x80\x80\nRT=tab\there\nRT=\xC2\x85\n", 32) +
                        std::string("RT=nul\0x\nAUTH 0123456789abcdef\n", 31));
    put(t, "long", "RT=" + std::string(1021, 'x') + "\nRT=" + std::string(1022, 'y') + "\n");
    // Reports: 0 an item, 1 an extended sub-code, 5 a PS name list; then
    // the code (a word) and the payload.
    std::string reports;
    auto item = [&](std::uint8_t which, std::uint16_t code, const std::string& payload) {
        reports += '\x01';
        reports += static_cast<char>(which);
        reports += static_cast<char>(code >> 8);
        reports += static_cast<char>(code & 0xFF);
        reports += payload;
        reports += '\n';
    };
    item(0, 3, std::string("\x01\xC2", 2));
    item(0, 24, "Caf\x82 \x0D\x09 in CP437" + std::string(44, ' '));
    item(0, 2, "ON AIR  ");
    item(0, 1, std::string("\x06\x00\xE3\x01\x64\xCD\xFA\x10", 8));
    item(0, 19, "");
    item(0, 263, "");
    item(1, 3, std::string(16, '\x07'));
    item(1, 5, std::string("\xE0\x06", 2));
    item(5, 11, std::string("\x02\x00NAME ONE\0NAME TWO\0", 20));
    item(2, 1, "");
    item(3, 0, "");
    item(4, 0, "");
    put(t, "reports", reports + "??\nPS1?\nPS3=X\nPSON?\nAF?\nRT?\nLINK?\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    outDir = argv[1];
    replySeeds();
    frameSeeds();
    scheduleSeeds();
    terminalSeeds();
    commandSeeds();
    std::printf("seedgen: %zu seeds in %s\n", written, outDir.c_str());
    return 0;
}
