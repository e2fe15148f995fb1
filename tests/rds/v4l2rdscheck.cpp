// v4l2rdscheck: an RDS group stream decoded by libv4l2rds, a decoder nobody
// here wrote, for the end-to-end tests.
//
//   v4l2rdscheck [PATH|-]
//
// Reads groups in the text form (rds/group.h), hands each block to
// v4l2_rds_add as a V4L2 RDS device would (block A, B, C or C', D; a block
// not received as an error), and at the end prints what the library decoded,
// one field a line: PI, PS, PTY, TP, TA, MS, RT, AF (in Hz, in its order).
#include <libv4l2rds.h>
#include <linux/videodev2.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "rds/group.h"

int main(int argc, char** argv)
{
    std::ifstream file;
    std::istream* in = &std::cin;
    if (argc > 1 && std::string(argv[1]) != "-") {
        file.open(argv[1]);
        if (!file) {
            std::fprintf(stderr, "v4l2rdscheck: cannot open %s\n", argv[1]);
            return 1;
        }
        in = &file;
    }
    v4l2_rds* rds = v4l2_rds_create(false);
    std::string line;
    while (std::getline(*in, line)) {
        const std::optional<rds::Group> g = rds::parseGroup(line);
        if (!g)
            continue;
        for (int b = 0; b < 4; ++b) {
            v4l2_rds_data d{};
            d.lsb = static_cast<__u8>(g->blocks[b]);
            d.msb = static_cast<__u8>(g->blocks[b] >> 8);
            d.block = static_cast<__u8>(b == 2 && g->versionB() ? V4L2_RDS_BLOCK_C_ALT : b);
            if (!g->valid[b])
                d.block |= V4L2_RDS_BLOCK_ERROR;
            v4l2_rds_add(rds, &d);
        }
    }
    const std::uint32_t f = rds->valid_fields;
    if (f & V4L2_RDS_PI)
        std::printf("PI %04X\n", rds->pi);
    if (f & V4L2_RDS_PS)
        std::printf("PS %s\n", reinterpret_cast<const char*>(rds->ps));
    if (f & V4L2_RDS_PTY)
        std::printf("PTY %d\n", rds->pty);
    if (f & V4L2_RDS_TP)
        std::printf("TP %d\n", rds->tp ? 1 : 0);
    if (f & V4L2_RDS_TA)
        std::printf("TA %d\n", rds->ta ? 1 : 0);
    if (f & V4L2_RDS_MS)
        std::printf("MS %d\n", rds->ms ? 1 : 0);
    if (f & V4L2_RDS_RT)
        std::printf("RT %s\n", reinterpret_cast<const char*>(rds->rt));
    if (f & V4L2_RDS_AF) {
        std::printf("AF");
        for (int i = 0; i < rds->rds_af.size; ++i)
            std::printf(" %u", rds->rds_af.af[i]);
        std::printf("\n");
    }
    v4l2_rds_destroy(rds);
    return 0;
}
