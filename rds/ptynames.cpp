#include "rds/ptynames.h"

namespace rds {

std::string ptyName(int code)
{
    static const char* const names[32] = {
        "None",          "News",          "Current affairs", "Information",   "Sport",
        "Education",     "Drama",         "Culture",         "Science",       "Varied",
        "Pop music",     "Rock music",    "Easy listening",  "Light classical", "Serious classical",
        "Other music",   "Weather",       "Finance",         "Children's programmes", "Social affairs",
        "Religion",      "Phone-in",      "Travel",          "Leisure",       "Jazz music",
        "Country music", "National music", "Oldies music",   "Folk music",    "Documentary",
        "Alarm test",    "Alarm",
    };
    return code >= 0 && code < 32 ? names[code] : "";
}

}  // namespace rds
