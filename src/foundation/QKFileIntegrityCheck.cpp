/*
 * The constructor starts a worker thread that checks a database file, and the destructor and both
 * accessors join that thread first, so the result fields are read only after the worker has
 * finished writing them.
 */
#include "foundation/QKFileIntegrityCheck.h"

#include "foundation/QKSQLite3.h"

QKFileIntegrityCheck::QKFileIntegrityCheck(
    const QString& path, bool quick, int64_t mappedBytes, std::function<bool()> then)
    : m_worker([this, path, quick, mappedBytes, then = std::move(then)] {
        // The errors go to this thread's collector and are kept for the caller.
        QKErrors::removeAllErrors();
        m_passed = !path.isEmpty() && QKsqlite3_integrityCheckFile_andAddError(path, quick, mappedBytes);
        if (m_passed && then)
            m_passed = then();
        m_errors = QKErrors::errors();
        QKErrors::removeAllErrors();
    })
{
}

QKFileIntegrityCheck::~QKFileIntegrityCheck()
{
    wait();
}

bool QKFileIntegrityCheck::passed()
{
    wait();
    return m_passed;
}

const QKErrorItems& QKFileIntegrityCheck::errors()
{
    wait();
    return m_errors;
}

void QKFileIntegrityCheck::wait()
{
    // A thread can be joined once, so the later calls from the accessors and the destructor pass
    // by here.
    if (m_worker.joinable())
        m_worker.join();
}
