// The programme type names of RDS (the European table), by code 0..31.
#pragma once
#include <string>

namespace rds {

// "Pop music" for 10, "Alarm" for 31; an empty text outside 0..31.
std::string ptyName(int code);

}  // namespace rds
