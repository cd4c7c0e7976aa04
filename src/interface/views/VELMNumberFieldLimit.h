#pragma once

#include <QObject>
#include <QString>

class QAbstractSpinBox;
class QLineEdit;
class QMenu;
class QWidget;

// A number field says what it cuts: a key that would give a number the field does not take (a second digit where 9 is
// the most, a letter, a digit past its width) is refused aloud and in words, as the date field refuses its keys. The
// field beeps, keeps what it held and says beside it which numbers it takes; it never drops the key without a word.
// A number pasted (by the keys or the field's menu) is taken whole or refused the same way.
// Watches spin boxes and line edits with a validator or a greatest length; the watcher belongs to the field.
class VELMNumberFieldLimit : public QObject {
    Q_OBJECT
public:
    static void watch(QAbstractSpinBox* box);
    static void watch(QLineEdit* field);
    // What the field last said on a refused key; empty once a key is taken or the field is left.
    static QString refusal(const QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit VELMNumberFieldLimit(QWidget* field);
    // Whether the field takes the text the key would give it.
    bool takes(const QString& key, QString* proposed) const;
    QString refusalFor(const QString& proposed) const;
    void refuse(const QString& proposed);
    void watchMenu(QMenu* menu);
    void setRefusal(const QString& refusal);

    QWidget* field;
};
