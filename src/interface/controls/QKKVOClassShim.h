#pragma once

#include <QObject>
#include <QString>

#include <functional>

class LWUserDefaults;

// Watches one user-defaults key on behalf of a whole class (a class-wide switch): the callback runs on this
// object's thread after every change of the key, whichever thread made it.
class QKKVOClassShim : public QObject {
    Q_OBJECT
public:
    QKKVOClassShim(LWUserDefaults& defaults, const QString& key, std::function<void()> changed,
        QObject* parent = nullptr);
    ~QKKVOClassShim() override;

private:
    LWUserDefaults& defaults;
    qint64 token = 0;
    std::function<void()> changed;
};
