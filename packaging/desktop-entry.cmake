# Run at install time: writes a desktop entry whose Exec= is the launcher at
# its installed place. Paths a desktop entry cannot hold plainly are quoted
# and escaped by its rules.
cmake_path(ABSOLUTE_PATH ZACHET_LAUNCHER BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
           NORMALIZE OUTPUT_VARIABLE launcher)
if(launcher MATCHES "^[A-Za-z0-9/._+-]+$")
  set(ZACHET_EXEC "${launcher}")
else()
  # Inside quotes \ " ` $ take a backslash; the entry's own string escape
  # then doubles every backslash.
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${launcher}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(ZACHET_EXEC "\"${quoted}\"")
endif()
configure_file("${ZACHET_DESKTOP_TEMPLATE}" "${ZACHET_DESKTOP_ENTRY}" @ONLY)
