/*
 * Deals out identities by pairing the current creator with a rising counter, and involves the
 * delegate when the positive numbers are used up.
 */
#include "foundation/QKUIIDGenerator.h"

QKUIIDGenerator::QKUIIDGenerator(int32_t creator, int32_t counter)
    : m_creator(creator)
    , m_counter(counter)
    , m_savedCounter(counter)
{
}

UIID QKUIIDGenerator::nextID()
{
    const UIID result = LGRMakeIdee(m_creator, m_counter);
    // Through the unsigned type: 2147483647 moves on to -2147483648 without undefined behaviour.
    m_counter = static_cast<int32_t>(static_cast<uint32_t>(m_counter) + 1u);
    // The identity is built before the delegate runs, so the one numbered -2147483648 still
    // carries the old creator; a new creator or counter applies from the next call.
    if (result.number <= -2) {
        if (m_delegate)
            m_delegate->UIIDGeneratorDidResetCounter(this);
        if (m_counter < 0)
            m_counter = 0;
    }
    return result;
}
