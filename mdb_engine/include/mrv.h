/*
 * libMRV.so, the Access repair engine: its one export, its block mask and its option word.
 *
 * RepairDatabase scans a damaged Access database (Jet 3 and Jet 4 pages), recovers the tables,
 * rows and relations it still holds and reports them through the callback of the block.
 * It returns 1 when something was recovered, else 0. The source is opened read-only and no
 * file is written.
 *
 * What a caller must know:
 *  - One call at a time per process. The engine's table store keeps process-wide state for
 *    the length of a run; a second RepairDatabase started while one runs (from another thread,
 *    or from inside a callback) returns 0 at once, with no callback: it recovers nothing.
 *  - The callback must be cheap. Both page scans test every byte offset of the file, and at
 *    each offset they ask whether to stop (CB_QUERY_CANCEL) and report progress (CB_PROGRESS):
 *    two calls per byte, some two billion for a 1 GiB file. A callback that does real work at
 *    each call (reads a clock, repaints, takes a lock) multiplies the run time; answer the stop
 *    query from a flag and act on progress only when its value changes.
 *
 * This header compiles as C and as C++.
 */
#ifndef MRV_H
#define MRV_H

#include "engine_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Byte mask of the argument block shared by MRV and libMRV.so. */
#define MRV_BLOCK_MASK 0x5Du

/* Access option word, bits 0-4: a flag is set when its bit is; bits 5-15 are not read. */
#define MDBOPT_RECOVER_DELETED_TABLES 0x01u  /* clear: deleted tables and their pages are dropped */
#define MDBOPT_RECOVER_DELETED_RECORDS 0x02u /* rows flagged deleted are decoded too */
#define MDBOPT_MATCH_ORPHAN_PAGES 0x04u      /* data pages of lost definitions matched to tables */
#define MDBOPT_RECOVER_INDEXES 0x08u         /* index records are read and indexes created */
#define MDBOPT_RECOVER_RELATIONS 0x10u       /* the relations are recovered */

/*
 * Output format, bits 16-31 of the option word: the DAO engine version of the run's work
 * databases (MDBFMT_AUTO asks the installed Access). Any other value acts as MDBFMT_ACCESS97.
 */
#define MDBFMT_SHIFT 16
#define MDBFMT_AUTO 0u
#define MDBFMT_ACCESS97 1u
#define MDBFMT_ACCESS2000 2u

/*
 * The names of the tables the engine reports besides the recovered ones: its work tables
 * ("Temp" before the name of the system table each rebuilds: the catalog and the relations),
 * which a caller drops, and the recovered relations.
 */
#define MRV_WORK_TABLE_PREFIX "Temp"
#define MRV_CATALOG_WORK_TABLE MRV_WORK_TABLE_PREFIX "MSysObjects"
#define MRV_RELATIONS_WORK_TABLE MRV_WORK_TABLE_PREFIX "MSysRelationships"
#define MRV_RELATIONS_REPORT_TABLE "MiravelMSysRelationships"

__attribute__((visibility("default"))) int32_t RepairDatabase(const EngineArgumentBlock *maskedBlock);

#ifdef __cplusplus
}
#endif

#endif /* MRV_H */
