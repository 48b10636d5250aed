# Compile options shared by every target of the project.

add_compile_options(-Wall -Wextra)

# Pixel loops must be fast in every configuration, the test build included:
# a debug build still optimises, it only keeps full debug information.
string(REPLACE "-O0" "" CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
set(CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG} -O2 -g")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG")
# The fuzz build only runs short sanitizer sessions: line tables are enough
# for its stack traces, and -O1 compiles faster with the sanitizers still on.
if(VORN_FUZZ)
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
endif()

# GCC leaves float-to-integer conversions out of range (a huge or NaN value
# from a file or a script) out of "undefined"; they are undefined all the same.
if(VORN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# Adds one folder's sources (globbed, so new files need no list edits) to a target.
function(vorn_add_folder_sources target folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  target_sources(${target} PRIVATE ${_srcs})
endfunction()

# Unity build: the target's sources are compiled several to a translation
# unit, so the standard, Qt and engine headers are parsed once per batch
# instead of once per file; a clean build takes far less time. Helpers local
# to a file therefore need names no other file of the target uses (the
# compiler reports a clash). -DCMAKE_UNITY_BUILD=OFF builds file by file,
# which also shows an include a file lacks.
function(vorn_unity_build target batch_size)
  if(NOT DEFINED CMAKE_UNITY_BUILD OR CMAKE_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
  endif()
endfunction()
