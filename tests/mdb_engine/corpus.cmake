# The engine on the real files of the corpus, healthy and damaged, with mdbtools as the oracle.
suite_add_gtest(mdb_corpus_tests
  SOURCES CorpusRepairTest.cpp ShiftedCorpusTest.cpp
  LIBS mdb_engine_core)
suite_add_gtest(mdb_damaged_corpus_tests
  SOURCES DamagedCorpusTest.cpp
  LIBS mdb_engine_core)
