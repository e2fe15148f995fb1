# The layer check: every #include "..." in the program folders against the
# layers each folder may use, as DESIGN.md draws them. Run by CTest:
#   cmake -DROOT=<source dir> -P cmake/LayerCheck.cmake
# Fails, listing each offending include, when a folder includes a header of
# a layer above it or beside it, or when anything but the terminal backend
# includes <ncurses.h>. (The build refuses most of these by itself: each
# layer sees only the headers of the layers it links. This check also
# covers what a hand-widened include path or link would let through.)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source dir> -P LayerCheck.cmake")
endif()

# folder (or one file of a folder, which then follows its own rule) | what
# it may include (a folder, or one header of another layer)
set(allowed
  "pc|pc/"
  "tv|tv/[a-z0-9]+\\.h"
  "tv/backends|tv/ pc/codepage437\\.h"
  "link|link/ pc/"
  "views|views/ link/ tv/[a-z0-9]+\\.h pc/"
  "views/programcontrol.cpp|views/ link/ tv/[a-z0-9]+\\.h pc/ control/"
  "rds|rds/"
  "coder|coder/ rds/ pc/ link/framecheck\\.h link/itemcodes\\.h link/replyitems\\.h link/codervalues\\.h"
  "rdsctl|rdsctl/ views/ link/ tv/[a-z0-9]+\\.h pc/ coder/simattach\\.h coder/coderstate\\.h control/ tv/backends/backendchoice\\.h tv/backends/headlessbackend\\.h"
  "psctl|psctl/ views/ link/ tv/[a-z0-9]+\\.h pc/ coder/simattach\\.h coder/coderstate\\.h control/ tv/backends/backendchoice\\.h tv/backends/headlessbackend\\.h"
  "control|control/ link/ pc/"
)

set(failures "")
set(ownRule "")
foreach(rule IN LISTS allowed)
  string(REGEX REPLACE "\\|.*" "" target "${rule}")
  if(NOT IS_DIRECTORY ${ROOT}/${target})
    list(APPEND ownRule ${target})
  endif()
endforeach()
foreach(rule IN LISTS allowed)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 may)
  string(REPLACE " " ";" patterns "${may}")
  string(REPLACE "\\" "" may "${may}")
  if(IS_DIRECTORY ${ROOT}/${folder})
    file(GLOB files RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    list(REMOVE_ITEM files ${ownRule})
  elseif(EXISTS ${ROOT}/${folder})
    set(files ${folder})
  else()
    continue()
  endif()
  foreach(f IN LISTS files)
    file(STRINGS ${ROOT}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      set(ok FALSE)
      foreach(p IN LISTS patterns)
        if(header MATCHES "^${p}")
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(APPEND failures "  ${f}: #include \"${header}\" (${folder}/ may use ${may})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# Only the terminal backend talks to curses.
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp)
foreach(f IN LISTS sources)
  if(f MATCHES "^(build|tv/backends/terminal)")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} curses REGEX "#[ \t]*include[ \t]*<n?curses")
  if(curses)
    string(APPEND failures "  ${f}: ${curses} (only the terminal backend includes curses)\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "includes outside the layers:\n${failures}")
endif()
message(STATUS "layers: every include within its layer's reach")
