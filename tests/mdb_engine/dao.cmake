# The DAO work-database layer over SQLite.
suite_add_gtest(mdb_dao_tests
  SOURCES DaoWorkFolderTest.cpp DaoDatabaseTest.cpp DaoTableDefTest.cpp DaoRecordsetTest.cpp
          DaoHostileNamesTest.cpp
  LIBS mdb_dao)
