#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class LGRAccountsDocument;

// Merging the categories whose full names differ only in letter case, run each time a document finishes loading or
// is unlocked. Groups spelled alike merge without asking; for the others the user picks one spelling per group.
//
// The question ("fullNames" and "nameArrays", one row per group of several spellings) goes to the answerer, which
// returns one chosen name per row, or an empty list when the user cancels (those groups then stay as they are and
// are asked about again at the next opening). The register window plugs the shared resolve-duplicates window in here.
using LGRCategorySpellingAnswerer = std::function<QStringList(const QVariantMap& question)>;

struct LGRDuplicateCategoryResult {
    int groupsFound = 0; // collision groups of either kind
    int categoriesMerged = 0; // members merged away (their identities now stand for the survivors')
    bool asked = false; // the question was put to the user
    bool stored = true; // false: the write failed, memory and database are as before the run
};

// The whole run on the document, between raising and lowering its save/sync gate. Every re-pointed entry, split line
// and schedule, the category table and one tombstone per merged-away category (stamped now, so the removal reaches
// another copy that still holds the row) are written in one savepoint; when that fails, the category tree and every
// re-pointed record are put back in memory and the errors stay with the thread's error collector.
LGRDuplicateCategoryResult LGRResolveDuplicateCategories(
    LGRAccountsDocument& document, const LGRCategorySpellingAnswerer& answerer);
