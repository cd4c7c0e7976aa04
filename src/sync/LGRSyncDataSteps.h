#pragma once

#include <QByteArray>
#include <QString>

// The document half of one local-network sync, without any window: what the initiating peer does with the other
// peer's database (merge it into its own working copy and make the other peer's new database from the result), and
// what the listening peer does with that database when it comes back. A peer's file is hostile until checked: it is
// merged only through the merge engine (which opens it untrusted and checks what it reads), and nothing received is
// ever written into a working copy in place: a working copy is only ever replaced whole, by a complete file renamed
// over it. Errors are collected in the calling thread's error collector.
namespace LGRSyncDataSteps {

// Initiating peer. Merges a scratch copy of the peer's database into a scratch copy of the working copy, once; a copy
// of the merged result becomes the peer's new database (the peer's own `general` row and synced-documents list, with
// this document added to the list as synced today), and only then does the merged result take the working copy's
// place. The peer's file itself is only read. The path of the peer's new database (in scratchDirectory), or an empty
// text when any step failed; the working copy is then either untouched or, when only the last rename failed, still
// whole.
QString processActualData(const QString& workingCopyPath, const QString& peerDatabasePath,
    const QString& scratchDirectory);

// The peer's new database made from a merged copy (the copy is changed in place): everything of the merge, but the
// peer's own `general` row and synced-documents list, plus this document (ownDocumentID) synced today. The general
// row is taken as peerDatabasePath holds it: after a merge, the source as the merge rewrote it, whose selections and
// orders name creators by the merged file's numbers.
bool makePeerDatabase(const QString& mergedCopyPath, const QString& peerDatabasePath, const QString& ownDocumentID);

// Listening peer. The received final data replaces the working copy only when it is a whole document database of
// this program's data version that is still this document (its `general.documentID` is ownDocumentID) and still
// knows this opening's creator (ownCreator, 16 bytes; empty skips that check), and only by a rename. The received
// file is consumed on success. false with errors collected otherwise; the working copy is then untouched.
bool installFinalData(const QString& receivedPath, const QString& workingCopyPath, const QString& ownDocumentID,
    const QByteArray& ownCreator);

} // namespace LGRSyncDataSteps
