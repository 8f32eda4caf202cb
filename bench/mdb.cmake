# The Access engine's page scan over a generated file of at least 1 GiB (mdb_scan --help).
add_executable(mdb_scan mdb_scan.cpp)
target_link_libraries(mdb_scan PRIVATE mdb_engine_core)

# A whole RepairDatabase over a generated file of real pages (mdb_repair --help).
add_executable(mdb_repair mdb_repair.cpp)
target_link_libraries(mdb_repair PRIVATE mdb_engine_core)
target_compile_definitions(mdb_repair PRIVATE SUITE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# One whole RepairDatabase of a given file, for counting its system calls (mdb_reads FILE).
add_executable(mdb_reads mdb_reads.cpp)
target_link_libraries(mdb_reads PRIVATE mdb_engine_core)

# Whole RepairDatabase runs over crafted files whose parts point at one another, built with the
# Jet writers of the tests (mdb_crafted orphans N | chain N).
if(TARGET test_support)
  add_executable(mdb_crafted mdb_crafted.cpp)
  target_link_libraries(mdb_crafted PRIVATE mdb_engine_core test_support)
endif()
