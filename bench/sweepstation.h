// The station of the sweep (rdssweep) and of rdssignal: what it
// broadcasts, and its groups as they go out.
#pragma once
#include <cstddef>
#include <vector>

#include "rds/group.h"
#include "rds/rdsstate.h"

// PI C201, PTY 10, TP, music, stereo, a static PS name, a radiotext, four
// AFs, and the clock from 2026-03-01 11:59:40 local (UTC+1) on.
rds::RdsState sweepState();

// The station's first n groups, each with the state and clock of the
// moment it begins: clock time goes out every minute.
std::vector<rds::Group> sweepGroups(std::size_t n);
