# Runs at install time, after the tree is laid out (install(SCRIPT) of cmake/Install.cmake), with
# SUITE_DESKTOP_TEMPLATE and SUITE_USER_DESKTOP_INTEGRATION set. It writes:
#
#   PREFIX/share/applications/sondrake.desktop   the entry, its Exec naming PREFIX/Sondrake
#   PREFIX/uninstall.sh                          removes what this install laid out
#
# and, for a user's own install (no DESTDIR, PREFIX inside $HOME, SUITE_USER_DESKTOP_INTEGRATION
# on), what makes the suite a desktop program of that user:
#
#   DATA/applications/sondrake.desktop           the entry, where the desktop's menu looks
#   DATA/icons/hicolor/48x48/apps/sondrake.png   its icons
#   DATA/icons/hicolor/128x128/apps/sondrake.png
#   ~/.local/bin/Sondrake, HVN, MRV              links to the programs, so a shell starts them
#                                                by name (Debian's ~/.profile puts the folder on
#                                                PATH when it exists)
#
# with DATA = $XDG_DATA_HOME when it is an absolute path, else ~/.local/share. Every file written
# outside PREFIX is named in the install's output ("-- Installing: ..."). A packaging install
# (DESTDIR) or a prefix elsewhere (/opt/...) writes nothing outside PREFIX: a package or an
# administrator places the entry of PREFIX/share/ themselves. A file in ~/.local/bin that is no
# link is another program's and stays; the install says so.

cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

# The Exec key is a quoted command line (freedesktop.org desktop entries): inside the quotes
# '\', '"', '`' and '$' take a backslash, '%' is doubled, and then the key's own string escapes
# double every backslash.
function(suite_exec_value path out)
  string(REPLACE "\\" "\\\\" quoted "${path}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "\n" "\\n" quoted "${quoted}")
  set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

# A text as one single-quoted word of the shell: every byte as it is, "'" as '\''.
function(suite_shell_word text out)
  string(REPLACE "'" "'\\''" quoted "${text}")
  set(${out} "'${quoted}'" PARENT_SCOPE)
endfunction()

# A path the install wrote under DESTDIR as it will stand once the package is in place.
function(suite_final_path path out)
  string(LENGTH "$ENV{DESTDIR}" length)
  if(length GREATER 0)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "$ENV{DESTDIR}")
      string(SUBSTRING "${path}" ${length} -1 path)
    endif()
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

function(suite_note_installed file)
  message(STATUS "Installing: ${file}")
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${file}" PARENT_SCOPE)
endfunction()

set(prefix "${CMAKE_INSTALL_PREFIX}")
set(root "$ENV{DESTDIR}${prefix}")

suite_exec_value("${prefix}/Sondrake" SONDRAKE_EXEC)
set(tree_entry "${root}/share/applications/sondrake.desktop")
configure_file("${SUITE_DESKTOP_TEMPLATE}" "${tree_entry}" @ONLY)
suite_note_installed("${tree_entry}")

# The tree's files so far, before anything outside it is added.
set(tree_files ${CMAKE_INSTALL_MANIFEST_FILES})

# --- A user's own install ---------------------------------------------------------------------
set(home "$ENV{HOME}")
set(integrate OFF)
if(SUITE_USER_DESKTOP_INTEGRATION AND "$ENV{DESTDIR}" STREQUAL "" AND IS_ABSOLUTE "${home}" AND NOT home STREQUAL "/")
  cmake_path(IS_PREFIX home "${prefix}" NORMALIZE integrate)
endif()

set(outside_links "")  # link, then its target
set(outside_copies "") # copy, then the tree's file it copies
if(integrate)
  set(data "$ENV{XDG_DATA_HOME}")
  if(NOT IS_ABSOLUTE "${data}")
    set(data "${home}/.local/share")
  endif()
  set(entry "${data}/applications/sondrake.desktop")
  file(MAKE_DIRECTORY "${data}/applications")
  file(COPY_FILE "${tree_entry}" "${entry}")
  suite_note_installed("${entry}")
  list(APPEND outside_copies "${entry}" "${tree_entry}")
  foreach(size IN ITEMS 48x48 128x128)
    set(icon "icons/hicolor/${size}/apps/sondrake.png")
    file(MAKE_DIRECTORY "${data}/icons/hicolor/${size}/apps")
    file(COPY_FILE "${root}/share/${icon}" "${data}/${icon}")
    suite_note_installed("${data}/${icon}")
    list(APPEND outside_copies "${data}/${icon}" "${root}/share/${icon}")
  endforeach()

  set(bin "${home}/.local/bin")
  file(MAKE_DIRECTORY "${bin}")
  foreach(link_and_program IN ITEMS "Sondrake=Sondrake" "HVN=HVN/HVN" "MRV=MRV/MRV")
    string(REPLACE "=" ";" parts "${link_and_program}")
    list(GET parts 0 name)
    list(GET parts 1 program)
    set(link "${bin}/${name}")
    if(EXISTS "${link}" AND NOT IS_SYMLINK "${link}")
      message(WARNING "${link} is no link of this suite and stays as it is: start ${prefix}/${program} by its path.")
      continue()
    endif()
    file(REMOVE "${link}")
    file(CREATE_LINK "${prefix}/${program}" "${link}" SYMBOLIC)
    suite_note_installed("${link}")
    list(APPEND outside_links "${link}" "${prefix}/${program}")
  endforeach()
else()
  message(STATUS "The desktop entry and icons stay in ${root}/share: nothing is written outside the prefix "
                 "(it is not inside \$HOME, DESTDIR is set, or SUITE_USER_DESKTOP_INTEGRATION is off).")
endif()

# --- The uninstaller ----------------------------------------------------------------------------
set(uninstaller "${root}/uninstall.sh")
suite_shell_word("${prefix}" prefix_word)
set(script "#!/bin/sh
# Removes the recovery suite that was installed into ${prefix}
# (written by its install): the links, the desktop entry and the icons outside the prefix, where
# they are still this install's, then the prefix's files and its folders that are left empty.
set -u
say() { printf 'Removed: %s\\n' \"$1\"; }
remove_link() { if [ -L \"$1\" ] && [ \"$(readlink \"$1\")\" = \"$2\" ]; then rm -f \"$1\" && say \"$1\"; fi; }
remove_copy() { if [ -f \"$1\" ] && cmp -s \"$1\" \"$2\"; then rm -f \"$1\" && say \"$1\"; fi; }
remove_file() { if [ -f \"$1\" ] || [ -L \"$1\" ]; then rm -f \"$1\" && say \"$1\"; fi; }
remove_folder() { if [ -d \"$1\" ] && rmdir \"$1\" 2>/dev/null; then say \"$1\"; fi; }
")
while(outside_links)
  list(POP_FRONT outside_links link target)
  suite_shell_word("${link}" a)
  suite_shell_word("${target}" b)
  string(APPEND script "remove_link ${a} ${b}\n")
endwhile()
while(outside_copies)
  list(POP_FRONT outside_copies copy original)
  suite_shell_word("${copy}" a)
  suite_shell_word("${original}" b)
  string(APPEND script "remove_copy ${a} ${b}\n")
endwhile()
set(folders "")
foreach(file IN LISTS tree_files)
  suite_final_path("${file}" file)
  cmake_path(NORMAL_PATH file)
  suite_shell_word("${file}" a)
  string(APPEND script "remove_file ${a}\n")
  cmake_path(GET file PARENT_PATH folder)
  while(NOT folder STREQUAL prefix AND NOT folder IN_LIST folders)
    cmake_path(IS_PREFIX prefix "${folder}" NORMALIZE inside)
    if(NOT inside)
      break()
    endif()
    list(APPEND folders "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
# The deepest folders first: a folder's name is the start of the names of those inside it, so
# they sort after it.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  suite_shell_word("${folder}" a)
  string(APPEND script "remove_folder ${a}\n")
endforeach()
suite_shell_word("${prefix}/uninstall.sh" uninstaller_word)
string(APPEND script "rm -f ${uninstaller_word} && say ${uninstaller_word}\nremove_folder ${prefix_word}\n")
file(WRITE "${uninstaller}" "${script}")
file(CHMOD "${uninstaller}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
suite_note_installed("${uninstaller}")

cmake_policy(POP)
