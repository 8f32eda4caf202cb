# Helpers of the two engine folders (mdb_engine/, dbf_engine/): the shared library each engine
# is, and the table of its numbered message texts.

# suite_engine_library(NAME CORE core_library): the shared library of one engine, its core
# linked whole, exporting exactly what exports.map of the calling folder lists, bound at load
# time, in out/NAME/ beside its program.
function(suite_engine_library name)
  cmake_parse_arguments(ARG "" "CORE" "" ${ARGN})
  set(map ${CMAKE_CURRENT_SOURCE_DIR}/exports.map)
  add_library(${name} SHARED src/LibraryEntry.cpp)
  suite_version_note(${name})
  target_link_libraries(${name} PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,${ARG_CORE}>)
  target_link_options(${name} PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined -Wl,-z,now)
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${SUITE_OUTPUT_DIR}/${name}
    LINK_DEPENDS ${map})
endfunction()

# suite_message_table(target NAME Mrv NAMESPACE mdb): the numbered message texts of an engine
# library from messages.tsv of the calling folder (id, name, text; see the file) as
# <NAME>Strings.h (the ids, <NAME>Strings(), Load<NAME>String, Format<NAME>String) and
# <NAME>Strings.cpp (the table), compiled into target. Each message stands once, in the table.
function(suite_message_table target)
  cmake_parse_arguments(ARG "" "NAME;NAMESPACE" "" ${ARGN})
  set(table ${CMAKE_CURRENT_SOURCE_DIR}/messages.tsv)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} lines ENCODING UTF-8)
  set(ids "")
  set(entries "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^([0-9]+)\t(IDS_[A-Z0-9_]+)\t([^\t]+)$")
      message(FATAL_ERROR "${table}: not an id, a name and a text: '${line}'")
    endif()
    set(name ${CMAKE_MATCH_2})
    string(REPLACE "\\" "\\\\" text "${CMAKE_MATCH_3}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(APPEND ids "    ${name} = ${CMAKE_MATCH_1}, // \"${text}\"\n")
    string(APPEND entries "    {${name}, \"${text}\"},\n")
  endforeach()
  set(NAME ${ARG_NAME})
  set(NAMESPACE ${ARG_NAMESPACE})
  file(RELATIVE_PATH SOURCE_TABLE ${PROJECT_SOURCE_DIR} ${table})
  file(CONFIGURE OUTPUT ${out}/${NAME}Strings.h @ONLY CONTENT [[
// Generated from @SOURCE_TABLE@ by suite_message_table: edit the table, not this file.
#pragma once

#include "StringTable.h"

#include <cstdint>
#include <string>

namespace @NAMESPACE@ {

enum @NAME@StringId : uint32_t {
@ids@};

const engine::CStringTable &@NAME@Strings();

inline const char *Load@NAME@String(uint32_t id) { return @NAME@Strings().Load(id); }
// The message printf-formatted with one number (its "%lu") or one text (its "%s").
inline std::string Format@NAME@String(uint32_t id, unsigned long number) { return @NAME@Strings().Format(id, number); }
inline std::string Format@NAME@String(uint32_t id, const std::string &text) { return @NAME@Strings().Format(id, text); }

} // namespace @NAMESPACE@
]])
  file(CONFIGURE OUTPUT ${out}/${NAME}Strings.cpp @ONLY CONTENT [[
// Generated from @SOURCE_TABLE@ by suite_message_table: edit the table, not this file.
#include "@NAME@Strings.h"

namespace @NAMESPACE@ {
namespace {

constexpr engine::StringEntry kEntries[] = {
@entries@};

constexpr engine::CStringTable kTable{kEntries};

} // namespace

const engine::CStringTable &@NAME@Strings() { return kTable; }

} // namespace @NAMESPACE@
]])
  target_sources(${target} PRIVATE ${out}/${NAME}Strings.cpp)
  target_include_directories(${target} PUBLIC ${out})
endfunction()
