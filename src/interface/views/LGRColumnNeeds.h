#pragma once

#include "interface/views/LGRColumnWidths.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QHeaderView;
class QModelIndex;

// What one column of a list needs, in the fonts the list shows now. Every width is in pixels, as a selected row
// draws the text (the cell's font and bold, slanted where a row is, with the cell's margins, the picture beside a
// name, an outline's indentation); 0 when the column holds nothing of its kind.
struct LGRColumnNeed {
    LGRColumnWidths::Holds holds = LGRColumnWidths::Holds::other;
    // The widest text its rows show, and its title's.
    int widest = 0;
    // The widest text its rows show, without its title.
    int rows = 0;
    // The title in the header (with the sort mark beside the title of the column sorted by).
    int title = 0;
    // The widest of the texts it keeps room for besides its rows (a date of the person's format that may still come).
    int samples = 0;
    // A name: the widest of its names' first words, each no more than its first eight letters and an ellipsis after a
    // name shown cut, or the whole name when it is shorter; what a name keeps before the list scrolls sideways.
    int firstWord = 0;

    bool operator==(const LGRColumnNeed&) const = default;
};

// A model whose rows stand for records it keeps (a register's entries) may say, for each of its top-level rows in
// order, a stamp of everything the row and its children show: equal stamps, equal texts. A list of such a model
// keeps each record's measure across its resets (a redraw, a sort, another account shown and back), and reads the
// texts only of the rows whose stamp it has not met.
class LGRRowMeasure;
class LGRRowStamps {
public:
    virtual ~LGRRowStamps() = default;
    // Tells `visit` each top-level row's stamp once, as it is taken, in an order of the model's choosing (the order
    // its records lie in memory, say), so that a row whose stamp is new is measured (measureRow) there and then,
    // while its record is at hand; false when the model has no stamps to tell (its rows are then read by their texts).
    virtual bool visitRowStamps(const std::function<void(int row, quint64 stamp)>& visit) const = 0;
    // Tells what the top-level row and its children show from the record's fields, formatting only what it must (a
    // figure, a date, a name looked up) once per key; false leaves the row to be read by its texts.
    virtual bool measureRow(int row, LGRRowMeasure& measure) const
    {
        (void)row;
        (void)measure;
        return false;
    }
};

// What a model that measures its own rows tells of one (LGRRowStamps::measureRow).
class LGRRowMeasure {
public:
    virtual ~LGRRowMeasure() = default;
    // The cells that follow draw slanted (a transfer's), or upright again.
    virtual void setSlanted(bool slanted) = 0;
    // The columns whose cells are measured at all (a hidden column's are not), a bit each; a column from the 64th on
    // is told always. What a cell of a column left out is told is not kept.
    virtual quint64 measuredColumns() const { return ~quint64(0); }
    // A cell's text, at its depth in the outline (0 for the row itself, 1 for its children).
    virtual void text(int column, const QString& text, int depth) = 0;
    // A cell's text asked only when it is needed: a call on what the model keeps at hand, made without copying it.
    struct Text {
        const void* context;
        QString (*call)(const void* context);
        QString operator()() const { return call(context); }
        template <typename Function> static Text of(const Function& function)
        {
            return { &function, [](const void* context) { return (*static_cast<const Function*>(context))(); } };
        }
    };
    // A cell as wide as the other cells of its column with the same key, whatever their digits (a figure of so many
    // digits in one currency, a category's name, a date): `text` is asked once per key and column.
    virtual void keyed(int column, quint64 key, Text text, int depth) = 0;
    // A name whose key (a hash of its letters) stands for its text: measured as text() measures it, once per key and
    // column, its letters not read again when its key is met again.
    virtual void named(int column, quint64 key, const QString& text, int depth)
    {
        (void)key;
        this->text(column, text, depth);
    }
};

// The needs of a list's columns, kept as its rows come, change and go (the model's signals: only those rows are
// read) and as its fonts change. Asking them reads no row: a redraw, a selection or a lay-out reads nothing.
class LGRColumnNeeds : public QObject {
    Q_OBJECT
public:
    struct Rule {
        // What the column (a logical index of the model) holds; a column holding `other` is not measured.
        std::function<LGRColumnWidths::Holds(int column)> holds;
        // Texts a value or figure column keeps room for besides its rows (the widest date of the person's format).
        std::function<QStringList(int column)> samples;
    };

    // The needs of the view's columns, kept by an object the view owns; one list, one such object (a second call
    // gives the rule to the same object).
    static LGRColumnNeeds* keep(QAbstractItemView* view, QHeaderView* header, Rule rule);
    // The list's needs, or none when it keeps none.
    static LGRColumnNeeds* of(const QAbstractItemView* view);

    // The need of a column (a logical index of the model); cheap, no row is read.
    LGRColumnNeed need(int column) const;
    // Every column's need, by logical index.
    QList<LGRColumnNeed> needs() const;
    // The rows read (each top-level row with its children counts once) since the list was made: what a test counts.
    qint64 rowsRead() const { return m_rowsRead; }
    // The needs of this list's columns over the rows of another model with the same columns (a register's entries
    // over every account), measured in this list's fonts and with its titles: each column's widest text over those
    // rows alone. Nothing of those rows is kept: each call reads every one of them once. Empty where the model's
    // columns are not the list's.
    QList<LGRColumnNeed> needsOver(const QAbstractItemModel* rows) const;
    // The rows of other models read so (needsOver): what a test counts.
    qint64 rowsReadOver() const { return m_rowsReadOver; }
    // Every row read again (a font or format the texts show in changed outside the list's own font).
    void remeasure();
    // Whether the needs changed since changed() was last sent (it is sent on the next turn of the event loop).
    bool changePending() const { return m_announce.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The needs changed: once per turn of the event loop however many rows changed.
    void changed();

private:
    LGRColumnNeeds(QAbstractItemView* view, QHeaderView* header, Rule rule);
    struct Row;
    struct Layout;
    class Measurer;
    const Layout& layout() const;
    // Whether a column left unmeasured while hidden is shown now.
    bool shownSinceMeasured(int column) const;
    struct Fonts;
    Fonts& fonts() const;
    int besideName(int column, const QModelIndex& index, int textWidth) const;
    void watchModel();
    void settle() const;
    void readAll() const;
    bool readStamped(const LGRRowStamps& model) const;
    Row readRow(int row) const;
    void readRow(int row, const LGRRowStamps* stamps, Measurer* measurer, qint16* values) const;
    void readRowOf(
        const QAbstractItemModel* model, int row, const LGRRowStamps* stamps, Measurer* measurer, qint16* values) const;
    void aggregate() const;
    void noteChange();
    int columnCount() const;
    int titleWidth(int column) const;

    QPointer<QAbstractItemView> m_view;
    QPointer<QHeaderView> m_header;
    Rule m_rule;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    mutable std::shared_ptr<const Layout> m_layout;
    // What every row of the model is known to need: by row (a model without stamps), or by stamp (each stamp met
    // and where its row's needs lie, and which of them the rows shown now are).
    mutable QList<std::shared_ptr<const Row>> m_rows;
    struct Known;
    mutable std::shared_ptr<Known> m_known;
    mutable std::vector<quint32> m_shownAt;
    mutable bool m_stamped = false;
    mutable bool m_allStale = true;
    mutable bool m_aggregateStale = true;
    mutable QList<LGRColumnNeed> m_needs;
    mutable qint64 m_rowsRead = 0;
    mutable qint64 m_rowsReadOver = 0;
    mutable std::shared_ptr<Fonts> m_fonts;
    QTimer m_announce;
};
