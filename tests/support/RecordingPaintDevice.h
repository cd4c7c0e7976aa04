/*
 * A QPainter opened on the device gets its engine from paintEngine(), and the text it draws
 * reaches drawTextItem, which appends to the list that texts() reads. Pixmaps, images and polygons
 * end in empty overrides. Records add up across painters until clear(), since begin and end leave
 * the list alone.
 */
#pragma once

#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QTransform>

namespace lwtest {

// A paint device that draws nothing and keeps every text drawn on it with the point (in device coordinates) where
// its baseline starts and its font, so a test can read what a view drew, where and how wide.
class RecordingPaintDevice : public QPaintDevice {
public:
    struct Text {
        QPointF origin;
        QString text;
        QTransform transform;
        QFont font;
    };

    RecordingPaintDevice(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }
    ~RecordingPaintDevice() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    // A reference to the live list: later drawing or clear() changes what the caller holds.
    const QList<Text>& texts() const { return m_engine.texts; }
    void clear() { m_engine.texts.clear(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_width;
        case PdmHeight: return m_height;
        // Millimetres at 96 dpi in whole numbers: 960 pixels give 254.
        case PdmWidthMM: return m_width * 254 / 960;
        case PdmHeightMM: return m_height * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        // QPainter refuses to start if this returns false.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF& point, const QTextItem& item) override
        {
            // AllFeatures leaves transforms to the engine, so the point arrives untransformed:
            // under a translation by (10, 20), text at (5, 5) is recorded at (15, 25).
            const QTransform transform = state ? state->transform() : QTransform();
            texts.append({ transform.map(point), item.text(), transform, item.font() });
        }
        Type type() const override { return User; }
        QList<Text> texts;
    };
    // Mutable because the const paintEngine() must hand out a non-const pointer.
    mutable Engine m_engine;
    int m_width;
    int m_height;
};

} // namespace lwtest
