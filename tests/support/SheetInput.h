#pragma once

// Typing into sheets and answering their alerts the way a user does, for the tests of windows.

#include "support/WindowWaits.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace lwtest {

// Waits for a sheet to show and take the keys.
inline void waitForSheet(QWidget* sheet)
{
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    waitForFocusWithin(sheet);
}

// Types a date into a date edit section by section, in the edit's own order, Tab moving on where a section does not.
// A month shown by name is typed by name; numbers in two digits, since a lone "1" waits for a second one.
inline void typeDate(QDateEdit* picker, const QDate& wanted)
{
    for (int i = 0; i < picker->sectionCount(); ++i) {
        while (picker->currentSectionIndex() < i)
            QTest::keyClick(picker, Qt::Key_Tab);
        const QDateTimeEdit::Section section = picker->sectionAt(i);
        const int value = section == QDateTimeEdit::YearSection ? wanted.year()
            : section == QDateTimeEdit::MonthSection           ? wanted.month()
                                                               : wanted.day();
        if (section == QDateTimeEdit::MonthSection && picker->displayFormat().contains(QStringLiteral("MMM")))
            QTest::keyClicks(picker, picker->locale().monthName(value, QLocale::ShortFormat));
        else
            QTest::keyClicks(picker, QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')));
    }
}

// Answers the next application-modal window by clicking its visible button with that title (after the delay), adding
// the non-empty texts of its labels to texts when given.
inline void answerNextModal(const QString& buttonTitle, QStringList* texts = nullptr, int delayMilliseconds = 0)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, buttonTitle, texts, delayMilliseconds] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        for (QPushButton* button : modal->findChildren<QPushButton*>()) {
            if (button->text() != buttonTitle || !button->isVisible())
                continue;
            if (texts)
                for (QLabel* label : modal->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        texts->append(label->text());
            timer->stop();
            timer->deleteLater();
            QTimer::singleShot(delayMilliseconds, button, [button] { button->click(); });
            return;
        }
    });
    timer->start();
}

} // namespace lwtest
