// The private folder of MRV for its report files.
//
// A unique name in the shared temporary folder is never made by creating a file, deleting it
// and reusing the name: in that gap another user can plant a link there. Instead the program
// makes one folder of its own on first use, with mkdtemp in the temporary folder
// (KestroUtils::GetTempDir()), named as the engines' work folders are (RunFolders.h: "ZPK", the
// process id and start time, six random characters), mode 0700. Its files are
// created inside it with open(O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC, 0600). No other user can
// enter the folder, so names in it need only be unique within it.
//
// The folder and everything in it are removed:
//  - by Remove(), which the main window calls when the program ends;
//  - by a static owner's destructor, at a normal exit (return from main, exit());
//  - by a terminate handler (installed when the folder is made, chaining the one before), when
//    an exception nobody catches ends the program.
// Only the process that made the folder removes it, never a child a fork copied it into. A
// process killed by SIGKILL or a crash leaves the folder behind (without data: the report
// store's one file of a run has no name, or is unlinked as soon as it is open where the file
// system cannot make unnamed files); the next start sweeps it with RemoveStale().
//
// After Remove() the next use makes a new folder. Window thread only.
#pragma once

#include <QString>

namespace PrivateTempFolder {

// The folder, without a trailing '/', made on first use; "" when it cannot be made, with the
// reason (the system's error text and the template) in error.
QString Path(QString *error = nullptr);

// The full name of a new file in the folder that does not exist at the time of return; no file
// is made. "" when the folder cannot be made (error as for Path).
QString MakeTempFileName(QString *error = nullptr);

// Creates a new empty file in the folder, exclusively, for reading and writing: its descriptor
// and its full name, or -1 with the reason in error.
int CreateTempFile(QString &fileName, QString &error);

// Creates a new empty file in the folder that has no name at all (O_TMPFILE with O_EXCL: it can
// never be linked into the folder), for reading and writing; its descriptor, or -1 with the
// reason in error. The system frees it when the descriptor is closed, however the program ends.
// Where the file system has no unnamed files, a named one is created and unlinked at once.
int CreateUnnamedTempFile(QString &error);

// Removes the folder and everything in it (when this process made it).
void Remove();

// Removes from the temporary folder the folders of this user's runs that died: the program's
// own and the engine's work folders (RemoveStaleRunFolders).
void RemoveStale();

// Tests: the folder in which the private folder is made, in place of GetTempDir() (with a
// trailing '/'); "" restores GetTempDir(). Takes effect at the next folder made.
void SetBaseForTest(const QString &baseFolder);

} // namespace PrivateTempFolder
