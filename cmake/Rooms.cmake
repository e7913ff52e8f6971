# One static library per room. A room's sources are every .cpp/.h in its folder; the rooms of
# the windows are the folders under ui/ (room ui_main is ui/main). The sim's executable lives in
# sim/main and is built separately. A room without sources yet is skipped, and so is every room
# that links it. Paths start at this project's own source folder, so the project also builds as
# a subdirectory of another CMake tree.
# A batch of sources is one file that includes the others, so GCC takes a test fixture in an
# anonymous namespace for a header's and warns of its subclasses' linkage, wrongly.
set(TQ_WARNINGS -Wall -Wextra -Wno-subobject-linkage)

function(tq_room name)
  string(REGEX REPLACE "^ui_" "ui/" folder ${name})
  set(dir ${PROJECT_SOURCE_DIR}/${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(name STREQUAL "core" AND EXISTS ${PROJECT_SOURCE_DIR}/resources/resources.qrc)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/resources/resources.qrc)
  endif()
  if(NOT sources)
    return()
  endif()
  set(links)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^tq_" AND NOT TARGET ${dep})
      continue()
    endif()
    list(APPEND links ${dep})
  endforeach()
  add_library(tq_${name} STATIC ${sources})
  target_include_directories(tq_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(tq_${name} PUBLIC ${links})
  target_compile_options(tq_${name} PRIVATE ${TQ_WARNINGS})
endfunction()

# The rooms above the core, highest first: what a program or test links.
set(TQ_UPPER_ROOMS ui_main ui_views ui_instrument ui_print ui_graph ui_common link logs instrument)
