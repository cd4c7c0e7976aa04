/*
 * Speaks text through espeak-ng: single texts, lists with pauses, or echoes of typed keys. The
 * list speaker and the text fields each use an exchangeable engine, made on first use if none was
 * set. The engine interface has no signal for the end of speech, so both poll it with a
 * single-shot timer and start the next text once it reports silence.
 */
#include "interface/controls/VELMSpeechSynthesizer.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <espeak-ng/speak_lib.h>

namespace {

// The callback is a plain function that is not handed the engine, so speak() lends it the sink
// through this pointer for the length of the call.
QKEspeakEngine::SampleSink* currentSink = nullptr;

int synthCallback(short* samples, int count, espeak_EVENT*)
{
    // The library marks the end of synthesis with null samples, which must not reach the sink.
    if (currentSink && *currentSink && samples && count > 0)
        (*currentSink)(samples, count);
    return 0;
}

} // namespace

QKEspeakEngine::QKEspeakEngine(SampleSink sampleSink) : sink(std::move(sampleSink))
{
    // Without a sink the voice plays on the sound device; with one, synthesis runs in the call and only hands
    // samples over.
    const espeak_AUDIO_OUTPUT output = sink ? AUDIO_OUTPUT_SYNCHRONOUS : AUDIO_OUTPUT_PLAYBACK;
    // Gives the sample rate in Hz, or -1 on failure, which leaves speak() and stop() without
    // effect.
    rate = espeak_Initialize(output, 0, nullptr, 0);
    available = rate > 0;
    if (available && sink)
        espeak_SetSynthCallback(&synthCallback);
}

QKEspeakEngine::~QKEspeakEngine()
{
    if (available)
        espeak_Terminate();
}

void QKEspeakEngine::speak(const QString& text)
{
    if (!available || text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    currentSink = &sink;
    // The size counts the terminating zero byte, so "one" is passed as 4.
    espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    if (sink)
        espeak_Synchronize();
    currentSink = nullptr;
}

void QKEspeakEngine::stop()
{
    if (available)
        espeak_Cancel();
}

bool QKEspeakEngine::isSpeaking() const
{
    return available && !sink && espeak_IsPlaying() != 0;
}

VELMSpeechSynthesizer::VELMSpeechSynthesizer(QObject* parent) : QObject(parent)
{
    clock.start();
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &VELMSpeechSynthesizer::tick);
}

VELMSpeechSynthesizer* VELMSpeechSynthesizer::sharedSpeechSynthesizer()
{
    static VELMSpeechSynthesizer* shared = new VELMSpeechSynthesizer(QCoreApplication::instance());
    return shared;
}

QKSpeechEngine* VELMSpeechSynthesizer::engine()
{
    if (!speech)
        speech = std::make_shared<QKEspeakEngine>();
    return speech.get();
}

bool VELMSpeechSynthesizer::isSpeaking()
{
    return engine()->isSpeaking();
}

void VELMSpeechSynthesizer::speakString(const QString& text)
{
    engine()->speak(text);
}

void VELMSpeechSynthesizer::speakStrings(const QStringList& list, double seconds)
{
    if (list.isEmpty())
        return;
    stopSpeaking();
    texts = list;
    index = 0;
    interval = seconds < 0 ? 1.8 : seconds;
    startOfList = true;
    // The first tick comes from the event loop after this call returns, yet isSpeakingList() is
    // true from here on.
    timer.start(0);
}

void VELMSpeechSynthesizer::stopSpeaking()
{
    // Tests the member instead of calling engine(), so that stopping does not create a voice.
    if (speech)
        speech->stop();
    texts.clear();
    timer.stop();
}

void VELMSpeechSynthesizer::tick()
{
    if (engine()->isSpeaking()) {
        timer.start(100);
        return;
    }
    const qint64 now = clock.elapsed();
    // The first tick to find silence marks the end of the text; later ticks keep that mark, so the
    // pause is measured from it.
    if (lastFinished < 0)
        lastFinished = now;
    // Tested only once the voice is silent, so isSpeakingList() stays true while the last text is
    // still being spoken.
    if (index >= texts.size()) {
        stopSpeaking();
        return;
    }
    // The first text goes at once; each later one waits the interval from the end of the one before.
    const qint64 wait = qint64(interval * 1000);
    if (!startOfList && now - lastFinished < wait) {
        // With a pause of 1.8 s and an end seen at 5000, a tick at 5600 waits the remaining 1200
        // ms.
        timer.start(int(wait - (now - lastFinished)));
        return;
    }
    startOfList = false;
    engine()->speak(texts.at(index++));
    lastFinished = -1;
    timer.start(100);
}

namespace {

std::shared_ptr<QKSpeechEngine>& fieldEngine()
{
    static std::shared_ptr<QKSpeechEngine> engine;
    return engine;
}

} // namespace

VELMSpeakingTextField::VELMSpeakingTextField(QWidget* parent) : QLineEdit(parent)
{
    next.setSingleShot(true);
    connect(&next, &QTimer::timeout, this, &VELMSpeakingTextField::speakNextItem);
}

void VELMSpeakingTextField::setEngine(std::shared_ptr<QKSpeechEngine> engine)
{
    fieldEngine() = std::move(engine);
}

QKSpeechEngine* VELMSpeakingTextField::engine()
{
    if (!fieldEngine())
        fieldEngine() = std::make_shared<QKEspeakEngine>();
    return fieldEngine().get();
}

void VELMSpeakingTextField::addItemToSpeak(const QString& text)
{
    if (!text.isNull())
        queue.append(text);
}

void VELMSpeakingTextField::keyPressEvent(QKeyEvent* event)
{
    // Taken before the base class edits the text; typing 5 over a selected 5 leaves it equal and
    // is not spoken.
    const QString before = text();
    const QString typed = event->text();
    QLineEdit::keyPressEvent(event);
    // Only a change the field accepted is spoken.
    if (!speaks || typed.isEmpty() || text() == before || !speakable.contains(typed))
        return;
    if (typed == QLatin1String("."))
        addItemToSpeak(tr("point"));
    else if (typed == QLatin1String(","))
        addItemToSpeak(tr("comma"));
    else
        addItemToSpeak(typed);
    speakNextItem();
}

void VELMSpeakingTextField::speakNextItem()
{
    if (queue.isEmpty())
        return;
    if (!engine()->isSpeaking()) {
        engine()->speak(queue.takeFirst());
        if (queue.isEmpty())
            return;
    }
    // Restarting the one timer keeps a single chain of polls however many keys arrive.
    next.start(100);
}
