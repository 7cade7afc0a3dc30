# The runner's native side of the permissions channel (preferences file).
add_library(olvani_native STATIC
  ${CMAKE_CURRENT_LIST_DIR}/native_prefs.h
  ${CMAKE_CURRENT_LIST_DIR}/native_prefs.cpp
)
target_include_directories(olvani_native PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(olvani_native PUBLIC olvani_data Qt6::Core)
