# The repair driver, the catalog, the table passes and the relations: scripted readers for the
# passes' logic, small databases and crafted files built in code for whole runs.
suite_add_gtest(mdb_recovery_tests
  SOURCES PassesTest.cpp CatalogTest.cpp RelationsTest.cpp DriverTest.cpp ShiftedPagesTest.cpp
          WorkDatabaseFallbackTest.cpp TextRunTest.cpp CraftedFilesTest.cpp RunBoundsTest.cpp
          RunOutOfMemoryTest.cpp
  LIBS mdb_engine_core)
