// The DAO work-database layer is built in this folder.
