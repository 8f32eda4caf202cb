# The page scan, the page tests, the table definitions and the version probe.
suite_add_gtest(mdb_jet_tests
  SOURCES JetPageTestsTest.cpp FoundPagesTest.cpp ScanTest.cpp JetRecordsTest.cpp TableDefTest.cpp
          JetNamesTest.cpp AccessVersionTest.cpp CorpusScanTest.cpp IndexRecordsTest.cpp
          DatabaseHeaderTest.cpp
  LIBS mdb_engine_core)
