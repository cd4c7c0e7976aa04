// Build tool: writes the template database that every new document is copied from.
// Usage: lw_make_document_template <output path>

#include "document/LGRDocumentSchema.h"
#include "foundation/QKErrorController.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The program name counts as the first argument, so 2 means exactly one path. Exit codes are 2
    // for wrong usage, 1 for a failure and 0 for success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output path>\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    // Built beside the output, so the final rename stays in one folder and an existing template
    // survives a failed build.
    const QString fresh = output + QStringLiteral(".new");
    // Clears what an interrupted run may have left.
    QFile::remove(fresh);
    if (!LGRDocumentSchema::createDatabaseAtPath(fresh)) {
        for (const auto& error : QKErrors::actualErrors())
            std::fprintf(stderr, "%s\n%s\n", qPrintable(error->title()), qPrintable(error->details()));
        QFile::remove(fresh);
        return 1;
    }
    // With an error code, rename reports failure here instead of throwing.
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(output).constData(), code);
    if (code) {
        std::fprintf(stderr, "cannot move %s into place: %s\n", qPrintable(fresh), code.message().c_str());
        return 1;
    }
    return 0;
}
