#pragma once

#include "foundation/UIID.h"

#include <cstdint>

class QKUIIDGenerator;

// Told when the generator's counter has run out, so the owner can register a new creator and start counting again.
class QKUIIDGeneratorDelegate {
public:
    virtual ~QKUIIDGeneratorDelegate() = default;
    virtual void UIIDGeneratorDidResetCounter(QKUIIDGenerator* generator) = 0;
};

// Hands out the identities of one document's creator. Used on the main thread only, like the document and its editors.
class QKUIIDGenerator {
public:
    // Creator QKNullCreator, counter 0, saved counter 0, no delegate.
    QKUIIDGenerator() = default;
    // The saved counter equals the counter.
    QKUIIDGenerator(int32_t creator, int32_t counter);

    int32_t creator() const { return m_creator; }
    void setCreator(int32_t creator) { m_creator = creator; }
    int32_t counter() const { return m_counter; }
    void setCounter(int32_t counter) { m_counter = counter; }
    int32_t savedCounter() const { return m_savedCounter; }
    // Not owned.
    QKUIIDGeneratorDelegate* delegate() const { return m_delegate; }
    void setDelegate(QKUIIDGeneratorDelegate* delegate) { m_delegate = delegate; }

    // Sheets save the counter when they are filled in and restore it when cancelled, so the numbers of an abandoned
    // edit are handed out again.
    void saveCounter() { m_savedCounter = m_counter; }
    void restoreCounter() { m_counter = m_savedCounter; }

    // {creator, counter}, then the counter moves on (wrapping in 32 bits). Once the counter has wrapped, the delegate
    // is told so it can start a new creator; without one (or when it leaves the counter negative) counting restarts at
    // 0.
    UIID nextID();

private:
    int32_t m_creator = QKNullCreator;
    int32_t m_counter = 0;
    int32_t m_savedCounter = 0;
    QKUIIDGeneratorDelegate* m_delegate = nullptr;
};
