#pragma once

#include "foundation/QKErrorController.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <thread>

// The integrity check of a database file on a connection and a thread of its own, for a caller with other work to do
// meanwhile. The errors the check collects stay with it until the caller asks for them.
class QKFileIntegrityCheck {
public:
    // mappedBytes as for QKsqlite3_integrityCheckFile_andAddError. then, when given, runs on the check's thread after
    // a check that passed, and its answer becomes the check's.
    QKFileIntegrityCheck(
        const QString& path, bool quick, int64_t mappedBytes, std::function<bool()> then = std::function<bool()>());
    ~QKFileIntegrityCheck();
    QKFileIntegrityCheck(const QKFileIntegrityCheck&) = delete;
    QKFileIntegrityCheck& operator=(const QKFileIntegrityCheck&) = delete;

    // Each waits for the check to end.
    bool passed();
    const QKErrorItems& errors();

private:
    void wait();

    bool m_passed = false;
    QKErrorItems m_errors;
    std::thread m_worker; // last: it starts once the fields it fills exist
};
