#pragma once

#include <QMetaType>
#include <QString>

// A colour as the preferences keep it: calibrated red, green, blue and alpha, each 0...1. The interface kit turns it
// into a drawing colour; the data road only stores and compares it.
struct LGRRGBAColor {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    static LGRRGBAColor colorWithCalibratedWhite(double white, double alpha = 1.0)
    {
        return { white, white, white, alpha };
    }

    // "%.5f,%.5f,%.5f,%.5f", always with a full stop, whatever the locale.
    QString asCalibratedRGBString() const;

    // The first four comma-separated parts as numbers (a part that is no number reads as 0); with fewer than four
    // parts, or no text, opaque black. A stored file may hold anything, so no text is refused.
    static LGRRGBAColor colorFromCalibratedRGBString(const QString& text);

    friend bool operator==(const LGRRGBAColor&, const LGRRGBAColor&) = default;
};
Q_DECLARE_METATYPE(LGRRGBAColor)
