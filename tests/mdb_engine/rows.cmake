# Rows, values, long values, table creation and the table schema.
suite_add_gtest(mdb_rows_tests
  SOURCES RowHelpersTest.cpp RowExtentTest.cpp RowDecodeTest.cpp RowValueTest.cpp RowRecordsetTest.cpp
          LongValueTest.cpp TableCreationTest.cpp TableSchemaTest.cpp CorpusRowsTest.cpp DecimalValueTest.cpp
          RowOffsetTableGapTest.cpp PageReadsTest.cpp LongValueBudgetTest.cpp
  LIBS mdb_engine_core)
