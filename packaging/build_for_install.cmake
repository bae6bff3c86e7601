# Run by an install (cmake --install, or cpack's) before anything is copied: builds what the
# install takes (the target hitaki_install_parts: both programs, the manuals, the bash
# completion), so that it works from a tree that built only some targets, as ./run.sh builds only
# hitaki-cli. Nothing to build costs a moment. Set by the install rule: HITAKI_BUILD_DIR,
# HITAKI_CMAKE.
#
# An install run as root (sudo cmake --install) builds as the owner of the tree, so that no file
# of the tree becomes root's and the owner's next build still works.
set(hitaki_build "${HITAKI_CMAKE}" --build "${HITAKI_BUILD_DIR}" --target hitaki_install_parts)
execute_process(COMMAND id -u OUTPUT_VARIABLE hitaki_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND stat -c "%u %g" "${HITAKI_BUILD_DIR}/CMakeCache.txt"
                OUTPUT_VARIABLE hitaki_owner OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE " " ";" hitaki_owner "${hitaki_owner}")
list(LENGTH hitaki_owner hitaki_owner_fields)
if(hitaki_uid STREQUAL "0" AND hitaki_owner_fields EQUAL 2)
  list(GET hitaki_owner 0 hitaki_owner_uid)
  list(GET hitaki_owner 1 hitaki_owner_gid)
  if(NOT hitaki_owner_uid STREQUAL "0")
    execute_process(COMMAND getent passwd "${hitaki_owner_uid}" OUTPUT_VARIABLE hitaki_passwd
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE ":" ";" hitaki_passwd "${hitaki_passwd}")
    set(hitaki_home /)
    list(LENGTH hitaki_passwd hitaki_passwd_fields)
    if(hitaki_passwd_fields GREATER 5)
      list(GET hitaki_passwd 5 hitaki_home)
    endif()
    set(hitaki_build setpriv --reuid=${hitaki_owner_uid} --regid=${hitaki_owner_gid} --init-groups
                     env HOME=${hitaki_home} ${hitaki_build})
  endif()
endif()
message(STATUS "Building what the install takes: hitaki-cli, hitaki, the manuals, the bash completion")
execute_process(COMMAND ${hitaki_build} RESULT_VARIABLE hitaki_built)
if(NOT hitaki_built EQUAL 0)
  message(FATAL_ERROR "The build of what the install takes failed (${hitaki_built}): nothing was installed")
endif()
