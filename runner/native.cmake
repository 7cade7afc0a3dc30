# The runner's native side of the permissions channel: the preferences file, the
# desktop's notification settings (GNOME's through GIO) and the single instance.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET GLOBAL gio-2.0)
add_library(olvani_native STATIC
  ${CMAKE_CURRENT_LIST_DIR}/native_prefs.h
  ${CMAKE_CURRENT_LIST_DIR}/native_prefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/legacy_prefs.h
  ${CMAKE_CURRENT_LIST_DIR}/legacy_prefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native_notifications.h
  ${CMAKE_CURRENT_LIST_DIR}/native_notifications.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.h
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
)
set_target_properties(olvani_native PROPERTIES AUTOMOC ON)
target_include_directories(olvani_native PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(olvani_native PUBLIC olvani_data Qt6::Core Qt6::DBus PRIVATE PkgConfig::GIO)
