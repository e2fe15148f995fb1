# The layers' headers, each reachable only through an include root of its
# own: a folder of symbolic links in the build tree. A library sees the
# headers of the libraries it links and no others, so an include that runs
# up a layer (views/ from rds/, link/ from tv/) does not compile. There is
# no global include path.
#
#   rds_headers(NAME FOLDER [HEADERS h...])  # NAME's root holds FOLDER/*.h,
#                                            # or only the headers named
#   rds_headers(NAME FOLDER TREE)            # the whole folder, subfolders too
#
# NAME is an interface library; a layer's library links its own headers
# PUBLIC, with the libraries of the layers below it. The links are made anew
# at every configure (a header added or removed configures again by itself).
function(rds_headers name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "TREE" "" "HEADERS")
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(arg_TREE)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  else()
    file(MAKE_DIRECTORY ${root}/${folder})
    if(arg_HEADERS)
      set(headers ${arg_HEADERS})
    else()
      file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/${folder} ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    endif()
    foreach(h IN LISTS headers)
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder}/${h} ${root}/${folder}/${h} SYMBOLIC)
    endforeach()
  endif()
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${root})
endfunction()

# rds_layer_links(LIBRARY [EXTRA...]): a program that takes every object of
# LIBRARY, linked with what LIBRARY declares it needs (and EXTRA, such as
# the backend that tv leaves to the program) and nothing else, built with
# the rest. A call from the library into a layer it does not link leaves a
# symbol undefined and fails the build, even where no header was included
# for it.
function(rds_layer_links library)
  set(check layerlinks_${library})
  add_executable(${check} ${CMAKE_SOURCE_DIR}/cmake/layerlinks_main.cpp)
  set_target_properties(${check} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers/checks)
  add_dependencies(${check} ${library})
  target_link_libraries(${check} PRIVATE -Wl,--whole-archive $<TARGET_FILE:${library}> -Wl,--no-whole-archive
                        ${library} ${ARGN})
endfunction()
