#pragma once

#include <QByteArray>
#include <QString>

// The mark an opened document leaves on its package, so that another copy of the program (another login, another
// computer sharing the folder) can tell it is open elsewhere. It is a shared lock on a small file beside the package
// (".<package name>.open"), held for as long as the document is open here; the system drops it when the process ends,
// so a crash leaves no mark behind, and the last opening to close removes the file. Every opening shares it, so
// nothing is refused: the copies merge what each saves.
class LGRPackageOpenLock {
public:
    LGRPackageOpenLock() = default;
    ~LGRPackageOpenLock();
    LGRPackageOpenLock(const LGRPackageOpenLock&) = delete;
    LGRPackageOpenLock& operator=(const LGRPackageOpenLock&) = delete;

    // Whether an opening holds the package's mark now; asked before this program marks it, so any mark is another's.
    static bool isOpenElsewhere(const QString& packagePath);

    // Marks the package as open here, letting go of a package marked before; false when the mark can't be made (the
    // folder is read-only to this login), which only means others won't learn of this opening.
    bool hold(const QString& packagePath);
    void release();
    QString packagePath() const { return m_packagePath; }

private:
    int m_descriptor = -1;
    QString m_packagePath;
    QByteArray m_markPath;
};
