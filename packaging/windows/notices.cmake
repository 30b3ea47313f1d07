# Writes the third-party notices shipped beside dosiris.exe: one section per component whose
# code the Windows build carries.
#   cmake -DOUTPUT=<file> -DSECTIONS="<title>=<licence file>;..." -P notices.cmake
set(text "Dosiris for Windows includes the following third-party components.\n")
foreach(section IN LISTS SECTIONS)
  string(FIND "${section}" "=" split)
  string(SUBSTRING "${section}" 0 ${split} title)
  math(EXPR from "${split} + 1")
  string(SUBSTRING "${section}" ${from} -1 licence_file)
  if(NOT EXISTS "${licence_file}")
    message(FATAL_ERROR "notices: ${licence_file} is missing")
  endif()
  file(READ "${licence_file}" licence)
  string(APPEND text "\n\n======== ${title} ========\n\n${licence}")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
