#pragma once

#include <QElapsedTimer>
#include <QLineEdit>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

// What speaks: the program's voice, or a test's.
class QKSpeechEngine {
public:
    virtual ~QKSpeechEngine() = default;
    virtual void speak(const QString& text) = 0;
    virtual void stop() = 0;
    virtual bool isSpeaking() const = 0;
};

// espeak-ng with its default voice. Played on the sound device; with a sample sink instead, the synthesized
// 16-bit samples go to the sink (nothing plays). When the engine cannot start, speaking does nothing.
class QKEspeakEngine : public QKSpeechEngine {
public:
    using SampleSink = std::function<void(const short* samples, int count)>;
    explicit QKEspeakEngine(SampleSink sink = {});
    ~QKEspeakEngine() override;
    bool isAvailable() const { return available; }
    int sampleRate() const { return rate; }
    void speak(const QString& text) override;
    void stop() override;
    bool isSpeaking() const override;

private:
    bool available = false;
    int rate = 0;
    SampleSink sink;
};

// Speaks a list of texts one after another, with a pause from the end of one to the start of the next.
class VELMSpeechSynthesizer : public QObject {
    Q_OBJECT
public:
    static VELMSpeechSynthesizer* sharedSpeechSynthesizer();
    // The engine to speak with (the default makes an espeak-ng engine on first use).
    void setEngine(std::shared_ptr<QKSpeechEngine> engine) { speech = std::move(engine); }
    QKSpeechEngine* engine();

    bool isSpeaking();
    // Speaks at once; a list in progress goes on when the voice is silent again.
    void speakString(const QString& text);
    // A negative interval is 1.8 s.
    void speakStrings(const QStringList& texts, double interval = -1.0);
    void stopSpeaking();
    bool isSpeakingList() const { return timer.isActive(); }

private:
    explicit VELMSpeechSynthesizer(QObject* parent);
    void tick();

    std::shared_ptr<QKSpeechEngine> speech;
    QStringList texts;
    qsizetype index = 0;
    double interval = 1.8;
    // Milliseconds on `clock` when the last text was seen finished; −1 while one is being spoken.
    qint64 lastFinished = 0;
    bool startOfList = false;
    QElapsedTimer clock;
    QTimer timer;
};

// A text field that speaks what the user types, when the typed text is one of its speakable characters ("." is
// spoken as "point", "," as "comma"); texts wait their turn until the voice is silent.
class VELMSpeakingTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit VELMSpeakingTextField(QWidget* parent = nullptr);
    // The voice of all speaking fields (an espeak-ng engine unless one is set).
    static void setEngine(std::shared_ptr<QKSpeechEngine> engine);
    static QKSpeechEngine* engine();

    void setSpeaks(bool flag) { speaks = flag; }
    bool speaksTypedText() const { return speaks; }
    void setSpeakableCharacters(const QString& characters) { speakable = characters.isNull() ? QString("") : characters; }
    void addItemToSpeak(const QString& text);
    QStringList itemsToSpeak() const { return queue; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void speakNextItem();

    bool speaks = false;
    QString speakable = QStringLiteral("");
    QStringList queue;
    QTimer next;
};
