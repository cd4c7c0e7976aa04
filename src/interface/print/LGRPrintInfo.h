#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QVariantMap>

class QPrinter;

// A document's print settings: paper, orientation and margins (points), the user's scale and whether every page
// prints, over Qt's page layout. Stored in the document as a property-list dictionary under the keys the settings
// have always had ("NSPaperSize" as "{w, h}", "NSOrientation", "NSLeftMargin"...); any other key (the print
// options' own) is kept as it came.
class LGRPrintInfo {
public:
    LGRPrintInfo(); // the region's paper, portrait, 54-point margins, 100 %
    // The paper the user's region prints on (A4 in most of the world); US Letter where the locale names no region.
    static QPageSize regionPageSize();
    static LGRPrintInfo fromDictionary(const QVariantMap& dictionary);
    QVariantMap dictionary() const;

    const QPageLayout& pageLayout() const { return m_layout; }
    void setPageLayout(const QPageLayout& layout);
    QSizeF paperSize() const; // the paper as it lies (landscape: wider than high)
    QMarginsF margins() const;
    void setMargins(const QMarginsF& margins);
    QPageLayout::Orientation orientation() const { return m_layout.orientation(); }
    void setOrientation(QPageLayout::Orientation orientation) { m_layout.setOrientation(orientation); }
    // 1.0 is 100 %; anything not above zero (or not finite) counts as 1.
    double scale() const { return m_scale; }
    void setScale(double scale);
    bool allPages() const { return m_settings.value(QStringLiteral("NSPrintAllPages")).toBool(); }
    void setAllPages(bool value) { m_settings.insert(QStringLiteral("NSPrintAllPages"), value); }
    const QVariantMap& settings() const { return m_settings; }
    void setSetting(const QString& key, const QVariant& value) { m_settings.insert(key, value); }

    // Paper, orientation and margins onto a printer (full-page, so a point is the printer's own point), and back.
    void applyToPrinter(QPrinter& printer) const;
    void takeFromPrinter(const QPrinter& printer);

private:
    QPageLayout m_layout;
    double m_scale = 1.0;
    QVariantMap m_settings; // keys other than the layout's, kept
};
