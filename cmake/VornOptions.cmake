# Compile options shared by every target of the project.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# Pixel loops must be fast in every configuration, the test build included:
# a debug build still optimises, it only keeps full debug information.
string(REPLACE "-O0" "" CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
set(CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG} -O2 -g")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG")

if(VORN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds one folder's sources (globbed, so new files need no list edits) to a target.
function(vorn_add_folder_sources target folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  target_sources(${target} PRIVATE ${_srcs})
endfunction()
