// q47sim's command line: what each option sets, and a clear one-line message
// for every mistake (q47sim prints it and exits with status 2).
#include "coder/q47simoptions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

std::string parse(std::vector<const char*> args, Q47SimOptions& o)
{
    args.insert(args.begin(), "q47sim");
    return parseQ47SimOptions(static_cast<int>(args.size()), args.data(), o);
}

TEST(Q47SimOptions, DefaultsAndEveryOption)
{
    Q47SimOptions d;
    EXPECT_EQ(parse({}, d), "");
    EXPECT_EQ(d.variant, CoderVariant::q47);
    EXPECT_FALSE(d.fastPace);
    EXPECT_TRUE(d.faults.empty());

    Q47SimOptions o;
    EXPECT_EQ(parse({"--link", "/tmp/q47", "--variant=q47vrt2", "--pace", "fast", "--fault", "silence",
                     "--fault=wrong-ack:0.25", "--seed", "42", "--stats", "s.txt", "--commands", "c.txt"},
                    o),
              "");
    EXPECT_EQ(o.link, "/tmp/q47");
    EXPECT_EQ(o.variant, CoderVariant::q47vrt2);
    EXPECT_TRUE(o.fastPace);
    ASSERT_EQ(o.faults.size(), 2u);
    EXPECT_EQ(o.faults[0], std::make_pair(Fault::silence, 1.0));
    EXPECT_EQ(o.faults[1], std::make_pair(Fault::wrongAck, 0.25));
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.stats, "s.txt");
    EXPECT_EQ(o.commands, "c.txt");
    EXPECT_FALSE(o.help);

    Q47SimOptions h;
    EXPECT_EQ(parse({"--help"}, h), "");
    EXPECT_TRUE(h.help);
}

TEST(Q47SimOptions, EveryFaultNameIsAccepted)
{
    for (std::size_t i = 0; i < faultCount; ++i) {
        Q47SimOptions o;
        EXPECT_EQ(parse({"--fault", faultNames[i]}, o), "") << faultNames[i];
        ASSERT_EQ(o.faults.size(), 1u);
        EXPECT_EQ(o.faults[0].first, static_cast<Fault>(i));
    }
}

TEST(Q47SimOptions, AllIsEveryFaultAtOneRate)
{
    Q47SimOptions o;
    EXPECT_EQ(parse({"--fault", "all:0.05"}, o), "");
    ASSERT_EQ(o.faults.size(), faultCount);
    for (std::size_t i = 0; i < faultCount; ++i)
        EXPECT_EQ(o.faults[i], std::make_pair(static_cast<Fault>(i), 0.05)) << faultNames[i];
}

TEST(Q47SimOptions, ReportAlwaysNamesItemsOrAll)
{
    Q47SimOptions o;
    EXPECT_EQ(parse({"--report-always", "pty,ta,ms"}, o), "");
    ReportSet want;
    want.set(reportIndex(Report::pty)).set(reportIndex(Report::ta)).set(reportIndex(Report::musicSpeech));
    EXPECT_EQ(o.alwaysReported, want);
    Q47SimOptions a;
    EXPECT_EQ(parse({"--report-always=all"}, a), "");
    EXPECT_TRUE(a.alwaysReported.all());
}

struct BadCase {
    std::vector<const char*> args;
    const char* mentions;  // the message names what was wrong
};

std::ostream& operator<<(std::ostream& os, const BadCase& c)
{
    for (const char* a : c.args)
        os << a << ' ';
    return os;
}

class Q47SimBadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(Q47SimBadOptions, AreRefusedWithAMessage)
{
    Q47SimOptions o;
    const std::string error = parse(GetParam().args, o);
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Q47SimBadOptions,
    ::testing::Values(BadCase{{"--frobnicate"}, "unknown option \"--frobnicate\""},
                      BadCase{{"q47"}, "unknown option \"q47\""},
                      BadCase{{"--link"}, "--link needs a value"},
                      BadCase{{"--link="}, "--link needs a path"},
                      BadCase{{"--variant", "q48"}, "must be q47 or q47vrt2"},
                      BadCase{{"--pace", "slow"}, "must be line or fast"},
                      BadCase{{"--fault", "gremlins"}, "unknown fault \"gremlins\""},
                      BadCase{{"--fault", "silence:2"}, "from 0 to 1"},
                      BadCase{{"--fault", "silence:"}, "from 0 to 1"},
                      BadCase{{"--fault", "silence:x"}, "from 0 to 1"},
                      BadCase{{"--seed", "-1"}, "whole number"},
                      BadCase{{"--seed", "4294967296"}, "whole number"},
                      BadCase{{"--seed", "12ab"}, "whole number"},
                      BadCase{{"--stats"}, "--stats needs a value"},
                      BadCase{{"--commands="}, "--commands needs a file name"},
                      BadCase{{"--report-always", "pty,tea"}, "a comma-separated list of pi, tp,"},
                      BadCase{{"--report-always", "pty,"}, "or all"},
                      BadCase{{"--help=yes"}, "unknown option"}));

}  // namespace
