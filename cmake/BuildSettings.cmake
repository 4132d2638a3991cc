# Secrets and keys of the build. They have the project's defaults and may be set per build;
# the program, the local room server and the pack maker all read the one generated header.
set(SH_PACK_PASSWORD "Zp7#kQ" CACHE STRING "Password of the resource packs (6 characters)")
set(SH_ROOM_KEY_HEX "3A7F1C92E45B08D6A1C3F5E7092B4D6F81A3C5E7F9021436587A9CBDEF103254"
    CACHE STRING "Default key of the room connection, 32 bytes as hex")
set(SH_ROOM_IV_HEX "5C1E9A3B7D2F4860A2C4E6F8193B5D7F"
    CACHE STRING "Initialisation vector of the room connection, 16 bytes as hex")
set(SH_NOTICE_KEY "Q4mT8vR2xL6nB0pW" CACHE STRING "Key of the start-up notice (16 printable characters)")
# The default names a domain that never resolves: this system has no player download server.
set(SH_FLASH_PLAYER_SERVER "http://player.invalid" CACHE STRING "Server of the movie player's installer, named in chat movies")

string(LENGTH "${SH_PACK_PASSWORD}" _len)
if(NOT _len EQUAL 6)
  message(FATAL_ERROR "SH_PACK_PASSWORD must have 6 characters")
endif()
string(LENGTH "${SH_NOTICE_KEY}" _len)
if(NOT _len EQUAL 16)
  message(FATAL_ERROR "SH_NOTICE_KEY must have 16 characters")
endif()

function(sh_hex_to_bytes hex expected out)
  string(LENGTH "${hex}" len)
  math(EXPR want "${expected} * 2")
  if(NOT len EQUAL want OR NOT hex MATCHES "^[0-9A-Fa-f]+$")
    message(FATAL_ERROR "expected ${expected} bytes of hex, got '${hex}'")
  endif()
  set(list "")
  math(EXPR last "${expected} - 1")
  foreach(i RANGE 0 ${last})
    math(EXPR pos "${i} * 2")
    string(SUBSTRING "${hex}" ${pos} 2 byte)
    list(APPEND list "0x${byte}")
  endforeach()
  string(JOIN ", " joined ${list})
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

sh_hex_to_bytes("${SH_ROOM_KEY_HEX}" 32 SH_ROOM_KEY_BYTES)
sh_hex_to_bytes("${SH_ROOM_IV_HEX}" 16 SH_ROOM_IV_BYTES)

# Escape for a C string literal.
string(REPLACE "\\" "\\\\" SH_PACK_PASSWORD_C "${SH_PACK_PASSWORD}")
string(REPLACE "\"" "\\\"" SH_PACK_PASSWORD_C "${SH_PACK_PASSWORD_C}")
string(REPLACE "\\" "\\\\" SH_NOTICE_KEY_C "${SH_NOTICE_KEY}")
string(REPLACE "\"" "\\\"" SH_NOTICE_KEY_C "${SH_NOTICE_KEY_C}")
string(REPLACE "\\" "\\\\" SH_FLASH_PLAYER_SERVER_C "${SH_FLASH_PLAYER_SERVER}")
string(REPLACE "\"" "\\\"" SH_FLASH_PLAYER_SERVER_C "${SH_FLASH_PLAYER_SERVER_C}")

set(SH_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in ${SH_GENERATED_DIR}/build_settings.h @ONLY)
add_library(build_settings INTERFACE)
target_include_directories(build_settings INTERFACE ${SH_GENERATED_DIR})
