# The window icon compiled into a program: its SVG icon rendered once, at
# build time, into the PNG sizes a window manager asks for, so that setting
# the icon at start-up reads three small pictures from the program itself
# instead of searching the icon theme or loading the SVG plug-in.

find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(ZACHET_WINDOW_ICON_SIZES 16 32 64)

# Adds the resource ":/window-icon/SIZE.png" for each size to `target`,
# rendered from `svg`.
function(zachet_window_icon target svg)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-window-icon)
  set(pngs)
  foreach(size IN LISTS ZACHET_WINDOW_ICON_SIZES)
    add_custom_command(OUTPUT ${dir}/${size}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${dir}/${size}.png ${svg}
      DEPENDS ${svg} VERBATIM)
    list(APPEND pngs ${dir}/${size}.png)
  endforeach()
  # Named by the target: two programs of one folder each have their own.
  qt_add_resources(${target} ${target}_window_icon PREFIX /window-icon BASE ${dir} FILES ${pngs})
endfunction()
