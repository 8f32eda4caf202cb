# Value decoding and the variant type: no page knowledge, so one program of its own.
suite_add_gtest(mdb_values_tests
  SOURCES VariantTest.cpp ValueFixedTest.cpp ValueTextTest.cpp ValueRobustnessTest.cpp
          VariantNumberTextTest.cpp VariantDateTextTest.cpp VariantLocaleTest.cpp
          VariantToTextTest.cpp CellTextTest.cpp
          VariantCopyTest.cpp
  LIBS mdb_values allocation_faults)
